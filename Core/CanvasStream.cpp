// The canvas stream: size, current and selected layers, the flat list of
// layer streams (each carrying its hierarchy label) and the stage layer.

#include "Core/Canvas.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"
#include "Core/Log.h"

#include <unordered_map>

namespace {

// The first versions that hold a field.
constexpr G3D::uint32 kStageUuidVersion = 2;
constexpr G3D::uint32 kSelectedVersion = 3;

// Smallest stream of a selected entry (empty uuid and flag) and of a layer
// list entry (its present byte).
constexpr G3D::int64 kSelectedEntryMinBytes = 2;
constexpr G3D::int64 kLayerEntryMinBytes = 1;

// Deeper nesting is refused: layer trees are walked and destroyed
// recursively, and only a hostile stream nests this far.
constexpr int kMaxLayerDepth = 1024;

constexpr size_t kSeparatorLength = 2;

// Room kept per layer for its fields ahead of the tiles (uuid, label,
// attributes); a text layer's longer label just grows the stream.
constexpr G3D::int64 kLayerHeadReserve = 256;

} // namespace

bool Canvas::streamOut(G3D::BinaryOutput& output, std::string& error) const {
    output.writeUInt32(fileVersion);
    output.writeUInt32(static_cast<G3D::uint32>(d->width));
    output.writeUInt32(static_cast<G3D::uint32>(d->height));
    output.writeString(d->currentLayerUuid);

    output.writeUInt32(static_cast<G3D::uint32>(d->selectedLayers.size()));
    for (const auto& [uuid, selected] : d->selectedLayers) {
        output.writeString(uuid);
        output.writeUInt8(selected ? 1 : 0);
    }

    // Room for every layer's tiles at once; the few bytes of labels and
    // attributes may still grow the stream.
    G3D::int64 tileBytes = 0;
    for (const auto& layer : d->layers)
        if (layer)
            tileBytes += layer->tileStreamBytes();
    output.reserve(output.getPosition() + tileBytes + kLayerHeadReserve * G3D::int64(d->layers.size()));
    output.writeUInt32(static_cast<G3D::uint32>(d->layers.size()));
    for (const auto& layer : d->layers) {
        output.writeUInt8(layer ? 1 : 0);
        if (layer && !layer->streamOut(output, error))
            return false;
    }

    output.writeString(d->stageLayer ? d->stageLayer->uuid() : std::string());
    return true;
}

bool Canvas::streamIn(G3D::BinaryInput& input, std::string& error) {
    logStream() << "Canvas::streamIn\n";
    try {
        const G3D::uint32 version = input.readUInt32();
        const G3D::int32 width = input.readInt32();
        const G3D::int32 height = input.readInt32();
        if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
            error += G3D::format("Canvas stream: a canvas of %d x %d pixels is impossible\n", width, height);
            return false;
        }
        d->width = width;
        d->height = height;
        d->currentLayerUuid = input.readString();

        d->selectedLayers.clear();
        if (version >= kSelectedVersion) {
            const G3D::uint32 count = input.readUInt32();
            if (count > input.remaining() / kSelectedEntryMinBytes) {
                error += G3D::format("Canvas stream: %u selected layers do not fit in the data\n", count);
                return false;
            }
            if (count > G3D::uint32(kMaxStreamLayers)) {
                error += G3D::format("Canvas stream: %u selected layers are more than a canvas holds\n", count);
                return false;
            }
            for (G3D::uint32 i = 0; i < count; ++i) {
                std::string uuid = input.readString();
                d->selectedLayers[uuid] = input.readUInt8() != 0;
            }
        }
        if (d->selectedLayers.empty() && !d->currentLayerUuid.empty())
            d->selectedLayers[d->currentLayerUuid] = true;

        d->root = std::make_shared<Layer>(kRootLabel, LayerType::Group);
        d->stageLayer.reset();
        d->layers.clear();

        const G3D::int32 count = input.readInt32();
        if (count > 0 && count > input.remaining() / kLayerEntryMinBytes) {
            error += G3D::format("Canvas stream: %d layers do not fit in the data\n", count);
            return false;
        }
        if (count > kMaxStreamLayers) {
            error += G3D::format("Canvas stream: %d layers are more than a canvas holds\n", count);
            return false;
        }
        struct Remembered {
            std::shared_ptr<Layer> layer;
            int depth;
        };
        // Layers by their full path; a later layer with the same path takes
        // the place of the earlier one for the entries that follow.
        std::unordered_map<std::string, Remembered> byPath;
        for (G3D::int32 i = 0; i < count; ++i) {
            if (input.readUInt8() == 0)
                continue;
            auto layer = std::make_shared<Layer>(Layer::kUntitledLabel);
            if (!layer->streamIn(input, error)) {
                error += G3D::format("Canvas stream: layer entry %d of %d could not be read\n", i + 1, count);
                updateLayersOrderFromHierarchy();
                return false;
            }
            const std::string path = layer->label();
            std::shared_ptr<Layer> parent = d->root;
            int depth = 1;
            const size_t separator = path.rfind(Layer::kHierarchySeparator);
            if (separator != std::string::npos) {
                const auto found = byPath.find(path.substr(0, separator));
                if (found != byPath.end()) {
                    parent = found->second.layer;
                    depth = found->second.depth + 1;
                    layer->setLabel(path.substr(separator + kSeparatorLength));
                }
            }
            if (depth > kMaxLayerDepth) {
                error += G3D::format("Canvas stream: layers nest deeper than %d levels\n", kMaxLayerDepth);
                updateLayersOrderFromHierarchy();
                return false;
            }
            byPath[path] = {layer, depth};
            parent->children().push_back(layer);
            layer->setParent(parent);
        }
        updateLayersOrderFromHierarchy();

        if (version >= kStageUuidVersion) {
            d->stageLayer = getLayer(input.readString());
            if (!d->stageLayer) {
                for (const auto& layer : d->layers) {
                    if (layer && !layer->editable() && layer->label() == kStageLabel) {
                        d->stageLayer = layer;
                        break;
                    }
                }
            }
        }
    } catch (const G3D::BinaryInput::EndOfData&) {
        error += "Canvas stream: the data ends early\n";
        updateLayersOrderFromHierarchy();
        return false;
    }

    if (!d->stageLayer) {
        d->stageLayer = makeStageLayer();
        d->root->children().push_back(d->stageLayer);
        d->stageLayer->setParent(d->root);
        d->layers.push_back(d->stageLayer);
    }
    d->selectionMode = CanvasSelectionMode::None;
    d->quickMaskLayer = std::make_shared<Layer>(kQuickMaskLabel);
    return true;
}
