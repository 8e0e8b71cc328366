#include "browser/listgridwidget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>

namespace browser {

namespace {

listmodel::ListGrid::Key KeyOf(int qtKey)
{
    using Key = listmodel::ListGrid::Key;
    switch (qtKey) {
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Down:
        return Key::Down;
    case Qt::Key_PageUp:
        return Key::PageUp;
    case Qt::Key_PageDown:
        return Key::PageDown;
    case Qt::Key_Home:
        return Key::Home;
    case Qt::Key_End:
        return Key::End;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    default:
        return Key::Other;
    }
}

} // namespace

ListGridWidget::ListGridWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ListGridWidget::SetEvents(listmodel::ListGrid::Events events)
{
    // The bar follows the model at the two moments it can change: a new row count and a
    // moved window, each before the window's own handler runs.
    auto topLeft = std::move(events.onTopLeftChanged);
    events.onTopLeftChanged = [this, topLeft = std::move(topLeft)] {
        SyncScrollBar();
        if (topLeft) topLeft();
    };
    auto rowCount = std::move(events.onRowCountChanged);
    events.onRowCountChanged = [this, rowCount = std::move(rowCount)] {
        SyncScrollBar();
        if (rowCount) rowCount();
    };
    model_.SetEvents(std::move(events));
}

void ListGridWidget::SetRowCount(int count)
{
    items_ = std::max(count, 0);
    ++fills_;
    model_.SetRowCount(count);
}

QRect ListGridWidget::SlotRectOfRow(int row) const
{
    const int slot = row - model_.TopRow();
    if (row >= items_ || slot < 0 || size_t(slot) >= slots_.size()) return {};
    const QWidget* label = slots_[size_t(slot)];
    return {label->mapToGlobal(QPoint(0, 0)), label->size()};
}

void ListGridWidget::AnnounceCurrent()
{
    // Told once the action that moved the row is over: a new list is filled through moves of
    // the old one, which are no news to the listener. (Not only while a screen reader is
    // active: Qt then sends the events nowhere, and a move costs one more timer.)
    if (announcing_) return;
    announcing_ = true;
    QTimer::singleShot(0, this, [this] {
        announcing_ = false;
        Announce();
    });
}

void ListGridWidget::Announce()
{
    if (items_ == 0) return;
    const std::pair now(model_.Row(), fills_);
    if (now == announced_) return;
    announced_ = now;
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(now.first);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(now.first);
        QAccessible::updateAccessibility(&focus);
    }
}

void ListGridWidget::LinkScrollBar(QScrollBar* bar)
{
    bar_ = bar;
    // The bar moves the window only; the current row stays where it is.
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != model_.TopRow()) Guarded([&] { model_.ScrollTo(value); });
    });
    SyncScrollBar();
}

void ListGridWidget::SyncScrollBar()
{
    if (!bar_) return;
    const QSignalBlocker block(bar_);
    bar_->setRange(0, model_.ScrollMaximum());
    bar_->setPageStep(listmodel::ListGrid::kVisibleRows);
    bar_->setValue(model_.TopRow());
    bar_->setVisible(model_.ScrollBarVisible());
}

void ListGridWidget::keyPressEvent(QKeyEvent* event)
{
    const auto key = KeyOf(event->key());
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    Guarded([&] { model_.PressKey(key, ctrl); });
    AnnounceCurrent();
    event->accept();
}

void ListGridWidget::wheelEvent(QWheelEvent* event)
{
    TakeWheel(event);
}

void ListGridWidget::TakeWheel(QWheelEvent* event)
{
    // Qt counts a turn away from the user as positive; the grid's notches count towards.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ -= notches * 120;
    if (notches != 0) {
        Guarded([&] { model_.Wheel(-notches); });
        AnnounceCurrent();
    }
    event->accept();
}

void ListGridWidget::Guarded(const std::function<void()>& action)
{
    if (guard_)
        guard_(action);
    else
        action();
}

} // namespace browser
