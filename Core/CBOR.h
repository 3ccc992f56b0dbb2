#pragma once
// CBOR (RFC 8949) over the engine's binary streams: a writer that always uses
// definite lengths and a fixed width per call, and a reader that is a cursor
// over one item head at a time, driven by the caller, which tests the type
// before reading.
//
// The reader works on untrusted files. Indefinite-length items (and the
// reserved argument sizes) are refused with UnsupportedItem rather than read
// as empty. Like its base stream it refuses every
// read past the end by throwing G3D::BinaryInput::EndOfData, and it throws the
// same before taking a string, byte string or container whose announced size
// cannot fit in the bytes that remain; loaders catch it at their boundary.
// skipValue is iterative, so no nesting depth can exhaust the stack.

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/Color3.h"
#include "Base/Color4.h"
#include "Base/Platform.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "Base/Vector4.h"

#include <cstddef>
#include <string>

// The major type of an item: the top three bits of its initial byte.
enum CBORMajorType : G3D::uint8 {
    CBORMajorUnsignedInt = 0,
    CBORMajorNegativeInt = 1,
    CBORMajorByteString = 2,
    CBORMajorTextString = 3,
    CBORMajorList = 4,
    CBORMajorMap = 5,
    CBORMajorTag = 6,
    CBORMajorSimple = 7,
};

// The initial byte of an item: (major << 5) | (info & 31).
constexpr G3D::uint8 mkHeader(G3D::uint8 major, G3D::uint8 info) {
    return static_cast<G3D::uint8>((major << 5) | (info & 31));
}

// Initial bytes and additional-information values named once for writer and
// reader.
namespace CBOR {
constexpr G3D::uint8 headerFalse = 0xF4;
constexpr G3D::uint8 headerTrue = 0xF5;
constexpr G3D::uint8 headerNull = 0xF6;
constexpr G3D::uint8 headerSimple8 = 0xF8;
constexpr G3D::uint8 headerHalf = 0xF9;
constexpr G3D::uint8 headerFloat = 0xFA;
constexpr G3D::uint8 headerDouble = 0xFB;
// Largest argument held in the initial byte itself.
constexpr G3D::uint8 maxImmediate = 23;
// Additional information announcing a 1, 2, 4 or 8 byte argument.
constexpr G3D::uint8 argument8 = 24;
constexpr G3D::uint8 argument16 = 25;
constexpr G3D::uint8 argument32 = 26;
constexpr G3D::uint8 argument64 = 27;
} // namespace CBOR

class CBOROutput : public G3D::BinaryOutput {
public:
    // Writes into memory.
    CBOROutput();
    // Writes to the file at path when committed.
    explicit CBOROutput(const std::string& path);
    virtual ~CBOROutput();

    // Checks that the items written match what the container heads
    // announced (logging a mismatch, which does not stop the commit), resets
    // both counts and writes the file. True when the file was written.
    virtual bool commit(bool flush = true);
    // Resets both counts and copies the bytes into dst (size() bytes).
    virtual void commit(G3D::uint8* dst);
    // Checks the counts as commit(flush) does and commits the file through
    // a SaveFile at path. True when the file was replaced.
    bool commitTo(const std::string& path);

    void writeNull();
    void writeBool(bool value);
    void writeBool8(bool value) { writeBool(value); }

    void writeUInt8(G3D::uint8 value);
    void writeInt8(G3D::int8 value);
    void writeUInt16(G3D::uint16 value);
    void writeUInt32(G3D::uint32 value);
    void writeUInt64(G3D::uint64 value);
    void writeInt16(G3D::int16 value);
    void writeInt32(G3D::int32 value);
    void writeInt64(G3D::int64 value);
    // A head of the given major type with the shortest argument holding value.
    void writeInt(G3D::uint64 value, CBORMajorType major);

    void writeFloat(float value);
    void writeFloat32(float value) { writeFloat(value); }
    void writeDouble(double value);
    void writeFloat64(double value) { writeDouble(value); }

    void writeBytes(const void* bytes, size_t length);

    // Text strings hold the bytes up to the first NUL.
    void writeString(const char* text);
    void writeString(const std::string& text);
    void writeStringEven(const char* text) { writeString(text); }
    void writeString32(const char* text) { writeString(text); }
    // At most the first count bytes, ending earlier at a NUL.
    void writeString(const std::string& text, int count);

    void writeListStart(G3D::uint64 n);
    void writeMapStart(G3D::uint64 n);
    // Definite lengths need no end marker.
    void writeListEnd() {}
    void writeMapEnd() {}

    void writeVector2(const G3D::Vector2& v);
    void writeVector3(const G3D::Vector3& v);
    void writeVector4(const G3D::Vector4& v);
    void writeColor3(const G3D::Color3& c);
    void writeColor4(const G3D::Color4& c);

    G3D::uint64 expectedItems() const { return m_expectedItems; }
    G3D::uint64 writtenItems() const { return m_writtenItems; }

private:
    // Logs a mismatch of written and announced items, then resets both.
    void checkItems();
    // One head: the initial byte and argumentBytes big-endian bytes of value.
    void writeHead(G3D::uint8 major, G3D::uint8 info, int argumentBytes, G3D::uint64 value);
    void writeShortestHead(G3D::uint8 major, G3D::uint64 value);
    void writeBigEndian(G3D::uint64 value, int bytes);
    void writeTextBytes(const char* text, size_t length);

    // Children announced by the container heads written so far.
    G3D::uint64 m_expectedItems = 0;
    // Heads and scalars written so far.
    G3D::uint64 m_writtenItems = 0;
};

class CBORInput : public G3D::BinaryInput {
public:
    // Thrown for an item we do not read: indefinite lengths and the reserved
    // argument sizes. Being EndOfData, every loader's boundary catches it.
    class UnsupportedItem : public EndOfData {};

    CBORInput(const unsigned char* data, long long length, G3D::G3DEndian endian, bool compressed = false,
              bool copyMemory = true);
    CBORInput(const std::string& path, bool compressed = false, const std::string& extra = "");
    virtual ~CBORInput();

    // Reads the next item's initial byte; it becomes the current header.
    bool readHeader();
    G3D::uint8 header() const { return m_header; }
    G3D::uint8 headerType() const { return m_header >> 5; }

    bool isNull() const { return m_header == CBOR::headerNull; }
    bool isBool() const { return m_header == CBOR::headerFalse || m_header == CBOR::headerTrue; }
    // Any floating-point head: half, single or double precision; readFloat
    // and readDouble read every width.
    bool isFloat() const {
        return m_header == CBOR::headerHalf || m_header == CBOR::headerFloat || m_header == CBOR::headerDouble;
    }
    bool isDouble() const { return isFloat(); }
    bool isInt() const { return headerType() == CBORMajorUnsignedInt || headerType() == CBORMajorNegativeInt; }
    bool isPositiveInt() const { return headerType() == CBORMajorUnsignedInt; }
    bool isNegativeInt() const { return headerType() == CBORMajorNegativeInt; }
    bool isBytes() const { return headerType() == CBORMajorByteString; }
    bool isString() const { return headerType() == CBORMajorTextString; }
    bool isList() const { return headerType() == CBORMajorList; }
    bool isMap() const { return headerType() == CBORMajorMap; }

    bool readBool() const { return m_header == CBOR::headerTrue; }
    // The current head's argument; with onlyUnsigned, 0 (nothing read) for a
    // head that is not major type 0.
    G3D::uint64 readUInt64(bool onlyUnsigned);
    // Integers of major types 0 and 1 (else 0, nothing read), keeping the
    // low-order part of a longer argument.
    G3D::int8 readInt8();
    G3D::int16 readInt16();
    G3D::int32 readInt32();
    G3D::int64 readInt64();
    // Major type 0 only (else 0, nothing read), narrowed likewise.
    G3D::uint8 readUInt8();
    G3D::uint16 readUInt16();
    G3D::uint32 readUInt32();
    // The value of a half, single or double precision head (narrowed to
    // float by readFloat); 0.0 (nothing read) for any other head.
    float readFloat();
    double readDouble();
    // A text string's bytes up to the first NUL; empty (nothing read) for any
    // other type.
    std::string readString();
    // A byte string's length, remembered as pending; 0 for any other type.
    // Throws EndOfData when that many bytes do not remain.
    G3D::uint64 readBytesSize();
    // Copy, or pass over, the pending bytes; nothing without a pending length.
    void readBytes(void* dst);
    void skipBytes();
    // The pair or item count of a map or list head, else 0.
    G3D::uint64 readListSize();
    G3D::uint64 readMapSize();
    // Passes over the rest of the current item, its children included.
    void skipValue();
    // Reads a map pair's key; false (key and value skipped) when it is not text.
    bool readTextKey(std::string& key);

private:
    G3D::uint64 readArgument();
    G3D::uint64 readBigEndian(int bytes);
    // Passes over what follows the current head itself and adds its child
    // items to pendingItems.
    void skipCurrentHead(G3D::uint64& pendingItems);
    // Throws EndOfData unless count bytes remain.
    void requireBytes(G3D::uint64 count) const;

    // Initial byte of the current item.
    G3D::uint8 m_header = 255;
    // Length announced by readBytesSize, -1 when none.
    G3D::int64 m_pendingBytes = -1;
};
