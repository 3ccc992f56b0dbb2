#include "Base/Dispatch.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Dispatch {

namespace {

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer builds only: Debian's libtbb is not instrumented, so the
// tool cannot see its scheduler hand a loop's pieces to the workers and back,
// and reports the loop's own bookkeeping as races. Here the loop runs on plain
// threads whose start, claims and joins it sees, so that any report left is
// one of the bodies'.
void runLoop(size_t count, const std::function<void(size_t)>& fn) {
    const size_t threads = std::min<size_t>(count, std::max(2u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            fn(i);
    };
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
}
#else
void runLoop(size_t count, const std::function<void(size_t)>& fn) {
    // Grain 1: each index is a tile or a row, already a sizeable piece of work.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i != r.end(); ++i)
            fn(i);
    });
}
#endif

thread_local bool t_serial = false;

} // namespace

SerialScope::SerialScope() : m_outer(t_serial) { t_serial = true; }

SerialScope::~SerialScope() { t_serial = m_outer; }

void apply(size_t count, const std::function<void(size_t)>& fn) {
    if (count == 0)
        return;
    if (count == 1 || t_serial) {
        for (size_t i = 0; i < count; ++i)
            fn(i);
        return;
    }
    runLoop(count, fn);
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
