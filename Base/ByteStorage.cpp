#include "Base/ByteStorage.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <vector>

namespace G3D::ByteStorage {

namespace {

constexpr size_t kMapGranule = kMapThreshold;
// Ordinary-page mappings are sized to a tile's bytes, so that blocks of
// nearly the same size still fit each other's kept mappings.
constexpr size_t kSmallMapGranule = size_t(1) << 16;

size_t mappedSize(size_t capacity, Pages pages = Pages::Huge) {
    const size_t granule = pages == Pages::Huge ? kMapGranule : kSmallMapGranule;
    return (capacity + granule - 1) / granule * granule;
}

uint8_t* map(size_t size, Pages pages) {
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    // Only advice: without transparent huge pages the block works the same.
    if (pages == Pages::Huge)
        ::madvise(block, size, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(block);
}

// Mappings given back are kept for the next large stream: memory that was
// touched once costs no page faults and no clearing by the kernel when it is
// written again. A mapping kept for a few seconds is handed to the kernel to
// take back under memory pressure (MADV_FREE; a page it took reads as zero
// and faults in anew), and one kept for kReleaseDelay is unmapped. Not at once: the advice walks every page, which
// costs as much as the faults it saves, and a closed project's canvases
// are mostly taken again by the next load soon after.
class Cache {
public:
    // The smallest kept mapping of at least size bytes, or null. One more
    // than twice as large is left for a larger stream.
    uint8_t* take(size_t& size) {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t best = m_blocks.size();
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            const size_t kept = m_blocks[i].size;
            if (kept >= size && kept / 2 <= size && (best == m_blocks.size() || kept < m_blocks[best].size))
                best = i;
        }
        if (best == m_blocks.size())
            return nullptr;
        const Kept kept = m_blocks[best];
        m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(best));
        m_bytes -= kept.size;
        size = kept.size;
        return kept.block;
    }

    // Keeps the mapping, dropping the oldest kept ones to stay in bounds.
    void give(uint8_t* block, size_t size) {
        if (size > kMaxBytes) {
            ::munmap(block, size);
            return;
        }
        // Without the helper thread the advice is given at once, so that the
        // kernel can still take the pages back.
        const bool delayed = startAdviser();
        if (!delayed)
            ::madvise(block, size, MADV_FREE);
        std::vector<Kept> dropped;
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const Kept kept{block, size, Clock::now(), !delayed};
            keep(kept, dropped);
            // The helper is woken only when this mapping falls due before
            // the time it sleeps until: a closed project gives back a
            // mapping for each canvas, one after the other, and waking the
            // helper for each had it search the list against every give.
            wake = dueTime(kept) < m_sleepsUntil;
        }
        if (wake)
            m_wake.notify_one();
        for (const Kept& kept : dropped)
            ::munmap(kept.block, kept.size);
    }

private:
    using Clock = std::chrono::steady_clock;
    // How long a mapping is kept before the kernel may take its pages.
    static constexpr std::chrono::seconds kAdviceDelay{3};
    // How long a mapping is kept at all: long enough for a project closed
    // and opened again, or for the next save, to take it; a closed
    // project's memory is then given back whole, not left to count as the
    // program's until the kernel runs short.
    static constexpr std::chrono::seconds kReleaseDelay{30};
    // Enough for the streams of a parallel save of large panels, or of
    // one very large canvas; the count leaves room for the expanded canvas
    // blocks of a project's loaded panels, which are given back together
    // when it closes and taken again by the next load.
    static constexpr size_t kMaxBytes = size_t(1) << 30;
    static constexpr size_t kMaxBlocks = 1024;

    struct Kept {
        uint8_t* block;
        size_t size;
        Clock::time_point given;
        bool advised;
    };

    // When the helper next has to look at a kept mapping.
    static Clock::time_point dueTime(const Kept& kept) {
        return kept.given + (kept.advised ? kReleaseDelay : kAdviceDelay);
    }

    // Starts the helper thread once; false when no thread can be had.
    // Releases happen in destructors, so nothing may throw out of here.
    bool startAdviser() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_adviser.joinable())
            return true;
        try {
            m_adviser = std::thread([this] { adviseLoop(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // Adds a mapping under the lock; those dropped to stay in bounds are
    // unmapped by the caller.
    void keep(const Kept& kept, std::vector<Kept>& dropped) {
        while (!m_blocks.empty() && (m_bytes + kept.size > kMaxBytes || m_blocks.size() >= kMaxBlocks)) {
            dropped.push_back(m_blocks.front());
            m_bytes -= m_blocks.front().size;
            m_blocks.erase(m_blocks.begin());
        }
        m_blocks.push_back(kept);
        m_bytes += kept.size;
    }

    // Advises the mappings kept for kAdviceDelay. They are out of the list
    // meanwhile: a mapping taken and written while the advice runs could
    // otherwise lose what was written.
    void adviseLoop() {
        // Its own name: it would carry that of whichever thread started it.
        pthread_setname_np(pthread_self(), "ByteStorage");
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            std::vector<Kept> due;
            std::vector<Kept> unused;
            for (size_t i = 0; i < m_blocks.size();) {
                const Kept& kept = m_blocks[i];
                if (kept.advised && kept.given + kReleaseDelay <= now) {
                    unused.push_back(kept);
                    m_bytes -= kept.size;
                    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(i));
                } else if (kept.advised) {
                    next = std::min(next, kept.given + kReleaseDelay);
                    ++i;
                } else if (kept.given + kAdviceDelay <= now) {
                    due.push_back(kept);
                    m_bytes -= kept.size;
                    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    next = std::min(next, kept.given + kAdviceDelay);
                    ++i;
                }
            }
            if (!unused.empty()) {
                lock.unlock();
                for (const Kept& kept : unused)
                    ::munmap(kept.block, kept.size);
                lock.lock();
                continue;
            }
            if (due.empty()) {
                m_sleepsUntil = next;
                if (next == Clock::time_point::max())
                    m_wake.wait(lock);
                else
                    m_wake.wait_until(lock, next);
                // Awake, it searches the list again before it sleeps.
                m_sleepsUntil = Clock::time_point::min();
                continue;
            }
            lock.unlock();
            for (Kept& kept : due) {
                ::madvise(kept.block, kept.size, MADV_FREE);
                kept.advised = true;
            }
            std::vector<Kept> dropped;
            lock.lock();
            for (const Kept& kept : due)
                keep(kept, dropped);
            if (!dropped.empty()) {
                lock.unlock();
                for (const Kept& kept : dropped)
                    ::munmap(kept.block, kept.size);
                lock.lock();
            }
        }
    }

    // Guards m_blocks, m_bytes and the start of m_adviser; any thread may
    // allocate and release.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Kept> m_blocks;
    size_t m_bytes = 0;
    // What the helper waits for: the earliest time a kept mapping falls
    // due, the end of time when none is kept, the start of time while it is
    // awake (it searches the list again before it sleeps).
    Clock::time_point m_sleepsUntil = Clock::time_point::min();
    // Started with the first mapping kept; never ends, like the cache.
    std::thread m_adviser;
};

// Never destroyed: streams may be released while statics are torn down.
Cache& cache() {
    static Cache* kept = new Cache;
    return *kept;
}

uint8_t* mapOrReuse(size_t& size, Pages pages = Pages::Huge) {
    if (uint8_t* kept = cache().take(size))
        return kept;
    return map(size, pages);
}

} // namespace

uint8_t* allocate(size_t& capacity, Pages pages) {
    if (capacity == 0)
        return nullptr;
    if (capacity < kMapThreshold)
        return static_cast<uint8_t*>(std::malloc(capacity));
    capacity = mappedSize(capacity, pages);
    return mapOrReuse(capacity, pages);
}

uint8_t* resize(uint8_t* block, size_t oldCapacity, size_t& capacity, size_t used) {
    if (!block)
        return allocate(capacity);
    if (capacity < kMapThreshold) {
        if (oldCapacity >= kMapThreshold) {
            auto* smaller = static_cast<uint8_t*>(std::malloc(capacity));
            if (smaller) {
                std::memcpy(smaller, block, used < capacity ? used : capacity);
                cache().give(block, oldCapacity);
            }
            return smaller;
        }
        return static_cast<uint8_t*>(std::realloc(block, capacity));
    }
    capacity = mappedSize(capacity);
    if (oldCapacity >= kMapThreshold) {
        void* moved = ::mremap(block, oldCapacity, capacity, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            return nullptr;
        ::madvise(moved, capacity, MADV_HUGEPAGE);
        return static_cast<uint8_t*>(moved);
    }
    uint8_t* mapped = mapOrReuse(capacity);
    if (mapped) {
        std::memcpy(mapped, block, used);
        std::free(block);
    }
    return mapped;
}

void release(uint8_t* block, size_t capacity) {
    if (!block)
        return;
    if (capacity >= kMapThreshold)
        cache().give(block, capacity);
    else
        std::free(block);
}

} // namespace G3D::ByteStorage
