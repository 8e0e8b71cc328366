#pragma once
// The bytes of a catalogue file as lines of UTF-8 text.

#include "catalogue/wholefile.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// The bytes of a file, read whole or decoded; the catalogue's tables point into them.
using TextBuffer = FileBytes;

// What a catalogue file's bytes were read as.
enum class TextEncoding {
    Utf8,        // valid UTF-8 (plain ASCII included), or declared so by its byte-order mark
    Windows1251, // anything else
    // Recognised by its byte-order mark, or without one by the zero byte beside every ASCII
    // character, and not read: a catalogue is 8-bit text, and the same bytes read as 8-bit
    // would be nonsense. No lines.
    Utf16LE,
    Utf16BE,
};

// A decoded file: its text, and its lines as views into it.
struct DecodedText
{
    TextEncoding encoding = TextEncoding::Utf8;
    TextBuffer text;
    std::vector<std::string_view> lines;
    // Where a 0x1A byte ended the text with more than line ends after it: the line it stands on
    // (from 1) and how many lines after it go unread. 0 when the text ended where the file does.
    int cutAtLine = 0;
    int linesCut = 0;
};

// The whole rule for one file's bytes: a 0x1A byte ends the text; it is decoded to UTF-8
// (undecodable bytes become U+FFFD); lines end at line feeds, carriage returns are no part of
// a line, and the last line needs no line end; an empty text has no lines.
DecodedText DecodeCatalogueText(TextBuffer bytes);

// The same, copied out; for small files and tests.
std::vector<std::string> DecodeCatalogueLines(std::string_view bytes);

// Whether a text decoded from Windows-1251 reads far better as KOI8-R, by ICU's charset
// detector: Cyrillic in the wrong one of the two code pages. Texts without Cyrillic letters say
// nothing either way and give false.
bool ReadsAsKoi8r(std::string_view utf8FromWindows1251);

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one (overlong forms,
// surrogates and code points past U+10FFFF count as ill-formed, as in Unicode's table 3-7).
size_t Utf8SequenceLength(std::string_view s, size_t i);

// The code point of the well-formed UTF-8 sequence of length n (as Utf8SequenceLength gives it)
// at s[i].
char32_t Utf8CodePoint(std::string_view s, size_t i, size_t n);

} // namespace catalogue
