#pragma once
// The window as a screen reader meets it, through Qt's accessibility (AT-SPI on Linux). The
// window paints its own controls, so Qt cannot tell what they are: each says it through its
// AccessibleControl, and the list's grid, which shows only 25 titles at a time, offers all of
// its category's titles as the items of one list.

class QWidget;

namespace browser {

// Teaches Qt the window's own kinds of control; once per process, before the first is shown.
void InstallAccessibility();

// Tells a screen reader that `control` was switched on or off.
void TellCheckedChanged(QWidget* control);

} // namespace browser
