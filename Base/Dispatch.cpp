#include "Base/Dispatch.h"

#include <tbb/parallel_for.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Dispatch {

void apply(size_t count, const std::function<void(size_t)>& fn) {
    if (count == 0)
        return;
    if (count == 1) {
        fn(0);
        return;
    }
    // The caller's writes are released to every chunk, and each chunk's writes
    // back to the caller before it returns. TBB already orders all of this,
    // but tools that cannot see inside an uninstrumented libtbb
    // (ThreadSanitizer) see only these edges.
    std::atomic<size_t> finished;
    finished.store(0, std::memory_order_release);
    // Grain 1: each index is a tile or a row, already a sizeable piece of work.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1), [&](const tbb::blocked_range<size_t>& r) {
        (void)finished.load(std::memory_order_acquire);
        for (size_t i = r.begin(); i != r.end(); ++i)
            fn(i);
        finished.fetch_add(r.size(), std::memory_order_release);
    });
    (void)finished.load(std::memory_order_acquire);
}

void applyWatched(size_t count, const std::function<void(size_t)>& fn, const std::function<void(size_t)>& finished) {
    if (count == 0)
        return;
    // Guards done, which the workers raise and this thread reports.
    std::mutex mutex;
    std::condition_variable doneChanged;
    size_t done = 0;
    // The loop runs on a thread of its own, so that this one is never
    // taken into the loop's work and stays free to report.
    std::thread loop([&] {
        apply(count, [&](size_t i) {
            fn(i);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++done;
            }
            doneChanged.notify_one();
        });
    });
    std::unique_lock<std::mutex> lock(mutex);
    size_t reported = 0;
    while (reported < count) {
        doneChanged.wait(lock, [&] { return done > reported; });
        reported = done;
        lock.unlock();
        finished(reported);
        lock.lock();
    }
    lock.unlock();
    loop.join();
}

} // namespace Dispatch
