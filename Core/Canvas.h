#pragma once
// The raster of one panel: a tree of layers under a never-shown root group,
// the flat list of those layers in drawing order, the current and selected
// layers, the stage layer that the panel's 3D stage is rendered into, and the
// quick-mask layer that holds a selection outside the tree.
//
// Invariant: the flat list is the pre-order walk of the tree below the root
// (each layer followed by its descendants, topmost first). Every tree edit
// here rebuilds it; code that edits children lists directly must call
// updateLayersOrderFromHierarchy afterwards.
//
// No lock: the owning panel's canvas lock guards loading, saving and freeing,
// and edits run on the main thread.

#include "Base/Color3.h"
#include "Core/Layer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace G3D {
class BinaryInput;
class BinaryOutput;
} // namespace G3D

enum class CanvasSelectionMode : int32_t {
    None = 0,
    // A selection is held in the quick-mask layer.
    QuickMask = 2,
};

// Sorted by uuid; the value is true for every entry the canvas adds.
using SelectedLayerMap = std::map<std::string, bool>;

struct CanvasData {
    // New for every canvas object; not stored.
    std::string uuid;
    int32_t width = 0;
    int32_t height = 0;
    // The layer the tools act on; may name no layer.
    std::string currentLayerUuid;
    SelectedLayerMap selectedLayers;
    // The Bitmap layer "Stage", not editable, normally the root's bottom child.
    std::shared_ptr<Layer> stageLayer;
    CanvasSelectionMode selectionMode = CanvasSelectionMode::None;
    // The Bitmap layer "Mask", in neither the tree nor the flat list.
    std::shared_ptr<Layer> quickMaskLayer;
    // The Group layer "root", in no list.
    std::shared_ptr<Layer> root;
    // Every layer below the root in drawing order, topmost first.
    LayerList layers;
};

class Canvas {
public:
    // Which layers a selection listing holds.
    enum SelectLayerChildrenMode : int {
        // The selected layers only.
        SelectLayerChildrenModeSelected = 0,
        // Also the layers inside selected groups.
        SelectLayerChildrenModeIncludeChildren = 1,
        // Only the outermost selected layers.
        SelectLayerChildrenModeOutermost = 2,
    };

    // Canvas stream version written; versions 0 to 3 are read field by field.
    static constexpr uint32_t fileVersion = 4;
    // A stream declaring more layers (or selected layers) than this is
    // refused: far beyond the layer limit the interface allows (128), with
    // room for files from elsewhere, and it keeps a small damaged block from
    // costing minutes.
    static constexpr int kMaxStreamLayers = 4096;

    static constexpr const char* kRootLabel = "root";
    static constexpr const char* kStageLabel = "Stage";
    static constexpr const char* kQuickMaskLabel = "Mask";
    // The largest side the New Image dialog makes; a file declaring more
    // (or less than one pixel) is damaged, and nothing is allocated for it.
    static constexpr int kMaxSide = 99999;
    static constexpr const char* kFirstLayerLabel = "Layer 1";
    static constexpr const char* kFlattenedLabel = "Flattened Layer";

    // An empty canvas to be read from a stream: no root, stage or mask.
    Canvas();
    // A new canvas with "Layer 1" (current and selected) above the stage.
    Canvas(int width, int height);
    // A copy with new uuids throughout, keeping current, selected and stage
    // layers by position in the flat list.
    Canvas(const Canvas& other);
    Canvas& operator=(const Canvas&) = delete;
    virtual ~Canvas();

    // Accessors; the setters store without checks.
    const std::string& uuid() const;
    int width() const;
    void setWidth(int width);
    int height() const;
    void setHeight(int height);
    CanvasSelectionMode selectionMode() const;
    void setSelectionMode(CanvasSelectionMode mode);
    std::shared_ptr<Layer> getRootLayerGroup() const;
    const LayerList& getLayers() const;
    int layerCount() const;
    const std::string& getCurrentLayerUuid() const;
    const SelectedLayerMap& currentSelectedtLayerUuids() const;
    // The selection itself, for commands that save and put back a copy.
    SelectedLayerMap& currentSelectedtLayerUuids();
    std::shared_ptr<Layer> getStageLayer() const;
    std::shared_ptr<Layer> getQuickMaskLayer() const;
    void setQuickMaskLayer(std::shared_ptr<Layer> layer);
    size_t memSize() const;

    // Lookups over the flat list, first match from the top; -1 or null when
    // nothing matches (always for an empty uuid or label).
    int getLayerIdx(const std::string& uuid) const;
    int getLayerIdxViaLabel(const std::string& label) const;
    std::shared_ptr<Layer> getLayer(const std::string& uuid) const;
    std::shared_ptr<Layer> getLayerViaLabel(const std::string& label) const;
    std::shared_ptr<Layer> getLayer(int index) const;
    bool hasLayer(int index) const;
    bool hasLayer(const std::string& uuid) const;
    bool hasLayerViaLabel(const std::string& label) const;
    std::shared_ptr<Layer> getCurrentLayer() const;

    // Tree edits. addLayer puts the layer into the reference group (top),
    // below or above the reference, or at the top of the root.
    void addLayer(std::shared_ptr<Layer> layer, const std::string& referenceUuid, bool below, bool intoGroup);
    void replaceLayer(const std::string& uuid, std::shared_ptr<Layer> layer);
    void removeLayer(const std::string& uuid);
    void updateLayersOrderFromHierarchy();

    // Makes uuid current and selects it (alone with clearSelection).
    void setCurrentLayer(const std::string& uuid, bool clearSelection);
    void setCurrentLayer(std::shared_ptr<Layer> layer, bool clearSelection);
    // Appends the selected uuids to list.
    void currentSelectedtLayerUuids(std::deque<std::string>& list, bool inLayerOrder,
                                    SelectLayerChildrenMode childrenMode, bool includeGroups) const;
    // Makes name unique among the labels of the flat list ("Layer 1" with
    // "Layer 1" and "Layer 3" present gives "Layer 4"); with force the
    // number is added even when the name is free.
    void vaildateNewLayerName(std::string& name, bool force) const;

    // The composited colour of one canvas pixel, blend modes aside.
    void getPixel(int x, int y, uint8_t colour[4]) const;
    // The canvas flattened into a new layer over the background colour.
    std::shared_ptr<Layer> compositedImage(bool transparentBackground, const G3D::Color3& backgroundColour,
                                           bool includeLayers, bool includeStage, bool clipToCanvas) const;

    // The canvas stream: false (with a line in error) when a layer stream
    // fails; reading also refuses data that ends early or counts that do not
    // fit in the data, keeping the layers read so far.
    bool streamOut(G3D::BinaryOutput& output, std::string& error) const;
    bool streamIn(G3D::BinaryInput& input, std::string& error);

private:
    // A new stage layer: Bitmap, labelled kStageLabel, not editable.
    static std::shared_ptr<Layer> makeStageLayer();

    std::unique_ptr<CanvasData> d;
};
