#include "catalogue/textdecoding.h"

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
