#pragma once
// Whether the Qt this program has loaded can show its window here, asked without showing one:
// the disc's autorun starts the disc's browser on the system's own Qt when the system has one
// that can, and on the Qt the disc carries otherwise.

#include <QString>
#include <QStringList>

namespace platform {

// The platform plugins Qt will try, in its order: those QT_QPA_PLATFORM names ("xcb",
// "wayland;xcb", "xcb:option=value"), else Wayland then X11 in a Wayland session, else X11.
QStringList PlatformNames(const QString& qpaPlatform, const QString& sessionType);

// The folders Qt looks for platform plugins in: QT_QPA_PLATFORM_PLUGIN_PATH, "platforms" in
// each folder of QT_PLUGIN_PATH, and Qt's own plugin folder.
QStringList PlatformPluginFolders(const QString& platformPluginPath, const QString& pluginPath);

// Whether one of `folders` holds a plugin, built for a Qt this one can load, that says it
// provides one of `names`. Plugins are asked for their metadata only, never loaded.
bool FindsPlatformPlugin(const QStringList& names, const QStringList& folders);

// The three above, for this process's environment.
bool QtCanShowWindows();

} // namespace platform
