/*
 * Writes a synthetic disc: a DB folder holding five catalogue files of random lines, a 42-line
 * menu and two short about texts, all in Windows-1251 with CRLF line ends. Every line comes from
 * one Mersenne Twister seeded by `seed`, drawing words from a fixed list. A little under 4% of
 * catalogue lines repeat an earlier full record in upper case, about 1% are short "J" lines, and
 * the rest are full records. Up to 1000 full records are kept so that the repeats have something
 * to copy.
 */
#include "bench/syntheticdisc.h"

#include <array>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unicode/ucnv.h>
#include <vector>

namespace bench {

namespace {

const std::vector<std::string> kWords = {
    "игра",    "Тетрис",   "гонки",   "Космос", "война",  "рыцарь",   "Пираты", "футбол",
    "шахматы", "Лабиринт", "мелодия", "Вальс",  "соната", "классика", "Рок",    "джаз",
    "Nokia",   "Siemens",  "java",    "Sony",   "Quest",  "arcade",   "Puzzle", "racing",
    "ёлка",    "Ёж",       "звезда",  "Море",   "остров", "замок",    "дракон", "Снег",
    "ночь",    "город",    "Тень",    "огонь",  "ветер",  "Легенда",  "сага",   "mobile",
    "3D",      "II",       "2006",    "Deluxe", "pro",    "мастер",   "Битва",  "поход"};

constexpr std::string_view kCodes = "123456789ABCDEFGHIK";

std::string ToWindows1251(const std::string& utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    // Windows-1251 needs at most as many bytes per character as UTF-8, so the input size is
    // enough. The extra byte leaves room for the terminator that ucnv_convert adds.
    std::string out(utf8.size() + 1, '\0');
    const int32_t n =
        ucnv_convert("windows-1251", "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                     utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("cannot encode the synthetic catalogue");
    // n counts the converted bytes without the terminator, so this trims the buffer to the text.
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Upper(const std::string& s)
{
    // Enough for the duplicates: swap the case of ASCII letters only.
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

} // namespace

void WriteSyntheticDisc(const std::filesystem::path& root, std::size_t lines, unsigned seed)
{
    std::mt19937 random(seed);
    const auto word = [&] { return kWords[random() % kWords.size()]; };
    std::filesystem::create_directories(root / "DB");

    const std::array<const char*, 5> files = {"dbsoft.mob", "dbjava.mob", "dbinstruktion.mob",
                                              "dbMIDI.mob", "dbArticles.mob"};
    std::vector<std::string> recent;
    for (size_t f = 0; f < files.size(); ++f) {
        // Spreads the remainder over the first files: with 12 lines, 12/5 = 2 remainder 2, giving
        // 3, 3, 2, 2, 2.
        const size_t count = lines / files.size() + (f < lines % files.size() ? 1 : 0);
        std::string text;
        text.reserve(count * 80);
        for (size_t i = 0; i < count; ++i) {
            std::string line;
            const unsigned roll = random() % 100;
            // While no full record exists yet, a roll of 0..3 falls through to the "J" line below.
            if (roll < 4 && !recent.empty()) {
                line = Upper(recent[random() % recent.size()]); // a case-only duplicate
            } else if (roll < 5) {
                line = "J@" + word() + "@x@no category";
            } else {
                line.push_back(kCodes[random() % kCodes.size()]);
                line += "@" + word() + " " + word();
                if (random() % 2) line += " " + word();
                line += " " + std::to_string(random() % 1000);
                line += "@folder" + std::to_string(random() % 100000) + "@";
                const int descriptionWords = 3 + static_cast<int>(random() % 6);
                for (int k = 0; k < descriptionWords; ++k)
                    line += (k ? " " : "") + word();
                // Fills the pool up to 1000 records, then overwrites a random one.
                if (recent.size() < 1000)
                    recent.push_back(line);
                else
                    recent[random() % recent.size()] = line;
            }
            text += line;
            text += "\r\n";
        }
        // Binary mode keeps "\r\n" unchanged on every platform.
        std::ofstream(root / "DB" / files[f], std::ios::binary) << ToWindows1251(text);
    }

    std::string menu;
    for (int k = 1; k <= 42; ++k)
        menu += "Раздел " + std::to_string(k) + "\r\n";
    std::ofstream(root / "DB" / "Menu.mob", std::ios::binary) << ToWindows1251(menu);
    std::ofstream(root / "DB" / "AboutManual.mob", std::ios::binary)
        << ToWindows1251("Инструкции к телефонам.\r\n");
    std::ofstream(root / "DB" / "AboutMIDI.mob", std::ios::binary)
        << ToWindows1251("Мелодии для телефонов.\r\n");
}

} // namespace bench
