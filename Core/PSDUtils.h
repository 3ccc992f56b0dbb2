#pragma once
// Stream helpers shared by the Photoshop-family readers (PSD, ABR): four-byte
// signature codes and the 16-bit counted strings; PackBits rows come with the
// PSD reading library (Base/PsdFile.h). All multi-byte
// values are big-endian.

#include "Base/Platform.h"
#include "Base/PsdFile.h"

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

// True when the first four characters of signature equal the bytes of code,
// most significant first. A signature shorter than four characters never matches.
bool checkSig(const std::string& signature, G3D::uint32 code);

// out becomes the four bytes of code, most significant first, and one zero
// character (length 5).
void stringFromTypeCode(G3D::uint32 code, std::string& out);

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
