// layoutjson OUT_FILE: writes the main window's layout table as JSON, for the end-to-end tests
// to find the controls on the screen where the program puts them. The window where it is
// designed to open and its size; then each control by name: its parent, its place within the
// parent's client area (x, y, width, height) and its top-left corner within the window
// (windowX, windowY). Needs no display: it reads the table, it makes no widgets.

#include "browser/mainlayout.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <map>

namespace {

QJsonObject Geometry(const QRect& place)
{
    return {
        {"x", place.x()}, {"y", place.y()}, {"width", place.width()}, {"height", place.height()}};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: layoutjson OUT_FILE\n");
        return 2;
    }

    // The window's client area first: every control of the table lies in it, or in a control
    // that comes earlier in the table.
    std::map<QString, QPoint> inWindow{{QStringLiteral("client"), browser::kClientPlace.topLeft()}};
    QJsonObject client = Geometry(browser::kClientPlace);
    client.insert("parent", "Form1");
    client.insert("windowX", browser::kClientPlace.x());
    client.insert("windowY", browser::kClientPlace.y());
    QJsonObject controls{{"client", client}};
    for (const browser::Placement& control : browser::LayoutPlacements()) {
        const auto parent = inWindow.find(control.parent);
        if (parent == inWindow.end()) {
            std::fprintf(stderr, "layoutjson: %s lies in %s, which comes later or nowhere\n",
                         qPrintable(control.name), qPrintable(control.parent));
            return 1;
        }
        const QPoint at = parent->second + control.place.topLeft();
        inWindow[control.name] = at;
        QJsonObject entry = Geometry(control.place);
        entry.insert("parent", control.parent);
        entry.insert("windowX", at.x());
        entry.insert("windowY", at.y());
        controls.insert(control.name, entry);
    }

    const QJsonObject layout{
        {"window", Geometry(QRect(browser::kDesignedPlace,
                                  QSize(browser::kWindowWidth, browser::kWindowHeight)))},
        {"controls", controls}};
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray json = QJsonDocument(layout).toJson();
    if (!out.open(QIODevice::WriteOnly) || out.write(json) != json.size() || !out.commit()) {
        std::fprintf(stderr, "layoutjson: cannot write %s: %s\n", argv[1],
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
