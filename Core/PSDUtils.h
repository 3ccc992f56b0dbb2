#pragma once
// Stream helpers shared by the Photoshop-family readers (PSD, ABR): four-byte
// signature codes, PackBits rows and the 16-bit counted strings. All multi-byte
// values are big-endian.

#include "Base/Platform.h"

#include <string>

#include <cstddef>

namespace G3D {
class BinaryInput;
class BinaryOutput;
} // namespace G3D

namespace FMPSDUtils {

// The four characters of text (a literal of four) as a signature code, the
// first most significant.
constexpr G3D::uint32 typeCode(const char (&text)[5]) {
    return (G3D::uint32(G3D::uint8(text[0])) << 24) | (G3D::uint32(G3D::uint8(text[1])) << 16) |
           (G3D::uint32(G3D::uint8(text[2])) << 8) | G3D::uint32(G3D::uint8(text[3]));
}

// Type keys of the values of a descriptor.
inline const std::string typeText = "TEXT";
inline const std::string typeLong = "long";
inline const std::string typeDouble = "doub";
inline const std::string typeBool = "bool";
inline const std::string typeEnum = "enum";
inline const std::string typeUnitFloat = "UntF";
inline const std::string typeRawData = "tdta";
inline const std::string typeObject = "Objc";

// True when the first four characters of signature equal the bytes of code,
// most significant first. A signature shorter than four characters never matches.
bool checkSig(const std::string& signature, G3D::uint32 code);

// out becomes the four bytes of code, most significant first, and one zero
// character (length 5).
void stringFromTypeCode(G3D::uint32 code, std::string& out);

// PackBits decoding of srcLength bytes of src from srcIndex into dst from
// dstIndex; dstLength is the room at dstIndex. Returns the number of bytes
// produced, or -1 when a run would write past that room or read past the
// source bytes; the bytes that fit are written either way, nothing beyond.
int decodeRLE(const G3D::uint8* src, int srcIndex, int srcLength, G3D::uint8* dst, int dstIndex, int dstLength);

// Largest factor by which deflate can expand data; a plane announcing more
// than this from its compressed bytes is damaged.
constexpr size_t kMaxInflateRatio = 1032;

// Inflates the zlib stream of length bytes at data into exactly size bytes at
// out (channels of ZIP compression). False when the stream is damaged, ends
// early or holds more than size bytes.
bool inflateZip(const G3D::uint8* data, size_t length, G3D::uint8* out, size_t size);

// Undoes the prediction of "ZIP with prediction" 8-bit channels: each sample
// of a row was stored as its difference to the one before it.
void undoPrediction(G3D::uint8* plane, size_t width, size_t rows);

// A uint32 count and that many 16-bit units; each unit's low byte is kept and
// out ends at the first zero byte. Throws G3D::BinaryInput::EndOfData when the
// units run past the end of the data (checked before anything is allocated).
void readString16(G3D::BinaryInput& input, std::string& out);

// A length byte n, then n bytes when n is odd and n + 1 when n is even, so the
// whole takes an even number of bytes; out ends at the first zero byte.
void readPascalString(G3D::BinaryInput& input, std::string& out);

// One byte with the length of s (its low eight bits), that many bytes of s,
// then zero bytes until the whole is a multiple of alignment.
void writePascalString(G3D::BinaryOutput& output, const std::string& s, size_t alignment);

} // namespace FMPSDUtils
