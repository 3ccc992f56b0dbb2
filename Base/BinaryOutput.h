#pragma once
// A growing byte stream in a chosen byte order, kept in memory and optionally
// written to a file by commit(). compress() turns everything written so far
// into one block that a compressed BinaryInput expands back.
//
// Block layout: a little-endian u32 holding the uncompressed size, then one
// zlib (RFC 1950) stream.
//
// The memory grows without being cleared first, and large streams live in
// their own mapping that grows in place, so writing costs about what copying
// the bytes costs. reserve() sizes the stream up front when the caller knows
// how much is coming.

#include "Base/Color4.h"
#include "Base/Platform.h"
#include "Base/Vector2.h"
#include "Base/Vector4.h"

#include <cstring>
#include <string>
#include <vector>

namespace G3D {

class BinaryOutput {
public:
    // A memory stream, little-endian.
    BinaryOutput();
    // A stream that commit() writes to path.
    BinaryOutput(const std::string& path, G3DEndian endian);
    BinaryOutput(BinaryOutput&& other) noexcept;
    BinaryOutput& operator=(BinaryOutput&& other) noexcept;
    // Copies the contents and position.
    BinaryOutput(const BinaryOutput& other);
    BinaryOutput& operator=(const BinaryOutput& other);
    ~BinaryOutput();

    void setEndian(G3DEndian endian) { m_endian = endian; }
    G3DEndian endian() const { return m_endian; }

    void writeUInt8(uint8 v) { writeBytes(&v, 1); }
    void writeInt8(int8 v) { writeBytes(&v, 1); }
    void writeBool8(bool v) { writeUInt8(v ? 1 : 0); }
    void writeUInt16(uint16 v);
    void writeInt16(int16 v) { writeUInt16(static_cast<uint16>(v)); }
    void writeUInt32(uint32 v);
    void writeInt32(int32 v) { writeUInt32(static_cast<uint32>(v)); }
    void writeUInt64(uint64 v);
    void writeInt64(int64 v) { writeUInt64(static_cast<uint64>(v)); }
    void writeFloat32(float v);
    void writeFloat64(double v);
    void writeBytes(const void* bytes, int64 count) {
        if (count <= 0)
            return;
        const size_t end = m_position + static_cast<size_t>(count);
        if (end > m_capacity)
            grow(end);
        std::memcpy(m_data + m_position, bytes, static_cast<size_t>(count));
        m_position = end;
        if (end > m_size)
            m_size = end;
    }

    // The bytes and one NUL.
    void writeString(const char* s);
    void writeString(const std::string& s) { writeBytes(s.c_str(), static_cast<int64>(s.size()) + 1); }
    // Exactly the bytes, no terminator.
    void writeFixedLengthString(const std::string& s) { writeBytes(s.data(), static_cast<int64>(s.size())); }

    void writeVector2(const Vector2& v);
    void writeVector3(const Vector3& v);
    void writeVector4(const Vector4& v);
    void writeColor3(const Color3& c);
    void writeColor4(const Color4& c);

    // Makes room for capacity bytes in all, so that writing up to there
    // never grows the stream again. Never shrinks; the contents stay.
    void reserve(int64 capacity);

    // Replaces the contents by one compressed block at level 0 to 12 (a
    // negative level means 6). The first argument is kept for callers of the
    // original signature and is unused. Returns false (contents unchanged)
    // for another level, when memory runs out or the data exceeds 4 GiB.
    bool compress(const std::string& unused = "", int level = 6);

    // Writes the contents to the stream's file. Returns false when the stream
    // has no file or any write, flush or close fails.
    bool commit(bool flush = true);
    // Copies the contents to dst, which must hold size() bytes.
    void commit(uint8* dst) const;

    // Writing goes on at the position; writes past the end grow the stream.
    int64 getPosition() const { return static_cast<int64>(m_position); }
    // Positions beyond the end are clamped to the end.
    void setPosition(int64 position);
    int64 size() const { return static_cast<int64>(m_size); }
    int64 length() const { return size(); }
    const uint8* getCArray() const { return m_data; }
    // A copy of the contents.
    std::vector<uint8> buffer() const { return std::vector<uint8>(m_data, m_data + m_size); }
    const std::string& getFilename() const { return m_path; }
    // Empties the stream; the memory is kept for what is written next.
    void reset();

private:
    template <typename T>
    void writeOrdered(T v);
    // Makes the capacity at least needed, doubling as the stream grows.
    void grow(size_t needed);
    void release();

    uint8* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_position = 0;
    G3DEndian m_endian = G3D_LITTLE_ENDIAN;
    std::string m_path;
};

} // namespace G3D
