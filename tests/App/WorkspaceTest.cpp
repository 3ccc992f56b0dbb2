/*
 * Checks how the workspace turns a layer's bounding box and tile pixels into a thumbnail, and how
 * it resolves the file of a stage model. The thumbnail tests build a layer with a chosen box,
 * write single pixels into its tiles, generate the preview and read back the image stored on the
 * layer. They pin down the size, the blending, the checkerboard backdrop and the sampling origin.
 * The last test needs an application with a project attached.
 */
#include "App/App/Workspace.h"

#include "Base/MacUtils.h"
#include "Base/Rect2D.h"
#include "Core/Layer.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/StageEntryModel.h"
#include "Core/Tile.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/TestPanelManager.h"
#include "tests/Support/TestWorkspaceBase.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace WorkspaceTestCases {

namespace {

// The layer gets a box but no painted pixels, so its thumbnail shows the bare backdrop until
// setPixel() adds some.
std::shared_ptr<Layer> layerWithBox(float x, float y, float w, float h)
{
    auto layer = std::make_shared<Layer>("Ink");
    layer->setBoundingBox(G3D::Rect2D::xywh(x, y, w, h));
    return layer;
}

// Writes one RGBA pixel at layer coordinates, creating its tile if needed. The shift picks the
// tile, and pixelOffset() takes the same layer coordinates. A failed ASSERT leaves just this
// helper; the calling test runs on.
void setPixel(Layer& layer, int x, int y, std::array<uint8_t, 4> rgba)
{
    std::shared_ptr<Tile> tile = layer.getTileCreateIfNull(x >> Tile::kShift, y >> Tile::kShift);
    ASSERT_TRUE(tile && tile->pixels);
    uint8_t* p = tile->pixels + Tile::pixelOffset(x, y);
    for (int c = 0; c < 4; ++c)
        p[c] = rgba[c];
    // Clears the tile's empty mark now that it holds a pixel.
    tile->empty = false;
}

// Reads four bytes from row-major data without row padding. The layer must already have a
// four-channel thumbnail, and x and y must lie inside it.
std::array<uint8_t, 4> thumbPixel(const Layer& layer, int x, int y)
{
    const SimpleImage& image = *layer.thumbnailImage();
    const uint8_t* p = image.data + (static_cast<size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(WorkspaceTest, ThumbnailFitsTheBox)
{
    struct Row {
        float w, h;
        int maxW, maxH;
        int outW, outH;
    };
    // A box covers one pixel more than its size, so 10 gives 11 and 0 gives 1. Boxes that fit are
    // not enlarged: 49 + 1 = 50 just meets the width limit and 29 + 1 = 30 the height limit.
    // Larger ones shrink with their proportions kept.
    const Row rows[] = {
        {10, 10, 50, 30, 11, 11},
        // 50 x 101 / 1001, truncated.
        {1000, 100, 50, 30, 50, 5},
        // Width first (50 x 495), then the height limit: 30 x 101 / 1001.
        {100, 1000, 50, 30, 3, 30},
        {49, 10, 50, 30, 50, 11},
        {48, 29, 50, 30, 49, 30},
        {0, 0, 50, 30, 1, 1},
        {1000, 100, 100, 60, 100, 10},
    };
    TestWorkspaceBase workspace;
    for (const Row& r : rows) {
        std::shared_ptr<Layer> layer = layerWithBox(0, 0, r.w, r.h);
        EXPECT_TRUE(workspace.generateLayerPreview(layer, r.maxW, r.maxH, 1.0f)) << r.w << "x" << r.h;
        ASSERT_TRUE(layer->thumbnailImage());
        EXPECT_EQ(layer->thumbnailImage()->width, r.outW) << r.w << "x" << r.h;
        EXPECT_EQ(layer->thumbnailImage()->height, r.outH) << r.w << "x" << r.h;
        EXPECT_EQ(layer->thumbnailImage()->channels(), 4);
    }
}

TEST(WorkspaceTest, EmptyBoxClearsTheThumbnail)
{
    TestWorkspaceBase workspace;
    std::shared_ptr<Layer> layer = layerWithBox(0, 0, 20, 20);
    // A thumbnail has to exist first, or the check that it was cleared would prove nothing.
    ASSERT_TRUE(workspace.generateLayerPreview(layer, 50, 30, 1.0f));
    ASSERT_TRUE(layer->thumbnailImage());

    layer->setBoundingBox(G3D::Rect2D::empty());
    EXPECT_FALSE(workspace.generateLayerPreview(layer, 50, 30, 1.0f));
    EXPECT_FALSE(layer->thumbnailImage());
}

TEST(WorkspaceTest, NullLayerGivesFalse)
{
    TestWorkspaceBase workspace;
    std::shared_ptr<Layer> layer;
    EXPECT_FALSE(workspace.generateLayerPreview(layer, 50, 30, 1.0f));
    // The pointer must still be null afterwards: the call does not create a layer in its place.
    EXPECT_FALSE(layer);
}

TEST(WorkspaceTest, ThumbnailBlendsPixelsOverTheCheckerboard)
{
    TestWorkspaceBase workspace;
    // A box of 9 gives a 10 by 10 image, which fits the limits unscaled, so thumbnail and layer
    // coordinates agree in this test.
    std::shared_ptr<Layer> layer = layerWithBox(0, 0, 9, 9);
    setPixel(*layer, 0, 0, {255, 0, 0, 255});
    setPixel(*layer, 5, 5, {100, 50, 0, 128});
    // Has colour but zero alpha. The expected 200 grey at (3, 0) shows that the hidden colour does
    // not leak into the result.
    setPixel(*layer, 3, 0, {10, 20, 30, 0});
    ASSERT_TRUE(workspace.generateLayerPreview(layer, 50, 30, 1.0f));
    ASSERT_EQ(layer->thumbnailImage()->width, 10);
    EXPECT_FLOAT_EQ(layer->thumbnailImagePixelRatio(), 1.0f);

    struct Row {
        int x, y;
        std::array<uint8_t, 4> rgba;
    };
    // For (5, 5), red is (100 x 128 >> 8) + 126 = 50 + 126 = 176. The backdrop is light where the
    // cell column and row add up to an even number: x = 3 gives (3 + 1) / 4 = 1, so (3, 0) is
    // dark, while (3, 3) is light again.
    const Row rows[] = {
        // Opaque: c x 255 >> 8.
        {0, 0, {254, 0, 0, 255}},
        // Half covered on the light backdrop: (c x 128 >> 8) + (127 x 255 >> 8).
        {5, 5, {176, 151, 126, 255}},
        // Transparent pixels take the backdrop: cells of 4 counted from x + 1.
        {3, 0, {200, 200, 200, 255}},
        {2, 0, {255, 255, 255, 255}},
        {3, 3, {255, 255, 255, 255}},
        {9, 9, {255, 255, 255, 255}},
        {4, 1, {200, 200, 200, 255}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(thumbPixel(*layer, r.x, r.y), r.rgba) << r.x << "," << r.y;
}

TEST(WorkspaceTest, CheckerCellGrowsWithThePixelRatio)
{
    TestWorkspaceBase workspace;
    std::shared_ptr<Layer> layer = layerWithBox(0, 0, 15, 15);
    ASSERT_TRUE(workspace.generateLayerPreview(layer, 50, 30, 2.0f));
    EXPECT_FLOAT_EQ(layer->thumbnailImagePixelRatio(), 2.0f);
    struct Row {
        int x, y;
        uint8_t grey;
    };
    // At ratio 2 the cells are 8 pixels wide, again counted from x + 1. So (3, 0), dark at ratio
    // 1, is light here, and the first dark column is 7. For (8, 15) the cell is 9 / 8 = 1 across
    // and 16 / 8 = 2 down, an odd sum, hence 200.
    const Row rows[] = {{3, 0, 255}, {6, 6, 255}, {7, 0, 200}, {0, 7, 200}, {7, 7, 255}, {15, 0, 255}, {8, 15, 200}};
    for (const Row& r : rows)
        EXPECT_EQ(thumbPixel(*layer, r.x, r.y)[0], r.grey) << r.x << "," << r.y;
}

TEST(WorkspaceTest, ThumbnailSamplesFromTheBoxCornerAcrossTiles)
{
    TestWorkspaceBase workspace;
    // The box starts in the second tile column and row.
    std::shared_ptr<Layer> layer = layerWithBox(130.0f, 126.5f, 3, 3);
    // Thumbnail pixel (0, 0) comes from layer pixel (130, 126), so the box's top of 126.5 is
    // rounded down. Pixel (1, 2) then comes from (131, 128).
    setPixel(*layer, 130, 126, {0, 0, 255, 255});
    setPixel(*layer, 131, 128, {0, 255, 0, 255});
    ASSERT_TRUE(workspace.generateLayerPreview(layer, 50, 30, 1.0f));
    ASSERT_EQ(layer->thumbnailImage()->width, 4);
    ASSERT_EQ(layer->thumbnailImage()->height, 4);
    EXPECT_EQ(thumbPixel(*layer, 0, 0), (std::array<uint8_t, 4>{0, 0, 254, 255}));
    EXPECT_EQ(thumbPixel(*layer, 1, 2), (std::array<uint8_t, 4>{0, 254, 0, 255}));
}

TEST(WorkspaceTest, LayersPaletteThumbnailUsesItsBox)
{
    TestWorkspaceBase workspace;
    std::shared_ptr<Layer> layer = layerWithBox(0, 0, 1000, 100);
    // The overload without limits gives the same 50 by 5 as the 50 by 30 box in the size table
    // above.
    EXPECT_TRUE(workspace.generateLayerPreview(layer));
    ASSERT_TRUE(layer->thumbnailImage());
    EXPECT_EQ(layer->thumbnailImage()->width, 50);
    EXPECT_EQ(layer->thumbnailImage()->height, 5);
    ASSERT_EQ(workspace.layerPreviews.size(), 1u);
}

TEST(WorkspaceTest, StageModelFileResolvesOnlyWithAProject)
{
    // The override is global state, so it is cleared at the end of the test to keep it from
    // reaching later ones.
    MacUtils::setResourcePathOverride("/opt/quarvel-test/Resources");
    TestApplication app;
    TestWorkspaceBase workspace;
    app.setWorkspace(&workspace);
    auto model = std::make_shared<StageEntryModel>("Box");
    model->referenceLibrary = "primitive";
    model->referenceFilename = "Shapes/Box.zqe";
    app.testPreferences().setAssetsUseAlembic(false);

    // A marker text that shows whether the call wrote to its output arguments.
    std::string libraryPath = "untouched";
    std::string fullPath = "untouched";
    workspace.getStageEntryModelReferenceFilePath(model, libraryPath, fullPath);
    EXPECT_EQ(libraryPath, "untouched");
    EXPECT_EQ(fullPath, "untouched");

    Project project(1920, 1080);
    app.setProjectPanelManager(new TestPanelManager(&project), true);
    workspace.getStageEntryModelReferenceFilePath(nullptr, libraryPath, fullPath);
    EXPECT_EQ(fullPath, "untouched");
    // With a project and a model, the library name selects a folder under the resource path, and
    // the model's filename is appended to it for the full path.
    workspace.getStageEntryModelReferenceFilePath(model, libraryPath, fullPath);
    EXPECT_EQ(libraryPath, "/opt/quarvel-test/Resources/Tools/PrimitiveAssetLibrary/");
    EXPECT_EQ(fullPath, "/opt/quarvel-test/Resources/Tools/PrimitiveAssetLibrary/Shapes/Box.zqe");
    // The panel manager was given a pointer to the local project, which is destroyed before app
    // because it was declared later. Detaching the manager here keeps app from holding on to it
    // past that point.
    app.setProjectPanelManager(nullptr, true);
    MacUtils::setResourcePathOverride(std::string());
}

} // namespace WorkspaceTestCases
