#pragma once
// How the program's memory goes back to the system (desktop_posix.cpp, desktop_windows.cpp).

namespace platform {

// From now on every large block (a file read whole, a picture decoded) goes back to the system
// as soon as it is freed, whichever thread freed it. Called first thing in main().
void ReturnLargeBlocksWhenFreed();

} // namespace platform
