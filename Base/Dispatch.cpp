#include "Base/Dispatch.h"

#include <tbb/global_control.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Dispatch {

namespace {

// One loop handed to the workers. Indices are claimed one at a time: each
// is a tile or a row, already a sizeable piece of work.
struct Loop {
    const std::function<void(size_t)>* fn = nullptr;
    size_t count = 0;
    std::atomic<size_t> next{0};
    // Workers that took the loop and may still be running its indices.
    std::atomic<int> attached{0};
    // Workers the loop may still take, guarded by the pool's mutex.
    int seats = 0;
    // The first exception an index threw, set once under errorMutex; the
    // caller reads it after every worker has left the loop.
    std::mutex errorMutex;
    std::exception_ptr error;

    void runIndices() {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                (*fn)(i);
            } catch (...) {
                {
                    const std::lock_guard<std::mutex> lock(errorMutex);
                    if (!error)
                        error = std::current_exception();
                }
                // No index not yet begun is begun.
                next.store(count);
            }
        }
    }
};

// The one pool of worker threads of the parallel loops. Workers start when
// a loop wants more than are idle and end after idling for kIdleLimit, so
// the pool at rest holds no thread. An idle worker first spins for a short
// while, so that loops run back to back (the tiles of a stroke's dabs) do
// not pay for waking it each time. The caller of a loop runs its indices
// too, so a loop run from inside another one always ends.
class Workers {
public:
    static Workers& get() {
        // Never destroyed: loops may run while statics are torn down.
        static Workers* pool = new Workers;
        return *pool;
    }

    // The workers a loop of count indices takes besides its caller.
    int helpersFor(size_t count) const {
        // The limit the benchmarks and tests set on the parallel loops.
        const size_t limit = std::min(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism),
                                      m_maxWorkers + 1);
        return int(std::min(count, limit) - 1);
    }

    void prepare(size_t count) {
        const int helpers = helpersFor(count);
        if (helpers <= 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_prepared;
        const int woken = std::min(helpers, m_idle);
        for (int i = 0; i < woken; ++i)
            m_wake.notify_one();
        for (int i = woken; i < helpers && m_live < int(m_maxWorkers); ++i)
            startWorker();
    }

    void run(const std::function<void(size_t)>& fn, size_t count) {
        const int helpers = helpersFor(count);
        if (helpers <= 0) {
            for (size_t i = 0; i < count; ++i)
                fn(i);
            return;
        }
        Loop loop;
        loop.fn = &fn;
        loop.count = count;
        loop.seats = helpers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_loops.push_back(&loop);
            m_open.store(m_loops.size(), std::memory_order_release);
            const int woken = std::min(helpers, m_idle);
            for (int i = 0; i < woken; ++i)
                m_wake.notify_one();
            for (int i = woken; i < helpers && m_live < int(m_maxWorkers); ++i)
                startWorker();
        }
        loop.runIndices();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_loops.erase(std::find(m_loops.begin(), m_loops.end(), &loop));
            m_open.store(m_loops.size(), std::memory_order_release);
        }
        // No worker takes the loop any more; those that did are running its
        // last indices.
        for (int spin = 0; spin < kSpins && loop.attached.load(std::memory_order_acquire) != 0; ++spin)
            std::this_thread::yield();
        if (loop.attached.load(std::memory_order_acquire) != 0) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait(lock, [&] { return loop.attached.load(std::memory_order_acquire) == 0; });
        }
        if (loop.error)
            std::rethrow_exception(loop.error);
    }

private:
    static constexpr std::chrono::seconds kIdleLimit{5};
    static constexpr int kSpins = 200;
    // How long a worker woken ahead of a loop waits for it, spinning.
    static constexpr std::chrono::microseconds kPreparedSpin{500};

    Workers() {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        const int usable = ::sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus)
                                                                            : int(std::thread::hardware_concurrency());
        m_maxWorkers = size_t(std::max(1, usable - 1));
    }

    // With m_mutex held. A thread that cannot be had leaves the work to the
    // others and the caller.
    void startWorker() {
        try {
            std::thread([this] { workerLoop(); }).detach();
            ++m_live;
            ++m_idle;
        } catch (const std::system_error&) {
        }
    }

    // With m_mutex held: a loop with indices and seats left, taken.
    Loop* take() {
        for (Loop* loop : m_loops) {
            if (loop->seats > 0 && loop->next.load(std::memory_order_relaxed) < loop->count) {
                --loop->seats;
                loop->attached.fetch_add(1, std::memory_order_relaxed);
                return loop;
            }
        }
        return nullptr;
    }

    void workerLoop() {
        // Names the workers for profilers and thread listings.
        pthread_setname_np(pthread_self(), "Dispatch");
        std::unique_lock<std::mutex> lock(m_mutex);
        // The count of prepare calls this worker has answered.
        uint64_t seen = m_prepared;
        for (;;) {
            Loop* loop = take();
            if (!loop) {
                // Woken ahead of a loop, it waits longer for it.
                const bool prepared = m_prepared != seen;
                seen = m_prepared;
                lock.unlock();
                if (prepared) {
                    const auto until = std::chrono::steady_clock::now() + kPreparedSpin;
                    while (m_open.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
                        std::this_thread::yield();
                } else {
                    for (int spin = 0; spin < kSpins && m_open.load(std::memory_order_acquire) == 0; ++spin)
                        std::this_thread::yield();
                }
                lock.lock();
                loop = take();
            }
            if (!loop) {
                if (m_prepared != seen)
                    continue;
                const bool woken =
                    m_wake.wait_for(lock, kIdleLimit, [this, seen] { return hasWork() || m_prepared != seen; });
                if (!woken)
                    break;
                continue;
            }
            // A loop taken answers the calls made before it.
            seen = m_prepared;
            --m_idle;
            lock.unlock();
            loop->runIndices();
            // The caller may return as soon as the count is zero: the loop
            // is not touched after it.
            const bool last = loop->attached.fetch_sub(1, std::memory_order_acq_rel) == 1;
            lock.lock();
            ++m_idle;
            if (last)
                m_done.notify_all();
        }
        --m_idle;
        --m_live;
    }

    // With m_mutex held.
    bool hasWork() const {
        return std::any_of(m_loops.begin(), m_loops.end(), [](const Loop* loop) {
            return loop->seats > 0 && loop->next.load(std::memory_order_relaxed) < loop->count;
        });
    }

    size_t m_maxWorkers = 1;
    // Guards the loop list, the counts and the condition variables' waits.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<Loop*> m_loops;
    // The list's length, read by spinning workers without the mutex.
    std::atomic<size_t> m_open{0};
    int m_live = 0;
    int m_idle = 0;
    // Counts the calls of prepare, so that a sleeping worker sees one.
    uint64_t m_prepared = 0;
};

void runLoop(size_t count, const std::function<void(size_t)>& fn) { Workers::get().run(fn, count); }

thread_local bool t_serial = false;

} // namespace

void prepare(size_t count) {
    if (count > 1 && !t_serial)
        Workers::get().prepare(count);
}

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
    // Set, with done, once the loop has ended by an exception.
    std::exception_ptr error;
    // The loop runs on a thread of its own, so that this one is never
    // taken into the loop's work and stays free to report.
    std::thread loop([&] {
        try {
            apply(count, [&](size_t i) {
                fn(i);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++done;
                }
                doneChanged.notify_one();
            });
        } catch (...) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                error = std::current_exception();
            }
            doneChanged.notify_one();
        }
    });
    std::unique_lock<std::mutex> lock(mutex);
    size_t reported = 0;
    while (reported < count && !error) {
        doneChanged.wait(lock, [&] { return done > reported || error; });
        if (error)
            break;
        reported = done;
        lock.unlock();
        finished(reported);
        lock.lock();
    }
    lock.unlock();
    loop.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace Dispatch
