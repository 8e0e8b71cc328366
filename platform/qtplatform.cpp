#include "platform/qtplatform.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QVersionNumber>
#include <QtGlobal>
#include <algorithm>

namespace platform {

namespace {

// What every platform plugin since Qt 5.3 says it implements.
constexpr char16_t kPlatformInterface[] =
    u"org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3";

} // namespace

QStringList PlatformNames(const QString& qpaPlatform, const QString& sessionType)
{
    QStringList names;
    for (const QString& entry : qpaPlatform.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (!name.isEmpty()) names << name;
    }
    if (!names.isEmpty()) return names;
    if (sessionType.compare(u"wayland", Qt::CaseInsensitive) == 0) return {"wayland", "xcb"};
    return {"xcb"};
}

QStringList PlatformPluginFolders(const QString& platformPluginPath, const QString& pluginPath)
{
    QStringList folders;
    if (!platformPluginPath.isEmpty()) folders << platformPluginPath;
    for (const QString& folder : pluginPath.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders << folder + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

bool FindsPlatformPlugin(const QStringList& names, const QStringList& folders)
{
    // The Qt this process has loaded, which need not be the one it was built with.
    const QVersionNumber running = QLibraryInfo::version();
    const int runningCode =
        QT_VERSION_CHECK(running.majorVersion(), running.minorVersion(), running.microVersion());
    for (const QString& folder : folders) {
        const QDir dir(folder);
        QStringList files = dir.entryList({"*.so"}, QDir::Files);
        // Plugins are named for what they provide (libqxcb.so): those are asked first, so that
        // usually one file is read, not every plugin's.
        std::stable_partition(files.begin(), files.end(), [&names](const QString& file) {
            return std::any_of(names.begin(), names.end(), [&file](const QString& name) {
                return file.contains(name, Qt::CaseInsensitive);
            });
        });
        for (const QString& file : files) {
            const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData();
            // A plugin of a later Qt, or one for another kind of plugin, is passed by as Qt
            // passes it by.
            if (meta.value(u"IID").toString() != kPlatformInterface) continue;
            const int version = meta.value(u"version").toInt();
            if ((version >> 16) != running.majorVersion() || version > runningCode) continue;
            for (const auto key : meta.value(u"MetaData").toObject().value(u"Keys").toArray())
                for (const QString& name : names)
                    if (key.toString().compare(name, Qt::CaseInsensitive) == 0) return true;
        }
    }
    return false;
}

bool QtCanShowWindows()
{
    return FindsPlatformPlugin(
        PlatformNames(qEnvironmentVariable("QT_QPA_PLATFORM"),
                      qEnvironmentVariable("XDG_SESSION_TYPE")),
        PlatformPluginFolders(qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"),
                              qEnvironmentVariable("QT_PLUGIN_PATH")));
}

} // namespace platform
