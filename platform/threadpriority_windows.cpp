/*
 * Lowers the calling thread's Windows priority: niceness above 10 gives the lowest priority, and
 * any other niceness gives below normal.
 */
#include "platform/threadpriority.h"

#include <windows.h>

namespace platform {

void LowerThisThreadsPriority(int nice)
{
    ::SetThreadPriority(::GetCurrentThread(),
                        nice > 10 ? THREAD_PRIORITY_LOWEST : THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace platform
