#pragma once
// The flattened list of layers one frame of a canvas view composites: the
// canvas's own layers (top first), onion layers of neighbouring panels
// inserted next to the layers they share a label with, a light-box mark per
// entry, the live draw layer and the layers that stand in for canvas layers
// while a tool previews a change. Holds shared pointers, never pixels; built
// anew per frame.
//
// Invariant: layers, onion levels and light-box flags have the same length;
// entry i of each describes the same list entry.

#include "Core/Layer.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Canvas;

// What the list reads of a canvas: its uuid and size, its flat layer list
// (top first, stage layer included), its stage layer, its current layer and
// its selection.
struct CanvasLayersView {
    std::string uuid;
    int width = 0;
    int height = 0;
    LayerList layers;
    std::shared_ptr<Layer> stageLayer;
    std::string currentLayerUuid;
    std::map<std::string, bool> selectedLayerUuids;

    static CanvasLayersView of(const Canvas& canvas);
};

class CanvasGLLayersSettings {
public:
    // Which entries are shown in light-box style: 10 all but the current
    // layer, 11 all that are not selected, 12 none; 0 is off.
    enum LightBoxType {
        LightBoxOff = 0,
        LightBoxCurrentLayer = 10,
        LightBoxSelectedLayers = 11,
        LightBoxAllLayers = 12
    };
    // Which layers of a neighbouring panel become onion layers: those
    // labelled like the current layer (10), like the selected layers (11),
    // like any layer of the canvas (12).
    enum OnionskinType { OnionCurrentLayer = 10, OnionSelectedLayers = 11, OnionAllLayers = 12 };

    explicit CanvasGLLayersSettings(bool drawStageLayer);
    virtual ~CanvasGLLayersSettings() = default;

    // Fills the list from a canvas; on a fresh or cleared object. A null
    // canvas leaves the list as it is.
    void setCanvas(const Canvas* canvas, LightBoxType lightBox, bool excludeStage, const std::string& currentLayer);
    void setCanvas(const CanvasLayersView& canvas, LightBoxType lightBox, bool excludeStage,
                   const std::string& currentLayer);
    // Inserts the chosen layers of a neighbouring panel's canvas at onion
    // level (-n: n-th previous panel, +n: n-th next). With excludeStage that
    // canvas's stage layer is left out; without it, it takes part like any layer.
    void addOnionCanvas(const Canvas* canvas, int level, OnionskinType type, bool above, bool excludeStage);
    void addOnionCanvas(const CanvasLayersView* canvas, int level, OnionskinType type, bool above, bool excludeStage);
    // Inserts layer before (above) or after the first entry with its label;
    // dropped when no entry has it.
    void addOnionLayer(std::shared_ptr<Layer> layer, int level, bool above);
    void setDrawLayer(const std::shared_ptr<Layer>& layer) { m_drawLayer = layer; }
    void setReplaceLayers(const std::map<std::string, std::shared_ptr<Layer>>& layers) { m_replaceLayers = layers; }
    void clearCanvas();

    const std::deque<std::shared_ptr<Layer>>& layers() const { return m_layers; }
    const std::deque<int>& layersOnionLevel() const { return m_onionLevels; }
    const std::deque<bool>& layersLightBox() const { return m_lightBox; }
    const std::shared_ptr<Layer>& drawLayer() const { return m_drawLayer; }
    const std::map<std::string, std::shared_ptr<Layer>>& replaceLayers() const { return m_replaceLayers; }
    const std::string& canvasUuid() const { return m_canvasUuid; }
    int canvasWidth() const { return m_canvasWidth; }
    int canvasHeight() const { return m_canvasHeight; }
    const std::string& currentLayerUuid() const { return m_currentLayerUuid; }
    const std::map<std::string, bool>& selectedtLayerUuids() const { return m_selectedLayerUuids; }
    bool drawStageLayer() const { return m_drawStageLayer; }

private:
    bool m_drawStageLayer = false;
    std::deque<std::shared_ptr<Layer>> m_layers;
    std::deque<int> m_onionLevels;
    std::deque<bool> m_lightBox;
    std::shared_ptr<Layer> m_drawLayer;
    std::map<std::string, std::shared_ptr<Layer>> m_replaceLayers;
    std::string m_canvasUuid;
    int m_canvasWidth = -1;
    int m_canvasHeight = -1;
    std::string m_currentLayerUuid;
    std::map<std::string, bool> m_selectedLayerUuids;
    std::string m_currentLayerLabel;
    std::map<std::string, bool> m_selectedLayerLabels;
    std::vector<std::string> m_layerLabels;
};
