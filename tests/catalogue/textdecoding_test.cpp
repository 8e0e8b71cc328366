#include "catalogue/textdecoding.h"
#include "tests/support/charsets.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using catalogue::DecodeCatalogueLines;
using Lines = std::vector<std::string>;

struct LineCase
{
    const char* name;
    std::string bytes;
    Lines lines;
};

class LineRules : public testing::TestWithParam<LineCase>
{
};

TEST_P(LineRules, ReadAsTheDiscAuthorMeant)
{
    EXPECT_EQ(DecodeCatalogueLines(GetParam().bytes), GetParam().lines);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineRules,
    testing::Values(LineCase{"EmptyFileHasNoLines", "", {}},
                    LineCase{"LastLineNeedsNoLineEnd", "a\nb", {"a", "b"}},
                    LineCase{"OneLineEndEndsTheLastLine", "a\n", {"a"}},
                    LineCase{"TwoLineEndsGiveAnEmptyLastLine", "a\n\n", {"a", ""}},
                    LineCase{"ALoneLineFeedIsOneEmptyLine", "\n", {""}},
                    LineCase{"EmptyLinesInsideAreKept", "a\n\nb\n", {"a", "", "b"}},
                    LineCase{"CrLfLineEnds", "a\r\nb\r\n", {"a", "b"}},
                    LineCase{"CarriageReturnsAreNoPartOfALine", "a\rb\r\r\nc", {"ab", "c"}},
                    LineCase{"CtrlZEndsTheFile",
                             "a\nb\x1A"
                             "c\nd\n",
                             {"a", "b"}},
                    LineCase{"CtrlZFirstGivesNoLines",
                             "\x1A"
                             "a\n",
                             {}},
                    LineCase{"CtrlZAfterLineEnd", "a\r\n\x1A", {"a"}},
                    LineCase{"NulBytesAreText", "a\0b\n"s, {"a\0b"s}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Encodings, LineRules,
    testing::Values(
        LineCase{"Ascii", "1@Tetris@t", {"1@Tetris@t"}},
        LineCase{"Windows1251", "1@\xC8\xE3\xF0\xE0@\xB8\xEB\xEA\xE0", {"1@Игра@ёлка"}},
        // 0x98 has no letter in Windows-1251; it passes as the control U+0098, as on Windows,
        // and the rest of the line is unharmed.
        LineCase{"Windows1251UnassignedByte", "a\x98z", {"a\xC2\x98z"}},
        LineCase{"Utf8WithoutBom", "1@Игра\n", {"1@Игра"}},
        LineCase{"Utf8WithBom",
                 "\xEF\xBB\xBF"
                 "1@Tetris\n",
                 {"1@Tetris"}},
        LineCase{"Utf8BomWithABadByte",
                 "\xEF\xBB\xBF"
                 "a\xFFz",
                 {"a\xEF\xBF\xBDz"}},
        // One byte that is not UTF-8 makes the whole file Windows-1251: the UTF-8 bytes of
        // "Ок" (D0 9E D0 BA) are then read one by one.
        LineCase{"MixedIsWindows1251", "\xD0\x9E\xD0\xBA\xC0", {"РћРєА"}},
        // Overlong forms and surrogates are not UTF-8.
        LineCase{"OverlongIsNotUtf8", "\xC0\xAF", {"АЇ"}},
        LineCase{"SurrogateIsNotUtf8", "\xED\xA0\x80", {"н\xC2\xA0Ђ"}},
        // The 0x1A cut comes before the guess, so bytes after it do not decide the encoding.
        LineCase{"CtrlZBeforeTheGuess", "Игра\x1A\xFF", {"Игра"}}),
    [](const auto& info) { return info.param.name; });

// Where a 0x1A byte ends the text early, and how many lines it leaves unread; one followed by
// nothing but line ends (or more of itself) ends nothing early.
TEST(TextDecodingTest, SaysWhereACtrlZCutsTheTextShort)
{
    const struct
    {
        std::string bytes;
        int cutAtLine, linesCut;
    } cases[] = {
        {"a\r\nb\r\n", 0, 0},
        {"a\r\n\x1A", 0, 0},
        {"a\r\n\x1A\r\n\x1A\x1A", 0, 0},
        {std::string("a\r\n\x1A") + "b\r\nc", 2, 2},
        {std::string("a\x1A") + " b\r\n", 1, 1},
        {std::string("\xEF\xBB\xBFx\n\ny\x1A") + "z", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        auto bytes = catalogue::TextBuffer::WithSize(c.bytes.size());
        std::memcpy(bytes.data.get(), c.bytes.data(), c.bytes.size());
        const auto text = catalogue::DecodeCatalogueText(std::move(bytes));
        EXPECT_EQ(text.cutAtLine, c.cutAtLine);
        EXPECT_EQ(text.linesCut, c.linesCut);
    }
}

namespace {

using testsupport::Encoded;

// Catalogue lines as an author writes them: codes, "@"s, Latin folder names, Russian titles
// and descriptions, and "К" (U+041A), which UTF-16 writes with a 0x1A byte.
const std::string kRussianLines =
    "1@Космический рейнджер@kosmos@Корабль, десять миров и торговля между ними.\r\n"
    "4@Калинка@kalinka@Народная песня в обработке для телефона.\r\n";

catalogue::DecodedText Decode(const std::string& bytes)
{
    auto buffer = catalogue::TextBuffer::WithSize(bytes.size());
    std::memcpy(buffer.data.get(), bytes.data(), bytes.size());
    return catalogue::DecodeCatalogueText(std::move(buffer));
}

} // namespace

// UTF-16 is recognised before anything else reads the bytes (its "К" is a 0x1A byte, which
// would end an 8-bit text), with its byte-order mark or without one, and no line is read. 8-bit
// text that merely holds a zero byte is no UTF-16.
TEST(TextDecodingTest, RecognisesUtf16AndReadsNoLines)
{
    using catalogue::TextEncoding;
    const struct
    {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
    } cases[] = {
        {"LittleEndianWithBom", "\xFF\xFE" + Encoded(kRussianLines, "UTF-16LE"),
         TextEncoding::Utf16LE},
        {"BigEndianWithBom", "\xFE\xFF" + Encoded(kRussianLines, "UTF-16BE"),
         TextEncoding::Utf16BE},
        {"LittleEndianWithoutBom", Encoded(kRussianLines, "UTF-16LE"), TextEncoding::Utf16LE},
        {"BigEndianWithoutBom", Encoded(kRussianLines, "UTF-16BE"), TextEncoding::Utf16BE},
        {"AsciiLittleEndianWithoutBom", Encoded("About the manuals.\r\n", "UTF-16LE"),
         TextEncoding::Utf16LE},
        // Captions without ASCII but their line ends.
        {"CyrillicMenuWithoutBom", Encoded("Игры\r\nМелодии\r\nКартинки\r\n", "UTF-16BE"),
         TextEncoding::Utf16BE},
        {"BomAlone", "\xFF\xFE", TextEncoding::Utf16LE},
        {"Windows1251", Encoded(kRussianLines, "windows-1251"), TextEncoding::Windows1251},
        {"Utf8", kRussianLines, TextEncoding::Utf8},
        {"ShortTextWithAZeroByte", "a\0b\n"s, TextEncoding::Utf8},
        {"ZeroBytesOnBothSides", "1@a\0b\0\0c@d\0e\0f\0g\0h\0\0\n"s, TextEncoding::Utf8},
        {"ZeroBytesInAWindows1251Line",
         Encoded("1@Игра@igra", "windows-1251") + "\0\0\0\0\0\0\0\0\0\0\0\0"s,
         TextEncoding::Windows1251},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = Decode(c.bytes);
        EXPECT_EQ(static_cast<int>(text.encoding), static_cast<int>(c.encoding));
        const bool utf16 =
            c.encoding == TextEncoding::Utf16LE || c.encoding == TextEncoding::Utf16BE;
        if (utf16) {
            EXPECT_TRUE(text.lines.empty());
            EXPECT_EQ(text.cutAtLine, 0); // its 0x1A bytes are no Ctrl-Z
        } else {
            EXPECT_FALSE(text.lines.empty());
        }
    }
}

// ICU's detector, asked of whole catalogue files: the demo disc's own Windows-1251 files never
// read as KOI8-R, and each of them saved as KOI8-R does; so do a few Russian lines.
TEST(TextDecodingTest, TellsKoi8rFromWindows1251)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DEMO_CATALOGUE_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const auto asWritten = Decode(bytes);
        ASSERT_EQ(static_cast<int>(asWritten.encoding),
                  static_cast<int>(catalogue::TextEncoding::Windows1251));
        EXPECT_FALSE(catalogue::ReadsAsKoi8r(asWritten.text.View()));
        const std::string utf8(asWritten.text.View());
        const auto koi8r = Decode(Encoded(utf8, "KOI8-R"));
        ASSERT_EQ(static_cast<int>(koi8r.encoding),
                  static_cast<int>(catalogue::TextEncoding::Windows1251));
        EXPECT_TRUE(catalogue::ReadsAsKoi8r(koi8r.text.View()));
        ++files;
    }
    EXPECT_EQ(files, 8);

    const auto asRead = [](const char* charset) { return Decode(Encoded(kRussianLines, charset)); };
    EXPECT_FALSE(catalogue::ReadsAsKoi8r(asRead("windows-1251").text.View()));
    EXPECT_TRUE(catalogue::ReadsAsKoi8r(asRead("KOI8-R").text.View()));
    // Too few Cyrillic letters to go by: nothing is said.
    EXPECT_FALSE(catalogue::ReadsAsKoi8r(Decode(Encoded("1@Кот@kot\n", "KOI8-R")).text.View()));
    EXPECT_FALSE(catalogue::ReadsAsKoi8r("1@Tetris@tetris@A falling-blocks game.\n"));
}
