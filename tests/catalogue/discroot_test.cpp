// Opening beneath the disc's folder, by the kernel and by the walk alike: links that stay on the
// disc are followed, links that lead off it are refused, and a disc changed under the program
// never hands out anything from elsewhere.

#include "catalogue/catalogue.h"
#include "catalogue/disc.h"
#include "catalogue/discpath.h"
#include "catalogue/discroot.h"
#include "tests/support/tempdisc.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using catalogue::BeneathMethod;
using catalogue::DiscPathStatus;
using catalogue::DiscRoot;
using testsupport::TempDisc;

std::string MethodName(const testing::TestParamInfo<BeneathMethod>& info)
{
    return info.param == BeneathMethod::Walk ? "Walk" : "Automatic";
}

// What the open reached: the file's bytes, "folder", "off the disc" or the error.
std::string Reached(const DiscRoot& root, const std::string& relative)
{
    const catalogue::BeneathOpen opened = root.Open(relative, catalogue::OpenFor::Reading);
    if (opened.offDisc) return "off the disc";
    if (!opened) return std::string("error: ") + std::strerror(opened.error);
    if (DiscRoot::KindOf(opened.handle) == catalogue::DiscEntryKind::Folder) return "folder";
    return std::string(catalogue::ReadWholeFile(opened.handle, catalogue::kNoSizeCap).View());
}

// Each case on both ways of opening: the kernel's where it has openat2, and the walk.
class BeneathTest : public testing::TestWithParam<BeneathMethod>
{
protected:
    void SetUp() override
    {
        disc.Write("Data/Soft/abc/foto.jpg", "on the disc");
        disc.Write("DB/Menu.mob", "menu");
        outside.Write("secret/foto.jpg", "off the disc!");
    }

    DiscRoot Root() const { return DiscRoot(disc.Root(), GetParam()); }
    void Link(const fs::path& target, const char* at) const
    {
        fs::create_symlink(target, disc.Root() / at);
    }
    // The outside folder as a relative link target from the disc folder `from`.
    fs::path OutsideFrom(const char* from) const
    {
        return (outside.Root() / "secret").lexically_relative(disc.Root() / from);
    }

    TempDisc disc;
    TempDisc outside;
};

TEST_P(BeneathTest, UsesTheKernelWhereItCan)
{
    const DiscRoot root = Root();
    EXPECT_EQ(root.ResolvesInKernel(),
              GetParam() == BeneathMethod::Automatic && DiscRoot::KernelResolvesBeneath());
    if (GetParam() == BeneathMethod::Automatic && !DiscRoot::KernelResolvesBeneath())
        std::fprintf(stderr, "note: this kernel has no openat2; both runs walk\n");
}

TEST_P(BeneathTest, LinksOnTheDiscAreFollowedLinksOffItRefused)
{
    Link("Soft/abc", "Data/relative-in");
    Link("../Data/Soft", "Data/up-and-in");
    Link("..", "Data/root");
    Link(disc.Root() / "Data/Soft", "Data/absolute-in");
    Link(disc.Root(), "Data/absolute-root");
    Link("Soft/abc/foto.jpg", "Data/file-link");
    Link("file-link", "Data/link-to-link");
    Link(outside.Root() / "secret", "Data/absolute-out");
    Link(OutsideFrom("Data"), "Data/relative-out");
    Link(disc.Root() / ".." / outside.Root().filename() / "secret", "Data/absolute-up-out");
    Link(outside.Root() / "secret/foto.jpg", "Data/file-out");
    Link("/proc/self/root", "Data/proc");
    Link("../..", "Data/above");
    Link("loop", "Data/loop");
    Link("nothing", "Data/dangling");

    const std::pair<const char*, const char*> cases[] = {
        {"Data/Soft/abc/foto.jpg", "on the disc"},
        {"", "folder"},
        {"Data", "folder"},
        {"Data/relative-in/foto.jpg", "on the disc"},
        {"Data/up-and-in/abc/foto.jpg", "on the disc"},
        {"Data/root/Data/Soft/abc/foto.jpg", "on the disc"},
        {"Data/root/Data/root/DB/Menu.mob", "menu"},
        {"Data/absolute-in/abc/foto.jpg", "on the disc"},
        {"Data/absolute-root/DB/Menu.mob", "menu"},
        {"Data/file-link", "on the disc"},
        {"Data/link-to-link", "on the disc"},
        {"Data/absolute-out/foto.jpg", "off the disc"},
        {"Data/absolute-out", "off the disc"},
        {"Data/relative-out/foto.jpg", "off the disc"},
        {"Data/absolute-up-out/foto.jpg", "off the disc"},
        {"Data/file-out", "off the disc"},
        {"Data/proc/etc/passwd", "off the disc"},
        {"Data/above/x", "off the disc"},
        {"Data/root/..", "off the disc"},
        {"../x", "off the disc"},
        {"Data/../../x", "off the disc"},
        {"Data/loop", "error: Too many levels of symbolic links"},
        {"Data/dangling", "error: No such file or directory"},
        {"Data/none/foto.jpg", "error: No such file or directory"},
        {"DB/Menu.mob/x", "error: Not a directory"},
    };
    const DiscRoot root = Root();
    for (const auto& [relative, reached] : cases) {
        SCOPED_TRACE(relative);
        EXPECT_EQ(Reached(root, relative), reached);
    }
}

// The listing behind the letter-case search reaches only what an open reaches: a link on the
// disc to a folder elsewhere is never listed.
TEST_P(BeneathTest, ListsOnlyFoldersOnTheDisc)
{
    Link(outside.Root() / "secret", "Data/absolute-out");
    Link(OutsideFrom("Data"), "Data/relative-out");
    Link("/etc", "Data/etc");
    Link("Soft", "Data/in");
    const DiscRoot root = Root();
    EXPECT_EQ(root.List("Data/Soft"), std::vector<std::string>{"abc"});
    EXPECT_EQ(root.List("Data/in"), std::vector<std::string>{"abc"});
    EXPECT_FALSE(root.List("Data/absolute-out"));
    EXPECT_FALSE(root.List("Data/relative-out"));
    EXPECT_FALSE(root.List("Data/etc"));
    EXPECT_FALSE(root.List("DB/Menu.mob"));

    catalogue::DiscPathResolver resolver(disc.Root(), GetParam());
    for (const char* path : {".\\Data\\etc\\PASSWD", ".\\Data\\absolute-out\\FOTO.JPG",
                             ".\\Data\\RELATIVE-OUT\\foto.jpg"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(resolver.Resolve(path).status, DiscPathStatus::OutsideDisc);
    }
}

// An item's folder replaced by a link to a folder elsewhere after the program found its
// pictures: neither what was remembered nor a read of what was found reaches the outside file.
TEST_P(BeneathTest, AFolderReplacedByALinkLeadsNowhere)
{
    const std::string outsideAbsolute = (outside.Root() / "secret").string();
    const std::string outsideRelative = OutsideFrom("Data/Soft").string();
    for (const std::string& target : {outsideAbsolute, outsideRelative}) {
        SCOPED_TRACE(target);
        catalogue::FolderDisc folder(disc.Root(), GetParam());
        const auto found = folder.Resolve(".\\Data\\SOFT\\abc\\foto.jpg");
        ASSERT_EQ(found.status, DiscPathStatus::FoundOtherCase);
        ASSERT_EQ(folder.Read(found, 100).View(), "on the disc");

        fs::rename(disc.Root() / "Data/Soft/abc", disc.Root() / "Data/Soft/moved");
        fs::create_directory_symlink(target, disc.Root() / "Data/Soft/abc");
        try {
            folder.Read(found, 100);
            ADD_FAILURE() << "the file off the disc was read";
        } catch (const catalogue::FileReadError& e) {
            EXPECT_EQ(e.failure(), catalogue::FileReadFailure::Missing);
        }
        for (const char* path : {".\\Data\\SOFT\\abc\\foto.jpg", ".\\Data\\Soft\\abc\\foto.jpg"}) {
            SCOPED_TRACE(path);
            EXPECT_EQ(folder.Resolve(path).status, DiscPathStatus::OutsideDisc);
        }

        fs::remove(disc.Root() / "Data/Soft/abc");
        fs::rename(disc.Root() / "Data/Soft/moved", disc.Root() / "Data/Soft/abc");
        EXPECT_EQ(folder.Resolve(".\\Data\\Soft\\abc\\foto.jpg").status, DiscPathStatus::Found);
    }
}

// The disc's folder moved or deleted while the program runs: what was opened at the start is
// still what is read, or nothing is; never whatever has come to stand at the old name.
TEST_P(BeneathTest, TheDiscFolderMovedOrDeleted)
{
    const fs::path moved = outside.Root() / "moved-disc";
    catalogue::FolderDisc folder(disc.Root(), GetParam());
    ASSERT_EQ(folder.Root().Where(), fs::canonical(disc.Root()));
    fs::rename(disc.Root(), moved);
    // Another disc at the old name.
    fs::create_directories(disc.Root() / "DB");
    std::ofstream(disc.Root() / "DB/Menu.mob") << "another disc";

    EXPECT_EQ(folder.Root().Where(), fs::canonical(moved));
    const auto menu = folder.Resolve(".\\DB\\Menu.mob");
    ASSERT_EQ(menu.status, DiscPathStatus::Found);
    EXPECT_EQ(menu.path, fs::canonical(moved) / "DB/Menu.mob");
    EXPECT_EQ(folder.Read(menu, 100).View(), "menu");

    fs::remove_all(moved);
    EXPECT_EQ(folder.Root().Where(), fs::path());
    // Not even a folder at the name the kernel gives the deleted one.
    fs::create_directories(moved.string() + " (deleted)");
    EXPECT_EQ(folder.Root().Where(), fs::path());
    EXPECT_EQ(folder.Resolve(".\\DB\\Menu.mob").status, DiscPathStatus::Missing);
    EXPECT_EQ(folder.Resolve(".\\db\\menu.mob").status, DiscPathStatus::Missing);
    EXPECT_THROW(folder.Read(menu, 100), catalogue::FileReadError);
}

// A disc folder whose own name ends in the words the kernel adds to a deleted one is no
// deleted folder: its files are found where they are.
TEST_P(BeneathTest, AFolderNamedAsIfDeleted)
{
    const fs::path named = outside.Root() / "My Disc (deleted)";
    fs::rename(disc.Root(), named);
    catalogue::FolderDisc folder(named, GetParam());
    EXPECT_EQ(folder.Root().Where(), fs::canonical(named));
    const auto menu = folder.Resolve(".\\DB\\Menu.mob");
    ASSERT_EQ(menu.status, DiscPathStatus::Found);
    EXPECT_EQ(menu.path, fs::canonical(named) / "DB/Menu.mob");
    fs::rename(named, disc.Root());
}

// A named pipe on the disc, reached directly or through a link, is found as something other
// than a file and refused when read, without waiting for a writer.
TEST_P(BeneathTest, APipeIsRefusedWithoutHanging)
{
    ASSERT_EQ(::mkfifo((disc.Root() / "Data/Soft/abc/pic1.jpg").c_str(), 0644), 0);
    Link("abc/pic1.jpg", "Data/Soft/pipe-link.jpg");
    catalogue::FolderDisc folder(disc.Root(), GetParam());
    for (const char* path : {".\\Data\\Soft\\abc\\pic1.jpg", ".\\Data\\Soft\\PIPE-LINK.jpg"}) {
        SCOPED_TRACE(path);
        const auto pipe = folder.Resolve(path);
        ASSERT_NE(pipe.status, DiscPathStatus::Missing);
        EXPECT_EQ(pipe.kind, catalogue::DiscEntryKind::Other);
        try {
            folder.Read(pipe, 100);
            ADD_FAILURE() << "a pipe was read";
        } catch (const catalogue::FileReadError& e) {
            EXPECT_EQ(e.failure(), catalogue::FileReadFailure::NotRegular);
        }
    }
}

TEST_P(BeneathTest, AFolderThatCannotBeOpenedHoldsNothing)
{
    catalogue::FolderDisc folder(disc.Root() / "no-such-folder", GetParam());
    EXPECT_EQ(folder.Resolve(".\\DB\\Menu.mob").status, DiscPathStatus::Missing);
    EXPECT_EQ(folder.Root().Open("", catalogue::OpenFor::Looking).error, ENOENT);
    EXPECT_FALSE(catalogue::HoldsCatalogue(disc.Root() / "no-such-folder"));
}

// The catalogue and the items' files read from one disc: the load keeps reading the disc it
// started on, and a disc gone leaves the last good tables, as a failed load does.
TEST_P(BeneathTest, TheCatalogueFollowsTheDiscItOpened)
{
    disc.WriteEmptyCatalogue();
    disc.Write("DB/dbjava.mob", "1@Game@game@About the game\n");
    auto folder = std::make_shared<catalogue::FolderDisc>(disc.Root(), GetParam());
    catalogue::Catalogue catalogue(folder);
    catalogue.Load();
    ASSERT_EQ(catalogue.CategoryItemCount(1), 1);

    const fs::path moved = outside.Root() / "moved-disc";
    fs::rename(disc.Root(), moved);
    std::ofstream(moved / "DB/dbjava.mob") << "1@Game@game@About the game\n1@More@more@\n";
    catalogue.Load();
    EXPECT_EQ(catalogue.CategoryItemCount(1), 2);

    fs::remove_all(moved / "DB");
    try {
        catalogue.Load();
        ADD_FAILURE() << "loaded without its files";
    } catch (const catalogue::CatalogueError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(catalogue.CategoryItemCount(1), 2);
    EXPECT_EQ(catalogue.CategoryTitles(1, 2), "More");

    fs::remove_all(moved);
    EXPECT_THROW(catalogue.Load(), catalogue::CatalogueError);
    EXPECT_EQ(catalogue.CategoryItemCount(1), 2);
}

INSTANTIATE_TEST_SUITE_P(Both, BeneathTest,
                         testing::Values(BeneathMethod::Automatic, BeneathMethod::Walk),
                         MethodName);

} // namespace
