// The canvas tools palette (offscreen): choosing each tool through its
// button, the page shown for it, the usage event, the sizes, the folding
// header and its setting, and when the palette is enabled.

#include "ToolPalettesFixture.h"

#include "UI/Palettes/QCanvasToolsBrushToolWidget.h"
#include "UI/Palettes/QCanvasToolsOptionPage.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"

#include <QTest>
#include <QToolButton>

namespace QCanvasToolsPaletteWidgetTestCases {

namespace {

// Starts each test with a shown palette on the reset tool. The two counting helpers look over all
// tools, so a test can state that exactly one button is checked, or no page is shown, instead of
// looking at the expected one alone.
class QCanvasToolsPaletteWidgetTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        palette = std::make_unique<QCanvasToolsPaletteWidget>(nullptr);
        app->addPaletteWidget(palette.get());
        palette->show();
        // Takes away whatever building and showing the palette recorded, so that later calls
        // return just what the test itself caused.
        takeUsage();
    }
    void TearDown() override {
        palette.reset();
        ToolPalettesFixture::TearDown();
    }

    int checkedButtons() const {
        int count = 0;
        // Tool modes count from 1 up to and including kToolCount; 0 and kToolCount + 1 have no
        // place in this loop.
        for (int mode = 1; mode <= QCanvasToolsPaletteWidget::kToolCount; ++mode)
            count += palette->toolButton(CanvasToolMode(mode))->isChecked() ? 1 : 0;
        return count;
    }
    int shownPages() const {
        int count = 0;
        // page() is used without a null check, so each mode in this range needs a page of its own.
        for (int mode = 1; mode <= QCanvasToolsPaletteWidget::kToolCount; ++mode)
            count += palette->page(CanvasToolMode(mode))->isVisible() ? 1 : 0;
        return count;
    }

    std::unique_ptr<QCanvasToolsPaletteWidget> palette;
};

// Indexed by mode - 1, so the order must follow the enum: Paint is mode 3 and its name stands at
// index 2. A tool added to the enum needs its name in the same place.
const char* const kUsageNames[] = {"Hand",      "Zoom",    "Paint",           "Eraser",      "Fill",
                                   "Gradient",  "Eyedropper", "Translate",    "Transform",   "Distort",
                                   "SelectRectangle", "SelectLasso", "SelectMagicWand", "Text"};

} // namespace

TEST_F(QCanvasToolsPaletteWidgetTest, EveryToolButtonMakesItsToolCurrentAndShowsOnlyItsPage) {
    ASSERT_TRUE(palette->isEnabled());
    // Start from Paint (the reset value) and walk through every other tool,
    // ending with Paint again.
    int order[QCanvasToolsPaletteWidget::kToolCount + 1];
    // Fills 1, 2, 3 and so on; after the swap the list begins 3, 2, 1, 4. The loop below starts at
    // index 1 and so clicks 2, 1, 4 up to the last tool, and then the Paint put in the extra slot.
    // No click falls on the tool already current.
    for (int i = 0; i < QCanvasToolsPaletteWidget::kToolCount; ++i)
        order[i] = i + 1;
    std::swap(order[0], order[2]); // 3 first is the current tool: skip it
    order[QCanvasToolsPaletteWidget::kToolCount] = CanvasToolPaint;
    for (int i = 1; i <= QCanvasToolsPaletteWidget::kToolCount; ++i) {
        const auto mode = CanvasToolMode(order[i]);
        // Read before the click, because the click makes this tool the previous one.
        const CanvasToolMode before = tools->currentTool();
        QTest::mouseClick(palette->toolButton(mode), Qt::LeftButton);
        EXPECT_EQ(tools->currentTool(), mode);
        EXPECT_EQ(tools->previousTool(), before);
        // takeUsage() hands over the events and empties the record, so each step must give exactly
        // one event naming its own tool.
        EXPECT_EQ(takeUsage(), std::string("Usage event: CanvasToolsPalette {ToolMode=") + kUsageNames[mode - 1] +
                                   "} x1\n");
        EXPECT_EQ(checkedButtons(), 1);
        EXPECT_TRUE(palette->toolButton(mode)->isChecked());
        EXPECT_EQ(shownPages(), 1);
        EXPECT_TRUE(palette->page(mode)->isVisible()) << mode;
        EXPECT_FALSE(workspace->viewportUpdates.empty());
    }
    // Paint and Eraser have page classes of their own; the casts make sure that the two were not
    // exchanged.
    EXPECT_NE(dynamic_cast<QCanvasToolsPaintBrushToolWidget*>(palette->page(CanvasToolPaint)), nullptr);
    EXPECT_NE(dynamic_cast<QCanvasToolsEraserToolWidget*>(palette->page(CanvasToolEraser)), nullptr);
}

// A checkable button would normally lose its mark when clicked again. Here the mark must stay, and
// the previous tool must not be overwritten with the current one.
TEST_F(QCanvasToolsPaletteWidgetTest, ClickingTheCurrentToolKeepsItAndRecordsNothing) {
    QToolButton* paint = palette->toolButton(CanvasToolPaint);
    ASSERT_TRUE(paint->isChecked());
    const CanvasToolMode previous = tools->previousTool();
    QTest::mouseClick(paint, Qt::LeftButton);
    EXPECT_TRUE(paint->isChecked());
    EXPECT_EQ(tools->currentTool(), CanvasToolPaint);
    EXPECT_EQ(tools->previousTool(), previous);
    EXPECT_EQ(takeUsage(), "");
}

TEST_F(QCanvasToolsPaletteWidgetTest, SizesFollowTheToolAndTheFoldedSettings) {
    // The heights are those of the whole palette. With no tool, or with 15, one past the last
    // tool, there is no page and just the 93 remain; Paint adds its page's 288 to them.
    const struct {
        CanvasToolMode mode;
        int height;
    } cases[] = {
        {CanvasToolHand, 150},   {CanvasToolZoom, 130},          {CanvasToolPaint, 288 + 93},
        {CanvasToolEraser, 288 + 93}, {CanvasToolFill, 290},     {CanvasToolGradient, 260},
        {CanvasToolEyedropper, 150},  {CanvasToolSelectRectangle, 130}, {CanvasToolSelectLasso, 150},
        {CanvasToolSelectMagicWand, 290}, {CanvasToolText, 325}, {CanvasToolNone, 93},
        {CanvasToolMode(15), 93},
    };
    for (const auto& c : cases) {
        // No updateUI() comes between this and the checks: the sizes are worked out from the tool
        // settings at the time of asking.
        tools->setCurrentTool(c.mode);
        // The three sizes share one height, so the palette can be widened from 220 to 500 but not
        // made taller.
        EXPECT_EQ(palette->minSize(), QSize(220, c.height)) << c.mode;
        EXPECT_EQ(palette->defaultSize(), QSize(220, c.height)) << c.mode;
        EXPECT_EQ(palette->maxSize(), QSize(500, c.height)) << c.mode;
    }

    tools->setCurrentTool(CanvasToolPaint);
    auto* brush = static_cast<QCanvasToolsBrushToolWidget*>(palette->page(CanvasToolPaint));
    // The loop above ended on a tool without a page. The refresh brings the brush page forward, so
    // that the click reaches a visible button.
    palette->updateUI();
    QTest::mouseClick(child<QToolButton>(brush, "targetPanelVisibilityToolButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QWidget>(brush, "targetPanelVisibilityFrame")->isVisible());
    // The open target section raises the brush page from 288 to 347, and the palette to 440.
    EXPECT_EQ(palette->minSize().height(), 347 + 93);

    const QString header = child<QToolButton>(palette.get(), "toolSettingsVisibilityToolButton")->text();
    palette->setToolSettingsVisibilityToolButton();
    EXPECT_FALSE(palette->showSettings());
    // Folding drops the whole page height, including the opened target section, although Paint is
    // still current.
    EXPECT_EQ(palette->minSize(), QSize(220, 93));
    EXPECT_EQ(palette->maxSize(), QSize(500, 93));
    EXPECT_FALSE(child<QWidget>(palette.get(), "toolSettingsFrame")->isVisible());
    EXPECT_EQ(child<QToolButton>(palette.get(), "toolSettingsVisibilityToolButton")->text(), header) << "the header still names the tool";
}

TEST_F(QCanvasToolsPaletteWidgetTest, AToolOutsideTheRangeChecksNothingAndShowsNoPage) {
    const QString header = child<QToolButton>(palette.get(), "toolSettingsVisibilityToolButton")->text();
    // No tool clears the buttons and hides the pages, but the header keeps the text it had before.
    tools->setCurrentTool(CanvasToolNone);
    palette->updateUI();
    EXPECT_EQ(checkedButtons(), 0);
    EXPECT_EQ(shownPages(), 0);
    EXPECT_EQ(child<QToolButton>(palette.get(), "toolSettingsVisibilityToolButton")->text(), header);
}

TEST_F(QCanvasToolsPaletteWidgetTest, EnabledOnlyWithACurrentPanelInTheCanvasMode) {
    EXPECT_TRUE(palette->isEnabled());
    workspace->setViewportMode(ViewportModeStage);
    palette->updateUI();
    // Disabled does not mean frozen: the same refresh still sets the tool buttons.
    EXPECT_FALSE(palette->isEnabled());
    EXPECT_TRUE(palette->toolButton(CanvasToolPaint)->isChecked()) << "still reflects the tool";

    // The canvas mode is put back first, so that the unknown panel is the one reason left for the
    // palette to be disabled.
    workspace->setViewportMode(ViewportModeCanvas);
    project->setCurrentPanelUuid("no such panel", false, true);
    palette->updateUI();
    EXPECT_FALSE(palette->isEnabled());

    // A valid panel is restored before the manager is taken away, again to test one condition at a
    // time. The refresh must also cope with there being no manager.
    project->setCurrentPanelUuid(project->panels().front()->uuid(), false, true);
    app->setProjectPanelManager(nullptr, false);
    palette->updateUI();
    EXPECT_FALSE(palette->isEnabled());
}

TEST_F(QCanvasToolsPaletteWidgetTest, ShowSettingsIsKeptPerWorkspaceAndSurvivesAReset) {
    palette->setToolSettingsVisibilityToolButton();
    ASSERT_FALSE(palette->showSettings());
    // Stores false under "Canvas"; "Other" has no key yet, which the next load depends on.
    palette->saveUISettings("Canvas");
    // Saving the palette's settings saves the tool settings along with them.
    EXPECT_GE(tools->saves, 1);

    palette->loadUISettings("Other");
    EXPECT_FALSE(palette->showSettings()) << "no key: the present value stays";
    // Flips the value to true and stores it under "Other", so the two workspaces now hold opposite
    // values.
    palette->setToolSettingsVisibilityToolButton();
    palette->saveUISettings("Other");

    // The present value is true, so false can come just from the "Canvas" key; the load after it
    // has to turn the value back.
    palette->loadUISettings("Canvas");
    EXPECT_FALSE(palette->showSettings());
    palette->loadUISettings("Other");
    EXPECT_TRUE(palette->showSettings());

    tools->setCurrentTool(CanvasToolFill);
    // The reset reaches the tool, which goes from Fill back to Paint, but leaves the folding flag
    // as it was.
    palette->resetUISettings("Other");
    EXPECT_EQ(tools->currentTool(), CanvasToolPaint);
    EXPECT_TRUE(palette->showSettings());
}

} // namespace QCanvasToolsPaletteWidgetTestCases
