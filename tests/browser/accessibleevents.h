#pragma once
// What the window tells screen readers, recorded in place of the desktop's accessibility bus.

#include <QAccessible>
#include <QObject>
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

private:
    static std::vector<Event>& Recorded()
    {
        static std::vector<Event> events;
        return events;
    }
    static void Record(QAccessibleEvent* event)
    {
        Recorded().push_back({event->type(), event->object(), event->child()});
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace testsupport
