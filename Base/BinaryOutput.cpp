#include "Base/BinaryOutput.h"

#include "Base/Color4.h"
#include "Base/Vector2.h"
#include "Base/Vector4.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace G3D {

BinaryOutput::BinaryOutput() = default;

BinaryOutput::BinaryOutput(const std::string& path, G3DEndian endian) : m_endian(endian), m_path(path) {}

void BinaryOutput::writeBytes(const void* bytes, int64 count) {
    if (count <= 0)
        return;
    const size_t end = static_cast<size_t>(m_position) + static_cast<size_t>(count);
    if (end > m_buffer.size())
        m_buffer.resize(end);
    std::memcpy(m_buffer.data() + m_position, bytes, static_cast<size_t>(count));
    m_position = static_cast<int64>(end);
}

template <typename T>
void BinaryOutput::writeOrdered(T v) {
    uint8 bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        const size_t shift = (m_endian == G3D_LITTLE_ENDIAN ? i : sizeof(T) - 1 - i) * 8;
        bytes[i] = static_cast<uint8>(v >> shift);
    }
    writeBytes(bytes, sizeof(T));
}

void BinaryOutput::writeUInt16(uint16 v) { writeOrdered(v); }
void BinaryOutput::writeUInt32(uint32 v) { writeOrdered(v); }
void BinaryOutput::writeUInt64(uint64 v) { writeOrdered(v); }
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
    if (m_buffer.size() > std::numeric_limits<uint32>::max())
        return false;
    uLongf bound = compressBound(static_cast<uLong>(m_buffer.size()));
    std::vector<uint8> block(4 + bound);
    const uint32 size = static_cast<uint32>(m_buffer.size());
    // The size prefix is little-endian whatever the stream's order.
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<uint8>(size >> (8 * i));
    if (compress2(block.data() + 4, &bound, m_buffer.data(), static_cast<uLong>(m_buffer.size()), level) != Z_OK)
        return false;
    block.resize(4 + bound);
    m_buffer = std::move(block);
    m_position = static_cast<int64>(m_buffer.size());
    return true;
}

bool BinaryOutput::commit(bool flush) {
    if (m_path.empty())
        return false;
    std::FILE* file = std::fopen(m_path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = m_buffer.empty() || std::fwrite(m_buffer.data(), 1, m_buffer.size(), file) == m_buffer.size();
    if (flush)
        ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

void BinaryOutput::commit(uint8* dst) const {
    if (!m_buffer.empty())
        std::memcpy(dst, m_buffer.data(), m_buffer.size());
}

void BinaryOutput::setPosition(int64 position) { m_position = position < 0 ? 0 : std::min<int64>(position, size()); }

void BinaryOutput::reset() {
    m_buffer.clear();
    m_position = 0;
}

} // namespace G3D
