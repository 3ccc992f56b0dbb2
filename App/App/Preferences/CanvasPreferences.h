/*
 * Holds the canvas views' settings in one abstract class, with enums for the choices and small
 * value classes for onion skin, light box and grids. A derived class supplies load and save;
 * construction and reset put every member to its default. Callers write through setters, or
 * through the references that some getters hand out. No setter notifies anyone or marks the record
 * as changed, so save has to be called when a change is to last.
 */
#pragma once
// Preferences of the 2-D canvas views with their defaults, and the fixed
// maximum number of layers of a canvas. The interface's persisted record
// implements load and save. Setters store values as given.

#include "App/App/Preferences/ViewGridsPreferences.h"
#include "Base/Color3.h"
#include "Base/Color4.h"

// The numbers are steps, not sample counts: 1 << value gives the count, so 4x with the value 2
// gives 4 and Off gives 1.
enum CanvasAntialiasing : int {
    CanvasAntialiasingOff = 0,
    CanvasAntialiasing2x = 1,
    CanvasAntialiasing4x = 2,
    CanvasAntialiasing8x = 3,
};

enum CanvasScrollWheelMode : int {
    CanvasScrollWheelDisable = 0,
    CanvasScrollWheelZoom = 1,
    CanvasScrollWheelPan = 2,
    // Split-panel view only.
    CanvasScrollWheelPanelScroll = 3,
};

enum CanvasBrushOverlayMode : int {
    CanvasBrushOverlayAlways = 0,
    CanvasBrushOverlayHiddenWhileDrawing = 1,
};

enum TouchMode : int {
    TouchModeDisabled = 0,
    TouchModeActive = 1,
};

// Three states, not a flag: Off is 1 and the system's choice is 0, so a test for zero does not
// tell whether buffering is off.
enum DoubleBuffer : int {
    DoubleBufferSystem = 0,
    DoubleBufferOff = 1,
    DoubleBufferOn = 2,
};

// Which layers of the neighbouring panels the onion skin shows.
enum CanvasOnionskinType : int {
    // The numbers start at 10 and are kept as a plain int in the type field, whose default 12 is
    // all layers. The compiler does not check what is put there.
    CanvasOnionskinTypeCurrentLayer = 10,
    CanvasOnionskinTypeSelectedLayers = 11,
    CanvasOnionskinTypeAllLayers = 12,
};

// Which layers the light box leaves out of the panel below the current one.
enum CanvasLightBoxType : int {
    // Same numbers as the onion skin's types but an enum of its own; the light box's default type
    // 11 is the selected layers.
    CanvasLightBoxTypeCurrentLayer = 10,
    CanvasLightBoxTypeSelectedLayers = 11,
    CanvasLightBoxTypeAllLayers = 12,
};

// The panels before or after the current one. Field names are the keys the
// interface persists them under.
class CanvasOnionskinPreferences {
public:
    CanvasOnionskinPreferences() = default;

    int level = 1;
    int filter = 1;
    int type = 12;
    bool excludeStage = true;
    int mode = 0;
    float opacityStarting = 0.7f;
    float opacityReduction = 0.15f;
    // CanvasPreferences::reset tints the previous panels red and the next
    // ones green at 0.8.
    G3D::Color4 colorisation = G3D::Color4(1.0f, 0.0f, 0.0f, 0.4f);
};

class CanvasLightBoxPreferences {
public:
    CanvasLightBoxPreferences() = default;

    int type = 11;
    bool excludeStage = false;
    float opacity = 0.5f;
    float desaturate = 0.5f;
};

class CanvasPreferences {
public:
    CanvasPreferences();
    virtual ~CanvasPreferences();

    // An override that adds fields has to call this one as well, or the fields here keep their
    // values.
    virtual void reset();
    virtual bool load() = 0;
    virtual bool save() = 0;

    CanvasAntialiasing antialiasing() const { return m_antialiasing; }
    void setAntialiasing(CanvasAntialiasing v) { m_antialiasing = v; }
    const G3D::Color3& exteriorColor() const { return m_exteriorColor; }
    void setExteriorColor(const G3D::Color3& v) { m_exteriorColor = v; }
    // The non-const overload hands out the member itself, so a write through it skips the setter.
    // The reference is good only as long as this object lives.
    float& exteriorOpacity() { return m_exteriorOpacity; }
    const float& exteriorOpacity() const { return m_exteriorOpacity; }
    void setExteriorOpacity(float v) { m_exteriorOpacity = v; }
    float& toolHandleScale() { return m_toolHandleScale; }
    const float& toolHandleScale() const { return m_toolHandleScale; }
    void setToolHandleScale(float v) { m_toolHandleScale = v; }
    CanvasScrollWheelMode singleScrollWheelMode() const { return m_singleScrollWheelMode; }
    void setSingleScrollWheelMode(CanvasScrollWheelMode v) { m_singleScrollWheelMode = v; }
    CanvasScrollWheelMode splitScrollWheelMode() const { return m_splitScrollWheelMode; }
    void setSplitScrollWheelMode(CanvasScrollWheelMode v) { m_splitScrollWheelMode = v; }
    CanvasBrushOverlayMode brushOverlayMode() const { return m_brushOverlayMode; }
    void setBrushOverlayMode(CanvasBrushOverlayMode v) { m_brushOverlayMode = v; }
    TouchMode touchMode() const { return m_touchMode; }
    void setTouchMode(TouchMode v) { m_touchMode = v; }
    DoubleBuffer doubleBuffer() const { return m_doubleBuffer; }
    void setDoubleBuffer(DoubleBuffer v) { m_doubleBuffer = v; }
    // Fixed: the interface refuses to add layers beyond it.
    int maxLayers() const { return m_maxLayers; }
    bool VSync() const { return m_VSync; }
    void setVSync(bool v) { m_VSync = v; }
    // Returned by reference and without a setter: callers change single fields in place or assign
    // a whole object.
    CanvasOnionskinPreferences& onionskinPrev() { return m_onionskinPrev; }
    const CanvasOnionskinPreferences& onionskinPrev() const { return m_onionskinPrev; }
    CanvasOnionskinPreferences& onionskinNext() { return m_onionskinNext; }
    const CanvasOnionskinPreferences& onionskinNext() const { return m_onionskinNext; }
    CanvasLightBoxPreferences& lightBox() { return m_lightBox; }
    const CanvasLightBoxPreferences& lightBox() const { return m_lightBox; }
    ViewGridsPreferences& grids() { return m_grids; }
    const ViewGridsPreferences& grids() const { return m_grids; }
    const G3D::Color3& quickMaskColor() const { return m_quickMaskColor; }
    void setQuickMaskColor(const G3D::Color3& v) { m_quickMaskColor = v; }
    float quickMaskOpacity() const { return m_quickMaskOpacity; }
    void setQuickMaskOpacity(float v) { m_quickMaskOpacity = v; }
    bool quickMaskShowAsMask() const { return m_quickMaskShowAsMask; }
    void setQuickMaskShowAsMask(bool v) { m_quickMaskShowAsMask = v; }
    bool showScroll() const { return m_showScroll; }
    void setShowScroll(bool v) { m_showScroll = v; }
    bool enableScroll() const { return m_enableScroll; }
    void setEnableScroll(bool v) { m_enableScroll = v; }
    bool exteriorScroll() const { return m_exteriorScroll; }
    void setExteriorScroll(bool v) { m_exteriorScroll = v; }
    bool showLayerBoundaries() const { return m_showLayerBoundaries; }
    void setShowLayerBoundaries(bool v) { m_showLayerBoundaries = v; }
    bool showRulers() const { return m_showRulers; }
    void setShowRulers(bool v) { m_showRulers = v; }

    // The single source of the limit: the initialiser of m_maxLayers and reset both take it, and
    // no setter changes it.
    static constexpr int kMaxLayers = 128;

private:
    // These initialisers only give the members a defined value before the constructor's reset
    // runs; they are not the defaults. Antialiasing starts Off here and is 2x once construction
    // ends.
    CanvasAntialiasing m_antialiasing = CanvasAntialiasingOff;
    G3D::Color3 m_exteriorColor;
    float m_exteriorOpacity = 0.0f;
    float m_toolHandleScale = 0.0f;
    CanvasScrollWheelMode m_singleScrollWheelMode = CanvasScrollWheelDisable;
    CanvasScrollWheelMode m_splitScrollWheelMode = CanvasScrollWheelDisable;
    CanvasBrushOverlayMode m_brushOverlayMode = CanvasBrushOverlayAlways;
    TouchMode m_touchMode = TouchModeDisabled;
    DoubleBuffer m_doubleBuffer = DoubleBufferSystem;
    int m_maxLayers = kMaxLayers;
    bool m_VSync = false;
    CanvasOnionskinPreferences m_onionskinPrev;
    CanvasOnionskinPreferences m_onionskinNext;
    CanvasLightBoxPreferences m_lightBox;
    ViewGridsPreferences m_grids;
    G3D::Color3 m_quickMaskColor;
    float m_quickMaskOpacity = 0.0f;
    bool m_quickMaskShowAsMask = false;
    bool m_showScroll = false;
    bool m_enableScroll = false;
    bool m_exteriorScroll = false;
    bool m_showLayerBoundaries = false;
    bool m_showRulers = false;
};
