// icuanswers: what the ICU data this process loaded answers to what the browser asks of it,
// printed so that two runs, one on the system's data and one on the disc's cut-down data, can
// be compared line by line.
//
//   icuanswers [--collation LOCALE]... [--converter NAME]...
//
// First line: "data FILE", the libicudata the process mapped. Then, per locale, the locale
// the collator was really built from and the sort keys, at the catalogue's strength, of words
// whose order differs from language to language; per converter, the name ICU resolved it to
// and the text of each of the 256 bytes. A collation or converter ICU cannot open is printed
// as its error, which is also an answer to compare.

#include <cstdio>
#include <cstring>
#include <link.h>
#include <string>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <vector>

namespace {

// Letters that some language of the list sorts apart from others: ё, ґ, і, ї, є, ў, ъ and ь,
// ä, ö, ü, ß, å, æ, ø, ch, ll, ñ, ç, ş, ı, ł, đ, č, š, ž, with Latin and Cyrillic capitals.
const char* const kWords[] = {
    "еж",    "ёж",     "Ёлка",   "ель",    "ґанок",  "ганок", "іній",   "иней",   "їжак",
    "єнот",  "ўсход",  "усход",  "съел",   "сел",    "семь",  "Яблоко", "арбуз",  "Буква",
    "Äpfel", "Apfel",  "Zebra",  "Öl",     "Ol",     "über",  "Ufer",   "Straße", "Strasse",
    "Åse",   "Aase",   "Ære",    "Øre",    "ozon",   "chata", "cukr",   "hrad",   "llama",
    "luz",   "ñandú",  "nube",   "ça",     "ca",     "şeker", "seker",  "ılık",   "ilik",
    "łódź",  "lody",   "đak",    "dak",    "čaj",    "caj",   "šum",    "sum",    "žaba",
    "zaba",  "1@Игра", "1@игра", "Tetris", "TETRIS", "café",  "cafe",   "Αλφα",   "αλφα"};

int MappedDataFile(dl_phdr_info* info, size_t, void* found)
{
    if (info->dlpi_name && std::strstr(info->dlpi_name, "libicudata"))
        *static_cast<std::string*>(found) = info->dlpi_name;
    return 0;
}

void Collation(const char* locale)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale, &status);
    if (U_FAILURE(status)) {
        std::printf("collation %s: %s\n", locale, u_errorName(status));
        return;
    }
    ucol_setStrength(collator, UCOL_SECONDARY);
    const char* actual = ucol_getLocaleByType(collator, ULOC_ACTUAL_LOCALE, &status);
    std::printf("collation %s: from %s (%s)\n", locale, actual ? actual : "?", u_errorName(status));
    for (const char* word : kWords) {
        UChar text[64];
        int32_t length = 0;
        status = U_ZERO_ERROR;
        u_strFromUTF8(text, 64, &length, word, -1, &status);
        uint8_t key[256];
        const int32_t n = ucol_getSortKey(collator, text, length, key, sizeof key);
        std::printf("  %s", word);
        for (int32_t i = 0; i < n && i < static_cast<int32_t>(sizeof key); ++i)
            std::printf(" %02x", key[i]);
        std::printf("\n");
    }
    ucol_close(collator);
}

void Converter(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
        std::printf("converter %s: %s\n", name, u_errorName(status));
        return;
    }
    const char* canonical = ucnv_getName(converter, &status);
    std::printf("converter %s: %s\n", name, canonical ? canonical : "?");
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        UChar out[4];
        status = U_ZERO_ERROR;
        ucnv_reset(converter);
        const int32_t n = ucnv_toUChars(converter, out, 4, &in, 1, &status);
        std::printf("  %02x", byte);
        for (int32_t i = 0; i < n && i < 4; ++i)
            std::printf(" U+%04X", out[i]);
        std::printf(" %s\n", u_errorName(status));
    }
    ucnv_close(converter);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::pair<std::string, const char*>> asks;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if ((option == "--collation" || option == "--converter") && i + 1 < argc) {
            asks.emplace_back(option, argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: icuanswers [--collation LOCALE]... [--converter NAME]...\n");
            return 2;
        }
    }
    // Opening something first maps the data; the collation of the first ask would do, but an
    // empty list of asks should still say where the data comes from.
    UErrorCode status = U_ZERO_ERROR;
    ucnv_close(ucnv_open("UTF-8", &status));
    std::string data = "(none)";
    dl_iterate_phdr(MappedDataFile, &data);
    std::printf("data %s\n", data.c_str());
    for (const auto& [what, name] : asks) {
        if (what == "--collation")
            Collation(name);
        else
            Converter(name);
    }
    return 0;
}
