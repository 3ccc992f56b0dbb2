#pragma once
// The rows of the layers palette: painting them and the palette's geometric
// questions (which element of which row is under the mouse, where a dragged
// row drops, where a layer's row lies, how many rows there are). One row per
// layer, depth first from the root group, the children of expanded groups
// indented by 20 under their group. Main thread only; the caller holds the
// panel's canvas lock while it paints.

#include "App/Drawing/DrawSkiaBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace G3D {
class Rect2D;
}
class Canvas;
class DrawSkiaStyle;
class Layer;
class QPainter;

// 0 compact (40-pixel rows), every other value the large style (60).
enum CanvasLayersDrawStyle : int32_t {
    CanvasLayersDrawStyleCompact = 0,
    CanvasLayersDrawStyleLarge = 1,
};

// How a row is marked; anything but normal is a marked row.
enum CanvasLayersStyle : int32_t {
    CanvasLayersStyleNormal = 0,
    CanvasLayersStyleSelected = 1,
    CanvasLayersStyleCurrent = 2,
};

// What the hit tests answer.
enum CanvasLayerElement : int32_t {
    CanvasLayerElementNone = 0,
    CanvasLayerElementRow = 1,
    CanvasLayerElementLabel = 2,
    CanvasLayerElementLock = 3,
    CanvasLayerElementVisibility = 4,
    CanvasLayerElementExpand = 5,
    CanvasLayerElementText = 6,
};

class DrawSkiaCanvasLayers : public DrawSkiaBase {
public:
    class Data;

    static constexpr int kIndentStep = 20;

    // Loads the row icons from the resource folder's "/Pixmaps/symbols/".
    DrawSkiaCanvasLayers();
    ~DrawSkiaCanvasLayers() override;
    DrawSkiaCanvasLayers(const DrawSkiaCanvasLayers&) = delete;
    DrawSkiaCanvasLayers& operator=(const DrawSkiaCanvasLayers&) = delete;

    // The row pitch: 40 compact, 60 large.
    static int rowHeight(CanvasLayersDrawStyle drawStyle);

    // Paints the rows of parent's children (and of expanded groups below
    // them) from the row top y, advancing y by one pitch per row. height is
    // only handed on. Returns true.
    bool draw(QPainter* painter, CanvasLayersDrawStyle drawStyle, const DrawSkiaStyle& style, const Canvas* canvas,
              const std::shared_ptr<Layer>& parent, int width, int height, int indent, int& y, float pixelRatio,
              bool showStageLayer);
    // One row with its top at y; a null layer paints nothing. Returns true.
    bool drawLayer(QPainter* painter, CanvasLayersDrawStyle drawStyle, CanvasLayersStyle layerStyle,
                   const DrawSkiaStyle& style, const std::shared_ptr<Layer>& layer, int width, int indent, int y,
                   float pixelRatio);

    // From the top of the first row to the top of the layer's row; the height
    // of all rows when no row has that uuid.
    int layerYOffset(const Canvas* canvas, const std::string& layerUuid, CanvasLayersDrawStyle drawStyle,
                     bool showStageLayer);
    int layerVisibleCount(const Canvas* canvas, bool showStageLayer);

    // The element (CanvasLayerElement) under the mouse in the layer's row
    // whose top is rowTop.
    int currentLayerElement(const std::shared_ptr<Layer>& layer, CanvasLayersDrawStyle drawStyle, int width,
                            int indent, int rowTop, int mouseX, int mouseY);
    // The same for the row at rowIndex of a flat list starting at listTop.
    int currentLayerElement(const std::shared_ptr<Layer>& layer, CanvasLayersDrawStyle drawStyle, int width,
                            int indent, int listTop, int rowIndex, int mouseX, int mouseY);
    // Walks the rows like draw; the first non-zero element wins and its
    // layer's uuid goes to layerUuid (untouched when nothing is hit).
    int currentLayerElement(const Canvas* canvas, const std::shared_ptr<Layer>& parent,
                            CanvasLayersDrawStyle drawStyle, int width, int height, int indent, int& y, int mouseX,
                            int mouseY, std::string& layerUuid, bool showStageLayer);

    // The drop position of a dragged row under mouseY: into a group, above a
    // layer, or below the last layer. intoGroup is cleared on entry; below is
    // only ever set, so the caller clears it. mouseX is not read.
    bool dragLayerRect(G3D::Rect2D& dropRect, std::string& layerUuid, bool& intoGroup, bool& below,
                       const Canvas* canvas, const std::shared_ptr<Layer>& parent, CanvasLayersDrawStyle drawStyle,
                       int width, int indent, int& y, int mouseX, int mouseY, bool showStageLayer);

    // The info line of a row: "%d%%" of the opacity, then " - Blank" for an
    // empty layer or " - " and the blend mode's name when it is not Normal;
    // a group shows the percentage alone.
    static std::string infoText(const Layer& layer);
    // The placeholder thumbnail of a bitmap layer without one.
    static QImage placeholderThumbnail(float pixelRatio);

private:
    Data* d = nullptr;
};
