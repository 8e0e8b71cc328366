// What mkdisc decides before xorriso runs: the label, the disc as written, the names a reader
// would see otherwise, and the order of xorriso's arguments.

#include "tests/support/tempdisc.h"
#include "tools/discimage.h"

#include <algorithm>
#include <gtest/gtest.h>

using testsupport::TempDisc;
namespace fs = std::filesystem;

namespace {

// Formats each diagnostic with tools::FormatDiagnostic and keeps the checker's order, so tests
// compare the exact text a user reads; no diagnostics give an empty vector.
std::vector<std::string> Lines(const std::vector<tools::Diagnostic>& diagnostics)
{
    std::vector<std::string> lines;
    for (const auto& d : diagnostics)
        lines.push_back(tools::FormatDiagnostic(d));
    return lines;
}

// True when each wanted line starts one reported line, in this order, and nothing else is
// reported.
void ExpectLinesStartWith(const std::vector<std::string>& lines,
                          const std::vector<std::string>& wanted)
{
    // The sizes are asserted first, so a missing or extra line stops the test before the loop
    // indexes past the shorter vector, and the print shows every line that was reported.
    ASSERT_EQ(lines.size(), wanted.size()) << testing::PrintToString(lines);
    // Only a prefix is compared, so a wanted string may leave off a tail such as " only in letter
    // case" that another test pins down in full.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with(wanted[i])) << lines[i] << "\nwanted: " << wanted[i];
}

// Keeps the order the layout holds, so a comparison checks the order PlanLayout chose as well as
// which names are there.
std::vector<std::string> Names(const std::vector<tools::ImageEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

} // namespace

// Each case pins one rule: letters are upper-cased, any other character becomes one _, the result
// is cut to kVolumeIdBytes, and an empty name falls back to "DISC". For example, 26 letters and 10
// digits make 36 characters, cut after "5" to 32 bytes.
TEST(DiscImageTest, DefaultVolumeIdKeepsOnlyWhatIso9660Allows)
{
    const struct
    {
        const char* folder;
        const char* label;
    } cases[] = {
        {"phone_disc_7", "PHONE_DISC_7"},
        {"My Disc-2.v1", "MY_DISC_2_V1"},
        // One _ per character, not per byte: "Диск 2" is 6 characters in 10 bytes.
        {"\xD0\x94\xD0\xB8\xD1\x81\xD0\xBA 2", "_____2"},
        {"\xF0\x9F\x93\x80x", "_X"}, // a character outside the BMP
        {"a\xFF\xFE"
         "b",
         "A__B"}, // bytes that are no UTF-8, one _ each
        {"abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
        {"...", "___"},
        {"", "DISC"}, // the root folder has no name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string id = tools::DefaultVolumeId(c.folder);
        EXPECT_EQ(id, c.label);
        // The length bound is checked on every case, so a label that is right in content but too
        // long still fails.
        EXPECT_LE(id.size(), tools::kVolumeIdBytes);
    }
}

// Valid sequences count as their UTF-16 code units, so a four-byte sequence counts as a surrogate
// pair (2). Each byte of an invalid sequence counts as 1: "a\xE2\x82" is 'a' plus two stray bytes,
// 3.
TEST(DiscImageTest, Utf16LengthCountsCodeUnitsNotBytes)
{
    const struct
    {
        std::string name;
        size_t units;
    } cases[] = {
        {"", 0},
        {"readme.txt", 10},
        {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0", 4}, // "Игра": two bytes a letter
        {"\xE2\x82\xAC", 1},                     // "€": three bytes
        {"\xF0\x9F\x93\x80\xF0\x9F\x93\x80", 4}, // two surrogate pairs
        {"\xC0\xAF", 2},                         // an overlong "/", two stray bytes
        {"\xED\xA0\x80", 3},                     // an encoded surrogate
        {"a\xE2\x82", 3},                        // a sequence cut short
    };
    for (const auto& c : cases) {
        // PrintToString escapes the non-ASCII bytes, so the failing case can be read in the log.
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(tools::Utf16Length(c.name), c.units);
    }
}

TEST(DiscImageTest, FolderNamesThatJolietOrACaseBlindReaderCannotHold)
{
    // This name is 128 bytes but sits exactly at the 64-unit limit, so a count by bytes would
    // wrongly report it.
    const std::string cyrillic64 = [] {
        std::string s;
        for (int i = 0; i < 64; ++i)
            s += "\xD0\xB6"; // "ж": 128 bytes, 64 units
        return s;
    }();
    // This name is 33 characters but 66 units, so a count by characters would miss that it is over
    // the limit.
    const std::string emoji33 = [] {
        std::string s;
        for (int i = 0; i < 33; ++i)
            s += "\xF0\x9F\x93\x80"; // 66 units
        return s;
    }();
    // A reported path is folder + "/" + name, or the bare name when the folder is empty, that is,
    // the disc's root.
    const struct
    {
        const char* what;
        std::string folder;
        std::vector<std::string> names;
        std::vector<std::string> wanted;
    } cases[] = {
        {"distinct names", "Data", {"a.txt", "b.txt", "Game"}, {}},
        {"64 units is the limit", "", {std::string(64, 'x'), cyrillic64}, {}},
        {"65 ASCII characters",
         "Data/Soft",
         {std::string(65, 'x')},
         {"Data/Soft/" + std::string(65, 'x') + ": warning: the name is 65 characters long"}},
        {"surrogate pairs count twice",
         "",
         {emoji33},
         {emoji33 + ": warning: the name is 66 characters long"}},
        {"letter case only",
         "Data",
         {"a.txt", "A.TXT"},
         {"Data/a.txt: warning: differs from 'A.TXT' only in letter case"}},
        {"letter case beyond ASCII",
         "",
         {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0", "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0"},
         {"\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0: warning: differs from "
          "'\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0' only in letter case"}},
        {"three spellings of one name",
         "x",
         {"readme", "README", "ReadMe"},
         {"x/ReadMe: warning: differs from 'README'", "x/readme: warning: differs from 'README'"}},
    };
    // Labels every expectation with the case's description, since the case data alone would print
    // as raw bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectLinesStartWith(Lines(tools::CheckFolderNames(c.folder, c.names)), c.wanted);
    }
}

// The author's "autorun" matches a bundle name exactly, and "DiscBrowser" matches "discbrowser"
// only when letter case is ignored. "DB" is an empty folder and "Data" holds a file.
class DiscLayoutTest : public testing::Test
{
protected:
    DiscLayoutTest()
    {
        disc_.MakeFolder("DB");
        disc_.Write("autorun", "the author's autorun");
        disc_.Write("autorun.inf", "[autorun]");
        disc_.Write("DiscBrowser/old.bin", "an older browser");
        disc_.Write("Data/game.jar", "PK");
        bundle_.Write("autorun", "#!/bin/sh");
        bundle_.Write("discbrowser/discbrowser", "ELF");
    }

    TempDisc disc_;
    TempDisc bundle_;
};

// Both clashing author entries drop out, and the rest keep byte order, in which upper case sorts
// first: "DB" < "Data" < "autorun.inf". Each replacement line names the author's spelling, and
// adds the bundle's in quotes when the two differ.
TEST_F(DiscLayoutTest, TheBundleReplacesTheAuthorsEntriesOfItsNamesInAnyCase)
{
    const auto layout = tools::PlanLayout(disc_.Root(), bundle_.Root());
    EXPECT_EQ(Names(layout.author), (std::vector<std::string>{"DB", "Data", "autorun.inf"}));
    EXPECT_EQ(Names(layout.bundle), (std::vector<std::string>{"autorun", "discbrowser"}));
    for (const auto& e : layout.author)
        EXPECT_EQ(e.source, disc_.Root() / e.name);
    for (const auto& e : layout.bundle)
        EXPECT_EQ(e.source, bundle_.Root() / e.name);
    EXPECT_EQ(Lines(layout.replaced),
              (std::vector<std::string>{
                  "DiscBrowser: warning: replaced by the browser's own 'discbrowser' [replaced]",
                  "autorun: warning: replaced by the browser's own [replaced]"}));
}

TEST_F(DiscLayoutTest, NamesAreCheckedThroughTheTreeWithoutFollowingLinks)
{
    // 70 + 4 = 74 characters, well over the 64-unit limit.
    const std::string longName = std::string(70, 'n') + ".jar";
    disc_.Write("Data/Java/Data/game/" + longName, "PK");
    disc_.Write("Data/a.txt", "a");
    disc_.Write("Data/A.TXT", "A");
    disc_.Write("Readme", "");
    disc_.Write("README", "");
    // Reached only through a link: xorriso records the link, not what it leads to.
    TempDisc elsewhere;
    elsewhere.Write(longName, "");
    fs::create_directory_symlink(elsewhere.Root(), disc_.Root() / "Linked");
    // The bundle's own top-level links are followed, as xorriso is told to.
    TempDisc lib;
    lib.Write("libx.so", "");
    lib.Write("LIBX.SO", "");
    fs::create_directory_symlink(lib.Root(), bundle_.Root() / "lib");

    // The author's tree is reported before the bundle's. Within a folder, its own names come
    // before those deeper down, so root-level "Readme" leads.
    const auto layout = tools::PlanLayout(disc_.Root(), bundle_.Root());
    ExpectLinesStartWith(Lines(tools::CheckNames(layout)),
                         {
                             "Readme: warning: differs from 'README'",
                             "Data/a.txt: warning: differs from 'A.TXT'",
                             "Data/Java/Data/game/" + longName + ": warning: the name is 74",
                             "lib/libx.so: warning: differs from 'LIBX.SO'",
                         });
}

// "-odd name *" starts with a dash and holds a space and a glob star. The -map lookup below must
// still find it as exactly one word.
TEST_F(DiscLayoutTest, XorrisoArgumentsMapEveryEntryUnderItsFollowRule)
{
    disc_.Write("-odd name *", "");
    const auto layout = tools::PlanLayout(disc_.Root(), bundle_.Root());
    // Only -report_about depends on the progress flag: UPDATE on a terminal, WARNING otherwise.
    for (const bool progress : {false, true}) {
        SCOPED_TRACE(progress ? "on a terminal" : "not on a terminal");
        // The options are, in order, the output file (a hidden temporary name beside the image),
        // the volume label and the progress flag.
        const auto args =
            tools::XorrisoArguments(layout, {disc_.Root() / ".x.iso.ab12CD", "MY DISC", progress});
        // Gives the index where the words first appear consecutively, or npos if they never do. A
        // whole-word match keeps {"-follow", "mount"} from matching "-follow param:mount".
        const auto at = [&](std::vector<std::string> words) {
            const auto it = std::search(args.begin(), args.end(), words.begin(), words.end());
            return it == args.end() ? std::string::npos : size_t(it - args.begin());
        };
        ASSERT_FALSE(args.empty());
        // Only as the first argument does it keep the user's startup files out.
        EXPECT_EQ(args.front(), "-no_rc");
        EXPECT_EQ(args.back(), "-end");
        // Start-up settings come before the first command that does anything.
        const size_t outdev = at({"-outdev", "stdio:" + (disc_.Root() / ".x.iso.ab12CD").string()});
        ASSERT_NE(outdev, std::string::npos);
        for (const auto& setting : std::vector<std::vector<std::string>>{
                 {"-signal_handling", "sig_dfl"},
                 {"-abort_on", "FAILURE"},
                 {"-report_about", progress ? "UPDATE" : "WARNING"}})
            EXPECT_LT(at(setting), outdev) << setting[0];
        EXPECT_NE(at({"-volid", "MY DISC"}), std::string::npos);
        EXPECT_NE(at({"-rockridge", "on"}), std::string::npos);
        EXPECT_NE(at({"-joliet", "on"}), std::string::npos);

        // The required order is: "-follow param:mount", then the bundle's maps, then "-follow
        // mount", then the author's maps, then the permission pass. Each map is made under the
        // follow rule in force before it.
        const size_t followBundle = at({"-follow", "param:mount"});
        const size_t followAuthor = at({"-follow", "mount"});
        // The mkisofs_r pass rewrites permissions over the whole tree, so it must come after every
        // -map to reach every file.
        const size_t permissions = at({"-find", "/", "-exec", "mkisofs_r", "--"});
        ASSERT_LT(followBundle, followAuthor);
        ASSERT_NE(permissions, std::string::npos);
        for (const auto& e : layout.bundle) {
            const size_t map = at({"-map", e.source.string(), "/" + e.name});
            EXPECT_GT(map, followBundle) << e.name;
            EXPECT_LT(map, followAuthor) << e.name;
        }
        for (const auto& e : layout.author) {
            const size_t map = at({"-map", e.source.string(), "/" + e.name});
            EXPECT_GT(map, followAuthor) << e.name;
            EXPECT_LT(map, permissions) << e.name;
        }
        // One -map per entry means no entry is mapped twice and nothing else is mapped. std::count
        // returns a signed difference, hence the cast.
        EXPECT_EQ(std::count(args.begin(), args.end(), "-map"),
                  static_cast<long>(layout.author.size() + layout.bundle.size()));
    }
}

// What Windows' AutoPlay reads: UTF-16 with its byte-order mark, the Windows browser to run and
// its icon, by the path the bundle puts it at, and the label in any script.
TEST(AutorunInfTest, NamesTheWindowsBrowserAndTheLabel)
{
    // The loop below reads the bytes after the two-byte mark as little-endian pairs. Its bound i +
    // 1 < size would drop a trailing odd byte, so the string comparison also catches a truncated
    // encoding.
    const std::string inf = tools::AutorunInf("МОЙ_ДИСК");
    ASSERT_GE(inf.size(), 2u);
    EXPECT_EQ(inf.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    for (size_t i = 2; i + 1 < inf.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(inf[i]) |
                                      static_cast<unsigned char>(inf[i + 1]) << 8);
    EXPECT_EQ(text, u"[autorun]\r\nopen=discbrowser\\discbrowser.exe\r\n"
                    u"icon=discbrowser\\discbrowser.exe,0\r\nlabel=МОЙ_ДИСК\r\n"
                    u"action=Открыть каталог диска\r\n");
    // The constant uses '/' while the .inf text uses '\\'. Both name the same place in the bundle.
    EXPECT_EQ(std::string(tools::kWindowsBrowser), "discbrowser/discbrowser.exe");
}
