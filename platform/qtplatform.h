#pragma once
// Which of Qt's platforms the program asks for, before the application object is made.

namespace platform {

// The program on the system's Qt takes whatever platform that Qt would choose. A program with
// Qt linked in carries the platforms linked with it alone (the disc's browser X11's: Wayland
// desktops run it through Xwayland), so it keeps only those of the platforms QT_QPA_PLATFORM
// names, or names the first when there are none: a desktop that asks for Wayland by name would
// otherwise end the program before its window. Windows has one platform, which Qt takes.
void ChooseQtPlatform();

} // namespace platform
