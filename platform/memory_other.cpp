#include "platform/memory.h"

namespace platform {

// Other C libraries' allocators are left as they are.
void ReturnLargeBlocksWhenFreed() {}

} // namespace platform
