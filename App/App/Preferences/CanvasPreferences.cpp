/*
 * Fills a canvas preference record with its defaults. The constructor and any later reset share
 * one list of assignments, so a field added to the class needs its line here to return to its
 * default.
 */
#include "App/App/Preferences/CanvasPreferences.h"

CanvasPreferences::CanvasPreferences()
{
    CanvasPreferences::reset();
}

CanvasPreferences::~CanvasPreferences() = default;

void CanvasPreferences::reset()
{
    m_antialiasing = CanvasAntialiasing2x;
    m_exteriorColor = G3D::Color3(0.85f, 0.85f, 0.85f);
    m_exteriorOpacity = 0.66f;
    m_toolHandleScale = 1.0f;
    m_singleScrollWheelMode = CanvasScrollWheelZoom;
    m_splitScrollWheelMode = CanvasScrollWheelPanelScroll;
    m_brushOverlayMode = CanvasBrushOverlayHiddenWhileDrawing;
    m_touchMode = TouchModeActive;
    m_doubleBuffer = DoubleBufferSystem;
    m_maxLayers = kMaxLayers;
    m_VSync = false;
    // A fresh object first, so that changed fields such as level go back to their own defaults;
    // then the tint replaces the class's alpha of 0.4 with 0.8.
    m_onionskinPrev = CanvasOnionskinPreferences();
    m_onionskinPrev.colorisation = G3D::Color4(1.0f, 0.0f, 0.0f, 0.8f);
    m_onionskinNext = CanvasOnionskinPreferences();
    m_onionskinNext.colorisation = G3D::Color4(0.0f, 1.0f, 0.0f, 0.8f);
    m_lightBox = CanvasLightBoxPreferences();
    m_grids = ViewGridsPreferences();
    m_quickMaskColor = G3D::Color3(1.0f, 0.0f, 0.0f);
    m_quickMaskOpacity = 0.5f;
    m_quickMaskShowAsMask = true;
    m_showScroll = true;
    m_enableScroll = true;
    m_exteriorScroll = false;
    m_showLayerBoundaries = false;
    m_showRulers = false;
}
