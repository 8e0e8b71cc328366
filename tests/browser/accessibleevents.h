#pragma once
// What the window tells screen readers, recorded in place of the desktop's accessibility bus.

#include <QAccessible>
#include <QObject>
#include <QStringList>
#include <vector>

namespace testsupport {

// Records every accessibility event the program sends while it lives, in place of the bus.
// Qt sends them only while a screen reader listens (tests/support/accessibility-bus.sh).
class AccessibleEvents
{
public:
    struct Event
    {
        QAccessible::Event type;
        QObject* object;
        int child;
        QString inserted; // of a text's change, the text it now holds there
    };

    AccessibleEvents()
    {
        Recorded().clear();
        previous_ = QAccessible::installUpdateHandler(&Record);
    }
    ~AccessibleEvents() { QAccessible::installUpdateHandler(previous_); }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    // The child of the last event of `type` sent for `object`; -2 when there was none.
    int LastChild(QAccessible::Event type, const QObject* object) const
    {
        for (auto e = Recorded().rbegin(); e != Recorded().rend(); ++e)
            if (e->type == type && e->object == object) return e->child;
        return -2;
    }
    int Count(QAccessible::Event type, const QObject* object) const
    {
        int n = 0;
        for (const Event& e : Recorded())
            n += e.type == type && e.object == object;
        return n;
    }
    // The children named by each event of `type` sent for `object`, in order.
    QList<int> Children(QAccessible::Event type, const QObject* object) const
    {
        QList<int> children;
        for (const Event& e : Recorded())
            if (e.type == type && e.object == object) children << e.child;
        return children;
    }
    // The texts that `object` was told to hold, each change's new text, in order.
    QStringList TextsTold(const QObject* object) const
    {
        QStringList texts;
        for (const Event& e : Recorded())
            if (e.type == QAccessible::TextUpdated && e.object == object) texts << e.inserted;
        return texts;
    }

private:
    static std::vector<Event>& Recorded()
    {
        static std::vector<Event> events;
        return events;
    }
    static void Record(QAccessibleEvent* event)
    {
        QString inserted;
        if (event->type() == QAccessible::TextUpdated)
            inserted = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        Recorded().push_back({event->type(), event->object(), event->child(), inserted});
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace testsupport
