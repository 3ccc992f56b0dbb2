/*
 * Checks how a panel's compressed preview is stretched over the canvas and when it is uploaded
 * again. Two tests need no GL context: the zoom threshold for nearest-neighbour sampling and the
 * corner positions of the canvas quad. The others draw through an OverlayTarget, read single
 * pixels after end() and follow uploadCount(), which rises when the panel's uuid or its preview
 * version differs from the one uploaded last.
 */
#include "Viewport/DrawGLCanvasPreview.h"

#include "Core/Panel.h"
#include "Core/SimpleImage.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"
#include "Viewport/CanvasGLSettings.h"

namespace DrawGLCanvasPreviewTestCases {

namespace {

// A 16 x 16 preview, red on the left half and blue on the right, as JPEG.
std::shared_ptr<SimpleImage> halfRedHalfBlue() {
    SimpleImage raw(16, 16, 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Four bytes per pixel and no padding between rows: pixel (8, 1) starts at byte (16 +
            // 8) * 4 = 96.
            unsigned char* p = raw.data + (y * 16 + x) * 4;
            p[0] = x < 8 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 8 ? 0 : 255;
            p[3] = 255;
        }
    // JPEG is lossy, so the drawing test compares with ranges (above 200, below 60) and probes
    // columns 4 and 28, well away from the seam at 16.
    return raw.compressJPEG(95);
}

CanvasGLSettings viewAtZoom(float zoom) {
    CanvasGLSettings view;
    view.setZoom(zoom, true);
    return view;
}

} // namespace

TEST(DrawGLCanvasPreview, NearestNeighbourFromZoomTwo) {
    DrawGLCanvasPreview preview;
    EXPECT_TRUE(preview.nearestNeighbour(2.0f));
    EXPECT_FALSE(preview.nearestNeighbour(1.99f));
}

TEST(DrawGLCanvasPreview, PositionsCoverTheCanvas) {
    G3D::Vector2 p[6];
    DrawGLCanvasPreview::canvasPositions(1920, 1080, p);
    // Two triangles that share the diagonal from (0, 0) to (1920, 1080).
    const G3D::Vector2 expected[6] = {{0, 0}, {1920, 0}, {1920, 1080}, {0, 0}, {1920, 1080}, {0, 1080}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
}

TEST(DrawGLCanvasPreview, StretchesThePreviewAndUploadsOnlyOnChange) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(32, 32);
    const CanvasGLSettings view = viewAtZoom(1.0f);
    auto first = std::make_shared<Panel>("a", 32, 32, nullptr);
    auto second = std::make_shared<Panel>("b", 32, 32, nullptr);
    auto bare = std::make_shared<Panel>("c", 32, 32, nullptr);
    const auto jpeg = halfRedHalfBlue();
    ASSERT_TRUE(jpeg);
    first->setPreviewImageCompressed(jpeg);
    second->setPreviewImageCompressed(jpeg);
    // Equal versions are a precondition: the later upload for the second panel must then come from
    // its uuid alone.
    ASSERT_EQ(first->previewImageVersion(), second->previewImageVersion());
    DrawGLCanvasPreview preview;

    target.begin();
    preview.draw(&target.device, view, first);
    target.end();
    EXPECT_EQ(preview.uploadCount(), 1);
    EXPECT_EQ(preview.uploadedUuid(), first->uuid());
    // 16 texels stretched over 32 pixels: the left half red, the right blue.
    EXPECT_GT(target.at(4, 16)[0], 200);
    EXPECT_LT(target.at(4, 16)[2], 60);
    EXPECT_GT(target.at(28, 16)[2], 200);
    EXPECT_LT(target.at(28, 16)[0], 60);

    target.begin();
    preview.draw(&target.device, view, first);
    preview.draw(&target.device, view, bare); // no preview: nothing drawn, nothing uploaded
    target.end();
    EXPECT_EQ(preview.uploadCount(), 1);

    first->setPreviewImageCompressed(jpeg); // a new version of the same panel
    target.begin();
    preview.draw(&target.device, view, first);
    preview.draw(&target.device, view, second); // same version number, other uuid
    target.end();
    // One upload so far, one for the new version and one for the other uuid.
    EXPECT_EQ(preview.uploadCount(), 3);

    target.begin();
    // The second panel's preview is still the uploaded one; alpha 0 shows that it is not drawn in
    // place of the missing preview.
    preview.draw(&target.device, view, bare);
    target.end();
    EXPECT_EQ(target.alpha(4, 16), 0);

    // Forgetting the uuid forces a fourth upload, although panel and version are the same as in
    // the last upload.
    preview.deleteGL();
    EXPECT_TRUE(preview.uploadedUuid().empty());
    target.begin();
    preview.draw(&target.device, view, second);
    target.end();
    EXPECT_EQ(preview.uploadCount(), 4);
    EXPECT_GT(target.at(28, 16)[2], 200);
    preview.deleteGL();
}

TEST(DrawGLCanvasPreview, DeleteGLLeavesNoTextureOrBuffer) {
    QUARVEL_REQUIRE_GL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    OverlayTarget target(8, 8);
    // These names are freed at once and only mark where the search for leftovers begins.
    unsigned texture = 0, buffer = 0;
    gl->glGenTextures(1, &texture);
    gl->glDeleteTextures(1, &texture);
    gl->glGenBuffers(1, &buffer);
    gl->glDeleteBuffers(1, &buffer);
    {
        DrawGLCanvasPreview preview;
        preview.initGL();
        EXPECT_TRUE(preview.initialised());
        preview.deleteGL();
    }
    unsigned nextTexture = 0, nextBuffer = 0;
    gl->glGenTextures(1, &nextTexture);
    gl->glGenBuffers(1, &nextBuffer);
    // If the driver hands out the marked name again, the range is empty and the loop has no turns;
    // otherwise no name in between may still be a texture.
    for (unsigned n = texture; n < nextTexture; ++n)
        EXPECT_FALSE(gl->glIsTexture(n)) << n;
    for (unsigned n = buffer; n < nextBuffer; ++n)
        EXPECT_FALSE(gl->glIsBuffer(n)) << n;
    gl->glDeleteTextures(1, &nextTexture);
    gl->glDeleteBuffers(1, &nextBuffer);
}

} // namespace DrawGLCanvasPreviewTestCases
