/*
 * Converts a POSIX path's raw bytes to Qt text and back through QFile's file-name encoding, used
 * both ways.
 */
#include "platform/pathtext.h"

#include <QByteArray>
#include <QFile>

namespace platform {

QString PathText(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path PathOfText(const QString& text)
{
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

} // namespace platform
