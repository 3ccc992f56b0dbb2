/*
 * Checks the drawer that writes a panel's name in a coloured box at a given position. It keeps its
 * own overlay text and one rasterised item, which are refreshed when marked dirty and otherwise
 * reused. The reported rectangle exists as long as the item does, so it is missing before the
 * first draw and again after deleteGL.
 */
#include "Viewport/DrawGLCanvasInfoOverlays.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Core/Panel.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"

namespace DrawGLCanvasInfoOverlaysTestCases {

TEST(DrawGLCanvasInfoOverlays, OwnOverlayStartsRightAlignedBlackOnWhite) {
    DrawGLCanvasInfoOverlays drawer;
    const OverlayText& o = drawer.overlayText();
    EXPECT_EQ(o.textSize, 24.0f);
    EXPECT_EQ(o.textSizeUnits, 0);
    // Alignment 2 is right and vertical alignment 0 is top, in the same coding that overlay
    // placement uses.
    EXPECT_EQ(o.horizontalAlignment, 2);
    EXPECT_EQ(o.verticalAlignment, 0);
    EXPECT_EQ(o.textColor, G3D::Color4(0, 0, 0, 1));
    EXPECT_EQ(o.backgroundColor, G3D::Color4(1, 1, 1, 1));
    EXPECT_TRUE(o.prefix.empty());
}

TEST(DrawGLCanvasInfoOverlays, NoSizeWithoutGLObjects) {
    DrawGLCanvasInfoOverlays drawer;
    // The rectangle starts with recognisable values so the test can show that a failed call leaves
    // it untouched.
    G3D::Rect2D rect = G3D::Rect2D::xywh(1, 2, 3, 4);
    EXPECT_FALSE(drawer.getOverlaySize(rect));
    EXPECT_EQ(rect.x0(), 1);
    EXPECT_EQ(rect.width(), 3);
}

TEST(DrawGLCanvasInfoOverlays, DrawsTheNameAtThePositionAndReportsItsRectangle) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(200, 80);
    auto panel = std::make_shared<Panel>("Shot 4", 100, 100, nullptr);
    CanvasBaseSettings view;
    DrawGLCanvasInfoOverlays drawer;
    const G3D::Color4 background(0, 1, 0, 1);
    target.begin();
    drawer.drawOverlays(&target.device, view, panel, background, G3D::Color4(0, 0, 0, 1), 13, G3D::Vector2int32(15, 2));
    target.end();
    EXPECT_EQ(drawer.overlayText().backgroundColor, background);
    EXPECT_EQ(drawer.overlayText().textSize, 13.0f);
    G3D::Rect2D rect;
    ASSERT_TRUE(drawer.getOverlaySize(rect));
    EXPECT_EQ(rect.x0(), 15);
    EXPECT_EQ(rect.y0(), 2);
    // The height depends on the font, so it is just required to be positive, while the width must
    // match the rasterised item.
    EXPECT_EQ(rect.width(), drawer.item().size.x);
    EXPECT_GT(rect.height(), 0);
    // Right aligned: the strip left of the box is clear, the box's right end green.
    EXPECT_EQ(target.alpha(14, 3), 0);
    // x1 is the first column past the box, so the last filled column is one less.
    const int right = int(rect.x1()) - 1;
    EXPECT_EQ(target.at(right, 3)[1], 255);
    EXPECT_EQ(target.alpha(right + 1, 3), 0);

    // A colour change alone, with the name unchanged, keeps the texture.
    drawer.drawOverlays(&target.device, view, panel, G3D::Color4(1, 0, 0, 1), G3D::Color4(0, 0, 0, 1), 13,
                        G3D::Vector2int32(15, 2));
    // The new red background was passed in but not taken over, because nothing had marked the
    // overlay dirty. A caller that changes colours must call setDrawOverlaysDirty first, as the
    // next step does.
    EXPECT_EQ(drawer.overlayText().backgroundColor, background);
    drawer.setDrawOverlaysDirty(true);
    drawer.drawOverlays(&target.device, view, panel, G3D::Color4(1, 0, 0, 1), G3D::Color4(0, 0, 0, 1), 13,
                        G3D::Vector2int32(15, 2));
    EXPECT_EQ(drawer.overlayText().backgroundColor, G3D::Color4(1, 0, 0, 1));

    drawer.deleteGL();
    EXPECT_FALSE(drawer.getOverlaySize(rect));
}

} // namespace DrawGLCanvasInfoOverlaysTestCases
