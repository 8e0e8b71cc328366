#pragma once
// Lowering the calling thread below the window's: the disc worker's threads read and decode
// pictures ahead, and when both want a core, a key press and its paint must go first. In the
// desktop library's source for each system (desktop_posix.cpp, desktop_windows.cpp).

namespace platform {

// Gives the calling thread alone, not the whole program, the POSIX niceness `nice`, or on
// Windows the priority below normal, which is what niceness 1 to 10 comes to there.
void LowerThisThreadsPriority(int nice);

} // namespace platform
