/*
 * Checks the canvas settings as plain values, without a GL context: the defaults of the nested
 * records, which fields equality looks at, and what a reset undoes. CanvasGLSettings builds on
 * CanvasBaseSettings, and its own comparison leaves the base part out. A reset reaches both parts,
 * yet it spares the draw mode and the layer translations.
 */
#include "Viewport/CanvasGLSettings.h"

#include <gtest/gtest.h>

namespace CanvasGLSettingsTestCases {

TEST(CanvasGLSettings, DefaultsOfTheRecords) {
    const CanvasOnionskinGLSettings onion;
    EXPECT_EQ(onion.level, 3);
    EXPECT_EQ(onion.type, 11);
    EXPECT_TRUE(onion.excludeStage);
    EXPECT_EQ(onion.colorisation, G3D::Color4(1, 0, 0, 0.4f));
    const CanvasLightBoxGLSettings lightBox;
    EXPECT_EQ(lightBox.type, 11);
    EXPECT_FALSE(lightBox.excludeStage);
    EXPECT_EQ(lightBox.opacity, 0.5f);
    const CanvasGridsGLSettings grids;
    EXPECT_TRUE(grids.enableSubdivisions);
    EXPECT_EQ(grids.xSizeMeasured, 200);
    const CanvasGLSettings s;
    EXPECT_EQ(s.drawLayerMode(), CanvasGLSettings::DrawLayerNone);
    EXPECT_EQ(s.quickMaskOpacity(), 0.5f);
    EXPECT_EQ(s.currentLayerTransform(), G3D::Matrix2D());
}

TEST(CanvasGLSettings, OwnEqualityIgnoresTheBasePart) {
    CanvasGLSettings a, b;
    EXPECT_TRUE(a == b);
    // Zoom belongs to the base part, so only the comparison through CanvasBaseSettings references
    // notices this change; the light box flag set further down belongs to the derived part.
    b.setZoom(2.0f, false);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(static_cast<const CanvasBaseSettings&>(a) == static_cast<const CanvasBaseSettings&>(b));
    b.setShowLightBox(true);
    EXPECT_TRUE(a != b);
}

TEST(CanvasGLSettings, RecordsDifferingInOneFieldCompareUnequal) {
    CanvasOnionskinGLSettings a, b;
    b.colorisation.a = 0.5f;
    EXPECT_TRUE(a != b);
    CanvasLightBoxGLSettings c, d;
    d.desaturate = 0.25f;
    EXPECT_TRUE(c != d);
    CanvasGridsGLSettings e, f;
    f.colorMeasured.g = 0.5f;
    EXPECT_TRUE(e != f);
}

TEST(CanvasGLSettings, ResetKeepsModeAndPreviewValuesButClearsFlags) {
    CanvasGLSettings s;
    // Quick mask opacity 0.9, onion level 7 and zoom 4 are moved off 0.5, 3 and 1, so a reset that
    // missed one of them would show.
    s.setDrawLayerMode(CanvasGLSettings::DrawLayerErase);
    s.setCurrentLayerTranslation(G3D::Vector2(3, 4));
    s.setCurrentLayerTranslationActive(true);
    s.setCurrentLayerTransformActive(true);
    s.setMaskLayerTranslation(G3D::Vector2(1, 1));
    s.setMaskLayerTranslationActive(true);
    s.setShowOnionPrev(true);
    s.setShowQuickMask(true);
    s.setQuickMaskOpacity(0.9f);
    s.onionNextSettings().level = 7;
    s.setZoom(4.0f, false);
    s.resetSettings();
    EXPECT_EQ(s.drawLayerMode(), CanvasGLSettings::DrawLayerErase);
    EXPECT_EQ(s.currentLayerTranslation(), G3D::Vector2(3, 4));
    EXPECT_EQ(s.maskLayerTranslation(), G3D::Vector2(1, 1));
    // The translations keep their values while their active flags drop: a stored preview offset
    // survives the reset but is no longer marked as active.
    EXPECT_FALSE(s.currentLayerTranslationActive());
    EXPECT_FALSE(s.currentLayerTransformActive());
    EXPECT_FALSE(s.maskLayerTranslationActive());
    EXPECT_FALSE(s.showOnionPrev());
    EXPECT_FALSE(s.showQuickMask());
    EXPECT_EQ(s.quickMaskOpacity(), 0.5f);
    EXPECT_EQ(s.onionNextSettings().level, 3);
    EXPECT_EQ(s.zoom(), 1.0f);
}

} // namespace CanvasGLSettingsTestCases
