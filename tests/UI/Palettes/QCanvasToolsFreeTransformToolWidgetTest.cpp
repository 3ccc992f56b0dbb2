// The free transform tool's option page: the folding sections and the page
// height (offscreen-safe), and the one-shot buttons driving the real canvas
// view of the workspace on the X display: turns, the typed-in transform
// checked on the layer's pixels, the refused zero scale and the on-complete
// options.

#include "ToolPalettesFixture.h"

#include "Commands/Canvas/SelectionMaskCommands.h"
#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "UI/Palettes/QCanvasToolsFreeTransformToolWidget.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"
#include "UI/Workspaces/QCanvasGLWidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdlib>

namespace QCanvasToolsFreeTransformToolWidgetTestCases {

namespace {

// Red and blue are far apart in the first and third channels, 220 against 10 and 10 against 200,
// so the tolerance of 1 in pixelIs() cannot mix them up.
constexpr uint8_t kRed[4] = {220, 20, 10, 255};
constexpr uint8_t kBlue[4] = {10, 30, 200, 255};

// The page alone is ready after SetUp; panel and layer stay null until showCanvas() has run. Tests
// about the page itself do without it, and those that check pixels begin with SHOW_CANVAS().
class QCanvasToolsFreeTransformToolWidgetTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        // Paint is chosen first so that the transform tool has a known tool before it, the one the
        // on-complete option must return to.
        tools->setCurrentTool(CanvasToolPaint);
        tools->setCurrentTool(CanvasToolTransform);
        palette = std::make_unique<QCanvasToolsPaletteWidget>(nullptr);
        app->addPaletteWidget(palette.get());
        palette->show();
        page = dynamic_cast<QCanvasToolsFreeTransformToolWidget*>(palette->page(CanvasToolTransform));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
    }
    void TearDown() override {
        // The palette, and page with it, goes before the base fixture it was built on.
        palette.reset();
        ToolPalettesFixture::TearDown();
    }

    // A 256 x 256 panel, current and loaded, whose one layer is a 40 x 20
    // block centred on (120, 120): red on its left half, blue on its right;
    // then the workspace's own canvas view. False without the X display.
    bool showCanvas() {
        // Under another platform, such as offscreen, nothing is built and the caller skips its
        // test.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return false;
        panel = std::make_shared<Panel>("Ink", 256, 256, project->defaults());
        project->panels().push_back(panel);
        Canvas* canvas = panel->canvas(true);
        layer = std::make_shared<Layer>("Block", LayerType::Bitmap);
        // Covers x 100 to 139 and y 110 to 129. The colours change at x 120, so a turn or a flip
        // can be read from where red and blue end up.
        for (int y = 110; y < 130; ++y)
            for (int x = 100; x < 140; ++x)
                std::copy_n(x < 120 ? kRed : kBlue, 4, layer->getPixel(x, y, true, true));
        layer->generateBoundingBox();
        std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
        // Placed at the front of the root group, after which the parent links and the layer order
        // are renewed, as the layer is then made current by its uuid.
        root->children().insert(root->children().begin(), layer);
        Layer::updateParents(root);
        canvas->updateLayersOrderFromHierarchy();
        canvas->setCurrentLayer(layer->uuid(), true);
        project->setCurrentPanelUuid(panel->uuid(), false, true);
        // The qualified name calls QWorkspaceWidget's own version, bypassing any override. The
        // panel must be current by now, as this is what brings up its view.
        workspace->QWorkspaceWidget::setViewportMode(ViewportModeCanvas);
        // The view is confirmed as well, so tests that pass SHOW_CANVAS() may use view() without a
        // null check.
        return QCanvasToolsFreeTransformToolWidget::activeCanvasWidget() != nullptr;
    }
    // Looked up anew on each call, and null while there is no canvas view.
    QCanvasGLWidget* view() const { return QCanvasToolsFreeTransformToolWidget::activeCanvasWidget(); }
    QToolButton* button(const char* name) { return child<QToolButton>(page, name); }
    std::string newestLabel() {
        std::string label;
        if (!workspace->undoQueue().empty())
            workspace->undoQueue().back()->label(label);
        return label;
    }
    // Whether the pixel at (x, y) of the layer as the canvas now holds it
    // (undo puts back a copy) is within 1 per channel of want.
    ::testing::AssertionResult pixelIs(int x, int y, const uint8_t want[4]) {
        std::shared_ptr<Layer> now = panel->canvas()->getLayer(layer->uuid());
        if (!now)
            return ::testing::AssertionFailure() << "the layer is gone";
        const uint8_t* p = now->getPixel(x, y);
        const uint8_t none[4] = {0, 0, 0, 0};
        // No pixel at this place counts as fully transparent, so kClear matches both an empty area
        // and a cleared one.
        if (!p)
            p = none;
        // Allows for rounding when the layer is resampled: 219 passes for 220, 218 does not. Alpha
        // is held to the same limit.
        for (int i = 0; i < 4; ++i)
            if (std::abs(int(p[i]) - int(want[i])) > 1)
                return ::testing::AssertionFailure()
                       << "(" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " "
                       << int(p[3]) << ", want " << int(want[0]) << " " << int(want[1]) << " " << int(want[2]) << " "
                       << int(want[3]);
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<QCanvasToolsPaletteWidget> palette;
    QCanvasToolsFreeTransformToolWidget* page = nullptr;
    std::shared_ptr<Panel> panel;
    std::shared_ptr<Layer> layer;
};

// Has to be a macro: GTEST_SKIP() returns from the function it stands in, so inside a helper it
// would leave the helper and let the test go on. The do-while makes it one statement that takes a
// semicolon.
#define SHOW_CANVAS()                                                                                                  \
    do {                                                                                                               \
        if (!showCanvas())                                                                                             \
            GTEST_SKIP() << "needs the workspace's canvas view on the X display (run under xvfb-run -a)";              \
    } while (0)

const uint8_t kClear[4] = {0, 0, 0, 0};

} // namespace

// The page height follows from which sections are open. With all three folded it is 130; the
// preset and target sections add 58 each and the custom one 104. The palette adds a fixed 93
// around the page.
TEST_F(QCanvasToolsFreeTransformToolWidgetTest, SectionsFoldAndSetThePageHeight) {
    EXPECT_EQ(page->minSize(), 188);
    EXPECT_EQ(palette->minSize().height(), 188 + 93);
    EXPECT_TRUE(child<QWidget>(page, "addPresetTransformVisibilityFrame")->isVisible());
    EXPECT_FALSE(child<QWidget>(page, "addCustomTransformVisibilityFrame")->isVisible());
    EXPECT_FALSE(child<QWidget>(page, "targetPanelVisibilityFrame")->isVisible());
    // The steps build on each other and cannot be reordered: 188 - 58 = 130, then + 104 = 234, +
    // 58 = 292 and + 58 = 350.
    const struct {
        const char* section;
        const char* frame;
        bool shown;
        int height;
    } steps[] = {
        {"addPresetTransformVisibilityToolButton", "addPresetTransformVisibilityFrame", false, 130},
        {"addCustomTransformVisibilityToolButton", "addCustomTransformVisibilityFrame", true, 234},
        {"targetPanelVisibilityToolButton", "targetPanelVisibilityFrame", true, 292},
        {"addPresetTransformVisibilityToolButton", "addPresetTransformVisibilityFrame", true, 350},
    };
    for (const auto& s : steps) {
        QTest::mouseClick(button(s.section), Qt::LeftButton);
        EXPECT_EQ(child<QWidget>(page, s.frame)->isVisible(), s.shown) << s.section;
        EXPECT_EQ(page->minSize(), s.height) << s.section;
        EXPECT_EQ(palette->minSize().height(), s.height + 93) << s.section;
    }
}

TEST_F(QCanvasToolsFreeTransformToolWidgetTest, FieldsKeepTheirRangesAndTheOptionsAreWritten) {
    auto* scaleX = child<QDoubleSpinBox>(page, "scaleXDoubleSpinBox");
    auto* scaleY = child<QDoubleSpinBox>(page, "scaleYDoubleSpinBox");
    // The same number goes into both boxes to show that their upper limits differ: the horizontal
    // box keeps it, the vertical one cuts it to 99.
    scaleX->setValue(99.99);
    scaleY->setValue(99.99);
    EXPECT_DOUBLE_EQ(scaleX->value(), 99.99);
    EXPECT_DOUBLE_EQ(scaleY->value(), 99.0) << "the vertical scale stops at 99";
    EXPECT_DOUBLE_EQ(scaleX->minimum(), -99.0);
    EXPECT_EQ(child<QSpinBox>(page, "translateXSpinBox")->maximum(), 999);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(page, "roateDoubleSpinBox")->minimum(), -360.0);

    // One click each has to turn both options on, so both are off to begin with.
    QTest::mouseClick(child<QCheckBox>(page, "switchPrevToolCheckBox"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(page, "clearSelectionMaskCheckBox"), Qt::LeftButton);
    EXPECT_TRUE(tools->transformOnCompleteSwitchToPreviousTool());
    EXPECT_TRUE(tools->transformOnCompleteClearSelectionMask());
    // Changed without a click, so only updateUI() can bring the box in line with the setting.
    tools->setTransformOnCompleteClearSelectionMask(false);
    page->updateUI();
    EXPECT_FALSE(child<QCheckBox>(page, "clearSelectionMaskCheckBox")->isChecked());
}

TEST_F(QCanvasToolsFreeTransformToolWidgetTest, WithoutACanvasViewTheButtonsDoNothing) {
    // The premise of the test: showCanvas() was not called, so there is no view for the buttons to
    // act on.
    ASSERT_EQ(QCanvasToolsFreeTransformToolWidget::activeCanvasWidget(), nullptr);
    for (const char* name : {"transformFlipHorizontalToolButton", "transformFlipVerticalToolButton",
                             "transformRotateMinus45ToolButton", "transformRotatePlus45ToolButton"})
        QTest::mouseClick(button(name), Qt::LeftButton);
    // Called directly, because the custom section is folded at the start and a click would need it
    // opened first.
    page->setAddCustomTransformToolButton();
    EXPECT_TRUE(workspace->undoQueue().empty());
}

// Clicks on the turn buttons only gather up a pending transform for the panel; the undo step comes
// when the tool completes.
TEST_F(QCanvasToolsFreeTransformToolWidgetTest, TwoPlus45TurnsCompleteAsOneQuarterTurnClockwise) {
    SHOW_CANVAS();
    QTest::mouseClick(button("transformRotatePlus45ToolButton"), Qt::LeftButton);
    QTest::mouseClick(button("transformRotatePlus45ToolButton"), Qt::LeftButton);
    // Pending transforms are kept per panel uuid, and the second click works on the existing
    // entry, giving 45 + 45 = 90 degrees.
    ASSERT_EQ(view()->transformMatrices().count(panel->uuid()), 1u);
    view()->completeTransformTool(false);
    ASSERT_EQ(workspace->undoQueue().size(), 1u) << "two turns, one step";
    // The block is now 20 wide and 40 high about (120, 120), its red left
    // half turned to the top.
    EXPECT_TRUE(pixelIs(120, 105, kRed));
    EXPECT_TRUE(pixelIs(120, 135, kBlue));
    // (105, 120) and (135, 120) held ink before the turn and lie outside the new x range of 110 to
    // 130, so finding them clear shows that the old block is gone.
    EXPECT_TRUE(pixelIs(105, 120, kClear));
    EXPECT_TRUE(pixelIs(135, 120, kClear));
    workspace->undoCommand();
    // Back on the left end of the unturned block, which the single undo must restore in full.
    EXPECT_TRUE(pixelIs(105, 120, kRed));
}

TEST_F(QCanvasToolsFreeTransformToolWidgetTest, TheTypedTransformScalesTurnsThenMoves) {
    SHOW_CANVAS();
    // The custom section starts folded, and its button has to be on show before it can be clicked.
    QTest::mouseClick(button("addCustomTransformVisibilityToolButton"), Qt::LeftButton);
    // The move is applied last, so it stays at 10 and -5. Were it scaled as well, the block would
    // land 20 to the right and 10 up, and the edge checks below would fail.
    child<QSpinBox>(page, "translateXSpinBox")->setValue(10);
    child<QSpinBox>(page, "translateYSpinBox")->setValue(-5);
    child<QDoubleSpinBox>(page, "scaleXDoubleSpinBox")->setValue(2);
    child<QDoubleSpinBox>(page, "scaleYDoubleSpinBox")->setValue(2);
    child<QDoubleSpinBox>(page, "roateDoubleSpinBox")->setValue(90);
    QTest::mouseClick(button("addCustomTransformToolButton"), Qt::LeftButton);
    view()->completeTransformTool(false);
    ASSERT_EQ(workspace->undoQueue().size(), 1u);
    // Doubled about (120, 120) to 80 x 40, turned a quarter clockwise to
    // 40 x 80 (red on top), then moved right 10 and up 5: x 110 to 150,
    // y 75 to 155.
    EXPECT_TRUE(pixelIs(130, 90, kRed));
    EXPECT_TRUE(pixelIs(130, 140, kBlue));
    // This point and the next are close to opposite corners, 4 pixels in from the side and 5 from
    // the top or bottom, so they fail if the scale or the move is off by more than that.
    EXPECT_TRUE(pixelIs(114, 80, kRed));
    EXPECT_TRUE(pixelIs(146, 150, kBlue));
    // The last four points lie 5 pixels beyond the left, right, top and bottom edges in turn,
    // which bounds the result from outside.
    EXPECT_TRUE(pixelIs(105, 115, kClear));
    EXPECT_TRUE(pixelIs(155, 115, kClear));
    EXPECT_TRUE(pixelIs(130, 70, kClear));
    EXPECT_TRUE(pixelIs(130, 160, kClear));
}

TEST_F(QCanvasToolsFreeTransformToolWidgetTest, AZeroScaleIsRefused) {
    SHOW_CANVAS();
    QTest::mouseClick(button("addCustomTransformVisibilityToolButton"), Qt::LeftButton);
    // A move that would be visible, so that a transform let through in spite of the zero could not
    // pass for no change.
    child<QSpinBox>(page, "translateXSpinBox")->setValue(10);
    // Both scales go back to 1 before one is set to 0, so each axis is refused on its own account
    // and not because of the one before.
    for (const char* axis : {"scaleXDoubleSpinBox", "scaleYDoubleSpinBox"}) {
        child<QDoubleSpinBox>(page, "scaleXDoubleSpinBox")->setValue(1);
        child<QDoubleSpinBox>(page, "scaleYDoubleSpinBox")->setValue(1);
        child<QDoubleSpinBox>(page, axis)->setValue(0);
        QTest::mouseClick(button("addCustomTransformToolButton"), Qt::LeftButton);
        EXPECT_TRUE(view()->transformMatrices().empty()) << axis;
    }
    // Completing with nothing pending must add no step either.
    view()->completeTransformTool(false);
    EXPECT_TRUE(workspace->undoQueue().empty());
    EXPECT_TRUE(pixelIs(101, 111, kRed));
}

TEST_F(QCanvasToolsFreeTransformToolWidgetTest, BothOnCompleteOptionsDeselectAndReturnToThePreviousTool) {
    SHOW_CANVAS();
    // Selects the whole 256 x 256 panel, which gives the deselect option something to clear. It is
    // the first of the two undo steps counted later.
    workspace->execAndAddUndoPoint(std::make_shared<RectangleSelectionCommand>(panel->uuid(), G3D::Vector2(0, 0),
                                                                               G3D::Vector2(256, 256),
                                                                               RectangleSelectionCommand::Replace),
                                   "");
    ASSERT_NE(panel->canvas()->selectionMode(), CanvasSelectionMode::None);
    QTest::mouseClick(child<QCheckBox>(page, "switchPrevToolCheckBox"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(page, "clearSelectionMaskCheckBox"), Qt::LeftButton);
    QTest::mouseClick(button("transformFlipHorizontalToolButton"), Qt::LeftButton);
    view()->completeTransformTool(false);
    // One step for the selection and one for the transform. The deselect is part of the
    // transform's step, as its label shows, and does not add a third.
    ASSERT_EQ(workspace->undoQueue().size(), 2u);
    const std::string label = newestLabel();
    const std::string tail = " & Deselect";
    // The label must be longer than the tail: a shorter one would make the unsigned subtraction
    // below wrap round and substr() throw.
    ASSERT_GT(label.size(), tail.size());
    EXPECT_EQ(label.substr(label.size() - tail.size()), tail) << label;
    EXPECT_EQ(panel->canvas()->selectionMode(), CanvasSelectionMode::None);
    // Paint was the tool chosen in SetUp just before the transform tool.
    EXPECT_EQ(tools->currentTool(), CanvasToolPaint);
    // Mirrored about x 120, the left end now holds what was the blue right half, so red must be
    // gone from there.
    EXPECT_FALSE(pixelIs(101, 111, kRed)) << "the flip was applied";
}

} // namespace QCanvasToolsFreeTransformToolWidgetTestCases
