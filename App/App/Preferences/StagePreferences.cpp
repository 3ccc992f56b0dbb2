/*
 * Sets the stage views' defaults in one reset, which the constructor runs too.
 */
#include "App/App/Preferences/StagePreferences.h"

StagePreferences::StagePreferences()
{
    // Named with its class because a virtual call made during construction would not reach a
    // derived override in any case.
    StagePreferences::reset();
}

StagePreferences::~StagePreferences() = default;

void StagePreferences::reset()
{
    m_exteriorColor = G3D::Color3(0.25f, 0.25f, 0.25f);
    m_exteriorOpacity = 0.66f;
    m_pixelDoubling = PixelDoublingOff;
    m_highQualityRenderingOverride = false;
    m_cameraMovementOverlayMult = 1.0f;
    m_cameraMovementCursorMult = 1.0f;
    m_scrollWheelMode = StageScrollWheelZoom;
    m_touchMode = TouchModeActive;
    m_persistentStageLayerBuffer = false;
    m_vSync = false;
    m_grids = ViewGridsPreferences();
    m_showNavigationOverlay = true;
    m_showTransformOverlay = false;
}
