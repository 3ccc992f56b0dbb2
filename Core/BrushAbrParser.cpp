/*
 * Reads an ABR brush file and turns it into brush presets, in two stages that meet in the parser's
 * member tables. load opens the file, abrLoad turns exceptions into error text, and
 * abrReadSections walks three sections in a fixed order: sampled tips, patterns, then
 * descriptions. Tip and pattern images are kept as 8-bit grey under their identifiers, and a
 * description becomes a tree of typed key-value maps. apply, which needs a finished load, looks
 * settings up in those trees, resolves identifiers through the image tables and fills one preset
 * per top-level description. A setting missing from the file usually leaves the preset's own
 * default in place.
 */
#include "Core/BrushAbrParser.h"

#include "Base/BinaryInput.h"
#include "Base/PSDLayerText.h"
#include "Base/StringUtils.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/BrushTextures.h"
#include "Core/Log.h"
#include "Core/PSDUtils.h"
#include "Core/SimpleImage.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace {

using G3D::BinaryInput;
using G3D::int64;
using G3D::uint8;
using G3D::uint16;
using G3D::uint32;

// Section and type codes of the ABR layout, each a big-endian four-byte word.
const std::string sig8BIM = "8BIM";
const std::string sigSamples = "samp";
const std::string sigPatterns = "patt";
const std::string sigDescriptions = "desc";
const std::string sigBrush = "Brsh";
const std::string sigList = "VlLs";
const std::string sigObject = "Objc";

// Oldest format version this importer reads.
constexpr uint16 minimumVersion = 6;
// Bytes between the descriptions signature and its "Brsh" list.
constexpr int64 descriptionsHeaderSkip = 30;
// Bytes of a tip entry skipped after its identifier, by sub-version.
constexpr int64 tipSkipSubVersion1 = 10;
// For any other sub-version nothing is skipped and the rectangle is read straight after the
// identifier.
constexpr int64 tipSkipSubVersion2 = 264;
// Bytes skipped after the enumeration string of a text gridding key.
constexpr int64 textGriddingSkip = 56;
// Bytes of a pattern channel record counted in its length besides the pixels.
constexpr int64 patternRecordOverhead = 23;
// PackBits turns at most 2 bytes into 128.
constexpr int64 packBitsMaxExpansion = 64;

// A tip or pattern entry: its bytes start after its length field.
struct EntrySpan {
    // Absolute position in the whole input, so it also serves as an offset into the input's byte
    // array.
    int64 start = 0;
    // Length as stored in the file, without the length field itself and without the padding that
    // follows the entry.
    int64 length = 0;
};

// Consumes four bytes whether or not they match. Callers chain two calls with ||, so after a first
// mismatch the second word is not read.
bool readSignature(BinaryInput& input, const std::string& signature) {
    return FMPSDUtils::checkSig(signature, input.readUInt32());
}

// The result is forced to exactly four characters, because abrReadDescription compares it with
// whole type names.
std::string codeText(uint32 code) {
    std::string text;
    FMPSDUtils::stringFromTypeCode(code, text);
    text.resize(4);
    return text;
}

// Matches anywhere in the text, not just at its start, so a longer key that merely includes the
// part is caught as well.
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A uint32 length and that many bytes cut at the first zero byte; a length
// of 0 is followed by a four-character code taken whole.
void abrReadString(BinaryInput& input, std::string& out) {
    // A stored length of 5 followed by "flipX" gives "flipX"; a stored length of 0 followed by the
    // four bytes "Nm  " gives "Nm  " with both trailing blanks kept.
    const uint32 length = input.readUInt32();
    if (length == 0) {
        out = input.readFixedLengthString(4);
        return;
    }
    out = input.readFixedLengthString(length);
    // A string whose first byte is zero becomes empty here, which abrReadDescription refuses when
    // it is used as a key.
    const size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
}

// Only tags the number with its unit; the number itself is not converted.
BrushAbrParser::AbrFloatType floatTypeOfUnit(const std::string& unit) {
    if (unit == "#Ang")
        return BrushAbrParser::AbrAngle;
    if (unit == "#Rsl")
        return BrushAbrParser::AbrResolution;
    if (unit == "#Rlt")
        return BrushAbrParser::AbrRelative;
    if (unit == "#Prc")
        return BrushAbrParser::AbrPercent;
    if (unit == "#Pxl")
        return BrushAbrParser::AbrPixels;
    // An unrecognised unit is not an error. It gets the same tag as a plain double that has no
    // unit.
    return BrushAbrParser::AbrNone;
}

// The entries of a section, found by hopping over their lengths; each entry
// is padded to a multiple of 4 bytes. Trailing bytes too few for a length
// field are padding.
std::vector<EntrySpan> findEntries(BinaryInput& input, int64 sectionStart, int64 sectionEnd) {
    // Spans are collected without checking that they fit the section; the caller must test each
    // one before touching its bytes.
    std::vector<EntrySpan> entries;
    int64 position = sectionStart;
    // Each round moves forward by at least the 4 bytes of the length field, so a run of zero
    // lengths still ends.
    while (sectionEnd - position >= 4) {
        input.setPosition(position);
        // The unsigned 32-bit length is widened to 64 bits, so the additions below cannot wrap
        // around.
        const int64 length = input.readUInt32();
        entries.push_back({position + 4, length});
        // Rounds the length up to a multiple of 4: a length of 5 moves 4 + 8 = 12 bytes on, and so
        // does a length of 8.
        position += 4 + ((length + 3) & ~int64(3));
    }
    return entries;
}

// The image size of an entry, refused when negative or beyond the importer's bound.
bool checkImageSize(int64 width, int64 height) {
    // A side of zero passes, and the callers treat such an image as present but empty. The test
    // must come before any width times height product, since it is what bounds that product.
    return width >= 0 && height >= 0 && width <= BrushAbrParser::maxImageSide && height <= BrushAbrParser::maxImageSide;
}

// Reads height PackBits rows of rowBytes each into pixels. The row counts
// come first; rowLimit bounds each count. Messages go to errors.
bool readPackBitsRows(BinaryInput& input, int64 rowBytes, int64 height, int64 rowLimit, const char* lineBreak,
                      std::vector<uint8>& pixels, std::string& errors) {
    input.prepareToRead(height * 2);
    // One 16-bit compressed size per row. All of them stand before the first row's data, so they
    // have to be kept until the rows are read.
    std::vector<uint16> counts(static_cast<size_t>(height));
    int64 total = 0;
    for (auto& count : counts) {
        count = input.readUInt16();
        total += count;
    }
    // Refuse a size that the compressed bytes cannot fill before allocating it.
    if (total > input.remaining() || rowBytes * height > total * packBitsMaxExpansion) {
        // For example, a 1000 x 1000 plane of single bytes needs at least 1000000 / 64 = 15625
        // compressed bytes. Row counts that add up to less end here, before the pixel buffer
        // exists.
        errors += G3D::format("PackBits data does not fit the image: %lld bytes for %lld x %lld\n",
                              static_cast<long long>(total), static_cast<long long>(rowBytes),
                              static_cast<long long>(height));
        return false;
    }
    // Filled with zeros, so a byte that the decoder does not write still has a defined value.
    pixels.assign(static_cast<size_t>(rowBytes * height), 0);
    // One buffer serves all rows and is resized to the compressed size of each.
    std::vector<uint8> row;
    for (int64 r = 0; r < height; ++r) {
        const int64 count = counts[static_cast<size_t>(r)];
        // Checked when the row's turn comes, so rows before it have already been decoded. After a
        // false return the contents of pixels are partial and must not be used.
        if (count > rowLimit) {
            errors += G3D::format("PackBits RLE line to long: %lld %lld%s", static_cast<long long>(count),
                                  static_cast<long long>(rowLimit), lineBreak);
            return false;
        }
        row.resize(static_cast<size_t>(count));
        input.readBytes(row.data(), count);
        // Each row is decoded to its own offset, r * rowBytes, with rowBytes as the space it may
        // fill. A negative result means the row did not fit and fails the whole image.
        if (FMPSDUtils::decodeRLE(row.data(), 0, static_cast<int>(count), pixels.data(), static_cast<int>(r * rowBytes),
                                  static_cast<int>(rowBytes)) < 0) {
            errors += G3D::format("PackBits RLE line overflows row %lld\n", static_cast<long long>(r));
            return false;
        }
    }
    return true;
}

} // namespace

BrushAbrParser::BrushAbrParser() = default;
BrushAbrParser::~BrushAbrParser() = default;

// Returns false with a message in errors when the file cannot be opened or parsed. Messages are
// appended, so text already in errors stays.
bool BrushAbrParser::load(const std::string& path, std::string& errors) {
    logStream() << "ARB load: " << path << "\n" << std::string(44, '-') << "\n";
    BinaryInput input(path, G3D::G3D_BIG_ENDIAN);
    if (!input.ok()) {
        errors += "ABR file could not be read: " + path + "\n";
        return false;
    }
    return abrLoad(input, errors);
}

bool BrushAbrParser::abrLoad(G3D::BinaryInput& input, std::string& errors) {
    // Set again here because a caller may pass in a reader of its own, created with another byte
    // order.
    input.setEndian(G3D::G3D_BIG_ENDIAN);
    // Reads deep inside the parser are not checked one by one; an exception from any of them ends
    // up here as a single message. Tips, patterns and descriptions stored before that point stay
    // in the members, so the return value must be looked at.
    try {
        return abrReadSections(input, errors);
    } catch (const std::exception& e) {
        errors += std::string("ABR file is damaged: ") + e.what() + "\n";
        return false;
    }
}

bool BrushAbrParser::abrReadSections(G3D::BinaryInput& input, std::string& errors) {
    // Both numbers are kept in members because the tip reader later chooses how many bytes to skip
    // by the sub-version.
    m_version = input.readUInt16();
    m_subVersion = input.readUInt16();
    logStream() << "ABR version " << m_version << " sub-version " << m_subVersion << "\n";
    if (m_version < minimumVersion) {
        errors += G3D::format("File format version to old: %u\n", unsigned(m_version));
        return false;
    }

    // Sampled tips: any failing entry stops the import.
    if (!readSignature(input, sig8BIM) || !readSignature(input, sigSamples)) {
        errors += "'8BIM''samp' not found\n";
        return false;
    }
    int64 sectionLength = input.readUInt32();
    int64 sectionStart = input.getPosition();
    // The position now stands just after the length field, so the remaining bytes are exactly
    // those the section could occupy.
    if (sectionLength > input.remaining()) {
        errors +=
            G3D::format("Brush section runs past the end of the file: %lld\n", static_cast<long long>(sectionLength));
        return false;
    }
    int64 sectionEnd = sectionStart + sectionLength;
    std::vector<EntrySpan> entries = findEntries(input, sectionStart, sectionEnd);
    logStream() << "samp length " << sectionLength << " entries " << entries.size() << "\n";
    for (size_t k = 0; k < entries.size(); ++k) {
        const EntrySpan& entry = entries[k];
        logStream() << "brush " << k << " at " << entry.start << " length " << entry.length << "\n";
        bool ok = false;
        // The unpadded length is tested, so a last entry without its padding is accepted: with the
        // section ending at 100, an entry at 93 of length 5 ends at 98 and passes, although its
        // padded end would be 101.
        if (entry.start + entry.length > sectionEnd) {
            errors += "Brush entry runs past its section\n";
        } else {
            // The entry gets its own reader, whose position 0 is the entry's first byte and whose
            // end is the entry's end. The last argument asks for no copy of the memory, so this
            // reader looks into the buffer of input and must not outlive it.
            BinaryInput entryInput(input.getCArray() + entry.start, entry.length, G3D::G3D_BIG_ENDIAN, false, false);
            // Caught here rather than in abrLoad, so that the message can be followed by the
            // number of the brush that failed.
            try {
                ok = abrLoadBrushInStream(entryInput, errors);
            } catch (const std::exception& e) {
                errors += std::string("Brush entry is damaged: ") + e.what() + "\n";
            }
        }
        if (!ok) {
            errors += G3D::format("Problem loading brush %d\n", static_cast<int>(k));
            return false;
        }
    }
    // findEntries leaves the reader just after the last length field it read, and the entries were
    // read through their own readers. Without this jump the next signature would be looked for in
    // the middle of the tips.
    input.setPosition(sectionEnd);

    // Patterns: a failing entry ends the patterns but not the import.
    if (!readSignature(input, sig8BIM) || !readSignature(input, sigPatterns)) {
        errors += "'8BIM''patt' not found\n";
        return false;
    }
    sectionLength = input.readUInt32();
    sectionStart = input.getPosition();
    if (sectionLength > input.remaining()) {
        errors +=
            G3D::format("Pattern section runs past the end of the file: %lld\n", static_cast<long long>(sectionLength));
        return false;
    }
    sectionEnd = sectionStart + sectionLength;
    // The pattern section has the same layout as the tips, so the span list and the section
    // variables are reused.
    entries = findEntries(input, sectionStart, sectionEnd);
    logStream() << "patt length " << sectionLength << " entries " << entries.size() << "\n";
    for (size_t k = 0; k < entries.size(); ++k) {
        const EntrySpan& entry = entries[k];
        logStream() << "pattern " << k << " at " << entry.start << " length " << entry.length << "\n";
        bool ok = false;
        if (entry.start + entry.length > sectionEnd) {
            errors += "Pattern entry runs past its section\n";
        } else {
            BinaryInput entryInput(input.getCArray() + entry.start, entry.length, G3D::G3D_BIG_ENDIAN, false, false);
            try {
                ok = abrLoadPatternInStream(entryInput, errors);
            } catch (const std::exception& e) {
                errors += std::string("Pattern entry is damaged: ") + e.what() + "\n";
            }
        }
        if (!ok) {
            errors += G3D::format("Problem loading Pattern %d\n", static_cast<int>(k));
            // Patterns stored so far are kept. A description that names a missing one still
            // becomes a preset, just without a pattern texture.
            break;
        }
    }
    // Needed after a break as much as after a full pass, since the descriptions begin at the
    // section's end wherever the loop stopped.
    input.setPosition(sectionEnd);

    // Brush descriptions.
    if (!readSignature(input, sig8BIM) || !readSignature(input, sigDescriptions)) {
        errors += "'8BIM''desc' not found\n";
        return false;
    }
    input.skip(descriptionsHeaderSkip);
    if (!readSignature(input, sigBrush) || !readSignature(input, sigList)) {
        errors += "'Brsh''VlLs' not found\n";
        return false;
    }
    // The count only bounds the loop and nothing is allocated from it. A count larger than the
    // data therefore ends at a failed signature or read.
    const uint32 count = input.readUInt32();
    logStream() << "desc count " << count << "\n";
    for (uint32 i = 0; i < count; ++i) {
        if (!readSignature(input, sigObject)) {
            errors += "'Objc' not found\n";
            return false;
        }
        // A fresh tree for each brush, started at nesting depth 0.
        abrDescription description;
        if (!abrReadDescription(input, description, errors, 0))
            return false;
        // Reached only when the description was read completely, so m_descriptions holds no
        // half-filled trees. Descriptions keep the order of the file, and apply creates the
        // presets in that order.
        m_descriptions.push_back(std::move(description));
    }
    return true;
}

// Expects a reader limited to one tip entry and m_subVersion already set. Returning false stops
// the whole import, so it is kept for data that cannot be used.
bool BrushAbrParser::abrLoadBrushInStream(G3D::BinaryInput& input, std::string& errors) {
    const uint8 idLength = input.readUInt8();
    const std::string identifier = input.readFixedLengthString(idLength);
    if (m_subVersion == 1)
        input.skip(tipSkipSubVersion1);
    else if (m_subVersion == 2)
        input.skip(tipSkipSubVersion2);
    // The sides are stored in the order top, left, bottom, right. They are widened to 64 bits so
    // that the differences below cannot overflow: 2147483647 - (-1) gives 2147483648 instead of
    // wrapping.
    const int64 top = input.readInt32();
    const int64 left = input.readInt32();
    const int64 bottom = input.readInt32();
    const int64 right = input.readInt32();
    const uint16 depth = input.readUInt16();
    const uint8 compression = input.readUInt8();
    logStream() << "tip " << identifier << " depth " << depth << " compression " << int(compression) << "\n";
    if (depth != 8 && depth != 16) {
        errors += G3D::format("Texture Sample Depth incorrect: %u\n", unsigned(depth));
        return false;
    }
    // Leaves only 0 for raw samples and 1 for PackBits rows, which is why the branch below needs
    // just one comparison.
    if (compression >= 2) {
        errors += G3D::format("Texture Compression type Incorrect: %u\n", unsigned(compression));
        return false;
    }
    const int64 width = right - left;
    const int64 height = bottom - top;
    if (!checkImageSize(width, height)) {
        errors += G3D::format("Texture Sample size incorrect: %lld x %lld\n", static_cast<long long>(width),
                              static_cast<long long>(height));
        return false;
    }
    // Either 1 or 2 after the depth check. A 16-bit tip 10 pixels wide has rows of 20 bytes, and
    // its compressed rows may take up to 40.
    const int64 sampleBytes = depth / 8;
    const int64 rowBytes = width * sampleBytes;
    std::vector<uint8> samples;
    // With a height of zero no row table is read and samples stays empty; the size test further
    // down then ends the method.
    if (compression == 1) {
        // A literal run of a 16-bit row takes a little more than the row, so
        // the row limit counts bytes, not pixels.
        if (height != 0 && !readPackBitsRows(input, rowBytes, height, 2 * rowBytes, "\n", samples, errors))
            return false;
    } else {
        input.prepareToRead(rowBytes * height);
        samples.resize(static_cast<size_t>(rowBytes * height));
        input.readBytes(samples.data(), rowBytes * height);
    }
    // An empty tip counts as success, because false would abandon the file. It is not entered in
    // m_tips, so a brush that refers to it gets no sample texture.
    if (width == 0 || height == 0) {
        logStream() << "tip " << identifier << " has no pixels\n";
        return true;
    }
    // Whatever the depth in the file, the stored image has one byte per pixel.
    std::vector<uint8> grey(static_cast<size_t>(width * height));
    // Keeping the high byte cuts off the low one without rounding: 0x80FF becomes 0x80.
    if (depth == 16) {
        // Samples are big-endian: the first byte is the high-order one.
        for (size_t i = 0; i < grey.size(); ++i)
            grey[i] = samples[2 * i];
    } else {
        // At depth 8 the samples already are one byte per pixel, so the buffer is handed over
        // instead of copied.
        grey = std::move(samples);
    }
    // If an identifier occurs twice, the later tip replaces the earlier one.
    m_tips[identifier] =
        std::make_shared<SimpleImage>(grey.data(), grey.size(), static_cast<int>(width), static_cast<int>(height));
    return true;
}

// Expects a reader limited to one pattern entry. Colour patterns are reduced to a single grey
// plane before they are stored.
bool BrushAbrParser::abrLoadPatternInStream(G3D::BinaryInput& input, std::string& errors) {
    const uint32 version = input.readUInt32();
    if (version != 1) {
        errors += G3D::format("Pattern Version incorrect: %u \n", version);
        return false;
    }
    const uint32 imageMode = input.readUInt32();
    // Mode 1 is handled as one channel and mode 3 as three; see modeChannels below.
    if (imageMode != 1 && imageMode != 3) {
        errors += G3D::format("Pattern imageMode unsupported: %u \n", imageMode);
        return false;
    }
    // Height comes before width here. Both are used only for the log and for the comparison near
    // the end, not to size buffers.
    const uint16 vertical = input.readUInt16();
    const uint16 horizontal = input.readUInt16();
    std::string name;
    FMPSDUtils::readString16(input, name);
    const uint8 idLength = input.readUInt8();
    const std::string identifier = input.readFixedLengthString(idLength);
    logStream() << "pattern " << identifier << " \"" << name << "\" " << horizontal << " x " << vertical << "\n";
    const uint32 listVersion = input.readUInt32();
    if (listVersion != 3) {
        errors += G3D::format("Pattern mem Version incorrect: %u\n", listVersion);
        return false;
    }
    input.readUInt32(); // array list length, not needed
    const int64 top = input.readInt32();
    const int64 left = input.readInt32();
    const int64 bottom = input.readInt32();
    const int64 right = input.readInt32();
    const int64 width = right - left;
    const int64 height = bottom - top;
    const uint32 channelCount = input.readUInt32();
    // channelCount behaves as a number of bits over all channels: with mode 3, 24 / 3 = 8 passes,
    // and with mode 1, 8 / 1 = 8 passes. Mode 1 with 24 would give 24, so it is let through by a
    // condition of its own.
    const uint32 modeChannels = imageMode == 1 ? 1 : 3;
    if (!(channelCount == 24 && imageMode == 1) && channelCount / modeChannels != 8) {
        errors += G3D::format("Pattern Channel Depth Unsupported: %u/%u = %u != 8 \n \n", channelCount, modeChannels,
                              channelCount / modeChannels);
        return false;
    }
    if (!checkImageSize(width, height)) {
        errors += G3D::format("Pattern size incorrect: %lld x %lld \n", static_cast<long long>(width),
                              static_cast<long long>(height));
        return false;
    }

    // Each present record is one plane of width x height bytes.
    std::vector<std::vector<uint8>> planes;
    // 24 gives three record slots and 8 gives one.
    const uint32 recordCount = channelCount / 8;
    for (uint32 k = 0; k < recordCount; ++k) {
        // A zero word marks an empty slot with nothing after it. Mode 1 with 24 can therefore have
        // three slots and still deliver a single plane.
        if (input.readUInt32() == 0)
            continue;
        // Used only to check raw data. The next record is read from wherever this one's pixels
        // ended, so each record has to be consumed completely.
        const int64 recordLength = input.readUInt32();
        const uint32 depthA = input.readUInt32();
        if (depthA != 8) {
            errors += G3D::format("Pattern unsupported pixel depth A: %u \n", depthA);
            return false;
        }
        const int64 recordTop = input.readInt32();
        const int64 recordLeft = input.readInt32();
        const int64 recordBottom = input.readInt32();
        const int64 recordRight = input.readInt32();
        // Only the size has to agree with the pattern's rectangle, not the position. The planes
        // are later combined by a shared index, which needs equal widths and heights.
        if (recordRight - recordLeft != width) {
            errors += G3D::format("Pattern pixel width missmatch: %lld %lld \n", static_cast<long long>(width),
                                  static_cast<long long>(recordRight - recordLeft));
            return false;
        }
        if (recordBottom - recordTop != height) {
            errors += G3D::format("Pattern pixel height missmatch: %lld %lld \n", static_cast<long long>(height),
                                  static_cast<long long>(recordBottom - recordTop));
            return false;
        }
        const uint16 depthB = input.readUInt16();
        if (depthB != 8) {
            errors += G3D::format("Pattern unsupported pixel depth B: %u \n", unsigned(depthB));
            return false;
        }
        const uint8 compression = input.readUInt8();
        if (compression > 1) {
            errors += G3D::format("Pattern unsupported compression: %u \n", unsigned(compression));
            return false;
        }
        std::vector<uint8> plane;
        if (compression == 1) {
            if (height != 0 && !readPackBitsRows(input, width, height, 2 * width, "\n", plane, errors))
                return false;
        } else {
            // The 23 bytes are the fields read since the length: 4 for the first depth, 16 for the
            // rectangle, 2 for the second depth and 1 for the compression. A raw 64 x 64 plane
            // thus needs a record length of 4096 + 23 = 4119.
            if (recordLength - patternRecordOverhead != width * height) {
                errors += G3D::format("Pattern unsupported uncompressed data: %lld != %lld \n",
                                      static_cast<long long>(recordLength - patternRecordOverhead),
                                      static_cast<long long>(width * height));
                return false;
            }
            input.prepareToRead(width * height);
            plane.resize(static_cast<size_t>(width * height));
            input.readBytes(plane.data(), width * height);
        }
        planes.push_back(std::move(plane));
    }

    // Every slot was empty. This is no error, but nothing is stored under the identifier.
    if (planes.empty())
        return true;
    std::vector<uint8> grey;
    // The number of planes actually found decides here, not the image mode. Three are taken as
    // red, green and blue in that order, one is used unchanged, and two are refused.
    if (planes.size() == 3) {
        grey.resize(static_cast<size_t>(width * height));
        for (size_t i = 0; i < grey.size(); ++i) {
            // Scales the bytes to 0..1, weights them with the Rec. 709 luminance factors and
            // scales back. Pure red (255, 0, 0) gives about 54.2.
            const float luminance =
                (float(planes[0][i]) * 0.003921569f * 0.2126f + float(planes[1][i]) * 0.003921569f * 0.7152f +
                 float(planes[2][i]) * 0.003921569f * 0.0722f) *
                255.0f;
            // The cast to int drops the fraction, so 54.2 is stored as 54. The upper bound guards
            // the narrowing to a byte, where a value above 255 would wrap.
            grey[i] = static_cast<uint8>(std::min(255, static_cast<int>(luminance)));
        }
    } else if (planes.size() == 1) {
        grey = std::move(planes[0]);
    } else {
        errors += G3D::format("Pattern unsupported Actual Channel amount: %d \n", static_cast<int>(planes.size()));
        return false;
    }
    // Reported as success, since false would make the caller give up on the patterns that follow.
    if (width == 0 || height == 0) {
        logStream() << "pattern " << identifier << " has no pixels\n";
        return true;
    }
    // The pixels are rows of the rectangle as stored; the size field is only
    // compared, since the rectangle is what shapes the data.
    if (vertical != height || horizontal != width)
        logStream() << "pattern " << identifier << " size field differs from its rectangle\n";
    // As with tips, a repeated identifier keeps the last pattern.
    m_patterns[identifier] =
        std::make_shared<SimpleImage>(grey.data(), grey.size(), static_cast<int>(width), static_cast<int>(height));
    return true;
}

// Reads a name, a class and a counted list of items, and calls itself for nested objects. Values
// are sorted into one map per type, so a reader of the tree must know a key's type as well as its
// name. On false the description may be partly filled.
bool BrushAbrParser::abrReadDescription(G3D::BinaryInput& input, abrDescription& description, std::string& errors,
                                        int depth) {
    // The top level is depth 0, so depth maxDescriptionDepth is still read and the next one is
    // refused. The bound keeps nested input from exhausting the call stack.
    if (depth > maxDescriptionDepth) {
        errors += G3D::format("Description nesting deeper than %d levels\n", maxDescriptionDepth);
        return false;
    }
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    std::string name;
    FMPSDUtils::readString16(input, name);
    std::string classId;
    // The class identifier only goes to the log. It still has to be read to reach the item count.
    abrReadString(input, classId);
    const uint32 count = input.readUInt32();
    logStream() << indent << "desc \"" << name << "\" class " << classId << " items " << count << "\n";
    for (uint32 i = 0; i < count; ++i) {
        std::string key;
        abrReadString(input, key);
        if (key.empty()) {
            errors += "Unknown key: " + key + "\n";
            return false;
        }
        // The parts searched for below are four characters long, so a shorter key could not match
        // any of them.
        if (key.size() >= 4) {
            // Keys of text and layout settings carry values this importer
            // does not use; their items end right after the key.
            if (contains(key, "Txt "))
                continue;
            // Keys of this kind do have a value, which is read only to move past it and is not
            // stored.
            if (contains(key, "enum")) {
                std::string value;
                abrReadString(input, value);
                if (contains(value, "textGridding")) {
                    input.skip(textGriddingSkip);
                } else {
                    // Each call overwrites value; only the advance of the reader matters here.
                    for (int s = 0; s < 3; ++s)
                        abrReadString(input, value);
                    if (!FMPSDUtils::checkSig(PSDLayerText::typeEnum, input.readUInt32())) {
                        errors += "Incorect enum: \n";
                        return false;
                    }
                    abrReadString(input, value);
                }
                // A skipped key still uses up one of the counted items.
                continue;
            }
            if (contains(key, "long") || contains(key, "doub") || contains(key, "Objc") || contains(key, "Ornt") ||
                contains(key, "AntA") || contains(key, "null"))
                continue;
        }
        // The type code is what tells how many bytes the value takes, so it must be read before
        // anything else of the item.
        const uint32 typeCode = input.readUInt32();
        const std::string type = codeText(typeCode);
        logStream() << indent << "  " << key << " " << type;
        if (type == PSDLayerText::typeBool) {
            const bool value = input.readUInt8() != 0;
            description.booleans[key] = value;
            logStream() << " " << value << "\n";
        } else if (type == PSDLayerText::typeDouble) {
            // The eight bytes are read as an integer, which applies the reader's byte order, and
            // the bits are then taken over as a double: 0x3FF0000000000000 becomes 1.0.
            const double value = std::bit_cast<double>(input.readUInt64());
            // Plain doubles share the map with unit values, so a lookup finds the key whichever
            // way the file stored it.
            description.floats[key] = {AbrNone, value};
            logStream() << " " << value << "\n";
        } else if (type == PSDLayerText::typeLong) {
            // Stored unsigned but meant as signed: 0xFFFFFFFF becomes -1.
            const int value = static_cast<int>(input.readUInt32());
            description.integers[key] = value;
            logStream() << " " << value << "\n";
        } else if (type == PSDLayerText::typeRawData) {
            // Raw data carries its own length, so it can be passed over without knowing its
            // content. Its key is not recorded.
            const uint32 length = input.readUInt32();
            input.skip(length);
            logStream() << " " << length << " bytes\n";
        } else if (type == PSDLayerText::typeObject) {
            logStream() << "\n";
            // The child is attached to its parent only after it was read completely, so a lookup
            // does not meet a partial child.
            auto child = std::make_unique<abrDescription>();
            if (!abrReadDescription(input, *child, errors, depth + 1))
                return false;
            description.objects[key] = std::move(child);
        } else if (type == PSDLayerText::typeUnitFloat) {
            // The four-character unit stands before the number. It is kept with the value, but
            // floatOf returns the number alone.
            const std::string unit = input.readFixedLengthString(4);
            const double value = std::bit_cast<double>(input.readUInt64());
            description.floats[key] = {floatTypeOfUnit(unit), value};
            logStream() << " " << value << " " << unit << "\n";
        } else if (type == PSDLayerText::typeText) {
            std::string value;
            FMPSDUtils::readString16(input, value);
            description.strings[key] = value;
            logStream() << " \"" << value << "\"\n";
        } else if (type == PSDLayerText::typeEnum) {
            std::string enumType;
            abrReadString(input, enumType);
            // Blend modes are the one enumeration accepted as a typed value; another kind ends the
            // import.
            if (!contains(enumType, "BlnM")) {
                logStream() << "\n";
                errors += "Unknown enum attKey: " + enumType + "\n";
                return false;
            }
            std::string value;
            abrReadString(input, value);
            // Kept among the strings, which is why apply asks for the blend mode through stringOf.
            description.strings[key] = value;
            logStream() << " " << enumType << ":" << value << "\n";
        } else {
            logStream() << "\n";
            // An unknown type gives no hint of its length, so there is no way to find the next
            // item and reading has to stop.
            errors += "Unknown tag: " + type + "\n";
            return false;
        }
    }
    return true;
}

namespace {

using Description = BrushAbrParser::abrDescription;

// Like the four lookups below, returns a null pointer for a missing key, so that apply can tell an
// absent setting from a stored zero or false. The pointer leads into the description and holds
// only while that is left unchanged.
const double* floatOf(const Description& d, const char* key) {
    const auto it = d.floats.find(key);
    return it == d.floats.end() ? nullptr : &it->second.second;
}

const int* integerOf(const Description& d, const char* key) {
    const auto it = d.integers.find(key);
    return it == d.integers.end() ? nullptr : &it->second;
}

const bool* booleanOf(const Description& d, const char* key) {
    const auto it = d.booleans.find(key);
    return it == d.booleans.end() ? nullptr : &it->second;
}

const std::string* stringOf(const Description& d, const char* key) {
    const auto it = d.strings.find(key);
    return it == d.strings.end() ? nullptr : &it->second;
}

// The child remains owned by the description it was found in.
const Description* objectOf(const Description& d, const char* key) {
    const auto it = d.objects.find(key);
    return it == d.objects.end() ? nullptr : it->second.get();
}

// Percentages and the like are stored as whole numbers; divide as floats so
// that 50 becomes 0.5, not 0.
float hundredth(double v) { return static_cast<float>(v / 100.0); }

// The control kinds of the file ("bVTy"): 2 is pen pressure everywhere.
BrushDynamicsMode pressureDynamics(int control) { return control == 2 ? BrushDynamicsPressure : BrushDynamicsNone; }

// Knows more controls than pressureDynamics, so a value of 3, 6 or 7 has an effect for the angle
// but means none for size, roundness, scatter and flow.
BrushDynamicsMode rotationDynamics(int control) {
    switch (control) {
    case 2: return BrushDynamicsPressure;
    case 3: return BrushDynamicsTilt;
    case 6: return BrushDynamicsDirection;
    case 7: return BrushDynamicsInitialDirection;
    default: return BrushDynamicsNone;
    }
}

struct BlendModeName {
    // Compared as whole text including case. Both four-character codes and long names occur, since
    // abrReadString can deliver either.
    const char* name;
    BrushPatternBlendMode mode;
};

// Blend modes of the file's 'BlnM' enumeration that the paper texture supports.
const BlendModeName blendModes[] = {
    {"Mltp", BrushPatternMultiply},         {"Sbtr", BrushPatternSubtract},   {"Drkn", BrushPatternDarken},
    {"Ovrl", BrushPatternOverlay},          {"CDdg", BrushPatternColorDodge}, {"CBrn", BrushPatternColorBurn},
    {"linearBurn", BrushPatternLinearBurn}, {"hardMix", BrushPatternHardMix},
};

// Adds a copy of the image named by identifier to the library's store and
// returns the uuid; empty when the table has no such image.
std::string storeTexture(const BrushAbrParser::ImageTable& table, const std::string& identifier, BrushTextures& store) {
    // An unknown identifier is an ordinary case, for example after the patterns broke off early or
    // when the image had no pixels.
    const auto it = table.find(identifier);
    if (it == table.end() || !it->second)
        return std::string();
    // The store receives an image of its own, so changing it there does not touch the parser's
    // table. Two brushes with the same identifier each go through this copy and add.
    auto copy = std::make_shared<SimpleImage>(*it->second);
    return store.add(copy, identifier, true);
}

} // namespace

// Reads the tables filled by loading and leaves them as they are. It writes nothing to the error
// text and returns true even when no description was loaded.
bool BrushAbrParser::apply(BrushPresets& presets, BrushFolder& folder, std::string&) {
    // May be null. Presets are then still created, but without sample and pattern textures.
    std::shared_ptr<BrushTextures> store = presets.textures();
    for (const abrDescription& d : m_descriptions) {
        auto preset = std::make_shared<BrushPreset>();
        // The key is a four-character code, so its two trailing blanks are part of it.
        const std::string* name = stringOf(d, "Nm  ");
        preset->setLabel(name ? *name : std::string("Unnamed Brush"));
        // A file that does not mention the flag has its tip dynamics applied.
        const bool* useTipDynamicsValue = booleanOf(d, "useTipDynamics");
        const bool useTipDynamics = useTipDynamicsValue ? *useTipDynamicsValue : true;
        // These flags go to the log only; the settings below do not depend on them.
        for (const char* logged : {"useScatter", "useTexture", "usePaintDynamics", "useColorDynamics"}) {
            if (const bool* v = booleanOf(d, logged))
                logStream() << logged << " " << *v << "\n";
        }

        // Without this object the tip settings keep the defaults of the new preset.
        if (const abrDescription* brush = objectOf(d, "Brsh")) {
            if (const std::string* id = stringOf(*brush, "sampledData"); id && store) {
                const std::string uuid = storeTexture(m_tips, *id, *store);
                if (!uuid.empty())
                    preset->setSampleTexture(uuid, store->get(uuid));
            }
            // The file gives a diameter and the preset wants a radius: 30 becomes 15.
            if (const double* v = floatOf(*brush, "Dmtr"))
                preset->setRadius(static_cast<float>(*v * 0.5));
            // Hardness in percent is turned into its opposite: 100 gives a fall-off of 0, and 25
            // gives 0.75.
            if (const double* v = floatOf(*brush, "Hrdn"))
                preset->setFallOff(static_cast<float>(1.0 - *v / 100.0));
            // Degrees to radians: 90 becomes about 1.571.
            if (const double* v = floatOf(*brush, "Angl"))
                preset->setRotation(static_cast<float>(*v * 3.1415926535898 / 180.0));
            if (const double* v = floatOf(*brush, "Rndn"))
                preset->setShape(hundredth(*v));
            if (const double* v = floatOf(*brush, "Spcn"))
                preset->setSpacing(hundredth(*v));
            if (const bool* v = booleanOf(*brush, "flipX"))
                preset->setRotationFlipX(*v);
            if (const bool* v = booleanOf(*brush, "flipY"))
                preset->setRotationFlipY(*v);
        }

        // With the flag off, the minima, jitters and control modes of size, angle and roundness
        // stay at the preset's defaults, even if the file has values for them.
        if (useTipDynamics) {
            if (const double* v = floatOf(d, "minimumDiameter"))
                preset->setRadiusMin(hundredth(*v));
            if (const double* v = floatOf(d, "minimumRoundness"))
                preset->setShapeMin(hundredth(*v));
            if (const abrDescription* size = objectOf(d, "szVr")) {
                if (const int* v = integerOf(*size, "bVTy"))
                    preset->setRadiusDynamics(pressureDynamics(*v));
                if (const double* v = floatOf(*size, "jitter"))
                    preset->setRadiusJitter(hundredth(*v));
            }
            // The angle uses the wider mapping, because tilt and direction are accepted for
            // rotation.
            if (const abrDescription* angle = objectOf(d, "angleDynamics")) {
                if (const int* v = integerOf(*angle, "bVTy"))
                    preset->setRotationDynamics(rotationDynamics(*v));
                if (const double* v = floatOf(*angle, "jitter"))
                    preset->setRotationJitter(hundredth(*v));
            }
            if (const abrDescription* roundness = objectOf(d, "roundnessDynamics")) {
                if (const int* v = integerOf(*roundness, "bVTy"))
                    preset->setShapeDynamics(pressureDynamics(*v));
                if (const double* v = floatOf(*roundness, "jitter"))
                    preset->setShapeJitter(hundredth(*v));
            }
        }

        if (const abrDescription* scatter = objectOf(d, "scatterDynamics")) {
            if (const int* v = integerOf(*scatter, "bVTy"))
                preset->setPositionDynamics(pressureDynamics(*v));
            if (const double* v = floatOf(*scatter, "jitter"))
                preset->setPositionXJitter(hundredth(*v));
        }
        // Copies the X jitter as it stands in the preset, so this must come after the scatter
        // block has set it. If the flag is false or missing, the Y jitter is left alone.
        if (const bool* v = booleanOf(d, "bothAxes"); v && *v)
            preset->setPositionYJitter(preset->positionXJitter());
        // An unmatched name leaves the pattern blend mode unchanged and at most adds a line to the
        // log.
        if (const std::string* mode = stringOf(d, "textureBlendMode")) {
            bool known = false;
            for (const BlendModeName& blend : blendModes) {
                if (*mode == blend.name) {
                    preset->setPatternTextureMode(blend.mode);
                    known = true;
                }
            }
            // Height modes have no combine of their own; the preset keeps its mode.
            if (!known && *mode != "linearHeight" && *mode != "height")
                logStream() << "UNKNOWN BLEND MODE!\n";
        }
        if (const double* v = floatOf(d, "textureDepth"))
            preset->setPatternTextureOpacity(hundredth(*v));
        if (const abrDescription* texture = objectOf(d, "Txtr")) {
            // The identifier is the key under which abrLoadPatternInStream stored the image.
            if (const std::string* id = stringOf(*texture, "Idnt"); id && store) {
                const std::string uuid = storeTexture(m_patterns, *id, *store);
                if (!uuid.empty())
                    preset->setPatternTexture(uuid, store->get(uuid));
            }
        }
        if (const double* v = floatOf(d, "textureScale"))
            preset->setPatternTextureScale(hundredth(*v));
        if (const bool* v = booleanOf(d, "InvT"))
            preset->setPatternTextureInvert(*v);
        // Brightness and contrast are looked up as integers, unlike depth and scale, which are
        // floats. The sign is kept: -50 becomes -0.5.
        if (const int* v = integerOf(d, "textureBrightness"))
            preset->setPatternTextureBrightness(hundredth(*v));
        if (const int* v = integerOf(d, "textureContrast"))
            preset->setPatternTextureContrast(hundredth(*v));
        if (const abrDescription* pressure = objectOf(d, "prVr")) {
            if (const int* v = integerOf(*pressure, "bVTy"))
                preset->setFlowDynamics(pressureDynamics(*v));
            if (const double* v = floatOf(*pressure, "jitter"))
                preset->setFlowJitter(hundredth(*v));
        }
        // Flow is derived from the spacing, so this has to follow the tip settings. A spacing of
        // 0.01 gives 0.2, while 0.05 and above reach the cap of 1. If the file has no spacing, the
        // preset's default is used.
        preset->setFlow(std::min(1.0f, preset->spacing() * 20.0f));

        // The same preset object is handed to both the preset collection and the folder.
        presets.add(preset);
        folder.add(preset);
    }
    return true;
}
