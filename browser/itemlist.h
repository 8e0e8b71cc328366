#pragma once
// The list of titles: the 25 slots that show a window of the category's titles, the grid that
// holds the current row and takes the keys, and the mark on the chosen slot. Choosing and
// opening an item are the window's; the list says when.

#include "browser/mainlayout.h"
#include "listmodel/listgrid.h"

#include <functional>

namespace catalogue {
class Catalogue;
}

namespace browser {

class ItemList
{
public:
    struct Events
    {
        std::function<void()> showItem; // the chosen slot changed: show its item
        std::function<void()> openItem; // open the chosen item
        // Runs what a click, key or wheel notch sets off; what it throws ends there.
        std::function<void(const std::function<void()>&)> guard;
    };
    // `category` tells which category the window shows.
    ItemList(const ListControls& controls, const catalogue::Catalogue& catalogue,
             std::function<int()> category, Events events);

    // The slot (1..25) of the chosen item, 0 before the first.
    int SelectedSlot() const { return selectedSlot_; }
    // The chosen item's number in its category (from 1): the grid's window plus the slot.
    int SelectedItem() const;
    // The item of the grid's current row (from 1).
    int CurrentRowItem() const;

    // The grid at no width, as every activation leaves it.
    void NarrowGrid();
    void FillCategoryList();
    void ShowListWindow();
    void SetListCursors();
    void ClearListHighlight();
    // The closing steps of showing an item: the mark on its slot, the grid's row set to it.
    void MarkSelectedSlot();
    // The list across the whole width, or beside the details.
    void SetWide(bool wide);
    // Gives the keyboard to the list.
    void TakeFocus();

    void LabelClick(int slot);
    void LabelDblClick(int slot);
    void bsSkinStringGrid1Click();
    void bsSkinStringGrid1TopLeftChanged();
    void bsSkinStringGrid1KeyDown(listmodel::ListGrid::Key key);

private:
    void SelectSlot(int slot);
    bool SlotShowsAnItem(int slot) const;
    // The slot (1..25) that shows the grid's current row; 0 when the row is out of sight.
    int SlotOfRow() const;
    // The grid's cells: the titles of `category`.
    void SetGridTitles(int category);

    ListControls c_;
    const catalogue::Catalogue& catalogue_;
    std::function<int()> category_;
    Events events_;
    int selectedSlot_ = 0;
};

} // namespace browser
