#include "catalogue/textdecoding.h"

#include <cstring>
#include <gtest/gtest.h>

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
