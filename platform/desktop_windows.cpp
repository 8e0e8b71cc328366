// What the desktop side of the program asks of Windows (the desktop library's headers say what
// each part is for); platform/desktop_posix.cpp is its POSIX twin.

#include "platform/discchoice.h"
#include "platform/fontconfiguration.h"
#include "platform/memory.h"
#include "platform/pathtext.h"
#include "platform/program.h"
#include "platform/qtplatform.h"
#include "platform/threadpriority.h"

#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <windows.h>

namespace platform {

// --- The disc among the mounted volumes (discchoice.h) ---------------------------------------

namespace fs = std::filesystem;

std::vector<MountedVolume> MountedVolumes()
{
    // The drive letters and what kind of drive each is, as the mount manager knows it: nothing
    // here reads a medium, so a drive that does not answer is not waited for.
    std::vector<MountedVolume> volumes;
    const DWORD drives = ::GetLogicalDrives();
    for (int k = 0; k < 26; ++k) {
        if (!(drives & (1u << k))) continue;
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + k), L':', L'\\', L'\0'};
        MountedVolume v;
        v.root = root;
        switch (::GetDriveTypeW(root)) {
        case DRIVE_REMOVABLE:
        case DRIVE_CDROM:
            v.removable = true;
            break;
        case DRIVE_REMOTE:
            v.network = true;
            break;
        case DRIVE_FIXED:
        case DRIVE_RAMDISK:
            break;
        default:
            continue; // no volume behind the letter
        }
        volumes.push_back(std::move(v));
    }
    return volumes;
}

std::vector<fs::path> StartFolders()
{
    // AutoPlay starts the program in a folder of its own choosing (often the system's), so the
    // folder of the program's file counts first, and each one above it: the browser may lie in
    // a folder of the disc rather than at its root.
    std::vector<fs::path> folders;
    const fs::path program = ProgramFile();
    if (!program.empty()) {
        for (fs::path folder = program.parent_path();; folder = folder.parent_path()) {
            folders.push_back(folder);
            if (folder == folder.parent_path() || !folder.has_relative_path()) break;
        }
    }
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    if (!ec && std::find(folders.begin(), folders.end(), here) == folders.end())
        folders.push_back(std::move(here));
    return folders;
}

fs::path MediaFolder()
{
    if (const wchar_t* home = _wgetenv(L"USERPROFILE"); home && *home) return fs::path(home);
    return fs::path(L"C:\\");
}

// --- The program's own fonts (fontconfiguration.h) -------------------------------------------

bool UseOwnFontConfiguration(const std::vector<std::filesystem::path>& fonts)
{
    // Windows has no rules that put another face in place of a font asked for by name; what
    // it may lack is DejaVu Sans itself, and then it draws a substitute of other widths. The
    // files beside the program are added for this process alone (FR_PRIVATE: nothing is
    // installed, and they go when the program ends), before Qt first lists the fonts.
    bool added = fonts.empty();
    for (const auto& file : fonts)
        if (::AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) > 0) added = true;
    return added;
}

// --- Paths as Qt's text (pathtext.h) ---------------------------------------------------------

QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdWString(path.native());
}

std::filesystem::path PathOfText(const QString& text)
{
    // Qt's dialogs answer with "/"; the system's own separator is what a path of it holds.
    return std::filesystem::path(QDir::toNativeSeparators(text).toStdWString());
}

// --- The worker threads' priority (threadpriority.h) -----------------------------------------

void LowerThisThreadsPriority(int nice)
{
    ::SetThreadPriority(::GetCurrentThread(),
                        nice > 10 ? THREAD_PRIORITY_LOWEST : THREAD_PRIORITY_BELOW_NORMAL);
}

// --- Memory given back to the system (memory.h) ----------------------------------------------

// Windows' allocator gives large blocks back itself.
void ReturnLargeBlocksWhenFreed() {}

// --- Qt's platform (qtplatform.h) ------------------------------------------------------------

// Windows has one platform of Qt's, which Qt takes itself.
void ChooseQtPlatform() {}

} // namespace platform
