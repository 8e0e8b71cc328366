/*
 * Tests how catalogue records are split and how categories are handled. ContentRecord::Split
 * breaks a line on "@" into a code, title, folder and description, and counts the fields. The
 * category functions map the nineteen one-character codes to the numbers 1 to 19 and back, say why
 * a code has no category, and build each category's preview, open and full-picture paths from a
 * folder entry. Each test walks a table, and SCOPED_TRACE names the row that failed.
 */
#include "catalogue/categories.h"
#include "catalogue/contentrecord.h"

#include <gtest/gtest.h>

using catalogue::ContentRecord;
using catalogue::NoCategoryReason;

// The four fields expected from one line, and the count of "@"-separated fields. Fields past the
// fourth are counted but not kept: "1@T@f@d@e@g@h" gives 7 with the description "d".
struct SplitCase
{
    const char* line;
    const char* code;
    const char* title;
    const char* folder;
    const char* description;
    size_t fields;
};

TEST(ContentRecordTest, SplitsOnAtSigns)
{
    // A line with n "@" signs has n+1 fields: an empty line has 1, "@@@" has 4 empty ones, and a
    // trailing "@" in "1@T@f@d@" makes 5. Commas and Cyrillic text stay whole inside a field.
    const SplitCase cases[] = {
        {"1@T@f@d", "1", "T", "f", "d", 4},
        {"1@T", "1", "T", "", "", 2},
        {"1", "1", "", "", "", 1},
        {"", "", "", "", "", 1},
        {"@@@", "", "", "", "", 4},
        {"1@T@f@d@", "1", "T", "f", "d", 5},
        {"1@@f@d", "1", "", "f", "d", 4},
        {"1@T@f@d@e@g@h", "1", "T", "f", "d", 7},
        {"1@T@@d", "1", "T", "", "d", 4},
        {"A@Заголовок@папка@Описание, с запятой", "A", "Заголовок", "папка", "Описание, с запятой",
         4},
        {"1@@@@@@@@@@@@@@@@@@@@@@@@last", "1", "", "", "", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto r = ContentRecord::Split(c.line);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.folder, c.folder);
        EXPECT_EQ(r.description, c.description);
        EXPECT_EQ(r.fieldCount, c.fields);
    }
}

TEST(CategoryCodesTest, NineteenCodesComparedByteForByte)
{
    // The codes are "1" to "9" and then "A" to "K" without "J", so category 19 is "K".
    const char* codes[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A",
                           "B", "C", "D", "E", "F", "G", "H", "I", "K"};
    // Each code is checked both ways: number to code and code back to number.
    for (int c = 1; c <= 19; ++c) {
        EXPECT_EQ(catalogue::CodeOfCategory(c), codes[c - 1]);
        EXPECT_EQ(catalogue::CategoryOfCode(codes[c - 1]), c);
    }
    // 0 and 20 lie just outside the range 1..19, and each gives an empty code.
    EXPECT_EQ(catalogue::CodeOfCategory(0), "");
    EXPECT_EQ(catalogue::CodeOfCategory(20), "");
}

TEST(CategoryCodesTest, SaysWhyALineBelongsToNoCategory)
{
    // Lower case, surrounding spaces and extra length each get their own reason. "Я", one letter
    // in two bytes, is expected as UnknownCode, while "12" and "АБ" are TooLong, so these rows
    // judge length by letters, not bytes.
    const std::pair<const char*, NoCategoryReason> cases[] = {
        {"1", NoCategoryReason::None},
        {"K", NoCategoryReason::None},
        {"", NoCategoryReason::EmptyCode},
        {"J", NoCategoryReason::LetterJ},
        {"a", NoCategoryReason::LowerCase},
        {"k", NoCategoryReason::LowerCase},
        {"12", NoCategoryReason::TooLong},
        {"AB", NoCategoryReason::TooLong},
        {" 1", NoCategoryReason::SpaceBesideCode},
        {"1 ", NoCategoryReason::SpaceBesideCode},
        {" ", NoCategoryReason::UnknownCode},
        {"0", NoCategoryReason::UnknownCode},
        {"L", NoCategoryReason::UnknownCode},
        {"Я", NoCategoryReason::UnknownCode}, // one letter, two bytes
        {"АБ", NoCategoryReason::TooLong},
    };
    for (const auto& [field, reason] : cases) {
        SCOPED_TRACE(field);
        EXPECT_EQ(catalogue::WhyNoCategory(field), reason);
        // CategoryOfCode returns nonzero exactly on the rows whose reason is None, so it must
        // agree with WhyNoCategory.
        EXPECT_EQ(catalogue::CategoryOfCode(field) != 0, reason == NoCategoryReason::None);
    }
}

TEST(CategoryPathsTest, EveryCategoryBuildsItsThreePaths)
{
    // The expected paths for the folder entry "abc", with two flags. aboutMidi is set only for
    // categories 4 and 5 (the MIDI folders), and notice is off only for 12 and 13.
    struct Row
    {
        const char* preview;
        const char* open;
        const char* full;
        bool aboutMidi;
        bool notice;
    };
    // For the folder entry "abc".
    const Row rows[19] = {
        {".\\Data\\Java\\Data\\abc\\pic1.jpg", ".\\Data\\Java\\Data\\abc",
         ".\\Data\\Java\\Data\\abc\\foto.jpg", false, true},
        {".\\Data\\Java\\Data\\abc\\pic1.jpg", ".\\Data\\Java\\Data\\abc",
         ".\\Data\\Java\\Data\\abc\\foto.jpg", false, true},
        {".\\Data\\abc\\Resize of foto.jpg", ".\\Data\\abc", ".\\Data\\abc\\foto.jpg", false, true},
        {".\\Data\\MIDI\\classical midis\\abc\\foto.jpg", ".\\Data\\MIDI\\classical midis\\abc",
         ".\\Data\\abc\\foto.jpg", true, true},
        {".\\Data\\MIDI\\Folk MIDI\\abc\\foto.jpg", ".\\Data\\MIDI\\Folk MIDI\\abc",
         ".\\Data\\abc\\foto.jpg", true, true},
        {".\\Data\\Soft\\abc\\Resize of foto.jpg", ".\\Data\\Soft\\abc",
         ".\\Data\\Soft\\abc\\foto.jpg", false, true},
        {".\\Data\\abc\\Resize of foto.jpg", ".\\Data\\abc", ".\\Data\\abc\\foto.jpg", false, true},
        {".\\Data\\Soft\\abc\\Resize of foto.jpg", ".\\Data\\Soft\\abc",
         ".\\Data\\Soft\\abc\\foto.jpg", false, true},
        {".\\Data\\abc\\Resize of foto.jpg", ".\\Data\\abc", ".\\Data\\abc\\foto.jpg", false, true},
        {".\\Data\\Soft\\abc\\Resize of foto.jpg", ".\\Data\\Soft\\abc",
         ".\\Data\\Soft\\abc\\foto.jpg", false, true},
        {".\\Data\\abc\\Resize of foto.jpg", ".\\Data\\abc", ".\\Data\\abc\\foto.jpg", false, true},
        {".\\Data\\Manual\\abc\\Resize of foto.jpg", ".\\Data\\Manual\\abc",
         ".\\Data\\abc\\foto.jpg", false, false},
        {".\\Data\\abc\\Resize of foto.jpg", ".\\Data\\abc", ".\\Data\\abc\\foto.jpg", false,
         false},
        {".\\Data\\Soft\\abc\\Resize of foto.jpg", ".\\Data\\Soft\\abc",
         ".\\Data\\Soft\\abc\\foto.jpg", false, true},
        {".\\Data\\abc\\Resize of foto.jpg", ".\\Data\\abc", ".\\Data\\abc\\foto.jpg", false, true},
        {".\\Data\\Soft\\abc\\Resize of foto.jpg", ".\\Data\\Soft\\abc",
         ".\\Data\\Soft\\abc\\foto.jpg", false, true},
        {".\\Data\\Soft\\abc\\Resize of foto.jpg", ".\\Data\\Soft\\abc",
         ".\\Data\\Soft\\abc\\foto.jpg", false, true},
        {".\\Data\\abc\\Resize of foto.jpg", ".\\Data\\abc", ".\\Data\\abc\\foto.jpg", false, true},
        {".\\Data\\Soft\\abc\\Resize of foto.jpg", ".\\Data\\Soft\\abc",
         ".\\Data\\Soft\\abc\\foto.jpg", false, true},
    };
    // Categories start at 1, so category c reads row c-1.
    for (int c = 1; c <= 19; ++c) {
        SCOPED_TRACE("category " + std::to_string(c));
        const Row& row = rows[c - 1];
        EXPECT_EQ(catalogue::PreviewPath(c, "abc"), row.preview);
        EXPECT_EQ(catalogue::OpenTarget(c, "abc"), row.open);
        EXPECT_EQ(catalogue::FullPicturePath(c, "abc"), row.full);
        EXPECT_EQ(catalogue::PathsOfCategory(c).showsAboutMidiText, row.aboutMidi);
        EXPECT_EQ(catalogue::PathsOfCategory(c).noticeWhenNoPreview, row.notice);
    }
}

// The entry is pasted verbatim. An empty entry in category 1 leaves a doubled backslash before
// pic1.jpg, and category 6 keeps the spaces and inner separator of " Sub\Dir ".
TEST(CategoryPathsTest, FolderEntryIsInsertedAsStored)
{
    // Nothing trimmed, no separator added or removed, no case change.
    EXPECT_EQ(catalogue::PreviewPath(1, ""), ".\\Data\\Java\\Data\\\\pic1.jpg");
    EXPECT_EQ(catalogue::OpenTarget(1, ""), ".\\Data\\Java\\Data\\");
    EXPECT_EQ(catalogue::OpenTarget(6, " Sub\\Dir "), ".\\Data\\Soft\\ Sub\\Dir ");
}
