// The distort tool's option page (offscreen): the mode pair, the options it
// shares with free transform, the hidden target section and fixed height,
// and the text-layer warning: once per choice of the tool, never twice from
// a refresh inside its own loop, with its "do not show again" setting.

#include "ToolPalettesFixture.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "UI/Palettes/QCanvasToolsDistortTransformToolWidget.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

namespace QCanvasToolsDistortTransformToolWidgetTestCases {

namespace {

// Exercises the distort page inside the tools palette, with the type of the current layer deciding
// whether choosing the tool brings up a warning. The tests prepare a layer with currentLayer,
// enter the tool with choose, then read the message boxes recorded in workspace->boxes and the
// setting returned by stored. A warning belongs to one entry into the tool, so tests that want
// another chance of a warning go to the paint tool and back. The last test covers the mode
// buttons, the completion options and the page's size.
const char* const kWarning =
    "Editable Text Layers can only be distorted with edges.\n\nRasterise the Text Layer to perform complex "
    "distortion.\n";

class QCanvasToolsDistortTransformToolWidgetTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        palette = std::make_unique<QCanvasToolsPaletteWidget>(nullptr);
        app->addPaletteWidget(palette.get());
        palette->show();
        page = dynamic_cast<QCanvasToolsDistortTransformToolWidget*>(palette->page(CanvasToolDistort));
        // A page of another type makes the dynamic_cast give null, and a fatal failure in SetUp
        // keeps the test body from running with it.
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        palette.reset();
        ToolPalettesFixture::TearDown();
    }
    // Makes a layer of the type current on the loaded canvas of the current panel.
    void currentLayer(LayerType type) {
        Canvas* canvas = project->currentPanel()->canvas(true);
        auto layer = std::make_shared<Layer>("Current", type);
        std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
        root->children().insert(root->children().begin(), layer);
        // The tree was edited directly, so the parent links and the canvas's layer order are
        // rebuilt from it before the new layer is made current by its uuid.
        Layer::updateParents(root);
        canvas->updateLayersOrderFromHierarchy();
        canvas->setCurrentLayer(layer->uuid(), true);
    }
    // Chooses a tool through the palette's button, as the user does.
    void choose(CanvasToolMode mode) { QTest::mouseClick(palette->toolButton(mode), Qt::LeftButton); }
    // Tells three states apart: an invalid QVariant when the key was never written, false when a
    // box was closed without the tick, and true when it was ticked.
    QVariant stored() const {
        return QSettings().value(QCanvasToolsDistortTransformToolWidget::kDontShowTextLayerWarningKey);
    }

    std::unique_ptr<QCanvasToolsPaletteWidget> palette;
    QCanvasToolsDistortTransformToolWidget* page = nullptr;
};

} // namespace

TEST_F(QCanvasToolsDistortTransformToolWidgetTest, ATextLayerWarnsOncePerChoiceOfTheTool) {
    currentLayer(LayerType::Text);
    ASSERT_TRUE(page->currentLayerText());
    choose(CanvasToolDistort);
    ASSERT_TRUE(page->isVisible());
    // The tool stays chosen during these refreshes, so neither may warn again.
    palette->updateUI();
    palette->updateUI();
    ASSERT_EQ(workspace->boxes.size(), 1u) << "one box over three refreshes";
    EXPECT_EQ(workspace->boxes[0].text.toStdString(), kWarning);
    EXPECT_EQ(workspace->boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(workspace->boxes[0].title.isEmpty());
    EXPECT_EQ(stored(), QVariant(false)) << "closed without the tick";

    // Leaving the tool makes the next entry count as a new choice; the unticked box stored false,
    // which does not silence it.
    choose(CanvasToolPaint);
    choose(CanvasToolDistort);
    EXPECT_EQ(workspace->boxes.size(), 2u) << "choosing the tool again warns again";
}

TEST_F(QCanvasToolsDistortTransformToolWidgetTest, TickingTheBoxStopsTheWarning) {
    currentLayer(LayerType::Text);
    // This answerer records the box itself, since the count below reads workspace->boxes, then
    // ticks the check box and returns the button that closes the box.
    workspace->setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
        workspace->boxes.push_back({box.windowTitle(), box.text(), {}, {}, box.icon()});
        // With no check box this compares an empty string and fails the check instead of
        // dereferencing null.
        EXPECT_EQ(box.checkBox() ? box.checkBox()->text() : QString(), "Do not show this warning again.");
        EXPECT_EQ(box.buttons().size(), 1);
        if (box.checkBox())
            box.checkBox()->setChecked(true);
        return box.defaultButton();
    });
    choose(CanvasToolDistort);
    ASSERT_EQ(workspace->boxes.size(), 1u);
    EXPECT_EQ(stored(), QVariant(true));
    // The same way out and back that brings a second box in the test above; with true stored, the
    // count stays at one.
    choose(CanvasToolPaint);
    choose(CanvasToolDistort);
    EXPECT_EQ(workspace->boxes.size(), 1u);
}

TEST_F(QCanvasToolsDistortTransformToolWidgetTest, ARefreshInsideTheBoxOpensNoSecondBox) {
    currentLayer(LayerType::Text);
    // The refreshes run while the first box is still open, so the page has to note that it has
    // warned before it opens the box. If it did so afterwards, each refresh would open another box
    // inside this one.
    workspace->setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
        workspace->boxes.push_back({box.windowTitle(), box.text(), {}, {}, box.icon()});
        // A tools notification arriving while the box's loop runs.
        palette->updateUI();
        page->updateUI();
        return box.defaultButton();
    });
    choose(CanvasToolDistort);
    EXPECT_EQ(workspace->boxes.size(), 1u);
}

TEST_F(QCanvasToolsDistortTransformToolWidgetTest, OtherLayersAndNoLoadedCanvasWarnNothing) {
    // currentLayer has not been called yet, so nothing in this test has loaded the canvas and
    // there is no layer type to warn about.
    choose(CanvasToolDistort);
    EXPECT_FALSE(page->currentLayerText()) << "the canvas is not loaded";
    for (LayerType type : {LayerType::Bitmap, LayerType::Group}) {
        // The layer is replaced while the paint tool is chosen, so that each type is met by a new
        // entry into distort.
        choose(CanvasToolPaint);
        currentLayer(type);
        choose(CanvasToolDistort);
    }
    EXPECT_TRUE(workspace->boxes.empty());
    // With no box shown, the setting is not written at all, not even as false.
    EXPECT_FALSE(stored().isValid());
}

TEST_F(QCanvasToolsDistortTransformToolWidgetTest, ModesPairOptionsAndTheHiddenTargetSection) {
    // Set on the tools object and not by a click, so the palette is refreshed explicitly before
    // the buttons are read.
    tools->setCurrentTool(CanvasToolDistort);
    palette->updateUI();
    auto* distort = child<QToolButton>(page, "modeDistortToolButton");
    auto* skew = child<QToolButton>(page, "modeSkewToolButton");
    EXPECT_TRUE(distort->isChecked());
    EXPECT_FALSE(skew->isChecked());
    // Clicking the checked button of the pair switches to the other mode, here from distort to
    // skew.
    QTest::mouseClick(distort, Qt::LeftButton);
    EXPECT_EQ(tools->transformDistortMode(), CanvasToolTransformSkew);
    EXPECT_FALSE(distort->isChecked());
    EXPECT_TRUE(skew->isChecked());
    QTest::mouseClick(skew, Qt::LeftButton);
    EXPECT_EQ(tools->transformDistortMode(), CanvasToolTransformDistortCorners);
    EXPECT_TRUE(distort->isChecked());
    EXPECT_FALSE(skew->isChecked());

    // A stored mode outside the pair leaves the buttons as they are.
    tools->setTransformDistortMode(CanvasToolTransformDistortMode(3));
    page->updateUI();
    EXPECT_TRUE(distort->isChecked());
    EXPECT_FALSE(skew->isChecked());
    EXPECT_EQ(tools->transformDistortMode(), 3);

    QTest::mouseClick(child<QCheckBox>(page, "switchPrevToolCheckBox"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(page, "clearSelectionMaskCheckBox"), Qt::LeftButton);
    EXPECT_TRUE(tools->transformOnCompleteSwitchToPreviousTool());
    EXPECT_TRUE(tools->transformOnCompleteClearSelectionMask());

    const std::string ui = app->currentWorkspaceUI();
    // Stores the section as shown and loads that setting, so the checks below prove that it stays
    // hidden even when showTargetPanel returns true.
    QSettings().setValue(QString::fromStdString("UI/" + ui + "/Canvas Tools/showTargetPanelSettings"), true);
    page->loadUISettings(ui);
    EXPECT_TRUE(page->showTargetPanel());
    palette->updateUI();
    EXPECT_EQ(page->minSize(), 110);
    // The palette adds 93 to the page's own minimum, 203 in all; the shown setting adds nothing to
    // either.
    EXPECT_EQ(palette->minSize().height(), 110 + 93);
    EXPECT_FALSE(child<QWidget>(page, "targetPanelVisibilityFrame")->isVisible());
    EXPECT_FALSE(child<QWidget>(page, "targetPanelVisibilityToolButton")->isVisible());
}

} // namespace QCanvasToolsDistortTransformToolWidgetTestCases
