// Workspace::generatePanelImage: the panel images that exports write.

#include "App/App/Workspace.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Base/Color4.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "tests/App/Drawing/DrawingTestApp.h"
#include "tests/App/Drawing/DrawingTestProject.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace DrawingPanelImageTestCases {

namespace {

// Works on an 8 x 4 panel with a white background and one painted pixel, small enough to check
// exact channel values. Tests change the settings and compare what generatePanelImage returns.
class DrawingPanelImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        DrawingTest::ensureGuiApplication();
        panel = DrawingTest::addPanel(project, "P1");
        project.settings()->setCanvasBackgroundColor(G3D::Color3(1, 1, 1));
        // One painted pixel at (2, 1) in "Layer 1".
        Canvas* canvas = panel->canvas(false);
        ASSERT_NE(canvas, nullptr);
        std::shared_ptr<Layer> layer = canvas->getLayerViaLabel("Layer 1");
        ASSERT_TRUE(layer);
        uint8_t* pixel = layer->getPixel(2, 1, true, true);
        ASSERT_NE(pixel, nullptr);
        const uint8_t painted[4] = {10, 20, 30, 255};
        std::copy(painted, painted + 4, pixel);
        // The bytes were written through a raw pointer, so the layer's bounding box is brought up
        // to date by hand.
        layer->generateBoundingBox();
    }

    // Returns as many values as the image has channels, so comparing with a list also checks the
    // channel count. Rows are packed without padding: (2, 1) in an 8 wide image of 3 channels
    // starts at byte (1 x 8 + 2) x 3 = 30.
    std::vector<int> pixel(const SimpleImage& image, int x, int y) const {
        const int channels = image.channels();
        const unsigned char* p = image.data + (static_cast<size_t>(y) * image.width + x) * channels;
        return std::vector<int>(p, p + channels);
    }

    // A half-transparent red frame on the canvas edge: the action-safe
    // region at fraction 1.
    void showHalfTransparentFrame() {
        // The region and its colour belong to the project, while showing it is a flag of the
        // canvas settings; the frame needs both.
        auto guides = project.settings()->overlaysGuidesSettings();
        guides->setActionSafeRegion(1.0f);
        guides->setActionSafeRegionColor(G3D::Color4(1, 0, 0, 0.5f));
        settings.setShowActionSafeRegion(true);
    }

    Project project{8, 4};
    std::shared_ptr<Panel> panel;
    CanvasBaseSettings settings;
};

TEST_F(DrawingPanelImageTest, AnUnloadedCanvasGivesNoImageAndStaysUnloaded) {
    panel->closeCanvas();
    ASSERT_FALSE(panel->canvasLoaded());
    // A closed canvas gives a null result instead of being loaded on demand, and the checks below
    // show that no load is started either. Callers must load the canvas first and handle null.
    EXPECT_EQ(Workspace::generatePanelImage(settings, &project, panel), nullptr);
    EXPECT_FALSE(panel->canvasLoaded());
    EXPECT_FALSE(panel->canvasLoading());

    std::shared_ptr<Panel> none;
    EXPECT_EQ(Workspace::generatePanelImage(settings, &project, none), nullptr);
}

TEST_F(DrawingPanelImageTest, ChannelsFollowTheTransparentFlagAndTheFlattenedCanvasShowsThrough) {
    std::shared_ptr<SimpleImage> opaque = Workspace::generatePanelImage(settings, &project, panel);
    ASSERT_TRUE(opaque);
    // No width or height has been set at this point, so the image takes the canvas size.
    EXPECT_EQ(opaque->width, 8);
    EXPECT_EQ(opaque->height, 4);
    EXPECT_EQ(opaque->channels(), 3);
    EXPECT_EQ(pixel(*opaque, 2, 1), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(pixel(*opaque, 5, 3), (std::vector<int>{255, 255, 255}));

    settings.setTransparentBackground(true);
    std::shared_ptr<SimpleImage> clear = Workspace::generatePanelImage(settings, &project, panel);
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->channels(), 4);
    EXPECT_EQ(pixel(*clear, 2, 1), (std::vector<int>{10, 20, 30, 255}));
    // The white background is left out altogether: an unpainted pixel has zero colour as well as
    // zero alpha.
    EXPECT_EQ(pixel(*clear, 5, 3), (std::vector<int>{0, 0, 0, 0}));

    // The settings' size overrides the canvas size of 8 x 4. Only the dimensions are checked,
    // since scaling mixes the pixels.
    settings.setWidth(4);
    settings.setHeight(2);
    std::shared_ptr<SimpleImage> small = Workspace::generatePanelImage(settings, &project, panel);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 4);
    EXPECT_EQ(small->height, 2);
}

TEST_F(DrawingPanelImageTest, AHalfTransparentGuideKeepsItsColourOverATransparentCanvas) {
    showHalfTransparentFrame();
    settings.setTransparentBackground(true);
    std::shared_ptr<SimpleImage> image = Workspace::generatePanelImage(settings, &project, panel);
    ASSERT_TRUE(image);
    // Alpha 0.5 x 255 = 127.5 is cut to 127, while red stays 255. A premultiplied result would
    // have red near 127 too. The probes take the top edge, the left edge and the empty middle.
    EXPECT_EQ(pixel(*image, 4, 0), (std::vector<int>{255, 0, 0, 127}));
    EXPECT_EQ(pixel(*image, 0, 2), (std::vector<int>{255, 0, 0, 127}));
    EXPECT_EQ(pixel(*image, 4, 2), (std::vector<int>{0, 0, 0, 0}));
}

// The transparent flag stays off here, so the result has 3 channels and the frame mixes with
// white. Integer division cuts the green and blue value, 32385 / 254 = 127.5, to 127.
TEST_F(DrawingPanelImageTest, AHalfTransparentGuideBlendsAsStraightAlphaOverTheBackground) {
    showHalfTransparentFrame();
    std::shared_ptr<SimpleImage> image = Workspace::generatePanelImage(settings, &project, panel);
    ASSERT_TRUE(image);
    // c = 127 over white (d = 255): n = 127, t = 254; red (255 x 127 + 255 x
    // 127) / 254, green and blue (0 x 127 + 255 x 127) / 254.
    EXPECT_EQ(pixel(*image, 4, 0), (std::vector<int>{255, 127, 127}));
    EXPECT_EQ(pixel(*image, 4, 2), (std::vector<int>{255, 255, 255}));
}

TEST_F(DrawingPanelImageTest, ExportThreadsDrawTextOverlaysToo) {
    // Export jobs call this off the main thread, text included.
    project.setDefaultCanvasWidth(200);
    project.setDefaultCanvasheight(100);
    // addPanel reads the project's default size when it makes the panel, so the new size has to be
    // set first. The fixture's own panel stays 8 x 4, too small for legible text.
    std::shared_ptr<Panel> wide = DrawingTest::addPanel(project, "Shot 10");
    settings.setShowPanelName(true);
    std::shared_ptr<SimpleImage> image;
    std::thread job([&] { image = Workspace::generatePanelImage(settings, &project, wide); });
    // The job writes to image by reference, so it must be joined before the result is read.
    job.join();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->channels(), 3);
    int drawn = 0;
    // Nothing is painted on this panel and its background is white, so a pixel whose red is not
    // 255 comes from the name overlay. The index steps by the 3 channels asserted above.
    for (int i = 0; i < 200 * 100; ++i)
        drawn += image->data[3 * i] != 255;
    EXPECT_GT(drawn, 0);
}

} // namespace

} // namespace DrawingPanelImageTestCases
