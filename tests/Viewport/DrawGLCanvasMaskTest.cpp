/*
 * Checks the mask drawer, which renders a mask layer into a texture and then draws marching ants
 * along the edge of the selected area. rebuild does the first step and does real work just when
 * the mask is out of date or the caller forces it; drawMarchingAnts does the second from the
 * stored result. A change to the layer's preview position therefore needs setNeedsRebuild and a
 * rebuild before it shows. The view maps canvas pixels one to one, so edges can be probed at layer
 * coordinates.
 */
#include "Viewport/DrawGLCanvasMask.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Matrix2D.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"
#include "Viewport/CanvasGLSettings.h"

namespace DrawGLCanvasMaskTestCases {

namespace {

constexpr int kSize = 64;
// Used as the row length when writing tile pixels. It is larger than the canvas, so the single
// tile at (0, 0) covers all of it.
constexpr int kTileSide = 128;

// A view the size of the canvas at zoom 1: canvas pixels are view pixels.
CanvasGLSettings plainView() {
    CanvasGLSettings view;
    view.setWidth(kSize);
    view.setHeight(kSize);
    view.setZoom(1.0f, true);
    view.setRotation(0.0f);
    view.setPan(G3D::Vector2(0, 0));
    return view;
}

// A mask layer selecting the square [16, 48) x [16, 48).
std::shared_ptr<Layer> squareMask() {
    auto layer = std::make_shared<Layer>("mask", LayerType::Bitmap);
    auto tile = layer->getTileCreateIfNull(0, 0);
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x) {
            // Rows follow each other without gaps, four bytes per pixel. The selection is held in
            // the fourth byte, and the colour bytes stay 0.
            uint8_t* p = tile->pixels + (y * kTileSide + x) * 4;
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            p[0] = p[1] = p[2] = 0;
            p[3] = inside ? 255 : 0;
        }
    // The pixels were written directly, so the flag has to be cleared by hand for the tile to
    // count as filled.
    tile->empty = false;
    return layer;
}

} // namespace

TEST(DrawGLCanvasMask, LayerMatrixFollowsThePreviews) {
    CanvasGLSettings view = plainView();
    EXPECT_EQ(DrawGLCanvasMask::layerMatrix(view), G3D::Matrix4::identity());
    view.setMaskLayerTranslationActive(true);
    view.setMaskLayerTranslation(G3D::Vector2(5, -3));
    EXPECT_EQ(DrawGLCanvasMask::layerMatrix(view), G3D::Matrix4::translation(5, -3, 0));
    // The mask translation stays active here, yet the result is (1, 2) and not the sum (6, -1).
    // The current layer's translation replaces it, and the transform below replaces both in turn.
    view.setCurrentLayerTranslationActive(true);
    view.setCurrentLayerTranslation(G3D::Vector2(1, 2));
    EXPECT_EQ(DrawGLCanvasMask::layerMatrix(view), G3D::Matrix4::translation(1, 2, 0));
    view.setCurrentLayerTransformActive(true);
    view.setCurrentLayerTransform(G3D::Matrix2D(2, 0, 7, 0, 3, 8, 0, 0, 1));
    // The 2D matrix keeps its translation 7, 8 in the third column; in the 4 x 4 form it moves to
    // the fourth, with z left unchanged.
    EXPECT_EQ(DrawGLCanvasMask::layerMatrix(view), G3D::Matrix4(2, 0, 0, 7, 0, 3, 0, 8, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST(DrawGLCanvasMask, RebuildsOnlyWhenAskedAndNeedsCanvasAndLayer) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(kSize, kSize);
    CanvasGLSettings view = plainView();
    Canvas canvas(kSize, kSize);
    DrawGLCanvasMask mask;

    target.begin();
    // Drawing before there is a mask must be harmless and leave the target clear.
    mask.drawMarchingAnts(&target.device, view, 0.0f, false); // before any rebuild
    mask.rebuild(&target.device, view, nullptr, squareMask(), false);
    mask.rebuild(&target.device, view, &canvas, nullptr, false);
    target.end();
    EXPECT_EQ(target.alpha(16, 30), 0);
    EXPECT_EQ(mask.renderCount(), 0);
    // A call without a canvas or layer must not count as done, or the first complete call would be
    // skipped.
    EXPECT_TRUE(mask.needsRebuild());

    const auto layer = squareMask();
    mask.rebuild(&target.device, view, &canvas, layer, false);
    // Nothing changed since the line above, so this call is skipped and the count stays at 1.
    mask.rebuild(&target.device, view, &canvas, layer, false);
    EXPECT_EQ(mask.renderCount(), 1);
    const unsigned texture = mask.maskTexture();
    mask.setNeedsRebuild();
    mask.rebuild(&target.device, view, &canvas, layer, false);
    // The last argument forces a render even though the mask is current. With the one requested by
    // setNeedsRebuild, the count goes from 1 to 3.
    mask.rebuild(&target.device, view, &canvas, layer, true);
    EXPECT_EQ(mask.renderCount(), 3);
    EXPECT_EQ(mask.maskTexture(), texture); // same size: reused
    mask.deleteGL();
    EXPECT_FALSE(G3D::Core::glFunctions()->glIsTexture(texture));
}

TEST(DrawGLCanvasMask, AntsRunAlongTheSelectionEdgeAndFollowItsMove) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(kSize, kSize);
    CanvasGLSettings view = plainView();
    Canvas canvas(kSize, kSize);
    DrawGLCanvasMask mask;
    const auto layer = squareMask();

    mask.rebuild(&target.device, view, &canvas, layer, false);
    target.begin();
    mask.drawMarchingAnts(&target.device, view, 0.0f, false);
    target.end();
    // Accepts a hit one pixel to either side, because the outline may land on the inner or outer
    // side of the boundary.
    auto onEdge = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            if (target.alpha(x + dx, y) > 0)
                return true;
        return false;
    };
    EXPECT_TRUE(onEdge(16, 30));
    EXPECT_TRUE(onEdge(47, 30));
    EXPECT_EQ(target.alpha(32, 32), 0);
    EXPECT_EQ(target.alpha(5, 30), 0);
    EXPECT_EQ(target.alpha(5, 5), 0);

    view.setMaskLayerTranslationActive(true);
    view.setMaskLayerTranslation(G3D::Vector2(8, 0));
    // rebuild skips a mask it considers current, so the flag is set to have the new translation
    // picked up.
    mask.setNeedsRebuild();
    mask.rebuild(&target.device, view, &canvas, layer, false);
    target.begin();
    mask.drawMarchingAnts(&target.device, view, 0.0f, false);
    target.end();
    EXPECT_TRUE(onEdge(24, 30));
    // This looks at x 14 to 16 and so covers the old edge at 16, which must be gone now that the
    // edge is at 24.
    EXPECT_FALSE(onEdge(15, 30));
    mask.deleteGL();
}

} // namespace DrawGLCanvasMaskTestCases
