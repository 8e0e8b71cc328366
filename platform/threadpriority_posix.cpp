#include "platform/threadpriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

void LowerThisThreadsPriority(int nice)
{
    // On Linux a thread's own id names that thread alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

} // namespace platform
