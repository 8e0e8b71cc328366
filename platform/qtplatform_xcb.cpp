#include "platform/qtplatform.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace platform {

void ChooseQtPlatform()
{
    // "wayland;xcb", "xcb:nomitshm": a list of names, each with its options after a colon.
    const QList<QByteArray> asked = qgetenv("QT_QPA_PLATFORM").split(';');
    for (const QByteArray& entry : asked) {
        if (entry == "xcb" || entry.startsWith("xcb:")) {
            qputenv("QT_QPA_PLATFORM", entry);
            return;
        }
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace platform
