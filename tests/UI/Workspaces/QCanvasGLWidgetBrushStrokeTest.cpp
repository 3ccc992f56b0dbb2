// Brush strokes through the canvas view's own mouse handlers: a brush with
// stabilisation hands on at most one move per interval, and a stroke whose
// moves all arrive at once (the main thread was busy) must still end where
// the pointer was released.
#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "Core/BrushPreset.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "UI/Workspaces/QCanvasGLWidget.h"

#include <QTest>

namespace QCanvasGLWidgetBrushStrokeTestCases {

namespace {

int alphaAt(const Layer& layer, int x, int y) {
    const uint8_t* p = layer.getPixel(x, y);
    return p ? p[3] : 0;
}

class BurstStroke : public CanvasViewFixture {
protected:
    // Drags from canvas (20, 120) to (230, 120) with a stabilised brush for
    // the tool; false (and a skip reason) without a view.
    bool strokeInOneBurst(CanvasToolMode tool) {
        panel = addPanel("P1", {layer});
        if (!showView())
            return false;
        int dx = 0, dy = 0;
        viewAtZoomOne(dx, dy);
        gl->updateGL();

        auto preset = std::make_shared<BrushPreset>("Steady");
        preset->setRadius(6.0f);
        preset->setSpacing(0.1f);
        preset->setFlow(1.0f);
        preset->setOpacity(1.0f);
        preset->setSmoothing(true);
        // Longer than the whole drag takes: every move after the press comes
        // too soon, as when a busy main thread handles a burst of them.
        preset->setStabilisation(60000);
        CanvasToolsSettings& tools = *application->canvasToolsSettings();
        tools.setPaintBrush(preset);
        tools.setEraseBrush(preset);
        tools.setPaintBrushMode(CanvasToolBrushFreeform);
        tools.setEraseBrushMode(CanvasToolBrushFreeform);
        tools.setCurrentTool(tool);

        const auto at = [&](int x, int y) { return QPoint(x + dx, y + dy); };
        // A move before the press lets the view take the brush's interval.
        QTest::mouseMove(gl, at(20, 120));
        EXPECT_EQ(gl->minInterval(), 60000);
        QTest::mousePress(gl, Qt::LeftButton, {}, at(20, 120));
        for (int x = 30; x <= 230; x += 10)
            QTest::mouseMove(gl, at(x, 120));
        QTest::mouseRelease(gl, Qt::LeftButton, {}, at(230, 120));
        return true;
    }

    std::shared_ptr<Layer> layer;
    std::shared_ptr<Panel> panel;
};

} // namespace

TEST_F(BurstStroke, BrushStrokeReachesTheRelease) {
    layer = std::make_shared<Layer>("Ink", LayerType::Bitmap);
    if (!strokeInOneBurst(CanvasToolPaint))
        GTEST_SKIP() << skipReason;
    EXPECT_GT(alphaAt(*layer, 20, 120), 200);
    EXPECT_GT(alphaAt(*layer, 125, 120), 200) << "the stroke stopped at the press";
    EXPECT_GT(alphaAt(*layer, 215, 120), 200) << "the stroke stopped short of the release";
    EXPECT_EQ(alphaAt(*layer, 125, 140), 0) << "paint beyond the brush's radius";
}

TEST_F(BurstStroke, EraserStrokeReachesTheRelease) {
    // Paint to take away: a band across the canvas.
    layer = filledLayer("Ink", 0, 100, 256, 140, 20, 20, 20, 255);
    if (!strokeInOneBurst(CanvasToolEraser))
        GTEST_SKIP() << skipReason;
    EXPECT_LT(alphaAt(*layer, 20, 120), 55);
    EXPECT_LT(alphaAt(*layer, 125, 120), 55) << "the erasing stopped at the press";
    EXPECT_LT(alphaAt(*layer, 215, 120), 55) << "the erasing stopped short of the release";
    EXPECT_EQ(alphaAt(*layer, 125, 102), 255) << "the eraser reached beyond its radius";
}

} // namespace QCanvasGLWidgetBrushStrokeTestCases
