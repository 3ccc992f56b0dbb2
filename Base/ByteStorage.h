#pragma once
// Raw byte storage for the streams: memory that is never cleared by us before
// it is written. Large blocks get a mapping of their own, asked to be backed
// by huge pages and grown in place by the kernel, so growing never copies
// and first touches fault in 2 MiB at a time. Released mappings are kept
// (up to 1 GiB, reclaimable by the kernel after a few seconds, unmapped when
// no stream has taken them for half a minute) and handed out again, so that
// the next large stream writes into memory that is already there.

#include <cstddef>
#include <cstdint>

namespace G3D::ByteStorage {

// Blocks at least this large are mapped; smaller ones come from malloc.
constexpr size_t kMapThreshold = size_t(1) << 21;

// How a new mapping's pages are asked for. Huge pages fault in 2 MiB at a
// time, but a first touch may wait on the kernel compacting memory: a block
// that is written once and then kept (an expanded stream whose bytes are
// used in place) asks for ordinary pages. Either kind may be handed out
// again for the other.
enum class Pages { Huge, Small };

// A block of at least capacity bytes, or null; capacity is raised to what
// the block really holds.
uint8_t* allocate(size_t& capacity, Pages pages = Pages::Huge);
// Moves a block to at least capacity bytes keeping its first used bytes;
// returns null (block untouched) when memory runs out.
uint8_t* resize(uint8_t* block, size_t oldCapacity, size_t& capacity, size_t used);
void release(uint8_t* block, size_t capacity);

// Owns one block of the above; moving hands it on.
class Block {
public:
    Block() = default;
    // A block of at least size bytes; data() is null when memory ran out.
    explicit Block(size_t size) : m_capacity(size) { m_data = allocate(m_capacity); }
    Block(Block&& other) noexcept : m_data(other.m_data), m_capacity(other.m_capacity) {
        other.m_data = nullptr;
        other.m_capacity = 0;
    }
    Block& operator=(Block&& other) noexcept {
        if (this != &other) {
            release(m_data, m_capacity);
            m_data = other.m_data;
            m_capacity = other.m_capacity;
            other.m_data = nullptr;
            other.m_capacity = 0;
        }
        return *this;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { release(m_data, m_capacity); }

    uint8_t* data() const { return m_data; }

private:
    uint8_t* m_data = nullptr;
    size_t m_capacity = 0;
};

} // namespace G3D::ByteStorage
