#include "platform/discchoice.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <mntent.h>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The kernel's own word on a block device: removable media report 1. A partition answers
// through the device it is part of. Read from /sys, never from the volume.
bool KernelSaysRemovable(const std::string& device)
{
    if (!device.starts_with("/dev/")) return false;
    std::error_code ec;
    const fs::path node = fs::canonical(device, ec);
    if (ec) return false;
    const fs::path block = fs::canonical(fs::path("/sys/class/block") / node.filename(), ec);
    if (ec) return false;
    for (const fs::path& folder : {block, block.parent_path()}) {
        std::ifstream flag(folder / "removable");
        char c = 0;
        if (flag.get(c)) return c == '1';
    }
    return false;
}

// File systems of the kernel's own, which hold no files of anybody's.
constexpr std::array<std::string_view, 24> kPseudoTypes = {
    "proc",    "sysfs",    "devtmpfs",   "devpts",      "cgroup",  "cgroup2",
    "pstore",  "bpf",      "securityfs", "debugfs",     "tracefs", "configfs",
    "fusectl", "mqueue",   "hugetlbfs",  "binfmt_misc", "autofs",  "rpc_pipefs",
    "nsfs",    "efivarfs", "selinuxfs",  "rootfs",      "ramfs",   "squashfs"};

// File systems on another machine, whose server may be away.
constexpr std::array<std::string_view, 17> kNetworkTypes = {
    "nfs",       "nfs4",          "cifs",       "smb3",        "smbfs",
    "ncpfs",     "afs",           "ceph",       "9p",          "glusterfs",
    "lustre",    "davfs",         "fuse.sshfs", "fuse.rclone", "fuse.gvfsd-fuse",
    "fuse.s3fs", "fuse.glusterfs"};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view n)
{
    return std::find(names.begin(), names.end(), n) != names.end();
}

bool Under(std::string_view root, std::string_view folder)
{
    return root == folder ||
           (root.starts_with(folder) && root.size() > folder.size() && root[folder.size()] == '/');
}

} // namespace

std::vector<MountedVolume> MountedVolumes()
{
    // The system's table, not QStorageInfo: that asks every volume for its size, and a hung
    // one never answers.
    std::vector<MountedVolume> volumes;
    FILE* table = setmntent("/proc/self/mounts", "r");
    if (!table) return volumes;
    while (const mntent* m = getmntent(table)) {
        const std::string_view root = m->mnt_dir, type = m->mnt_type;
        if (Among(kPseudoTypes, type)) continue;
        if (Under(root, "/proc") || Under(root, "/sys") || Under(root, "/dev") ||
            Under(root, "/var/run") || Under(root, "/var/lock") ||
            (Under(root, "/run") && !Under(root, "/run/media")))
            continue;
        MountedVolume v;
        v.root = std::string(root);
        v.network = Among(kNetworkTypes, type);
        v.removable = type == "iso9660" || type == "udf" ||
                      // udisks mounts what the user plugs in there, whatever the kernel says.
                      Under(root, "/media") || Under(root, "/run/media") ||
                      KernelSaysRemovable(m->mnt_fsname);
        volumes.push_back(std::move(v));
    }
    endmntent(table);
    return volumes;
}

std::vector<fs::path> StartFolders()
{
    // A disc's autorun starts the program in the disc's root.
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    if (ec) return {};
    return {std::move(here)};
}

fs::path MediaFolder()
{
    const passwd* user = getpwuid(getuid());
    std::vector<fs::path> places;
    if (user && user->pw_name) {
        places.push_back(fs::path("/run/media") / user->pw_name);
        places.push_back(fs::path("/media") / user->pw_name);
    }
    places.push_back("/media");
    std::error_code ec;
    for (const fs::path& p : places)
        if (fs::is_directory(p, ec)) return p;
    if (user && user->pw_dir) return user->pw_dir;
    return "/";
}

} // namespace platform
