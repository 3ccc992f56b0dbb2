/*
 * Keeps the stage views' settings in an abstract class built like the canvas one: the constructor
 * and reset assign the defaults, and a derived class supplies load and save. It includes the
 * canvas header for the TouchMode enum, which both share, and holds its own ViewGridsPreferences,
 * so changing the grids of one kind of view leaves the other's alone. Setters neither save nor
 * notify.
 */
#pragma once
// Preferences of the 3-D stage views with their defaults. The interface's
// persisted record implements load and save. Setters store values as given.

#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/ViewGridsPreferences.h"
#include "Base/Color3.h"

// Starts at 1, so a bool must not be cast to it: true would become PixelDoublingOff and false
// would match no enumerator.
enum PixelDoubling : int {
    PixelDoublingOff = 1,
    PixelDoublingOn = 2,
};

enum StageScrollWheelMode : int {
    StageScrollWheelDisable = 0,
    StageScrollWheelZoom = 1,
    StageScrollWheelCameraDolly = 2,
};

class StagePreferences {
public:
    StagePreferences();
    virtual ~StagePreferences();

    // Virtual so that a derived record can extend it. The constructor runs only this class's
    // version, so a derived class has to set up its own fields.
    virtual void reset();
    virtual bool load() = 0;
    virtual bool save() = 0;

    const G3D::Color3& exteriorColor() const { return m_exteriorColor; }
    void setExteriorColor(const G3D::Color3& v) { m_exteriorColor = v; }
    float& exteriorOpacity() { return m_exteriorOpacity; }
    const float& exteriorOpacity() const { return m_exteriorOpacity; }
    void setExteriorOpacity(float v) { m_exteriorOpacity = v; }
    PixelDoubling pixelDoubling() const { return m_pixelDoubling; }
    void setPixelDoubling(PixelDoubling v) { m_pixelDoubling = v; }
    bool highQualityRenderingOverride() const { return m_highQualityRenderingOverride; }
    void setHighQualityRenderingOverride(bool v) { m_highQualityRenderingOverride = v; }
    // Writable reference to the member, as with the other float getters without const: a value
    // stored through it is neither checked nor clamped.
    float& cameraMovementOverlayMult() { return m_cameraMovementOverlayMult; }
    const float& cameraMovementOverlayMult() const { return m_cameraMovementOverlayMult; }
    void setCameraMovementOverlayMult(float v) { m_cameraMovementOverlayMult = v; }
    float& cameraMovementCursorMult() { return m_cameraMovementCursorMult; }
    const float& cameraMovementCursorMult() const { return m_cameraMovementCursorMult; }
    void setCameraMovementCursorMult(float v) { m_cameraMovementCursorMult = v; }
    StageScrollWheelMode scrollWheelMode() const { return m_scrollWheelMode; }
    void setScrollWheelMode(StageScrollWheelMode v) { m_scrollWheelMode = v; }
    TouchMode touchMode() const { return m_touchMode; }
    void setTouchMode(TouchMode v) { m_touchMode = v; }
    bool persistentStageLayerBuffer() const { return m_persistentStageLayerBuffer; }
    void setPersistentStageLayerBuffer(bool v) { m_persistentStageLayerBuffer = v; }
    bool vSync() const { return m_vSync; }
    void setVSync(bool v) { m_vSync = v; }
    ViewGridsPreferences& grids() { return m_grids; }
    const ViewGridsPreferences& grids() const { return m_grids; }
    bool showNavigationOverlay() const { return m_showNavigationOverlay; }
    void setShowNavigationOverlay(bool v) { m_showNavigationOverlay = v; }
    bool showTransformOverlay() const { return m_showTransformOverlay; }
    void setShowTransformOverlay(bool v) { m_showTransformOverlay = v; }

private:
    G3D::Color3 m_exteriorColor;
    float m_exteriorOpacity = 0.0f;
    PixelDoubling m_pixelDoubling = PixelDoublingOff;
    bool m_highQualityRenderingOverride = false;
    // The zero holds only until the constructor's reset has run; both camera multipliers are 1
    // afterwards.
    float m_cameraMovementOverlayMult = 0.0f;
    float m_cameraMovementCursorMult = 0.0f;
    StageScrollWheelMode m_scrollWheelMode = StageScrollWheelDisable;
    TouchMode m_touchMode = TouchModeDisabled;
    bool m_persistentStageLayerBuffer = false;
    bool m_vSync = false;
    ViewGridsPreferences m_grids;
    bool m_showNavigationOverlay = false;
    bool m_showTransformOverlay = false;
};
