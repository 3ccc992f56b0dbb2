/*
 * Values are split into bytes in the stream's order and funnelled through writeBytes, which writes
 * at a cursor and grows the buffer when needed. The buffer comes from ByteStorage, which may hand
 * out more than was asked, so m_capacity must hold the value it reports back; that value also
 * decides how the block is freed. The cursor never passes m_size, nor m_size the capacity.
 * compress() swaps the buffer for a packed one, which a later commit() then writes.
 */
#include "Base/BinaryOutput.h"

#include "Base/ByteStorage.h"
#include "Base/Color4.h"
#include "Base/Vector2.h"
#include "Base/Vector4.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <new>
#include <utility>

namespace G3D {

namespace {

constexpr int kDefaultLevel = 6;
constexpr int kMaxLevel = 12;
constexpr size_t kMinCapacity = 256;
constexpr size_t kSizePrefixBytes = 4;

// A compressor per level and thread: making one costs more than compressing
// a small block, and one must not be shared between threads.
class Compressors {
public:
    ~Compressors() {
        for (libdeflate_compressor* c : m_byLevel)
            if (c)
                libdeflate_free_compressor(c);
    }
    // level indexes the array unchecked, so callers must keep it within 0 to 12. If allocation
    // fails, the slot stays null and the next call tries again.
    libdeflate_compressor* forLevel(int level) {
        if (!m_byLevel[level])
            m_byLevel[level] = libdeflate_alloc_compressor(level);
        return m_byLevel[level];
    }

private:
    libdeflate_compressor* m_byLevel[kMaxLevel + 1] = {};
};

thread_local Compressors t_compressors;

} // namespace

BinaryOutput::BinaryOutput() = default;

BinaryOutput::BinaryOutput(const std::string& path, G3DEndian endian) : m_endian(endian), m_path(path) {}

// The source keeps a null buffer and zero counts, so its destructor frees nothing and later writes
// to it start a new buffer.
BinaryOutput::BinaryOutput(BinaryOutput&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)), m_position(std::exchange(other.m_position, 0)),
      m_endian(other.m_endian), m_path(std::move(other.m_path)) {}

BinaryOutput::BinaryOutput(const BinaryOutput& other) : m_endian(other.m_endian), m_path(other.m_path) {
    if (other.m_size > 0) {
        reserve(static_cast<int64>(other.m_size));
        std::memcpy(m_data, other.m_data, other.m_size);
    }
    m_size = other.m_size;
    m_position = other.m_position;
}

BinaryOutput& BinaryOutput::operator=(const BinaryOutput& other) {
    if (this != &other) {
        // Copying comes first, so running out of memory throws while this stream is still
        // unchanged.
        BinaryOutput copy(other);
        *this = std::move(copy);
    }
    return *this;
}

BinaryOutput& BinaryOutput::operator=(BinaryOutput&& other) noexcept {
    // Without this test a self-move would release the buffer it is about to take.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_position = std::exchange(other.m_position, 0);
        m_endian = other.m_endian;
        m_path = std::move(other.m_path);
    }
    return *this;
}

BinaryOutput::~BinaryOutput() { release(); }

void BinaryOutput::release() {
    ByteStorage::release(m_data, m_capacity);
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_position = 0;
}

void BinaryOutput::grow(size_t needed) {
    // Doubling keeps reallocations rare over many small writes. The first byte gets 256 bytes, a
    // write ending at 257 then gets 512, and one ending at 5000 gets 5000.
    size_t capacity = std::max({needed, m_capacity * 2, kMinCapacity});
    // resize may raise capacity, and returns null with the old block untouched, so the members
    // change only after the check.
    uint8* grown = ByteStorage::resize(m_data, m_capacity, capacity, m_size);
    if (!grown)
        throw std::bad_alloc();
    m_data = grown;
    m_capacity = capacity;
}

void BinaryOutput::reserve(int64 capacity) {
    if (capacity > 0 && static_cast<size_t>(capacity) > m_capacity) {
        size_t wanted = static_cast<size_t>(capacity);
        uint8* grown = ByteStorage::resize(m_data, m_capacity, wanted, m_size);
        if (!grown)
            throw std::bad_alloc();
        m_data = grown;
        m_capacity = wanted;
    }
}

template <typename T>
void BinaryOutput::writeOrdered(T v) {
    uint8 bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        // For the 16-bit value 0x1234 the shifts are 0 then 8 in little-endian order, giving 34
        // 12, and otherwise 8 then 0, giving 12 34. Shifting the value makes the host's own byte
        // order irrelevant.
        const size_t shift = (m_endian == G3D_LITTLE_ENDIAN ? i : sizeof(T) - 1 - i) * 8;
        bytes[i] = static_cast<uint8>(v >> shift);
    }
    writeBytes(bytes, sizeof(T));
}

void BinaryOutput::writeUInt16(uint16 v) { writeOrdered(v); }
void BinaryOutput::writeUInt32(uint32 v) { writeOrdered(v); }
void BinaryOutput::writeUInt64(uint64 v) { writeOrdered(v); }
// The bit pattern is kept exactly: 1.0f goes out as the integer 0x3F800000.
void BinaryOutput::writeFloat32(float v) { writeOrdered(std::bit_cast<uint32>(v)); }
void BinaryOutput::writeFloat64(double v) { writeOrdered(std::bit_cast<uint64>(v)); }

void BinaryOutput::writeString(const char* s) { writeBytes(s, static_cast<int64>(std::strlen(s)) + 1); }

void BinaryOutput::writeVector2(const Vector2& v) {
    writeFloat32(v.x);
    writeFloat32(v.y);
}

void BinaryOutput::writeVector3(const Vector3& v) {
    writeFloat32(v.x);
    writeFloat32(v.y);
    writeFloat32(v.z);
}

void BinaryOutput::writeVector4(const Vector4& v) {
    writeFloat32(v.x);
    writeFloat32(v.y);
    writeFloat32(v.z);
    writeFloat32(v.w);
}

void BinaryOutput::writeColor3(const Color3& c) {
    writeFloat32(c.r);
    writeFloat32(c.g);
    writeFloat32(c.b);
}

void BinaryOutput::writeColor4(const Color4& c) {
    writeFloat32(c.r);
    writeFloat32(c.g);
    writeFloat32(c.b);
    writeFloat32(c.a);
}

bool BinaryOutput::compress(const std::string&, int level) {
    if (level < 0)
        level = kDefaultLevel;
    // The prefix has 32 bits for the size, hence the limit on m_size.
    if (level > kMaxLevel || m_size > std::numeric_limits<uint32>::max())
        return false;
    libdeflate_compressor* compressor = t_compressors.forLevel(level);
    if (!compressor)
        return false;
    // The whole input is at hand, so one call does it. Only the pages the
    // compressed bytes reach of the worst-case output are ever touched.
    const size_t bound = libdeflate_zlib_compress_bound(compressor, m_size);
    size_t capacity = kSizePrefixBytes + bound;
    uint8* block = ByteStorage::allocate(capacity);
    if (!block)
        return false;
    const uint32 size = static_cast<uint32>(m_size);
    // The size prefix is little-endian whatever the stream's order.
    for (size_t i = 0; i < kSizePrefixBytes; ++i)
        block[i] = static_cast<uint8>(size >> (8 * i));
    const size_t written =
        libdeflate_zlib_compress(compressor, m_data, m_size, block + kSizePrefixBytes, capacity - kSizePrefixBytes);
    if (written == 0) {
        ByteStorage::release(block, capacity);
        return false;
    }
    // The old buffer was the compressor's input, so it can go only now; the failures above return
    // with it intact.
    release();
    m_data = block;
    m_capacity = capacity;
    m_size = kSizePrefixBytes + written;
    // Later writes are appended after the block instead of overwriting it.
    m_position = m_size;
    return true;
}

bool BinaryOutput::commit(bool flush) {
    if (m_path.empty())
        return false;
    std::FILE* file = std::fopen(m_path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = m_size == 0 || std::fwrite(m_data, 1, m_size, file) == m_size;
    if (flush)
        ok = std::fflush(file) == 0 && ok;
    // fclose stands left of && so that it runs even after a failed write. Buffered bytes may reach
    // the file only here, so its result counts.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

void BinaryOutput::commit(uint8* dst) const {
    if (m_size > 0)
        std::memcpy(dst, m_data, m_size);
}

void BinaryOutput::setPosition(int64 position) {
    // In a 10-byte stream, -3 becomes 0 and 50 becomes 10, so no gap of unwritten bytes can arise.
    m_position = position < 0 ? 0 : std::min<size_t>(static_cast<size_t>(position), m_size);
}

void BinaryOutput::reset() {
    m_size = 0;
    m_position = 0;
}

} // namespace G3D
