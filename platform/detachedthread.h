#pragma once
// A thread that nobody waits for: the work of a drive that may never answer.

#include <functional>

namespace platform {

// Runs `work` on a thread of its own, let go (detached) before the work can start, so that it
// never ends before it is let go. Letting go of a thread that has already ended is a race that
// MinGW-w64's threads (winpthreads) do not always win: under load, std::thread::detach() there
// was seen to hang, or to throw "Invalid argument", when the thread's work took no time (a
// folder that is not there).
void RunDetached(std::function<void()> work);

} // namespace platform
