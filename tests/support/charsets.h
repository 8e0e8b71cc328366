#pragma once
// Text in the code pages a disc author's editor may save it in, converted from UTF-8 by ICU, so
// that a test writes its fixture in Russian it can read.

#include <stdexcept>
#include <string>
#include <string_view>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

namespace testsupport {

// KOI8-R by its own table, for a build whose ICU data carries only the converters the programs
// open (the Windows build's): Russian letters and ASCII as KOI8-R has them, a few signs, and
// "?" for the rest, as ICU's converter gives them.
inline std::string Koi8rEncoded(const std::u16string& units)
{
    static const std::u16string lower = u"юабцдефгхийклмнопярстужвьызшэщчъ";
    static const std::u16string upper = u"ЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ";
    std::string out;
    for (char16_t c : units) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const auto k = lower.find(c); k != std::u16string::npos) {
            out += static_cast<char>(0xC0 + k);
        } else if (const auto k = upper.find(c); k != std::u16string::npos) {
            out += static_cast<char>(0xE0 + k);
        } else if (c == u'ё') {
            out += '\xA3';
        } else if (c == u'Ё') {
            out += '\xB3';
        } else if (c == u'\u00A0') {
            out += '\x9A';
        } else if (c == u'°') {
            out += '\x9C';
        } else if (c == u'©') {
            out += '\xBF';
        } else {
            out += '?';
        }
    }
    return out;
}

// The UTF-8 text in `charset` ("windows-1251", "KOI8-R", "UTF-16LE", ...), without a byte-order
// mark. A character an 8-bit charset lacks (KOI8-R has no "«" or "—") becomes "?", not ICU's
// usual 0x1A, which would end a catalogue file.
inline std::string Encoded(std::string_view utf8, const char* charset)
{
    UErrorCode status = U_ZERO_ERROR;
    std::u16string units(utf8.size() + 1, u'\0');
    int32_t length = 0;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    UConverter* converter = ucnv_open(charset, &status);
    if (U_FAILURE(status) && std::string_view(charset) == "KOI8-R") {
        units.resize(static_cast<size_t>(length));
        return Koi8rEncoded(units);
    }
    if (U_SUCCESS(status) && ucnv_getMaxCharSize(converter) == 1)
        ucnv_setSubstChars(converter, "?", 1, &status);
    std::string out(static_cast<size_t>(length) * 4 + 16, '\0');
    const int32_t n = U_SUCCESS(status)
                          ? ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                            units.data(), length, &status)
                          : 0;
    ucnv_close(converter);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("cannot convert to ") + charset);
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace testsupport
