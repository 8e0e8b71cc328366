#pragma once
// The window's menu: seven sections down the left, each with up to four sub-items on the bar
// above the list, their captions read from the disc's menu file. Everything the window,
// disccheck and the tests know of the menu's structure is this one table; what differs from
// one section or sub-item to another is a column, not a special case in code.

#include "catalogue/categories.h"

#include <array>
#include <string_view>

namespace catalogue::menu {

inline constexpr int kSectionCount = 7;
inline constexpr int kSubItemCount = 4;

// The preview's two scaling switches, as a sub-item click leaves them.
enum class Scaling {
    Keep,    // as they are
    Neither, // neither Stretch nor Proportional: the picture at its own size
    Both,    // both: the picture scaled to fit, up or down
};

// What a click on a sub-item does, in this order: the switches, the layout, the category, the
// notice's text, then either the folder or the list.
struct SubItem
{
    Scaling scaling = Scaling::Keep;
    // The category the list then shows; 0: the one shown stays.
    int category = 0;
    // The list across the whole width, without preview and description.
    bool wideList = false;
    // Opens this disc folder in the file manager instead: the layout, the list and the bar's
    // underline stay as they are.
    std::string_view opensFolder = {};
    // The notice shown where an item has no preview, in place of the usual one; hidden where
    // the category has nothing to show there.
    std::string_view noPictureCaption = {};
    bool hidesNoPictureNotice = false;
    // The preview is emptied, so that the next item loads its picture even from the same path.
    bool clearsPreview = false;
};

struct Section
{
    // Lines of the menu file, from 1: the section's caption, and the first sub-item caption.
    int captionLine;
    int firstSubItemLine;
    // Sub-item captions read from the menu file; the others are emptied. Of those read, the
    // ones past captionsShown are emptied again once the bar is laid out, so that they keep
    // their width but show nothing.
    int captionsRead;
    int captionsShown;
    // A press selects this category, then clicks this sub-item (from 1).
    int category;
    int defaultSubItem;
    // The manuals' about text shows under the sections.
    bool showsAboutManual;
    std::array<SubItem, kSubItemCount> subItems;
};

// The lines of section s (from 1) in the menu file: its caption, four sub-item captions and
// one the window does not show.
constexpr int CaptionLine(int section)
{
    return 6 * (section - 1) + 1;
}

// clang-format off
inline constexpr std::array<Section, kSectionCount> kSections = {{
    {.captionLine = CaptionLine(1), .firstSubItemLine = CaptionLine(1) + 1,
     .captionsRead = 4, .captionsShown = 4, .category = 1, .defaultSubItem = 1,
     .showsAboutManual = false,
     .subItems = {{{.scaling = Scaling::Neither, .category = 1},
                   {.category = 2},
                   {.category = 3, .wideList = true},
                   {.category = 3, .clearsPreview = true}}}},
    {.captionLine = CaptionLine(2), .firstSubItemLine = CaptionLine(2) + 1,
     .captionsRead = 4, .captionsShown = 4, .category = 4, .defaultSubItem = 1,
     .showsAboutManual = false,
     .subItems = {{{.scaling = Scaling::Both, .category = 4, .noPictureCaption = "Нет изображения"},
                   {.category = 5, .noPictureCaption = "Нет изображения"},
                   {.category = 6},
                   {.category = 7, .wideList = true, .clearsPreview = true}}}},
    {.captionLine = CaptionLine(3), .firstSubItemLine = CaptionLine(3) + 1,
     .captionsRead = 4, .captionsShown = 3, .category = 8, .defaultSubItem = 2,
     .showsAboutManual = false,
     .subItems = {{{.scaling = Scaling::Neither, .opensFolder = kPicturesFolder},
                   {.category = 8},
                   {.category = 9, .wideList = true},
                   {.category = 9, .clearsPreview = true}}}},
    {.captionLine = CaptionLine(4), .firstSubItemLine = CaptionLine(4) + 1,
     .captionsRead = 4, .captionsShown = 4, .category = 10, .defaultSubItem = 2,
     .showsAboutManual = false,
     .subItems = {{{.scaling = Scaling::Neither, .opensFolder = kVideoFolder},
                   {.category = 10},
                   {.category = 11, .wideList = true},
                   {.category = 11, .clearsPreview = true}}}},
    {.captionLine = CaptionLine(5), .firstSubItemLine = CaptionLine(5) + 1,
     .captionsRead = 2, .captionsShown = 2, .category = 12, .defaultSubItem = 1,
     .showsAboutManual = true,
     .subItems = {{{.scaling = Scaling::Neither, .category = 12, .hidesNoPictureNotice = true},
                   {.category = 13},
                   {},
                   {.category = 13, .clearsPreview = true}}}},
    {.captionLine = CaptionLine(6), .firstSubItemLine = CaptionLine(6) + 1,
     .captionsRead = 3, .captionsShown = 3, .category = 14, .defaultSubItem = 1,
     .showsAboutManual = false,
     .subItems = {{{.scaling = Scaling::Neither, .category = 14},
                   {.category = 19},
                   {.category = 15, .wideList = true},
                   {.category = 15, .clearsPreview = true}}}},
    {.captionLine = CaptionLine(7), .firstSubItemLine = CaptionLine(7) + 1,
     .captionsRead = 3, .captionsShown = 3, .category = 16, .defaultSubItem = 1,
     .showsAboutManual = false,
     .subItems = {{{.scaling = Scaling::Neither, .category = 16},
                   {.category = 17},
                   {.category = 18, .wideList = true},
                   {.category = 18, .clearsPreview = true}}}},
}};
// clang-format on

// Section s, from 1.
constexpr const Section& SectionAt(int s)
{
    return kSections[static_cast<size_t>(s - 1)];
}

// Whether the window ever lists category c beside its preview and description: through a
// sub-item whose caption shows that is no wide list (category 1 also after every activation).
// A category listed only as the wide list never shows its items' pictures as meant.
constexpr bool ListedWithDetails(int category)
{
    for (const Section& section : kSections)
        for (int k = 0; k < section.captionsShown; ++k) {
            const SubItem& item = section.subItems[static_cast<size_t>(k)];
            if (item.category == category && !item.wideList) return true;
        }
    return false;
}

} // namespace catalogue::menu
