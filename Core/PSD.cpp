#include "Core/PSD.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/PsdMergedImage.h"
#include "Base/StringUtils.h"
#include "Base/SaveFile.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/PSDLayer.h"
#include "Core/PSDUtils.h"

#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>

using FMPSDUtils::typeCode;

namespace {

constexpr G3D::uint32 kSignature = typeCode("8BPS");
constexpr G3D::uint32 kResourceSig8BIM = typeCode("8BIM");
constexpr G3D::uint32 kResourceSigMeSa = typeCode("MeSa");
constexpr G3D::uint16 kResourceResolution = 1005;
constexpr G3D::uint16 kResourceICCProfile = 1039;
constexpr G3D::uint16 kResourceLayerGroups = 1026;
constexpr G3D::uint16 kResourceAlphaIdentifiers = 1053;
constexpr G3D::int64 kResolutionLength = 16;
constexpr G3D::int64 kMinimumFileLength = 4;
// 72 pixels per inch as 16.16 fixed point, units pixels per inch and inches.
constexpr G3D::uint32 kResolution72 = 0x00480000;
constexpr G3D::uint16 kResolutionUnitPixelsPerInch = 1;
constexpr G3D::uint16 kDisplayUnitInches = 1;

constexpr const char* kEmptyLayerLabel = "Empty Layer";
constexpr const char* kBackgroundLayerLabel = "Background Color Layer";
constexpr const char* kCompositeLayerLabel = "Composite Layer";

using Record = std::shared_ptr<PSDLayer>;

std::shared_ptr<Layer> filledLayer(const char* label, int width, int height, G3D::uint8 r, G3D::uint8 g, G3D::uint8 b,
                                   G3D::uint8 a) {
    auto layer = std::make_shared<Layer>(label, LayerType::Bitmap);
    layer->fillColorLayer(0, 0, width, height, r, g, b, a);
    layer->setBoundingBox(G3D::Rect2D::xywh(0.0f, 0.0f, float(width), float(height)));
    return layer;
}

std::vector<G3D::uint8> makeAppleRGBProfile() {
    // Apple RGB: D65 white, its primaries, gamma 1.8 as 461/256.
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.6250, 0.3400, 1.0}, {0.2800, 0.5950, 1.0}, {0.1550, 0.0700, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 461.0 / 256.0);
    std::vector<G3D::uint8> bytes;
    if (!gamma)
        return bytes;
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    if (!profile)
        return bytes;
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigXYZData);
    // The chromaticity tag is optional; without it the profile is the
    // customary 552 bytes.
    cmsWriteTag(profile, cmsSigChromaticityTag, nullptr);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLU* copyright = cmsMLUalloc(nullptr, 1);
    if (description && copyright) {
        cmsMLUsetASCII(description, "en", "US", "Apple RGB");
        cmsMLUsetASCII(copyright, "en", "US", "No copyright, use this freely");
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
        cmsWriteTag(profile, cmsSigCopyrightTag, copyright);
    }
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 128) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (description)
        cmsMLUfree(description);
    if (copyright)
        cmsMLUfree(copyright);
    cmsCloseProfile(profile);
    if (bytes.size() >= 36) {
        // A fixed creation date keeps written files the same from run to run.
        const G3D::uint8 date[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
        std::copy(date, date + 12, bytes.begin() + 24);
    }
    return bytes;
}

void writeResourceHeader(G3D::BinaryOutput& output, G3D::uint16 id, G3D::uint32 length) {
    output.writeUInt32(kResourceSig8BIM);
    output.writeUInt16(id);
    output.writeUInt16(0); // empty Pascal name padded to even
    output.writeUInt32(length);
}

void writeSection(G3D::BinaryOutput& output, const G3D::BinaryOutput& section) {
    output.writeUInt32(static_cast<G3D::uint32>(section.size()));
    output.writeBytes(section.getCArray(), section.size());
}

constexpr const char* kFlattenedImageLabel = "Background";

// The bytes of the file from the image data section on, for the engine's
// reader of merged pictures.
class InputSource : public G3D::PsdMergedImage::Source {
public:
    explicit InputSource(G3D::BinaryInput& input) : m_input(input) {}
    bool read(unsigned char* to, size_t count) override {
        if (count > remaining())
            return false;
        m_input.readBytes(to, G3D::int64(count));
        return true;
    }
    bool skip(uint64_t count) override {
        if (count > remaining())
            return false;
        m_input.skip(G3D::int64(count));
        return true;
    }
    uint64_t remaining() const override { return uint64_t(std::max<G3D::int64>(m_input.remaining(), 0)); }

private:
    G3D::BinaryInput& m_input;
};

// The merged picture of a file without layers becomes the one layer.
Canvas* loadComposite(G3D::BinaryInput& input, const G3D::PsdMergedImage::Layout& layout, std::string& errors) {
    // Without even its compression code the file ends early.
    input.prepareToRead(2);
    InputSource source(input);
    G3D::PsdMergedImage::Rgba image;
    std::string why;
    if (!G3D::PsdMergedImage::readImageData(source, layout, image, why)) {
        errors += "The file holds no layers and its composite image could not be read.\n";
        return nullptr;
    }
    const int width = int(image.width);
    const int height = int(image.height);
    const size_t area = size_t(width) * size_t(height);
    auto layer = std::make_shared<Layer>(kFlattenedImageLabel, LayerType::Bitmap);
    std::vector<G3D::uint8*> pixels(area);
    layer->getPixelRect(pixels.data(), 0, 0, width, height, true, true);
    for (size_t p = 0; p < area; ++p)
        if (G3D::uint8* pixel = pixels[p])
            std::memcpy(pixel, image.pixels.data() + 4 * p, 4);
    image.pixels = {};
    layer->generateBoundingBox();
    auto* canvas = new Canvas(width, height);
    const std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
    root->children().clear();
    root->children().push_back(layer);
    layer->setParent(root);
    canvas->updateLayersOrderFromHierarchy();
    canvas->setCurrentLayer(layer, true);
    return canvas;
}

} // namespace

PSD::PSD() = default;

const std::vector<G3D::uint8>& PSD::appleRGBProfile() {
    static const std::vector<G3D::uint8> profile = makeAppleRGBProfile();
    return profile;
}

// --- Reading ---

Canvas* PSD::load(const std::string& path, std::string& errors) {
    std::ostream& log = logStream();
    log << "PSD load: " << path << "\n" << std::string(44, '-') << "\n";
    G3D::BinaryInput input(path, G3D::G3D_BIG_ENDIAN);
    if (!input.ok() || input.getLength() < kMinimumFileLength) {
        errors = G3D::format("Empty file  %lld.", static_cast<long long>(input.ok() ? input.getLength() : 0));
        return nullptr;
    }
    std::vector<Record> records;
    try {
        if (input.readUInt32() != kSignature) {
            errors += "Invalid start signature '8BPS' not found.\n";
            return nullptr;
        }
        m_version = input.readUInt16();
        log << "Version: " << m_version << "\n";
        if (m_version != kVersion) {
            errors += "File format version incorrect: " + std::to_string(m_version) + "\n";
            return nullptr;
        }
        input.skip(6);
        m_channels = input.readUInt16();
        m_height = input.readUInt32();
        m_width = input.readUInt32();
        m_depth = input.readUInt16();
        m_colorMode = input.readUInt16();
        log << "Channels: " << m_channels << "\nHeight: " << m_height << "\nWidth: " << m_width
            << "\nDepth: " << m_depth << "\nColour mode: " << m_colorMode << "\n";
        if (m_colorMode != kColorModeRGB) {
            errors += G3D::format("Unsupported Colour Space Mode (%d), only 'RGB' supported.\n", int(m_colorMode));
            return nullptr;
        }
        if (m_depth != kDepth) {
            errors += G3D::format("Unsupported Colour Depth '%dbit', only '8bit' Colour Supported.\n", int(m_depth));
            return nullptr;
        }
        if (m_width == 0 || m_height == 0 || m_width > kMaxDimension || m_height > kMaxDimension) {
            errors += G3D::format("Unsupported image size %u x %u.\n", unsigned(m_width), unsigned(m_height));
            return nullptr;
        }

        input.skip(input.readUInt32()); // colour mode data
        G3D::PsdMergedImage::Layout merged;

        const G3D::uint32 resourcesLength = input.readUInt32();
        input.prepareToRead(resourcesLength);
        const G3D::int64 resourcesEnd = input.getPosition() + resourcesLength;
        while (input.getPosition() < resourcesEnd) {
            const G3D::uint32 signature = input.readUInt32();
            if (signature != kResourceSig8BIM && signature != kResourceSigMeSa) {
                errors += "Invalid start signature '8BIM' not found.\n";
                return nullptr;
            }
            const G3D::uint16 id = input.readUInt16();
            std::string name;
            FMPSDUtils::readPascalString(input, name);
            const G3D::uint32 length = input.readUInt32();
            const G3D::int64 rounded = (G3D::int64(length) + 1) & ~G3D::int64(1);
            log << "Resource " << id << " '" << name << "' length " << length << "\n";
            if (id == kResourceAlphaIdentifiers) {
                // Which extra channel, if any, is the composite's transparency.
                merged.identifiersGiven = true;
                merged.identifiers.clear();
                input.prepareToRead(rounded);
                const G3D::int64 end = input.getPosition() + rounded;
                for (G3D::uint32 i = 0; i < length / 4 && i < G3D::PsdMergedImage::kMaxChannels; ++i)
                    merged.identifiers.push_back(input.readUInt32());
                input.setPosition(end);
            } else if (id == kResourceResolution && rounded == kResolutionLength) {
                const auto horizontal = static_cast<G3D::int32>(input.readUInt32());
                input.readUInt16();
                input.readUInt16();
                input.readUInt32();
                input.readUInt16();
                input.readUInt16();
                m_resolution = float(double(horizontal) / 65536.0);
                log << "Resolution: " << m_resolution << "\n";
            } else {
                input.skip(rounded);
            }
        }
        if (input.getPosition() != resourcesEnd) {
            log << G3D::format("Edit data length incorrect: %ld %lld", static_cast<long>(input.getPosition()),
                               static_cast<long long>(resourcesEnd))
                << "\n";
            return nullptr;
        }

        const G3D::uint32 layerMaskLength = input.readUInt32();
        const G3D::int64 layerMaskStart = input.getPosition();
        // A flattened file has no layer records: its composite image becomes
        // the one layer.
        const auto flattened = [&]() {
            input.setPosition(layerMaskStart);
            input.skip(layerMaskLength);
            merged.width = m_width;
            merged.height = m_height;
            merged.channels = m_channels;
            merged.mode = G3D::PsdMergedImage::kModeRGB;
            return loadComposite(input, merged, errors);
        };
        if (layerMaskLength == 0)
            return flattened();
        const G3D::uint32 layerInfoLength = (input.readUInt32() + 1) & ~G3D::uint32(1);
        if (layerInfoLength == 0)
            return flattened();
        const int count = std::abs(int(input.readInt16()));
        log << "Layer count: " << count << "\n";
        if (count == 0)
            return flattened();
        for (int i = 0; i < count; ++i) {
            auto record = std::make_shared<PSDLayer>();
            log << "Layer " << i << ":\n";
            if (!record->loadHeader(input, errors)) {
                errors += G3D::format("Could not read layer %d\n", i);
                return nullptr;
            }
            records.push_back(record);
        }
        for (size_t i = 0; i < records.size(); ++i) {
            if (!records[i]->loadImageData(input, nullptr, true, errors)) {
                log << G3D::format("Could not read data for layer #%d '%s'", int(i), records[i]->name().c_str())
                    << "\n";
                return nullptr;
            }
        }

        auto* canvas = new Canvas(int(m_width), int(m_height));
        const std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
        root->children().clear();
        std::shared_ptr<Layer> parent = root;
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            const Record& record = *it;
            const std::shared_ptr<Layer>& layer = record->getLayer();
            switch (record->sectionDividerType()) {
            case PSDLayer::kSectionOpenFolder:
            case PSDLayer::kSectionClosedFolder:
                layer->setType(LayerType::Group);
                layer->setGroupExpand(record->sectionDividerType() == PSDLayer::kSectionOpenFolder);
                parent->children().push_back(layer);
                layer->setParent(parent);
                parent = layer;
                break;
            case PSDLayer::kSectionBoundingDivider:
                if (std::shared_ptr<Layer> up = parent->parent().lock())
                    parent = up;
                break;
            default:
                if (!record->isFill()) {
                    parent->children().push_back(layer);
                    layer->setParent(parent);
                }
                break;
            }
        }
        const G3D::int64 rest = layerMaskStart + layerMaskLength - input.getPosition();
        if (rest > 0 && rest <= input.remaining())
            input.skip(rest);
        canvas->updateLayersOrderFromHierarchy();
        // The canvas's first layer was dropped with the rest of its tree: the
        // current layer must name a layer that is still there.
        if (!canvas->getLayer(canvas->getCurrentLayerUuid()) && canvas->layerCount() > 0)
            canvas->setCurrentLayer(canvas->getLayer(canvas->layerCount() - 1), true);
        return canvas;
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Unexpected end of file.\n";
        return nullptr;
    }
}

// --- Writing ---

bool PSD::save(const std::string& path, std::string& errors, const Canvas* canvas, const Settings& settings) {
    std::ostream& log = logStream();
    if (!canvas) {
        errors += "No canvas to save.\n";
        return false;
    }
    const int width = canvas->width();
    const int height = canvas->height();
    const std::set<std::string> chosen(settings.layerUuids.begin(), settings.layerUuids.end());

    // Step 1: the written layers, depth first, top-most first.
    std::vector<Record> topLevel;
    std::vector<std::shared_ptr<Layer>> written;
    int recordCount = 0;
    std::function<void(const std::shared_ptr<Layer>&, const Record&)> visit = [&](const std::shared_ptr<Layer>& group,
                                                                                  const Record& parentRecord) {
        for (const std::shared_ptr<Layer>& layer : group->children()) {
            if (!chosen.empty() && chosen.count(layer->uuid()) == 0)
                continue;
            auto record = std::make_shared<PSDLayer>();
            std::shared_ptr<Layer> source = layer;
            if (settings.cropLayers && layer->type() != LayerType::Group) {
                source = std::make_shared<Layer>(*layer, false, false);
                source->cropLayer(0, 0, width, height);
            }
            record->setLayer(source);
            written.push_back(layer);
            if (parentRecord) {
                record->setParent(parentRecord);
                parentRecord->children().push_back(record);
            } else {
                topLevel.push_back(record);
            }
            if (layer->type() == LayerType::Group) {
                record->setGroup(true);
                recordCount += 2;
                visit(layer, record);
            } else {
                recordCount += 1;
            }
        }
    };
    const std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
    if (root)
        visit(root, nullptr);
    if (topLevel.empty() && chosen.empty() && canvas->layerCount() == 0) {
        log << " Create Empty Layer.\n";
        auto record = std::make_shared<PSDLayer>();
        record->setLayer(filledLayer(kEmptyLayerLabel, width, height, 255, 255, 255, 0));
        topLevel.push_back(record);
        recordCount += 1;
    }
    Record background;
    if (settings.backgroundLayer) {
        background = std::make_shared<PSDLayer>();
        background->setLayer(filledLayer(kBackgroundLayerLabel, width, height, settings.backgroundRed,
                                         settings.backgroundGreen, settings.backgroundBlue, 255));
        recordCount += 1;
    }

    G3D::BinaryOutput output;
    output.setEndian(G3D::G3D_BIG_ENDIAN);

    // Header.
    m_version = kVersion;
    m_channels = kChannelsWritten;
    m_width = G3D::uint32(width);
    m_height = G3D::uint32(height);
    m_depth = kDepth;
    m_colorMode = kColorModeRGB;
    output.writeUInt32(kSignature);
    output.writeUInt16(m_version);
    for (int i = 0; i < 6; ++i)
        output.writeUInt8(0);
    output.writeUInt16(m_channels);
    output.writeUInt32(m_height);
    output.writeUInt32(m_width);
    output.writeUInt16(m_depth);
    output.writeUInt16(kColorModeRGB);

    output.writeUInt32(0); // colour mode data

    // Image resources.
    G3D::BinaryOutput resources;
    resources.setEndian(G3D::G3D_BIG_ENDIAN);
    const std::vector<G3D::uint8>& profile = appleRGBProfile();
    writeResourceHeader(resources, kResourceICCProfile, G3D::uint32(profile.size()));
    resources.writeBytes(profile.data(), G3D::int64(profile.size()));
    if (profile.size() & 1)
        resources.writeUInt8(0);
    writeResourceHeader(resources, kResourceResolution, G3D::uint32(kResolutionLength));
    resources.writeUInt32(kResolution72);
    resources.writeUInt16(kResolutionUnitPixelsPerInch);
    resources.writeUInt16(kDisplayUnitInches);
    resources.writeUInt32(kResolution72);
    resources.writeUInt16(kResolutionUnitPixelsPerInch);
    resources.writeUInt16(kDisplayUnitInches);
    writeResourceHeader(resources, kResourceLayerGroups, G3D::uint32(2 * recordCount));
    for (int i = 0; i < recordCount; ++i)
        resources.writeUInt16(0);
    writeSection(output, resources);

    // Layer and mask information, bottom-most record first.
    std::vector<Record> order;
    if (background)
        order.push_back(background);
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it)
        order.push_back(*it);
    G3D::BinaryOutput layerInfo;
    layerInfo.setEndian(G3D::G3D_BIG_ENDIAN);
    layerInfo.writeInt16(static_cast<G3D::int16>(recordCount));
    for (const Record& record : order) {
        if (record == background)
            record->saveBackgroundHeader(layerInfo, errors, settings);
        else
            record->saveHeader(layerInfo, errors);
    }
    for (const Record& record : order)
        record->saveImageData(layerInfo, errors, false);
    if (layerInfo.size() & 1)
        layerInfo.writeUInt8(0);
    G3D::BinaryOutput layerMask;
    layerMask.setEndian(G3D::G3D_BIG_ENDIAN);
    writeSection(layerMask, layerInfo);
    layerMask.writeUInt32(0); // global layer mask information
    writeSection(output, layerMask);

    // Composite image.
    std::shared_ptr<Layer> composite = settings.backgroundLayer
                                           ? filledLayer(kCompositeLayerLabel, width, height, settings.backgroundRed,
                                                         settings.backgroundGreen, settings.backgroundBlue, 255)
                                           : filledLayer(kCompositeLayerLabel, width, height, 255, 255, 255, 0);
    const G3D::Rect2D canvasRect = G3D::Rect2D::xywh(0.0f, 0.0f, float(width), float(height));
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        const std::shared_ptr<Layer>& layer = *it;
        if (layer->worldVisible() && layer->worldOpacity() > 0.0f)
            composite->compositeLayer(layer, canvasRect, false, layer->worldOpacity(), layer->blendType());
    }
    composite->cropLayer(0, 0, width, height);
    composite->setBoundingBox(canvasRect);
    output.writeUInt16(0);
    PSDLayer compositeRecord;
    compositeRecord.setLayer(composite);
    compositeRecord.saveImageData(output, errors, true);

    log << "WRITE OUT DATA!\n";
    G3D::SaveFile file(path);
    file.write(output);
    const G3D::SaveFile::Result result = file.commit();
    const std::string reason = file.failureReason().empty() ? "" : ": " + file.failureReason();
    switch (result) {
    case G3D::SaveFile::Result::Saved: return true;
    case G3D::SaveFile::Result::RenameFailed:
        errors += "Could not move the written file to '" + path + "'" + reason + ".\n";
        return false;
    default: errors += "Could not write the file '" + path + "'" + reason + ".\n"; return false;
    }
}
