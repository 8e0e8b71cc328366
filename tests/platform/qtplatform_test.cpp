// Whether the Qt the program has loaded can show a window, asked of the plugins on this machine
// without loading them: Qt's own plugin folder, folders of copies, and a copy that claims a
// later Qt than the one running.

#include "platform/qtplatform.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::FindsPlatformPlugin;
using platform::PlatformNames;
using platform::PlatformPluginFolders;

TEST(QtPlatformTest, NamesThePluginsQtWillTry)
{
    struct Case
    {
        const char* qpaPlatform;
        const char* sessionType;
        QStringList names;
    };
    const Case cases[] = {
        {"", "", {"xcb"}},
        {"", "x11", {"xcb"}},
        {"", "wayland", {"wayland", "xcb"}},
        {"", "Wayland", {"wayland", "xcb"}},
        {"offscreen", "wayland", {"offscreen"}},
        {"xcb:nograb=1", "", {"xcb"}},
        {"wayland-egl;xcb", "", {"wayland-egl", "xcb"}},
        {";; vnc:size=800x600 ;", "", {"vnc"}},
        {":only-options", "", {"xcb"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformNames(c.qpaPlatform, c.sessionType), c.names)
            << "QT_QPA_PLATFORM=" << c.qpaPlatform << " XDG_SESSION_TYPE=" << c.sessionType;
}

TEST(QtPlatformTest, LooksWhereQtLooks)
{
    const QString own = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    EXPECT_EQ(PlatformPluginFolders("", ""), QStringList{own});
    EXPECT_EQ(PlatformPluginFolders("/a", "/b:/c"),
              (QStringList{"/a", "/b/platforms", "/c/platforms", own}));
}

// A copy of Qt's offscreen platform plugin in a folder of its own, its metadata claiming
// Qt 6.`minor` when `minor` is given.
QString CopyOfOffscreenPlugin(const QTemporaryDir& dir, int minor = -1)
{
    const QString source =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqoffscreen.so";
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = in.readAll();
    if (minor >= 0) {
        // The metadata note: its owner "qt-project!", then a header of format, major and
        // minor version and architecture.
        const qsizetype at = bytes.indexOf(QByteArray("qt-project!", 12));
        if (at < 0) return {};
        bytes[at + 12 + 2] = char(minor);
    }
    const QString copy = dir.filePath("libqoffscreen.so");
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return {};
    return copy;
}

TEST(QtPlatformTest, FindsAPluginThatProvidesTheName)
{
    const QString own = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    if (!QFile::exists(own + "/libqoffscreen.so"))
        GTEST_SKIP() << "no offscreen plugin in " << own.toStdString();
    QTemporaryDir empty, copy, later, notPlugins;
    ASSERT_FALSE(CopyOfOffscreenPlugin(copy).isEmpty());
    ASSERT_FALSE(CopyOfOffscreenPlugin(later, 99).isEmpty());
    // Files named like plugins that are none, and a plugin of another kind.
    QFile text(notPlugins.filePath("libqtext.so"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("offscreen") > 0);
    text.close();
    const QString imagePlugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats/libqjpeg.so";
    if (QFile::exists(imagePlugin)) QFile::copy(imagePlugin, notPlugins.filePath("libqjpeg.so"));

    struct Case
    {
        const char* what;
        QStringList names;
        QStringList folders;
        bool found;
    };
    const Case cases[] = {
        {"Qt's own folder, a name it provides", {"offscreen"}, {own}, true},
        {"Qt's own folder, in another letter case", {"OffScreen"}, {own}, true},
        {"Qt's own folder, the second name", {"no-such-platform", "offscreen"}, {own}, true},
        {"Qt's own folder, a name none provides", {"no-such-platform"}, {own}, false},
        {"no folder", {"offscreen"}, {}, false},
        {"an empty folder", {"offscreen"}, {empty.path()}, false},
        {"a folder that does not exist", {"offscreen"}, {empty.filePath("gone")}, false},
        {"a copy in a folder of its own", {"offscreen"}, {empty.path(), copy.path()}, true},
        {"a copy made for a later Qt", {"offscreen"}, {later.path()}, false},
        {"files that are no platform plugins",
         {"offscreen", "jpg", "jpeg"},
         {notPlugins.path()},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindsPlatformPlugin(c.names, c.folders), c.found) << c.what;
}

} // namespace
