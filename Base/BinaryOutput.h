#pragma once
// A growing byte stream in a chosen byte order, kept in memory and optionally
// written to a file by commit(). compress() turns everything written so far
// into one block that a compressed BinaryInput expands back.
//
// Block layout: a little-endian u32 holding the uncompressed size, then one
// zlib (RFC 1950) stream.

#include "Base/Color4.h"
#include "Base/Platform.h"
#include "Base/Vector2.h"
#include "Base/Vector4.h"

#include <string>
#include <vector>

namespace G3D {

class BinaryOutput {
public:
    // A memory stream, little-endian.
    BinaryOutput();
    // A stream that commit() writes to path.
    BinaryOutput(const std::string& path, G3DEndian endian);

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
    void writeBytes(const void* bytes, int64 count);

    // The bytes and one NUL.
    void writeString(const char* s);
    void writeString(const std::string& s) { writeString(s.c_str()); }
    // Exactly the bytes, no terminator.
    void writeFixedLengthString(const std::string& s) { writeBytes(s.data(), static_cast<int64>(s.size())); }

    void writeVector2(const Vector2& v);
    void writeVector3(const Vector3& v);
    void writeVector4(const Vector4& v);
    void writeColor3(const Color3& c);
    void writeColor4(const Color4& c);

    // Replaces the contents by one compressed block. The first argument is
    // kept for callers of the original signature and is unused. Returns
    // false (contents unchanged) when zlib fails or the data exceeds 4 GiB.
    bool compress(const std::string& unused = "", int level = 6);

    // Writes the contents to the stream's file. Returns false when the stream
    // has no file or any write, flush or close fails.
    bool commit(bool flush = true);
    // Copies the contents to dst, which must hold size() bytes.
    void commit(uint8* dst) const;

    // Writing goes on at the position; writes past the end grow the stream.
    int64 getPosition() const { return m_position; }
    // Positions beyond the end are clamped to the end.
    void setPosition(int64 position);
    int64 size() const { return static_cast<int64>(m_buffer.size()); }
    int64 length() const { return size(); }
    const uint8* getCArray() const { return m_buffer.data(); }
    const std::vector<uint8>& buffer() const { return m_buffer; }
    const std::string& getFilename() const { return m_path; }
    void reset();

private:
    template <typename T>
    void writeOrdered(T v);

    std::vector<uint8> m_buffer;
    int64 m_position = 0;
    G3DEndian m_endian = G3D_LITTLE_ENDIAN;
    std::string m_path;
};

} // namespace G3D
