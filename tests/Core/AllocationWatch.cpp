/*
 * Replaces global forms of operator new and delete so that they pass through allocate and release,
 * which count only while g_watching is set. The counters belong to the whole program and each new
 * AllocationWatch resets them, so only one watch should be alive at a time. They are atomics, so
 * several threads can update them without a lock.
 */
#include "tests/Core/AllocationWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
// Signed, since a block allocated before the watch and freed during it can take the total below 0.
std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};

// A failed exchange reloads seen, so the loop ends once another thread has stored a value at least
// as high.
void raiseTo(std::atomic<long long>& value, long long candidate) {
    long long seen = value.load(std::memory_order_relaxed);
    while (candidate > seen && !value.compare_exchange_weak(seen, candidate, std::memory_order_relaxed)) {
    }
}

void* allocate(size_t size) {
    // new must return a non-null pointer even for size 0, while malloc(0) may give null.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (g_watching.load(std::memory_order_relaxed)) {
        size_t seen = g_largest.load(std::memory_order_relaxed);
        while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
        const auto bytes = static_cast<long long>(malloc_usable_size(block));
        // fetch_add returns the old total, so 100 held and a block of 32 give 132 as the
        // candidate.
        raiseTo(g_peak, g_current.fetch_add(bytes) + bytes);
    }
    return block;
}

void release(void* block) {
    if (!block)
        return;
    // The size is read before the free, and by the same measure that allocate added, so the two
    // cancel out.
    if (g_watching.load(std::memory_order_relaxed))
        g_current.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
    std::free(block);
}

} // namespace

AllocationWatch::AllocationWatch() {
    g_largest.store(0);
    g_current.store(0);
    g_peak.store(0);
    g_watching.store(true);
}

AllocationWatch::~AllocationWatch() { g_watching.store(false); }

size_t AllocationWatch::largestRequest() const { return g_largest.load(); }

size_t AllocationWatch::peakBytes() const { return size_t(std::max(0LL, g_peak.load())); }

// The replaceable global forms; the array forms call these by default. The
// nothrow forms are replaced too: AddressSanitizer's run-time supplies its own,
// and a block from its nothrow new freed here (std::stable_sort's buffer) is a
// mismatched allocation.
void* operator new(size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
