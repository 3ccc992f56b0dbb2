#pragma once
// What one canvas view shows beyond its geometry: how the live stroke layer
// enters compositing, the onion skins of neighbouring panels, the light box,
// the quick mask, and the offsets and transforms tools preview. Plain
// values, refreshed by the canvas view every frame.

#include "Viewport/CanvasBaseSettings.h"
#include "Base/Color4.h"
#include "Base/Vector2.h"
#include "Core/Matrix2D.h"

// The look of the onion layers of one direction (previous or next panels).
class CanvasOnionskinGLSettings {
public:
    CanvasOnionskinGLSettings() = default;

    bool operator==(const CanvasOnionskinGLSettings& o) const;
    bool operator!=(const CanvasOnionskinGLSettings& o) const { return !(*this == o); }

    // How many panels before or after are shown.
    int level = 3;
    // Which neighbouring panels qualify by their name numbering.
    int filter = 1;
    // A CanvasGLLayersSettings::OnionskinType: 10 current, 11 selected, 12 all layers.
    int type = 11;
    bool excludeStage = true;
    // 0 behind, 1 above, 10 multiply behind, 11 multiply above.
    int mode = 0;
    float opacityStarting = 0.7f;
    // Subtracted once per level from opacityStarting.
    float opacityReduction = 0.15f;
    // The tint; alpha is how much of it replaces the layer's colour.
    G3D::Color4 colorisation = G3D::Color4(1.0f, 0.0f, 0.0f, 0.4f);
};

class CanvasLightBoxGLSettings {
public:
    CanvasLightBoxGLSettings() = default;

    bool operator==(const CanvasLightBoxGLSettings& o) const;
    bool operator!=(const CanvasLightBoxGLSettings& o) const { return !(*this == o); }

    // A CanvasGLLayersSettings::LightBoxType: 10 all but current, 11 all but
    // selected, 12 none.
    int type = 11;
    bool excludeStage = false;
    float opacity = 0.5f;
    float desaturate = 0.5f;
};

class CanvasGLSettings : public CanvasBaseSettings {
public:
    // How the live draw layer enters compositing: 1 over the current layer,
    // 2 behind it, 3 erasing it, 4 its tiles replace the current layer's.
    enum DrawLayerMode {
        DrawLayerNone = 0,
        DrawLayerOver = 1,
        DrawLayerBehind = 2,
        DrawLayerErase = 3,
        DrawLayerReplace = 4
    };

    CanvasGLSettings();
    ~CanvasGLSettings() override = default;
    CanvasGLSettings(const CanvasGLSettings&) = default;
    CanvasGLSettings& operator=(const CanvasGLSettings&) = default;

    // Compares only this class's fields; compare the base part through
    // CanvasBaseSettings::operator== when it matters.
    bool operator==(const CanvasGLSettings& o) const;
    bool operator!=(const CanvasGLSettings& o) const { return !(*this == o); }

    // The base reset, the show flags off, the three records to their
    // defaults, the preview flags off; the draw-layer mode and the preview
    // values themselves are kept.
    void resetSettings() override;

    DrawLayerMode drawLayerMode() const { return m_drawLayerMode; }
    void setDrawLayerMode(DrawLayerMode v) { m_drawLayerMode = v; }
    bool showOnionPrev() const { return m_showOnionPrev; }
    void setShowOnionPrev(bool v) { m_showOnionPrev = v; }
    bool showOnionNext() const { return m_showOnionNext; }
    void setShowOnionNext(bool v) { m_showOnionNext = v; }
    const CanvasOnionskinGLSettings& onionPrevSettings() const { return m_onionPrev; }
    CanvasOnionskinGLSettings& onionPrevSettings() { return m_onionPrev; }
    const CanvasOnionskinGLSettings& onionNextSettings() const { return m_onionNext; }
    CanvasOnionskinGLSettings& onionNextSettings() { return m_onionNext; }
    bool showLightBox() const { return m_showLightBox; }
    void setShowLightBox(bool v) { m_showLightBox = v; }
    const CanvasLightBoxGLSettings& lightBoxSettings() const { return m_lightBox; }
    CanvasLightBoxGLSettings& lightBoxSettings() { return m_lightBox; }
    bool showQuickMask() const { return m_showQuickMask; }
    void setShowQuickMask(bool v) { m_showQuickMask = v; }
    float quickMaskOpacity() const { return m_quickMaskOpacity; }
    void setQuickMaskOpacity(float v) { m_quickMaskOpacity = v; }
    bool currentLayerTranslationActive() const { return m_currentLayerTranslationActive; }
    void setCurrentLayerTranslationActive(bool v) { m_currentLayerTranslationActive = v; }
    const G3D::Vector2& currentLayerTranslation() const { return m_currentLayerTranslation; }
    void setCurrentLayerTranslation(const G3D::Vector2& v) { m_currentLayerTranslation = v; }
    bool currentLayerTransformActive() const { return m_currentLayerTransformActive; }
    void setCurrentLayerTransformActive(bool v) { m_currentLayerTransformActive = v; }
    const G3D::Matrix2D& currentLayerTransform() const { return m_currentLayerTransform; }
    void setCurrentLayerTransform(const G3D::Matrix2D& v) { m_currentLayerTransform = v; }
    bool maskLayerTranslationActive() const { return m_maskLayerTranslationActive; }
    void setMaskLayerTranslationActive(bool v) { m_maskLayerTranslationActive = v; }
    const G3D::Vector2& maskLayerTranslation() const { return m_maskLayerTranslation; }
    void setMaskLayerTranslation(const G3D::Vector2& v) { m_maskLayerTranslation = v; }

private:
    DrawLayerMode m_drawLayerMode = DrawLayerNone;
    bool m_showOnionPrev = false;
    bool m_showOnionNext = false;
    CanvasOnionskinGLSettings m_onionPrev;
    CanvasOnionskinGLSettings m_onionNext;
    bool m_showLightBox = false;
    CanvasLightBoxGLSettings m_lightBox;
    bool m_showQuickMask = false;
    float m_quickMaskOpacity = 0.5f;
    bool m_currentLayerTranslationActive = false;
    G3D::Vector2 m_currentLayerTranslation = G3D::Vector2(0.0f, 0.0f);
    bool m_currentLayerTransformActive = false;
    G3D::Matrix2D m_currentLayerTransform;
    bool m_maskLayerTranslationActive = false;
    G3D::Vector2 m_maskLayerTranslation = G3D::Vector2(0.0f, 0.0f);
};
