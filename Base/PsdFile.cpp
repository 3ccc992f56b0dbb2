#include "Base/PsdFile.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace FMPSDUtils {

int decodeRLE(const uint8_t* src, int srcIndex, int srcLength, uint8_t* dst, int dstIndex, int dstLength) {
    int s = srcIndex;
    const int srcEnd = srcIndex + srcLength;
    int d = 0;
    while (s < srcEnd) {
        const int header = static_cast<int8_t>(src[s++]);
        if (header >= 0) {
            const int count = header + 1;
            if (count > srcEnd - s || count > dstLength - d) {
                // Copy what both sides allow, then report the broken run.
                const int fit = std::min(std::min(count, srcEnd - s), dstLength - d);
                std::memcpy(dst + dstIndex + d, src + s, size_t(std::max(fit, 0)));
                return -1;
            }
            std::memcpy(dst + dstIndex + d, src + s, size_t(count));
            s += count;
            d += count;
        } else if (header != -128) {
            const int count = 1 - header;
            if (s >= srcEnd)
                return -1;
            const uint8_t value = src[s++];
            const int fit = std::min(count, dstLength - d);
            std::memset(dst + dstIndex + d, value, size_t(std::max(fit, 0)));
            if (fit < count)
                return -1;
            d += count;
        }
        // -128 is a no-op: only the header byte is consumed.
    }
    return d;
}

void undoPrediction(uint8_t* plane, size_t width, size_t rows) {
    for (size_t r = 0; r < rows; ++r) {
        uint8_t* row = plane + r * width;
        for (size_t x = 1; x < width; ++x)
            row[x] = static_cast<uint8_t>(row[x] + row[x - 1]);
    }
}

} // namespace FMPSDUtils

namespace G3D {
namespace PsdFile {

namespace {

// Read in steps of this many bytes, never the whole file.
constexpr size_t kChunk = size_t(64) << 10;
constexpr uint32_t kSig8BIM = 0x3842494D;
constexpr uint32_t kSigMeSa = 0x4D655361;
constexpr uint16_t kResourceResolution = 1005;
constexpr uint16_t kResourceAlphaIdentifiers = 1053;
constexpr uint64_t kResolutionLength = 16;
constexpr size_t kMaxIdentifiers = 56;

uint32_t be32(const unsigned char* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

uint16_t be16(const unsigned char* b) { return uint16_t((b[0] << 8) | b[1]); }

} // namespace

FileSource::FileSource(const std::string& path) : m_file(path) {
    if (m_file.isOpen())
        m_buffer.resize(kChunk);
}

FileSource::FileSource(int fd) : m_file(fd, std::string()) {
    if (m_file.isOpen())
        m_buffer.resize(kChunk);
}

bool FileSource::read(unsigned char* to, size_t count) {
    if (!ok() || count > remaining())
        return false;
    while (count > 0) {
        if (m_at == m_filled && !fill())
            return false;
        const size_t take = std::min(count, m_filled - m_at);
        std::memcpy(to, m_buffer.data() + m_at, take);
        m_at += take;
        to += take;
        count -= take;
        m_position += take;
    }
    return true;
}

bool FileSource::skip(uint64_t count) {
    if (!ok() || count > remaining())
        return false;
    const uint64_t buffered = m_filled - m_at;
    if (count <= buffered) {
        m_at += size_t(count);
    } else {
        m_at = m_filled = 0;
    }
    m_position += count;
    return true;
}

bool FileSource::fill() {
    // At the source's own position: a descriptor shared with the program
    // keeps one file offset for all.
    m_at = 0;
    m_filled = m_file.readInto(m_position, m_buffer.data(), m_buffer.size());
    return m_filled > 0;
}

bool MemorySource::read(unsigned char* to, size_t count) {
    if (count > remaining())
        return false;
    if (count > 0)
        std::memcpy(to, m_data + m_at, count);
    m_at += count;
    return true;
}

bool MemorySource::skip(uint64_t count) {
    if (count > remaining())
        return false;
    m_at += size_t(count);
    return true;
}

uint8_t Input::u8() {
    unsigned char b;
    bytes(&b, 1);
    return b;
}

uint16_t Input::u16() {
    unsigned char b[2];
    bytes(b, 2);
    return be16(b);
}

uint32_t Input::u32() {
    unsigned char b[4];
    bytes(b, 4);
    return be32(b);
}

void Input::bytes(unsigned char* to, uint64_t count) {
    require(count);
    if (count > 0 && !m_source.read(to, size_t(count)))
        throw EndOfData();
}

std::vector<unsigned char> Input::bytes(uint64_t count) {
    require(count);
    std::vector<unsigned char> out(static_cast<size_t>(count));
    bytes(out.data(), count);
    return out;
}

void Input::skip(uint64_t count) {
    if (!m_source.skip(count))
        throw EndOfData();
}

void Input::require(uint64_t count) const {
    if (count > m_source.remaining())
        throw EndOfData();
}

void Input::seek(uint64_t position) {
    if (position < m_source.position())
        throw EndOfData();
    skip(position - m_source.position());
}

bool readHeader(Source& source, Header& header) {
    unsigned char b[kHeaderBytes];
    if (!source.read(b, sizeof b) || std::memcmp(b, "8BPS", 4) != 0)
        return false;
    header.version = be16(b + 4);
    header.channels = be16(b + 12);
    header.height = be32(b + 14);
    header.width = be32(b + 18);
    header.depth = be16(b + 22);
    header.mode = be16(b + 24);
    return true;
}

Walk readSections(Source& source, Sections& sections, std::string* resourceLog) {
    Input in(source);
    try {
        in.skip(in.u32()); // colour mode data
        const uint64_t resourcesLength = in.u32();
        in.require(resourcesLength);
        const uint64_t resourcesEnd = in.position() + resourcesLength;
        // A damaged block ends the blocks; the sections after them are still
        // walked, and the damage is what the walk answers.
        Walk resources = Walk::Read;
        while (in.position() < resourcesEnd) {
            const auto left = [&] { return resourcesEnd - in.position(); };
            if (left() < 12) {
                resources = Walk::ResourcesOverrun;
                break;
            }
            const uint32_t signature = in.u32();
            if (signature != kSig8BIM && signature != kSigMeSa) {
                resources = Walk::ResourceSignature;
                break;
            }
            const uint16_t id = in.u16();
            // The name: its length byte and text, padded to an even count.
            const unsigned nameLength = in.u8();
            const unsigned nameRest = (nameLength & 1) ? nameLength : nameLength + 1;
            if (uint64_t(nameRest) + 4 > left()) {
                resources = Walk::ResourcesOverrun;
                break;
            }
            in.skip(nameRest);
            const uint32_t length = in.u32();
            const uint64_t rounded = (uint64_t(length) + 1) & ~uint64_t(1);
            if (resourceLog)
                *resourceLog += "Resource " + std::to_string(id) + " length " + std::to_string(length) + "\n";
            if (rounded > left()) {
                resources = Walk::ResourcesOverrun;
                break;
            }
            const uint64_t end = in.position() + rounded;
            if (id == kResourceAlphaIdentifiers) {
                // Which extra channel, if any, is the merged picture's transparency.
                sections.identifiersGiven = true;
                sections.identifiers.clear();
                for (uint32_t i = 0; i < length / 4 && i < kMaxIdentifiers; ++i)
                    sections.identifiers.push_back(in.u32());
            } else if (id == kResourceResolution && rounded == kResolutionLength) {
                const auto horizontal = int32_t(in.u32());
                sections.resolution = float(double(horizontal) / 65536.0);
            }
            in.seek(end);
        }
        in.seek(resourcesEnd);

        sections.layerMaskLength = in.u32();
        sections.layerMaskStart = in.position();
        in.require(sections.layerMaskLength);
        sections.layerInfoLength = 0;
        sections.layerCount = 0;
        if (sections.layerMaskLength >= 4) {
            sections.layerInfoLength = (uint64_t(in.u32()) + 1) & ~uint64_t(1);
            if (sections.layerInfoLength >= 2 && sections.layerMaskLength >= 6)
                sections.layerCount = in.i16();
        }
        if (sections.layerCount == 0)
            in.seek(sections.layerMaskStart + sections.layerMaskLength);
        return resources;
    } catch (const Input::EndOfData&) {
        return Walk::CutShort;
    }
}

bool skipToImageData(Source& source, const Sections& sections) {
    const uint64_t end = sections.layerMaskStart + sections.layerMaskLength;
    return source.position() <= end && source.skip(end - source.position());
}

bool inflateZip(Source& source, uint64_t length, uint8_t* out, size_t size, bool whole) {
    if (length > source.remaining())
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::vector<unsigned char> in(size_t(std::min<uint64_t>(kChunk, length)));
    size_t made = 0;
    bool ended = false;
    bool damaged = false;
    while (!ended && !damaged && (whole || made < size)) {
        if (stream.avail_in == 0) {
            const size_t take = size_t(std::min<uint64_t>(in.size(), length));
            if (take == 0 || !source.read(in.data(), take)) {
                damaged = true;
                break;
            }
            length -= take;
            stream.next_in = in.data();
            stream.avail_in = uInt(take);
        }
        // zlib counts in 32 bits: the output is handed over in such steps.
        stream.next_out = out + made;
        stream.avail_out = uInt(std::min<size_t>(size - made, std::numeric_limits<uInt>::max()));
        const uInt before = stream.avail_out;
        const int result = inflate(&stream, Z_NO_FLUSH);
        made += before - stream.avail_out;
        if (result == Z_STREAM_END)
            ended = true;
        else if (result != Z_OK)
            damaged = true; // no progress: more than size bytes, or damage
    }
    inflateEnd(&stream);
    return (ended || !whole) && !damaged && made == size;
}

bool declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height) {
    FileSource file(path);
    Header header;
    if (!file.ok() || !readHeader(file, header))
        return false;
    width = header.width;
    height = header.height;
    return true;
}

int declaredLayerCount(const std::string& path) {
    FileSource file(path);
    Header header;
    Sections sections;
    if (!file.ok() || !readHeader(file, header) || header.version != kVersion ||
        readSections(file, sections) != Walk::Read)
        return 1;
    return std::max(1, std::abs(sections.layerCount));
}

std::string notRegularRefusal(const std::string& path) {
    const BoundedFile file(path);
    return file.notRegular() ? file.refusal() : std::string();
}

} // namespace PsdFile
} // namespace G3D
