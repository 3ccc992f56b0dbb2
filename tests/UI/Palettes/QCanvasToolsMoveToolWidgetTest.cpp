// The move tool's option page (offscreen): the options it shows and writes,
// the mode pairs, the redraw after every change, stored values outside the
// known ones, and the folding target section with its stored flag.

#include "ToolPalettesFixture.h"

#include "UI/Palettes/QCanvasToolsMoveToolWidget.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace QCanvasToolsMoveToolWidgetTestCases {

namespace {

// Holds a shown palette with the move tool current. The palette is built by a helper of its own,
// so that a test can throw it away and see what a new one loads from the settings.
class QCanvasToolsMoveToolWidgetTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        tools->setCurrentTool(CanvasToolTranslate);
        makePalette();
    }
    void TearDown() override {
        palette.reset();
        ToolPalettesFixture::TearDown();
    }
    void makePalette() {
        // The old palette is destroyed first; assigning the new one directly would build it while
        // the old one still lived.
        palette.reset();
        palette = std::make_unique<QCanvasToolsPaletteWidget>(nullptr);
        app->addPaletteWidget(palette.get());
        palette->show();
        // Fetched again for each palette, since the earlier pointer went with the palette it came
        // from. An assertion that fails here leaves this helper but does not by itself stop the
        // calling test.
        page = dynamic_cast<QCanvasToolsMoveToolWidget*>(palette->page(CanvasToolTranslate));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
    }
    // These two look a control up by its object name below the page, so the names in the tests
    // must match those given in the page.
    QToolButton* button(const char* name) { return child<QToolButton>(page, name); }
    QCheckBox* box(const char* name) { return child<QCheckBox>(page, name); }

    std::unique_ptr<QCanvasToolsPaletteWidget> palette;
    QCanvasToolsMoveToolWidget* page = nullptr;
};

} // namespace

TEST_F(QCanvasToolsMoveToolWidgetTest, ShowsTheResetOptions) {
    EXPECT_TRUE(box("showBoundsCheckBox")->isChecked());
    EXPECT_TRUE(box("selectLayerCheckBox")->isChecked());
    EXPECT_TRUE(button("toolModeMoveToolButton")->isChecked());
    EXPECT_FALSE(button("toolModeCloneToolButton")->isChecked());
    EXPECT_FALSE(button("cloneModeCurrentLayerToolButton")->isChecked());
    EXPECT_TRUE(button("cloneModeNewLayerToolButton")->isChecked());
    EXPECT_FALSE(child<QWidget>(page, "targetPanelVisibilityFrame")->isVisible());
    EXPECT_EQ(page->minSize(), 185);
    // The palette's height is the page's 185 plus 93 for the palette's own part, 278 in all.
    EXPECT_EQ(palette->minSize().height(), 185 + 93);
}

// Walks one page through a chain of clicks. The order of the table matters: Move is clicked while
// checked, then Clone while checked and again while unchecked, so a row put elsewhere would start
// from another state.
TEST_F(QCanvasToolsMoveToolWidgetTest, EachClickWritesItsOptionShowsItAndRedrawsTheView) {
    // In order, each from the state the one before left.
    const struct {
        const char* name;
        const char* control;
        // Captures by reference and runs after the click, so it reads the setting as the click
        // left it.
        std::function<bool()> stored;
        // Null where the row expects no button to be checked; the field below works the same way
        // for unchecked ones.
        const char* checkedAfter;
        const char* uncheckedAfter;
    } cases[] = {
        {"the checked Move selects clone", "toolModeMoveToolButton",
         [&] { return tools->moveMode() == CanvasToolMoveClone; }, "toolModeCloneToolButton", "toolModeMoveToolButton"},
        {"the checked Clone selects move", "toolModeCloneToolButton",
         [&] { return tools->moveMode() == CanvasToolMoveTranslate; }, "toolModeMoveToolButton",
         "toolModeCloneToolButton"},
        {"the unchecked Clone selects clone", "toolModeCloneToolButton",
         [&] { return tools->moveMode() == CanvasToolMoveClone; }, "toolModeCloneToolButton", "toolModeMoveToolButton"},
        {"the checked New Layer selects the current layer", "cloneModeNewLayerToolButton",
         [&] { return tools->cloneMode() == CanvasToolCloneCurrentLayer; }, "cloneModeCurrentLayerToolButton",
         "cloneModeNewLayerToolButton"},
        {"the checked Current Layer selects a new layer", "cloneModeCurrentLayerToolButton",
         [&] { return tools->cloneMode() == CanvasToolCloneNewLayer; }, "cloneModeNewLayerToolButton",
         "cloneModeCurrentLayerToolButton"},
        {"show bounds off", "showBoundsCheckBox", [&] { return !tools->showBoundaries(); }, nullptr,
         "showBoundsCheckBox"},
        {"auto select off", "selectLayerCheckBox", [&] { return tools->autoSelectMode() == CanvasToolAutoSelectOff; },
         nullptr, "selectLayerCheckBox"},
        {"auto select on", "selectLayerCheckBox",
         [&] { return tools->autoSelectMode() == CanvasToolAutoSelectLayerUnderCursor; }, "selectLayerCheckBox",
         nullptr},
    };
    for (const auto& c : cases) {
        // Emptied before each click, so that the redraw expected below belongs to this row alone.
        workspace->viewportUpdates.clear();
        // QAbstractButton is the common base of the tool buttons and the check boxes, so one
        // lookup serves every row.
        QTest::mouseClick(child<QAbstractButton>(page, c.control), Qt::LeftButton);
        EXPECT_TRUE(c.stored()) << c.name;
        if (c.checkedAfter) {
            EXPECT_TRUE(child<QAbstractButton>(page, c.checkedAfter)->isChecked()) << c.name;
        }
        if (c.uncheckedAfter) {
            EXPECT_FALSE(child<QAbstractButton>(page, c.uncheckedAfter)->isChecked()) << c.name;
        }
        // The expected list holds one entry whose value is false; it is not a count. Two redraws,
        // or one recorded as true, would both fail.
        EXPECT_EQ(workspace->viewportUpdates, std::vector<bool>{false}) << c.name << ": one full redraw";
    }
}

TEST_F(QCanvasToolsMoveToolWidgetTest, StoredModesOutsideTheKnownValuesLeaveTheModeButtonsAsTheyAre) {
    // Leaves the reset state on purpose: with clone checked, a page that fell back to its default
    // for an unknown mode would show move and be noticed.
    QTest::mouseClick(button("toolModeMoveToolButton"), Qt::LeftButton); // clone is now checked
    tools->setAutoSelectMode(CanvasToolAutoSelectMode(5));
    tools->setMoveMode(CanvasToolMoveMode(7));
    tools->setCloneMode(CanvasToolCloneMode(-1));
    page->updateUI();
    // The check box does not keep its state as the mode buttons do. It was checked at the start
    // and the stored 5 clears it.
    EXPECT_FALSE(box("selectLayerCheckBox")->isChecked()) << "auto select is on only for 1";
    EXPECT_FALSE(button("toolModeMoveToolButton")->isChecked());
    EXPECT_TRUE(button("toolModeCloneToolButton")->isChecked());
    EXPECT_FALSE(button("cloneModeCurrentLayerToolButton")->isChecked());
    EXPECT_TRUE(button("cloneModeNewLayerToolButton")->isChecked());
    EXPECT_EQ(tools->moveMode(), 7) << "showing a value does not write it";
    EXPECT_EQ(tools->cloneMode(), -1);
    // A click then writes a known value again.
    QTest::mouseClick(button("toolModeMoveToolButton"), Qt::LeftButton);
    // The move button was unchecked, so its click selects move and replaces the stored 7.
    EXPECT_EQ(tools->moveMode(), CanvasToolMoveTranslate);
    // The stored 5 had left the box unchecked, so one click turns it on and stores the
    // layer-under-cursor mode.
    QTest::mouseClick(box("selectLayerCheckBox"), Qt::LeftButton);
    EXPECT_EQ(tools->autoSelectMode(), CanvasToolAutoSelectLayerUnderCursor);
}

TEST_F(QCanvasToolsMoveToolWidgetTest, TheTargetSectionFoldsAndItsFlagComesBackFromTheSettings) {
    QTest::mouseClick(button("targetPanelVisibilityToolButton"), Qt::LeftButton);
    EXPECT_TRUE(page->showTargetPanel());
    EXPECT_TRUE(child<QWidget>(page, "targetPanelVisibilityFrame")->isVisible());
    // Opening the section adds 63 to the page, from 185 to 248, and the palette follows with 248 +
    // 93 = 341.
    EXPECT_EQ(page->minSize(), 248);
    EXPECT_EQ(palette->minSize().height(), 341);

    const std::string ui = app->currentWorkspaceUI();
    palette->saveUISettings(ui);
    // Reads the key directly, which ties the test to its path: the workspace UI's name, then the
    // palette's name, then the flag.
    EXPECT_TRUE(
        QSettings().value(QString::fromStdString("UI/" + ui + "/Canvas Tools/showTargetPanelSettings")).toBool());
    // The test asks for no loading itself, so building and adding the palette must bring the flag
    // back.
    makePalette();
    EXPECT_TRUE(page->showTargetPanel()) << "loaded with the palette";
    EXPECT_TRUE(child<QWidget>(page, "targetPanelVisibilityFrame")->isVisible());

    // Closes the section on the page while the stored key still says open. The two now differ, so
    // the load further down can tell whether the key was used.
    QTest::mouseClick(button("targetPanelVisibilityToolButton"), Qt::LeftButton);
    EXPECT_FALSE(child<QWidget>(page, "targetPanelVisibilityFrame")->isVisible());
    EXPECT_EQ(palette->minSize().height(), 185 + 93);

    // Without the key the flag stays as it is.
    QSettings().remove(QString::fromStdString("UI/" + ui + "/Canvas Tools/showTargetPanelSettings"));
    // With the key removed the load must leave the flag at false; had the old true been read, the
    // section would open again.
    page->loadUISettings(ui);
    EXPECT_FALSE(page->showTargetPanel());
}

} // namespace QCanvasToolsMoveToolWidgetTestCases
