#pragma once
// How the program's memory goes back to the system: one header, a source per C library.

namespace platform {

// From now on every large block (a file read whole, a picture decoded) goes back to the system
// as soon as it is freed, whichever thread freed it. Called first thing in main().
void ReturnLargeBlocksWhenFreed();

} // namespace platform
