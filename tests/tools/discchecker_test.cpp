/*
 * Tests tools::CheckDisc through the lines tools::FormatDiagnostic makes of its findings, with a
 * fake picture check so that pictures are judged by their first bytes. Each test starts from
 * testsupport::WriteCleanCatalogue, then spoils or adds files under a TempDisc and compares the
 * formatted lines. The parameterized Case table runs each spoil function on a fresh clean disc and
 * only asks that every expected prefix begins some reported line, so extra findings go unnoticed.
 * The other tests compare whole outputs or whole filtered lists, so they depend on the order and
 * wording of every finding.
 */
#include "tests/support/charsets.h"
#include "tests/tools/checkerfixture.h"
#include "tools/discchecker.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::Encoded;
using testsupport::TempDisc;

namespace {

// Pictures here are stand-ins: a file saying "BAD" does not decode, anything else does. The
// real decoder is exercised through the command-line tests.
std::optional<tools::PictureProblem> FakePictureCheck(std::span<const std::uint8_t> file)
{
    // Views the bytes as text so that starts_with can be used; an empty file does not start with
    // "BAD" and so passes.
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    // Only this prefix fails, as an Error with the message "damaged"; the "JPEG" and "MZ" contents
    // written elsewhere in this file all pass.
    if (bytes.starts_with("BAD")) return tools::PictureProblem{tools::Severity::Error, "damaged"};
    return std::nullopt;
}

// Keeps CheckDisc's order, which the tests comparing whole vectors or joined text depend on.
std::vector<std::string> Check(const TempDisc& disc)
{
    std::vector<std::string> lines;
    for (const auto& d : tools::CheckDisc(disc.Root(), FakePictureCheck))
        lines.push_back(tools::FormatDiagnostic(d));
    return lines;
}

// Ends every line with "\n", the last one too, so an empty vector gives an empty string; for
// example {"a", "b"} gives "a\nb\n".
std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

// A category 1 item with its folder and both pictures.
void WriteGoodGame(const TempDisc& disc, const std::string& folder)
{
    // Category 1 items live under Data/Java/Data/<folder>; both picture names are filled with
    // "JPEG", which the fake check accepts.
    disc.Write("Data/Java/Data/" + folder + "/game.jar", "PK");
    disc.Write("Data/Java/Data/" + folder + "/pic1.jpg", "JPEG");
    disc.Write("Data/Java/Data/" + folder + "/foto.jpg", "JPEG");
}

// Catalogue lines as an author writes them, in Russian.
const std::string kRussianLines =
    "1@Космический рейнджер@kosmos@Корабль, десять миров и торговля между ними.\r\n"
    "4@Калинка@kalinka@Народная песня в обработке для телефона.\r\n"
    "C@Инструкция к телефону@manual@Как звонить, писать сообщения и настроить будильник.\r\n";

// One parameterized case: a fresh disc gets the clean catalogue, then spoil, then the check.
struct Case
{
    // Also the test's name, through the naming lambda of each INSTANTIATE_TEST_SUITE_P, so it must
    // be a valid GoogleTest name and unique within its instantiation.
    const char* name;
    std::function<void(const TempDisc&)> spoil;
    // Matched by prefix against any reported line, so order and extra lines are not checked.
    std::vector<std::string> expected; // each is the start of a reported line
};

} // namespace

TEST(DiscCheckerTest, ACleanDiscHasNothingToSay)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    // A Ctrl-Z at the very end, as old editors wrote it, ends nothing early.
    disc.Write("DB/dbjava.mob", "1@Game@game@A game.\r\n\x1A");
    WriteGoodGame(disc, "game");
    // An exact empty vector: any warning at all, even one from the clean catalogue itself, fails
    // this test.
    EXPECT_EQ(Check(disc), std::vector<std::string>{});
}

class DiscCheckerCases : public testing::TestWithParam<Case>
{
};

TEST_P(DiscCheckerCases, ReportsWhatIsWrong)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    GetParam().spoil(disc);
    const auto lines = Check(disc);
    for (const auto& want : GetParam().expected) {
        // Each prefix is searched for on its own, so one reported line may satisfy two prefixes.
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&](const auto& l) { return l.starts_with(want); });
        EXPECT_TRUE(found) << "missing: " << want << "\nreported:\n" << Joined(lines);
    }
}

// Builds n lines numbered from 10000, so no two lines are alike and the numbers never shrink in
// width; ManyLines(2, "3@T") gives "3@T10000@f\n3@T10001@f\n", which is category 3, title T10000,
// folder f.
std::string ManyLines(int n, const std::string& prefix)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += prefix + std::to_string(10000 + i) + "@f\n";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, DiscCheckerCases,
    testing::Values(
        Case{"MissingCatalogueFile",
             [](const TempDisc& d) { d.Remove("DB/dbMIDI.mob"); },
             {"DB/dbMIDI.mob: error: File not found"}},
        Case{"CatalogueFileInOtherCase",
             [](const TempDisc& d) {
                 // Only the letter case differs, which the expected text reports as a warning
                 // rather than a missing file.
                 d.Remove("DB/AboutMIDI.mob");
                 d.Write("DB/aboutmidi.mob", "text");
             },
             {"DB/AboutMIDI.mob: warning: found only as 'DB/aboutmidi.mob'"}},
        Case{"ItemsAreStillCheckedWhenTheMenuIsMissing",
             [](const TempDisc& d) {
                 // With the menu gone, the item lines are still checked: both the menu's error and
                 // the item's error are expected.
                 d.Remove("DB/Menu.mob");
                 d.Write("DB/dbsoft.mob", "1@Game@gone\n");
             },
             {"DB/Menu.mob: error: File not found",
              "DB/dbsoft.mob:1: error: no folder 'Data/Java/Data/gone'"}},
        Case{"MissingFolderAndPictures",
             [](const TempDisc& d) { d.Write("DB/dbsoft.mob", "6@Tool@tool@x\n"); },
             {"DB/dbsoft.mob:1: error: no folder 'Data/Soft/tool'",
              "DB/dbsoft.mob:1: warning: no preview picture 'Data/Soft/tool/Resize of foto.jpg'",
              "DB/dbsoft.mob:1: warning: no full-size picture 'Data/Soft/tool/foto.jpg'"}},
        Case{"FullSizeLookedForUnderData",
             [](const TempDisc& d) {
                 d.Write("DB/dbMIDI.mob", "4@Tune@tune@x\n");
                 // The picture lies in a folder of the item's own name under Data/MIDI/classical
                 // midis, but category 4 looks for its full-size picture directly under Data, so
                 // the warning names Data/tune/foto.jpg.
                 d.Write("Data/MIDI/classical midis/tune/foto.jpg", "JPEG");
                 d.Write("Data/MIDI/classical midis/tune/foto.jpg", "JPEG");
             },
             {"DB/dbMIDI.mob:1: warning: no full-size picture 'Data/tune/foto.jpg' (this "
              "category looks for it directly under Data"}},
        Case{"UndecodablePictureReportedOnce",
             [](const TempDisc& d) {
                 // Both lines point at the same folder, so the same bad pic1.jpg is reached from
                 // two items.
                 d.Write("DB/dbjava.mob", "1@One@game\n2@Two@game\n");
                 WriteGoodGame(d, "game");
                 d.Write("Data/Java/Data/game/pic1.jpg", "BAD");
             },
             {"Data/Java/Data/game/pic1.jpg: error: damaged"}},
        Case{"PictureThatIsAFolder",
             [](const TempDisc& d) {
                 d.Write("DB/dbjava.mob", "1@One@game\n");
                 WriteGoodGame(d, "game");
                 // A folder takes the picture's name, so the path exists but is not a file.
                 d.Remove("Data/Java/Data/game/pic1.jpg");
                 d.MakeFolder("Data/Java/Data/game/pic1.jpg");
             },
             {"DB/dbjava.mob:1: warning: the preview picture 'Data/Java/Data/game/pic1.jpg' is "
              "a folder, not a file"}},
        Case{"TextEndedEarlyByCtrlZ",
             [](const TempDisc& d) {
                 d.Write("DB/dbjava.mob", "1@One@game@d\r\n\x1A"
                                          "1@Two@two@d\r\n1@Three@x@d\r\n");
                 WriteGoodGame(d, "game");
             },
             {"DB/dbjava.mob:2: error: a Ctrl-Z byte (0x1A) ends the text here for the browser; "
              "the 2 line(s) after it are never read [ctrl-z]"}},
        Case{"FilesInUtf16",
             [](const TempDisc& d) {
                 // The little-endian text gets a byte-order mark put in front, while the
                 // big-endian menu has none; both are expected to be found as UTF-16.
                 d.Write("DB/dbjava.mob", "\xFF\xFE" + Encoded(kRussianLines, "UTF-16LE"));
                 d.Write("DB/Menu.mob", Encoded("Игры\r\nМелодии\r\nКартинки\r\n", "UTF-16BE"));
             },
             {"DB/dbjava.mob: error: the file is in UTF-16, which the browser does not read (it "
              "loads no catalogue); save it as Windows-1251 or UTF-8 [utf-16]",
              "DB/Menu.mob: error: the file is in UTF-16"}},
        Case{"FileInKoi8r",
             [](const TempDisc& d) { d.Write("DB/dbMIDI.mob", Encoded(kRussianLines, "KOI8-R")); },
             {"DB/dbMIDI.mob: warning: the text reads as KOI8-R, not as Windows-1251, so the "
              "browser shows its Russian as nonsense; save it as Windows-1251 or UTF-8 "
              "[koi8-r]"}},
        Case{"FolderEntryWithANul",
             [](const TempDisc& d) {
                 // The length argument keeps the bytes after the embedded NUL, which the const
                 // char* constructor would stop at, so the folder entry holds 0x00 right after
                 // 'game'.
                 d.Write("DB/dbjava.mob", std::string("1@One@game\0x@d\n", 16));
                 WriteGoodGame(d, "game");
             },
             {"DB/dbjava.mob:1: error: the folder entry holds a control character (byte 0x00 "
              "after 'game') and names no file"}},
        Case{"FolderEntriesThatLeaveTheDisc",
             [](const TempDisc& d) {
                 // Three ways out of the disc, one per line: climbing with "..", a drive letter,
                 // and a path rooted at a backslash.
                 d.Write("DB/dbsoft.mob", "1@A@..\\..\\etc\n1@B@C:\\Windows\n1@C@\\root\n");
             },
             {"DB/dbsoft.mob:1: error: the folder entry '..\\..\\etc' leaves the disc",
              "DB/dbsoft.mob:2: error: the folder entry 'C:\\Windows' leaves the disc",
              "DB/dbsoft.mob:3: error: the folder entry '\\root' leaves the disc"}},
        Case{"FolderInOtherLetterCase",
             [](const TempDisc& d) {
                 // The catalogue says GAME while the disc holds game: a warning, not a missing
                 // folder.
                 d.Write("DB/dbjava.mob", "1@Game@GAME\n");
                 WriteGoodGame(d, "game");
             },
             {"DB/dbjava.mob:1: warning: the folder 'Data/Java/Data/GAME' exists only as "
              "'Data/Java/Data/game'"}},
        Case{"EmptyFolderEntry",
             [](const TempDisc& d) {
                 // The folder entry between "Game@" and "@x" is empty; the picture placed at the
                 // category folder itself is what such an item then shows.
                 d.Write("DB/dbjava.mob", "2@Game@@x\n");
                 d.Write("Data/Java/Data/pic1.jpg", "JPEG");
             },
             {"DB/dbjava.mob:1: warning: the folder entry is empty: opening the item opens the "
              "whole folder 'Data/Java/Data'"}},
        Case{"LinesOfNoCategory",
             [](const TempDisc& d) {
                 // Eight lines, each kept out for its own reason, in the order of the expected
                 // messages: empty, empty code, unknown J, lower-case a, two-character 12, a
                 // leading space, a trailing space, unknown Z.
                 d.Write("DB/dbsoft.mob", "\n@title\nJ@x\na@x\n12@x\n 1@x\n1 @x\nZ@x\n");
             },
             {"DB/dbsoft.mob:1: warning: not listed: the line is empty",
              "DB/dbsoft.mob:2: warning: not listed: the category code (the first field) is "
              "empty",
              "DB/dbsoft.mob:3: warning: not listed: 'J' is no category code",
              "DB/dbsoft.mob:4: warning: not listed: the category code 'a' is a lower-case",
              "DB/dbsoft.mob:5: warning: not listed: the category code '12' has more than one",
              "DB/dbsoft.mob:6: warning: not listed: a space beside the category code in ' 1'",
              "DB/dbsoft.mob:7: warning: not listed: a space beside the category code in '1 '",
              "DB/dbsoft.mob:8: warning: not listed: 'Z' is no category code"}},
        Case{"DuplicatesNameTheLineKept",
             [](const TempDisc& d) {
                 d.Write("DB/dbsoft.mob", "1@Game@game\n");
                 d.Write("DB/dbjava.mob", "1@x@x\n1@GAME@GAME\n1@Game@game\n");
                 WriteGoodGame(d, "game");
             },
             {"DB/dbjava.mob:2: warning: dropped as a duplicate of DB/dbsoft.mob:1, which is "
              "kept",
              "DB/dbjava.mob:3: warning: dropped: the same line as DB/dbsoft.mob:1"}},
        Case{"AboutFileEndingInAnEmptyLine",
             [](const TempDisc& d) {
                 d.Write("DB/AboutManual.mob", "Text.\r\n\r\n");
                 d.Write("DB/AboutMIDI.mob", "");
             },
             {"DB/AboutManual.mob:2: warning: the last line is empty",
              "DB/AboutMIDI.mob: warning: the file is empty"}},
        Case{"AboutFileOfSeveralLines",
             [](const TempDisc& d) { d.Write("DB/AboutMIDI.mob", "one\ntwo\nthree\n"); },
             {"DB/AboutMIDI.mob:1: warning: the file has 3 lines; only the last one is shown"}},
        Case{"ShortMenu",
             [](const TempDisc& d) { d.Write("DB/Menu.mob", "1\n2\n3\n4\n5\n6\n7\n8\n9\n"); },
             {"DB/Menu.mob: warning: lines 10 to 11 (sub-item captions of section 2) missing",
              "DB/Menu.mob: warning: lines 13 to 16 (the caption and sub-item captions of "
              "section 3) missing",
              "DB/Menu.mob: warning: lines 37 to 40 (the caption and sub-item captions of "
              "section 7) missing"}},
        Case{"OldFormatLimits",
             [](const TempDisc& d) {
                 d.Write("DB/dbsoft.mob", ManyLines(600, "3@T"));
                 // The last line has the four fields 8, Wide, w and d, then the fifteen fields 5
                 // to 19: 19 in all.
                 d.Write("DB/dbjava.mob", ManyLines(401, "7@T") +
                                              "8@Wide@w@d@5@6@7@8@9@10@11@12@13@14@15@16@17@"
                                              "18@19\n");
                 d.Write("DB/Menu.mob", ManyLines(101, "m"));
             },
             {"DB/dbjava.mob:401: warning: content line 1001 of the five files: older readers "
              "keep only the first 1000",
              "DB/dbjava.mob:402: warning: 19 fields: older readers keep only 18",
              "DB/dbsoft.mob:501: warning: category 3 has 600 items: older readers keep only "
              "the first 500",
              "DB/Menu.mob:101: warning: older readers keep only the first 100 menu lines"}}),
    [](const auto& info) { return info.param.name; });

#ifndef _WIN32
// Windows has no pipe among the files of a folder.
INSTANTIATE_TEST_SUITE_P(
    Pipes, DiscCheckerCases,
    testing::Values(Case{
        "PictureThatIsAPipe",
        [](const TempDisc& d) {
            // An ASSERT failure here returns from this lambda only, and the test goes on to check
            // what was made.
            d.Write("DB/dbjava.mob", "1@One@game\n");
            WriteGoodGame(d, "game");
            d.Remove("Data/Java/Data/game/foto.jpg");
            // Puts a named pipe where the full-size picture was, so the path exists but is neither
            // a file nor a folder.
            ASSERT_EQ(mkfifo((d.Root() / "Data/Java/Data/game/foto.jpg").c_str(), 0600), 0);
        },
        {"DB/dbjava.mob:1: warning: the full-size picture 'Data/Java/Data/game/foto.jpg' is "
         "a named pipe (FIFO), not a file"}}),
    [](const auto& info) { return info.param.name; });
#endif

// What the list shows badly: titles alike within a category (not across categories), an empty
// title, a description cut at an extra "@" (not "@"s that end a line, which cut nothing), and
// titles wider than the list's room beside the preview (its frame; its scroll bar once the
// category has more items than slots) or, for a category only ever listed across the whole
// width, wider than a slot. "Ж" is 14 pixels wide in the list's font (DejaVu Sans at 13 pixels).
TEST(DiscCheckerTest, EntriesTheListShowsBadly)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    // Builds n copies of "Ж", two UTF-8 bytes each; at 14 pixels a letter, zhe(20) is 280 pixels
    // wide and zhe(21) is 294.
    const auto zhe = [](int n) {
        std::string s;
        for (int k = 0; k < n; ++k)
            s += "Ж";
        return s;
    };
    disc.Write("DB/dbsoft.mob",
               "1@Тетрис@a@x\n1@ТЕТРИС@b@y\n2@Тетрис@c@z\n1@@e@x\n1@Trailing@a@x@@\n");
    // Category 1 titles of 20 and 21 letters (280 and 294 pixels) bracket the 288-pixel room
    // beside the preview. Category 7 titles of 42 and 43 letters (588 and 602 pixels) bracket the
    // 590-pixel slot.
    disc.Write("DB/dbjava.mob", "1@Game@d@Two players@at once\n1@" + zhe(20) + "@f\n1@" + zhe(21) +
                                    "@g\n7@" + zhe(42) + "@h1\n7@" + zhe(43) + "@h2\n");
    for (const char* game : {"a", "b", "c", "d", "e", "f", "g"})
        WriteGoodGame(disc, game);
    // Category 7 items are looked for directly under Data, so these folders keep h1 and h2 from
    // reporting a missing folder.
    disc.MakeFolder("Data/h1");
    disc.MakeFolder("Data/h2");
    // Whole-text comparison: the order is dbsoft's findings, then dbjava's, and any extra finding
    // fails the test.
    EXPECT_EQ(Joined(Check(disc)),
              "DB/dbsoft.mob:2: warning: the title 'ТЕТРИС' is also that of DB/dbsoft.mob:1, in "
              "the same category (1): the list shows two rows alike [duplicate-title]\n"
              "DB/dbsoft.mob:4: warning: the title is empty: the list shows a blank row, which "
              "can still be selected and opened [empty-title]\n"
              "DB/dbjava.mob:1: warning: the line has 5 fields where the format has 4 (code, "
              "title, folder, description): the description ends at the next \"@\", and 'at "
              "once' is never shown [extra-field]\n"
              "DB/dbjava.mob:3: warning: the title is 294 pixels wide in the list's font, and the "
              "list has room for 288 beside the preview: it runs on across the list's frame "
              "towards the preview [title-too-wide]\n"
              "DB/dbjava.mob:5: warning: the title is 602 pixels wide in the list's font, and a "
              "slot shows at most 590: the rest is cut off [title-too-wide]\n");

    // With more items than slots the scroll bar shows, and the room ends at it.
    std::string many;
    // 25 items of category 1; k = 0 gives 19 × 14 = 266 pixels plus 8 for the digit, 274 in all,
    // which is over the 272 left once the scroll bar takes 16 of the 288.
    for (int k = 0; k < 25; ++k)
        many += "1@" + zhe(19) + std::to_string(k) + "@f\n";
    disc.Write("DB/dbArticles.mob", many);
    // Searched for rather than compared whole, since the findings from the files above are still
    // reported along with those of the other 24 lines.
    const auto lines = Check(disc);
    EXPECT_NE(Joined(lines).find("DB/dbArticles.mob:1: warning: the title is 274 pixels wide in "
                                 "the list's font, and the list has room for 272 beside the "
                                 "preview: it runs on across the scroll bar towards the preview "
                                 "[title-too-wide]"),
              std::string::npos)
        << Joined(lines);
}

// A category the window only ever lists across the whole width hides the preview frame: its
// items' pictures are not missed, though what is there is still checked.
TEST(DiscCheckerTest, PicturesAreNotMissedWhereTheListIsWide)
{
    TempDisc disc;
    testsupport::WriteCleanCatalogue(disc);
    // Category 7 is listed only across the whole width: hit has a folder with no pictures and is
    // not reported, while other has no folder of its own beyond the bad preview written into it.
    disc.Write("DB/dbMIDI.mob", "7@Hit@hit@x\n7@Other@other@x\n");
    disc.MakeFolder("Data/hit");
    disc.Write("Data/other/Resize of foto.jpg", "BAD");
    // The full line ends with its tag [bad-picture]; the table's prefix for a damaged picture
    // stops before the tag.
    EXPECT_EQ(Check(disc), (std::vector<std::string>{
                               "Data/other/Resize of foto.jpg: error: damaged [bad-picture]"}));
}

namespace {

// Text as UTF-16 with its byte-order mark, as Windows writes a Unicode autorun.inf.
std::string Utf16WithMark(std::u16string_view text)
{
    std::string bytes = "\xFF\xFE";
    // Writes each UTF-16 code unit low byte first, matching the FF FE mark; a character outside
    // the BMP would pass through as its two surrogate units.
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace

// Windows' AutoPlay runs the program autorun.inf names and shows its icon: whatever it names
// must be on the disc, found in any letter case as Windows finds it, or the disc starts nothing.
TEST(DiscCheckerTest, WhatAutorunInfNamesIsOnTheDisc)
{
    struct AutorunCase
    {
        const char* name;
        std::string inf;
        std::vector<std::string> reported;
    };
    // A case with nothing to report expects an empty list, meaning no [autorun-missing] line at
    // all.
    const AutorunCase cases[] = {
        {"as mkdisc writes it, in UTF-16",
         Utf16WithMark(u"[autorun]\r\nopen=discbrowser\\discbrowser.exe\r\n"
                       u"icon=discbrowser\\discbrowser.exe,0\r\nlabel=Мобильный диск\r\n"
                       u"action=Открыть каталог диска\r\n"),
         {}},
        {"in other letter case, quoted, with arguments",
         "[AutoRun]\r\nOPEN=\"DISCBROWSER\\DiscBrowser.EXE\" /disc\r\nIcon = \"discbrowser\\discbrowser.exe\"\r\n",
         {}},
        {"a program that is not there", "[autorun]\nopen=setup.exe\n",
         {"autorun.inf:2: error: open= names 'setup.exe', which is not on the disc: Windows "
          "starts nothing [autorun-missing]"}},
        {"an icon that is not there, with its index",
         "[autorun]\nopen=discbrowser\\discbrowser.exe\nicon=disc.ico,2\n",
         {"autorun.inf:3: error: icon= names 'disc.ico', which is not on the disc: Windows "
          "starts nothing [autorun-missing]"}},
        {"a program off the disc", "[autorun]\nshellexecute=..\\x.exe\n",
         {"autorun.inf:2: error: shellexecute= names '..\\x.exe', which lies off the disc: "
          "Windows starts nothing [autorun-missing]"}},
        {"a folder", "[autorun]\nopen=discbrowser\n",
         {"autorun.inf:2: error: open= names 'discbrowser', which is a folder, not a file: "
          "Windows starts nothing [autorun-missing]"}},
        {"only the autorun sections count",
         "[Content]\nopen=nothing.exe\n[autorun.amd64]\nopen=missing64.exe\n",
         {"autorun.inf:4: error: open= names 'missing64.exe', which is not on the disc: "
          "Windows starts nothing [autorun-missing]"}},
    };
    for (const AutorunCase& c : cases) {
        TempDisc disc;
        testsupport::WriteCleanCatalogue(disc);
        // The program that the valid cases name, at the path the first two cases point to.
        disc.Write("discbrowser/discbrowser.exe", "MZ");
        // Written in upper case, so the checker must find the file in another letter case.
        disc.Write("AUTORUN.INF", c.inf);
        std::vector<std::string> reported;
        // Keeps only the [autorun-missing] lines. Where a line starts with the upper-case file
        // name, substr(11) drops those 11 characters for "autorun.inf", so the expectations hold
        // in either spelling.
        for (const std::string& line : Check(disc))
            if (line.find("[autorun-missing]") != std::string::npos)
                reported.push_back(line.starts_with("AUTORUN.INF") ? "autorun.inf" + line.substr(11)
                                                                   : line);
        // The whole filtered list is compared, so the order and the count of reports matter too.
        EXPECT_EQ(reported, c.reported) << c.name;
    }
}
