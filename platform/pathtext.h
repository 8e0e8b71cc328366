#pragma once
// A path of this system as Qt's text and back, for the dialogs and the URLs handed to the
// desktop. On POSIX a path's bytes are decoded as Qt decodes file names; on Windows a path is
// UTF-16 already, and never passes through the ANSI code page. In the desktop library's source
// for each system (desktop_posix.cpp, desktop_windows.cpp).

#include <QString>
#include <filesystem>

namespace platform {

QString PathText(const std::filesystem::path& path);
std::filesystem::path PathOfText(const QString& text);

} // namespace platform
