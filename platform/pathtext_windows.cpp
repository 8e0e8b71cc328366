#include "platform/pathtext.h"

#include <QDir>

namespace platform {

QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdWString(path.native());
}

std::filesystem::path PathOfText(const QString& text)
{
    // Qt's dialogs answer with "/"; the system's own separator is what a path of it holds.
    return std::filesystem::path(QDir::toNativeSeparators(text).toStdWString());
}

} // namespace platform
