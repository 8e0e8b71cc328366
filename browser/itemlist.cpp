/*
 * Keeps the 25 title slots in step with a zero-width grid: the grid's top row decides which titles
 * the slots show, and a click, a key or a moved window decides the chosen slot. Every grid event
 * and slot click runs inside the window's guard and ends in SelectSlot, which records the slot and
 * asks the window to show its item. The window then calls MarkSelectedSlot to colour that slot and
 * move the grid's row onto it. FillCategoryList rebuilds the cells for the window's current
 * category and chooses a slot again.
 */
#include "browser/itemlist.h"

#include "browser/listgridwidget.h"
#include "browser/widgets.h"
#include "catalogue/catalogue.h"

namespace browser {

ItemList::ItemList(const ListControls& controls, const catalogue::Catalogue& catalogue,
                   std::function<int()> category, Events events)
    : c_(controls), catalogue_(catalogue), category_(std::move(category)),
      events_(std::move(events))
{
    auto* grid = c_.bsSkinStringGrid1;
    // An error inside the grid's events ends the whole action that moved the grid, as it
    // would without the nesting; the action's outermost handler reports it.
    grid->SetGuard(events_.guard);
    listmodel::ListGrid::Events gridEvents;
    gridEvents.onClick = [this] { bsSkinStringGrid1Click(); };
    gridEvents.onTopLeftChanged = [this] { bsSkinStringGrid1TopLeftChanged(); };
    gridEvents.onKeyDown = [this](listmodel::ListGrid::Key key, bool) {
        bsSkinStringGrid1KeyDown(key);
    };
    grid->SetEvents(std::move(gridEvents));

    for (int k = 0; k < kListSlots; ++k) {
        // Slots count from 1 in every handler, so the array index k becomes k + 1.
        QObject::connect(c_.Label[k], &ClickLabel::clicked, grid,
                         [this, k] { events_.guard([this, k] { LabelClick(k + 1); }); });
        QObject::connect(c_.Label[k], &ClickLabel::doubleClicked, grid,
                         [this, k] { events_.guard([this, k] { LabelDblClick(k + 1); }); });
    }
}

int ItemList::SelectedItem() const
{
    // Grid rows count from 0 and slots from 1: top row 10 with slot 3 gives item 13, which is grid
    // row 12.
    return c_.bsSkinStringGrid1->TopRow() + selectedSlot_;
}

int ItemList::CurrentRowItem() const
{
    return c_.bsSkinStringGrid1->Row() + 1;
}

void ItemList::NarrowGrid()
{
    // Nothing of the grid shows; it keeps the focus and the keys.
    c_.bsSkinStringGrid1->resize(0, c_.bsSkinStringGrid1->height());
}

void ItemList::ShowListWindow()
{
    const int top = c_.bsSkinStringGrid1->TopRow();
    for (int k = 0; k < kListSlots; ++k)
        c_.Label[k]->SetCaption(Text(c_.bsSkinStringGrid1->Cell(top + k)));
}

void ItemList::FillCategoryList()
{
    auto* grid = c_.bsSkinStringGrid1;
    grid->SetRow(0);
    grid->ClearCells();
    const int category = category_();
    // An out-of-range category leaves the grid emptied at row 0, with no titles shown and no slot
    // chosen.
    if (category < 1 || category > catalogue::kCategoryCount) return;
    grid->SetRowCount(catalogue_.CategoryItemCount(category));
    SetGridTitles(category);
    ShowListWindow();
    // Chooses the slot of the current row, set to 0 above, when that row is in sight.
    bsSkinStringGrid1Click();
}

void ItemList::SetGridTitles(int category)
{
    const int n = catalogue_.CategoryItemCount(category);
    for (int r = 0; r < n; ++r)
        c_.bsSkinStringGrid1->SetCell(r, std::string(catalogue_.CategoryTitles(category, r + 1)));
}

void ItemList::SetListCursors()
{
    for (auto* l : c_.Label)
        l->setCursor(Qt::PointingHandCursor);
}

void ItemList::ClearListHighlight()
{
    for (auto* l : c_.Label)
        l->SetFontColour(colours::kSlot);
    for (auto* l : c_.Label)
        l->SetBold(false);
}

void ItemList::SelectSlot(int slot)
{
    selectedSlot_ = slot;
    events_.showItem();
    c_.Label[slot - 1]->SetBold(true);
}

bool ItemList::SlotShowsAnItem(int slot) const
{
    // With 30 items and top row 10, slots 1 to 20 show items and slot 21 shows blank space.
    return c_.bsSkinStringGrid1->TopRow() + slot <= catalogue_.CategoryItemCount(category_());
}

void ItemList::LabelClick(int slot)
{
    // A click on blank space below the last title changes nothing: there is no item there to
    // select, mark or open later.
    if (SlotShowsAnItem(slot)) SelectSlot(slot);
}

void ItemList::LabelDblClick(int slot)
{
    if (SlotShowsAnItem(slot)) events_.openItem();
}

int ItemList::SlotOfRow() const
{
    // Row 12 under top row 10 is slot 3; a row above the window or below slot 25 gives 0.
    const int k = c_.bsSkinStringGrid1->Row() - c_.bsSkinStringGrid1->TopRow() + 1;
    return k >= 1 && k <= kListSlots ? k : 0;
}

void ItemList::bsSkinStringGrid1Click()
{
    if (const int k = SlotOfRow()) SelectSlot(k);
}

void ItemList::bsSkinStringGrid1TopLeftChanged()
{
    ShowListWindow();
    // When the current row scrolls out of sight, no slot stays marked.
    if (const int k = SlotOfRow())
        SelectSlot(k);
    else
        ClearListHighlight();
}

void ItemList::bsSkinStringGrid1KeyDown(listmodel::ListGrid::Key key)
{
    if (key != listmodel::ListGrid::Key::Enter) return;
    // Enter opens the row's item through the same blank-slot check as a double click.
    if (const int k = SlotOfRow()) LabelDblClick(k);
}

void ItemList::MarkSelectedSlot()
{
    ClearListHighlight();
    // Needs a chosen slot: selectedSlot_ is 0 until the first selection.
    ClickLabel* slot = c_.Label[selectedSlot_ - 1];
    slot->SetFontColour(colours::kAmber);
    slot->SetBold(true);
    // Slot 3 under top row 10 sets row 12, so CurrentRowItem then equals SelectedItem.
    c_.bsSkinStringGrid1->SetRow(c_.bsSkinStringGrid1->TopRow() + selectedSlot_ - 1);
    c_.bsSkinStringGrid1->AnnounceCurrent();
}

void ItemList::SetWide(bool wide)
{
    c_.Shape1->resize(wide ? 604 : 296, c_.Shape1->height());
    // The grid stays at zero width in either layout, as NarrowGrid leaves it.
    c_.bsSkinStringGrid1->resize(0, c_.bsSkinStringGrid1->height());
}

void ItemList::TakeFocus()
{
    c_.bsSkinStringGrid1->setEnabled(true);
    c_.bsSkinStringGrid1->setFocus();
}

} // namespace browser
