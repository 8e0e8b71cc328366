#pragma once
// The main window's keyboard shortcuts: what the mouse reaches, from the keyboard. The other
// keys are the list's own (Up, Down, Page Up, Page Down, Ctrl+Home and Ctrl+End move in it,
// Enter opens the selected item: listmodel/listgrid.h, mapped from Qt's keys in
// listgridwidget.cpp), and Escape closes the screenshot window (viewer/Unit2Talvern.cpp).
// docs/keyboard.md is the user's table of all of them.

#include <Qt>

namespace browser {

enum class ShortcutAction {
    Section,     // presses section `number` (1..7), as a click on Menu1..Menu7 does
    SubItem,     // clicks sub-item `number` (1..4), ppunkt1..ppunkt4, when it has a caption
    FullPicture, // shows the full-size picture, as a click on the preview does
};

struct Shortcut
{
    QKeyCombination keys;
    ShortcutAction action;
    int number = 0;
};

// clang-format off
inline constexpr Shortcut kShortcuts[] = {
    {.keys = Qt::ALT | Qt::Key_1, .action = ShortcutAction::Section, .number = 1},
    {.keys = Qt::ALT | Qt::Key_2, .action = ShortcutAction::Section, .number = 2},
    {.keys = Qt::ALT | Qt::Key_3, .action = ShortcutAction::Section, .number = 3},
    {.keys = Qt::ALT | Qt::Key_4, .action = ShortcutAction::Section, .number = 4},
    {.keys = Qt::ALT | Qt::Key_5, .action = ShortcutAction::Section, .number = 5},
    {.keys = Qt::ALT | Qt::Key_6, .action = ShortcutAction::Section, .number = 6},
    {.keys = Qt::ALT | Qt::Key_7, .action = ShortcutAction::Section, .number = 7},
    {.keys = Qt::ALT | Qt::Key_Q, .action = ShortcutAction::SubItem, .number = 1},
    {.keys = Qt::ALT | Qt::Key_W, .action = ShortcutAction::SubItem, .number = 2},
    {.keys = Qt::ALT | Qt::Key_E, .action = ShortcutAction::SubItem, .number = 3},
    {.keys = Qt::ALT | Qt::Key_R, .action = ShortcutAction::SubItem, .number = 4},
    {.keys = Qt::Key_Space,       .action = ShortcutAction::FullPicture},
};
// clang-format on

} // namespace browser
