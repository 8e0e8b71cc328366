#include "platform/discchoice.h"

#include "catalogue/catalogue.h"

#include <QFile>
#include <QFileDialog>
#include <QStorageInfo>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The kernel's own word on a block device: removable media report 1. A partition answers
// through the device it is part of.
bool KernelSaysRemovable(const QByteArray& device)
{
    if (!device.startsWith("/dev/")) return false;
    std::error_code ec;
    const fs::path node = fs::canonical(device.toStdString(), ec);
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

bool Removable(const QStorageInfo& volume)
{
    const QByteArray type = volume.fileSystemType();
    if (type == "iso9660" || type == "udf") return true;
    // udisks mounts what the user plugs in there, whatever the kernel says of the device.
    const QString root = volume.rootPath();
    if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")))
        return true;
    return KernelSaysRemovable(volume.device());
}

} // namespace

std::vector<MountedVolume> MountedVolumes()
{
    std::vector<MountedVolume> volumes;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        volumes.push_back({QFile::encodeName(v.rootPath()).toStdString(), Removable(v)});
    }
    return volumes;
}

std::optional<fs::path> ChooseDisc(const std::vector<MountedVolume>& volumes)
{
    std::vector<fs::path> removable, fixed;
    for (const MountedVolume& v : volumes)
        if (catalogue::HoldsCatalogue(v.root)) (v.removable ? removable : fixed).push_back(v.root);
    // A disc in the drive wins over a copy of one on a fixed volume; two of either are asked
    // about.
    const auto& candidates = removable.empty() ? fixed : removable;
    if (candidates.size() == 1) return candidates.front();
    return std::nullopt;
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
