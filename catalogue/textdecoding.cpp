#include "catalogue/textdecoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/ustring.h>

namespace catalogue {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What a Windows-1251 text needs to say anything of its code page: the detector's answer on a
// few Cyrillic words is a guess.
constexpr size_t kMinCyrillicLettersForDetection = 20;
// ICU's confidences run from 0 to 100.
constexpr int32_t kKoi8rConfidence = 20;
constexpr int32_t kKoi8rMargin = 15;

constexpr size_t kMinUtf16Pairs = 8;
constexpr size_t kMaxUtf16UpperValues = 4;
constexpr size_t kMinUtf16ZeroShare = 16; // at least one pair in 16

// UTF-16 by its byte-order mark; or without one, by what the upper bytes of its code units
// look like. Text in one script writes them from a handful of values (0x00 for ASCII, 0x04 for
// Cyrillic, 0x20 for dashes and quotes), with a zero for at least every line end, and never a
// zero in the lower bytes; an 8-bit text has no zero bytes, let alone on one side of every pair
// with a few values on that side. Only the first 4 KiB are looked at.
std::optional<TextEncoding> Utf16Kind(std::string_view raw)
{
    if (raw.starts_with("\xFF\xFE")) return TextEncoding::Utf16LE;
    if (raw.starts_with("\xFE\xFF")) return TextEncoding::Utf16BE;
    const size_t pairs = std::min<size_t>(raw.size(), 4096) / 2;
    // Fewer pairs could be a short 8-bit text with a stray zero byte.
    if (pairs < kMinUtf16Pairs) return std::nullopt;
    const auto upperBytesAt = [&](size_t side) {
        std::array<bool, 256> seen{};
        size_t zeros = 0;
        size_t values = 0;
        for (size_t k = 0; k < pairs; ++k) {
            const auto upper = static_cast<unsigned char>(raw[2 * k + side]);
            const auto lower = static_cast<unsigned char>(raw[2 * k + 1 - side]);
            if (lower == 0) return false;
            zeros += upper == 0;
            if (!seen[upper]) {
                seen[upper] = true;
                if (++values > kMaxUtf16UpperValues) return false;
            }
        }
        return zeros * kMinUtf16ZeroShare >= pairs;
    };
    if (upperBytesAt(1)) return TextEncoding::Utf16LE;
    if (upperBytesAt(0)) return TextEncoding::Utf16BE;
    return std::nullopt;
}

} // namespace

size_t Utf8SequenceLength(std::string_view s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    const size_t left = s.size() - i;
    const auto cont = [&](size_t k) { return (b(k) & 0xC0) == 0x80; };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(i + 1) || !cont(i + 2)) return 0;
        if (c == 0xE0 && b(i + 1) < 0xA0) return 0;
        if (c == 0xED && b(i + 1) > 0x9F) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        if (c == 0xF0 && b(i + 1) < 0x90) return 0;
        if (c == 0xF4 && b(i + 1) > 0x8F) return 0;
        return 4;
    }
    return 0;
}

char32_t Utf8CodePoint(std::string_view s, size_t i, size_t n)
{
    const auto b = [&](size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(s[k]));
    };
    switch (n) {
    case 1:
        return b(i);
    case 2:
        return ((b(i) & 0x1F) << 6) | (b(i + 1) & 0x3F);
    case 3:
        return ((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    default:
        return ((b(i) & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
               (b(i + 3) & 0x3F);
    }
}

namespace {

// Windows-1251 is a stateless single-byte code page, so ICU's converter gives each byte the
// same text wherever it stands. Asking it once per byte value and keeping the answers turns
// decoding a large catalogue into a table lookup, with ICU still the authority on the mapping.
struct ByteMap
{
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<unsigned char, 256> length{};
};

const ByteMap& Windows1251Map()
{
    static const ByteMap map = [] {
        ByteMap m;
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("windows-1251", &status);
        if (U_FAILURE(status)) throw std::runtime_error("ICU has no Windows-1251 converter");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            UChar unit[4];
            status = U_ZERO_ERROR;
            ucnv_reset(converter);
            const int32_t units = ucnv_toUChars(converter, unit, 4, &byte, 1, &status);
            char out[8];
            int32_t bytes = 0;
            if (U_SUCCESS(status)) u_strToUTF8(out, sizeof out, &bytes, unit, units, &status);
            if (U_FAILURE(status) || bytes < 1 || bytes > 4) {
                std::memcpy(out, kReplacement.data(), kReplacement.size());
                bytes = static_cast<int32_t>(kReplacement.size());
            }
            std::memcpy(m.utf8[b].data(), out, static_cast<size_t>(bytes));
            m.length[b] = static_cast<unsigned char>(bytes);
        }
        ucnv_close(converter);
        return m;
    }();
    return map;
}

TextBuffer DecodeWindows1251(std::string_view bytes)
{
    const ByteMap& map = Windows1251Map();
    size_t size = 0;
    for (unsigned char c : bytes)
        size += map.length[c];
    // Three bytes of slack let every byte copy a whole table entry of four.
    TextBuffer out = TextBuffer::WithSize(size + 3);
    out.size = size;
    char* p = out.data.get();
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else {
            std::memcpy(p, map.utf8[c].data(), 4);
            p += map.length[c];
        }
    }
    return out;
}

// A file that declares UTF-8 may still hold a stray bad byte; it becomes U+FFFD so the rest of
// the program only ever sees valid UTF-8.
TextBuffer ScrubUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = Utf8SequenceLength(bytes, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    TextBuffer buffer = TextBuffer::WithSize(out.size());
    std::memcpy(buffer.data.get(), out.data(), out.size());
    return buffer;
}

// Splits in place: a carriage return inside a line is squeezed out of the buffer, which only
// ever shortens the line.
std::vector<std::string_view> SplitLinesInPlace(char* text, size_t size)
{
    std::vector<std::string_view> lines;
    char* p = text;
    char* const end = text + size;
    while (p < end) {
        char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        char* lineEnd = nl ? nl : end;
        char* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<size_t>(lineEnd - p)));
        char* last = lineEnd;
        if (cr) {
            last = cr;
            for (char* q = cr + 1; q < lineEnd; ++q)
                if (*q != '\r') *last++ = *q;
        }
        lines.emplace_back(p, static_cast<size_t>(last - p));
        p = lineEnd + 1;
    }
    return lines;
}

// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        // Runs of ASCII are the common case; skip them eight bytes at a time.
        if (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const size_t n = Utf8SequenceLength(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

} // namespace

DecodedText DecodeCatalogueText(TextBuffer bytes)
{
    std::string_view raw = bytes.View();
    DecodedText decoded;
    // Before the Ctrl-Z rule: UTF-16 writes a 0x1A byte in "К" (U+041A) and many more.
    if (const auto utf16 = Utf16Kind(raw)) {
        decoded.encoding = *utf16;
        return decoded;
    }
    const size_t eof = raw.find('\x1A');
    if (eof != std::string_view::npos) {
        // Old editors ended their files with one; anything but line ends after it is lost.
        const std::string_view after = raw.substr(eof + 1);
        if (after.find_first_not_of("\r\n\x1A") != std::string_view::npos) {
            decoded.cutAtLine =
                1 +
                static_cast<int>(std::count(raw.begin(), raw.begin() + std::ptrdiff_t(eof), '\n'));
            decoded.linesCut = static_cast<int>(std::count(after.begin(), after.end(), '\n')) +
                               (after.back() == '\n' ? 0 : 1);
        }
        raw = raw.substr(0, eof);
    }

    size_t start = 0;
    const bool bom = raw.starts_with(kBom);
    if (bom) raw.remove_prefix(kBom.size());
    if (IsUtf8(raw)) {
        // Valid UTF-8, plain ASCII included (it reads the same in Windows-1251): no copy.
        bytes.size = raw.size() + (bom ? kBom.size() : 0);
        decoded.text = std::move(bytes);
        start = bom ? kBom.size() : 0;
    } else if (bom) {
        decoded.text = ScrubUtf8(raw);
    } else {
        decoded.text = DecodeWindows1251(raw);
        decoded.encoding = TextEncoding::Windows1251;
    }
    decoded.lines = SplitLinesInPlace(decoded.text.data.get() + start, decoded.text.size - start);
    return decoded;
}

std::vector<std::string> DecodeCatalogueLines(std::string_view bytes)
{
    TextBuffer buffer = TextBuffer::WithSize(bytes.size());
    std::memcpy(buffer.data.get(), bytes.data(), bytes.size());
    const DecodedText decoded = DecodeCatalogueText(std::move(buffer));
    return {decoded.lines.begin(), decoded.lines.end()};
}

bool ReadsAsKoi8r(std::string_view utf8FromWindows1251)
{
    // Back to the file's bytes: Windows-1251 maps each byte to its own character, so this
    // gives them back (only 0x98, which it leaves undefined, comes back as a substitute).
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-1251", &status);
    if (U_FAILURE(status)) return false;
    std::string bytes(utf8FromWindows1251.size(), '\0');
    const int32_t n = ucnv_fromAlgorithmic(
        converter, UCNV_UTF8, bytes.data(), static_cast<int32_t>(bytes.size()),
        utf8FromWindows1251.data(), static_cast<int32_t>(utf8FromWindows1251.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status)) return false;
    bytes.resize(static_cast<size_t>(n));
    // Both code pages put their Cyrillic letters at 0xC0 to 0xFF.
    const auto letters = std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC0; });
    if (static_cast<size_t>(letters) < kMinCyrillicLettersForDetection) return false;
    // Only the Cyrillic is in question: the ASCII (codes, folder names, Latin titles) becomes
    // blanks, word breaks to the detector, rather than words that match neither code page and
    // thin out both answers.
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x80) c = ' ';

    UCharsetDetector* detector = ucsdet_open(&status);
    if (U_FAILURE(status)) return false;
    ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t found = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector, &found, &status);
    int32_t koi8r = 0;
    int32_t windows1251 = 0;
    for (int32_t k = 0; U_SUCCESS(status) && k < found; ++k) {
        const char* name = ucsdet_getName(matches[k], &status);
        const int32_t confidence = ucsdet_getConfidence(matches[k], &status);
        if (U_FAILURE(status) || !name) break;
        if (std::strcmp(name, "KOI8-R") == 0) koi8r = std::max(koi8r, confidence);
        if (std::strcmp(name, "windows-1251") == 0) windows1251 = std::max(windows1251, confidence);
    }
    ucsdet_close(detector);
    if (U_FAILURE(status)) return false;
    // Far better: a clear KOI8-R answer that Windows-1251 does not come near.
    return koi8r >= kKoi8rConfidence && koi8r >= windows1251 + kKoi8rMargin;
}

} // namespace catalogue
