#include "platform/discchoice.h"

#include "catalogue/catalogue.h"

#include <QFile>
#include <QFileDialog>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mntent.h>
#include <mutex>
#include <pwd.h>
#include <string_view>
#include <thread>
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
    "proc",      "sysfs",     "devtmpfs", "devpts",   "cgroup",     "cgroup2",
    "pstore",    "bpf",       "securityfs", "debugfs", "tracefs",   "configfs",
    "fusectl",   "mqueue",    "hugetlbfs", "binfmt_misc", "autofs", "rpc_pipefs",
    "nsfs",      "efivarfs",  "selinuxfs", "rootfs",  "ramfs",      "squashfs"};

// File systems on another machine, whose server may be away.
constexpr std::array<std::string_view, 17> kNetworkTypes = {
    "nfs",         "nfs4",       "cifs",          "smb3",      "smbfs",       "ncpfs",
    "afs",         "ceph",       "9p",            "glusterfs", "lustre",      "davfs",
    "fuse.sshfs",  "fuse.rclone", "fuse.gvfsd-fuse", "fuse.s3fs", "fuse.glusterfs"};

template <std::size_t N> bool Among(const std::array<std::string_view, N>& names, std::string_view n)
{
    return std::find(names.begin(), names.end(), n) != names.end();
}

bool Under(std::string_view root, std::string_view folder)
{
    return root == folder || (root.starts_with(folder) && root.size() > folder.size() &&
                              root[folder.size()] == '/');
}

// The answers of `roots` to whether each holds a catalogue, each asked on a thread of its own;
// a root that has not answered by `limit` has no answer. A thread the volume keeps is left:
// it holds only what it asks about and where to put the answer.
std::vector<std::optional<bool>> AskAll(const std::vector<fs::path>& roots,
                                        std::chrono::milliseconds limit)
{
    struct Answers
    {
        std::mutex mutex;
        std::condition_variable answered;
        std::vector<std::optional<bool>> holds;
        size_t left = 0;
    };
    auto answers = std::make_shared<Answers>();
    answers->holds.resize(roots.size());
    answers->left = roots.size();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (size_t k = 0; k < roots.size(); ++k)
        std::thread([answers, k, root = roots[k]] {
            const bool holds = catalogue::HoldsCatalogue(root);
            const std::lock_guard lock(answers->mutex);
            answers->holds[k] = holds;
            --answers->left;
            answers->answered.notify_all();
        }).detach();
    std::unique_lock lock(answers->mutex);
    answers->answered.wait_until(lock, deadline, [&] { return answers->left == 0; });
    return answers->holds;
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

std::optional<fs::path> ChooseDisc(const std::vector<MountedVolume>& volumes,
                                   std::chrono::milliseconds limit)
{
    std::vector<fs::path> local, network;
    for (const MountedVolume& v : volumes)
        (v.network ? network : local).push_back(v.root);
    const std::vector<std::optional<bool>> holds = AskAll(local, limit);
    std::vector<fs::path> removable, fixed;
    for (size_t k = 0, n = 0; k < volumes.size(); ++k) {
        if (volumes[k].network) continue;
        if (holds[n++].value_or(false)) (volumes[k].removable ? removable : fixed).push_back(volumes[k].root);
    }
    // A disc in the drive wins over a copy of one on a fixed volume; two of either are asked
    // about. A copy on another machine comes last.
    if (removable.empty() && fixed.empty() && !network.empty()) {
        const std::vector<std::optional<bool>> remote = AskAll(network, limit);
        for (size_t k = 0; k < network.size(); ++k)
            if (remote[k].value_or(false)) fixed.push_back(network[k]);
    }
    const auto& candidates = removable.empty() ? fixed : removable;
    if (candidates.size() == 1) return candidates.front();
    return std::nullopt;
}

std::optional<fs::path> FindDisc()
{
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (!ec) {
        const auto holds = AskAll({here}, kStartFolderAnswerLimit);
        if (holds.front().value_or(false)) return here;
    }
    return ChooseDisc(MountedVolumes());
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

std::optional<fs::path> AskForDiscFolder(const fs::path& startAt)
{
    const QString folder = QFileDialog::getExistingDirectory(
        nullptr, QString::fromUtf8("Выберите папку диска"),
        QFile::decodeName(QByteArray::fromStdString(startAt.string())), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return std::nullopt;
    return fs::path(QFile::encodeName(folder).toStdString());
}

} // namespace platform
