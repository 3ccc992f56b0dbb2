#include "Core/PSDUtils.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <zlib.h>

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

int decodeRLE(const G3D::uint8* src, int srcIndex, int srcLength, G3D::uint8* dst, int dstIndex, int dstLength) {
    int s = srcIndex;
    const int srcEnd = srcIndex + srcLength;
    int d = 0;
    while (s < srcEnd) {
        const int header = static_cast<G3D::int8>(src[s++]);
        if (header >= 0) {
            const int count = header + 1;
            if (count > srcEnd - s || count > dstLength - d) {
                // Copy what both sides allow, then report the broken run.
                const int fit = std::min(std::min(count, srcEnd - s), dstLength - d);
                for (int i = 0; i < fit; ++i)
                    dst[dstIndex + d + i] = src[s + i];
                return -1;
            }
            for (int i = 0; i < count; ++i)
                dst[dstIndex + d + i] = src[s + i];
            s += count;
            d += count;
        } else if (header != -128) {
            const int count = 1 - header;
            if (s >= srcEnd)
                return -1;
            const G3D::uint8 value = src[s++];
            const int fit = std::min(count, dstLength - d);
            for (int i = 0; i < fit; ++i)
                dst[dstIndex + d + i] = value;
            if (fit < count)
                return -1;
            d += count;
        }
        // -128 is a no-op: only the header byte is consumed.
    }
    return d;
}

void readString16(G3D::BinaryInput& input, std::string& out) {
    const G3D::int64 count = input.readUInt32();
    input.prepareToRead(count * 2);
    out.clear();
    out.reserve(static_cast<size_t>(count));
    bool ended = false;
    for (G3D::int64 i = 0; i < count; ++i) {
        const auto unit = static_cast<char>(input.readUInt16() & 0xFF);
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
    if (out.size() > static_cast<size_t>(length))
        out.resize(static_cast<size_t>(length));
}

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

bool inflateZip(const G3D::uint8* data, size_t length, G3D::uint8* out, size_t size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // zlib counts in 32 bits; planes are bounded far below that.
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(length, std::numeric_limits<uInt>::max()));
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(std::min<size_t>(size, std::numeric_limits<uInt>::max()));
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole;
}

void undoPrediction(G3D::uint8* plane, size_t width, size_t rows) {
    for (size_t r = 0; r < rows; ++r) {
        G3D::uint8* row = plane + r * width;
        for (size_t x = 1; x < width; ++x)
            row[x] = static_cast<G3D::uint8>(row[x] + row[x - 1]);
    }
}

} // namespace FMPSDUtils
