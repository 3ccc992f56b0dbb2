#pragma once
// Where and how a canvas sits in a view: the drawing area inside the
// window's framebuffer, zoom, rotation and pan, fitting, the grids and the
// overlay switches. Owns the mappings between viewport space (framebuffer
// pixels, y down) and canvas space (canvas pixels, y down) and the matrix the
// renderers draw canvas-space geometry with. A plain value, copied freely.

#include "Base/Matrix4.h"
#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Viewport/CanvasGridsGLSettings.h"

#include <vector>

// The zoom presets in percent, ascending, that zoomIn and zoomOut step over.
extern std::vector<float> g_zoomLevels;

class CanvasBaseSettings {
public:
    CanvasBaseSettings();
    virtual ~CanvasBaseSettings() = default;
    CanvasBaseSettings(const CanvasBaseSettings&) = default;
    CanvasBaseSettings& operator=(const CanvasBaseSettings&) = default;

    // Every field but letterboxFit; floats compared exactly.
    bool operator==(const CanvasBaseSettings& o) const;
    bool operator!=(const CanvasBaseSettings& o) const { return !(*this == o); }

    // Back to the view defaults: fit, letterbox, zoom, rotation, pan,
    // transparency, grids and the overlay switches up to showPanelCamera.
    virtual void resetSettings();

    bool includeCanvasLayers() const { return m_includeCanvasLayers; }
    void setIncludeCanvasLayers(bool v) { m_includeCanvasLayers = v; }
    bool includeStageLayer() const { return m_includeStageLayer; }
    void setIncludeStageLayer(bool v) { m_includeStageLayer = v; }
    bool transparentBackground() const { return m_transparentBackground; }
    void setTransparentBackground(bool v) { m_transparentBackground = v; }
    bool showGrids() const { return m_showGrids; }
    void setShowGrids(bool v) { m_showGrids = v; }
    const CanvasGridsGLSettings& gridsSettings() const { return m_grids; }
    CanvasGridsGLSettings& gridsSettings() { return m_grids; }

    bool showActionSafeRegion() const { return m_showActionSafeRegion; }
    void setShowActionSafeRegion(bool v) { m_showActionSafeRegion = v; }
    bool showTitleSafeRegion() const { return m_showTitleSafeRegion; }
    void setShowTitleSafeRegion(bool v) { m_showTitleSafeRegion = v; }
    bool showCanvasOrigin() const { return m_showCanvasOrigin; }
    void setShowCanvasOrigin(bool v) { m_showCanvasOrigin = v; }
    bool showPanelName() const { return m_showPanelName; }
    void setShowPanelName(bool v) { m_showPanelName = v; }
    bool showPanelTimeCode() const { return m_showPanelTimeCode; }
    void setShowPanelTimeCode(bool v) { m_showPanelTimeCode = v; }
    bool showPanelFocalLength() const { return m_showPanelFocalLength; }
    void setShowPanelFocalLength(bool v) { m_showPanelFocalLength = v; }
    bool showPanelDialogue() const { return m_showPanelDialogue; }
    void setShowPanelDialogue(bool v) { m_showPanelDialogue = v; }
    bool showPanelAction() const { return m_showPanelAction; }
    void setShowPanelAction(bool v) { m_showPanelAction = v; }
    bool showPanelCamera() const { return m_showPanelCamera; }
    void setShowPanelCamera(bool v) { m_showPanelCamera = v; }
    bool showPanelTagColor() const { return m_showPanelTagColor; }
    void setShowPanelTagColor(bool v) { m_showPanelTagColor = v; }

    int width() const { return m_width; }
    void setWidth(int v) { m_width = v; }
    int height() const { return m_height; }
    void setHeight(int v) { m_height = v; }
    int viewOffsetX() const { return m_viewOffsetX; }
    void setViewOffsetX(int v) { m_viewOffsetX = v; }
    int viewOffsetY() const { return m_viewOffsetY; }
    void setViewOffsetY(int v) { m_viewOffsetY = v; }
    int viewSizeX() const { return m_viewSizeX; }
    void setViewSizeX(int v) { m_viewSizeX = v; }
    int viewSizeY() const { return m_viewSizeY; }
    void setViewSizeY(int v) { m_viewSizeY = v; }

    bool fitView() const { return m_fitView; }
    void setFitView(bool v) { m_fitView = v; }
    float fitViewRatio() const { return m_fitViewRatio; }
    void setFitViewRatio(float v) { m_fitViewRatio = v; }
    float zoom() const { return m_zoom; }
    // Clamped to [0.01, 99]; leaveFitView also turns fitting off.
    void setZoom(float zoom, bool leaveFitView);
    void zoomIn();
    void zoomOut();
    float rotation() const { return m_rotation; }
    void setRotation(float radians) { m_rotation = radians; }
    const G3D::Vector2& pan() const { return m_pan; }
    void setPan(const G3D::Vector2& v) { m_pan = v; }
    const G3D::Vector2& pivot() const { return m_pivot; }
    bool letterboxFit() const { return m_letterboxFit; }
    void setLetterboxFit(bool v) { m_letterboxFit = v; }

    // Zoom and pan that show the (rotated) canvas whole with the fit margin;
    // nothing unless fitView is set.
    void updateFitView(unsigned canvasWidth, unsigned canvasHeight);

    // In place. Under letterboxFit the viewport-to-canvas direction scales
    // each axis by canvas size over area size (it is used only for canvas
    // geometry drawn into letterboxed views, never to pick canvas pixels).
    void viewportSpaceToCanvasSpace(unsigned canvasWidth, unsigned canvasHeight, G3D::Vector2& point) const;
    void canvasSpaceToViewportSpace(unsigned canvasWidth, unsigned canvasHeight, G3D::Vector2& point) const;
    // The bounding box of the mapped corners (two corners unrotated, four rotated).
    void viewportSpaceToCanvasSpace(unsigned canvasWidth, unsigned canvasHeight, G3D::Rect2D& rect) const;
    void canvasSpaceToViewportSpace(unsigned canvasWidth, unsigned canvasHeight, G3D::Rect2D& rect) const;

    // The canvas-to-viewport matrix (letterboxFit is not applied).
    void generateTransformMatrix(unsigned canvasWidth, unsigned canvasHeight, G3D::Matrix4& out) const;
    // The axis-aligned size of a width x height rectangle turned by the rotation.
    void canvasAxisAlignedSize(float width, float height, float& outWidth, float& outHeight) const;

private:
    bool m_includeCanvasLayers = true;
    bool m_includeStageLayer = true;
    bool m_transparentBackground = false;
    bool m_showGrids = false;
    CanvasGridsGLSettings m_grids;
    bool m_showActionSafeRegion = false;
    bool m_showTitleSafeRegion = false;
    bool m_showCanvasOrigin = false;
    bool m_showPanelName = false;
    bool m_showPanelTimeCode = false;
    bool m_showPanelFocalLength = false;
    bool m_showPanelDialogue = false;
    bool m_showPanelAction = false;
    bool m_showPanelCamera = false;
    bool m_showPanelTagColor = false;
    int m_width = 0;
    int m_height = 0;
    int m_viewOffsetX = 0;
    int m_viewOffsetY = 0;
    int m_viewSizeX = 0;
    int m_viewSizeY = 0;
    bool m_fitView = false;
    float m_fitViewRatio = 0.1f;
    float m_zoom = 1.0f;
    float m_rotation = 0.0f;
    G3D::Vector2 m_pan = G3D::Vector2(0.0f, 0.0f);
    G3D::Vector2 m_pivot = G3D::Vector2(0.5f, 0.5f);
    bool m_letterboxFit = false;
};
