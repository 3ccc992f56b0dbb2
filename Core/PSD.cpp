#include "Core/PSD.h"

#include "Base/BinaryOutput.h"
#include "Base/PictureReader.h"
#include "Base/PsdFile.h"
#include "Base/PsdLayersAnswer.h"
#include "Base/ReaderProcess.h"
#include "Base/StringUtils.h"
#include "Base/SaveFile.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/Log.h"
#include "Core/Matrix2D.h"
#include "Core/PSDLayer.h"
#include "Core/PSDUtils.h"
#include "Core/Utf16.h"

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
constexpr G3D::uint16 kResourceResolution = 1005;
constexpr G3D::uint16 kResourceICCProfile = 1039;
constexpr G3D::uint16 kResourceLayerGroups = 1026;
constexpr G3D::int64 kResolutionLength = 16;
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

// The answer's pixels (width x height RGBA, rows top first) into the
// layer's tiles at (left, top).
void placePixels(Layer& layer, const G3D::uint8* rgba, int left, int top, int width, int height) {
    const size_t area = size_t(width) * size_t(height);
    if (area == 0)
        return;
    std::vector<G3D::uint8*> pixels(area);
    layer.getPixelRect(pixels.data(), left, top, width, height, true, true);
    for (size_t p = 0; p < area; ++p)
        if (G3D::uint8* pixel = pixels[p])
            std::memcpy(pixel, rgba + 4 * p, 4);
    layer.generateBoundingBox();
}

// The layer a text record of the answer makes a text layer.
void makeTextLayer(Layer& layer, const G3D::PsdTypeTool::Text& from) {
    layer.setType(LayerType::Text);
    const std::shared_ptr<LayerText>& text = layer.layerText();
    text->setApiVersion(LayerTextAPIVersionPSD);
    const double* t = from.transform;
    text->setTransform(
        G3D::Matrix2D(float(t[0]), float(t[2]), float(t[4]), float(t[1]), float(t[3]), float(t[5]), 0.0f, 0.0f, 1.0f));
    if (from.resourcesGiven)
        text->setResourcesData(from.resources);
    if (from.engineGiven)
        text->setEngineData(from.engine);
    text->mergeDuplicateParagraphs();
    text->setNeedsRedraw(false);
}

// The layer of one record of the reader's answer; its text, when it has
// one, makes it a text layer.
std::shared_ptr<Layer> layerOf(const G3D::PsdLayerRecords::Record& record, const G3D::uint8* rgba) {
    auto layer = std::make_shared<Layer>(Layer::kUntitledLabel, LayerType::Bitmap);
    if (record.text)
        makeTextLayer(*layer, *record.text);
    layer->setLabel(record.unicodeNameGiven ? Utf16::toUtf8(record.unicodeName) : record.name);
    layer->setOpacity(float(record.opacity) / 255.0f);
    layer->setBlendType(PSDLayer::blendMode(record.blendKey));
    layer->setVisible(record.visible);
    placePixels(*layer, rgba, record.left, record.top, record.width, record.height);
    return layer;
}

// The canvas of the answer's records, visited from the top-most (the last)
// to the bottom-most, folders opening and closing groups.
Canvas* canvasOf(const G3D::PsdLayersAnswer::Answer& answer) {
    auto* canvas = new Canvas(int(answer.header.width), int(answer.header.height));
    const std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
    root->children().clear();
    std::shared_ptr<Layer> parent = root;
    for (size_t i = answer.records.size(); i-- > 0;) {
        const G3D::PsdLayerRecords::Record& record = answer.records[i];
        switch (record.sectionDividerType) {
        case G3D::PsdLayerRecords::kSectionOpenFolder:
        case G3D::PsdLayerRecords::kSectionClosedFolder: {
            std::shared_ptr<Layer> layer = layerOf(record, answer.pixels[i]);
            layer->setType(LayerType::Group);
            layer->setGroupExpand(record.sectionDividerType == G3D::PsdLayerRecords::kSectionOpenFolder);
            parent->children().push_back(layer);
            layer->setParent(parent);
            parent = layer;
            break;
        }
        case G3D::PsdLayerRecords::kSectionBoundingDivider:
            if (std::shared_ptr<Layer> up = parent->parent().lock())
                parent = up;
            break;
        default:
            if (!record.fill) {
                std::shared_ptr<Layer> layer = layerOf(record, answer.pixels[i]);
                parent->children().push_back(layer);
                layer->setParent(parent);
            }
            break;
        }
    }
    canvas->updateLayersOrderFromHierarchy();
    // The canvas's first layer was dropped with the rest of its tree: the
    // current layer must name a layer that is still there.
    if (!canvas->getLayer(canvas->getCurrentLayerUuid()) && canvas->layerCount() > 0)
        canvas->setCurrentLayer(canvas->getLayer(canvas->layerCount() - 1), true);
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
    // Opened once, a FIFO or a device refused without waiting on it: the
    // picture reader reads this file, whatever the path names meanwhile.
    uint64_t fileBytes = 0;
    G3D::ReaderProcess::FileDescriptor file;
    if (!G3D::ReaderProcess::openRegularFile(path, file, fileBytes, errors))
        return nullptr;
    G3D::PictureAnswer::Request request;
    request.kind = G3D::PictureAnswer::Kind::Layers;
    request.maxPixels = kMaxLayerPixels;
    request.path = path;
    request.file = file.get();
    Canvas* canvas = nullptr;
    const auto take = [&](const G3D::uint8* data, size_t size, std::string& why) {
        G3D::PsdLayersAnswer::Answer answer;
        if (!G3D::PsdLayersAnswer::read(data, size, request.maxPixels, answer)) {
            why += "The picture reader's answer is damaged.\n";
            return false;
        }
        log << answer.log;
        if (answer.read) {
            m_version = answer.header.version;
            m_channels = answer.header.channels;
            m_height = answer.header.height;
            m_width = answer.header.width;
            m_depth = answer.header.depth;
            m_colorMode = answer.header.mode;
            m_resolution = answer.resolution;
        }
        // "Empty file" replaces the text, as the reader said it.
        if (!answer.read && answer.errors.rfind("Empty file", 0) == 0)
            why = answer.errors;
        else
            why += answer.errors;
        if (answer.read)
            canvas = canvasOf(answer);
        return answer.read;
    };
    G3D::PictureReader::exchange(request, fileBytes, take, errors);
    return canvas;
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
