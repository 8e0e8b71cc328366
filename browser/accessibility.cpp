/*
 * Gives Qt's accessibility layer interfaces for widgets it cannot describe on its own. Factory is
 * installed once by InstallAccessibility and is asked about each object: the two window classes
 * become plain windows, the list grid becomes a ListInterface, and any ClickableControl becomes a
 * ControlInterface. A ControlInterface reads its role, name, state callbacks and press action from
 * the control's AccessibleControl. ListInterface creates an ItemInterface for a row only when that
 * row is first asked for, registers it with Qt, and deletes them all when it goes.
 * TellCheckedChanged pushes a change out; the rest is read when a screen reader asks.
 */
#include "browser/accessibility.h"

#include "browser/listgridwidget.h"
#include "browser/mainlayout.h"
#include "browser/widgets.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

namespace browser {

namespace {

// Null for any widget that is not a ClickableControl, which makes Factory fall through to Qt's own
// interfaces.
const AccessibleControl* ControlOf(QWidget* w)
{
    const auto* control = qobject_cast<ClickableControl*>(w);
    return control ? &control->Accessible() : nullptr;
}

// A label or a picture of the window: a button, a link, a text or a picture, as its owner
// says; a read-only text also offers its words one by one.
class ControlInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    ControlInterface(QWidget* w, const AccessibleControl& control)
        : QAccessibleWidget(w, control.role), control_(control)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The text interface is offered only for EditableText controls; for every other type, or a
        // non-text control, the base widget's answer is used.
        if (type == QAccessible::TextInterface && IsText())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::Role role() const override
    {
        // NoRole marks a decoration; it is reported as Graphic, while state() marks it invisible.
        return control_.role == QAccessible::NoRole ? QAccessible::Graphic : control_.role;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // An explicit name wins; otherwise a ClickLabel's own text is used, and it is empty
            // for any other widget.
            return control_.name.isEmpty() ? Caption() : control_.name;
        case QAccessible::Value:
            // Only text controls also expose their caption as a value, so the words are there both
            // as the name and as the content.
            return IsText() ? Caption() : QString();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Decorations, and sub-items without a caption, are nothing a user can meet.
        if (control_.role == QAccessible::NoRole ||
            (control_.role == QAccessible::Button && text(QAccessible::Name).isEmpty()))
            s.invisible = true;
        // busy and checked are optional callbacks; each flag is read only when the control
        // supplies one, and checkable is set only for controls that have a checked callback.
        if (control_.busy) s.busy = control_.busy();
        if (control_.checked) {
            s.checkable = true;
            s.checked = control_.checked();
        }
        // Text controls are advertised as read-only multi-line text, which matches the editing
        // methods below that do nothing.
        if (IsText()) {
            s.readOnly = true;
            s.multiLine = true;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        // A control without a press callback offers no actions; doAction checks the callback
        // again, since a client may send the name anyway.
        return control_.press ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && control_.press) control_.press();
    }

    // The text of a read-only text: no cursor to move, nothing to select.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // Offsets index the caption as a QString: start 2 and end 5 on "Hello" give "llo".
    QString text(int start, int end) const override { return Caption().mid(start, end - start); }
    int characterCount() const override { return int(Caption().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    // EditableText is the role that marks a read-only text here; it drives the text interface, the
    // Value text and the read-only state.
    bool IsText() const { return control_.role == QAccessible::EditableText; }
    QString Caption() const
    {
        // Only ClickLabel widgets carry a caption; any other control has an empty one, so its name
        // must come from AccessibleControl.
        const auto* label = qobject_cast<const ClickLabel*>(object());
        return label ? label->text() : QString();
    }

    const AccessibleControl& control_; // the widget's, which outlives this
};

class ListInterface;

// One title of the list, whether or not one of the 25 slots shows it.
class ItemInterface : public QAccessibleInterface
{
public:
    // Holds a row number, not a title: the text is fetched from the list each time, so it follows
    // whatever that row holds now.
    ItemInterface(ListGridWidget* list, int row) : list_(list), row_(row) {}

    // Becomes invalid when the list widget is destroyed, which nulls the QPointer, or when its
    // item count drops to row_ or fewer.
    bool isValid() const override { return list_ && row_ < list_->ItemCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        // The parent is the list's own interface from the factory, so the tree reads list, then
        // item.
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        // Only the name is answered; every other text, and any text of an invalid item, is empty.
        if (t != QAccessible::Name || !isValid()) return {};
        return Text(list_->Cell(row_));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return list_ ? list_->SlotRectOfRow(row_) : QRect(); }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = s.focusable = true;
        // Only the list's current row is selected and active, and it is focused only while the
        // list widget itself has focus.
        if (row_ == list_->Row()) {
            s.selected = true;
            s.focused = list_->hasFocus();
            s.active = true;
        }
        // SlotRectOfRow is empty for a row that is not in a shown slot, and that emptiness is what
        // marks the item offscreen.
        s.offscreen = list_->SlotRectOfRow(row_).isEmpty();
        return s;
    }

private:
    QPointer<ListGridWidget> list_;
    int row_;
};

// The list's grid: a list of every title of the category it shows.
class ListInterface : public QAccessibleWidget
{
public:
    explicit ListInterface(ListGridWidget* list) : QAccessibleWidget(list, QAccessible::List) {}
    // Deletes the item interfaces this list registered; slots still holding 0 were never created.
    ~ListInterface() override
    {
        for (QAccessible::Id id : items_)
            if (id) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return List()->ItemCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) return nullptr;
        // Grows the id table on demand: asking for index 7 with 3 entries resizes it to 8, leaves
        // zeros at 3 to 6 unregistered, and registers an item for 7 only.
        if (size_t(index) >= items_.size()) items_.resize(size_t(index) + 1, 0);
        QAccessible::Id& id = items_[size_t(index)];
        if (!id) id = QAccessible::registerAccessibleInterface(new ItemInterface(List(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only interfaces handed out by child() are found; any other interface yields -1.
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        for (size_t k = 0; k < items_.size(); ++k)
            if (items_[k] == id) return int(k);
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        // Focus goes to the current row's item only while the list holds focus; child() returns
        // null when Row() is out of range.
        return List()->hasFocus() ? child(List()->Row()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Only rows in visible slots can be hit: with TopRow() at 40, rows 40 to 40 + kVisibleRows
        // - 1 are tested, and any row past the last item is skipped.
        for (int k = 0; k < ListGrid::kVisibleRows; ++k) {
            const int row = List()->TopRow() + k;
            if (row < childCount() && List()->SlotRectOfRow(row).contains(x, y)) return child(row);
        }
        return nullptr;
    }

private:
    using ListGrid = listmodel::ListGrid;
    ListGridWidget* List() const { return static_cast<ListGridWidget*>(widget()); }

    mutable std::vector<QAccessible::Id> items_; // by row; 0 where never asked for
};

// Checked in order: the two window classes by name, then the list grid, then clickable controls.
// Returning null leaves the object to Qt's own interfaces.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // The two windows are plain widgets without a frame, which Qt would take for panes.
    if (className == QLatin1String("browser::TForm1") ||
        className == QLatin1String("viewer::TForm2"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (auto* list = qobject_cast<ListGridWidget*>(object)) return new ListInterface(list);
    auto* w = qobject_cast<QWidget*>(object);
    if (const AccessibleControl* control = w ? ControlOf(w) : nullptr)
        return new ControlInterface(w, *control);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    // A function-local static is initialised once, even with concurrent callers, so the factory is
    // installed only on the first call.
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    (void)installed;
}

void TellCheckedChanged(QWidget* control)
{
    // Only the checked flag is set, naming which state changed; the reader then asks the interface
    // for the new value.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace browser
