#include "Base/BinaryInput.h"

#include "Base/ByteStorage.h"
#include "Base/Color4.h"
#include "Base/Vector2.h"
#include "Base/Vector4.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <utility>

namespace G3D {

namespace {

// The most bytes one byte of a deflate stream can expand to.
constexpr int64 kMaxDeflateRatio = 1032;

// One decompressor per thread, made on first use: it must not be shared.
class Decompressor {
public:
    ~Decompressor() {
        if (m_decompressor)
            libdeflate_free_decompressor(m_decompressor);
    }
    libdeflate_decompressor* get() {
        if (!m_decompressor)
            m_decompressor = libdeflate_alloc_decompressor();
        return m_decompressor;
    }

private:
    libdeflate_decompressor* m_decompressor = nullptr;
};

thread_local Decompressor t_decompressor;

} // namespace

BinaryInput::BinaryInput(const uint8* data, int64 length, G3DEndian endian, bool compressed, bool copyMemory)
    : m_endian(endian) {
    if (length < 0 || (length > 0 && !data)) {
        m_ok = false;
        return;
    }
    if (compressed) {
        expandBlock(data, length);
    } else if (copyMemory) {
        m_storage.assign(data, data + length);
        m_data = m_storage.data();
        m_length = length;
    } else {
        m_data = data;
        m_length = length;
    }
}

BinaryInput::BinaryInput(const std::string& path, G3DEndian endian, bool compressed, const std::string&)
    : m_endian(endian), m_path(path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        m_ok = false;
        return;
    }
    std::vector<uint8> bytes;
    uint8 chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        m_ok = false;
        return;
    }
    if (compressed) {
        expandBlock(bytes.data(), static_cast<int64>(bytes.size()));
    } else {
        m_storage = std::move(bytes);
        m_data = m_storage.data();
        m_length = static_cast<int64>(m_storage.size());
    }
}

void BinaryInput::expandBlock(const uint8* data, int64 length) {
    m_ok = false;
    if (length < 4)
        return;
    uint32 size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<uint32>(data[i]) << (8 * i);
    const int64 packed = length - 4;
    // Deflate expands at most 1032 to 1: a block claiming more than that of
    // its bytes is refused before anything is allocated for it.
    if (static_cast<int64>(size) > maxUncompressedSize || static_cast<int64>(size) > packed * kMaxDeflateRatio)
        return;
    // One byte at least, so that an empty block has somewhere to go. Tiles
    // keep the block as their pixels' storage (Tile::streamIn), so it may
    // live as long as a canvas: ordinary pages, where huge ones made each
    // first touch wait on the kernel compacting memory. A large block comes
    // from the mappings that closed canvases gave back where one fits:
    // writing there costs no page faults and no clearing by the kernel,
    // which otherwise take more time than the inflating itself.
    size_t capacity = size > 0 ? size : 1;
    uint8* bytes = ByteStorage::allocate(capacity, ByteStorage::Pages::Small);
    if (!bytes)
        return;
    std::shared_ptr<uint8> expanded(bytes, [capacity](uint8* block) { ByteStorage::release(block, capacity); });
    libdeflate_decompressor* decompressor = t_decompressor.get();
    if (!decompressor)
        return;
    // The whole block is at hand and its size known: one call, which also
    // fails when the stream expands to more or fewer bytes than announced.
    if (libdeflate_zlib_decompress(decompressor, data + 4, static_cast<size_t>(packed), expanded.get(), size,
                                   nullptr) != LIBDEFLATE_SUCCESS)
        return;
    m_expanded = std::move(expanded);
    m_data = m_expanded.get();
    m_length = size;
    m_ok = true;
}

int64 BinaryInput::checkedCount(int64 count) {
    if (count < 0)
        throw EndOfData();
    return count;
}

void BinaryInput::prepareToRead(int64 count) const {
    if (count < 0 || count > m_length - m_position)
        throw EndOfData();
}

void BinaryInput::setPosition(int64 position) {
    if (position < 0 || position > m_length)
        throw EndOfData();
    m_position = position;
}

template <typename T>
T BinaryInput::readOrdered() {
    prepareToRead(sizeof(T));
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        const size_t shift = (m_endian == G3D_LITTLE_ENDIAN ? i : sizeof(T) - 1 - i) * 8;
        v |= static_cast<T>(static_cast<T>(m_data[m_position + static_cast<int64>(i)]) << shift);
    }
    m_position += sizeof(T);
    return v;
}

uint8 BinaryInput::readUInt8() {
    prepareToRead(1);
    return m_data[m_position++];
}

uint16 BinaryInput::readUInt16() { return readOrdered<uint16>(); }
uint32 BinaryInput::readUInt32() { return readOrdered<uint32>(); }
uint64 BinaryInput::readUInt64() { return readOrdered<uint64>(); }
float BinaryInput::readFloat32() { return std::bit_cast<float>(readOrdered<uint32>()); }
double BinaryInput::readFloat64() { return std::bit_cast<double>(readOrdered<uint64>()); }

void BinaryInput::readBytes(void* dst, int64 count) {
    prepareToRead(count);
    if (count > 0)
        std::memcpy(dst, m_data + m_position, static_cast<size_t>(count));
    m_position += count;
}

std::string BinaryInput::readString() {
    const uint8* start = m_data + m_position;
    const void* nul =
        m_length > m_position ? std::memchr(start, 0, static_cast<size_t>(m_length - m_position)) : nullptr;
    if (!nul)
        throw EndOfData();
    const auto n = static_cast<const uint8*>(nul) - start;
    std::string s(reinterpret_cast<const char*>(start), static_cast<size_t>(n));
    m_position += n + 1;
    return s;
}

std::string BinaryInput::readFixedLengthString(int64 count) {
    prepareToRead(count);
    std::string s(reinterpret_cast<const char*>(m_data + m_position), static_cast<size_t>(count));
    m_position += count;
    return s;
}

Vector2 BinaryInput::readVector2() {
    prepareToRead(8);
    const float x = readFloat32();
    return Vector2(x, readFloat32());
}

Vector3 BinaryInput::readVector3() {
    prepareToRead(12);
    const float x = readFloat32();
    const float y = readFloat32();
    return Vector3(x, y, readFloat32());
}

Vector4 BinaryInput::readVector4() {
    prepareToRead(16);
    const float x = readFloat32();
    const float y = readFloat32();
    const float z = readFloat32();
    return Vector4(x, y, z, readFloat32());
}

Color3 BinaryInput::readColor3() { return Color3(readVector3()); }

Color4 BinaryInput::readColor4() {
    const Vector4 v = readVector4();
    return Color4(v.x, v.y, v.z, v.w);
}

} // namespace G3D
