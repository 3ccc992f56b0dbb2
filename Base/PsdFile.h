#pragma once
// The one reading of PSD files (version 1): the bounded byte source, the
// header, the walk over the sections before the layers, and the two codecs
// of channel data (PackBits and zip) with their bound. The merged picture
// (Base/PsdMergedImage.h), the layer records (Base/PsdLayerRecords.h), the
// Asset Libraries' size and the canvas's layer count all read through it.
// All multi-byte values are big-endian. Nothing here reads a whole file.

#include "Base/BoundedFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace FMPSDUtils {

// PackBits decoding of srcLength bytes of src from srcIndex into dst from
// dstIndex; dstLength is the room at dstIndex. While the source index is
// before srcIndex + srcLength a header byte h (signed) is read: 0 to 127
// copies the next h + 1 bytes, -127 to -1 repeats the next byte 1 - h
// times, -128 only consumes itself. Returns the number of bytes produced,
// or -1 when a run would write past that room or read past the source
// bytes; the bytes that fit are written either way, nothing beyond.
int decodeRLE(const uint8_t* src, int srcIndex, int srcLength, uint8_t* dst, int dstIndex, int dstLength);

// Largest factor by which deflate can expand data; a plane announcing more
// than this from its compressed bytes is damaged.
constexpr uint64_t kMaxInflateRatio = 1032;

// Undoes the prediction of "ZIP with prediction" 8-bit channels: each sample
// of a row was stored as its difference to the one before it.
void undoPrediction(uint8_t* plane, size_t width, size_t rows);

} // namespace FMPSDUtils

namespace G3D {
namespace PsdFile {

inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderBytes = 26;
// The largest width or height of a version 1 file.
inline constexpr uint32_t kMaxSide = 30000;
inline constexpr uint16_t kModeGrey = 1;
inline constexpr uint16_t kModeRGB = 3;
inline constexpr uint16_t kCompressionRaw = 0;
inline constexpr uint16_t kCompressionPackBits = 1;
inline constexpr uint16_t kCompressionZip = 2;
inline constexpr uint16_t kCompressionZipPrediction = 3;

// The file's bytes in order, every read bounded by what remains.
class Source {
public:
    virtual ~Source() = default;
    virtual bool read(unsigned char* to, size_t count) = 0;
    virtual bool skip(uint64_t count) = 0;
    virtual uint64_t remaining() const = 0;
    // Bytes handed out or skipped so far.
    virtual uint64_t position() const = 0;
    uint64_t length() const { return position() + remaining(); }
};

// A regular file read through a small buffer, opened so that a FIFO or a
// device never blocks the open; anything but a regular file is not ok.
class FileSource : public Source {
public:
    explicit FileSource(const std::string& path);
    // A file opened elsewhere, read at offsets of its own and left open.
    explicit FileSource(int fd);
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    bool ok() const { return m_file.isOpen(); }
    // The path names something that opened but is no regular file.
    bool notRegular() const { return m_file.notRegular(); }
    bool read(unsigned char* to, size_t count) override;
    bool skip(uint64_t count) override;
    uint64_t remaining() const override { return m_file.size() - std::min(m_position, m_file.size()); }
    uint64_t position() const override { return m_position; }

private:
    bool fill();
    BoundedFile m_file;
    uint64_t m_position = 0;
    std::vector<unsigned char> m_buffer;
    size_t m_at = 0;
    size_t m_filled = 0;
};

// Bytes in memory (written files read back, fuzz inputs).
class MemorySource : public Source {
public:
    MemorySource(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    bool read(unsigned char* to, size_t count) override;
    bool skip(uint64_t count) override;
    uint64_t remaining() const override { return m_size - m_at; }
    uint64_t position() const override { return m_at; }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Big-endian fields over a source; a field past the end throws EndOfData
// before anything is allocated for it. Never moves backwards.
class Input {
public:
    struct EndOfData : std::exception {
        const char* what() const noexcept override { return "PSD data end early"; }
    };
    explicit Input(Source& source) : m_source(source) {}
    uint8_t u8();
    uint16_t u16();
    int16_t i16() { return int16_t(u16()); }
    uint32_t u32();
    int32_t i32() { return int32_t(u32()); }
    void bytes(unsigned char* to, uint64_t count);
    std::vector<unsigned char> bytes(uint64_t count);
    void skip(uint64_t count);
    // Throws unless count bytes remain.
    void require(uint64_t count) const;
    // Moves forward to position; throws when it is behind or past the end.
    void seek(uint64_t position);
    uint64_t position() const { return m_source.position(); }
    uint64_t remaining() const { return m_source.remaining(); }
    uint64_t length() const { return m_source.length(); }
    Source& source() { return m_source; }

private:
    Source& m_source;
};

struct Header {
    uint16_t version = 0;
    uint16_t channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint16_t depth = 0;
    uint16_t mode = 0;
};

// The 26 header bytes; false when they are cut short or the signature is
// not "8BPS". Nothing is judged beyond the signature.
bool readHeader(Source& source, Header& header);

// What the sections between the header and the layer records say.
struct Sections {
    // The horizontal resolution of a resolution block of 16 bytes, pixels
    // per inch; 72 without one.
    float resolution = 72.0f;
    // The alpha identifiers block, when the file has one (at most 56 kept).
    bool identifiersGiven = false;
    std::vector<uint32_t> identifiers;
    // Where the layer and mask section's body starts and its length.
    uint64_t layerMaskStart = 0;
    uint64_t layerMaskLength = 0;
    // The layer information's length rounded up to even, 0 without one, and
    // its signed record count (0 without layers).
    uint64_t layerInfoLength = 0;
    int layerCount = 0;
};

enum class Walk {
    Read,
    // The data end inside a section or a length runs past the file.
    CutShort,
    // A resource block of neither "8BIM" nor "MeSa".
    ResourceSignature,
    // The resource blocks do not end where their section does.
    ResourcesOverrun,
};

// From the colour mode data (the source right after the header) to the
// first layer record, or to the end of the layer and mask section when
// there are no records. resourceLog, when given, gets one line a resource
// block.
Walk readSections(Source& source, Sections& sections, std::string* resourceLog = nullptr);

// Skips to the image data section: the end of the layer and mask section.
bool skipToImageData(Source& source, const Sections& sections);

// Inflates the zlib stream of the next length bytes of source into exactly
// size bytes at out. False when the stream is damaged, ends early or (when
// whole) holds more than size bytes; without whole the first size bytes are
// enough. The source is left anywhere within length.
bool inflateZip(Source& source, uint64_t length, uint8_t* out, size_t size, bool whole = true);

// The size a file's header declares; false for anything but a regular PSD
// file (a FIFO is not waited on).
bool declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height);

// The number of layer records a file declares, read with every length
// checked against the file; 1 when the file cannot say (its import then
// fails on its own).
int declaredLayerCount(const std::string& path);

// Empty when path names a regular file; otherwise the line that refuses it
// ("x.psd is not a regular file; it was not read."), without a line end.
std::string notRegularRefusal(const std::string& path);

} // namespace PsdFile
} // namespace G3D
