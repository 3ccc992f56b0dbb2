/*
 * Goes through a PSD file front to back: header, sections, the layer records one after another,
 * then the channel data of those layers in the same order. The function read drives this;
 * readRecord keeps each record's channel ids and lengths, which readImageData needs later to
 * unpack the planes into RGBA. Both work on one Input and rely on its position standing where the
 * step before left it. Text blocks wait as raw bytes until the pixels are done and are then made
 * into trees under one shared node budget. Running out of data is thrown as EndOfData, which read
 * turns into false.
 */
#include "Base/PsdLayerRecords.h"

#include "Base/PsdMergedImage.h"
#include "Base/StringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <streambuf>

namespace G3D {
namespace PsdLayerRecords {

namespace {

// Packs four characters with the first in the highest byte, so "8BIM" gives 0x3842494D and
// compares directly with a value from input.u32(). The array of five takes exactly four characters
// and their terminator. Going through uint8_t keeps a negative char from spreading its sign over
// the higher bytes.
constexpr uint32_t typeCode(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kSig8BIM = typeCode("8BIM");
constexpr uint32_t kKeySolidColor = typeCode("SoCo");
constexpr uint32_t kKeyTypeTool = typeCode("TySh");
constexpr uint32_t kKeySectionDivider = typeCode("lsct");
constexpr uint32_t kKeyUnicodeName = typeCode("luni");
constexpr uint32_t kKeyLayerId = typeCode("lyid");
constexpr uint32_t kBlendingRangesInvalid = 65535;
constexpr uint16_t kRecordFlagProtected = 1;
constexpr uint16_t kRecordFlagHidden = 2;
constexpr int16_t kChannelUserMask = -2;
constexpr int16_t kChannelAlpha = -1;
constexpr int16_t kChannelRed = 0;
constexpr int16_t kChannelBlue = 2;
constexpr uint16_t kCompressionMax = 3;
constexpr int64_t kMinimumFileLength = 4;
// The diagnostic lines kept for the log, at most.
constexpr size_t kMaxLogBytes = size_t(256) << 10;

// The bound is tested before the line is added, so the last line kept may carry the log past
// kMaxLogBytes by its own length.
void note(std::string& log, const std::string& line) {
    if (log.size() < kMaxLogBytes)
        log += line + "\n";
}

// A stream onto the log that drops what would take it past its bound, so
// that a long type tool block costs no more than the log keeps.
class LogBuffer : public std::streambuf {
public:
    explicit LogBuffer(std::string& log) : m_log(log) {}

protected:
    // No put area is ever set, so single characters arrive here one by one. A dropped character
    // still counts as written: returning eof would put the stream into a failed state.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof() && m_log.size() < kMaxLogBytes)
            m_log.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        // The log may already stand past its bound because note can overshoot it; the inner min
        // then gives a room of 0 where a plain subtraction would wrap to a huge number.
        const size_t room = kMaxLogBytes - std::min(m_log.size(), kMaxLogBytes);
        m_log.append(data, std::min(size_t(size), room));
        // The full size is reported even when part was dropped, for the same reason as in
        // overflow.
        return size;
    }

private:
    std::string& m_log;
};

// The type tool blocks of the records that become layers (not fills, not
// a group's end) made into text, top-most first as the layers are made.
// A text past the file's node bound leaves its layer a pixel layer.
void readTexts(std::vector<Record>& records, std::string& errors, std::string& log) {
    LogBuffer buffer(log);
    std::ostream stream(&buffer);
    uint64_t nodes = 0;
    // The test comes before the decrement, so i runs from the last index down to 0 and an empty
    // list does nothing. Records are kept bottom-most first, so counting down lets the upper
    // layers draw on the node budget first.
    for (size_t i = records.size(); i-- > 0;) {
        Record& record = records[i];
        // The bytes leave the record whatever becomes of them, so no record still holds a raw
        // block afterwards. The clear is needed because a moved-from vector has no promised
        // contents.
        std::vector<uint8_t> block = std::move(record.textBlock);
        record.textBlock.clear();
        if (block.empty() || record.fill || record.sectionDividerType == kSectionBoundingDivider)
            continue;
        PsdTypeTool::Text text;
        if (!PsdTypeTool::read(block.data(), block.size(), text, errors, stream))
            continue;
        const uint64_t count = (text.resourcesGiven ? PsdTypeTool::nodeCount(text.resources) : 0) +
                               (text.engineGiven ? PsdTypeTool::nodeCount(text.engine) : 0);
        // nodes never exceeds kMaxNodes, so the subtraction cannot wrap. A refused text is not
        // counted: with a bound of 1000 and 900 used, a text of 150 nodes is left out, while one
        // of 80 further down still fits.
        if (count > PsdTypeTool::kMaxNodes - nodes) {
            errors += "TySh: the file's text layers hold too much text\n";
            continue;
        }
        nodes += count;
        record.text = std::move(text);
    }
}

// The reverse of typeCode, for log lines: the shifts are 24, 16, 8 and 0, so 0x6C736374 becomes
// "lsct".
std::string keyText(uint32_t key) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((key >> (24 - 8 * i)) & 0xFF);
    return text;
}

// One plane of a channel, width x height bytes, into plane; false with the
// message appended to errors. The source stands after the compression
// code; channelLength counts that code too.
bool readPlane(PsdFile::Input& input, const Record& record, uint16_t compression, int64_t channelLength, bool isMask,
               std::vector<uint8_t>& plane, std::string& errors, std::string& log) {
    // Mask sides can be negative, since readRecord stores the plain difference of the corners;
    // they count as 0 here. Each side is at most INT32_MAX, so w * h stays below 2^62 and fits 64
    // bits.
    const int64_t w = std::max(isMask ? record.maskWidth : record.width, 0);
    const int64_t h = std::max(isMask ? record.maskHeight : record.height, 0);
    // The caller carries on after a false for a mask, so an empty mask leaves its line in errors
    // without failing the layer.
    if (isMask && (record.maskWidth < 1 || record.maskHeight < 1)) {
        errors += format("Invalid mask size %d %d\n", record.maskWidth, record.maskHeight);
        return false;
    }
    // What is left of the channel once the two bytes of its compression code are taken off.
    const int64_t length = channelLength - 2;
    if (compression == PsdFile::kCompressionPackBits) {
        // PackBits data open with a table of one 16-bit byte count per row. Asking for the whole
        // table first means a height the file cannot back ends here, before memory is taken for
        // it.
        input.require(uint64_t(h) * 2);
        std::vector<uint16_t> table(static_cast<size_t>(h));
        for (auto& entry : table)
            entry = input.u16();
        // A run of two source bytes gives at most 128, which bounds an honest plane.
        if (w * h > channelLength * 64 + 64) {
            errors += format("Layer data size buffer overflow %lld %lld\n", static_cast<long long>(w * h),
                             static_cast<long long>(channelLength));
            return false;
        }
        plane.assign(size_t(w * h), 0);
        std::vector<uint8_t> row;
        for (int64_t r = 0; r < h; ++r) {
            const uint16_t n = table[size_t(r)];
            // The longest encoding accepted is a run of its own for each pixel, a count byte and a
            // value byte: a row 3 wide may take up to 6 bytes.
            if (n > 2 * w) {
                errors += format("Layer data size buffer overflow %hu %u\n", n, static_cast<unsigned>(2 * w));
                return false;
            }
            row.resize(n);
            input.bytes(row.data(), n);
            // A row that decodes to more than its width keeps only what fits.
            FMPSDUtils::decodeRLE(row.data(), 0, n, plane.data(), int(r * w), int(w));
        }
        return true;
    }
    if (compression == PsdFile::kCompressionZip || compression == PsdFile::kCompressionZipPrediction) {
        // The length is tested for zero and below first, because the cast would turn a negative
        // one into a huge number. The ratio then refuses a plane that so few compressed bytes
        // could not fill, before it is allocated.
        if (length <= 0 || uint64_t(w * h) > uint64_t(length) * FMPSDUtils::kMaxInflateRatio) {
            errors += format("Layer channel data too short %lld %lld\n", static_cast<long long>(w * h),
                             static_cast<long long>(length));
            return false;
        }
        plane.assign(size_t(w * h), 0);
        if (!PsdFile::inflateZip(input.source(), uint64_t(length), plane.data(), plane.size())) {
            errors += format("Layer '%s' channel data could not be decompressed\n", record.name.c_str());
            return false;
        }
        // With prediction each sample is stored as its difference from the one to its left, modulo
        // 256, so a row stored as 10, 2, 255 reads 10, 12, 11. This has to follow the inflating,
        // as the differences are what was compressed.
        if (compression == PsdFile::kCompressionZipPrediction)
            FMPSDUtils::undoPrediction(plane.data(), size_t(w), size_t(h));
        return true;
    }
    if (compression != PsdFile::kCompressionRaw) {
        note(log, "Unsupported compression " + std::to_string(compression) + " in layer '" + record.name + "'");
        return false;
    }
    // Raw data may be longer than the plane but not shorter; readImageData moves past any surplus.
    if (w * h > length) {
        errors += format("Layer channel data too short %lld %lld\n", static_cast<long long>(w * h),
                         static_cast<long long>(channelLength));
        return false;
    }
    plane = input.bytes(uint64_t(w * h));
    return true;
}

} // namespace

// Reads the fixed fields first, then the extra data, whose length bounds the mask record, the
// blending ranges, the name and the tagged blocks. After a false the position may be anywhere
// within the record, so the next record cannot be read from there.
bool readRecord(PsdFile::Input& input, Record& record, std::string& errors, std::string& log) {
    record.top = input.i32();
    record.left = input.i32();
    record.bottom = input.i32();
    record.right = input.i32();
    // The sides are taken in 64 bits because the difference of two 32-bit corners need not fit in
    // 32.
    const int64_t width = int64_t(record.right) - record.left;
    const int64_t height = int64_t(record.bottom) - record.top;
    note(log, format(" Layer rect: %d %d %d %d", record.top, record.left, record.bottom, record.right));
    // Pixels are only made for rectangles a file of this size can describe:
    // a PackBits run of two bytes gives at most 128, so no plane is larger
    // than 64 times the file.
    const auto reachable = [](int32_t v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
    // The corners first: within reach, their area cannot overflow.
    if (!reachable(record.top) || !reachable(record.left) || !reachable(record.bottom) || !reachable(record.right) ||
        width < 0 || height < 0 || width * height > int64_t(input.length()) * 64) {
        errors += format("Invalid layer size %lld %lld\n", static_cast<long long>(width),
                         static_cast<long long>(height));
        return false;
    }
    // The casts lose nothing: corners within 4194176 of zero keep a side at 8388352 or less. A
    // side of 0 is accepted and gives a layer without pixels.
    record.width = int32_t(width);
    record.height = int32_t(height);

    record.channelCount = input.u16();
    note(log, " Channels: " + std::to_string(record.channelCount));
    // This has to come before the loop, which fills arrays of kMaxChannels entries: 10 channels
    // pass and 11 are refused.
    if (record.channelCount > kMaxChannels) {
        errors += "Layers with more than 10 channels unsupported\n";
        return false;
    }
    for (int i = 0; i < record.channelCount; ++i) {
        record.channelIds[i] = input.i16();
        // The length includes the channel's two-byte compression code. The data themselves follow
        // only after the last record, so the lengths must be kept until then.
        record.channelLengths[i] = input.u32();
        note(log, format("  Channel %d length %u", record.channelIds[i], record.channelLengths[i]));
    }

    if (input.u32() != kSig8BIM) {
        errors += "Invalid layer start signature '8BIM' not found.\n";
        return false;
    }
    record.blendKey = input.u32();
    record.opacity = input.u8();
    record.clipping = input.u8();
    const uint8_t flags = input.u8();
    record.transparencyProtected = (flags & kRecordFlagProtected) != 0;
    // The bit means hidden, so it is turned round: flags of 2 give an invisible layer, flags of 1
    // a visible one with protected transparency.
    record.visible = (flags & kRecordFlagHidden) == 0;
    input.u8(); // filler
    note(log, " Blend: " + keyText(record.blendKey) + " opacity " + std::to_string(record.opacity) + " flags " +
                  std::to_string(flags));

    const uint32_t extraLength = input.u32();
    // Without extra data the record is complete, with an empty name and no mask or blocks.
    if (extraLength == 0)
        return true;
    input.require(extraLength);
    // An absolute position, taken after the length field itself; all that follows in the record is
    // held against it.
    const uint64_t extraEnd = input.position() + extraLength;

    // A length of 0 leaves the mask's corners and sides at 0; a mask channel turning up later is
    // then reported by readPlane as having an invalid size.
    const uint32_t maskLength = input.u32();
    if (maskLength > 0) {
        const uint64_t maskStart = input.position();
        record.maskTop = input.i32();
        record.maskLeft = input.i32();
        record.maskBottom = input.i32();
        record.maskRight = input.i32();
        input.u8(); // default colour, not applied
        input.u8(); // flags, not applied
        // The rectangle and the two single bytes make 18 bytes, so 2 more complete a record of 20
        // and 10 more one of 28. The full form of 36 has 18 left.
        if (maskLength == 20)
            input.skip(2);
        else if (maskLength == 28)
            input.skip(10);
        else
            input.skip(18); // real flags, default colour and rectangle, not applied
        // A rectangle whose size does not fit counts as empty.
        const int64_t maskWidth = int64_t(record.maskRight) - record.maskLeft;
        const int64_t maskHeight = int64_t(record.maskBottom) - record.maskTop;
        record.maskWidth = maskWidth < INT32_MIN || maskWidth > INT32_MAX ? 0 : int32_t(maskWidth);
        record.maskHeight = maskHeight < INT32_MIN || maskHeight > INT32_MAX ? 0 : int32_t(maskHeight);
        // Longer mask records carry fields this reader does not use.
        if (input.position() < maskStart + maskLength)
            input.seek(maskStart + maskLength);
    }

    const uint32_t blendingLength = input.u32();
    if (blendingLength == kBlendingRangesInvalid) {
        errors += "Invalid blend length.\n";
        return false;
    }
    input.skip(blendingLength);

    const int nameLength = input.u8();
    // The name is padded so that its length byte and text together fill a multiple of four;
    // setting the two low bits gives the bytes after the length byte. A length of 5 reads 7 and a
    // length of 0 reads 3, making 8 and 4 in all.
    const std::vector<uint8_t> nameBytes = input.bytes(uint64_t(nameLength | 3));
    const std::string nameText(nameBytes.begin(), nameBytes.end());
    // The name ends at its first zero byte or at its stated length, whichever comes first. When no
    // zero is found, find returns the largest size_t and min picks the length.
    record.name = nameText.substr(0, std::min(nameText.find('\0'), size_t(nameLength)));
    note(log, " Name: '" + record.name + "'");

    while (input.position() < extraEnd) {
        if (input.u32() != kSig8BIM) {
            errors += "Invalid layer part start signature '8BIM' not found.\n";
            return false;
        }
        const uint32_t key = input.u32();
        uint32_t length = input.u32();
        if ((extraLength & 1) == 0)
            length &= ~uint32_t(1);
        const uint64_t blockStart = input.position();
        const uint64_t blockEnd = blockStart + length;
        note(log, "  Block '" + keyText(key) + "' length " + std::to_string(length));
        // The sum is made in 64 bits, so a large length cannot wrap round and pass. The test
        // stands before the block's contents are used.
        if (blockEnd > extraEnd) {
            note(log, format("Layer read length fail %llu != %llu.", static_cast<unsigned long long>(blockEnd),
                             static_cast<unsigned long long>(extraEnd)));
            return false;
        }
        // The colour itself is not read; the seek after the branches passes over it. The flag also
        // keeps readTexts from giving this record a text.
        if (key == kKeySolidColor) {
            record.fill = true;
            note(log, "Skip layer 'Background Color', and fail layer out.");
        } else if (key == kKeyTypeTool) {
            // Made text once every record is read; one too long to be a
            // real block leaves the layer a pixel layer.
            if (length <= kMaxTextBlockBytes)
                record.textBlock = input.bytes(length);
            else
                errors += "TySh: the block is too long\n";
        } else if (key == kKeySectionDivider) {
            const uint32_t type = input.u32();
            // A short block holds just the type. From 12 bytes on, a signature and a blend key
            // follow, and that key replaces the one from the record's fixed fields.
            if (length >= 12) {
                if (input.u32() != kSig8BIM) {
                    errors += "Invalid layer lsct start signature '8BIM' not found.\n";
                    return false;
                }
                record.blendKey = input.u32();
            }
            // The types let through, 0 to 3, are the values of the kSection constants.
            if (type > 3) {
                note(log, format("Unkown layer type %d.", static_cast<int>(type)));
                return false;
            }
            record.sectionDividerType = int32_t(type);
        } else if (key == kKeyUnicodeName) {
            const uint32_t count = input.u32();
            // The count comes from the file and can be any 32-bit number; without this check the
            // reserve below could ask for gigabytes on behalf of a tiny block.
            input.require(uint64_t(count) * 2);
            record.unicodeName.clear();
            record.unicodeName.reserve(count);
            bool ended = false;
            for (uint32_t i = 0; i < count; ++i) {
                // The name stops at its first zero unit: units A, B, 0, C give "AB". Those after
                // it are still read, so the position shows how much the count claimed.
                const char16_t unit = input.u16();
                ended = ended || unit == 0;
                if (!ended)
                    record.unicodeName.push_back(unit);
            }
            record.unicodeNameGiven = true;
        } else if (key == kKeyLayerId) {
            record.layerId = input.u32();
        }
        // A block's contents can claim more than its length. A 'luni' block of 8 bytes that counts
        // 10 units has read 24 bytes by now and fails the record.
        if (input.position() > blockEnd) {
            note(log, format("Layer read length fail %llu != %llu.", static_cast<unsigned long long>(input.position()),
                             static_cast<unsigned long long>(blockEnd)));
            return false;
        }
        // Passes over padding and the contents of keys not handled above, so the next signature is
        // looked for at the right place.
        input.seek(blockEnd);
    }
    // Blending ranges or a name reaching beyond the extra data keep the loop from running at all
    // and are caught here. The next record starts at this position, so it has to match exactly.
    if (input.position() != extraEnd) {
        note(log, format("Layer read length fail %llu != %llu.", static_cast<unsigned long long>(input.position()),
                         static_cast<unsigned long long>(extraEnd)));
        return false;
    }
    return true;
}

// The input must stand at this record's first channel, which holds when the records are taken in
// file order, and on success it ends at the next record's first channel.
bool readImageData(PsdFile::Input& input, Record& record, std::string& errors, std::string& log) {
    const size_t area = size_t(record.width) * size_t(record.height);
    // Filling with 255 first means a layer without an alpha channel comes out opaque.
    record.pixels.assign(area * 4, uint8_t(255));
    std::vector<uint8_t> plane;
    for (int i = 0; i < record.channelCount; ++i) {
        const int64_t length = record.channelLengths[i];
        const uint64_t start = input.position();
        // The whole channel must be in the file before any of it is used.
        input.require(uint64_t(length));
        const int16_t id = record.channelIds[i];
        const bool colour = id >= kChannelRed && id <= kChannelBlue;
        // A length of 2 or less has no plane after the compression code, so such a channel keeps
        // its 255s. Channels with other ids are passed over by the seek at the end.
        if (length > 2 && (colour || id == kChannelAlpha || id == kChannelUserMask)) {
            const uint16_t compression = input.u16();
            if (compression > kCompressionMax) {
                note(log, "Unsupported compression " + std::to_string(compression) + " in layer '" + record.name +
                              "' channels " + std::to_string(record.channelCount));
                return false;
            }
            const bool isMask = id == kChannelUserMask;
            // A user mask is read for its damage only; it is not applied.
            if (!readPlane(input, record, compression, length, isMask, plane, errors, log) && !isMask)
                return false;
            if (!isMask) {
                // Red, green and blue use their ids 0 to 2 as byte offsets and alpha, with id -1,
                // goes to 3. Green thus fills bytes 1, 5, 9 and so on. A repeated id overwrites
                // the earlier plane.
                const size_t offset = id == kChannelAlpha ? 3 : size_t(id);
                for (size_t p = 0; p < area; ++p)
                    record.pixels[p * 4 + offset] = plane[p];
            }
        }
        // The row counts of a PackBits plane can lead past the channel's stated end, which fails
        // the layer. Stopping short is fine: the seek realigns the input, also after a mask that
        // was given up halfway.
        if (input.position() > start + uint64_t(length))
            return false;
        input.seek(start + uint64_t(length));
    }
    return true;
}

// Records are appended to layers and the pixel loop visits whatever the list holds, so layers must
// come in without records. After a false it may keep some that were read before the failure.
bool read(PsdFile::Source& file, unsigned long long maxPixels, Layers& layers, std::string& errors, std::string& log) {
    if (int64_t(file.length()) < kMinimumFileLength) {
        errors = format("Empty file  %lld.", static_cast<long long>(file.length()));
        return false;
    }
    PsdFile::Header& header = layers.header;
    if (!PsdFile::readHeader(file, header)) {
        errors += file.length() < PsdFile::kHeaderBytes ? "Unexpected end of file.\n"
                                                        : "Invalid start signature '8BPS' not found.\n";
        return false;
    }
    note(log, "Version: " + std::to_string(header.version));
    if (header.version != PsdFile::kVersion) {
        errors += "File format version incorrect: " + std::to_string(header.version) + "\n";
        return false;
    }
    note(log, format("Channels: %u\nHeight: %u\nWidth: %u\nDepth: %u\nColour mode: %u", header.channels,
                     header.height, header.width, header.depth, header.mode));
    if (header.mode != PsdFile::kModeRGB) {
        errors += format("Unsupported Colour Space Mode (%d), only 'RGB' supported.\n", int(header.mode));
        return false;
    }
    if (header.depth != 8) {
        errors += format("Unsupported Colour Depth '%dbit', only '8bit' Colour Supported.\n", int(header.depth));
        return false;
    }
    if (header.width == 0 || header.height == 0 || header.width > PsdFile::kMaxSide ||
        header.height > PsdFile::kMaxSide) {
        errors += format("Unsupported image size %u x %u.\n", unsigned(header.width), unsigned(header.height));
        return false;
    }
    PsdFile::Sections sections;
    std::string resources;
    // The walk also has to leave the file at the first layer record, because the Input made
    // further down starts reading from there.
    switch (PsdFile::readSections(file, sections, &resources)) {
    case PsdFile::Walk::Read:
        break;
    case PsdFile::Walk::CutShort:
        errors += "Unexpected end of file.\n";
        return false;
    case PsdFile::Walk::ResourceSignature:
        errors += "Invalid start signature '8BIM' not found.\n";
        return false;
    case PsdFile::Walk::ResourcesOverrun:
        note(log, "Edit data length incorrect");
        return false;
    }
    if (log.size() < kMaxLogBytes)
        log += resources;
    layers.resolution = sections.resolution;
    // A negative count is the format's way of marking that the first alpha channel holds the
    // merged picture's transparency; -3 still means three records.
    const int count = std::abs(sections.layerCount);
    note(log, "Layer count: " + std::to_string(count));

    if (count == 0) {
        // A flattened file has no layer records: its merged picture becomes
        // the one layer.
        PsdMergedImage::Layout layout;
        layout.width = header.width;
        layout.height = header.height;
        layout.channels = header.channels;
        layout.mode = PsdMergedImage::kModeRGB;
        layout.identifiersGiven = sections.identifiersGiven;
        layout.identifiers = sections.identifiers;
        PsdMergedImage::Rgba image;
        std::string why;
        // Without even its compression code the file ends early.
        if (!PsdFile::skipToImageData(file, sections) || file.remaining() < 2) {
            errors += "Unexpected end of file.\n";
            return false;
        }
        // The size is compared before the picture is decoded, so one above the limit costs no
        // decoding.
        if (uint64_t(header.width) * header.height > maxPixels ||
            !PsdMergedImage::readImageData(file, layout, image, why)) {
            errors += "The file holds no layers and its composite image could not be read.\n";
            return false;
        }
        Record record;
        record.name = kFlattenedImageLabel;
        // Top and left keep their 0, so the rectangle covers the whole picture: 640 x 480 gives a
        // right of 640 and a bottom of 480.
        record.right = record.width = int32_t(image.width);
        record.bottom = record.height = int32_t(image.height);
        record.blendKey = typeCode("norm");
        // Opacity and visibility must be set by hand, as a new Record starts transparent and
        // hidden.
        record.opacity = 255;
        record.visible = true;
        record.pixels = std::move(image.pixels);
        layers.records.push_back(std::move(record));
        return true;
    }

    PsdFile::Input input(file);
    try {
        // The file keeps all records together ahead of all channel data, hence one loop for the
        // records and a second for the pixels.
        for (int i = 0; i < count; ++i) {
            Record record;
            note(log, "Layer " + std::to_string(i) + ":");
            if (!readRecord(input, record, errors, log)) {
                errors += format("Could not read layer %d\n", i);
                return false;
            }
            layers.records.push_back(std::move(record));
        }
        // Added up from the rectangles alone, so files over the limit are refused before
        // readImageData allocates pixels for a layer.
        unsigned long long pixels = 0;
        for (const Record& record : layers.records)
            pixels += (unsigned long long)(record.width) * (unsigned long long)(record.height);
        if (pixels > maxPixels) {
            errors += format("Its layers hold %llu pixels, more than the %llu that can be read.\n", pixels, maxPixels);
            return false;
        }
        for (size_t i = 0; i < layers.records.size(); ++i) {
            if (!readImageData(input, layers.records[i], errors, log)) {
                note(log, format("Could not read data for layer #%d '%s'", int(i), layers.records[i].name.c_str()));
                return false;
            }
        }
        // A text that cannot be read adds to errors but does not fail the file: its layer already
        // has its pixels and stays a pixel layer.
        readTexts(layers.records, errors, log);
    } catch (const PsdFile::Input::EndOfData&) {
        errors += "Unexpected end of file.\n";
        return false;
    }
    return true;
}

} // namespace PsdLayerRecords
} // namespace G3D
