#include "catalogue/discpath.h"
#include "tests/support/tempdisc.h"

#include <gtest/gtest.h>

using catalogue::DiscEntryKind;
using catalogue::DiscPathResolver;
using catalogue::DiscPathStatus;

TEST(DiscPathTest, WhatLeavesTheDisc)
{
    const std::pair<const char*, bool> cases[] = {
        {".\\Data\\Soft\\abc", false},
        {"abc", false},
        {"", false},
        {"\\abc", true},
        {"/etc/passwd", true},
        {"C:\\Windows", true},
        {"c:abc", true},
        {"\\\\server\\share", true},
        {"..\\abc", true},
        {".\\Data\\..\\..\\x", true},
        {"a/../b", true},
        {"...\\abc", false}, // a name of three dots is just a name here
        {"a..b", false},
    };
    for (const auto& [path, leaves] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(catalogue::LeavesDisc(path), leaves);
    }
}

TEST(DiscPathTest, DisplayPathDropsDotAndEmptySteps)
{
    EXPECT_EQ(catalogue::DisplayPath(".\\Data\\Java\\Data\\\\pic1.jpg"), "Data/Java/Data/pic1.jpg");
    EXPECT_EQ(catalogue::DisplayPath(".\\DB\\dbsoft.mob"), "DB/dbsoft.mob");
    EXPECT_EQ(catalogue::DisplayPath("..\\x"), "../x");
}

TEST(DiscPathTest, FoldCaseCoversCyrillic)
{
    EXPECT_EQ(catalogue::FoldCase("ИГРЫ Ёлка"), catalogue::FoldCase("игры ёлКА"));
    EXPECT_NE(catalogue::FoldCase("е"), catalogue::FoldCase("ё"));
    EXPECT_EQ(catalogue::FoldCase("\xFF"
                                  "A"),
              "\xFF"
              "a"); // bytes that are no UTF-8 survive
}

TEST(DiscPathTest, ResolvesExactlyThenIgnoringCase)
{
    testsupport::TempDisc disc;
    disc.Write("Data/Java/Data/abc/pic1.jpg", "x");
    disc.Write("Data/soft/Игра/resize of foto.jpg", "x");
    disc.MakeFolder("Data/Manual/folder.jpg");

    struct Case
    {
        const char* path;
        DiscPathStatus status;
        DiscEntryKind kind;
        const char* relative;
    };
    const Case cases[] = {
        {".\\Data\\Java\\Data\\abc\\pic1.jpg", DiscPathStatus::Found, DiscEntryKind::File,
         "Data/Java/Data/abc/pic1.jpg"},
        {".\\Data\\Java\\Data\\abc", DiscPathStatus::Found, DiscEntryKind::Folder,
         "Data/Java/Data/abc"},
        {".\\DATA\\java\\data\\ABC\\PIC1.JPG", DiscPathStatus::FoundOtherCase, DiscEntryKind::File,
         "Data/Java/Data/abc/pic1.jpg"},
        {".\\Data\\Soft\\ИГРА\\Resize of foto.jpg", DiscPathStatus::FoundOtherCase,
         DiscEntryKind::File, "Data/soft/Игра/resize of foto.jpg"},
        {".\\Data\\Java\\Data\\\\abc\\pic1.jpg", DiscPathStatus::Found, DiscEntryKind::File,
         "Data/Java/Data/abc/pic1.jpg"},
        {".\\Data\\Manual\\folder.jpg", DiscPathStatus::Found, DiscEntryKind::Folder,
         "Data/Manual/folder.jpg"},
        {".\\Data\\Java\\Data\\abd\\pic1.jpg", DiscPathStatus::Missing, DiscEntryKind::None,
         "Data/Java/Data/abd/pic1.jpg"},
        {".\\Data\\..\\..\\etc", DiscPathStatus::OutsideDisc, DiscEntryKind::None,
         "./Data/../../etc"},
    };
    DiscPathResolver resolver(disc.Root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto r = resolver.Resolve(c.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.relative, c.relative);
        if (c.kind != DiscEntryKind::None) {
            EXPECT_TRUE(std::filesystem::exists(r.path));
        }
    }
}

// A folder holding one name in two letter cases, and listings read to find a name in other
// letter case: POSIX only. Windows' file systems hold a name once, found in any letter case by
// the system itself.
#ifndef _WIN32
TEST(DiscPathTest, ListingsAreCachedUntilCleared)
{
    testsupport::TempDisc disc;
    disc.MakeFolder("Data");
    DiscPathResolver resolver(disc.Root());
    EXPECT_EQ(resolver.Resolve(".\\DATA\\x").status, DiscPathStatus::Missing);
    disc.Write("Data/X", "1");
    EXPECT_EQ(resolver.Resolve(".\\DATA\\x").status, DiscPathStatus::Missing); // stale listing
    EXPECT_EQ(resolver.Resolve(".\\Data\\X").status, DiscPathStatus::Found);   // exact needs none
    resolver.ClearCache();
    EXPECT_EQ(resolver.Resolve(".\\DATA\\x").status, DiscPathStatus::FoundOtherCase);
}

// What a search found by another letter case is remembered as a name until the cache is cleared;
// whether it is there, and what it is, is asked of the disc each time.
TEST(DiscPathTest, NamesAreRememberedUntilClearedAnswersNever)
{
    testsupport::TempDisc disc;
    disc.Write("Data/Soft/abc/foto.jpg", "x");
    DiscPathResolver resolver(disc.Root());
    ASSERT_EQ(resolver.Resolve(".\\DATA\\Soft\\abc\\foto.jpg").status,
              DiscPathStatus::FoundOtherCase);
    ASSERT_EQ(resolver.Resolve(".\\Data\\Soft\\abc\\pic1.jpg").status, DiscPathStatus::Missing);

    // The name found stands even once a name that fits better appears...
    disc.Write("DATA/Soft/abc/foto.jpg", "y");
    auto remembered = resolver.Resolve(".\\DATA\\Soft\\abc\\foto.jpg");
    EXPECT_EQ(remembered.status, DiscPathStatus::FoundOtherCase);
    EXPECT_EQ(remembered.relative, "Data/Soft/abc/foto.jpg");
    // ...and what it names is looked at afresh: a file become a folder is a folder now.
    disc.Remove("Data/Soft/abc/foto.jpg");
    disc.MakeFolder("Data/Soft/abc/foto.jpg");
    remembered = resolver.Resolve(".\\DATA\\Soft\\abc\\foto.jpg");
    EXPECT_EQ(remembered.relative, "Data/Soft/abc/foto.jpg");
    EXPECT_EQ(remembered.kind, DiscEntryKind::Folder);
    resolver.ClearCache();
    EXPECT_EQ(resolver.Resolve(".\\DATA\\Soft\\abc\\foto.jpg").status, DiscPathStatus::Found);

    // A file removed is missing at once, and one that appears is found at once.
    disc.Remove("DATA");
    disc.Remove("Data/Soft/abc/foto.jpg");
    disc.Write("Data/Soft/abc/pic1.jpg", "x");
    EXPECT_EQ(resolver.Resolve(".\\DATA\\Soft\\abc\\foto.jpg").status, DiscPathStatus::Missing);
    EXPECT_EQ(resolver.Resolve(".\\Data\\Soft\\abc\\pic1.jpg").status, DiscPathStatus::Found);
}
#endif

// Links on Windows, where none is followed: discroot_windows_test.cpp.
#ifndef _WIN32
TEST(DiscPathTest, LinksThatLeaveTheDiscAreOutside)
{
    testsupport::TempDisc disc;
    testsupport::TempDisc elsewhere;
    elsewhere.Write("secret/foto.jpg", "x");
    disc.MakeFolder("Data");
    std::filesystem::create_directory_symlink(elsewhere.Root() / "secret",
                                              disc.Root() / "Data/out");
    std::filesystem::create_directory_symlink(disc.Root() / "Data", disc.Root() / "Data/in");
    // A link that leads nowhere names nothing, in its own letter case or another.
    std::filesystem::create_symlink("nowhere.jpg", disc.Root() / "Data/foto.jpg");
    DiscPathResolver resolver(disc.Root());
    EXPECT_EQ(resolver.Resolve(".\\Data\\out\\foto.jpg").status, DiscPathStatus::OutsideDisc);
    EXPECT_EQ(resolver.Resolve(".\\Data\\in").status, DiscPathStatus::Found);
    for (const char* path : {".\\Data\\foto.jpg", ".\\Data\\FOTO.JPG"}) {
        SCOPED_TRACE(path);
        const auto r = resolver.Resolve(path);
        EXPECT_EQ(r.status, DiscPathStatus::Missing);
        EXPECT_EQ(r.kind, DiscEntryKind::None);
    }
}
#endif

// A control character names no file, even where the path cut at it would name one: the system
// would read "Data\Java" for "Data\Java<NUL>x".
TEST(DiscPathTest, AControlCharacterNamesNoFile)
{
    testsupport::TempDisc disc;
    disc.Write("Data/Java/Data/abc/pic1.jpg", "x");
    DiscPathResolver resolver(disc.Root());
    for (const std::string& path : {std::string(".\\Data\\Java\\Data\\abc\0\\pic1.jpg", 30),
                                    std::string(".\\Data\\Java\\Data\\abc\\pic1.jpg\0", 30),
                                    std::string(".\\Data\\Java\\Data\\abc\\pic1.jpg\t"),
                                    std::string(".\\Data\\Java\\Data\\abc\x7f")}) {
        SCOPED_TRACE(::testing::PrintToString(path));
        EXPECT_NE(catalogue::ControlCharacterIn(path), std::string_view::npos);
        EXPECT_EQ(resolver.Resolve(path).status, DiscPathStatus::Missing);
    }
    EXPECT_EQ(catalogue::ControlCharacterIn(".\\Data\\Игра"), std::string_view::npos);
}
