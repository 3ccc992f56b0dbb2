#pragma once
// Watches the allocations made through operator new while a scope is alive,
// so a test can show that reading a small hostile file never asks for a
// large block, whatever the file claims to hold. Reserved but untouched
// memory does not show in the resident size; the requests do.

#include <cstddef>

class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // The largest single request made since the watch began.
    size_t largestRequest() const;
    // The bytes requested and not yet freed at the highest point.
    size_t peakBytes() const;
};
