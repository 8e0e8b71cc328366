#include "platform/discchoice.h"
#include "platform/program.h"

#include <algorithm>
#include <cstdlib>
#include <windows.h>

namespace platform {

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

} // namespace platform
