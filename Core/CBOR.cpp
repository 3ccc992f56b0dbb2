#include "Core/CBOR.h"

#include "Base/MacUtils.h"
#include "Base/SaveFile.h"
#include "Core/Log.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using G3D::int64;
using G3D::uint8;
using G3D::uint64;

// ---------------------------------------------------------------------------
// Writer

CBOROutput::CBOROutput() : G3D::BinaryOutput() {}

CBOROutput::CBOROutput(const std::string& path) : G3D::BinaryOutput(path, G3D::G3D_LITTLE_ENDIAN) {}

CBOROutput::~CBOROutput() = default;

void CBOROutput::checkItems() {
    if (m_expectedItems + 1 != m_writtenItems) {
        logStream() << (m_expectedItems + 1) << " " << m_writtenItems
                    << "  FAIL! FAIL! FAIL! FAIL! FAIL! FAIL! FAIL! FAIL! FAIL! FAIL! FAIL! FAIL! FAIL! FAIL!\n";
        MacUtils::printBacktrace();
    }
    m_expectedItems = 0;
    m_writtenItems = 0;
}

bool CBOROutput::commit(bool flush) {
    checkItems();
    return G3D::BinaryOutput::commit(flush);
}

bool CBOROutput::commitTo(const std::string& path) {
    checkItems();
    G3D::SaveFile file(path);
    file.write(*this);
    return file.commit() == G3D::SaveFile::Result::Saved;
}

void CBOROutput::commit(uint8* dst) {
    m_expectedItems = 0;
    m_writtenItems = 0;
    static_cast<const G3D::BinaryOutput&>(*this).commit(dst);
}

void CBOROutput::writeBigEndian(uint64 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        G3D::BinaryOutput::writeUInt8(static_cast<uint8>(value >> (8 * i)));
}

void CBOROutput::writeHead(uint8 major, uint8 info, int argumentBytes, uint64 value) {
    G3D::BinaryOutput::writeUInt8(mkHeader(major, info));
    writeBigEndian(value, argumentBytes);
    ++m_writtenItems;
}

void CBOROutput::writeShortestHead(uint8 major, uint64 value) {
    if (value <= CBOR::maxImmediate)
        writeHead(major, static_cast<uint8>(value), 0, 0);
    else if (value <= 0xFF)
        writeHead(major, CBOR::argument8, 1, value);
    else if (value <= 0xFFFF)
        writeHead(major, CBOR::argument16, 2, value);
    else if (value <= 0xFFFFFFFFull)
        writeHead(major, CBOR::argument32, 4, value);
    else
        writeHead(major, CBOR::argument64, 8, value);
}

void CBOROutput::writeNull() {
    G3D::BinaryOutput::writeUInt8(CBOR::headerNull);
    ++m_writtenItems;
}

void CBOROutput::writeBool(bool value) {
    G3D::BinaryOutput::writeUInt8(value ? CBOR::headerTrue : CBOR::headerFalse);
    ++m_writtenItems;
}

void CBOROutput::writeUInt8(uint8 value) { writeShortestHead(CBORMajorUnsignedInt, value); }

void CBOROutput::writeInt8(G3D::int8 value) {
    if (value >= 0)
        writeShortestHead(CBORMajorUnsignedInt, static_cast<uint64>(value));
    else
        writeShortestHead(CBORMajorNegativeInt, static_cast<uint64>(-1 - value));
}

void CBOROutput::writeUInt16(G3D::uint16 value) { writeHead(CBORMajorUnsignedInt, CBOR::argument16, 2, value); }

void CBOROutput::writeUInt32(G3D::uint32 value) { writeHead(CBORMajorUnsignedInt, CBOR::argument32, 4, value); }

void CBOROutput::writeUInt64(uint64 value) { writeHead(CBORMajorUnsignedInt, CBOR::argument64, 8, value); }

// The argument of a negative integer v is -1 - v, which is ~v in two's
// complement and cannot overflow.
void CBOROutput::writeInt16(G3D::int16 value) {
    if (value >= 0)
        writeHead(CBORMajorUnsignedInt, CBOR::argument16, 2, static_cast<uint64>(value));
    else
        writeHead(CBORMajorNegativeInt, CBOR::argument16, 2, static_cast<G3D::uint16>(~value));
}

void CBOROutput::writeInt32(G3D::int32 value) {
    if (value >= 0)
        writeHead(CBORMajorUnsignedInt, CBOR::argument32, 4, static_cast<uint64>(value));
    else
        writeHead(CBORMajorNegativeInt, CBOR::argument32, 4, static_cast<G3D::uint32>(~value));
}

void CBOROutput::writeInt64(G3D::int64 value) {
    if (value >= 0)
        writeHead(CBORMajorUnsignedInt, CBOR::argument64, 8, static_cast<uint64>(value));
    else
        writeHead(CBORMajorNegativeInt, CBOR::argument64, 8, static_cast<uint64>(~value));
}

void CBOROutput::writeInt(uint64 value, CBORMajorType major) { writeShortestHead(major, value); }

void CBOROutput::writeFloat(float value) {
    G3D::BinaryOutput::writeUInt8(CBOR::headerFloat);
    writeBigEndian(std::bit_cast<G3D::uint32>(value), 4);
    ++m_writtenItems;
}

void CBOROutput::writeDouble(double value) {
    G3D::BinaryOutput::writeUInt8(CBOR::headerDouble);
    writeBigEndian(std::bit_cast<uint64>(value), 8);
    ++m_writtenItems;
}

void CBOROutput::writeBytes(const void* bytes, size_t length) {
    writeShortestHead(CBORMajorByteString, length);
    if (length > 0)
        G3D::BinaryOutput::writeBytes(bytes, static_cast<int64>(length));
}

void CBOROutput::writeTextBytes(const char* text, size_t length) {
    writeShortestHead(CBORMajorTextString, length);
    if (length > 0)
        G3D::BinaryOutput::writeBytes(text, static_cast<int64>(length));
}

void CBOROutput::writeString(const char* text) { writeTextBytes(text, text ? std::strlen(text) : 0); }

void CBOROutput::writeString(const std::string& text) { writeString(text.c_str()); }

void CBOROutput::writeString(const std::string& text, int count) {
    const size_t untilNul = std::strlen(text.c_str());
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    writeTextBytes(text.c_str(), wanted < untilNul ? wanted : untilNul);
}

void CBOROutput::writeListStart(uint64 n) {
    writeShortestHead(CBORMajorList, n);
    m_expectedItems += n;
}

void CBOROutput::writeMapStart(uint64 n) {
    writeShortestHead(CBORMajorMap, n);
    m_expectedItems += 2 * n;
}

void CBOROutput::writeVector2(const G3D::Vector2& v) {
    writeListStart(2);
    writeFloat(v.x);
    writeFloat(v.y);
}

void CBOROutput::writeVector3(const G3D::Vector3& v) {
    writeListStart(3);
    writeFloat(v.x);
    writeFloat(v.y);
    writeFloat(v.z);
}

void CBOROutput::writeVector4(const G3D::Vector4& v) {
    writeListStart(4);
    writeFloat(v.x);
    writeFloat(v.y);
    writeFloat(v.z);
    writeFloat(v.w);
}

void CBOROutput::writeColor3(const G3D::Color3& c) {
    writeListStart(3);
    writeFloat(c.r);
    writeFloat(c.g);
    writeFloat(c.b);
}

void CBOROutput::writeColor4(const G3D::Color4& c) {
    writeListStart(4);
    writeFloat(c.r);
    writeFloat(c.g);
    writeFloat(c.b);
    writeFloat(c.a);
}

// ---------------------------------------------------------------------------
// Reader

CBORInput::CBORInput(const unsigned char* data, long long length, G3D::G3DEndian endian, bool compressed,
                     bool copyMemory)
    : G3D::BinaryInput(data, length, endian, compressed, copyMemory) {}

CBORInput::CBORInput(const std::string& path, bool compressed, const std::string& extra)
    : G3D::BinaryInput(path, G3D::G3D_LITTLE_ENDIAN, compressed, extra) {}

CBORInput::~CBORInput() = default;

void CBORInput::requireBytes(uint64 count) const {
    if (count > static_cast<uint64>(remaining()))
        throw EndOfData();
}

bool CBORInput::readHeader() {
    m_header = G3D::BinaryInput::readUInt8();
    m_pendingBytes = -1;
    return true;
}

uint64 CBORInput::readBigEndian(int bytes) {
    requireBytes(static_cast<uint64>(bytes));
    uint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | G3D::BinaryInput::readUInt8();
    return value;
}

uint64 CBORInput::readArgument() {
    const uint8 info = m_header & 31;
    if (info <= CBOR::maxImmediate)
        return info;
    switch (info) {
    case CBOR::argument8: return readBigEndian(1);
    case CBOR::argument16: return readBigEndian(2);
    case CBOR::argument32: return readBigEndian(4);
    case CBOR::argument64: return readBigEndian(8);
    default: throw UnsupportedItem();
    }
}

uint64 CBORInput::readUInt64(bool onlyUnsigned) {
    if (onlyUnsigned && !isPositiveInt())
        return 0;
    return readArgument();
}

// Keeping the low-order bits of the argument is exactly reading the last
// bytes of a longer big-endian argument. For major type 1 the value is
// -1 - n, which is ~n in two's complement.
G3D::int8 CBORInput::readInt8() {
    if (!isInt())
        return 0;
    const auto n = static_cast<uint8>(readArgument());
    return static_cast<G3D::int8>(isNegativeInt() ? static_cast<uint8>(~n) : n);
}

G3D::int16 CBORInput::readInt16() {
    if (!isInt())
        return 0;
    const auto n = static_cast<G3D::uint16>(readArgument());
    return static_cast<G3D::int16>(isNegativeInt() ? static_cast<G3D::uint16>(~n) : n);
}

G3D::int32 CBORInput::readInt32() {
    if (!isInt())
        return 0;
    const auto n = static_cast<G3D::uint32>(readArgument());
    return static_cast<G3D::int32>(isNegativeInt() ? ~n : n);
}

G3D::int64 CBORInput::readInt64() {
    if (!isInt())
        return 0;
    const uint64 n = readArgument();
    return static_cast<G3D::int64>(isNegativeInt() ? ~n : n);
}

uint8 CBORInput::readUInt8() { return isPositiveInt() ? static_cast<uint8>(readArgument()) : 0; }

G3D::uint16 CBORInput::readUInt16() { return isPositiveInt() ? static_cast<G3D::uint16>(readArgument()) : 0; }

G3D::uint32 CBORInput::readUInt32() { return isPositiveInt() ? static_cast<G3D::uint32>(readArgument()) : 0; }

namespace {

// IEEE 754 binary16 as RFC 8949 describes it: 1 sign, 5 exponent and 10
// fraction bits; exponent 0 holds the subnormals, 31 infinity and NaN.
double halfToDouble(G3D::uint16 half) {
    const int exponent = (half >> 10) & 0x1f;
    const int fraction = half & 0x3ff;
    double value;
    if (exponent == 0)
        value = std::ldexp(fraction, -24);
    else if (exponent != 31)
        value = std::ldexp(fraction + 1024, exponent - 25);
    else
        value = fraction == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    return (half & 0x8000) ? -value : value;
}

} // namespace

float CBORInput::readFloat() {
    if (m_header == CBOR::headerFloat)
        return std::bit_cast<float>(static_cast<G3D::uint32>(readBigEndian(4)));
    return static_cast<float>(readDouble());
}

double CBORInput::readDouble() {
    switch (m_header) {
    case CBOR::headerHalf: return halfToDouble(static_cast<G3D::uint16>(readBigEndian(2)));
    case CBOR::headerFloat: return std::bit_cast<float>(static_cast<G3D::uint32>(readBigEndian(4)));
    case CBOR::headerDouble: return std::bit_cast<double>(readBigEndian(8));
    default: return 0.0;
    }
}

std::string CBORInput::readString() {
    if (!isString())
        return std::string();
    const uint64 length = readArgument();
    requireBytes(length);
    std::string text = readFixedLengthString(static_cast<int64>(length));
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

uint64 CBORInput::readBytesSize() {
    if (!isBytes())
        return 0;
    const uint64 length = readArgument();
    requireBytes(length);
    m_pendingBytes = static_cast<int64>(length);
    return length;
}

void CBORInput::readBytes(void* dst) {
    if (m_pendingBytes < 0)
        return;
    const int64 count = m_pendingBytes;
    m_pendingBytes = -1;
    G3D::BinaryInput::readBytes(dst, count);
}

void CBORInput::skipBytes() {
    if (m_pendingBytes < 0)
        return;
    const int64 count = m_pendingBytes;
    m_pendingBytes = -1;
    skip(count);
}

uint64 CBORInput::readListSize() { return isList() ? readArgument() : 0; }

uint64 CBORInput::readMapSize() { return isMap() ? readArgument() : 0; }

void CBORInput::skipCurrentHead(uint64& pendingItems) {
    // Every child takes at least one byte, so a container announcing more
    // children than bytes remain is refused at once instead of being walked.
    const auto addChildren = [&](uint64 children, uint64 perChild) {
        const uint64 room = static_cast<uint64>(remaining());
        if (children > room / perChild || pendingItems > room - children * perChild)
            throw EndOfData();
        pendingItems += children * perChild;
    };
    switch (headerType()) {
    case CBORMajorUnsignedInt:
    case CBORMajorNegativeInt: readArgument(); break;
    case CBORMajorByteString:
    case CBORMajorTextString: {
        const uint64 length = readArgument();
        requireBytes(length);
        skip(static_cast<int64>(length));
        break;
    }
    case CBORMajorList: addChildren(readArgument(), 1); break;
    case CBORMajorMap: addChildren(readArgument(), 2); break;
    case CBORMajorTag:
        readArgument();
        addChildren(1, 1);
        break;
    default:
        switch (m_header) {
        case CBOR::headerSimple8: skip(1); break;
        case CBOR::headerHalf: skip(2); break;
        case CBOR::headerFloat: skip(4); break;
        case CBOR::headerDouble: skip(8); break;
        default:
            // 0xFC to 0xFE are reserved; a break (0xFF) belongs to an
            // indefinite-length item, which we do not read.
            if ((m_header & 31) > CBOR::argument64)
                throw UnsupportedItem();
            break;
        }
        break;
    }
}

bool CBORInput::readTextKey(std::string& key) {
    readHeader();
    if (!isString()) {
        skipValue();
        readHeader();
        skipValue();
        return false;
    }
    key = readString();
    return true;
}

void CBORInput::skipValue() {
    // A byte string whose length was already taken only has its bytes left.
    if (m_pendingBytes >= 0) {
        skipBytes();
        return;
    }
    uint64 pendingItems = 0;
    skipCurrentHead(pendingItems);
    while (pendingItems > 0) {
        readHeader();
        --pendingItems;
        skipCurrentHead(pendingItems);
    }
}
