#include "Core/PSDLayer.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/Log.h"
#include "Core/Matrix2D.h"
#include "Core/PSDTextEngine.h"
#include "Core/PSDUtils.h"
#include "Core/Utf16.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using FMPSDUtils::typeCode;

namespace {

constexpr G3D::uint32 kSig8BIM = typeCode("8BIM");
constexpr G3D::uint32 kKeySolidColor = typeCode("SoCo");
constexpr G3D::uint32 kKeyTypeTool = typeCode("TySh");
constexpr G3D::uint32 kKeySectionDivider = typeCode("lsct");
constexpr G3D::uint32 kKeyUnicodeName = typeCode("luni");
constexpr G3D::uint32 kKeyLayerId = typeCode("lyid");
constexpr G3D::uint32 kBlendPass = typeCode("pass");
constexpr G3D::uint32 kBlendNormal = typeCode("norm");

constexpr G3D::uint32 kBlendingRangesInvalid = 65535;
constexpr G3D::int32 kMaxCoordinate = 32767 * 128;
constexpr G3D::uint16 kCompressionRaw = 0;
constexpr G3D::uint16 kCompressionPackBits = 1;
constexpr G3D::uint16 kCompressionZip = 2;
constexpr G3D::uint16 kCompressionZipPrediction = 3;
constexpr G3D::uint16 kCompressionMax = 3;
constexpr G3D::uint16 kRecordFlagProtected = 1;
constexpr G3D::uint16 kRecordFlagHidden = 2;
// Bit 3 tells readers that bit 4 (pixel data irrelevant) is meaningful.
constexpr G3D::uint16 kRecordFlagBit4Useful = 8;
constexpr G3D::uint32 kSolidColorVersion = 16;
constexpr G3D::uint32 kSolidColorBlockLength = 108;

constexpr G3D::uint16 kTypeToolVersionOld = 1;
constexpr G3D::uint16 kTypeToolVersion = 50;
constexpr G3D::uint16 kTextVersion = 50;
constexpr G3D::uint16 kWarpVersion = 1;
constexpr G3D::uint32 kWarpDescriptorVersion = 16;

// Indexed by LayerBlendType.
constexpr G3D::uint32 kBlendKeys[] = {
    typeCode("norm"), typeCode("dark"), typeCode("mul "), typeCode("idiv"), typeCode("lbrn"), typeCode("lite"),
    typeCode("scrn"), typeCode("div "), typeCode("over"), typeCode("sLit"), typeCode("hLit"), typeCode("vLit"),
    typeCode("lLit"), typeCode("pLit"), typeCode("hMix"), typeCode("diff"), typeCode("smud"), typeCode("fsub"),
};
constexpr size_t kBlendKeyCount = sizeof(kBlendKeys) / sizeof(kBlendKeys[0]);

std::string keyText(G3D::uint32 key) {
    std::string text;
    FMPSDUtils::stringFromTypeCode(key, text);
    text.resize(4);
    return text;
}

} // namespace

PSDLayer::PSDLayer() = default;
PSDLayer::~PSDLayer() = default;

G3D::uint32 PSDLayer::blendMode(LayerBlendType type) {
    const auto index = static_cast<size_t>(type);
    return index < kBlendKeyCount ? kBlendKeys[index] : kBlendNormal;
}

LayerBlendType PSDLayer::blendMode(G3D::uint32 key) {
    for (size_t i = 0; i < kBlendKeyCount; ++i)
        if (kBlendKeys[i] == key)
            return static_cast<LayerBlendType>(i);
    return LayerBlendType::Normal;
}

const std::shared_ptr<Layer>& PSDLayer::getLayer() const { return m_layer; }
void PSDLayer::setLayer(std::shared_ptr<Layer> layer) { m_layer = std::move(layer); }

// --- Reading ---

bool PSDLayer::loadHeader(G3D::BinaryInput& input, std::string& errors) {
    std::ostream& log = logStream();
    m_top = static_cast<G3D::int32>(input.readUInt32());
    m_left = static_cast<G3D::int32>(input.readUInt32());
    m_bottom = static_cast<G3D::int32>(input.readUInt32());
    m_right = static_cast<G3D::int32>(input.readUInt32());
    const G3D::int64 width = G3D::int64(m_right) - m_left;
    const G3D::int64 height = G3D::int64(m_bottom) - m_top;
    log << " Layer rect: " << m_top << " " << m_left << " " << m_bottom << " " << m_right << "\n";
    // Pixels are only made for rectangles a file of this size can describe:
    // a PackBits run of two bytes gives at most 128, so no plane is larger
    // than 64 times the file.
    // Tile columns and rows hold 16 bits, so corners stay within reach of them.
    const auto reachable = [](G3D::int32 v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
    if (width < 0 || height < 0 || width * height > input.getLength() * 64 || !reachable(m_top) || !reachable(m_left) ||
        !reachable(m_bottom) || !reachable(m_right)) {
        errors += G3D::format("Invalid layer size %lld %lld\n", static_cast<long long>(width),
                              static_cast<long long>(height));
        return false;
    }
    m_width = static_cast<G3D::int32>(width);
    m_height = static_cast<G3D::int32>(height);

    m_channelCount = input.readUInt16();
    log << " Channels: " << m_channelCount << "\n";
    if (m_channelCount > kMaxChannels) {
        errors += "Layers with more than 10 channels unsupported\n";
        return false;
    }
    for (int i = 0; i < m_channelCount; ++i) {
        m_channelIds[i] = input.readInt16();
        m_channelLengths[i] = input.readUInt32();
        log << "  Channel " << m_channelIds[i] << " length " << m_channelLengths[i] << "\n";
    }

    if (input.readUInt32() != kSig8BIM) {
        errors += "Invalid layer start signature '8BIM' not found.\n";
        return false;
    }
    m_blendKey = input.readUInt32();
    m_opacity = input.readUInt8();
    input.readUInt8(); // clipping, not applied
    const G3D::uint8 flags = input.readUInt8();
    m_transparencyProtected = (flags & kRecordFlagProtected) != 0;
    m_visible = (flags & kRecordFlagHidden) == 0;
    input.readUInt8(); // filler
    log << " Blend: " << keyText(m_blendKey) << " opacity " << int(m_opacity) << " flags " << int(flags) << "\n";

    const G3D::uint32 extraLength = input.readUInt32();
    if (extraLength == 0)
        return true;
    input.prepareToRead(extraLength);
    const G3D::int64 extraEnd = input.getPosition() + extraLength;

    const G3D::uint32 maskLength = input.readUInt32();
    if (maskLength > 0) {
        const G3D::int64 maskStart = input.getPosition();
        m_maskTop = input.readInt32();
        m_maskLeft = input.readInt32();
        m_maskBottom = input.readInt32();
        m_maskRight = input.readInt32();
        m_maskDefaultColor = input.readUInt8();
        input.readUInt8(); // flags, not applied
        if (maskLength == 20) {
            input.skip(2);
        } else if (maskLength == 28) {
            input.skip(10);
        } else {
            input.readUInt8(); // real flags, not applied
            m_maskDefaultColor = input.readUInt8();
            m_realMaskTop = input.readInt32();
            m_realMaskLeft = input.readInt32();
            m_realMaskBottom = input.readInt32();
            m_realMaskRight = input.readInt32();
        }
        // A rectangle whose size does not fit counts as empty.
        const G3D::int64 maskWidth = G3D::int64(m_maskRight) - m_maskLeft;
        const G3D::int64 maskHeight = G3D::int64(m_maskBottom) - m_maskTop;
        m_maskWidth = maskWidth < INT32_MIN || maskWidth > INT32_MAX ? 0 : static_cast<G3D::int32>(maskWidth);
        m_maskHeight = maskHeight < INT32_MIN || maskHeight > INT32_MAX ? 0 : static_cast<G3D::int32>(maskHeight);
        // Longer mask records carry fields this reader does not use.
        if (input.getPosition() < maskStart + maskLength)
            input.setPosition(maskStart + maskLength);
    }

    const G3D::uint32 blendingLength = input.readUInt32();
    if (blendingLength == kBlendingRangesInvalid) {
        errors += "Invalid blend length.\n";
        return false;
    }
    input.skip(blendingLength);

    const int nameLength = input.readUInt8();
    const std::string nameBytes = input.readFixedLengthString(nameLength | 3);
    m_name = nameBytes.substr(0, std::min(nameBytes.find('\0'), static_cast<size_t>(nameLength)));
    log << " Name: '" << m_name << "'\n";

    while (input.getPosition() < extraEnd) {
        if (input.readUInt32() != kSig8BIM) {
            errors += "Invalid layer part start signature '8BIM' not found.\n";
            return false;
        }
        const G3D::uint32 key = input.readUInt32();
        G3D::uint32 length = input.readUInt32();
        if ((extraLength & 1) == 0)
            length &= ~G3D::uint32(1);
        const G3D::int64 blockStart = input.getPosition();
        const G3D::int64 blockEnd = blockStart + length;
        log << "  Block '" << keyText(key) << "' length " << length << "\n";
        if (blockEnd > extraEnd) {
            log << "Layer read length fail " << static_cast<long>(blockEnd)
                << " != " << static_cast<long long>(extraEnd) << ".\n";
            return false;
        }
        if (key == kKeySolidColor) {
            m_fill = true;
            log << "Skip layer 'Background Color', and fail layer out.\n";
        } else if (key == kKeyTypeTool) {
            // The block's own failures leave the layer a pixel layer.
            G3D::BinaryInput block(input.getCArray() + blockStart, length, G3D::G3D_BIG_ENDIAN, false, false);
            loadText(block, errors);
        } else if (key == kKeySectionDivider) {
            const G3D::uint32 type = input.readUInt32();
            if (length >= 12) {
                if (input.readUInt32() != kSig8BIM) {
                    errors += "Invalid layer lsct start signature '8BIM' not found.\n";
                    return false;
                }
                m_blendKey = input.readUInt32();
            }
            if (type > 3) {
                log << G3D::format("Unkown layer type %d.", static_cast<int>(type)) << "\n";
                return false;
            }
            m_sectionDividerType = static_cast<G3D::int32>(type);
            if (type == kSectionOpenFolder || type == kSectionClosedFolder)
                m_group = true;
        } else if (key == kKeyUnicodeName) {
            const G3D::uint32 count = input.readUInt32();
            input.prepareToRead(G3D::int64(count) * 2);
            std::u16string units;
            units.reserve(count);
            bool ended = false;
            for (G3D::uint32 i = 0; i < count; ++i) {
                const char16_t unit = input.readUInt16();
                ended = ended || unit == 0;
                if (!ended)
                    units.push_back(unit);
            }
            m_name = Utf16::toUtf8(units);
            log << " Unicode name: '" << m_name << "'\n";
        } else if (key == kKeyLayerId) {
            m_layerId = input.readUInt32();
        }
        if (input.getPosition() > blockEnd) {
            log << "Layer read length fail " << static_cast<long>(input.getPosition())
                << " != " << static_cast<long long>(blockEnd) << ".\n";
            return false;
        }
        input.setPosition(blockEnd);
    }
    if (input.getPosition() != extraEnd) {
        log << "Layer read length fail " << static_cast<long>(input.getPosition())
            << " != " << static_cast<long long>(extraEnd) << ".\n";
        return false;
    }
    return true;
}

bool PSDLayer::loadText(G3D::BinaryInput& input, std::string& errors) {
    try {
        return readTextBlock(input, errors);
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "TySh: unexpected end of data\n";
        return false;
    }
}

bool PSDLayer::readTextBlock(G3D::BinaryInput& input, std::string& errors) {
    std::ostream& log = logStream();
    m_typeToolVersion = input.readUInt16();
    if (m_typeToolVersion != kTypeToolVersionOld && m_typeToolVersion != kTypeToolVersion) {
        errors += "TySh: unsupported version\n";
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        m_textTransform[i] = input.readFloat64();
        log << "Trans: " << i << " " << m_textTransform[i] << "\n";
    }
    if (input.readUInt16() != kTextVersion) {
        errors += "Text Version: unsupported version\n";
        return false;
    }
    input.readUInt32(); // descriptor version
    m_textDescriptor = PSDLayerText::readDescriptor(input, errors);
    if (!m_textDescriptor)
        return false;
    if (input.readUInt16() != kWarpVersion) {
        errors += "Warp Version: unsupported version\n";
        return false;
    }
    if (input.readUInt32() != kWarpDescriptorVersion) {
        errors += "Warp Descriptor Version: unsupported version\n";
        return false;
    }
    m_warpDescriptor = PSDLayerText::readDescriptor(input, errors);
    if (!m_warpDescriptor)
        return false;

    const auto item = m_textDescriptor->items.find("EngineData");
    if (item == m_textDescriptor->items.end())
        return true;
    const auto* bytes = std::get_if<PSDLayerText::PSDBytes>(&item->second);
    // Engine data of another type gives no text layer.
    if (!bytes || !bytes->bytes)
        return true;
    FMPSDTextEngineParser parser;
    const size_t size = std::min<size_t>(bytes->bytes->size(), bytes->size);
    if (!parser.parseData(bytes->bytes->data(), size))
        return true;
    parser.printParsedProperties();
    const PTValue::Dict root = parser.rootDictionary();

    if (!m_layer)
        m_layer = std::make_shared<Layer>(Layer::kUntitledLabel, LayerType::Bitmap);
    m_layer->setType(LayerType::Text);
    const std::shared_ptr<LayerText>& text = m_layer->layerText();
    text->setApiVersion(LayerTextAPIVersionPSD);
    const double* t = m_textTransform;
    text->setTransform(
        G3D::Matrix2D(float(t[0]), float(t[2]), float(t[4]), float(t[1]), float(t[3]), float(t[5]), 0.0f, 0.0f, 1.0f));
    const auto resources = root.find("ResourceDict");
    if (resources != root.end())
        text->setResourcesData(resources->second);
    const auto engine = root.find("EngineDict");
    if (engine != root.end())
        text->setEngineData(engine->second);
    text->mergeDuplicateParagraphs();
    text->setNeedsRedraw(false);
    return true;
}

bool PSDLayer::loadImageData(G3D::BinaryInput& input, G3D::uint16* rowLengths, bool readsCompression,
                             std::string& errors) {
    Plane red, green, blue, alpha;
    for (int i = 0; i < m_channelCount; ++i) {
        const G3D::int64 length = m_channelLengths[i];
        const G3D::int64 start = input.getPosition();
        // The whole channel must be in the file before any of it is used.
        input.prepareToRead(length);
        const G3D::int16 id = m_channelIds[i];
        m_currentChannelLength = length;
        if (length <= 2) {
            input.skip(length);
        } else if (id == kChannelRed || id == kChannelGreen || id == kChannelBlue || id == kChannelAlpha) {
            Plane plane =
                readPlaneFromStream(input, rowLengths, readsCompression, id == kChannelAlpha ? 3 : id, errors);
            if (!plane) {
                m_currentChannelLength = -1;
                return false;
            }
            (id == kChannelRed     ? red
             : id == kChannelGreen ? green
             : id == kChannelBlue  ? blue
                                   : alpha) = std::move(plane);
        } else if (id == kChannelUserMask) {
            readPlaneFromStream(input, rowLengths, readsCompression, 4, errors);
        }
        input.setPosition(start + length);
    }
    m_currentChannelLength = -1;

    const size_t area = size_t(m_width) * size_t(m_height);
    for (Plane* plane : {&red, &green, &blue, &alpha})
        if (!*plane)
            *plane = std::make_unique<std::vector<G3D::uint8>>(area, G3D::uint8(255));

    if (!m_layer)
        m_layer = std::make_shared<Layer>(Layer::kUntitledLabel, LayerType::Bitmap);
    m_layer->setLabel(m_name);
    m_layer->setOpacity(float(m_opacity) / 255.0f);
    m_layer->setBlendType(blendMode(m_blendKey));
    m_layer->setVisible(m_visible);
    if (area != 0) {
        std::vector<G3D::uint8*> pixels(area);
        m_layer->getPixelRect(pixels.data(), m_left, m_top, m_width, m_height, true, true);
        for (size_t p = 0; p < area; ++p) {
            G3D::uint8* pixel = pixels[p];
            if (!pixel)
                continue;
            pixel[0] = (*red)[p];
            pixel[1] = (*green)[p];
            pixel[2] = (*blue)[p];
            pixel[3] = (*alpha)[p];
        }
        m_layer->generateBoundingBox();
    }
    return true;
}

PSDLayer::Plane PSDLayer::readPlaneFromStream(G3D::BinaryInput& input, G3D::uint16* rowLengths, bool readsCompression,
                                              int planeIndex, std::string& errors) {
    const bool isMask = planeIndex == 4;
    G3D::uint16 compression = kCompressionRaw;
    if (readsCompression) {
        compression = input.readUInt16();
        if (m_currentChannelLength == 2)
            return nullptr;
        if (compression > kCompressionMax) {
            logStream() << "Unsupported compression " << compression << " in layer '" << m_name << "' channels "
                        << m_channelCount << " plane " << planeIndex << "\n";
            return nullptr;
        }
        if (compression == kCompressionPackBits) {
            if (rowLengths)
                return parsePlaneCompressed(input, rowLengths, planeIndex, isMask, errors);
            const G3D::int64 rows = isMask ? std::max(m_maskHeight, 0) : m_height;
            input.prepareToRead(rows * 2);
            std::vector<G3D::uint16> table(static_cast<size_t>(rows));
            for (auto& entry : table)
                entry = input.readUInt16();
            return parsePlaneCompressed(input, table.data(), 0, isMask, errors);
        }
        if (compression == kCompressionZip || compression == kCompressionZipPrediction)
            return readPlaneZip(input, isMask, compression == kCompressionZipPrediction, errors);
        if (compression != kCompressionRaw) {
            errors += G3D::format("Unsupported layer compression %d\n", int(compression));
            return nullptr;
        }
    } else if (rowLengths) {
        return parsePlaneCompressed(input, rowLengths, planeIndex, isMask, errors);
    }

    G3D::int64 count = 0;
    if (isMask) {
        if (m_maskWidth < 1 || m_maskHeight < 1) {
            errors += G3D::format("Invalid mask size %d %d\n", m_maskWidth, m_maskHeight);
            return nullptr;
        }
        count = G3D::int64(m_maskWidth) * m_maskHeight;
    } else {
        count = G3D::int64(m_width) * m_height;
    }
    if (m_currentChannelLength >= 0 && count > m_currentChannelLength - (readsCompression ? 2 : 0)) {
        errors += G3D::format("Layer channel data too short %lld %lld\n", static_cast<long long>(count),
                              static_cast<long long>(m_currentChannelLength));
        return nullptr;
    }
    // Checked against the data before the plane is allocated.
    input.prepareToRead(count);
    auto plane = std::make_unique<std::vector<G3D::uint8>>(static_cast<size_t>(count));
    input.readBytes(plane->data(), count);
    return plane;
}

PSDLayer::Plane PSDLayer::readPlaneZip(G3D::BinaryInput& input, bool isMask, bool predicted, std::string& errors) {
    const G3D::int64 w = std::max(isMask ? m_maskWidth : m_width, 0);
    const G3D::int64 h = std::max(isMask ? m_maskHeight : m_height, 0);
    // The rest of the channel, after its compression code, is one stream.
    const G3D::int64 length = m_currentChannelLength - 2;
    if (length <= 0 || G3D::uint64(w * h) > G3D::uint64(length) * FMPSDUtils::kMaxInflateRatio) {
        errors += G3D::format("Layer channel data too short %lld %lld\n", static_cast<long long>(w * h),
                              static_cast<long long>(length));
        return nullptr;
    }
    input.prepareToRead(length);
    std::vector<G3D::uint8> packed(static_cast<size_t>(length));
    input.readBytes(packed.data(), length);
    auto plane = std::make_unique<std::vector<G3D::uint8>>(static_cast<size_t>(w * h));
    if (!FMPSDUtils::inflateZip(packed.data(), packed.size(), plane->data(), plane->size())) {
        errors += G3D::format("Layer '%s' channel data could not be decompressed\n", m_name.c_str());
        return nullptr;
    }
    if (predicted)
        FMPSDUtils::undoPrediction(plane->data(), static_cast<size_t>(w), static_cast<size_t>(h));
    return plane;
}

PSDLayer::Plane PSDLayer::parsePlaneCompressed(G3D::BinaryInput& input, G3D::uint16* rowLengths, int planeIndex,
                                               bool isMask, std::string& errors) {
    const G3D::int64 w = std::max(isMask ? m_maskWidth : m_width, 0);
    const G3D::int64 h = std::max(isMask ? m_maskHeight : m_height, 0);
    // A run of two source bytes gives at most 128, which bounds an honest plane.
    const G3D::int64 room = m_currentChannelLength >= 0 ? m_currentChannelLength : input.remaining();
    if (w * h > room * 64 + 64) {
        errors += G3D::format("Layer data size buffer overflow %lld %lld\n", static_cast<long long>(w * h),
                              static_cast<long long>(room));
        return nullptr;
    }
    auto plane = std::make_unique<std::vector<G3D::uint8>>(static_cast<size_t>(w * h), G3D::uint8(0));
    std::vector<G3D::uint8> row;
    for (G3D::int64 r = 0; r < h; ++r) {
        const G3D::uint16 n = rowLengths[planeIndex * h + r];
        if (n > 2 * w) {
            errors += G3D::format("Layer data size buffer overflow %hu %u\n", n, static_cast<unsigned>(2 * w));
            return nullptr;
        }
        row.resize(n);
        input.readBytes(row.data(), n);
        // A row that decodes to more than its width keeps only what fits.
        FMPSDUtils::decodeRLE(row.data(), 0, n, plane->data(), static_cast<int>(r * w), static_cast<int>(w));
    }
    return plane;
}

// --- Writing ---

std::string PSDLayer::pascalName(const std::string& label) {
    if (label.size() <= 255)
        return label;
    size_t end = 255;
    while (end > 0 && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80)
        --end;
    return label.substr(0, end);
}

void PSDLayer::takeRectangleFromLayer() {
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
    output.writeUInt32(static_cast<G3D::uint32>(4 + 2 * units.size()));
    output.writeUInt32(static_cast<G3D::uint32>(units.size()));
    for (char16_t unit : units)
        output.writeUInt16(unit);
}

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
        const G3D::int16 ids[4] = {kChannelAlpha, kChannelRed, kChannelGreen, kChannelBlue};
        for (int c = 0; c < 4; ++c) {
            output.writeInt16(ids[c]);
            output.writeUInt32(static_cast<G3D::uint32>(m_packedChannels[size_t(c)]->size()));
        }
    } else {
        writeEmptyChannels(output);
    }
}

void PSDLayer::saveHeader(G3D::BinaryOutput& output, std::string& errors) {
    m_name = m_layer ? m_layer->label() : std::string();
    takeRectangleFromLayer();
    m_visible = m_layer && m_layer->visible();
    m_transparencyProtected = m_layer && !m_layer->editable();
    m_opacity = m_layer ? static_cast<G3D::uint8>(std::clamp(m_layer->opacity(), 0.0f, 1.0f) * 255.0f) : 255;
    m_blendKey = m_layer ? blendMode(m_layer->blendType()) : kBlendNormal;

    if (m_group) {
        saveGroupMarker(output, errors);
        for (auto child = m_children.rbegin(); child != m_children.rend(); ++child)
            (*child)->saveHeader(output, errors);
    }

    const bool packed = !m_group && m_width != 0 && m_height != 0;
    if (packed)
        packBitmapDataForWriting();
    writeRecordStart(output, packed);
    output.writeUInt32(kSig8BIM);
    output.writeUInt32(m_group ? kBlendPass : m_blendKey);
    output.writeUInt8(m_opacity);
    output.writeUInt8(0);
    output.writeUInt8(static_cast<G3D::uint8>(kRecordFlagBit4Useful +
                                              (m_transparencyProtected ? kRecordFlagProtected : 0) +
                                              (m_visible ? 0 : kRecordFlagHidden)));
    output.writeUInt8(0);

    G3D::BinaryOutput extra;
    extra.setEndian(G3D::G3D_BIG_ENDIAN);
    extra.writeUInt32(0);
    extra.writeUInt32(0);
    FMPSDUtils::writePascalString(extra, pascalName(m_name), 4);
    if (m_group) {
        extra.writeUInt32(kSig8BIM);
        extra.writeUInt32(kKeySectionDivider);
        extra.writeUInt32(12);
        extra.writeUInt32(kSectionOpenFolder);
        extra.writeUInt32(kSig8BIM);
        extra.writeUInt32(kBlendPass);
    }
    writeUnicodeName(extra, m_name);
    writeExtraData(output, extra);
}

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
        extra.writeFloat64(double(values[i]));
    }
    writeExtraData(output, extra);
}

void PSDLayer::saveImageData(G3D::BinaryOutput& output, std::string& errors, bool raw) {
    if (m_group) {
        for (int i = 0; i < 4; ++i)
            output.writeUInt16(kCompressionRaw);
        for (auto child = m_children.rbegin(); child != m_children.rend(); ++child)
            (*child)->saveImageData(output, errors, false);
        for (int i = 0; i < 4; ++i)
            output.writeUInt16(kCompressionRaw);
        return;
    }
    if (!raw && (m_width == 0 || m_height == 0)) {
        for (int i = 0; i < 4; ++i)
            output.writeUInt16(kCompressionRaw);
        return;
    }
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
    std::vector<std::vector<G3D::uint8>> encoded(rows);
    bool fits = true;
    for (size_t r = 0; r < rows; ++r) {
        packBitsRow(encoded[r], data + r * rowStride, width);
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
    if (count == 0)
        return;
    out.push_back(static_cast<G3D::uint8>(count - 1));
    out.insert(out.end(), bytes, bytes + count);
}

void PSDLayer::packBitsRow(std::vector<G3D::uint8>& out, const G3D::uint8* row, size_t width) {
    constexpr size_t kMaxRun = 128;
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
    if (pending.size() > kMaxRun) {
        appendUncompressedRun(out, pending.data(), kMaxRun);
        appendUncompressedRun(out, pending.data() + kMaxRun, pending.size() - kMaxRun);
    } else {
        appendUncompressedRun(out, pending.data(), pending.size());
    }
}
