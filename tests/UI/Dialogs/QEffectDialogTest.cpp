// The effect dialogs: their value pairs, and the live preview drawn in a
// real canvas view, read back from GL.

#include "UI/Dialogs/QEffectDialogs.h"

#include "Commands/Canvas/EffectCommands.h"
#include "Core/Tile.h"
#include "UI/Dialogs/QEffectThread.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"
#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <vector>

namespace QEffectDialogTestCases {

namespace {

// Checks the effect dialogs at three levels: their paired spin boxes and sliders, the live preview
// in a real canvas view, and the final command. A preview test fills a layer, shows its panel,
// hands the view to the dialog with setPreviewView() and then ticks the preview box. From there a
// thread works while the test pumps events and reads painted pixels until they change. The preview
// must leave the document's own layer alone, and its replacement layers must be gone once the
// dialog closes.
template <typename T>
T* child(QObject& dialog, const char* name) {
    T* found = dialog.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Processes events until done() or the generous limit; false on the limit.
template <typename Done>
bool waitFor(Done done, int limitMs = 60000) {
    // Events are pumped in slices of up to 5 ms, so timers and queued calls from the preview
    // thread still run while the test waits. done() is asked before the clock, so a condition that
    // already holds succeeds without processing an event.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

TEST(QEffectDialogs, PairsMoveTogetherFromTheirStartValuesWithThePreviewOff) {
    QEffectGaussianBlurDialog gaussian(nullptr);
    auto* radius = child<QDoubleSpinBox>(gaussian, "radiusDoubleSpinBox");
    auto* radiusSlider = child<QSlider>(gaussian, "radiusHorizontalSlider");
    EXPECT_FALSE(child<QCheckBox>(gaussian, "livePreviewCheckBox")->isChecked());
    EXPECT_DOUBLE_EQ(radius->value(), 20.0);
    EXPECT_EQ(radiusSlider->value(), 20);
    // The slider holds whole numbers, so 150.5 shows as 150, while radius() keeps the fraction
    // from the spin box.
    radius->setValue(150.5);
    EXPECT_EQ(radiusSlider->value(), 150);
    EXPECT_FLOAT_EQ(gaussian.radius(), 150.5f);
    // The slider reaches 0; the spin box stops at its minimum.
    radiusSlider->setValue(0);
    EXPECT_DOUBLE_EQ(radius->value(), 0.1);
    // Nothing previews while the box is unticked.
    EXPECT_EQ(gaussian.previewThread(), nullptr);

    QEffectRadialBlurDialog radial(nullptr);
    child<QSlider>(radial, "rotationHorizontalSlider")->setValue(-90);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(radial, "rotationDoubleSpinBox")->value(), -90.0);
    // The fraction is cut towards zero: -0.5 gives 0, not -1.
    child<QDoubleSpinBox>(radial, "zoomDoubleSpinBox")->setValue(-0.5);
    EXPECT_EQ(child<QSlider>(radial, "zoomHorizontalSlider")->value(), 0);

    QEffectHueSaturationDialog hue(nullptr);
    EXPECT_FLOAT_EQ(hue.saturation(), 100.0f);
    EXPECT_EQ(child<QSlider>(hue, "saturationHorizontalSlider")->value(), 100);
}

namespace {

// Holds one panel with one layer, shown at zoom one, and reads single pixels back from the painted
// frame. setUpPanel() has to succeed first, as it sets the offsets that pixelAt() adds.
class EffectPreview : public CanvasViewFixture {
protected:
    std::shared_ptr<Layer> layer;
    std::shared_ptr<Panel> panel;
    // Where canvas pixel (0, 0) lies in the view; filled in by viewAtZoomOne().
    int dx = 0, dy = 0;

    // False means that no view could be shown; the macro below then skips the test with the
    // fixture's reason.
    bool setUpPanel(std::shared_ptr<Layer> ink, int size) {
        layer = std::move(ink);
        panel = addPanel("P1", {layer}, size, size);
        if (!showView())
            return false;
        viewAtZoomOne(dx, dy);
        return true;
    }
    // The view's pixel over canvas pixel (x, y).
    std::vector<int> pixelAt(const std::vector<uint8_t>& frame, int x, int y) {
        // The frame has four bytes a pixel, in rows as wide as the view. With dx = 10, dy = 5 and
        // a view 300 wide, canvas pixel (2, 1) is at (6 * 300 + 12) * 4 = 7248. Alpha is left out
        // of the result.
        const size_t i = (size_t(y + dy) * size_t(gl->viewWidth()) + size_t(x + dx)) * 4;
        return {frame[i], frame[i + 1], frame[i + 2]};
    }
    // Marks the tile textures and the renderer as stale before painting. paintAndRead() alone is
    // used where a test must see what the preview itself has queued.
    std::vector<uint8_t> fullFrame() {
        hub->generateGLCanvasTileTextures()->setNeedsRebuild();
        hub->canvasGLRenderer()->setNeedsRefresh();
        return paintAndRead();
    }
    // Allows a difference of 1 in each channel, for rounding on the way through GL.
    static bool near(const std::vector<int>& a, const std::vector<int>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > 1)
                return false;
        return true;
    }
};

// A macro, because GTEST_SKIP() returns from the function it stands in; inside a helper it would
// leave only the helper and the test would go on.
#define SET_UP_PANEL(layer, size)                                                                                      \
    do {                                                                                                               \
        if (!setUpPanel(layer, size))                                                                                  \
            GTEST_SKIP() << skipReason;                                                                                \
    } while (0)

} // namespace

TEST_F(EffectPreview, InvertOfAnOpaqueLayerReadsBackAsItsNegative) {
    SET_UP_PANEL(filledLayer("Ink", 0, 0, 256, 256, 10, 20, 30, 255), 256);
    ws->execAndAddUndoPoint(
        std::make_shared<EffectInvertCommand>(panel->uuid(), std::vector<std::string>{layer->uuid()}), "");
    // 255 - 10 = 245, 255 - 20 = 235 and 255 - 30 = 225.
    EXPECT_TRUE(near(pixelAt(fullFrame(), 100, 100), {245, 235, 225}));
}

TEST_F(EffectPreview, TheLivePreviewShowsAndEscapeLeavesTheLayerAsItWas) {
    // Half of the layer opaque, so that a blur changes the pixels at the edge.
    SET_UP_PANEL(filledLayer("Ink", 0, 0, 128, 256, 200, 40, 40, 255), 256);
    // Column 127 is the last opaque one, next to the empty half, so a blur is bound to change it.
    const std::vector<int> before = pixelAt(fullFrame(), 127, 100);
    QEffectGaussianBlurDialog dialog(nullptr);
    dialog.setPreviewView(hub.get());
    dialog.show();
    child<QCheckBox>(dialog, "livePreviewCheckBox")->setChecked(true);
    ASSERT_NE(dialog.previewThread(), nullptr);
    // The preview draws through the queued tiles, without a full rebuild.
    ASSERT_TRUE(waitFor([&] { return !near(pixelAt(paintAndRead(), 127, 100), before); }));
    // The document itself is untouched.
    EXPECT_EQ(std::as_const(*layer).getPixel(127, 100)[3], 255);
    EXPECT_EQ(std::as_const(*layer).getPixel(128, 100), nullptr);

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_TRUE(project->getTempReplaceLayers(panel->uuid(), true).empty());
    EXPECT_TRUE(near(pixelAt(paintAndRead(), 127, 100), before));
}

// The mask covers columns 0 to 63, so column 32 is selected and column 96 is not.
TEST_F(EffectPreview, UnderAQuickMaskThePreviewChangesOnlyTheSelectedPixels) {
    SET_UP_PANEL(filledLayer("Ink", 0, 0, 256, 256, 100, 100, 100, 255), 256);
    Canvas* canvas = panel->canvas();
    canvas->setQuickMaskLayer(filledLayer("Mask", 0, 0, 64, 256, 255, 255, 255, 255));
    canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
    const std::vector<uint8_t> frame = fullFrame();
    const std::vector<int> inside = pixelAt(frame, 32, 32);
    // In the same tile as the selected pixels, but not selected.
    const std::vector<int> outside = pixelAt(frame, 96, 32);
    QEffectBrightnessContrastDialog dialog(nullptr);
    dialog.setPreviewView(hub.get());
    dialog.show();
    child<QCheckBox>(dialog, "livePreviewCheckBox")->setChecked(true);
    child<QSlider>(dialog, "brightnessHorizontalSlider")->setValue(100);
    ASSERT_TRUE(waitFor([&] { return !near(pixelAt(paintAndRead(), 32, 32), inside); }));
    // The unselected pixel is judged only when the thread has ended; checked earlier, it could
    // pass merely because its part was not yet drawn.
    ASSERT_TRUE(waitFor([&] { return dialog.previewThread()->isFinished(); }));
    EXPECT_TRUE(near(pixelAt(paintAndRead(), 96, 32), outside));
    dialog.reject();
}

// A timer repaints the view while the slider restarts the preview 50 times, so drawing and
// blurring overlap. Afterwards the same blur is run on an untouched copy in a second panel, and
// the two layers must agree.
TEST_F(EffectPreview, DraggingTheBlurWhileTheViewRepaintsEndsLikeTheCommandAlone) {
    constexpr int kSize = 4096;
    auto ink = std::make_shared<Layer>("Ink", LayerType::Bitmap);
    ink->fillColorLayer(0, 0, kSize / 2, kSize, 30, 160, 220, 255);
    ink->fillColorLayer(kSize / 2, kSize / 4, kSize, kSize / 2, 250, 200, 10, 128);
    ink->generateBoundingBox();
    // Copied before any preview or command runs, so that it holds the plain ink.
    std::shared_ptr<Layer> reference = std::make_shared<Layer>(*ink, false, false);
    SET_UP_PANEL(ink, kSize);
    std::shared_ptr<Panel> alone = addPanel("Alone", {reference}, kSize, kSize);
    // Adding the second panel must not leave it as the current one, since the preview belongs to
    // the first.
    project->setCurrentPanelUuid(panel->uuid(), false, true);

    QEffectGaussianBlurDialog dialog(nullptr);
    dialog.setPreviewView(hub.get());
    dialog.show();
    int paints = 0;
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] {
        gl->updateGL();
        ++paints;
    });
    repaint.start(1);
    child<QCheckBox>(dialog, "livePreviewCheckBox")->setChecked(true);
    auto* slider = child<QSlider>(dialog, "radiusHorizontalSlider");
    for (int i = 0; i < 50; ++i) {
        // A QPointer turns null when the old thread object is deleted, so both ways of ending can
        // be tested without touching freed memory.
        QPointer<QThread> previous = dialog.previewThread();
        // The values run 1, 8, 15, 22, 29, 6 and so on within 1 to 30. Neighbours always differ,
        // so each step is a real change that the slider signals.
        slider->setValue(1 + (i * 7) % 30);
        // The preview before has ended, its tasks with it, before this one runs.
        EXPECT_TRUE(previous.isNull() || previous->isFinished()) << i;
        // At least one repaint has to fall between two slider moves, or the loop would not mix
        // painting with previews.
        const int seen = paints;
        ASSERT_TRUE(waitFor([&] { return paints > seen; }));
    }
    // The loop ends on 14, so this is one more change; 3 is also the radius given to the command
    // on the reference.
    slider->setValue(3);
    ASSERT_TRUE(waitFor([&] { return dialog.previewThread()->isFinished(); }));
    repaint.stop();
    dialog.accept();
    EXPECT_TRUE(project->getTempReplaceLayers(panel->uuid(), true).empty());

    const std::vector<std::string> list{layer->uuid()};
    ws->execAndAddUndoPoint(std::make_shared<EffectGaussianBlurCommand>(panel->uuid(), list, dialog.radius()), "");
    ws->execAndAddUndoPoint(
        std::make_shared<EffectGaussianBlurCommand>(alone->uuid(), std::vector<std::string>{reference->uuid()}, 3.0f),
        "");
    // Both layers are looked up by uuid after the commands, so that what is compared is what the
    // panels now hold.
    std::shared_ptr<Layer> blurred = panel->canvas()->getLayer(layer->uuid());
    std::shared_ptr<Layer> expected = alone->canvas()->getLayer(reference->uuid());
    ASSERT_TRUE(blurred && expected);
    int worst = 0;
    size_t tiles = 0;
    for (const auto& [key, tile] : expected->tiles()) {
        if (!tile || !tile->pixels)
            continue;
        std::shared_ptr<Tile> got = blurred->getTile(Tile::keyX(key), Tile::keyY(key));
        ASSERT_TRUE(got && got->pixels) << key;
        ++tiles;
        // Compares all four channels and keeps only the largest difference, which gives one result
        // in place of millions of checks.
        for (int i = 0; i < Tile::kSize * Tile::kSize * 4; ++i)
            worst = std::max(worst, std::abs(int(got->pixels[i]) - int(tile->pixels[i])));
    }
    // The opaque half and the band, at least.
    EXPECT_GE(tiles, size_t(16 * 32 + 16 * 8));
    EXPECT_LE(worst, 1);
}

} // namespace QEffectDialogTestCases
