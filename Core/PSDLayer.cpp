/*
 * Writes the layer part of a PSD file from Layer objects in two passes over the same tree of
 * records. The header pass refreshes name, rectangle, flags and blend key from the layer and packs
 * the pixels, because a record states the byte length of its channels. saveImageData then writes
 * those packed buffers, so for the packed form the header pass has to come first. Both passes walk
 * a group in the same order, since a reader matches channel data to records by position. The
 * stream handed to the save methods has to be big-endian already; the code sets that order on its
 * own buffers.
 */
#include "Core/PSDLayer.h"

#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"
#include "Core/Layer.h"
#include "Core/PSDUtils.h"
#include "Core/Utf16.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using FMPSDUtils::typeCode;

namespace {

// A code keeps its first character in the top byte: "8BIM" is 0x3842494D, and a big-endian write
// puts the characters into the file in reading order.
constexpr G3D::uint32 kSig8BIM = typeCode("8BIM");
constexpr G3D::uint32 kKeySolidColor = typeCode("SoCo");
constexpr G3D::uint32 kKeySectionDivider = typeCode("lsct");
constexpr G3D::uint32 kKeyUnicodeName = typeCode("luni");
constexpr G3D::uint32 kBlendPass = typeCode("pass");
constexpr G3D::uint32 kBlendNormal = typeCode("norm");

constexpr G3D::uint16 kCompressionRaw = 0;
constexpr G3D::uint16 kCompressionPackBits = 1;
constexpr G3D::uint16 kRecordFlagProtected = 1;
constexpr G3D::uint16 kRecordFlagHidden = 2;
// Bit 3 tells readers that bit 4 (pixel data irrelevant) is meaningful.
constexpr G3D::uint16 kRecordFlagBit4Useful = 8;
constexpr G3D::uint32 kSolidColorVersion = 16;
// Counted from the bytes saveBackgroundHeader writes after this length: twelve 4-byte values (48)
// plus three colour entries of 4 + 4 + 4 + 8 bytes (60) make 108. A change to the block has to
// change this number too.
constexpr G3D::uint32 kSolidColorBlockLength = 108;

// Indexed by LayerBlendType.
constexpr G3D::uint32 kBlendKeys[] = {
    typeCode("norm"), typeCode("dark"), typeCode("mul "), typeCode("idiv"), typeCode("lbrn"), typeCode("lite"),
    typeCode("scrn"), typeCode("div "), typeCode("over"), typeCode("sLit"), typeCode("hLit"), typeCode("vLit"),
    typeCode("lLit"), typeCode("pLit"), typeCode("hMix"), typeCode("diff"), typeCode("smud"), typeCode("fsub"),
};
// A new LayerBlendType needs its key at the same index in the table, as both blendMode functions
// rely on the position.
constexpr size_t kBlendKeyCount = sizeof(kBlendKeys) / sizeof(kBlendKeys[0]);

} // namespace

PSDLayer::PSDLayer() = default;
PSDLayer::~PSDLayer() = default;

G3D::uint32 PSDLayer::blendMode(LayerBlendType type) {
    // As an unsigned index a negative value would become huge, so the one comparison below covers
    // both ends of the table.
    const auto index = static_cast<size_t>(type);
    return index < kBlendKeyCount ? kBlendKeys[index] : kBlendNormal;
}

LayerBlendType PSDLayer::blendMode(G3D::uint32 key) {
    for (size_t i = 0; i < kBlendKeyCount; ++i)
        if (kBlendKeys[i] == key)
            return static_cast<LayerBlendType>(i);
    // Reached for 'pass' as well, which groups are written with but which is not in the table.
    return LayerBlendType::Normal;
}

const std::shared_ptr<Layer>& PSDLayer::getLayer() const { return m_layer; }
void PSDLayer::setLayer(std::shared_ptr<Layer> layer) { m_layer = std::move(layer); }

// --- Writing ---

std::string PSDLayer::pascalName(const std::string& label) {
    if (label.size() <= 255)
        return label;
    // Byte 255 is the first one cut off. While it is a UTF-8 continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back to that character's lead byte. With a three-byte
    // character at 254 to 256, end goes from 255 to 254 and the whole character is dropped.
    size_t end = 255;
    while (end > 0 && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80)
        --end;
    return label.substr(0, end);
}

void PSDLayer::takeRectangleFromLayer() {
    // Zeroed first so that a group, a missing layer or an empty box leaves no rectangle from an
    // earlier call; zero width or height is what the save methods test for "no pixels".
    m_top = m_left = m_bottom = m_right = m_width = m_height = 0;
    if (!m_layer || m_group)
        return;
    const G3D::Rect2D& box = m_layer->boundingBox();
    if (box.isEmpty())
        return;
    m_top = static_cast<G3D::int32>(box.y0());
    m_left = static_cast<G3D::int32>(box.x0());
    m_bottom = static_cast<G3D::int32>(box.y1());
    m_right = static_cast<G3D::int32>(box.x1());
    m_width = static_cast<G3D::int32>(box.width());
    m_height = static_cast<G3D::int32>(box.height());
}

void PSDLayer::splitPlanes(std::vector<G3D::uint8>& red, std::vector<G3D::uint8>& green, std::vector<G3D::uint8>& blue,
                           std::vector<G3D::uint8>& alpha) const {
    const size_t area = size_t(std::max(m_width, 0)) * size_t(std::max(m_height, 0));
    red.assign(area, 0);
    green.assign(area, 0);
    blue.assign(area, 0);
    alpha.assign(area, 0);
    if (area == 0 || !m_layer)
        return;
    // getPixelRect fills in one pointer per pixel rather than copying colours. Entries that stay
    // null are skipped below and keep the zeros assigned above, which makes them transparent
    // black.
    std::vector<G3D::uint8*> pixels(area);
    m_layer->getPixelRect(pixels.data(), m_left, m_top, m_width, m_height, false, false);
    for (size_t p = 0; p < area; ++p) {
        const G3D::uint8* pixel = pixels[p];
        if (!pixel)
            continue;
        red[p] = pixel[0];
        green[p] = pixel[1];
        blue[p] = pixel[2];
        alpha[p] = pixel[3];
    }
}

// Two bytes is the length of a channel that consists of its compression code alone; saveImageData
// writes exactly that code for these channels.
void PSDLayer::writeEmptyChannels(G3D::BinaryOutput& output) {
    for (G3D::int16 id : {kChannelAlpha, kChannelRed, kChannelGreen, kChannelBlue}) {
        output.writeInt16(id);
        output.writeUInt32(2);
    }
}

void PSDLayer::writeUnicodeName(G3D::BinaryOutput& output, const std::string& name) {
    const std::u16string units = Utf16::fromUtf8(name);
    output.writeUInt32(kSig8BIM);
    output.writeUInt32(kKeyUnicodeName);
    // The block length covers the 4-byte count and two bytes per UTF-16 unit: "Sky" gives 4 + 2 *
    // 3 = 10. The count is in units, so a character stored as a surrogate pair counts twice.
    output.writeUInt32(static_cast<G3D::uint32>(4 + 2 * units.size()));
    output.writeUInt32(static_cast<G3D::uint32>(units.size()));
    for (char16_t unit : units)
        output.writeUInt16(unit);
}

// The length precedes the data and is known only once everything is written, which is why callers
// collect the extra data in a buffer of their own first.
void PSDLayer::writeExtraData(G3D::BinaryOutput& output, const G3D::BinaryOutput& extra) {
    output.writeUInt32(static_cast<G3D::uint32>(extra.size()));
    output.writeBytes(extra.getCArray(), extra.size());
}

void PSDLayer::writeRecordStart(G3D::BinaryOutput& output, bool packed) const {
    output.writeInt32(m_top);
    output.writeInt32(m_left);
    output.writeInt32(m_bottom);
    output.writeInt32(m_right);
    output.writeUInt16(4);
    if (packed) {
        // This order has to match the order in which packBitmapDataForWriting fills
        // m_packedChannels, as index c pairs an id with a buffer. With packed set, all four
        // buffers must already exist.
        const G3D::int16 ids[4] = {kChannelAlpha, kChannelRed, kChannelGreen, kChannelBlue};
        for (int c = 0; c < 4; ++c) {
            output.writeInt16(ids[c]);
            output.writeUInt32(static_cast<G3D::uint32>(m_packedChannels[size_t(c)]->size()));
        }
    } else {
        writeEmptyChannels(output);
    }
}

// Writes one record for a layer. A group with children A and B gives the records marker, B, A,
// group: PSD lists records from bottom to top, and the marker closes the group from below. A group
// thus adds two records of its own to the file.
void PSDLayer::saveHeader(G3D::BinaryOutput& output, std::string& errors) {
    m_name = m_layer ? m_layer->label() : std::string();
    takeRectangleFromLayer();
    m_visible = m_layer && m_layer->visible();
    m_transparencyProtected = m_layer && !m_layer->editable();
    // The cast drops the fraction, so an opacity of 0.5 becomes 127; the clamp keeps the product
    // within a byte.
    m_opacity = m_layer ? static_cast<G3D::uint8>(std::clamp(m_layer->opacity(), 0.0f, 1.0f) * 255.0f) : 255;
    m_blendKey = m_layer ? blendMode(m_layer->blendType()) : kBlendNormal;

    if (m_group) {
        saveGroupMarker(output, errors);
        for (auto child = m_children.rbegin(); child != m_children.rend(); ++child)
            (*child)->saveHeader(output, errors);
    }

    // Has to be decided after takeRectangleFromLayer, and the packing has to precede
    // writeRecordStart, which reads the buffer sizes.
    const bool packed = !m_group && m_width != 0 && m_height != 0;
    if (packed)
        packBitmapDataForWriting();
    writeRecordStart(output, packed);
    output.writeUInt32(kSig8BIM);
    // A group is written as pass-through whatever blend type its layer has.
    output.writeUInt32(m_group ? kBlendPass : m_blendKey);
    output.writeUInt8(m_opacity);
    output.writeUInt8(0);
    // The flags are distinct bits, so adding them combines them: a hidden layer that is not
    // editable gets 8 + 1 + 2 = 11.
    output.writeUInt8(static_cast<G3D::uint8>(kRecordFlagBit4Useful +
                                              (m_transparencyProtected ? kRecordFlagProtected : 0) +
                                              (m_visible ? 0 : kRecordFlagHidden)));
    output.writeUInt8(0);

    G3D::BinaryOutput extra;
    extra.setEndian(G3D::G3D_BIG_ENDIAN);
    // The two zeros are the lengths of the layer mask data and of the blending ranges, both left
    // out. A reader expects them before the name.
    extra.writeUInt32(0);
    extra.writeUInt32(0);
    FMPSDUtils::writePascalString(extra, pascalName(m_name), 4);
    if (m_group) {
        extra.writeUInt32(kSig8BIM);
        extra.writeUInt32(kKeySectionDivider);
        // Twelve bytes: the divider type, the signature and the blend key.
        extra.writeUInt32(12);
        extra.writeUInt32(kSectionOpenFolder);
        extra.writeUInt32(kSig8BIM);
        extra.writeUInt32(kBlendPass);
    }
    writeUnicodeName(extra, m_name);
    writeExtraData(output, extra);
}

// Writes the record that closes a group. It has an empty rectangle and empty channels, and repeats
// the hidden and protected state of the group's layer.
void PSDLayer::saveGroupMarker(G3D::BinaryOutput& output, std::string&) {
    const bool hidden = m_layer && !m_layer->visible();
    const bool protectedFlag = m_layer && !m_layer->editable();
    for (int i = 0; i < 4; ++i)
        output.writeInt32(0);
    output.writeUInt16(4);
    writeEmptyChannels(output);
    output.writeUInt32(kSig8BIM);
    output.writeUInt32(kBlendNormal);
    output.writeUInt8(255);
    output.writeUInt8(0);
    output.writeUInt8(static_cast<G3D::uint8>(kRecordFlagBit4Useful + (protectedFlag ? kRecordFlagProtected : 0) +
                                              (hidden ? kRecordFlagHidden : 0)));
    output.writeUInt8(0);

    G3D::BinaryOutput extra;
    extra.setEndian(G3D::G3D_BIG_ENDIAN);
    extra.writeUInt32(0);
    extra.writeUInt32(0);
    FMPSDUtils::writePascalString(extra, kGroupMarkerName, 4);
    extra.writeUInt32(kSig8BIM);
    extra.writeUInt32(kKeySectionDivider);
    // Four bytes, as the marker carries the divider type without a blend key.
    extra.writeUInt32(4);
    extra.writeUInt32(kSectionBoundingDivider);
    writeUnicodeName(extra, kGroupMarkerName);
    writeExtraData(output, extra);
}

void PSDLayer::saveBackgroundHeader(G3D::BinaryOutput& output, std::string&, const PSD::Settings& settings) {
    m_name = m_layer ? m_layer->label() : std::string();
    m_fill = true;
    takeRectangleFromLayer();
    m_visible = true;
    m_opacity = 255;
    m_blendKey = kBlendNormal;
    // Packs without testing the size: for an empty rectangle each of the four buffers still gets
    // its two-byte compression code, so writeRecordStart can be told that they exist.
    packBitmapDataForWriting();
    writeRecordStart(output, true);
    output.writeUInt32(kSig8BIM);
    output.writeUInt32(kBlendNormal);
    output.writeUInt8(255);
    output.writeUInt8(0);
    output.writeUInt8(static_cast<G3D::uint8>(kRecordFlagBit4Useful));
    output.writeUInt8(0);

    G3D::BinaryOutput extra;
    extra.setEndian(G3D::G3D_BIG_ENDIAN);
    extra.writeUInt32(0);
    extra.writeUInt32(0);
    FMPSDUtils::writePascalString(extra, pascalName(m_name), 4);
    writeUnicodeName(extra, m_name);

    // A solid colour block: version, then the descriptor { 'Clr ': Objc RGBC { Rd, Grn, Bl } }.
    extra.writeUInt32(kSig8BIM);
    extra.writeUInt32(kKeySolidColor);
    extra.writeUInt32(kSolidColorBlockLength);
    extra.writeUInt32(kSolidColorVersion);
    // An empty name, then a zero in place of the class id's length. In a descriptor a zero length
    // means that a four-character code follows, here 'null'; the zeros before 'RGBC' and before
    // each colour key work the same way.
    extra.writeUInt32(0);
    extra.writeUInt32(0);
    extra.writeUInt32(typeCode("null"));
    extra.writeUInt32(1);
    extra.writeUInt32(0);
    extra.writeUInt32(typeCode("Clr "));
    extra.writeUInt32(typeCode("Objc"));
    extra.writeUInt32(0);
    extra.writeUInt32(0);
    extra.writeUInt32(typeCode("RGBC"));
    extra.writeUInt32(3);
    const G3D::uint32 keys[3] = {typeCode("Rd  "), typeCode("Grn "), typeCode("Bl  ")};
    const G3D::uint8 values[3] = {settings.backgroundRed, settings.backgroundGreen, settings.backgroundBlue};
    for (int i = 0; i < 3; ++i) {
        extra.writeUInt32(0);
        extra.writeUInt32(keys[i]);
        extra.writeUInt32(typeCode("doub"));
        // Colour components are stored as doubles on the 0 to 255 scale, not as fractions.
        extra.writeFloat64(double(values[i]));
    }
    writeExtraData(output, extra);
}

void PSDLayer::saveImageData(G3D::BinaryOutput& output, std::string& errors, bool raw) {
    if (m_group) {
        // The first four codes belong to the end marker's record and the last four to the group's
        // own, with the children's data between them as in saveHeader.
        for (int i = 0; i < 4; ++i)
            output.writeUInt16(kCompressionRaw);
        for (auto child = m_children.rbegin(); child != m_children.rend(); ++child)
            (*child)->saveImageData(output, errors, false);
        for (int i = 0; i < 4; ++i)
            output.writeUInt16(kCompressionRaw);
        return;
    }
    // The record announced two bytes per channel for an empty layer, so four bare compression
    // codes are all that may follow.
    if (!raw && (m_width == 0 || m_height == 0)) {
        for (int i = 0; i < 4; ++i)
            output.writeUInt16(kCompressionRaw);
        return;
    }
    // The raw form needs no earlier header call, because the rectangle is taken here; it writes R,
    // G, B, A planes with no compression codes. The other form writes A, R, G, B, each behind its
    // code, as the record lists them.
    if (raw || m_packedChannels.size() != 4) {
        takeRectangleFromLayer();
        std::vector<G3D::uint8> red, green, blue, alpha;
        splitPlanes(red, green, blue, alpha);
        if (raw) {
            for (const auto* plane : {&red, &green, &blue, &alpha})
                output.writeBytes(plane->data(), static_cast<G3D::int64>(plane->size()));
        } else {
            for (const auto* plane : {&alpha, &red, &green, &blue}) {
                output.writeUInt16(kCompressionRaw);
                output.writeBytes(plane->data(), static_cast<G3D::int64>(plane->size()));
            }
        }
        return;
    }
    for (const auto& channel : m_packedChannels)
        output.writeBytes(channel->getCArray(), channel->size());
}

void PSDLayer::packBitmapDataForWriting() {
    // The buffers stay for the life of the record, so later changes to the layer's pixels do not
    // reach them.
    if (!m_packedChannels.empty())
        return;
    std::vector<G3D::uint8> red, green, blue, alpha;
    splitPlanes(red, green, blue, alpha);
    const size_t w = size_t(std::max(m_width, 0));
    const size_t h = size_t(std::max(m_height, 0));
    for (const auto* plane : {&alpha, &red, &green, &blue}) {
        auto channel = std::make_shared<G3D::BinaryOutput>();
        encodedPackBits(*channel, plane->data(), w, h, w);
        m_packedChannels.push_back(channel);
    }
}

void PSDLayer::encodedPackBits(G3D::BinaryOutput& output, const G3D::uint8* data, size_t rowStride, size_t rows,
                               size_t width) {
    // The rows are encoded before anything is written, because the compression code and the table
    // of row sizes come ahead of the row data.
    std::vector<std::vector<G3D::uint8>> encoded(rows);
    bool fits = true;
    for (size_t r = 0; r < rows; ++r) {
        packBitsRow(encoded[r], data + r * rowStride, width);
        // Packing can make a row longer: 65027 bytes with no three equal neighbours take 508 runs
        // of 129 bytes and one of 4, or 65536, one more than a count can hold.
        fits = fits && encoded[r].size() <= 0xFFFF;
    }
    output.setEndian(G3D::G3D_BIG_ENDIAN);
    if (!fits) {
        output.writeUInt16(kCompressionRaw);
        for (size_t r = 0; r < rows; ++r)
            output.writeBytes(data + r * rowStride, static_cast<G3D::int64>(width));
        return;
    }
    output.writeUInt16(kCompressionPackBits);
    for (const auto& row : encoded)
        output.writeUInt16(static_cast<G3D::uint16>(row.size() & 0xFFFF));
    for (const auto& row : encoded)
        output.writeBytes(row.data(), static_cast<G3D::int64>(row.size()));
}

void PSDLayer::appendUncompressedRun(std::vector<G3D::uint8>& out, const G3D::uint8* bytes, size_t count) {
    // Without this a count of 0 would write the code 255, which a reader takes as "repeat the next
    // byte twice". Valid counts are 1 to 128 and give the codes 0 to 127.
    if (count == 0)
        return;
    out.push_back(static_cast<G3D::uint8>(count - 1));
    out.insert(out.end(), bytes, bytes + count);
}

// Collects bytes in pending until the last three are equal, then writes what came before them as a
// literal run and the rest as a repeat. The row 7 7 7 7 9 becomes 253 7 0 9. Two equal bytes stay
// literal, as a repeat would save nothing.
void PSDLayer::packBitsRow(std::vector<G3D::uint8>& out, const G3D::uint8* row, size_t width) {
    constexpr size_t kMaxRun = 128;
    // Two more than a full literal run: after 128 bytes are written the last two stay, since they
    // may be the start of a repeat.
    constexpr size_t kPendingLimit = 130;
    std::vector<G3D::uint8> pending;
    size_t i = 0;
    while (i < width) {
        pending.push_back(row[i]);
        ++i;
        const size_t n = pending.size();
        if (n >= 3 && pending[n - 1] == pending[n - 2] && pending[n - 2] == pending[n - 3]) {
            const G3D::uint8 value = pending[n - 1];
            appendUncompressedRun(out, pending.data(), n - 3);
            size_t length = 3;
            while (i < width && length < kMaxRun && row[i] == value) {
                ++length;
                ++i;
            }
            // A repeat of n bytes is stored as 1 - n in two's complement: 3 gives 254 and 128
            // gives 129. The code 128, which PackBits readers skip, cannot occur.
            out.push_back(static_cast<G3D::uint8>(1 - static_cast<int>(length)));
            out.push_back(value);
            pending.clear();
            if (i < width && length < kMaxRun) {
                // The different byte that ended the run starts the next buffer.
                pending.push_back(row[i]);
                ++i;
            }
            continue;
        }
        if (n == kPendingLimit) {
            appendUncompressedRun(out, pending.data(), kMaxRun);
            pending.erase(pending.begin(), pending.begin() + kMaxRun);
        }
    }
    // At most 129 bytes can be left here, so two literal runs are enough.
    if (pending.size() > kMaxRun) {
        appendUncompressedRun(out, pending.data(), kMaxRun);
        appendUncompressedRun(out, pending.data() + kMaxRun, pending.size() - kMaxRun);
    } else {
        appendUncompressedRun(out, pending.data(), pending.size());
    }
}
