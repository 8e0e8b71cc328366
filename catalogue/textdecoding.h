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

// A decoded file: its text, and its lines as views into it.
struct DecodedText
{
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

} // namespace catalogue
