#pragma once
// Which disc the browser works on when it was not told. A disc's autorun starts it in the
// disc's root, where nothing needs choosing; the desktop's menu starts it in the user's home,
// where the disc has to be found among the mounted media, or asked for.

#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

struct MountedVolume
{
    std::filesystem::path root;
    bool removable = false; // an optical disc, a stick, a card: what a disc's copy is on
};

// The mounted file systems, as the system lists them.
std::vector<MountedVolume> MountedVolumes();

// The disc to work on, among the volumes: the one removable volume whose root holds a
// catalogue; failing any such, the one other volume that does. Nothing when there are none or
// more than one to choose from; the user is asked then.
std::optional<std::filesystem::path> ChooseDisc(const std::vector<MountedVolume>& volumes);

// Where the desktop mounts removable media for the user: /run/media/USER, /media/USER, /media,
// the first that exists; else the home folder.
std::filesystem::path MediaFolder();

// Asks the user for the disc's folder with the desktop's folder dialog, opened at startAt.
// Nothing when the user cancels. Needs the application object.
std::optional<std::filesystem::path> AskForDiscFolder(const std::filesystem::path& startAt);

} // namespace platform
