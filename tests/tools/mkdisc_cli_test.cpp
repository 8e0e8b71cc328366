// mkdisc as a disc author runs it: real xorriso, fixture discs and a small fake bundle, the
// image read back by xorriso itself.

#include "demo/jpegwriter.h"
#include "tests/tools/checkerfixture.h"
#include "tests/tools/command.h"
#include "tools/discimage.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

using testsupport::Command;
using testsupport::CommandOptions;
using testsupport::CommandResult;
using testsupport::RunCommand;
using testsupport::TempDisc;
namespace fs = std::filesystem;

namespace {

// Short name for the "not found" result of std::string searches, used throughout.
constexpr auto npos = std::string::npos;

// perm_options::replace clears every bit not named, so owner_read | owner_write gives exactly
// 0600.
void SetMode(const fs::path& p, fs::perms mode)
{
    fs::permissions(p, mode, fs::perm_options::replace);
}

// Red rises with x and blue with y, and the cast keeps only the low 8 bits, so x * 5 wraps past x
// = 51. The result is a real JPEG that the checker's decoder must accept.
std::vector<std::uint8_t> Picture(int w, int h)
{
    demo::RgbImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Set(x, y, static_cast<std::uint8_t>(x * 5), 120, static_cast<std::uint8_t>(y));
    return demo::EncodeJpeg(image);
}

void WriteBytes(const TempDisc& disc, const std::string& relative,
                const std::vector<std::uint8_t>& bytes)
{
    disc.Write(relative,
               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// What a tree holds, path by path: the kind, and a file's bytes or a link's target. With
// `details`, also the mode, size and modification time, which no reader should change.
std::map<std::string, std::string> Tree(const fs::path& root, bool details = false)
{
    // Keys are paths relative to root, so trees under different roots compare directly, and the
    // map sorts them.
    std::map<std::string, std::string> tree;
    // A directory link is recorded as a link and not descended, because
    // recursive_directory_iterator does not follow links by default.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const auto& p = it->path();
        struct stat st;
        // lstat, not stat, gives the link's own type and times rather than its target's.
        lstat(p.c_str(), &st);
        std::string d;
        if (S_ISLNK(st.st_mode)) {
            d = "link to " + fs::read_symlink(p).string();
        } else if (S_ISDIR(st.st_mode)) {
            d = "folder";
        } else {
            std::ifstream in(p, std::ios::binary);
            d = "file " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        // Mode, size and modification time down to nanoseconds catch a reader that chmods,
        // truncates or merely touches a file.
        if (details)
            d += " mode " + std::to_string(st.st_mode) + " size " + std::to_string(st.st_size) +
                 " mtime " + std::to_string(st.st_mtim.tv_sec) + "." +
                 std::to_string(st.st_mtim.tv_nsec);
        tree[p.lexically_relative(root).string()] = d;
    }
    return tree;
}

// Only the folder's direct entries, with no recursion.
std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Keeps the permission, set-id and sticky bits and masks off the file type, so 0555 compares
// directly.
mode_t ModeOf(const fs::path& p)
{
    struct stat st;
    lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Runs the real xorriso on an image and returns what it prints on its result channel.
std::string XorrisoReads(const fs::path& image, std::vector<std::string> commands,
                         const std::vector<std::string>& before = {})
{
    std::vector<std::string> argv = {"xorriso", "-no_rc"};
    // The `before` commands go between -no_rc and -indev, so settings such as -osirrox or -read_fs
    // are in force when the image is loaded.
    argv.insert(argv.end(), before.begin(), before.end());
    argv.insert(argv.end(), {"-indev", image.string()});
    argv.insert(argv.end(), commands.begin(), commands.end());
    const auto r = RunCommand(argv);
    // The exit status is checked but stdout is returned regardless, so a failing read still yields
    // whatever xorriso printed.
    EXPECT_EQ(r.Status(), 0) << r.err;
    return r.out;
}

// The paths that `-find /` prints, one quoted path a line.
std::set<std::string> FoundPaths(const std::string& out)
{
    // Only lines wholly wrapped in single quotes count, which drops xorriso's other messages. The
    // quotes are stripped.
    std::set<std::string> paths;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.size() >= 2 && line.front() == '\'' && line.back() == '\'')
            paths.insert(line.substr(1, line.size() - 2));
    return paths;
}

std::string VolumeId(const fs::path& image)
{
    const std::string out = XorrisoReads(image, {"-pvd_info"});
    const std::string key = "Volume Id    : ";
    const auto at = out.find(key);
    // When the key is missing, the whole output is returned in the marker, so the failed EXPECT
    // shows what xorriso did print.
    if (at == npos) return "(none in " + out + ")";
    // When no newline follows, find gives npos, the length becomes huge, and substr takes the rest
    // of the output.
    return out.substr(at + key.size(), out.find('\n', at) - at - key.size());
}

// A fake xorriso that writes the start of an image to its output, then runs `then`.
void WriteFakeXorriso(const fs::path& folder, const std::string& then)
{
    // The script takes the word after -outdev, strips its "stdio:" prefix and writes to that path.
    // mkdisc therefore sees a partly written output file before `then` runs.
    fs::create_directories(folder);
    const fs::path script = folder / "xorriso";
    std::ofstream(script) << "#!/bin/sh\n"
                             "for a in \"$@\"; do\n"
                             "    if [ \"$prev\" = -outdev ]; then out=${a#stdio:}; fi\n"
                             "    prev=$a\n"
                             "done\n"
                             "printf 'the first sectors of an image' > \"$out\"\n"
                          << then << "\n";
    // 0750: runnable by its owner, which is all the test needs.
    SetMode(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Handed to the BadInput lambdas, so they can spoil and name fixture paths without the fixture
// object.
struct Paths
{
    fs::path disc;   // the author's folder, with a clean catalogue
    fs::path bundle; // a small fake bundle
    fs::path work;   // room for anything else
    fs::path out;    // the image's folder, empty
    fs::path image;  // out/disc.iso
};

class MkdiscCliTest : public testing::Test
{
protected:
    // The disc holds a clean catalogue plus one game with its jar and two pictures. The bundle
    // holds the programs every disc needs and a library with a versioned name behind an
    // unversioned link.
    MkdiscCliTest()
    {
        testsupport::WriteCleanCatalogue(disc_);
        disc_.Write("DB/dbjava.mob", "1@Game@game@A game.\r\n");
        disc_.Write("Data/Java/Data/game/game.jar", "PK game");
        WriteBytes(disc_, "Data/Java/Data/game/pic1.jpg", Picture(40, 30));
        WriteBytes(disc_, "Data/Java/Data/game/foto.jpg", Picture(120, 90));

        bundle_.Write("autorun", "#!/bin/sh\nexec discbrowser/discbrowser \"$@\"\n");
        bundle_.Write("discbrowser/discbrowser", "#!/bin/sh\necho the browser\n");
        bundle_.Write("discbrowser/discbrowser.exe", "MZ the browser for Windows");
        bundle_.Write("discbrowser/lib/libfake.so.1", "a library");
        // A relative target, so the link still resolves wherever the bundle is copied.
        fs::create_symlink("libfake.so.1", bundle_.Root() / "discbrowser/lib/libfake.so");
        // Each program gets 0755, since a bundle check refuses one without execute bits.
        for (const char* program :
             {"autorun", "discbrowser/discbrowser", "discbrowser/discbrowser.exe"})
            SetMode(bundle_.Root() / program, fs::perms::owner_all | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
        work_.MakeFolder("out");
        paths_ = {disc_.Root(), bundle_.Root(), work_.Root(), work_.Root() / "out",
                  work_.Root() / "out" / "disc.iso"};
    }
    // Adds owner rwx to every real folder under work, so the temporary folders can be removed
    // afterwards. Links are skipped, so nothing outside work is changed, and errors only end the
    // walk.
    ~MkdiscCliTest() override
    {
        // Folders read back from an image have no write bits; their owner may not be root.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(work_.Root(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory() && !it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }

    CommandResult Mkdisc(const std::vector<std::string>& args, const CommandOptions& options = {})
    {
        // MKDISC is the path of the built program, given by the build.
        std::vector<std::string> argv = {MKDISC};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv, options);
    }
    // The usual run: the fake bundle, the fixture disc, out/disc.iso.
    CommandResult MkdiscDisc(const CommandOptions& options = {},
                             const std::vector<std::string>& more = {})
    {
        std::vector<std::string> args = {"--bundle", paths_.bundle, paths_.disc, paths_.image};
        // Extra options go in front of the positional DISC_DIR and IMAGE.
        args.insert(args.begin(), more.begin(), more.end());
        return Mkdisc(args, options);
    }

    fs::path Extract(const fs::path& image)
    {
        const fs::path to = work_.Root() / "extracted";
        // -osirrox on allows copying out of the image. The target is fixed, so each test extracts
        // at most once.
        XorrisoReads(image, {"-extract", "/", to.string()}, {"-osirrox", "on"});
        return to;
    }

    TempDisc disc_;
    TempDisc bundle_;
    TempDisc work_;
    Paths paths_;
};

} // namespace

TEST_F(MkdiscCliTest, ACleanDiscBecomesAnImageOfTheAuthorsFilesAndTheBundle)
{
    // Four kinds of author files follow: a name with spaces, entries the bundle replaces (one only
    // by ignoring case), files with narrow modes, and an empty folder beside a link.
    disc_.Write("Read Me First.txt", "Hello.");
    disc_.Write("autorun", "the author's own autorun");
    disc_.Write("AutoRun.inf", "[autorun]\r\nopen=setup.exe\r\n");
    disc_.Write("tools/setup.sh", "#!/bin/sh\n");
    SetMode(disc_.Root() / "tools/setup.sh", fs::perms::owner_all);
    disc_.Write("private.txt", "only for the owner");
    SetMode(disc_.Root() / "private.txt", fs::perms::owner_read | fs::perms::owner_write);
    disc_.MakeFolder("Empty");
    fs::create_directory_symlink("Data", disc_.Root() / "Latest");
    // Taken with details before the run, so the comparison below shows mkdisc wrote nothing into
    // the author's folder.
    const auto authorsBefore = Tree(disc_.Root(), true);

    // The label is 32 bytes, exactly the longest allowed.
    const CommandResult r = MkdiscDisc({}, {"--label", "CONTENT_DISC_FOR_MOBILE_PHONES_1"});
    ASSERT_EQ(r.Status(), 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("0 errors, 0 warnings\n")) << r.err;
    EXPECT_NE(r.err.find("\nautorun: warning: replaced by the browser's own [replaced]\n"), npos)
        << r.err;
    EXPECT_NE(r.err.find("\nAutoRun.inf: warning: replaced by the browser's own 'autorun.inf' "
                         "[replaced]\n"),
              npos)
        << r.err;
    // Searching back from size - 2 skips the final newline and finds the one before the last line.
    const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    EXPECT_TRUE(last.starts_with("mkdisc: wrote " + paths_.image.string() + " (")) << last;
    EXPECT_TRUE(last.ends_with(" MiB)\n")) << last;

    // Nothing left beside the image, and nothing changed in the author's folder.
    EXPECT_EQ(Entries(paths_.out), std::set<std::string>{"disc.iso"});
    EXPECT_EQ(Tree(disc_.Root(), true), authorsBefore);

    // Read back: the author's files, the bundle's in place of the author's autorun, and the
    // autorun.inf Windows' AutoPlay reads in place of the author's, naming the Windows browser
    // and the disc's label.
    auto expected = Tree(disc_.Root());
    // The author's entries that the bundle replaces are removed, "AutoRun.inf" included although
    // its case differs from the bundle's name.
    expected.erase("autorun");
    expected.erase("AutoRun.inf");
    // std::map::merge leaves existing keys as they are, which is why the clashing author keys were
    // erased first.
    expected.merge(Tree(bundle_.Root()));
    expected["autorun.inf"] = "file " + tools::AutorunInf("CONTENT_DISC_FOR_MOBILE_PHONES_1");
    const fs::path extracted = Extract(paths_.image);
    EXPECT_EQ(Tree(extracted), expected);

    // Permissions as mkisofs -r makes them.
    for (const char* program : {"autorun", "discbrowser/discbrowser", "tools/setup.sh"})
        EXPECT_EQ(ModeOf(extracted / program), 0555u) << program;
    for (const char* file :
         {"private.txt", "Read Me First.txt", "discbrowser/lib/libfake.so.1", "autorun.inf"})
        EXPECT_EQ(ModeOf(extracted / file), 0444u) << file;
    for (const char* folder : {"Empty", "Data", "discbrowser/lib"})
        EXPECT_EQ(ModeOf(extracted / folder), 0555u) << folder;
    // Every node but links is listed, and each one must have no write bit and owner and group 0.
    std::istringstream listing(
        XorrisoReads(paths_.image, {"-find", "/", "-not", "-type", "l", "-exec", "lsdl", "--"}));
    int listed = 0;
    for (std::string line; std::getline(listing, line); ++listed) {
        std::istringstream fields(line);
        std::string mode, links, owner, group;
        fields >> mode >> links >> owner >> group;
        EXPECT_EQ(mode.find('w'), npos) << line;
        EXPECT_EQ(owner + ":" + group, "0:0") << line;
    }
    // expected holds two links, "Latest" and "libfake.so", which the -find excludes, while the
    // listing also holds "/".
    EXPECT_EQ(listed, static_cast<int>(expected.size()) - 2 + 1); // less the links, plus "/"

    // The Joliet tree, which Windows reads, holds the names as written; and the label.
    const auto joliet =
        FoundPaths(XorrisoReads(paths_.image, {"-find", "/"}, {"-read_fs", "norock"}));
    for (const char* path : {"/Read Me First.txt", "/discbrowser/discbrowser",
                             "/Data/Java/Data/game/pic1.jpg", "/DB/dbjava.mob", "/Empty"})
        EXPECT_TRUE(joliet.contains(path)) << path;
    EXPECT_EQ(VolumeId(paths_.image), "CONTENT_DISC_FOR_MOBILE_PHONES_1");
}

TEST_F(MkdiscCliTest, TheLabelComesFromTheFolderAndTheImageGoesWhereItIsNamed)
{
    // A folder whose DB is lower-case, as a disc copied from a case-blind system may be.
    const fs::path disc = paths_.work / "My Disc-2";
    fs::copy(paths_.disc, disc, fs::copy_options::recursive);
    // The disc's folder is now "db". The run must still accept it as the disc's root and keep the
    // name as written.
    fs::rename(disc / "DB", disc / "db");

    // A bare IMAGE name: the current folder.
    const CommandResult r = Mkdisc({"--bundle", paths_.bundle, disc, "bare.iso"},
                                   CommandOptions{std::nullopt, paths_.out});
    ASSERT_EQ(r.Status(), 0) << r.err;
    EXPECT_EQ(Entries(paths_.out), std::set<std::string>{"bare.iso"});
    // "My Disc-2": the space and hyphen each become _.
    EXPECT_EQ(VolumeId(paths_.out / "bare.iso"), "MY_DISC_2");
    EXPECT_TRUE(FoundPaths(XorrisoReads(paths_.out / "bare.iso", {"-find", "/"})).contains("/db"));
}

TEST_F(MkdiscCliTest, TheFilesAStartReadsLieFirstInTheOrderItReadsThem)
{
    // Two items in the first section's list, "Another" before "Game"; an author's file whose
    // name would come first; fonts, licences and source in the bundle.
    disc_.Write("DB/dbjava.mob", "1@Game@game@A game.\r\n1@Another@another@Another game.\r\n");
    // Lines of no category, which the load passes by: each file then takes a place of its own.
    for (const char* name : {"dbsoft.mob", "dbinstruktion.mob", "dbMIDI.mob", "dbArticles.mob"})
        disc_.Write(std::string("DB/") + name, std::string("#@") + name + "\r\n");
    disc_.Write("Data/Java/Data/another/another.jar", "PK another");
    WriteBytes(disc_, "Data/Java/Data/another/pic1.jpg", Picture(40, 30));
    WriteBytes(disc_, "Data/Java/Data/another/foto.jpg", Picture(120, 90));
    disc_.Write("AAA read first.txt", "the author's");
    bundle_.Write("discbrowser/fonts/b.ttf", "font b");
    bundle_.Write("discbrowser/fonts/a.ttf", "font a");
    bundle_.Write("discbrowser/licenses/LGPL-3.txt", "a licence");
    bundle_.Write("discbrowser/source/discbrowser.tar.xz", "the source");

    // --print-layout adds the planned placement on stdout, checked against the image below.
    const CommandResult r = MkdiscDisc({}, {"--print-layout"});
    ASSERT_EQ(r.Status(), 0) << r.err;

    // Where each file landed, as xorriso reads the image back. An empty file takes no place.
    std::map<std::string, unsigned long long> block;
    std::set<std::string> empty;
    std::istringstream report(
        XorrisoReads(paths_.image, {"-find", "/", "-type", "f", "-exec", "report_lba", "--"}));
    for (std::string line; std::getline(report, line);) {
        unsigned long long extent = 0, first = 0, blocks = 0;
        int used = 0;
        // %n is set only if the scan gets past the fourth number, so used == 0 means the line is
        // not a file report. The count of 3 excludes %*u and %n.
        if (std::sscanf(line.c_str(), "File data lba: %llu , %llu , %llu , %*u , %n", &extent,
                        &first, &blocks, &used) != 3 ||
            used == 0)
            continue;
        // Skipping one character after used and dropping the last one removes the quotes around
        // the path.
        const std::string path = line.substr(static_cast<size_t>(used) + 1, line.size() - used - 2);
        block[path] = first;
        // A file of zero blocks has no place of its own. It is recorded, so the next check can
        // require that no catalogue file is one.
        if (blocks == 0) empty.insert(path);
    }
    // The catalogue's files hold a line each, so that each takes its place.
    for (const char* name : {"dbsoft.mob", "dbinstruktion.mob", "dbMIDI.mob", "dbArticles.mob"})
        ASSERT_FALSE(empty.contains(std::string("/DB/") + name)) << name;
    // The Linux browser carries its fonts packed in it; those on the disc are the Windows
    // browser's.
    const std::vector<std::string> start = {"/autorun",
                                            "/discbrowser/discbrowser",
                                            "/DB/AboutManual.mob",
                                            "/DB/AboutMIDI.mob",
                                            "/DB/dbArticles.mob",
                                            "/DB/dbinstruktion.mob",
                                            "/DB/dbjava.mob",
                                            "/DB/dbMIDI.mob",
                                            "/DB/dbsoft.mob",
                                            "/DB/Menu.mob",
                                            "/Data/Java/Data/another/pic1.jpg",
                                            "/Data/Java/Data/another/foto.jpg",
                                            "/Data/Java/Data/game/pic1.jpg",
                                            "/autorun.inf",
                                            "/discbrowser/discbrowser.exe",
                                            "/discbrowser/fonts/a.ttf",
                                            "/discbrowser/fonts/b.ttf"};
    // Each file in the start must exist and lie after the one before it.
    for (size_t k = 0; k < start.size(); ++k) {
        ASSERT_TRUE(block.contains(start[k])) << start[k];
        if (k > 0) EXPECT_LT(block[start[k - 1]], block[start[k]]) << start[k];
    }
    const std::set<std::string> last = {"/discbrowser/licenses/LGPL-3.txt",
                                        "/discbrowser/source/discbrowser.tar.xz"};
    // Starts at the largest value, so the minimum over the two files wins.
    unsigned long long firstOfLast = ~0ULL;
    for (const auto& path : last)
        firstOfLast = std::min(firstOfLast, block[path]);
    // Every other file, the author's "AAA" file included, lies after the start. All but the
    // licence and the source also lie before those two.
    for (const auto& [path, at] : block) {
        const bool started = std::find(start.begin(), start.end(), path) != start.end();
        if (!started) EXPECT_GT(at, block[start.back()]) << path << " lies among the start's";
        if (!started && !last.contains(path)) EXPECT_LT(at, firstOfLast) << path;
    }

    // --print-layout says the same, in the disc's order.
    std::istringstream printed(r.out);
    std::string heading;
    std::getline(printed, heading);
    EXPECT_NE(heading.find("path"), npos) << r.out;
    unsigned long long previous = 0;
    size_t lines = 0;
    // Each line is: block, blocks, bytes, then the path as the rest of the line, so names with
    // spaces survive. Blocks and bytes are read but not compared.
    for (std::string line; std::getline(printed, line); ++lines) {
        std::istringstream fields(line);
        unsigned long long at = 0, blocks = 0, bytes = 0;
        std::string path;
        fields >> at >> blocks >> bytes >> std::ws;
        std::getline(fields, path);
        EXPECT_EQ(at, block[path]) << line;
        EXPECT_GE(at, previous) << line;
        previous = at;
    }
    // One printed line per file xorriso reports, in ascending block order, so nothing is left out
    // or invented.
    EXPECT_EQ(lines, block.size()) << r.out;
}

TEST_F(MkdiscCliTest, AnErrorOnTheDiscRefusesTheImageUnlessForced)
{
    // Damage that only the real decoder finds: the picture's header cut short.
    auto picture = Picture(120, 90);
    // Cut to 40 bytes, so the file still starts like a JPEG.
    picture.resize(40);
    WriteBytes(disc_, "Data/Java/Data/game/foto.jpg", picture);
    // The checker exits 1 on an error. Its report on stdout is what mkdisc must repeat.
    const CommandResult check = RunCommand({DISCCHECK, paths_.disc});
    ASSERT_EQ(check.Status(), 1) << check.out;

    CommandResult r = MkdiscDisc();
    EXPECT_EQ(r.Status(), 1);
    // The report is disccheck's, word for word.
    EXPECT_TRUE(r.err.starts_with(check.out)) << r.err << "\ndisccheck says:\n" << check.out;
    EXPECT_NE(r.err.find("Data/Java/Data/game/foto.jpg: error: not a decodable JPEG picture"),
              npos);
    EXPECT_TRUE(r.err.ends_with(
        "\nmkdisc: 1 error on the disc; no image written (--force writes it anyway)\n"))
        << r.err;
    // Not even a temporary file is left in out.
    EXPECT_EQ(Entries(paths_.out), std::set<std::string>{});

    r = MkdiscDisc({}, {"--force"});
    // With --force the same error is reported, yet the exit status is 0 and the image is written.
    EXPECT_EQ(r.Status(), 0) << r.err;
    EXPECT_TRUE(r.err.starts_with(check.out)) << r.err;
    EXPECT_NE(r.err.find("\nmkdisc: --force: writing the image despite 1 error\n"), npos) << r.err;
    EXPECT_EQ(Entries(paths_.out), std::set<std::string>{"disc.iso"});
}

TEST_F(MkdiscCliTest, NamesThatReadDifferentlyElsewhereAreReportedButWritten)
{
    // 66 + 4 = 70 characters, over the limit. Like the case clash below, it is reported and still
    // written.
    const std::string longName = std::string(66, 'n') + ".jar";
    disc_.Write("Data/" + longName, "PK");
    disc_.Write("Data/Java/a.txt", "a");
    disc_.Write("Data/Java/A.TXT", "A");

    const CommandResult r = MkdiscDisc();
    ASSERT_EQ(r.Status(), 0) << r.err;
    EXPECT_NE(r.err.find("\nData/" + longName + ": warning: the name is 70 characters long"), npos)
        << r.err;
    EXPECT_NE(r.err.find("\nData/Java/a.txt: warning: differs from 'A.TXT' only in letter case"),
              npos)
        << r.err;
    const auto paths = FoundPaths(XorrisoReads(paths_.image, {"-find", "/"}));
    for (const std::string& path :
         std::vector<std::string>{"/Data/" + longName, "/Data/Java/a.txt", "/Data/Java/A.TXT"})
        EXPECT_TRUE(paths.contains(path)) << path;
}

TEST_F(MkdiscCliTest, FoldersWithoutSearchBitsBecomeSearchable)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root reads a folder without search bits";
    disc_.Write("Locked/inside.txt", "x");
    // 0600: the folder can be listed but not entered. The image must still give it 0555.
    SetMode(disc_.Root() / "Locked", fs::perms::owner_read | fs::perms::owner_write);
    const CommandResult r = MkdiscDisc();
    ASSERT_EQ(r.Status(), 0) << r.err;
    EXPECT_EQ(ModeOf(Extract(paths_.image) / "Locked"), 0555u);
}

struct BadInput
{
    const char* what;
    // Spoils the fixture and returns mkdisc's arguments.
    std::function<std::vector<std::string>(const Paths&)> arguments;
    // The start of the one line mkdisc prints.
    std::function<std::string(const Paths&)> message;
    // When set, the run gets a PATH holding only an empty folder, so no xorriso can be found.
    bool noXorriso = false;
};

class MkdiscBadInputTest : public MkdiscCliTest, public testing::WithParamInterface<BadInput>
{
};

TEST_P(MkdiscBadInputTest, StopsWithOneMessageAndWritesNothing)
{
    const BadInput& c = GetParam();
    // Building the arguments may spoil the fixture, so the disc's snapshot is taken after it.
    const auto args = c.arguments(paths_);
    const auto authorsBefore = Tree(paths_.disc, true);
    CommandOptions options;
    if (c.noXorriso) {
        fs::create_directories(paths_.work / "emptybin");
        options.path = (paths_.work / "emptybin").string();
    }
    const CommandResult r = Mkdisc(args, options);
    EXPECT_EQ(r.Status(), 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("mkdisc: " + c.message(paths_))) << r.err;
    // Exactly one newline means mkdisc printed one line and nothing more.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Entries(paths_.out), std::set<std::string>{});
    EXPECT_EQ(Tree(paths_.disc, true), authorsBefore);
}

namespace {

std::vector<std::string> Usual(const Paths& p)
{
    return {"--bundle", p.bundle, p.disc, p.image};
}

std::vector<std::string> WithImage(const Paths& p, const fs::path& image)
{
    return {"--bundle", p.bundle, p.disc, image};
}

// Runs `spoil` on the bundle, then the usual arguments.
std::function<std::vector<std::string>(const Paths&)>
SpoiltBundle(std::function<void(const fs::path&)> spoil)
{
    // The spoiling happens when the test builds its arguments, not when the case table is made.
    return [spoil](const Paths& p) {
        spoil(p.bundle);
        return Usual(p);
    };
}

std::function<std::string(const Paths&)> BundleMessage(std::string problem)
{
    // The expected line, newline included, is checked to its end.
    return [problem](const Paths& p) {
        return "no browser bundle at " + p.bundle.string() + " (" + problem + ")\n";
    };
}

// Messages ending in a newline are checked to the end of the line. Those without one check only a
// prefix: the .. and link cases up to the image path, /proc up to its colon, since the system's
// error text follows.
const BadInput kBadInputs[] = {
    {"no such disc folder",
     [](const Paths& p) {
         return std::vector<std::string>{"--bundle", p.bundle, p.work / "none", p.image};
     },
     [](const Paths& p) { return (p.work / "none").string() + " is not a folder\n"; }},
    {"the disc is a file",
     [](const Paths& p) {
         std::ofstream(p.work / "file") << "x";
         return std::vector<std::string>{"--bundle", p.bundle, p.work / "file", p.image};
     },
     [](const Paths& p) { return (p.work / "file").string() + " is not a folder\n"; }},
    {"no DB folder",
     [](const Paths& p) {
         fs::remove_all(p.disc / "DB");
         return Usual(p);
     },
     [](const Paths& p) {
         return p.disc.string() + " is not a disc's root: it has no DB folder\n";
     }},
    {"DB is a file",
     [](const Paths& p) {
         fs::remove_all(p.disc / "DB");
         // A file named "Db" must not be taken as the DB folder, although "db" as a folder is
         // accepted.
         std::ofstream(p.disc / "Db") << "x";
         return Usual(p);
     },
     [](const Paths& p) {
         return p.disc.string() + " is not a disc's root: it has no DB folder\n";
     }},
    {"the image inside the disc",
     [](const Paths& p) { return WithImage(p, p.disc / "Data" / "disc.iso"); },
     [](const Paths& p) {
         return "the image " + (p.disc / "Data" / "disc.iso").string() +
                " would lie inside the disc folder " + p.disc.string();
     }},
    {"the image inside the disc by a .. step",
     [](const Paths& p) {
         // From out, two .. steps and the disc's folder name lead back into the disc folder. This
         // case expects mkdisc to see through the steps.
         return WithImage(p, p.out / ".." / ".." / p.disc.filename() / "disc.iso");
     },
     [](const Paths& p) {
         return "the image " + (p.out / ".." / ".." / p.disc.filename() / "disc.iso").string();
     }},
    {"the image inside the disc through a link",
     [](const Paths& p) {
         // The link lies outside the disc but leads into its Data folder.
         fs::create_directory_symlink(p.disc / "Data", p.work / "link");
         return WithImage(p, p.work / "link" / "disc.iso");
     },
     [](const Paths& p) { return "the image " + (p.work / "link" / "disc.iso").string(); }},
    {"the image is a folder", [](const Paths& p) { return WithImage(p, p.out); },
     [](const Paths& p) { return p.out.string() + " is a folder; IMAGE names the image file\n"; }},
    {"no such image folder",
     [](const Paths& p) { return WithImage(p, p.out / "none" / "disc.iso"); },
     [](const Paths& p) {
         return "cannot create the image in " + (p.out / "none").string() +
                ": No such file or directory\n";
     }},
    {"the image folder is a file",
     [](const Paths& p) {
         std::ofstream(p.work / "file") << "x";
         return WithImage(p, p.work / "file" / "disc.iso");
     },
     [](const Paths& p) {
         return "cannot create the image in " + (p.work / "file").string() + ": Not a directory\n";
     }},
    {"an image folder that nobody writes",
     [](const Paths& p) { return WithImage(p, "/proc/disc.iso"); },
     [](const Paths&) { return std::string("cannot create the image in /proc: "); }},
    {"no xorriso on PATH", Usual,
     [](const Paths&) {
         return std::string("xorriso not found on PATH; install the Debian package xorriso\n");
     },
     true},
    {"no bundle folder", SpoiltBundle([](const fs::path& b) { fs::remove_all(b); }),
     BundleMessage("no such folder")},
    {"no autorun", SpoiltBundle([](const fs::path& b) { fs::remove(b / "autorun"); }),
     BundleMessage("autorun is missing")},
    {"autorun not executable", SpoiltBundle([](const fs::path& b) {
         SetMode(b / "autorun", fs::perms::owner_read | fs::perms::owner_write);
     }),
     BundleMessage("autorun is not executable")},
    {"autorun a folder", SpoiltBundle([](const fs::path& b) {
         fs::remove(b / "autorun");
         fs::create_directory(b / "autorun");
     }),
     BundleMessage("autorun is not a regular file")},
    {"no discbrowser folder",
     SpoiltBundle([](const fs::path& b) { fs::remove_all(b / "discbrowser"); }),
     BundleMessage("discbrowser is missing")},
    {"no discbrowser program",
     SpoiltBundle([](const fs::path& b) { fs::remove(b / "discbrowser/discbrowser"); }),
     BundleMessage("discbrowser/discbrowser is missing")},
    {"discbrowser program not executable", SpoiltBundle([](const fs::path& b) {
         SetMode(b / "discbrowser/discbrowser", fs::perms::owner_read);
     }),
     BundleMessage("discbrowser/discbrowser is not executable")},
};

} // namespace

// gtest parameter names allow only letters, digits and _, so every other character of the
// description becomes _.
INSTANTIATE_TEST_SUITE_P(Cases, MkdiscBadInputTest, testing::ValuesIn(kBadInputs),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(MkdiscCliTest, FindsTheBundleBesideItsOwnProgram)
{
    // The path is resolved first, so the expected message below matches a path mkdisc derives from
    // its own resolved location.
    const fs::path work = fs::canonical(paths_.work);
    // Installed: bin/mkdisc and lib/discbrowser/disc-bundle under one prefix, started through
    // a link from elsewhere.
    fs::create_directories(work / "prefix/bin");
    fs::create_directories(work / "prefix/lib/discbrowser");
    fs::copy_file(MKDISC, work / "prefix/bin/mkdisc");
    fs::copy(paths_.bundle, work / "prefix/lib/discbrowser/disc-bundle",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::create_directories(work / "elsewhere");
    // Started through this link, mkdisc must resolve it to find ../lib/discbrowser/disc-bundle
    // next to its real bin folder. No --bundle is given.
    fs::create_symlink(work / "prefix/bin/mkdisc", work / "elsewhere/mkdisc");
    // A bundle entry may be a link to what it carries; the disc gets the file.
    const fs::path bundledAutorun = work / "prefix/lib/discbrowser/disc-bundle/autorun";
    fs::rename(bundledAutorun, work / "prefix/autorun");
    fs::create_symlink(work / "prefix/autorun", bundledAutorun);
    CommandResult r = RunCommand({(work / "elsewhere/mkdisc").string(), paths_.disc, paths_.image});
    ASSERT_EQ(r.Status(), 0) << r.err;
    EXPECT_TRUE(FoundPaths(XorrisoReads(paths_.image, {"-find", "/"}))
                    .contains("/discbrowser/discbrowser"));
    // The image holds the linked file's content with mode 0555, not the link.
    EXPECT_TRUE(XorrisoReads(paths_.image, {"-lsdl", "/autorun"}).starts_with("-r-xr-xr-x"));

    // A program without a bundle beside it names where it looked.
    fs::create_directories(work / "bare/bin");
    fs::copy_file(MKDISC, work / "bare/bin/mkdisc");
    // This copy has no bundle beside it, so the message must name the path it looked for.
    r = RunCommand({(work / "bare/bin/mkdisc").string(), paths_.disc, paths_.out / "other.iso"});
    EXPECT_EQ(r.Status(), 1);
    EXPECT_EQ(r.err, "mkdisc: no browser bundle at " +
                         (work / "bare/lib/discbrowser/disc-bundle").string() +
                         " (no such folder)\n");
}

TEST_F(MkdiscCliTest, AFailingXorrisoLeavesNoImageAndAnEarlierOneAsItWas)
{
    WriteFakeXorriso(paths_.work / "fakebin", "echo 'fake xorriso: no room' >&2\nexit 3");
    // The fake goes ahead of the real xorriso on PATH. The working folder stays unchanged.
    const CommandOptions options{(paths_.work / "fakebin").string() + ":" + std::getenv("PATH"),
                                 std::nullopt};
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier image" : "no earlier image");
        if (earlier) std::ofstream(paths_.image) << "the earlier image";
        // Taken with details, so the earlier image must keep its content, size and modification
        // time.
        const auto before = Tree(paths_.out, true);
        const CommandResult r = MkdiscDisc(options);
        EXPECT_EQ(r.Status(), 1);
        // xorriso's own stderr reaches the user's stderr before mkdisc's closing line.
        EXPECT_NE(r.err.find("fake xorriso: no room\n"), npos) << r.err;
        EXPECT_TRUE(r.err.ends_with("mkdisc: xorriso failed (exit status 3); no image written\n"))
            << r.err;
        EXPECT_EQ(Tree(paths_.out, true), before);
    }
}

class MkdiscSignalTest : public MkdiscCliTest, public testing::WithParamInterface<int>
{
};

TEST_P(MkdiscSignalTest, ASignalWhileXorrisoWritesRemovesTheTemporaryFile)
{
    const int sig = GetParam();
    const fs::path ready = paths_.work / "ready";
    // Says it has begun, with its process id, then writes on until ended.
    WriteFakeXorriso(paths_.work / "fakebin", "echo $$ > '" + ready.string() + ".part'\nmv '" +
                                                  ready.string() + ".part' '" + ready.string() +
                                                  "'\nexec sleep 600");
    Command mkdisc({MKDISC, "--bundle", paths_.bundle, paths_.disc, paths_.image},
                   {(paths_.work / "fakebin").string() + ":" + std::getenv("PATH"), std::nullopt});
    // Polls every 10 ms. The loop also stops if mkdisc ended early, so a failure doesn't hang the
    // test.
    while (!fs::exists(ready) && !mkdisc.Ended())
        usleep(10 * 1000);
    ASSERT_TRUE(fs::exists(ready)) << mkdisc.Wait().err;
    pid_t xorriso = 0;
    std::ifstream(ready) >> xorriso;
    ASSERT_GT(xorriso, 0);
    // The single entry is the partial output the fake wrote at -outdev.
    ASSERT_EQ(Entries(paths_.out).size(), 1u); // the temporary file, being written

    kill(mkdisc.Pid(), sig);
    const CommandResult r = mkdisc.Wait();
    // mkdisc must end by the same signal, not with an exit status.
    EXPECT_TRUE(WIFSIGNALED(r.waitStatus) && WTERMSIG(r.waitStatus) == sig) << r.err;
    EXPECT_EQ(Entries(paths_.out), std::set<std::string>{});
    // mkdisc ended xorriso, and waited for it, before it went.
    const bool xorrisoGone = kill(xorriso, 0) != 0 && errno == ESRCH;
    EXPECT_TRUE(xorrisoGone);
    // Ends a leftover sleep, so a failure leaves no stray process.
    if (!xorrisoGone) kill(xorriso, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Signals, MkdiscSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(MkdiscUsageTest, WrongUsageExitsWithTwo)
{
    // 33 bytes, one past the 32 a volume label holds.
    const std::string tooLong(33, 'L');
    const struct
    {
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {{}, "DISC_DIR and IMAGE are both needed"},
        {{"disc"}, "DISC_DIR and IMAGE are both needed"},
        {{"disc", "a.iso", "b.iso"}, "one DISC_DIR and one IMAGE only; unexpected b.iso"},
        {{"--bogus", "disc", "a.iso"}, "unknown option --bogus"},
        {{"disc", "a.iso", "--label"}, "--label needs a value"},
        {{"--bundle"}, "--bundle needs a value"},
        {{"--label", "", "disc", "a.iso"}, "the label is empty"},
        {{"--label=", "disc", "a.iso"}, "the label is empty"},
        {{"--label", tooLong, "disc", "a.iso"},
         "the label is 33 bytes long; a volume label holds at most 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> argv = {MKDISC};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandResult r = RunCommand(argv);
        EXPECT_EQ(r.Status(), 2);
        EXPECT_EQ(r.out, "");
        // Each problem is followed at once by the usage line on stderr, with nothing on stdout.
        EXPECT_TRUE(r.err.starts_with("mkdisc: " + std::string(c.problem) + "\nusage: mkdisc "))
            << r.err;
    }
}

TEST(MkdiscUsageTest, HelpAndVersionGoToStandardOutput)
{
    CommandResult r = RunCommand({MKDISC, "--help"});
    EXPECT_EQ(r.Status(), 0);
    EXPECT_TRUE(r.out.starts_with("usage: mkdisc [--label LABEL] [--force] [--bundle DIR] "
                                  "[--print-layout] DISC_DIR IMAGE\n"))
        << r.out;
    EXPECT_EQ(r.err, "");
    r = RunCommand({MKDISC, "--version"});
    EXPECT_EQ(r.Status(), 0);
    // DISCBROWSER_VERSION is a string literal joined to "mkdisc " at compile time.
    EXPECT_EQ(r.out, "mkdisc " DISCBROWSER_VERSION "\n");
    EXPECT_EQ(r.err, "");
}
