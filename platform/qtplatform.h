#pragma once
// Which of Qt's platforms the program asks for, before the application object is made.

namespace platform {

// The program on the system's Qt takes whatever platform that Qt would choose. The disc's
// browser carries Qt's X11 platform alone (Wayland desktops run it through Xwayland), so it
// keeps only that one of the platforms QT_QPA_PLATFORM names, or names it when there is none:
// a desktop that asks for Wayland by name would otherwise end the program before its window.
void ChooseQtPlatform();

} // namespace platform
