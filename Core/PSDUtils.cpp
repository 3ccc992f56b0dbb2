/*
 * Converts between PSD stream bytes and C++ strings: four-byte signature codes, counted 16-bit
 * text and Pascal strings with their padding. The readers consume the full stored length even when
 * the text ends early, so the stream stands at the next field.
 */
#include "Core/PSDUtils.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <algorithm>
#include <limits>

namespace FMPSDUtils {

bool checkSig(const std::string& signature, G3D::uint32 code) {
    if (signature.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>((code >> (24 - 8 * i)) & 0xFF);
        if (static_cast<unsigned char>(signature[static_cast<size_t>(i)]) != byte)
            return false;
    }
    return true;
}

void stringFromTypeCode(G3D::uint32 code, std::string& out) {
    out.assign(5, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
}

void readString16(G3D::BinaryInput& input, std::string& out) {
    const G3D::int64 count = input.readUInt32();
    // The count is widened to 64 bits, so doubling it cannot overflow.
    input.prepareToRead(count * 2);
    out.clear();
    out.reserve(static_cast<size_t>(count));
    bool ended = false;
    for (G3D::int64 i = 0; i < count; ++i) {
        const auto unit = static_cast<char>(input.readUInt16() & 0xFF);
        // A zero unit ends the text, but the loop reads on to consume the remaining units.
        if (unit == '\0')
            ended = true;
        if (!ended)
            out.push_back(unit);
    }
}

void readPascalString(G3D::BinaryInput& input, std::string& out) {
    const int length = input.readUInt8();
    const int count = (length & 1) ? length : length + 1;
    std::string bytes = input.readFixedLengthString(count);
    const size_t end = bytes.find('\0');
    out = end == std::string::npos ? bytes : bytes.substr(0, end);
    // For an even length the extra byte read may be non-zero; it is not text and is cut off here.
    if (out.size() > static_cast<size_t>(length))
        out.resize(static_cast<size_t>(length));
}

// With alignment 4 and five characters, 1 + 5 = 6 bytes get two zeros. readPascalString would take
// just 6, so the two match at alignment 2.
void writePascalString(G3D::BinaryOutput& output, const std::string& s, size_t alignment) {
    const size_t length = s.size() & 0xFF;
    output.writeUInt8(static_cast<G3D::uint8>(length));
    output.writeBytes(s.data(), static_cast<G3D::int64>(length));
    size_t total = 1 + length;
    while (alignment > 1 && total % alignment != 0) {
        output.writeUInt8(0);
        ++total;
    }
}

} // namespace FMPSDUtils
