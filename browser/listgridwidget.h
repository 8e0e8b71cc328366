#pragma once
// The list's grid as a widget: zero pixels wide, it holds the keyboard focus and turns keys and
// wheel notches into moves of its scroll model, and keeps the list's scroll bar in step.

#include "listmodel/listgrid.h"

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QScrollBar;
class QWheelEvent;

namespace browser {

class ListGridWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ListGridWidget(QWidget* parent);

    // The events the window handles; the widget keeps the scroll bar in step before each.
    void SetEvents(listmodel::ListGrid::Events events);
    // Runs what a key, a wheel notch or the scroll bar set off; what the window's handlers
    // throw must end there, not in Qt's event loop.
    using Guard = std::function<void(const std::function<void()>&)>;
    void SetGuard(Guard guard) { guard_ = std::move(guard); }
    void LinkScrollBar(QScrollBar* bar);

    int Row() const { return model_.Row(); }
    int TopRow() const { return model_.TopRow(); }
    void SetRow(int row) { model_.SetRow(row); }
    // `count` items: an empty category still has the one blank row every grid has.
    void SetRowCount(int count);
    const std::string& Cell(int row) const { return model_.Cell(row); }
    void SetCell(int row, std::string text) { model_.SetCell(row, std::move(text)); }
    void ClearCells() { model_.ClearCells(); }

    // What a screen reader meets: the items (not the blank row of an empty list), and where
    // on the screen the slot showing a row is (empty when none shows it).
    int ItemCount() const { return items_; }
    void LinkSlots(std::vector<QWidget*> labels) { slots_ = std::move(labels); }
    QRect SlotRectOfRow(int row) const;
    // Tells a screen reader which item is current, once for each new row or new list, when
    // the event loop runs again.
    void AnnounceCurrent();

    // A wheel turn anywhere over the window.
    void TakeWheel(QWheelEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SyncScrollBar();
    void Announce();

    void Guarded(const std::function<void()>& action);

    listmodel::ListGrid model_;
    Guard guard_;
    QScrollBar* bar_ = nullptr;
    int wheelRemainder_ = 0; // eighths of a degree not yet a whole notch
    int items_ = 0;
    std::vector<QWidget*> slots_;
    int fills_ = 0;                         // lists shown so far
    std::pair<int, int> announced_{-1, -1}; // the row and the list last announced
    bool announcing_ = false;
};

} // namespace browser
