/*
 * Checks how a Panel keeps its canvas, stage, preview image and thumbnails in step through
 * setters, resizing, copying, closing and loading. Panels are built in memory, and the load tests
 * work with an empty or nonexistent path, so loading is seen in its failure and make-new paths.
 * Small helpers supply the input: a grey ramp JPEG stands in for a preview, and painted squares
 * show where pixels end up after scaling. Thumbnail tests compare shared pointers, because getting
 * the same object back is what shows a cache hit. The last test runs loads and closes on a second
 * thread while the first one reads the flags.
 */
#include "Core/Panel.h"

#include "Core/AssetsDirectory.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/ProjectDefaults.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <type_traits>

namespace PanelTestCases {

namespace {

// A width x height JPEG preview of a horizontal grey ramp.
std::shared_ptr<SimpleImage> jpegPreview(int width, int height) {
    SimpleImage raw(width, height, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = raw.data + (size_t(y) * width + x) * 4;
            // The divisor is width - 1, so the last column reaches full white: at width 400, x = 0
            // gives 0, x = 200 gives 127 and x = 399 gives 255. A width of 1 would divide by zero;
            // callers pass 8 or more.
            p[0] = p[1] = p[2] = static_cast<unsigned char>(x * 255 / (width - 1));
            p[3] = 255;
        }
    }
    std::shared_ptr<SimpleImage> jpeg = raw.compressJPEG(90);
    // EXPECT rather than ASSERT: a fatal gtest assertion can only be used in a function returning
    // void, and this one returns the image.
    EXPECT_NE(jpeg, nullptr);
    return jpeg;
}

// Fills the half-open square from..to on both axes with opaque black, so 32, 64 paints pixels 32
// to 63. The pixels are written straight through the pointer, and the bounding box is brought up
// to date once, after the last of them.
void paintSquare(Layer& layer, int from, int to) {
    for (int y = from; y < to; ++y) {
        for (int x = from; x < to; ++x) {
            uint8_t* p = layer.getPixel(x, y, true, true);
            p[0] = p[1] = p[2] = 0;
            p[3] = 255;
        }
    }
    layer.generateBoundingBox();
}

// A null pixel counts as alpha 0, so a place where the layer has no pixel data reads as
// transparent and can be compared like any other.
int alphaAt(const Layer& layer, int x, int y) {
    const uint8_t* p = layer.getPixel(x, y);
    return p ? p[3] : 0;
}

// 38 is the 36 characters of a hyphenated uuid plus two braces. The size is tested first, which
// keeps front() and back() from being called on an empty string. The characters between the braces
// are not checked.
bool isBracedUuid(const std::string& uuid) { return uuid.size() == 38 && uuid.front() == '{' && uuid.back() == '}'; }

} // namespace

TEST(Panel, EmptyShellHoldsNothingAndNeverLoads) {
    Panel panel;
    EXPECT_TRUE(panel.uuid().empty());
    EXPECT_TRUE(panel.name().empty());
    EXPECT_FALSE(panel.canvasLoaded());
    // needCanvas is not the opposite of canvasLoaded: here it is true with nothing loaded, while
    // after closeCanvas both are false.
    EXPECT_TRUE(panel.needCanvas());
    EXPECT_TRUE(panel.needStage());
    EXPECT_EQ(panel.canvas(true), nullptr);
    EXPECT_EQ(panel.stage(true), nullptr);
    EXPECT_FALSE(panel.canvasLoading());
    EXPECT_FALSE(panel.canvasLoadFailed());
    EXPECT_FALSE(panel.stageLoadFailed());
    EXPECT_TRUE(panel.changedSinceSave());
    EXPECT_FALSE(panel.stagePreviewChanged());
    EXPECT_FALSE(panel.canvasPreviewChanged());
    EXPECT_EQ(panel.canvasWidth(), 0);
    EXPECT_EQ(panel.previewImageVersion(), 0);
    EXPECT_EQ(panel.stageCameraFocalLength(), 0.0f);
    EXPECT_EQ(panel.previewImageCompressed(), nullptr);
}

// Covers two ways to build a filled panel: canvas size left to the defaults, or given outright.
// Either way the size the panel reports must equal the size of the canvas it owns.
TEST(Panel, NamedPanelHasItsOwnCanvasAndStage) {
    auto defaults = std::make_shared<ProjectDefaults>(nullptr);
    Panel panel("A", defaults);
    EXPECT_EQ(panel.name(), "A");
    EXPECT_TRUE(isBracedUuid(panel.uuid()));
    EXPECT_TRUE(panel.canvasLoaded());
    EXPECT_TRUE(panel.stageLoaded());
    EXPECT_TRUE(panel.changedSinceSave());
    EXPECT_EQ(panel.stageCameraFocalLength(), 0.0f);
    EXPECT_EQ(panel.canvasWidth(), panel.canvas()->width());

    Panel sized("B", 320, 200, nullptr);
    EXPECT_EQ(sized.canvasWidth(), 320);
    EXPECT_EQ(sized.canvasHeight(), 200);
    EXPECT_EQ(sized.canvas()->width(), 320);
    EXPECT_NE(sized.uuid(), panel.uuid());
}

TEST(Panel, SettersMarkAsTheirTableSays) {
    Panel panel("A", 16, 16, nullptr);
    // Each setter gets a value that differs from the current one, so the test says nothing about
    // setting an equal value again.
    const std::function<void()> marking[] = {
        [&] { panel.setName("B"); },          [&] { panel.setActionText("run"); },
        [&] { panel.setDialogueText("hi"); }, [&] { panel.setCameraText("pan"); },
        [&] { panel.setNotesText("n"); },     [&] { panel.setStageCameraFocalLength(50.0f); },
        [&] { panel.generateNewUuid(); },
    };
    for (const auto& set : marking) {
        // Cleared before every call; otherwise the mark left by the previous setter would let the
        // next one pass without marking anything.
        panel.setChangedSinceSave(false);
        set();
        EXPECT_TRUE(panel.changedSinceSave());
    }
    const std::string before = panel.uuid();
    panel.generateNewUuid();
    EXPECT_NE(panel.uuid(), before);
    EXPECT_TRUE(isBracedUuid(panel.uuid()));

    // The other half of the table: these calls change the panel but must leave the flag clear.
    // Note the pair generateNewUuid, which marks, and setUuid, which does not.
    panel.setChangedSinceSave(false);
    panel.setUuid("{x}");
    panel.setCurrentFilePath("/tmp/p.zqn");
    panel.setPreviewImageCompressed(jpegPreview(8, 8));
    panel.setStagePreviewChanged(true);
    panel.setCanvasPreviewChanged(true);
    panel.setCanvasSize(32, 32);
    EXPECT_FALSE(panel.changedSinceSave());
    EXPECT_EQ(panel.uuid(), "{x}");
    EXPECT_EQ(panel.dialogueText(), "hi");
    EXPECT_EQ(panel.stageCameraFocalLength(), 50.0f);
}

TEST(Panel, NewPreviewCountsAndEmptiesTheThumbnails) {
    Panel panel;
    panel.setPreviewImageCompressed(jpegPreview(400, 300));
    ASSERT_NE(panel.thumbnailRawImageWithWidth(200, PanelThumbnailTypeOrganiser, true), nullptr);
    ASSERT_NE(panel.thumbnailRawImageWithWidth(100, PanelThumbnailTypeTimeline, true), nullptr);
    // The second preview has the same size as the first, so the thumbnails asked for below would
    // still match by size. They must go because the picture was replaced, not because the
    // dimensions changed.
    panel.setPreviewImageCompressed(jpegPreview(400, 300));
    EXPECT_EQ(panel.previewImageVersion(), 2);
    // With create false the call only looks in the cache, so null means that the entry is gone.
    EXPECT_EQ(panel.thumbnailRawImageWithWidth(200, PanelThumbnailTypeOrganiser, false), nullptr);
    EXPECT_EQ(panel.thumbnailRawImageWithWidth(100, PanelThumbnailTypeTimeline, false), nullptr);
}

TEST(Panel, ThumbnailsKeepTheAspectAndAreCachedPerKind) {
    Panel panel;
    panel.setPreviewImageCompressed(jpegPreview(400, 300));
    std::shared_ptr<SimpleImage> thumbnail = panel.thumbnailRawImageWithWidth(200, PanelThumbnailTypeOrganiser, true);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->width, 200);
    // The height follows from the preview's aspect: 200 * 300 / 400 = 150. The size is in bytes,
    // four per pixel.
    EXPECT_EQ(thumbnail->height, 150);
    EXPECT_EQ(thumbnail->size, 200u * 150 * 4);
    EXPECT_EQ(panel.thumbnailRawImageWithWidth(200, PanelThumbnailTypeOrganiser, true), thumbnail);
    // Asking by height 150 works out to 200 x 150 again and finds the image made by width: the
    // cache matches on the resulting size, whichever call asks.
    EXPECT_EQ(panel.thumbnailRawImageWithHeight(150, PanelThumbnailTypeOrganiser, false), thumbnail);

    // Kind 3 is never cached and leaves the others alone.
    std::shared_ptr<SimpleImage> once = panel.thumbnailRawImage(40, 30, PanelThumbnailTypeUncached, true);
    ASSERT_NE(once, nullptr);
    // The variable once keeps the first image alive, so a new one cannot reuse its address and the
    // pointer comparison is reliable.
    EXPECT_NE(panel.thumbnailRawImage(40, 30, PanelThumbnailTypeUncached, true), once);
    EXPECT_EQ(panel.thumbnailRawImage(40, 30, PanelThumbnailTypeUncached, false), nullptr);
    EXPECT_EQ(panel.thumbnailRawImageWithWidth(200, PanelThumbnailTypeOrganiser, false), thumbnail);

    // A mismatching call without create empties that kind only.
    std::shared_ptr<SimpleImage> timeline = panel.thumbnailRawImageWithHeight(60, PanelThumbnailTypeTimeline, true);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->width, 80);
    // Width 100 does not match the cached 200, so the call returns null and also drops the cached
    // image. That is why the next line, which would have hit before, finds nothing, while the
    // timeline image survives.
    EXPECT_EQ(panel.thumbnailRawImageWithWidth(100, PanelThumbnailTypeOrganiser, false), nullptr);
    EXPECT_EQ(panel.thumbnailRawImageWithWidth(200, PanelThumbnailTypeOrganiser, false), nullptr);
    EXPECT_EQ(panel.thumbnailRawImageWithHeight(60, PanelThumbnailTypeTimeline, false), timeline);
}

TEST(Panel, WithoutPreviewEveryThumbnailIsNullAndTargetsStay) {
    Panel panel;
    // Runs through all the kinds used in these tests, the uncached one included, since casting 0
    // to 3 reaches each of them.
    for (int type = 0; type <= 3; ++type) {
        const auto kind = static_cast<PanelThumbnailType>(type);
        EXPECT_EQ(panel.thumbnailRawImage(20, 10, kind, true), nullptr);
        EXPECT_EQ(panel.thumbnailRawImageWithWidth(20, kind, true), nullptr);
        EXPECT_EQ(panel.thumbnailRawImageWithHeight(20, kind, true), nullptr);
    }
    EXPECT_EQ(panel.previewImageDecompressed(), nullptr);
    auto target = std::make_shared<SimpleImage>(2, 2, 4);
    // The buffer address is kept to show that the target still owns the same pixels, not merely an
    // image of equal size.
    const unsigned char* bytes = target->data;
    panel.thumbnailRawImage(target, 20, 10);
    panel.thumbnailRawImageWithWidth(target, 20);
    panel.thumbnailRawImageWithHeight(target, 20);
    EXPECT_EQ(target->data, bytes);
    EXPECT_EQ(target->width, 2);
}

TEST(Panel, TargetThumbnailTakesTheNewPicture) {
    Panel panel;
    panel.setPreviewImageCompressed(jpegPreview(400, 300));
    std::shared_ptr<SimpleImage> decoded = panel.previewImageDecompressed();
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width, 400);
    EXPECT_EQ(decoded->size, 400u * 300 * 4);
    auto target = std::make_shared<SimpleImage>(2, 2, 4);
    // The target starts as 2 x 2 and is resized in place: height 30 gives width 30 * 400 / 300 =
    // 40.
    panel.thumbnailRawImageWithHeight(target, 30);
    EXPECT_EQ(target->width, 40);
    EXPECT_EQ(target->height, 30);
    // Fatal on mismatch, because the comparison below reads byte 156, the first byte of the last
    // pixel in the top row, which a smaller buffer would not have.
    ASSERT_EQ(target->size, 40u * 30 * 4);
    // The ramp runs dark to light from left to right.
    EXPECT_LT(target->data[0], target->data[(40 - 1) * 4]);
}

TEST(Panel, CanvasSizeChangesOnlyWhenItDiffers) {
    Panel panel("A", 64, 48, nullptr);
    Canvas* canvas = panel.canvas();
    panel.setCanvasSize(64, 48);
    EXPECT_EQ(panel.canvas(), canvas);
    panel.setCanvasSize(100, 50);
    EXPECT_EQ(panel.canvasWidth(), 100);
    EXPECT_EQ(panel.canvasHeight(), 50);
    // Read through the pointer taken before the change: the existing canvas is resized and not
    // replaced, so callers holding it see the new size.
    EXPECT_EQ(canvas->width(), 100);
    EXPECT_EQ(canvas->height(), 50);
}

TEST(Panel, ImageSizeScalesEveryLayerAndTheQuickMask) {
    Panel panel("A", 256, 256, nullptr);
    Canvas* canvas = panel.canvas();
    std::shared_ptr<Layer> layer = canvas->getLayerViaLabel("Layer 1");
    ASSERT_NE(layer, nullptr);
    paintSquare(*layer, 32, 64);
    auto mask = std::make_shared<Layer>("Mask", LayerType::Bitmap);
    paintSquare(*mask, 16, 32);
    canvas->setQuickMaskLayer(mask);

    // Doubles both sides, so pixel coordinates double too. Unlike setCanvasSize, this scales the
    // picture along with the canvas.
    panel.setImageSize(512, 512);
    EXPECT_EQ(panel.canvasWidth(), 512);
    EXPECT_EQ(canvas->width(), 512);
    EXPECT_EQ(canvas->height(), 512);
    // The square 32..64 now covers 64..128, the mask's 16..32 covers 32..64.
    EXPECT_EQ(alphaAt(*layer, 96, 96), 255);
    EXPECT_EQ(alphaAt(*layer, 120, 70), 255);
    // (40, 40) lay inside the old square but lies outside the new one. Checking it shows that the
    // old pixels moved and were not just painted over; (140, 140) does the same for the far edge
    // at 128.
    EXPECT_EQ(alphaAt(*layer, 40, 40), 0);
    EXPECT_EQ(alphaAt(*layer, 140, 140), 0);
    // Fetched from the canvas again, so the check holds whether the mask was scaled in place or
    // exchanged. The layer above is read through its old pointer and so has to be scaled in place.
    std::shared_ptr<Layer> scaledMask = canvas->getQuickMaskLayer();
    EXPECT_EQ(alphaAt(*scaledMask, 48, 48), 255);
    EXPECT_EQ(alphaAt(*scaledMask, 20, 20), 0);
}

// A plain copy would share the data record and free the canvas and stage
// twice; copies go through Panel(source, keepUuid) only.
static_assert(!std::is_copy_constructible_v<Panel>);
static_assert(!std::is_copy_assignable_v<Panel>);
static_assert(std::is_constructible_v<Panel, const Panel&, bool>);

TEST(Panel, CopyHasItsOwnCanvasStageAndPreview) {
    Panel source("A", 64, 32, nullptr);
    source.setActionText("act");
    source.setDialogueText("dia");
    source.setCameraText("cam");
    source.setNotesText("not");
    source.setStageCameraFocalLength(42.0f);
    source.setCurrentFilePath("/tmp/source.zqn");
    source.setPreviewImageCompressed(jpegPreview(40, 30));
    // Fills the source's cache before the copy is made; without this, the empty cache seen in the
    // copy below would prove nothing.
    ASSERT_NE(source.thumbnailRawImageWithWidth(20, PanelThumbnailTypeOrganiser, true), nullptr);
    auto library = std::make_shared<AssetsDirectory>();
    source.stageUsedexternalAssetsFilePaths().push_back(library);

    Panel copy(source, false);
    EXPECT_TRUE(isBracedUuid(copy.uuid()));
    EXPECT_NE(copy.uuid(), source.uuid());
    EXPECT_EQ(copy.name(), "A");
    EXPECT_EQ(copy.actionText(), "act");
    EXPECT_EQ(copy.dialogueText(), "dia");
    EXPECT_EQ(copy.cameraText(), "cam");
    EXPECT_EQ(copy.notesText(), "not");
    EXPECT_EQ(copy.currentFilePath(), "/tmp/source.zqn");
    EXPECT_EQ(copy.stageCameraFocalLength(), 42.0f);
    EXPECT_FALSE(copy.canvasLoading());
    EXPECT_FALSE(copy.stageLoading());
    ASSERT_TRUE(copy.canvasLoaded());
    ASSERT_TRUE(copy.stageLoaded());
    EXPECT_NE(copy.canvas(), source.canvas());
    EXPECT_NE(copy.stage(), source.stage());
    EXPECT_EQ(copy.canvasWidth(), 64);
    EXPECT_EQ(copy.canvas()->layerCount(), source.canvas()->layerCount());
    // The counter starts again at 0 although the source stands at 1: the copied preview does not
    // count as a new one.
    EXPECT_EQ(copy.previewImageVersion(), 0);
    ASSERT_NE(copy.previewImageCompressed(), nullptr);
    // A different object of equal size: the preview is duplicated, so neither panel holds the
    // other's image.
    EXPECT_NE(copy.previewImageCompressed(), source.previewImageCompressed());
    EXPECT_EQ(copy.previewImageCompressed()->size, source.previewImageCompressed()->size);
    EXPECT_EQ(copy.thumbnailRawImageWithWidth(20, PanelThumbnailTypeOrganiser, false), nullptr);
    ASSERT_EQ(copy.stageUsedexternalAssetsFilePaths().size(), 1u);
    // Asset libraries are the exception: the list is copied, but its entries point to the same
    // shared objects.
    EXPECT_EQ(copy.stageUsedexternalAssetsFilePaths()[0], library);

    Panel same(source, true);
    EXPECT_EQ(same.uuid(), source.uuid());
}

TEST(Panel, ClosedCanvasKeepsItsSizeAndFailsToLoadWithoutAFile) {
    Panel panel("A", 64, 32, nullptr);
    panel.closeCanvas();
    EXPECT_FALSE(panel.canvasLoaded());
    EXPECT_FALSE(panel.needCanvas());
    EXPECT_EQ(panel.canvas(), nullptr);
    // The panel remembers the size itself, so it can be asked while no canvas exists.
    EXPECT_EQ(panel.canvasWidth(), 64);
    std::string errors;
    EXPECT_FALSE(panel.loadCanvas(errors));
    EXPECT_EQ(errors, "Panel File does not exist \"\".\n");
    EXPECT_TRUE(panel.canvasLoadFailed());
    EXPECT_FALSE(panel.canvasLoading());
    EXPECT_FALSE(panel.loadCanvas());

    // A missing file fails; a stage without a stored block is made new.
    panel.setCurrentFilePath("/nonexistent/panel.zqn");
    // Emptied so that the exact comparison below sees only the message of the second attempt.
    errors.clear();
    EXPECT_FALSE(panel.loadCanvas(errors));
    EXPECT_EQ(errors, "Panel File does not exist \"/nonexistent/panel.zqn\".\n");
    panel.closeStage();
    EXPECT_FALSE(panel.stageLoaded());
    EXPECT_TRUE(panel.loadStage());
    EXPECT_TRUE(panel.stageLoaded());
    EXPECT_FALSE(panel.stageLoadFailed());
}

TEST(Panel, MemSizeAddsPreviewTextsCanvasAndLibraries) {
    Panel shell;
    const size_t base = sizeof(Panel) + sizeof(PanelData);
    EXPECT_EQ(shell.memSize(), base);
    shell.setName("abc");
    shell.setNotesText("12345");
    shell.setCurrentFilePath("/p");
    std::shared_ptr<SimpleImage> preview = jpegPreview(16, 16);
    shell.setPreviewImageCompressed(preview);
    auto library = std::make_shared<AssetsDirectory>();
    shell.stageUsedexternalAssetsFilePaths().push_back(library);
    // The texts count by length: 3 for the name, 5 for the notes and 2 for the path. The preview
    // adds its own memSize and the one listed library adds 120.
    EXPECT_EQ(shell.memSize(), base + 3 + 5 + 2 + preview->memSize() + 120);
    std::shared_ptr<SimpleImage> thumbnail = shell.thumbnailRawImage(4, 4, PanelThumbnailTypeDrag, true);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(shell.memSize(), base + 3 + 5 + 2 + preview->memSize() + 120 + thumbnail->memSize());

    Panel panel("", 64, 64, nullptr);
    // The uuid text would count as well, so it is blanked, which leaves only the fixed part and
    // the canvas. The sum has no term for the stage.
    panel.setUuid("");
    EXPECT_EQ(panel.memSize(), base + panel.canvas()->memSize());
}

TEST(Panel, FlagsReadWhileAWorkerLoadsAndCloses) {
    Panel panel("A", 32, 32, nullptr);
    panel.setPreviewImageCompressed(jpegPreview(32, 32));
    std::thread worker([&panel] {
        for (int i = 0; i < 50; ++i) {
            panel.closeCanvas();
            std::string errors;
            // Fails in every round, since the panel has no file path. The stage load below
            // succeeds by making a new stage, which is why the final checks expect a failed canvas
            // and a loaded stage.
            panel.loadCanvas(errors);
            panel.closeStage();
            panel.loadStage(errors);
            panel.thumbnailRawImage(8, 8, PanelThumbnailTypeTimeline, true);
        }
    });
    int seen = 0;
    for (int i = 0; i < 2000; ++i) {
        seen += panel.needCanvas() + panel.canvasLoading() + panel.canvasLoadFailed() + panel.needStage() +
                panel.stageLoading() + panel.stageLoadFailed();
        // Every hundredth round, 20 times in all, the preview is replaced while the worker may be
        // making a thumbnail from it.
        if (i % 100 == 0)
            panel.setPreviewImageCompressed(jpegPreview(16, 16));
    }
    // Has to come before the final checks, which need the worker's last state, and before panel
    // goes out of scope, since the worker holds a reference to it.
    worker.join();
    EXPECT_GE(seen, 0);
    EXPECT_TRUE(panel.canvasLoadFailed());
    EXPECT_TRUE(panel.stageLoaded());
    EXPECT_FALSE(panel.canvasLoading());
    EXPECT_FALSE(panel.stageLoading());
}

} // namespace PanelTestCases
