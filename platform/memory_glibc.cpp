#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void ReturnLargeBlocksWhenFreed()
{
    // glibc maps a large block apart and unmaps it when freed, but each time one is freed it
    // raises that threshold to the block's size (up to 32 MiB), and the next ones then come
    // from the heap of the thread that asks, which keeps up to twice as much unreturned. The
    // disc worker's threads come and go with the windows, each taking a heap of its own: over
    // a hundred openings of the screenshot window on a 4000 x 3000 photograph the program grew
    // by 13 to 19 MiB and stayed so (bench/screenshotmemory.sh). glibc's own starting
    // threshold, held fixed, keeps it within a megabyte of where it was after the first. What
    // it costs: a large block's pages are touched afresh each time, about 1 ms of a 4000 x 3000
    // photograph's 30 ms preview decode; a single heap for all threads (M_ARENA_MAX) cost
    // nothing there but still let the program grow by up to 4 MiB.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace platform
