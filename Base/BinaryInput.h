#pragma once
// A byte stream read in a chosen byte order from memory or a whole file,
// optionally expanding one compressed block of BinaryOutput::compress.
//
// A read past the end is refused, never performed: every read checks the
// bytes that remain first and throws EndOfData before touching anything
// beyond the end. A compressed input whose block is truncated, corrupt or
// declares more than maxUncompressedSize holds no data (ok() is false and the
// length 0); so does a file input whose file cannot be read.

#include "Base/Color4.h"
#include "Base/Platform.h"
#include "Base/Vector2.h"
#include "Base/Vector4.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace G3D {

class BinaryInput {
public:
    class EndOfData : public std::exception {
    public:
        const char* what() const noexcept override { return "read past the end of the data"; }
    };

    static constexpr int64 maxUncompressedSize = int64(1) << 30;

    // With copyMemory false the caller keeps data alive while the input is
    // used; a compressed input always holds its own expanded bytes.
    BinaryInput(const uint8* data, int64 length, G3DEndian endian, bool compressed = false, bool copyMemory = true);
    // Reads the whole file. The last argument is unused and kept for callers
    // of the original signature.
    BinaryInput(const std::string& path, G3DEndian endian, bool compressed = false, const std::string& unused = "");

    BinaryInput(const BinaryInput&) = delete;
    BinaryInput& operator=(const BinaryInput&) = delete;

    // False when the file could not be read or the compressed block was bad.
    bool ok() const { return m_ok; }

    void setEndian(G3DEndian endian) { m_endian = endian; }
    G3DEndian endian() const { return m_endian; }

    int64 getLength() const { return m_length; }
    int64 size() const { return m_length; }
    int64 getPosition() const { return m_position; }
    int64 remaining() const { return m_length - m_position; }
    bool hasMore() const { return m_position < m_length; }
    // Throws EndOfData for a position outside 0..length.
    void setPosition(int64 position);
    void skip(int64 count) { setPosition(m_position + checkedCount(count)); }
    // Throws EndOfData unless count more bytes can be read.
    void prepareToRead(int64 count) const;
    const uint8* getCArray() const { return m_data; }
    // The owner of a compressed input's expanded bytes (a ByteStorage
    // block), null for any other input. A reader may keep it to use a range it has
    // read in place after the input is gone, and may write to that range:
    // nothing reads it again. Such a range has no particular alignment.
    const std::shared_ptr<uint8>& expandedStorage() const { return m_expanded; }
    const std::string& getFilename() const { return m_path; }

    uint8 readUInt8();
    int8 readInt8() { return static_cast<int8>(readUInt8()); }
    bool readBool8() { return readUInt8() != 0; }
    uint16 readUInt16();
    int16 readInt16() { return static_cast<int16>(readUInt16()); }
    uint32 readUInt32();
    int32 readInt32() { return static_cast<int32>(readUInt32()); }
    uint64 readUInt64();
    int64 readInt64() { return static_cast<int64>(readUInt64()); }
    float readFloat32();
    double readFloat64();
    void readBytes(void* dst, int64 count);

    // The bytes up to the next NUL, which is consumed; throws EndOfData when
    // no NUL comes before the end.
    std::string readString();
    // The next count bytes as they are.
    std::string readFixedLengthString(int64 count);

    Vector2 readVector2();
    Vector3 readVector3();
    Vector4 readVector4();
    Color3 readColor3();
    Color4 readColor4();

private:
    template <typename T>
    T readOrdered();
    static int64 checkedCount(int64 count);
    void expandBlock(const uint8* data, int64 length);

    std::vector<uint8> m_storage;
    // The expanded bytes of a compressed input.
    std::shared_ptr<uint8> m_expanded;
    const uint8* m_data = nullptr;
    int64 m_length = 0;
    int64 m_position = 0;
    G3DEndian m_endian = G3D_LITTLE_ENDIAN;
    bool m_ok = true;
    std::string m_path;
};

} // namespace G3D
