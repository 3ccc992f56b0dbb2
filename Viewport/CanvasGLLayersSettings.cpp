#include "Viewport/CanvasGLLayersSettings.h"

#include "Core/Canvas.h"

namespace {

std::shared_ptr<Layer> layerByUuid(const CanvasLayersView& canvas, const std::string& uuid) {
    if (uuid.empty())
        return nullptr;
    for (const auto& layer : canvas.layers)
        if (layer && layer->uuid() == uuid)
            return layer;
    return nullptr;
}

std::shared_ptr<Layer> layerByLabel(const CanvasLayersView& canvas, const std::string& label) {
    for (const auto& layer : canvas.layers)
        if (layer && layer->label() == label)
            return layer;
    return nullptr;
}

} // namespace

CanvasLayersView CanvasLayersView::of(const Canvas& canvas) {
    CanvasLayersView view;
    view.uuid = canvas.uuid();
    view.width = canvas.width();
    view.height = canvas.height();
    view.layers = canvas.getLayers();
    view.stageLayer = canvas.getStageLayer();
    view.currentLayerUuid = canvas.getCurrentLayerUuid();
    view.selectedLayerUuids = canvas.currentSelectedtLayerUuids();
    return view;
}

CanvasGLLayersSettings::CanvasGLLayersSettings(bool drawStageLayer) : m_drawStageLayer(drawStageLayer) {}

void CanvasGLLayersSettings::setCanvas(const Canvas* canvas, LightBoxType lightBox, bool excludeStage,
                                       const std::string& currentLayer) {
    if (canvas)
        setCanvas(CanvasLayersView::of(*canvas), lightBox, excludeStage, currentLayer);
}

void CanvasGLLayersSettings::setCanvas(const CanvasLayersView& canvas, LightBoxType lightBox, bool excludeStage,
                                       const std::string& currentLayer) {
    m_canvasUuid = canvas.uuid;
    m_canvasWidth = canvas.width;
    m_canvasHeight = canvas.height;

    for (const auto& layer : canvas.layers) {
        if (!m_drawStageLayer && layer == canvas.stageLayer)
            continue;
        m_layers.push_back(layer);
        m_onionLevels.push_back(0);
        m_lightBox.push_back(false);
    }

    m_currentLayerUuid = currentLayer.empty() ? canvas.currentLayerUuid : currentLayer;
    m_selectedLayerUuids = canvas.selectedLayerUuids;
    if (const auto current = layerByUuid(canvas, m_currentLayerUuid))
        m_currentLayerLabel = current->label();
    for (const auto& [uuid, value] : m_selectedLayerUuids)
        if (const auto layer = layerByUuid(canvas, uuid))
            m_selectedLayerLabels[layer->label()] = value;
    for (const auto& layer : canvas.layers)
        if (layer)
            m_layerLabels.push_back(layer->label());

    if (lightBox == LightBoxOff)
        return;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        const auto& layer = m_layers[i];
        if (!layer)
            continue;
        if (lightBox == LightBoxSelectedLayers)
            m_lightBox[i] = m_selectedLayerUuids.count(layer->uuid()) == 0;
        else if (lightBox == LightBoxCurrentLayer)
            m_lightBox[i] = layer->uuid() != m_currentLayerUuid;
        if (excludeStage && canvas.stageLayer && layer->uuid() == canvas.stageLayer->uuid())
            m_lightBox[i] = false;
    }
}

void CanvasGLLayersSettings::addOnionCanvas(const Canvas* canvas, int level, OnionskinType type, bool above,
                                            bool excludeStage) {
    if (!canvas)
        return;
    const CanvasLayersView view = CanvasLayersView::of(*canvas);
    addOnionCanvas(&view, level, type, above, excludeStage);
}

void CanvasGLLayersSettings::addOnionCanvas(const CanvasLayersView* canvas, int level, OnionskinType type, bool above,
                                            bool excludeStage) {
    if (!canvas || level == 0)
        return;
    std::vector<std::string> labels;
    switch (type) {
    case OnionCurrentLayer: labels.push_back(m_currentLayerLabel); break;
    case OnionSelectedLayers:
        for (const auto& [label, selected] : m_selectedLayerLabels)
            if (selected && !label.empty())
                labels.push_back(label);
        break;
    case OnionAllLayers:
        if (!m_layers.empty())
            labels = m_layerLabels;
        break;
    }
    for (const std::string& label : labels) {
        const auto candidate = layerByLabel(*canvas, label);
        if (!candidate)
            continue;
        const bool isStage = canvas->stageLayer && candidate->uuid() == canvas->stageLayer->uuid();
        if (excludeStage && isStage)
            continue;
        addOnionLayer(candidate, level, above);
    }
}

void CanvasGLLayersSettings::addOnionLayer(std::shared_ptr<Layer> layer, int level, bool above) {
    if (!layer)
        return;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        if (!m_layers[i] || m_layers[i]->label() != layer->label())
            continue;
        const size_t at = above ? i : i + 1;
        m_layers.insert(m_layers.begin() + long(at), std::move(layer));
        m_onionLevels.insert(m_onionLevels.begin() + long(at), level);
        m_lightBox.insert(m_lightBox.begin() + long(at), false);
        return;
    }
}

void CanvasGLLayersSettings::clearCanvas() {
    m_layers.clear();
    m_onionLevels.clear();
    m_lightBox.clear();
    m_drawLayer.reset();
    m_replaceLayers.clear();
    m_selectedLayerUuids.clear();
    m_selectedLayerLabels.clear();
    m_layerLabels.clear();
    m_canvasUuid.clear();
    m_currentLayerUuid.clear();
    m_currentLayerLabel.clear();
    m_canvasWidth = -1;
    m_canvasHeight = -1;
}
