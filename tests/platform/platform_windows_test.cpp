// What platform/ does of Windows' own, under Wine as on Windows: where the disc is looked for
// when none is named, the drives, and the window's fonts added for the program alone.

#include "platform/discchoice.h"
#include "platform/fontconfiguration.h"
#include "platform/program.h"
#include "tests/support/tempdisc.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

TEST(PlatformWindowsTest, TheProgramsFoldersComeFirstThenTheWorkingFolder)
{
    const fs::path program = platform::ProgramFile();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.extension(), ".exe");
    const auto folders = platform::StartFolders();
    ASSERT_GE(folders.size(), 2u);
    // The program's folder, then each one above it up to the drive's root.
    EXPECT_EQ(folders.front(), program.parent_path());
    size_t k = 1;
    for (; k < folders.size() && folders[k] == folders[k - 1].parent_path() &&
           folders[k - 1] != folders[k - 1].root_path();
         ++k) {
    }
    EXPECT_EQ(folders[k - 1], program.root_path());
    // Then the folder it was started in, unless it was one of those.
    const fs::path here = fs::current_path();
    if (std::find(folders.begin(), folders.begin() + static_cast<long>(k), here) ==
        folders.begin() + static_cast<long>(k)) {
        ASSERT_EQ(folders.size(), k + 1);
        EXPECT_EQ(folders.back(), here);
    }
}

TEST(PlatformWindowsTest, ADiscInTheWorkingFolderIsFound)
{
    testsupport::TempDisc disc;
    disc.WriteEmptyCatalogue();
    const fs::path before = fs::current_path();
    fs::current_path(disc.Root());
    const auto found = platform::FindDisc();
    fs::current_path(before);
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(*found, disc.Root()));
}

TEST(PlatformWindowsTest, TheDrivesAreTheVolumes)
{
    const auto volumes = platform::MountedVolumes();
    // The system's drive is a fixed one.
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryW(system, MAX_PATH), 0u);
    const fs::path drive = fs::path(system).root_path();
    const auto it = std::find_if(volumes.begin(), volumes.end(),
                                 [&](const auto& v) { return v.root == drive; });
    ASSERT_NE(it, volumes.end()) << testsupport::Utf8Text(drive);
    EXPECT_FALSE(it->removable);
    EXPECT_FALSE(it->network);
    for (const auto& v : volumes) {
        EXPECT_EQ(v.root.native().size(), 3u) << testsupport::Utf8Text(v.root);
        EXPECT_FALSE(v.removable && v.network);
    }
}

// The fonts beside the program are added for it, so that a text asked for in DejaVu Sans comes
// out in DejaVu Sans and not in a substitute: the face a device context gets by that name is
// DejaVu Sans itself.
TEST(PlatformWindowsTest, TheOwnFontsGiveTheWindowsFace)
{
    const fs::path fonts = testsupport::Utf8Path(OWN_FONTS_DIR);
    ASSERT_TRUE(fs::is_directory(fonts)) << OWN_FONTS_DIR;
    EXPECT_TRUE(platform::UseOwnFontConfiguration(platform::FontFilesIn(fonts)));
    const HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    for (const bool bold : {false, true}) {
        LOGFONTW asked{};
        asked.lfHeight = -13;
        asked.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        asked.lfCharSet = DEFAULT_CHARSET;
        wcscpy(asked.lfFaceName, L"DejaVu Sans");
        const HFONT font = ::CreateFontIndirectW(&asked);
        const HGDIOBJ before = ::SelectObject(dc, font);
        wchar_t face[LF_FACESIZE] = {};
        ::GetTextFaceW(dc, LF_FACESIZE, face);
        EXPECT_STREQ(face, L"DejaVu Sans") << (bold ? "bold" : "book");
        ::SelectObject(dc, before);
        ::DeleteObject(font);
    }
    ::DeleteDC(dc);
    // A folder of no fonts adds none, and says so.
    testsupport::TempDisc empty;
    empty.Write("not-a-font.ttf", "text");
    EXPECT_FALSE(platform::UseOwnFontConfiguration(platform::FontFilesIn(empty.Root())));
}

} // namespace
