#include "platform/detachedthread.h"

#include <memory>
#include <mutex>
#include <thread>

namespace platform {

void RunDetached(std::function<void()> work)
{
    // Held until the thread is let go; the thread takes it before its work.
    auto gate = std::make_shared<std::mutex>();
    const std::unique_lock letGo(*gate);
    std::thread([gate, work = std::move(work)] {
        {
            const std::lock_guard detached(*gate);
        }
        work();
    }).detach();
}

} // namespace platform
