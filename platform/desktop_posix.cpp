// What the desktop side of the program asks of a POSIX system (the desktop library's headers
// say what each part is for); platform/desktop_windows.cpp is its Windows twin.

#include "platform/discchoice.h"
#include "platform/fontconfiguration.h"
#include "platform/memory.h"
#include "platform/pathtext.h"
#include "platform/qtplatform.h"
#include "platform/threadpriority.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPluginLoader>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <malloc.h>
#include <mntent.h>
#include <pwd.h>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

// --- The disc among the mounted volumes (discchoice.h) ---------------------------------------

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

// --- The program's own fonts (fontconfiguration.h) -------------------------------------------

namespace {

// "xdg" folders are the user's: $XDG_DATA_HOME/fonts and $XDG_CACHE_HOME/fontconfig. Some
// distributions keep the system's caches in /usr/lib/fontconfig/cache instead of /var/cache;
// without them fontconfig would scan every font at each start.
constexpr char kConfiguration[] = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir>/usr/lib/fontconfig/cache</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>sans</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="embolden" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

} // namespace

bool UseOwnFontConfiguration(const std::vector<std::filesystem::path>& fonts)
{
    FcConfig* config = FcConfigCreate();
    if (!config) return false;
    bool ready = FcConfigParseAndLoadFromMemory(
                     config, reinterpret_cast<const FcChar8*>(kConfiguration), FcTrue) &&
                 FcConfigBuildFonts(config);
    // File by file; a file fontconfig cannot read is passed by.
    if (ready)
        for (const auto& file : fonts)
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    ready = ready && FcConfigSetCurrent(config);
    // fontconfig keeps its own reference to the current configuration.
    FcConfigDestroy(config);
    return ready;
}

// --- Paths as Qt's text (pathtext.h) ---------------------------------------------------------

QString PathText(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path PathOfText(const QString& text)
{
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

// --- The worker threads' priority (threadpriority.h) -----------------------------------------

void LowerThisThreadsPriority(int nice)
{
    // On Linux a thread's own id names that thread alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

// --- Memory given back to the system (memory.h) ----------------------------------------------

void ReturnLargeBlocksWhenFreed()
{
#ifdef __GLIBC__
    // glibc maps a large block apart and unmaps it when freed, but each time one is freed it
    // raises that threshold to the block's size (up to 32 MiB), and the next ones then come
    // from the heap of the thread that asks, which keeps up to twice as much unreturned. The
    // disc worker's threads come and go with the windows, each taking a heap of its own: over
    // a hundred openings of the screenshot window on a 4000 x 3000 photograph the program grew
    // by 13 to 19 MiB and stayed so (bench/screenshotmemory.sh). glibc's own starting
    // threshold, held fixed, keeps it within a megabyte of where it was after the first. What
    // it costs: a large block's pages are touched afresh each time, about 1 ms of a 4000 x 3000
    // photograph's 30 ms preview decode; a single heap for all threads (M_ARENA_MAX) cost
    // nothing there but still let the program grow by up to 4 MiB. Another C library's
    // allocator is left as it is.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// --- Qt's platform (qtplatform.h) ------------------------------------------------------------

void ChooseQtPlatform()
{
    // The platforms linked into the program with a Qt linked in: the disc's browser carries
    // X11's alone (Wayland desktops run it through Xwayland). A program on the system's Qt has
    // none linked in, and takes whatever platform that Qt would choose.
    QList<QByteArray> linked;
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
        const QJsonObject meta = plugin.metaData();
        if (!meta.value(QLatin1String("IID"))
                 .toString()
                 .startsWith(QLatin1String("org.qt-project.Qt.QPA.QPlatformIntegrationFactory")))
            continue;
        const QJsonArray keys =
            meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
        for (const auto& key : keys)
            linked << key.toString().toLatin1();
    }
    if (linked.isEmpty()) return;
    // Of the platforms QT_QPA_PLATFORM names ("wayland;xcb", "xcb:nomitshm": each with its
    // options after a colon), the first linked in; else the first linked in: a desktop that
    // asks for Wayland by name would otherwise end the program before its window.
    const QList<QByteArray> asked = qgetenv("QT_QPA_PLATFORM").split(';');
    for (const QByteArray& entry : asked)
        if (linked.contains(entry.split(':').first())) {
            qputenv("QT_QPA_PLATFORM", entry);
            return;
        }
    qputenv("QT_QPA_PLATFORM", linked.first());
}

} // namespace platform
