// The disc root on Windows: every open walks beneath the disc's folder, name by name, never
// through a reparse point, and what it opened must lie beneath the folder by the system's own
// final path. Run under Wine here and on Windows alike; what Wine cannot make (junctions,
// Windows' own symbolic links) is made as Wine's links are, links of the Linux file system it
// runs on, which Wine follows without calling them reparse points.

#include "catalogue/disc.h"
#include "catalogue/discpath.h"
#include "catalogue/discroot.h"
#include "catalogue/nativefile.h"
#include "catalogue/wholefile.h"
#include "tests/support/tempdisc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>
#include <windows.h>
#include <winioctl.h>

namespace {

namespace fs = std::filesystem;
using catalogue::DiscEntryKind;
using catalogue::DiscRoot;
using catalogue::OpenFor;
using testsupport::Utf8Path;

bool UnderWine()
{
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// What the open reached: the file's bytes, "folder", "off the disc" or the error.
std::string Reached(const DiscRoot& root, const std::string& relative)
{
    const catalogue::BeneathOpen opened = root.Open(relative, OpenFor::Reading);
    if (opened.offDisc) return "off the disc";
    if (!opened) return std::string("error: ") + std::strerror(opened.error);
    if (DiscRoot::KindOf(opened.handle) == DiscEntryKind::Folder) return "folder";
    return std::string(catalogue::ReadWholeFile(opened.handle, catalogue::kNoSizeCap).View());
}

// The system's own path of what stands at `path`, links followed; empty when nothing does.
std::wstring FinalPathAt(const fs::path& path)
{
    const HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    wchar_t final[2048] = {};
    const DWORD n = ::GetFinalPathNameByHandleW(h, final, 2048, 0);
    ::CloseHandle(h);
    return n > 0 && n < 2048 ? std::wstring(final, n) : std::wstring();
}

// Where Wine keeps the Windows path `path` on Linux; empty when it does not say.
std::string OnLinux(const fs::path& path)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return {};
    char* name = unixName(path.c_str());
    std::string s = name ? name : "";
    ::HeapFree(::GetProcessHeap(), 0, name);
    return s;
}

// Under Wine: runs the Linux program `program` (its Windows path) with `arguments`, and waits
// until `done` says its work is seen, at most 20 seconds (Wine does not wait for a Linux
// program's end). False when it could not run or nothing was seen.
bool RunOnLinux(const wchar_t* program, const std::string& commandLine,
                const std::function<bool()>& done)
{
    std::wstring wide(commandLine.begin(), commandLine.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Makes `link` a symbolic link to `target` (replacing what stands there): Windows' own where
// the system lets this user make one; under Wine a link of the Linux file system, made by
// Linux's ln, which Wine runs as it runs any program. Nothing when no link could be made, with
// the reason.
std::optional<std::string> MakeLink(const fs::path& link, const fs::path& target, bool folder)
{
    if (UnderWine()) {
        const std::string from = OnLinux(link), to = OnLinux(target);
        if (from.empty() || to.empty()) return "Wine does not say where its files are on Linux";
        const std::wstring wanted = FinalPathAt(target);
        if (!RunOnLinux(L"Z:\\bin\\ln", "ln -sfn \"" + to + "\" \"" + from + "\"",
                        [&] { return !wanted.empty() && FinalPathAt(link) == wanted; }))
            return "Linux's ln made no link";
        return std::nullopt;
    }
    std::error_code ec;
    fs::remove(link, ec);
    const DWORD flags =
        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) ||
        FinalPathAt(link) != FinalPathAt(target))
        return "this user may not make symbolic links (no developer mode, no privilege)";
    return std::nullopt;
}

// Makes `junction` a junction (a mount point reparse point) to the folder `target`, as
// "mklink /J" does; nothing, or why not.
std::optional<std::string> MakeJunction(const fs::path& junction, const fs::path& target)
{
    if (!fs::create_directory(junction)) return "the junction's folder could not be made";
    const HANDLE h =
        ::CreateFileW(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "the junction's folder could not be opened";
    const std::wstring substitute = L"\\??\\" + fs::absolute(target).native();
    const std::wstring print = fs::absolute(target).native();
    // REPARSE_DATA_BUFFER's mount point form: the tag, the data's length, a reserved word, then
    // the two names' offsets and lengths and the names themselves, each ended by a NUL.
    std::vector<WORD> data(4 + (substitute.size() + print.size() + 2));
    data[0] = 0;
    data[1] = static_cast<WORD>(substitute.size() * 2);
    data[2] = static_cast<WORD>(substitute.size() * 2 + 2);
    data[3] = static_cast<WORD>(print.size() * 2);
    std::memcpy(&data[4], substitute.c_str(), substitute.size() * 2 + 2);
    std::memcpy(&data[4 + substitute.size() + 1], print.c_str(), print.size() * 2 + 2);
    std::vector<char> buffer(8 + data.size() * 2);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD length = static_cast<WORD>(data.size() * 2);
    std::memcpy(buffer.data(), &tag, 4);
    std::memcpy(buffer.data() + 4, &length, 2);
    std::memcpy(buffer.data() + 8, data.data(), data.size() * 2);
    DWORD returned = 0;
    const BOOL made =
        ::DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(),
                          static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    if (!made)
        return error == ERROR_NOT_SUPPORTED && UnderWine()
                   ? "Wine cannot make junctions (FSCTL_SET_REPARSE_POINT is not supported)"
                   : "FSCTL_SET_REPARSE_POINT failed with error " + std::to_string(error);
    return std::nullopt;
}

class DiscRootWindowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        disc.Write("DB/Menu.mob", "menu");
        disc.Write("Data/Soft/abc/pic1.jpg", "pic");
        disc.Write("Data/Игры/Ёжик и ёлка/foto.jpg", "ёж");
        elsewhere.Write("secret/foto.jpg", "secret");
    }
    // Wine's links are Linux's, which Windows' removal would follow into what they lead to (and
    // into the disc again): Linux removes them itself first.
    void TearDown() override
    {
        if (!UnderWine()) return;
        const std::string folder = OnLinux(disc.Root());
        if (folder.empty()) return;
        // Done when no name beneath the disc leads anywhere but to itself.
        const auto noLinks = [&] {
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(disc.Root(), ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                const std::wstring own =
                    FinalPathAt(it->path().parent_path()) + L"\\" + it->path().filename().native();
                if (_wcsicmp(FinalPathAt(it->path()).c_str(), own.c_str()) != 0) return false;
            }
            return true;
        };
        RunOnLinux(L"Z:\\usr\\bin\\find", "find \"" + folder + "\" -type l -delete", noLinks);
    }

    testsupport::TempDisc disc;
    testsupport::TempDisc elsewhere;
};

TEST_F(DiscRootWindowsTest, OpensOnlyWhatLiesBeneathTheFolder)
{
    const DiscRoot root(disc.Root());
    ASSERT_FALSE(root.ResolvesInKernel());
    const struct
    {
        const char* relative;
        const char* reached;
    } cases[] = {
        {"DB/Menu.mob", "menu"},
        {"Data/Soft/abc/pic1.jpg", "pic"},
        // Windows ignores letter case, as the disc's author did.
        {"data/SOFT/Abc/PIC1.JPG", "pic"},
        // Cyrillic names, in UTF-16 whatever the system's code page.
        {"Data/Игры/Ёжик и ёлка/foto.jpg", "ёж"},
        {"Data/ИГРЫ/ЁЖИК И ЁЛКА/FOTO.JPG", "ёж"},
        {"./Data//Soft/./abc/pic1.jpg", "pic"},
        {"Data/Soft/../Soft/abc/pic1.jpg", "pic"},
        {"Data/Soft/abc/../../../DB/Menu.mob", "menu"},
        {"", "folder"},
        {"Data", "folder"},
        {"Data/..", "folder"},
        {"..", "off the disc"},
        {"Data/../../DB/Menu.mob", "off the disc"},
        {"Data/Soft/../../..", "off the disc"},
        {"Data/missing.jpg", "error: No such file or directory"},
        {"Data/Soft/abc/pic1.jpg/more", "error: Not a directory"},
        // A ":" names a stream of a file, a "\" two names: neither is a file of the disc.
        {"Data/Soft/abc/pic1.jpg:stream", "error: No such file or directory"},
        {"Data\\Soft/abc/pic1.jpg", "error: No such file or directory"},
        {"C:/Windows", "error: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(Reached(root, c.relative), c.reached);
    }
}

TEST_F(DiscRootWindowsTest, ListsNamesAndTellsKinds)
{
    const DiscRoot root(disc.Root());
    EXPECT_EQ(root.List("Data/Игры"), std::vector<std::string>{"Ёжик и ёлка"});
    auto data = root.List("Data");
    ASSERT_TRUE(data);
    std::sort(data->begin(), data->end());
    EXPECT_EQ(*data, (std::vector<std::string>{"Soft", "Игры"}));
    EXPECT_FALSE(root.List("DB/Menu.mob"));
    EXPECT_FALSE(root.List(".."));
    EXPECT_FALSE(root.List("Data/missing"));

    const auto kind = [&](const char* relative) {
        const auto opened = root.Open(relative, OpenFor::Looking);
        return opened ? DiscRoot::KindOf(opened.handle) : DiscEntryKind::None;
    };
    EXPECT_EQ(kind("Data/Игры/Ёжик и ёлка/foto.jpg"), DiscEntryKind::File);
    EXPECT_EQ(kind("Data/Игры"), DiscEntryKind::Folder);
    EXPECT_EQ(kind(""), DiscEntryKind::Folder);
    EXPECT_EQ(kind("Data/none"), DiscEntryKind::None);
}

// The resolver's paths are handed to the shell: the folder's own place, in Windows' separators
// and UTF-16.
TEST_F(DiscRootWindowsTest, PathsFoundAreWhereTheFilesAre)
{
    catalogue::FolderDisc folder(disc.Root());
    EXPECT_TRUE(fs::equivalent(folder.Root().Where(), disc.Root()));
    const auto found = folder.Resolve(".\\DATA\\игры\\ёжик и ёлка\\Foto.jpg");
    // Windows finds it as written; the disc's own spelling is told all the same, as on Linux,
    // where only that spelling is found.
    ASSERT_EQ(found.status, catalogue::DiscPathStatus::FoundOtherCase);
    EXPECT_EQ(found.relative, "Data/Игры/Ёжик и ёлка/foto.jpg");
    EXPECT_EQ(found.kind, DiscEntryKind::File);
    EXPECT_EQ(folder.Resolve(".\\Data\\Soft\\abc\\pic1.jpg").status,
              catalogue::DiscPathStatus::Found);
    EXPECT_EQ(found.path.native().find(L'/'), std::wstring::npos)
        << testsupport::Utf8Text(found.path);
    EXPECT_TRUE(
        fs::equivalent(found.path, disc.Root() / Utf8Path("Data/Игры/Ёжик и ёлка/foto.jpg")));
    EXPECT_EQ(std::string(folder.Read(found, 100).View()), "ёж");
    EXPECT_EQ(catalogue::Utf8Of(catalogue::NativePath("Ёжик и ёлка")), "Ёжик и ёлка");
    EXPECT_EQ(catalogue::NativePath("Ёжик").native(), L"\u0401\u0436\u0438\u043a");
}

TEST_F(DiscRootWindowsTest, LinksOffTheDiscAreRefused)
{
    const bool wine = UnderWine();
    for (const auto& [link, target, folder] :
         {std::tuple{"Data/out", elsewhere.Root() / "secret", true},
          std::tuple{"Data/link.jpg", elsewhere.Root() / "secret/foto.jpg", false},
          std::tuple{"Data/in", disc.Root() / "Data/Soft", true}}) {
        if (const auto why = MakeLink(disc.Root() / Utf8Path(link), target, folder))
            GTEST_SKIP() << "no symbolic link could be made: " << *why;
    }
    const DiscRoot root(disc.Root());
    const struct
    {
        const char* relative;
        const char* reached;
    } cases[] = {
        {"Data/out/foto.jpg", "off the disc"},
        {"Data/out", "off the disc"},
        {"Data/link.jpg", "off the disc"},
        // Windows' links are reparse points, none ever followed; Wine's are the Linux file
        // system's, which it follows, and one that stays beneath the folder is followed here as
        // on Linux.
        {"Data/in/abc/pic1.jpg", wine ? "pic" : "off the disc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(Reached(root, c.relative), c.reached);
    }
    EXPECT_FALSE(root.List("Data/out"));

    catalogue::DiscPathResolver resolver(disc.Root());
    EXPECT_EQ(resolver.Resolve(".\\Data\\out\\foto.jpg").status,
              catalogue::DiscPathStatus::OutsideDisc);
    EXPECT_EQ(resolver.Resolve(".\\Data\\LINK.JPG").status, catalogue::DiscPathStatus::OutsideDisc);
}

// Found, then replaced by a link that leads off the disc before it is read: the read opens it
// afresh beneath the folder, and refuses it.
TEST_F(DiscRootWindowsTest, AFileReplacedByALinkIsNotRead)
{
    catalogue::FolderDisc folder(disc.Root());
    const auto found = folder.Resolve(".\\Data\\Soft\\abc\\pic1.jpg");
    ASSERT_EQ(found.status, catalogue::DiscPathStatus::Found);
    if (const auto why = MakeLink(disc.Root() / "Data/Soft/abc/pic1.jpg",
                                  elsewhere.Root() / "secret/foto.jpg", false))
        GTEST_SKIP() << "no symbolic link could be made: " << *why;
    try {
        const auto bytes = folder.Read(found, 100);
        ADD_FAILURE() << "read " << bytes.View();
    } catch (const catalogue::FileReadError& e) {
        EXPECT_EQ(e.failure(), catalogue::FileReadFailure::Missing);
    }
}

// A junction, the link Windows users make most ("mklink /J"), is refused wherever it points.
TEST_F(DiscRootWindowsTest, JunctionsAreNeverFollowed)
{
    if (const auto why = MakeJunction(disc.Root() / "Data/out", elsewhere.Root() / "secret"))
        GTEST_SKIP() << "no junction could be made: " << *why;
    if (const auto why = MakeJunction(disc.Root() / "Data/in", disc.Root() / "Data/Soft"))
        GTEST_SKIP() << "no junction could be made: " << *why;
    const DiscRoot root(disc.Root());
    EXPECT_EQ(Reached(root, "Data/out/foto.jpg"), "off the disc");
    EXPECT_EQ(Reached(root, "Data/in/abc/pic1.jpg"), "off the disc");
    const auto opened = root.Open("Data/out", OpenFor::Looking);
    EXPECT_TRUE(opened.offDisc);
}

} // namespace
