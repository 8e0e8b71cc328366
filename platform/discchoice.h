#pragma once
// Which disc the browser works on when it was not told. A disc's autorun starts it in the
// disc's root, where nothing needs choosing; the desktop's menu starts it in the user's home,
// where the disc has to be found among the mounted media, or asked for. On Windows, AutoPlay
// may start it in another folder than the disc's, so the folders of its own file come first.
// What the systems list differently (the volumes, where to start, where media are) lies in the
// desktop library's source for each (desktop_posix.cpp, desktop_windows.cpp).

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

struct MountedVolume
{
    std::filesystem::path root;
    bool removable = false; // an optical disc, a stick, a card: what a disc's copy is on
    bool network = false;   // NFS, SMB, SSHFS...: may hang for as long as its server is away
};

// How long a volume may take to say whether it holds a catalogue before it is passed over: a
// drive that is there answers in milliseconds; a hung mount never does, and is not waited for.
inline constexpr std::chrono::milliseconds kVolumeAnswerLimit{600};
// The same for the folder the browser was started in, which a disc's autorun makes the disc's
// root: a slow disc there is the very disc, and is given longer.
inline constexpr std::chrono::milliseconds kStartFolderAnswerLimit{5000};

// The mounted file systems, as the system lists them, read from the system's table without
// asking any of them anything: /proc/self/mounts on Linux; on Windows the drive letters, by
// the kind of drive Windows says each is (a CD or a stick is removable, a network drive
// network).
std::vector<MountedVolume> MountedVolumes();

// The disc to work on, among the volumes: the one removable volume whose root holds a
// catalogue; failing any such, the one other local volume that does; failing any, the one
// network volume that does. Nothing when there are none or more than one to choose from; the
// user is asked then. Each volume is asked on a thread of its own, all at once, and one that
// has not answered within `limit` counts as holding nothing: the caller never waits longer,
// whatever the volumes do. Network volumes are asked only when no local one holds a catalogue.
std::optional<std::filesystem::path>
ChooseDisc(const std::vector<MountedVolume>& volumes,
           std::chrono::milliseconds limit = kVolumeAnswerLimit);

// The folders that may be the disc's root because of how the program was started, in the order
// they count: on POSIX the folder it was started in; on Windows the folder of its own file and
// each one above it up to the drive's root (the program may lie in a folder of the disc), then
// the folder it was started in.
std::vector<std::filesystem::path> StartFolders();

// The disc when none was named: the first of StartFolders() that holds a catalogue (as a
// disc's autorun starts it), else ChooseDisc() of the mounted volumes. Waits at most
// kStartFolderAnswerLimit and then twice kVolumeAnswerLimit, so it belongs on a thread other
// than the window's.
std::optional<std::filesystem::path> FindDisc();

// Where the desktop mounts removable media for the user: /run/media/USER, /media/USER, /media,
// the first that exists; else the home folder. On Windows, where each medium has a drive of
// its own, the user's home folder.
std::filesystem::path MediaFolder();

// Asks the user for the disc's folder with the desktop's folder dialog, opened at startAt.
// Nothing when the user cancels. Needs the application object.
std::optional<std::filesystem::path> AskForDiscFolder(const std::filesystem::path& startAt);

} // namespace platform
