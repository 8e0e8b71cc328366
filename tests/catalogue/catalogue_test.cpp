/*
 * Tests the catalogue that turns a disc's DB files into per-category tables sorted by title,
 * numbered menu lines and two about texts. Each test writes files into a temporary disc, builds a
 * catalogue on it with root collation, loads it (at once with Load, or as ReadApart followed by
 * Take) and checks what the tables answer. Failures arrive as CatalogueError carrying a message, a
 * cause and the disc-relative path, and the tests check that a failed load leaves the earlier
 * tables answering. A watching disc wraps the folder disc to record which files a load reads, in
 * what order, and whether two reads ever run at once.
 */
#include "catalogue/catalogue.h"
#include "catalogue/disc.h"
#include "tests/support/charsets.h"
#include "tests/support/tempdisc.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using catalogue::Catalogue;
using catalogue::CatalogueError;
using catalogue::LineCollator;

namespace {

class CatalogueTest : public testing::Test
{
protected:
    // Every test starts from the empty catalogue, so it only has to write or remove the files it
    // cares about.
    CatalogueTest() { disc.WriteEmptyCatalogue(); }

    // Root collation: what C and POSIX get, and independent of the machine's locale.
    std::unique_ptr<Catalogue> Make() const
    {
        // Each call builds a fresh catalogue with no tables; a test that checks what survives a
        // second load keeps using the same one.
        return std::make_unique<Catalogue>(disc.Root(), std::make_unique<LineCollator>(""));
    }

    // Items are numbered from 1 to CategoryItemCount(c), so an empty or out-of-range category
    // gives an empty vector rather than an error.
    std::vector<std::string> Titles(const Catalogue& cat, int c) const
    {
        std::vector<std::string> t;
        for (int i = 1; i <= cat.CategoryItemCount(c); ++i)
            t.emplace_back(cat.CategoryTitles(c, i));
        return t;
    }

    testsupport::TempDisc disc;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(CatalogueTest, FieldsGoToTitleFolderAndDescription)
{
    disc.Write("DB/dbsoft.mob", "1@T@f@d\n2@Only title\n3@T3@f3@d3@extra@more\n");
    auto cat = Make();
    cat->Load();
    EXPECT_EQ(cat->CategoryItemCount(1), 1);
    EXPECT_EQ(cat->CategoryTitles(1, 1), "T");
    EXPECT_EQ(cat->CategoryFolders(1, 1), "f");
    EXPECT_EQ(cat->CategoryDescriptions(1, 1), "d");
    EXPECT_EQ(cat->CategoryFolders(2, 1), "");
    EXPECT_EQ(cat->CategoryDescriptions(2, 1), "");
    EXPECT_EQ(cat->CategoryDescriptions(3, 1), "d3");
    for (int c = 4; c <= 19; ++c)
        EXPECT_EQ(cat->CategoryItemCount(c), 0) << c;
}

TEST_F(CatalogueTest, EntriesPastTheCountReadEmpty)
{
    disc.Write("DB/dbjava.mob", "1@T@f@d");
    auto cat = Make();
    cat->Load();
    EXPECT_EQ(cat->CategoryTitles(1, 2), "");
    EXPECT_EQ(cat->CategoryFolders(1, 0), "");
    EXPECT_EQ(cat->CategoryDescriptions(1, 500), "");
    EXPECT_EQ(cat->CategoryTitles(0, 1), "");
    EXPECT_EQ(cat->CategoryTitles(20, 1), "");
    EXPECT_EQ(cat->CategoryItemCount(20), 0);
    EXPECT_EQ(cat->MenuLines(0), "");
    EXPECT_EQ(cat->MenuLines(101), "");
}

TEST_F(CatalogueTest, AllFilesFeedOnePoolSortedByTitleIgnoringCase)
{
    // Five files, with CRLF line ends and a last line without one, all feed category 1 and are
    // ordered ignoring case, so "Apple" < "apple pie" < "banana" < "Banana split".
    disc.Write("DB/dbsoft.mob", "1@Zebra\n1@banana\n");
    disc.Write("DB/dbjava.mob", "1@Apple\r\n");
    disc.Write("DB/dbinstruktion.mob", "1@cherry\n");
    disc.Write("DB/dbMIDI.mob", "1@apple pie");
    disc.Write("DB/dbArticles.mob", "1@Banana split\n");
    auto cat = Make();
    cat->Load();
    EXPECT_EQ(Titles(*cat, 1),
              (Strings{"Apple", "apple pie", "banana", "Banana split", "cherry", "Zebra"}));
    // Where each came from, for the checker's messages.
    EXPECT_EQ(cat->CategoryItemOrigin(1, 1).file, 1);
    EXPECT_EQ(cat->CategoryItemOrigin(1, 6).file, 0);
    EXPECT_EQ(cat->CategoryItemOrigin(1, 6).line, 1);
    EXPECT_EQ(cat->CategoryItemOrigin(1, 3).line, 2);
}

TEST_F(CatalogueTest, CaseOnlyDuplicatesKeepTheFirstReadSpelling)
{
    // dbsoft is read before dbjava, so its spelling wins even though it sorts the same.
    disc.Write("DB/dbsoft.mob", "1@TETRIS@tetris\n1@Ёжик@e\n");
    disc.Write("DB/dbjava.mob", "1@Tetris@tetris\n1@tetris@TETRIS\n1@ёжик@E\n");
    disc.Write("DB/dbArticles.mob", "1@TETRIS@tetris\n");
    auto cat = Make();
    // The load is done step by step so the report from SortAndDistribute, which Load does not
    // return, can be checked.
    const auto report = cat->SortAndDistribute([&] {
        auto pool = cat->ReadContentFiles();
        cat->ReadMenuAndAboutFiles();
        return pool;
    }());
    EXPECT_EQ(Titles(*cat, 1), (Strings{"TETRIS", "Ёжик"}));
    EXPECT_EQ(cat->CategoryFolders(1, 1), "tetris");
    // Four are dropped: dbjava's "Tetris", "tetris" and "ёжик" and dbArticles' "TETRIS", each
    // losing to dbsoft's spelling, which was read earlier and so has the smaller position.
    ASSERT_EQ(report.duplicates.size(), 4u);
    for (const auto& d : report.duplicates)
        EXPECT_LT(d.kept, d.dropped);
}

TEST_F(CatalogueTest, WithinACategoryEqualTitlesOrderByTheRestOfTheLine)
{
    // The titles tie, so "Same@a@y", read second, sorts first by its folder.
    disc.Write("DB/dbsoft.mob", "1@Same@b@x\n1@Same@a@y\n");
    auto cat = Make();
    cat->Load();
    EXPECT_EQ(cat->CategoryFolders(1, 1), "a");
    EXPECT_EQ(cat->CategoryDescriptions(1, 1), "y");
    EXPECT_EQ(cat->CategoryFolders(1, 2), "b");
}

TEST_F(CatalogueTest, LinesOfNoCategoryAreSkipped)
{
    // Only "1@kept" and "K@last" are taken, K landing in category 19; empty lines, all separators,
    // lowercase or two-digit categories, spaces around the number and "J" are all skipped.
    disc.Write("DB/dbsoft.mob",
               "\n@@@\nJ@Jay\na@lower\n12@two\n 1@space\n1 @space\n1@kept\nK@last\n");
    auto cat = Make();
    cat->Load();
    int total = 0;
    for (int c = 1; c <= 19; ++c)
        total += cat->CategoryItemCount(c);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(cat->CategoryTitles(1, 1), "kept");
    EXPECT_EQ(cat->CategoryTitles(19, 1), "last");
}

TEST_F(CatalogueTest, Windows1251AndUtf8FilesMeetInOneOrder)
{
    // Once decoded, the Windows-1251 title and the UTF-8 "БУКВА" differ only in case, so dbsoft's
    // spelling "Буква" wins and sorts after "арбуз" by Cyrillic letter.
    disc.Write("DB/dbsoft.mob", "1@\xC1\xF3\xEA\xE2\xE0\n"); // "Буква" in Windows-1251
    disc.Write("DB/dbjava.mob", "1@арбуз\n1@БУКВА\n");       // UTF-8
    auto cat = Make();
    cat->Load();
    EXPECT_EQ(Titles(*cat, 1), (Strings{"арбуз", "Буква"}));
}

TEST_F(CatalogueTest, LoadingTwiceGivesTheSameTables)
{
    disc.Write("DB/dbsoft.mob", "1@b\n1@a\n5@x@y@z\n");
    disc.Write("DB/Menu.mob", "one\ntwo\n");
    auto cat = Make();
    cat->Load();
    const auto before = Titles(*cat, 1);
    // A second load replaces the tables rather than adding to them: category 1 still holds two
    // titles and category 5 one.
    cat->Load();
    EXPECT_EQ(Titles(*cat, 1), before);
    EXPECT_EQ(cat->CategoryItemCount(5), 1);
    EXPECT_EQ(cat->MenuLines(2), "two");
}

TEST_F(CatalogueTest, AMissingFileSaysFileNotFoundAndKeepsThePreviousTables)
{
    disc.Write("DB/dbsoft.mob", "1@first");
    auto cat = Make();
    cat->Load();

    // A content file, the menu file and an about file are each removed in turn: the load must name
    // that file and keep showing "first" although dbsoft now says "second". The file is put back
    // empty afterwards, so the final load succeeds and takes "second".
    for (const char* name : {"DB/dbinstruktion.mob", "DB/Menu.mob", "DB/AboutMIDI.mob"}) {
        SCOPED_TRACE(name);
        testsupport::TempDisc other;
        disc.Write("DB/dbsoft.mob", "1@second");
        const std::string saved = name;
        disc.Remove(name);
        try {
            cat->Load();
            ADD_FAILURE() << "no error";
        } catch (const CatalogueError& e) {
            EXPECT_STREQ(e.what(), "File not found");
            EXPECT_EQ(e.path(), name);
        }
        EXPECT_EQ(Titles(*cat, 1), (Strings{"first"}));
        disc.Write(name, "");
    }
    cat->Load();
    EXPECT_EQ(Titles(*cat, 1), (Strings{"second"}));
}

// A catalogue file in UTF-16 is refused as a whole, as a file that cannot be read: read as
// 8-bit it would be nonsense with a zero byte in every other place.
TEST_F(CatalogueTest, AFileInUtf16IsRefusedAndKeepsThePreviousTables)
{
    disc.Write("DB/dbsoft.mob", "1@first");
    auto cat = Make();
    cat->Load();

    const std::string lines = "1@Игра@igra@Описание\r\n1@second@s\r\n";
    // The first form carries a little-endian byte-order mark and the second is big-endian without
    // one; both must be caught.
    for (const std::string& bytes : {"\xFF\xFE" + testsupport::Encoded(lines, "UTF-16LE"),
                                     testsupport::Encoded(lines, "UTF-16BE")}) {
        disc.Write("DB/dbjava.mob", bytes);
        try {
            cat->Load();
            ADD_FAILURE() << "no error";
        } catch (const CatalogueError& e) {
            EXPECT_EQ(e.cause(), CatalogueError::Cause::Utf16);
            EXPECT_EQ(e.path(), "DB/dbjava.mob");
            EXPECT_STREQ(e.what(), "The file DB/dbjava.mob is in UTF-16, which a catalogue file "
                                   "cannot be: save it as Windows-1251 or UTF-8");
        }
        EXPECT_EQ(Titles(*cat, 1), (Strings{"first"}));
    }
}

TEST_F(CatalogueTest, AMissingAboutFileComesAfterTheMenuIsRead)
{
    // Here the menu is already replaced when the missing about file stops the load, so "new" shows
    // even though the load threw.
    disc.Write("DB/Menu.mob", "old");
    auto cat = Make();
    cat->Load();
    disc.Write("DB/Menu.mob", "new");
    disc.Remove("DB/AboutManual.mob");
    EXPECT_THROW(cat->Load(), CatalogueError);
    EXPECT_EQ(cat->MenuLines(1), "new");
}

TEST_F(CatalogueTest, OtherReadFailuresSaySo)
{
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
        const char* message;
    };
    const auto path = disc.Root() / "DB/dbjava.mob";
    // Each case puts something at dbjava.mob that opens as no regular file and expects its own
    // message.
    const Case cases[] = {
        {"folder", [&] { disc.MakeFolder("DB/dbjava.mob"); }, "Is a folder, not a file"},
#ifndef _WIN32
        // Opening a pipe would wait for a writer for ever. Windows has no pipe among the
        // files of a folder.
        {"pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "Not a regular file"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        disc.Remove("DB/dbjava.mob");
        c.spoil();
        // A fresh catalogue each time, so no tables from an earlier case hide the failure.
        auto cat = Make();
        try {
            cat->Load();
            ADD_FAILURE() << "no error";
        } catch (const CatalogueError& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.path(), "DB/dbjava.mob");
        }
    }
}

TEST_F(CatalogueTest, CatalogueFilesAreFoundInOtherLetterCase)
{
    // How a disc without Joliet names looks once mounted.
    disc.Remove("DB");
    // All names in lower case inside a lower-case "db" folder, with only dbmidi holding a line.
    for (const char* name : {"dbsoft.mob", "dbjava.mob", "dbinstruktion.mob", "dbmidi.mob",
                             "dbarticles.mob", "menu.mob", "aboutmanual.mob", "aboutmidi.mob"})
        disc.Write(std::string("db/") + name, "");
    disc.Write("db/dbmidi.mob", "4@Ring");
    auto cat = Make();
    cat->Load();
    EXPECT_EQ(cat->CategoryTitles(4, 1), "Ring");
}

TEST_F(CatalogueTest, MenuLinesAreNumberedFromOne)
{
    std::string menu;
    for (int k = 1; k <= 42; ++k)
        menu += "line " + std::to_string(k) + "\r\n";
    disc.Write("DB/Menu.mob", menu);
    auto cat = Make();
    cat->Load();
    EXPECT_EQ(cat->MenuLines(1), "line 1");
    EXPECT_EQ(cat->MenuLines(37), "line 37");
    EXPECT_EQ(cat->MenuLines(42), "line 42");
    EXPECT_EQ(cat->MenuLines(43), "");
    // With only 42 lines written the count is still 100, the rest reading empty; the 150-line menu
    // further down gives 150.
    EXPECT_EQ(cat->MenuLineCount(), 100);
}

TEST_F(CatalogueTest, AShorterMenuFileLeavesLaterLinesAsTheyWere)
{
    disc.Write("DB/Menu.mob", "a\nb\nc\nd\ne\nf\ng\nh\n");
    auto cat = Make();
    cat->Load();
    disc.Write("DB/Menu.mob", "A\nB\nC\nD\nE\nF\n");
    cat->Load();
    EXPECT_EQ(cat->MenuLines(6), "F");
    EXPECT_EQ(cat->MenuLines(7), "g");
    EXPECT_EQ(cat->MenuLines(8), "h");
}

TEST_F(CatalogueTest, AboutTextIsTheLastLine)
{
    struct Case
    {
        const char* bytes;
        const char* text;
    };
    // The text is the last line, with one trailing line end not counted, so "text\n" gives "text"
    // but "text\n\n" ends on an empty line. A 0x1A byte ends the text, hiding all that follows.
    const Case cases[] = {
        {"only", "only"},
        {"one\ntwo\nthree", "three"},
        {"text\n", "text"},
        {"text\r\n", "text"},
        {"text\n\n", ""}, // followed by an empty line: the window then shows an empty text
        {"text\x1A\n\nignored", "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        disc.Write("DB/AboutManual.mob", c.bytes);
        disc.Write("DB/AboutMIDI.mob", c.bytes);
        auto cat = Make();
        cat->Load();
        EXPECT_EQ(cat->AboutManualText(), c.text);
        EXPECT_EQ(cat->AboutMidiText(), c.text);
    }
}

TEST_F(CatalogueTest, AnEmptyAboutFileLeavesTheTextAsItWas)
{
    disc.Write("DB/AboutMIDI.mob", "kept");
    auto cat = Make();
    cat->Load();
    disc.Write("DB/AboutMIDI.mob", "");
    cat->Load();
    EXPECT_EQ(cat->AboutMidiText(), "kept");
    // A file whose text ends at its first byte counts as empty too and leaves "kept".
    disc.Write("DB/AboutMIDI.mob", "\x1A"
                                   "gone");
    cat->Load();
    EXPECT_EQ(cat->AboutMidiText(), "kept");
}

TEST_F(CatalogueTest, NothingIsCutAtTheOldFormatLimits)
{
    // 1000 content lines, 18 fields, 500 items a category and 100 menu lines were the old
    // readers' limits; this reader keeps everything.
    std::string content, menu;
    // Numbers start at 10000 so that text order matches number order and item 1300 is "Title
    // 11299"; the wide line runs to field 30.
    for (int i = 0; i < 1300; ++i)
        content += "1@Title " + std::to_string(10000 + i) + "@f@d\n";
    std::string wide = "2@Wide@folder@description";
    for (int f = 5; f <= 30; ++f)
        wide += "@field" + std::to_string(f);
    content += wide + "\n";
    for (int k = 1; k <= 150; ++k)
        menu += "m" + std::to_string(k) + "\n";
    disc.Write("DB/dbsoft.mob", content);
    disc.Write("DB/Menu.mob", menu);
    auto cat = Make();
    cat->Load();
    EXPECT_EQ(cat->CategoryItemCount(1), 1300);
    EXPECT_EQ(cat->CategoryTitles(1, 1300), "Title 11299");
    EXPECT_EQ(cat->CategoryDescriptions(2, 1), "description");
    EXPECT_EQ(cat->MenuLineCount(), 150);
    EXPECT_EQ(cat->MenuLines(150), "m150");
}

// A disc may carry a catalogue file of gigabytes (a DVD holds 4.7 GB): it is refused as a file
// that cannot be read, before anything of it is read, rather than taking that much memory.
TEST_F(CatalogueTest, AFileLargerThanACatalogueCanBeIsRefused)
{
    disc.WriteEmptyCatalogue();
    disc.Write("DB/dbsoft.mob", "1@Kept@k@d\n");
    auto cat = Make();
    cat->Load();
    // Sparse: it takes no room on the disc the test writes.
    const auto big = disc.Root() / "DB/dbjava.mob";
    // One byte over the cap is enough to be refused.
    std::filesystem::resize_file(big, catalogue::kMaxCatalogueFileBytes + 1);
    try {
        cat->Load();
        FAIL() << "a file of more than the cap was loaded";
    } catch (const catalogue::CatalogueError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The file is too large to read: a catalogue file may hold at most 256 MiB");
        EXPECT_EQ(e.path(), "DB/dbjava.mob");
    }
    EXPECT_EQ(Titles(*cat, 1), Strings{"Kept"});
    // The window's load apart from the tables says the same.
    const Catalogue::Reading reading = cat->ReadApart();
    // ReadApart reports the failure as a stored exception with no tables, rather than throwing.
    EXPECT_FALSE(reading.tables);
    EXPECT_TRUE(reading.error);
}

namespace {

// The disc as a drive sees the window's load: which files it is asked for, in what order, and
// whether it is ever asked for two at once. Each read takes a moment, as a drive's does.
class WatchedDisc : public catalogue::Disc
{
public:
    // Every call is passed to a plain folder disc; the wrapper only watches.
    explicit WatchedDisc(const std::filesystem::path& root) : disc_(root) {}

    catalogue::ResolvedDiscPath Resolve(std::string_view path) override
    {
        return disc_.Resolve(path);
    }
    catalogue::FileBytes Read(const catalogue::ResolvedDiscPath& file, std::size_t cap) override
    {
        // A non-zero count before this read means another read is still running; the 5 ms sleep
        // widens that window so overlapping reads would be caught.
        if (reading_.fetch_add(1) != 0) overlapped_ = true;
        {
            const std::lock_guard lock(mutex_);
            // The list is locked because the reads may come from a thread other than the test's.
            read_.push_back(file.relative);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto bytes = disc_.Read(file, cap);
        reading_.fetch_sub(1);
        return bytes;
    }
    void ClearCache() override { disc_.ClearCache(); }

    std::vector<std::string> Read() const
    {
        const std::lock_guard lock(mutex_);
        return read_;
    }
    bool Overlapped() const { return overlapped_; }

private:
    catalogue::FolderDisc disc_;
    std::atomic<int> reading_{0};
    std::atomic<bool> overlapped_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> read_;
};

} // namespace

TEST_F(CatalogueTest, TheWindowsLoadReadsTheFilesOneAfterAnotherInTheirOrderOnTheDisc)
{
    // A disc lays a folder's files out by name, letter case ignored: read so, one head reads
    // them in one forward pass.
    disc.Write("DB/dbsoft.mob", "1@Soft@s@d\n");
    auto watched = std::make_shared<WatchedDisc>(disc.Root());
    Catalogue cat(watched, std::make_unique<LineCollator>(""));
    Catalogue::Reading reading = cat.ReadApart();
    EXPECT_FALSE(reading.error);
    // The expected order is the eight names sorted ignoring case, so "AboutManual" comes before
    // "AboutMIDI" and "dbMIDI" after "dbjava".
    EXPECT_EQ(watched->Read(),
              (Strings{"DB/AboutManual.mob", "DB/AboutMIDI.mob", "DB/dbArticles.mob",
                       "DB/dbinstruktion.mob", "DB/dbjava.mob", "DB/dbMIDI.mob", "DB/dbsoft.mob",
                       "DB/Menu.mob"}));
    EXPECT_FALSE(watched->Overlapped());
    // Only Take puts the read tables into the catalogue; ReadApart alone leaves them aside.
    cat.Take(std::move(reading));
    EXPECT_EQ(Titles(cat, 1), Strings{"Soft"});
}

TEST_F(CatalogueTest, OfTwoFailuresTheLoadTellsTheFirstInItsOwnOrderNotTheDiscs)
{
    // dbjava lies before dbsoft on the disc; the load takes dbsoft first.
    disc.Remove("DB/dbjava.mob");
    disc.Remove("DB/dbsoft.mob");
    Catalogue cat(std::make_shared<WatchedDisc>(disc.Root()), std::make_unique<LineCollator>(""));
    const Catalogue::Reading reading = cat.ReadApart();
    // Both dbjava and dbsoft are missing, yet the error names dbsoft, and the reading holds no
    // menu.
    ASSERT_TRUE(reading.error);
    try {
        std::rethrow_exception(reading.error);
    } catch (const CatalogueError& e) {
        EXPECT_EQ(std::string(e.what()), "File not found");
        EXPECT_EQ(e.path(), "DB/dbsoft.mob");
    }
    EXPECT_FALSE(reading.menu);
}
