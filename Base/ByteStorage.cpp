#include "Base/ByteStorage.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace G3D::ByteStorage {

namespace {

constexpr size_t kMapGranule = kMapThreshold;

size_t mappedSize(size_t capacity) { return (capacity + kMapGranule - 1) / kMapGranule * kMapGranule; }

uint8_t* map(size_t size) {
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    // Only advice: without transparent huge pages the block works the same.
    ::madvise(block, size, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(block);
}

} // namespace

uint8_t* allocate(size_t& capacity) {
    if (capacity == 0)
        return nullptr;
    if (capacity < kMapThreshold)
        return static_cast<uint8_t*>(std::malloc(capacity));
    capacity = mappedSize(capacity);
    return map(capacity);
}

uint8_t* resize(uint8_t* block, size_t oldCapacity, size_t& capacity, size_t used) {
    if (!block)
        return allocate(capacity);
    if (capacity < kMapThreshold) {
        if (oldCapacity >= kMapThreshold) {
            auto* smaller = static_cast<uint8_t*>(std::malloc(capacity));
            if (smaller) {
                std::memcpy(smaller, block, used < capacity ? used : capacity);
                ::munmap(block, oldCapacity);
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
    uint8_t* mapped = map(capacity);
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
        ::munmap(block, capacity);
    else
        std::free(block);
}

} // namespace G3D::ByteStorage
