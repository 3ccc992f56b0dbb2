#include "Core/BrushPreset.h"

#include "Base/System.h"
#include "Core/BrushTextures.h"
#include "Core/CBOR.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"

#include <bit>
#include <cmath>
#include <initializer_list>
#include <variant>
#include <vector>

// ---------------------------------------------------------------------------
// The preset map of the library file, described once for writer and reader.

using BrushFieldTarget =
    std::variant<std::string*, float*, G3D::int32*, bool*, BrushDynamicsMode*, BrushPatternBlendMode*>;

struct BrushPresetField {
    const char* key;
    BrushFieldTarget target;
};

// A top-level pair: one value, or a sub-map of fields when group is not empty.
struct BrushPresetEntry {
    const char* key;
    BrushFieldTarget target;
    std::vector<BrushPresetField> group;
};

struct BrushPresetFormat {
    static std::vector<BrushPresetEntry> entries(BrushPreset& p) {
        BrushPresetData& d = *p.m_data;
        const BrushFieldTarget none = static_cast<std::string*>(nullptr);
        return {
            {"label", &p.m_label, {}},
            {"abbreviatedLabel", &d.abbreviatedLabel, {}},
            {"uuid", &p.m_uuid, {}},
            {"radius",
             none,
             {{"value", &d.radius},
              {"dynamics", &d.radiusDynamics},
              {"min", &d.radiusMin},
              {"jitter", &d.radiusJitter}}},
            {"shape",
             none,
             {{"value", &d.shape}, {"dynamics", &d.shapeDynamics}, {"min", &d.shapeMin}, {"jitter", &d.shapeJitter}}},
            {"rotation",
             none,
             {{"value", &d.rotation},
              {"dynamics", &d.rotationDynamics},
              {"flipX", &d.rotationFlipX},
              {"flipY", &d.rotationFlipY},
              {"jitter", &d.rotationJitter}}},
            {"flow",
             none,
             {{"value", &d.flow}, {"dynamics", &d.flowDynamics}, {"min", &d.flowMin}, {"jitter", &d.flowJitter}}},
            {"position",
             none,
             {{"dynamics", &d.positionDynamics}, {"jitterX", &d.positionXJitter}, {"jitterY", &d.positionYJitter}}},
            {"fallOff", none, {{"value", &d.fallOff}, {"min", &d.fallOffMin}, {"jitter", &d.fallOffJitter}}},
            {"opacity", &d.opacity, {}},
            {"spacing", &d.spacing, {}},
            {"stabilisation", &d.stabilisation, {}},
            {"lockTransparency", &d.lockTransparency, {}},
            {"behind", &d.behind, {}},
            {"smoothing", &d.smoothing, {}},
            {"sampleTexture",
             none,
             {{"uuid", &d.sampleTextureUuid},
              {"active", &d.sampleTextureActive},
              {"invert", &d.sampleTextureInvert},
              {"brightness", &d.sampleTextureBrightness},
              {"contrast", &d.sampleTextureContrast}}},
            {"patternTexture",
             none,
             {{"uuid", &d.patternTextureUuid},
              {"active", &d.patternTextureActive},
              {"opacity", &d.patternTextureOpacity},
              {"mode", &d.patternTextureMode},
              {"invert", &d.patternTextureInvert},
              {"scale", &d.patternTextureScale},
              {"brightness", &d.patternTextureBrightness},
              {"contrast", &d.patternTextureContrast}}},
        };
    }

    // Ints are written as the sign-extended 64-bit pattern under major type
    // 0; the reader's 32-bit narrowing gives the negative value back.
    static void writeInt(CBOROutput& output, G3D::int32 value) {
        output.writeInt(static_cast<G3D::uint64>(static_cast<G3D::int64>(value)), CBORMajorUnsignedInt);
    }

    static void writeValue(CBOROutput& output, const BrushFieldTarget& target) {
        std::visit(
            [&](auto* field) {
                using T = std::remove_pointer_t<decltype(field)>;
                if constexpr (std::is_same_v<T, std::string>)
                    output.writeString(*field);
                else if constexpr (std::is_same_v<T, float>)
                    output.writeFloat(*field);
                else if constexpr (std::is_same_v<T, bool>)
                    output.writeBool(*field);
                else
                    writeInt(output, static_cast<G3D::int32>(*field));
            },
            target);
    }

    // Reads the current value into target when its type matches; false (and
    // nothing read) otherwise.
    static bool readValue(CBORInput& input, const BrushFieldTarget& target) {
        return std::visit(
            [&](auto* field) {
                using T = std::remove_pointer_t<decltype(field)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    if (!input.isString())
                        return false;
                    *field = input.readString();
                } else if constexpr (std::is_same_v<T, float>) {
                    if (!input.isFloat())
                        return false;
                    *field = input.readFloat();
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (!input.isBool())
                        return false;
                    *field = input.readBool();
                } else {
                    if (!input.isInt())
                        return false;
                    *field = static_cast<T>(input.readInt32());
                }
                return true;
            },
            target);
    }

    static void readGroup(CBORInput& input, const BrushPresetEntry& entry) {
        const G3D::uint64 pairs = input.readMapSize();
        for (G3D::uint64 i = 0; i < pairs; ++i) {
            std::string key;
            if (!input.readTextKey(key))
                continue;
            input.readHeader();
            const BrushPresetField* field = nullptr;
            for (const BrushPresetField& f : entry.group)
                if (key == f.key)
                    field = &f;
            if (!field || !readValue(input, field->target)) {
                logStream() << "BrushPreset::load::" << entry.key << " - Unknown Key: " << key << "\n";
                input.skipValue();
            }
        }
    }
};

// ---------------------------------------------------------------------------

namespace {

// trunc(value) as an int, saturating; a NaN gives 0.
int truncToInt(float value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483520.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

float wordAsFloat(G3D::uint32 word) { return std::bit_cast<float>(word); }

// Bytes of the legacy texture block that make whole pixels of 1 to 4 channels.
bool legacyPixelsMatch(G3D::uint32 width, G3D::uint32 height, G3D::uint64 bytes) {
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    const G3D::uint64 pixels = G3D::uint64(width) * G3D::uint64(height);
    return bytes % pixels == 0 && bytes / pixels >= 1 && bytes / pixels <= 4;
}

} // namespace

BrushPresetBase::BrushPresetBase() { Guid::create(m_uuid, false); }

BrushPresetBase::~BrushPresetBase() = default;

void BrushPresetBase::generateNewUuid() { Guid::create(m_uuid, false); }

void BrushPresetBase::save(CBOROutput&) const {}

bool BrushPresetBase::load(CBORInput&) { return true; }

BrushPreset::BrushPreset() : m_data(std::make_unique<BrushPresetData>()) {}

BrushPreset::BrushPreset(const std::string& label) : m_data(std::make_unique<BrushPresetData>()) { m_label = label; }

BrushPreset::BrushPreset(const BrushPreset& other, bool copyTextures) : m_data(std::make_unique<BrushPresetData>()) {
    set(other, copyTextures);
}

BrushPreset& BrushPreset::operator=(const BrushPreset& other) {
    set(other, true);
    return *this;
}

BrushPreset::~BrushPreset() = default;

void BrushPreset::set(const BrushPreset& other, bool copyTextures) {
    const BrushPresetData& o = *other.m_data;
    BrushPresetData& d = *m_data;
    const auto textureOf = [copyTextures](const std::shared_ptr<SimpleImage>& image) -> std::shared_ptr<SimpleImage> {
        if (!image || !copyTextures)
            return image;
        return std::make_shared<SimpleImage>(*image);
    };

    m_label = other.m_label;
    d.abbreviatedLabel = o.abbreviatedLabel;
    m_uuid = other.m_uuid;
    logStream() << "BrushPreset::set " << d.radius << " " << o.radius << "\n";

    d.radius = o.radius;
    d.radiusDynamics = o.radiusDynamics;
    d.radiusMin = o.radiusMin;
    d.radiusJitter = o.radiusJitter;
    d.shape = o.shape;
    d.shapeDynamics = o.shapeDynamics;
    d.shapeMin = o.shapeMin;
    d.shapeJitter = o.shapeJitter;
    d.rotation = o.rotation;
    d.rotationDynamics = o.rotationDynamics;
    d.rotationFlipX = o.rotationFlipX;
    d.rotationFlipY = o.rotationFlipY;
    d.rotationJitter = o.rotationJitter;
    d.flow = o.flow;
    d.flowDynamics = o.flowDynamics;
    d.flowMin = o.flowMin;
    d.flowJitter = o.flowJitter;
    d.positionDynamics = o.positionDynamics;
    d.positionXJitter = o.positionXJitter;
    d.positionYJitter = o.positionYJitter;
    d.fallOff = o.fallOff;
    d.fallOffMin = o.fallOffMin;
    d.fallOffJitter = o.fallOffJitter;
    d.opacity = o.opacity;
    d.spacing = o.spacing;
    d.stabilisation = o.stabilisation;
    d.lockTransparency = o.lockTransparency;
    d.behind = o.behind;
    d.smoothing = o.smoothing;
    d.sampleTextureUuid = o.sampleTextureUuid;

    d.sampleTexture = textureOf(o.sampleTexture);
    d.sampleTextureAdjusted.reset();
    d.sampleTextureActive = o.sampleTextureActive;
    d.sampleTextureInvert = o.sampleTextureInvert;
    d.sampleTextureBrightness = o.sampleTextureBrightness;
    d.sampleTextureContrast = o.sampleTextureContrast;
    d.patternTextureUuid = o.patternTextureUuid;

    d.patternTexture = textureOf(o.patternTexture);
    d.patternTextureAdjusted.reset();
    d.patternTextureOpacity = o.patternTextureOpacity;
    d.patternTextureMode = o.patternTextureMode;
    d.patternTextureActive = o.patternTextureActive;
    d.patternTextureInvert = o.patternTextureInvert;
    d.patternTextureScale = o.patternTextureScale;
    d.patternTextureBrightness = o.patternTextureBrightness;
    d.patternTextureContrast = o.patternTextureContrast;
}

void BrushPreset::resetToDefault() { m_data = std::make_unique<BrushPresetData>(); }

void BrushPreset::setRadius(const float& value) {
    logStream() << "BrushPreset::setRadius " << m_data->radius << " " << value << "\n";
    m_data->radius = value;
}

void BrushPreset::setSampleTextureInvert(bool value) {
    m_data->sampleTextureInvert = value;
    m_data->sampleTextureAdjusted.reset();
}

void BrushPreset::setSampleTextureBrightness(const float& value) {
    m_data->sampleTextureBrightness = value;
    m_data->sampleTextureAdjusted.reset();
}

void BrushPreset::setSampleTextureContrast(const float& value) {
    m_data->sampleTextureContrast = value;
    m_data->sampleTextureAdjusted.reset();
}

void BrushPreset::setPatternTextureInvert(bool value) {
    m_data->patternTextureInvert = value;
    m_data->patternTextureAdjusted.reset();
}

void BrushPreset::setPatternTextureScale(const float& value) {
    m_data->patternTextureScale = value;
    m_data->patternTextureAdjusted.reset();
}

void BrushPreset::setPatternTextureBrightness(const float& value) {
    m_data->patternTextureBrightness = value;
    m_data->patternTextureAdjusted.reset();
}

void BrushPreset::setPatternTextureContrast(const float& value) {
    m_data->patternTextureContrast = value;
    m_data->patternTextureAdjusted.reset();
}

void BrushPreset::setSampleTexture(const std::string& uuid, std::shared_ptr<SimpleImage> image) {
    m_data->sampleTextureUuid = uuid;
    m_data->sampleTexture = std::move(image);
    m_data->sampleTextureAdjusted.reset();
}

void BrushPreset::setPatternTexture(const std::string& uuid, std::shared_ptr<SimpleImage> image) {
    m_data->patternTextureUuid = uuid;
    m_data->patternTexture = std::move(image);
    m_data->patternTextureAdjusted.reset();
}

std::shared_ptr<SimpleImage> BrushPreset::sampleTextureAdjusted() {
    BrushPresetData& d = *m_data;
    if (!d.sampleTextureAdjusted) {
        // The tip's brightness runs the other way from the paper's.
        d.sampleTextureAdjusted = updateAdjustedTexture(d.sampleTexture, d.sampleTextureInvert, 1.0f,
                                                        truncToInt(d.sampleTextureBrightness * -100.0f),
                                                        truncToInt(d.sampleTextureContrast * 100.0f));
        if (d.sampleTextureAdjusted)
            d.sampleTextureAdjustedAverage = d.sampleTextureAdjusted->greyAverage();
    }
    return d.sampleTextureAdjusted;
}

std::shared_ptr<SimpleImage> BrushPreset::patternTextureAdjusted() {
    BrushPresetData& d = *m_data;
    if (!d.patternTextureAdjusted)
        d.patternTextureAdjusted = updateAdjustedTexture(
            d.patternTexture, d.patternTextureInvert, d.patternTextureScale,
            truncToInt(d.patternTextureBrightness * 100.0f), truncToInt(d.patternTextureContrast * 100.0f));
    return d.patternTextureAdjusted;
}

std::shared_ptr<SimpleImage> BrushPreset::updateAdjustedTexture(const std::shared_ptr<SimpleImage>& image, bool invert,
                                                                float scale, int brightness, int contrast) {
    if (!image)
        return nullptr;
    std::shared_ptr<SimpleImage> working;
    const bool scaled = !(scale == 1.0f);
    if (scaled) {
        const float w = std::trunc(static_cast<float>(image->width) * scale);
        const float h = std::trunc(static_cast<float>(image->height) * scale);
        // Also refuses a NaN and sizes no image of this kind can have.
        if (!(w >= 1.0f && h >= 1.0f) || double(w) * double(h) > double(maxAdjustedPixels))
            return nullptr;
        working = image->resampleImage(static_cast<int>(w), static_cast<int>(h), false, false, true);
        if (!working)
            return nullptr;
    }
    if (brightness == 0 && contrast == 0 && !invert)
        return scaled ? working : image;
    if (!scaled)
        working = std::make_shared<SimpleImage>(*image);
    if (invert)
        working->fastGreyInvert();
    if (brightness != 0 || contrast != 0) {
        logStream() << "brightness " << brightness << " contrast " << contrast << "\n";
        working->greyBrightnessContrast(brightness, contrast);
    }
    return working;
}

void BrushPreset::save(CBOROutput& output) const {
    // entries() takes the fields' addresses for both directions; saving only
    // reads through them.
    const std::vector<BrushPresetEntry> entries = BrushPresetFormat::entries(const_cast<BrushPreset&>(*this));
    output.writeMapStart(entries.size());
    for (const BrushPresetEntry& entry : entries) {
        output.writeString(entry.key);
        if (entry.group.empty()) {
            BrushPresetFormat::writeValue(output, entry.target);
            continue;
        }
        output.writeMapStart(entry.group.size());
        for (const BrushPresetField& field : entry.group) {
            output.writeString(field.key);
            BrushPresetFormat::writeValue(output, field.target);
        }
        output.writeMapEnd();
    }
    output.writeMapEnd();
}

bool BrushPreset::load(CBORInput& input) {
    try {
        input.readHeader();
        if (!input.isMap()) {
            input.skipValue();
            logStream() << "BrushPreset::load " << m_label << "\n";
            return false;
        }
        const std::vector<BrushPresetEntry> entries = BrushPresetFormat::entries(*this);
        const G3D::uint64 pairs = input.readMapSize();
        for (G3D::uint64 i = 0; i < pairs; ++i) {
            std::string key;
            if (!input.readTextKey(key))
                continue;
            input.readHeader();
            const BrushPresetEntry* entry = nullptr;
            for (const BrushPresetEntry& e : entries)
                if (key == e.key)
                    entry = &e;
            bool taken = false;
            if (entry && entry->group.empty()) {
                taken = BrushPresetFormat::readValue(input, entry->target);
            } else if (entry && input.isMap()) {
                BrushPresetFormat::readGroup(input, *entry);
                taken = true;
            }
            if (!taken) {
                logStream() << "BrushPreset::load - Unknown Key: " << key << "\n";
                input.skipValue();
            }
        }
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        logStream() << "BrushPreset::load - data ends early " << m_label << "\n";
        // Whatever follows a cut item cannot be trusted; the callers stop too.
        input.setPosition(input.getLength());
        return false;
    }
}

std::shared_ptr<SimpleImage> BrushPreset::readLegacyTexture(G3D::BinaryInput& input) {
    const G3D::uint32 width = input.readUInt32();
    const G3D::uint32 height = input.readUInt32();
    const G3D::uint64 count = input.readUInt64();
    if (count == 0)
        return nullptr;
    if (count > static_cast<G3D::uint64>(input.remaining()))
        throw G3D::BinaryInput::EndOfData();
    if (!legacyPixelsMatch(width, height, count)) {
        input.skip(static_cast<G3D::int64>(count));
        return nullptr;
    }
    auto* bytes = static_cast<unsigned char*>(G3D::System::malloc(static_cast<size_t>(count)));
    if (!bytes) {
        input.skip(static_cast<G3D::int64>(count));
        return nullptr;
    }
    input.readBytes(bytes, static_cast<G3D::int64>(count));
    return std::make_shared<SimpleImage>(bytes, static_cast<size_t>(count), static_cast<int>(width),
                                         static_cast<int>(height), false);
}

bool BrushPreset::loadLegacy(G3D::BinaryInput& input, std::shared_ptr<BrushTextures>& textures) {
    BrushPresetData& d = *m_data;
    const auto readFloat = [&input]() { return wordAsFloat(input.readUInt32()); };
    const auto readInt = [&input]() { return input.readInt32(); };
    const auto readFlag = [&input]() { return input.readUInt8() != 0; };
    const auto readDynamics = [&input]() { return static_cast<BrushDynamicsMode>(input.readInt32()); };
    // The stored image of identical content, under the uuid the store gives.
    const auto storeTexture = [&textures](std::shared_ptr<SimpleImage>& image, const std::string& label,
                                          std::string& uuid) -> std::shared_ptr<SimpleImage> {
        if (!image || !textures)
            return nullptr;
        uuid = textures->add(image, label, true);
        return textures->get(uuid);
    };
    try {
        m_label = input.readString();
        d.abbreviatedLabel = input.readString();
        input.readString();

        d.radius = readFloat();
        d.radiusDynamics = readDynamics();
        d.radiusMin = readFloat();
        d.radiusJitter = readFloat();
        d.shape = readFloat();
        d.shapeDynamics = readDynamics();
        d.shapeMin = readFloat();
        d.shapeJitter = readFloat();
        d.rotation = readFloat();
        d.rotationDynamics = readDynamics();
        d.rotationFlipX = readFlag();
        d.rotationFlipY = readFlag();
        d.rotationJitter = readFloat();
        d.flow = readFloat();
        d.flowDynamics = readDynamics();
        d.flowMin = readFloat();
        d.flowJitter = readFloat();
        d.positionDynamics = readDynamics();
        d.positionXJitter = readFloat();
        d.positionYJitter = readFloat();
        d.fallOff = readFloat();
        d.fallOffMin = readFloat();
        d.fallOffJitter = readFloat();
        d.opacity = readFloat();
        d.spacing = readFloat();
        d.stabilisation = readInt();
        d.lockTransparency = readFlag();
        d.behind = readFlag();
        d.smoothing = readFlag();

        d.sampleTexture.reset();
        d.sampleTextureAdjusted.reset();
        if (readFlag()) {
            std::shared_ptr<SimpleImage> tip = readLegacyTexture(input);
            std::string uuid;
            std::shared_ptr<SimpleImage> stored = storeTexture(tip, m_label + " - Tip", uuid);
            if (stored)
                setSampleTexture(uuid, stored);
        }
        d.sampleTextureActive = readFlag();
        d.sampleTextureInvert = readFlag();
        d.sampleTextureBrightness = readFloat();
        d.sampleTextureContrast = readFloat();

        d.patternTexture.reset();
        d.patternTextureAdjusted.reset();
        if (readFlag()) {
            std::shared_ptr<SimpleImage> paper = readLegacyTexture(input);
            std::string uuid;
            std::shared_ptr<SimpleImage> stored = storeTexture(paper, m_label + " - Paper", uuid);
            if (stored)
                setPatternTexture(uuid, stored);
        }
        d.patternTextureActive = readFlag();
        d.patternTextureOpacity = readFloat();
        d.patternTextureMode = static_cast<BrushPatternBlendMode>(readInt());
        d.patternTextureInvert = readFlag();
        d.patternTextureScale = readFloat();
        d.patternTextureBrightness = readFloat();
        d.patternTextureContrast = readFloat();
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        input.setPosition(input.getLength());
        return false;
    }
}
