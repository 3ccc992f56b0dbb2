// The stage tools palette and its option pages (offscreen): the sizes by
// tool, choosing a tool, the usage event, the manipulator rebuilds asked
// for, when the palette is enabled, its settings per workspace UI, and the
// pairs, nudge plane and switches of the pages.

#include "ToolPalettesFixture.h"

#include "UI/Palettes/QStageToolsOptionPages.h"
#include "UI/Palettes/QStageToolsPaletteWidget.h"
#include "UI/QToolsSettings.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace QStageToolsPaletteWidgetTestCases {

namespace {

// Fixture that shows a newly built palette over default settings, which the tests then drive
// mostly with real mouse clicks. A click can leave traces in four places, and the tests read them
// separately: the settings behind stage, the usage text returned by takeUsage, the list
// workspace->viewportUpdates, and QStageToolsManipulator::requestCount. Tools are numbered from 1
// to kToolCount, and the same number selects both a button and its option page, so
// StageToolModeMove and a literal 2 reach the same page.
class QStageToolsPaletteWidgetTest : public ToolPalettesFixture {
protected:
    // The settings object, the workspace UI name and the viewport mode are all in place before the
    // palette is built and shown, because showing it loads the tool stored for the current UI and
    // its enabled state depends on the viewport mode.
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        previousStageTools = app->stageToolsSettings();
        // The accessor is assigned through, so the whole application switches to this new object.
        // The earlier one stays alive in previousStageTools until TearDown puts it back.
        app->stageToolsSettings() = std::make_shared<QStageToolsSettings>();
        stage = app->stageToolsSettings().get();
        previousUI = app->currentWorkspaceUI();
        app->setCurrentWorkspaceUI("Canvas");
        workspace->setViewportMode(ViewportModeStage);
        palette = std::make_unique<QStageToolsPaletteWidget>(nullptr);
        app->addPaletteWidget(palette.get());
        palette->show();
        // Drops whatever building and showing the palette recorded, so that a test counts only
        // what its own actions cause.
        takeUsage();
        workspace->viewportUpdates.clear();
    }
    // The palette goes first, while the settings and the UI name it worked with still stand. Once
    // the earlier settings are back, stage must no longer be used, since the application has given
    // up the object it points to.
    void TearDown() override {
        palette.reset();
        app->setCurrentWorkspaceUI(previousUI);
        app->stageToolsSettings() = previousStageTools;
        ToolPalettesFixture::TearDown();
    }

    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Takes a tool number from 1 to kToolCount, not an index from 0.
    QToolButton* button(int mode) const { return palette->toolButton(mode); }
    template <class T = QToolButton>
    T* control(int mode, const char* name) const {
        // The search is limited to one page because pages share object names:
        // transformSpaceObjectToolButton exists on pages 2, 3, 4 and 6. Controls that are not tool
        // buttons need their type given, as in control<QDoubleSpinBox>.
        return child<T>(palette->page(mode), name);
    }
    // Makes a tool current as the user does and forgets what that recorded.
    void choose(int mode) {
        click(button(mode));
        // A fatal assertion leaves only this helper, not the calling test, and it requires the
        // helper to return void. After such a failure the usage text and viewport updates are not
        // cleared either.
        ASSERT_EQ(stage->currentTool(), mode);
        takeUsage();
        workspace->viewportUpdates.clear();
    }
    // Gives 1 when a tool is current and 0 when the stored number matches no tool. A result of 2
    // or more would mean that the buttons no longer exclude each other.
    int checkedButtons() const {
        int count = 0;
        for (int mode = 1; mode <= QStageToolsPaletteWidget::kToolCount; ++mode)
            count += button(mode)->isChecked() ? 1 : 0;
        return count;
    }
    // isVisible is true only if every parent is shown as well, so this gives 0 while the palette
    // is hidden or its settings are folded away, whichever tool is current.
    int shownPages() const {
        int count = 0;
        for (int mode = 1; mode <= QStageToolsPaletteWidget::kToolCount; ++mode)
            count += palette->page(mode)->isVisible() ? 1 : 0;
        return count;
    }
    QString header() const { return child<QToolButton>(palette.get(), "toolSettingsVisibilityToolButton")->text(); }

    std::unique_ptr<QStageToolsPaletteWidget> palette;
    std::shared_ptr<StageToolsSettings> previousStageTools;
    // Borrowed from the shared pointer the application holds, to read and set values without going
    // through the palette.
    StageToolsSettings* stage = nullptr;
    std::string previousUI;
};

} // namespace

// The height depends on the tool only while the settings are unfolded: tool 4 gives 190 unfolded
// and 56 folded. Numbers without a page, here -1, 0, 8 and 9, give the folded height of 56 even
// when the settings count as shown. The function is static, so no palette is needed.
TEST(QStageToolsPaletteSizeTest, SizesFollowTheToolAndTheFoldedSettings) {
    const struct {
        int tool;
        bool shown;
        int height;
    } cases[] = {
        {1, true, 100}, {2, true, 255}, {3, true, 190}, {4, true, 190}, {5, true, 100}, {6, true, 150}, {7, true, 185},
        {4, false, 56}, {2, false, 56}, {7, false, 56}, {9, true, 56},  {0, true, 56},  {-1, true, 56}, {8, true, 56},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QStageToolsPaletteWidget::minSizeFor(c.tool, c.shown), QSize(220, c.height))
            << c.tool << " " << c.shown;
}

TEST_F(QStageToolsPaletteWidgetTest, ThePaletteSizesFollowTheCurrentToolAndTheHeader) {
    choose(StageToolModeScale);
    // Minimum, default and maximum share one height, so the user can change only the width,
    // between 220 and 500.
    EXPECT_EQ(palette->minSize(), QSize(220, 190));
    EXPECT_EQ(palette->defaultSize(), QSize(220, 190));
    EXPECT_EQ(palette->maxSize(), QSize(500, 190));

    const QString scaleHeader = header();
    EXPECT_EQ(scaleHeader, "Scale Tool Settings:");
    // This call flips the state: the settings were unfolded, so it folds them. The click on the
    // same header button further down flips them back.
    palette->setToolSettingsVisibilityToolButton();
    EXPECT_FALSE(palette->showSettings());
    EXPECT_EQ(palette->minSize(), QSize(220, 56));
    EXPECT_EQ(palette->maxSize(), QSize(500, 56));
    EXPECT_FALSE(child<QWidget>(palette.get(), "toolSettingsFrame")->isVisible());
    EXPECT_FALSE(palette->page(StageToolModeScale)->isVisible());
    // Folding hides the frame and the page but keeps the title, so the user still sees whose
    // settings are folded.
    EXPECT_EQ(header(), scaleHeader);

    click(child<QToolButton>(palette.get(), "toolSettingsVisibilityToolButton"));
    EXPECT_TRUE(palette->showSettings());
    EXPECT_TRUE(palette->page(StageToolModeScale)->isVisible());
}

TEST_F(QStageToolsPaletteWidgetTest, ChoosingAToolMakesItCurrentRecordsItAndShowsOnlyItsPage) {
    // Indexed by tool number minus one: tool 4 reads names[3], "Scale". The usage name can differ
    // from the enum name, as tool 2 is StageToolModeMove but is recorded as "Translate".
    const char* const names[] = {"Select", "Translate", "Rotate", "Scale", "MovePivot", "MoveLookAt", "MagicTransform"};
    ASSERT_TRUE(palette->isEnabled());
    ASSERT_EQ(stage->currentTool(), StageToolModeMove);
    // Tool 2 comes last because it is current at the start. Clicking it first would be a click on
    // the current tool, which records no usage and causes no viewport update.
    for (int mode : {1, 3, 4, 5, 6, 7, 2}) {
        click(button(mode));
        EXPECT_EQ(stage->currentTool(), mode);
        EXPECT_EQ(takeUsage(), std::string("Usage event: StageToolsPalette {ToolMode=") + names[mode - 1] + "} x1\n");
        // Exactly one update per choice: the change goes through the workspace once, although one
        // button is unchecked and another checked along the way.
        EXPECT_EQ(workspace->viewportUpdates.size(), 1u) << mode;
        workspace->viewportUpdates.clear();
        EXPECT_EQ(checkedButtons(), 1);
        EXPECT_TRUE(button(mode)->isChecked());
        EXPECT_EQ(shownPages(), 1);
        EXPECT_TRUE(palette->page(mode)->isVisible()) << mode;
    }
    // page() hands out a common base type, so the casts confirm that the specialised page really
    // sits under its tool number.
    EXPECT_NE(dynamic_cast<QStageToolsMoveToolWidget*>(palette->page(StageToolModeMove)), nullptr);
    EXPECT_NE(dynamic_cast<QStageToolsScaleToolWidget*>(palette->page(StageToolModeScale)), nullptr);
    EXPECT_NE(dynamic_cast<QStageToolsMagicTransformToolWidget*>(palette->page(StageToolModeMagicTransform)), nullptr);
}

TEST_F(QStageToolsPaletteWidgetTest, ClickingTheCurrentToolKeepsItAndRecordsNothing) {
    // One tool without a manipulator and one with it, because a repeated click differs only in the
    // rebuild it asks for.
    for (int mode : {1, 3}) {
        choose(mode);
        // The count is static and keeps running from test to test, so only the difference from a
        // value read just before the click has meaning.
        const int before = QStageToolsManipulator::requestCount();
        click(button(mode));
        EXPECT_TRUE(button(mode)->isChecked());
        EXPECT_EQ(stage->currentTool(), mode);
        EXPECT_EQ(takeUsage(), "");
        EXPECT_TRUE(workspace->viewportUpdates.empty()) << "no setCurrentStageTool";
        // Only the select tool has no manipulator to rebuild.
        EXPECT_EQ(QStageToolsManipulator::requestCount() - before, mode == 1 ? 0 : 1);
    }
}

TEST_F(QStageToolsPaletteWidgetTest, ManipulatorRebuildsAskedForByTool) {
    // Starting from Select shows that unchecking its button adds no request of its own: the total
    // for the change is 1, not 2.
    choose(StageToolModeSelect);
    int before = QStageToolsManipulator::requestCount();
    click(button(StageToolModeRotate));
    EXPECT_EQ(QStageToolsManipulator::requestCount() - before, 1) << "rotate, with select unchecked on the way";

    choose(StageToolModeMove);
    before = QStageToolsManipulator::requestCount();
    auto* asObjects = control(StageToolModeMove, "modeAsObjectToolButton");
    // Two clicks go to "as objects" and back to "as group", so both directions are covered and the
    // grouping ends at its default.
    click(asObjects);
    click(asObjects);
    click(control(StageToolModeMove, "nudgeModeXYToolButton"));
    EXPECT_EQ(QStageToolsManipulator::requestCount(), before) << "grouping and nudge need no rebuild";
    click(control(StageToolModeMove, "transformSpaceWorldToolButton"));
    // The earlier value of before still serves, since the three clicks above left the count
    // unchanged. The one request therefore belongs to the change of axis space.
    EXPECT_EQ(QStageToolsManipulator::requestCount() - before, 1);
}

TEST_F(QStageToolsPaletteWidgetTest, EnabledOnlyWithAProjectAPanelAndTheStage) {
    EXPECT_TRUE(palette->isEnabled());
    // Each condition is broken alone and restored before the next, so a disabled palette has one
    // possible cause. updateUI is called after every change to bring the enabled state up to date
    // before it is read.
    workspace->setViewportMode(ViewportModeCanvas);
    palette->updateUI();
    EXPECT_FALSE(palette->isEnabled());
    EXPECT_TRUE(button(StageToolModeMove)->isChecked()) << "still shows the tool";

    workspace->setViewportMode(ViewportModeStage);
    // The project is still there, but the uuid matches none of its panels, so there is no current
    // panel to work on.
    project->setCurrentPanelUuid("no such panel", false, true);
    palette->updateUI();
    EXPECT_FALSE(palette->isEnabled());

    project->setCurrentPanelUuid(project->panels().front()->uuid(), false, true);
    palette->updateUI();
    EXPECT_TRUE(palette->isEnabled());

    // Removing the project comes last because nothing later in this test puts it back.
    app->setProjectPanelManager(nullptr, false);
    palette->updateUI();
    EXPECT_FALSE(palette->isEnabled());
}

TEST_F(QStageToolsPaletteWidgetTest, EachWorkspaceUIKeepsItsToolAndFoldedHeader) {
    choose(StageToolModeScale);
    palette->hide(); // saves under the current UI
    // A separate QSettings object sees the value at once, because objects for the same store
    // within one process share their changes.
    EXPECT_EQ(QSettings().value("UI/Canvas/Stage Tools/currentTool").toInt(), StageToolModeScale);

    // Written directly, as if the palette had been hidden earlier under the UI named "Stage". This
    // name is a workspace UI and part of the key; it is not the viewport mode.
    QSettings().setValue("UI/Stage/Stage Tools/currentTool", int(StageToolModeMoveLookAt));
    QSettings().setValue("UI/Stage/Stage Tools/showSettings", false);
    // The name changes while the palette is hidden. Hiding saves and showing loads under the name
    // current at that moment, so changing it before the hide would have stored the Canvas tool
    // under "Stage".
    app->setCurrentWorkspaceUI("Stage");
    takeUsage();
    palette->show();
    EXPECT_EQ(stage->currentTool(), StageToolModeMoveLookAt);
    EXPECT_FALSE(palette->showSettings());
    EXPECT_TRUE(button(StageToolModeMoveLookAt)->isChecked());
    EXPECT_TRUE(workspace->viewportUpdates.empty()) << "a stored tool does not go through the workspace";
    EXPECT_EQ(takeUsage().find("StageToolsPalette"), std::string::npos);

    palette->hide();
    // No keys exist under this name, so showing the palette keeps both the tool and the folded
    // header carried over from "Stage".
    app->setCurrentWorkspaceUI("Elsewhere");
    palette->show();
    EXPECT_EQ(stage->currentTool(), StageToolModeMoveLookAt) << "no stored settings: the present tool stays";
    EXPECT_FALSE(palette->showSettings());

    // The stored tool for "Stage" survives this call: the key still holds the look-at tool
    // afterwards.
    palette->resetUISettings("Stage");
    EXPECT_EQ(QSettings().value("UI/Stage/Stage Tools/currentTool").toInt(), StageToolModeMoveLookAt);
}

TEST_F(QStageToolsPaletteWidgetTest, AStoredToolOutsideTheRangeShowsNoToolUntilOneIsChosen) {
    const QString moveHeader = header();
    for (int stored : {0, 9, -1}) {
        // The hide must come before the write, because hiding saves the current tool under the
        // same key and would overwrite the test value.
        palette->hide();
        QSettings().setValue("UI/Canvas/Stage Tools/currentTool", stored);
        palette->show();
        // Loading does not correct the number: 9 is stored in the settings as 9. No button or page
        // matches it, the height falls to 56, and the header keeps the title it had before.
        EXPECT_EQ(int(stage->currentTool()), stored);
        EXPECT_EQ(checkedButtons(), 0) << stored;
        EXPECT_EQ(shownPages(), 0) << stored;
        EXPECT_EQ(palette->minSize(), QSize(220, 56));
        EXPECT_EQ(header(), moveHeader);
    }
    // A click on a real tool is enough to recover: its button, its page and the full height of 190
    // come back together.
    click(button(StageToolModeRotate));
    EXPECT_EQ(stage->currentTool(), StageToolModeRotate);
    EXPECT_EQ(checkedButtons(), 1);
    EXPECT_TRUE(palette->page(StageToolModeRotate)->isVisible());
    EXPECT_EQ(palette->minSize(), QSize(220, 190));
}

TEST_F(QStageToolsPaletteWidgetTest, EveryPageCarriesItsHelpFromConstruction) {
    // This palette is never shown or updated, so any help text found on it was set while it was
    // being built.
    QStageToolsPaletteWidget fresh(nullptr);
    const struct {
        int mode;
        const char* name;
    } controls[] = {
        {2, "transformSpaceObjectToolButton"},
        {2, "transformSpaceWorldToolButton"},
        {2, "manipPlaceMultiLastToolButton"},
        {2, "manipPlaceMultiCenterToolButton"},
        {2, "nudgeModeXYToolButton"},
        {2, "nudgeModeXZToolButton"},
        {2, "nudgeModeYZToolButton"},
        {2, "moveToolNudgeValueDoubleSpinBox"},
        {2, "label_19"},
        {3, "transformSpaceObjectToolButton"},
        {3, "transformSpaceWorldToolButton"},
        {3, "manipPlaceMultiLastToolButton"},
        {3, "manipPlaceMultiCenterToolButton"},
        {4, "transformSpaceObjectToolButton"},
        {4, "manipPlaceMultiLastToolButton"},
        {4, "manipPlaceMultiCenterToolButton"},
        {6, "modeObjectToolButton"},
        {6, "modeLookAtToolButton"},
        {6, "transformSpaceObjectToolButton"},
        {6, "transformSpaceWorldToolButton"},
        {7, "activatePushButton"},
        {7, "lockPushButton"},
        {7, "translateToolButton"},
        {7, "rotateToolButton"},
        {7, "previewLineToolButton"},
        {7, "previewObjectToolButton"},
    };
    for (const auto& c : controls) {
        // Looked up as a plain QWidget because the list mixes tool buttons, push buttons, a spin
        // box and a label.
        auto* widget = child<QWidget>(fresh.page(c.mode), c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->whatsThis().contains("More Info")) << c.mode << " " << c.name;
    }
    // The grouping buttons carry no help, unlike their neighbours on the same pages.
    EXPECT_TRUE(child<QWidget>(fresh.page(2), "modeAsGroupToolButton")->whatsThis().isEmpty());
    EXPECT_TRUE(child<QWidget>(fresh.page(4), "modeAsObjectToolButton")->whatsThis().isEmpty());
    for (int mode = 1; mode <= QStageToolsPaletteWidget::kToolCount; ++mode)
        EXPECT_TRUE(fresh.toolButton(mode)->whatsThis().contains("More Info")) << mode;
    EXPECT_EQ(child<QLabel>(fresh.page(1), "label_3")->text(), "No Settings.");
    EXPECT_EQ(child<QLabel>(fresh.page(5), "label_7")->text(), "No Settings.");
}

TEST_F(QStageToolsPaletteWidgetTest, PagesShowTheDefaultsAfterAFreshStart) {
    const struct {
        int mode;
        const char* name;
        bool checked;
    } states[] = {
        {2, "transformSpaceObjectToolButton", true},
        {2, "transformSpaceWorldToolButton", false},
        {2, "modeAsGroupToolButton", true},
        {2, "modeAsObjectToolButton", false},
        {2, "manipPlaceMultiLastToolButton", true},
        {2, "manipPlaceMultiCenterToolButton", false},
        {2, "nudgeModeXYToolButton", false},
        {2, "nudgeModeXZToolButton", true},
        {2, "nudgeModeYZToolButton", false},
        {3, "transformSpaceObjectToolButton", true},
        {3, "modeAsGroupToolButton", true},
        {3, "manipPlaceMultiLastToolButton", true},
        {4, "transformSpaceObjectToolButton", true},
        {4, "modeAsObjectToolButton", true},
        {4, "manipPlaceMultiLastToolButton", true},
        {4, "manipPlaceMultiCenterToolButton", false},
        {6, "modeObjectToolButton", false},
        {6, "modeLookAtToolButton", true},
        {6, "transformSpaceObjectToolButton", false},
        {6, "transformSpaceWorldToolButton", true},
        {7, "activatePushButton", false},
        {7, "lockPushButton", false},
        {7, "translateToolButton", true},
        {7, "rotateToolButton", false},
        {7, "previewLineToolButton", true},
        {7, "previewObjectToolButton", true},
    };
    for (const auto& s : states) {
        // A page must be the shown one before its buttons are read, since a hidden page does not
        // follow the settings. The rows are grouped by tool, so each page is chosen at most once,
        // and page 2 needs no click because Move is current from the start.
        if (stage->currentTool() != s.mode)
            choose(s.mode);
        EXPECT_EQ(control<QAbstractButton>(s.mode, s.name)->isChecked(), s.checked) << s.mode << " " << s.name;
    }
    choose(StageToolModeMove);
    EXPECT_EQ(control<QDoubleSpinBox>(2, "moveToolNudgeValueDoubleSpinBox")->text(), "1.00");
    // The trailing space belongs to the expected text.
    EXPECT_EQ(control(4, "manipPlaceMultiCenterToolButton")->text(), "Selection Centre ");
}

TEST_F(QStageToolsPaletteWidgetTest, AMovePairAlwaysKeepsOneButtonChecked) {
    // Two buttons stand for two values, so a click on the checked one cannot simply uncheck it:
    // that would leave the row without a choice. World is clicked twice here, giving World and
    // then Object.
    auto* object = control(2, "transformSpaceObjectToolButton");
    auto* world = control(2, "transformSpaceWorldToolButton");
    click(world);
    EXPECT_EQ(stage->translateAxisMode(), StageToolAxisModeWorld);
    click(world); // the checked one: its partner becomes the choice
    EXPECT_EQ(stage->translateAxisMode(), StageToolAxisModeObject);
    EXPECT_TRUE(object->isChecked());
    EXPECT_FALSE(world->isChecked());

    auto* group = control(2, "modeAsGroupToolButton");
    auto* asObjects = control(2, "modeAsObjectToolButton");
    click(asObjects);
    EXPECT_EQ(stage->translateManipTransformMode(), StageToolTransformModeAsObjects);
    click(asObjects);
    EXPECT_EQ(stage->translateManipTransformMode(), StageToolTransformModeAsGroup);
    EXPECT_TRUE(group->isChecked());
    EXPECT_FALSE(asObjects->isChecked());

    auto* last = control(2, "manipPlaceMultiLastToolButton");
    auto* centre = control(2, "manipPlaceMultiCenterToolButton");
    // Last is checked by default, so this first click already lands on a checked button and moves
    // the choice to the centre.
    click(last);
    EXPECT_EQ(stage->translateManipLocationMode(), StageToolManipLocationModeSelectionCenter);
    EXPECT_TRUE(centre->isChecked());
    EXPECT_FALSE(last->isChecked());
}

TEST_F(QStageToolsPaletteWidgetTest, TheNudgePlaneKeepsTheClickedButtonAndTheAmountIsClamped) {
    auto* xy = control(2, "nudgeModeXYToolButton");
    auto* xz = control(2, "nudgeModeXZToolButton");
    auto* yz = control(2, "nudgeModeYZToolButton");
    // XZ is the default, so this clicks a checked button. With three planes there is no single
    // partner to pass the choice to, so the button stays checked and the mode stays the same,
    // unlike the pairs on this page.
    click(xz);
    EXPECT_TRUE(xz->isChecked());
    EXPECT_EQ(stage->translateNudgeMode(), StageToolNudgeModeXZ);
    EXPECT_FALSE(xy->isChecked());
    EXPECT_FALSE(yz->isChecked());

    click(yz);
    EXPECT_EQ(stage->translateNudgeMode(), StageToolNudgeModeYZ);
    EXPECT_TRUE(yz->isChecked());
    EXPECT_FALSE(xz->isChecked());
    EXPECT_FALSE(xy->isChecked());

    auto* amount = control<QDoubleSpinBox>(2, "moveToolNudgeValueDoubleSpinBox");
    const struct {
        double entered;
        float stored;
    } amounts[] = {{2.5, 2.5f}, {20000.0, 10000.0f}, {0.001, 0.01f}, {3.14159, 3.14f}};
    for (const auto& a : amounts) {
        amount->setValue(a.entered);
        EXPECT_FLOAT_EQ(stage->translateNudgeValue(), a.stored) << a.entered;
    }
}

TEST_F(QStageToolsPaletteWidgetTest, TheScalePageSingleButtonsSwitchBetweenTwoValues) {
    choose(StageToolModeScale);
    // This button has no partner on the page: checked means Object and unchecked means World, and
    // its text stays "Object" in both states.
    auto* object = control(4, "transformSpaceObjectToolButton");
    click(object);
    EXPECT_EQ(stage->scaleAxisMode(), StageToolAxisModeWorld);
    EXPECT_FALSE(object->isChecked());
    EXPECT_EQ(object->text(), "Object");
    click(object);
    EXPECT_EQ(stage->scaleAxisMode(), StageToolAxisModeObject);
    EXPECT_TRUE(object->isChecked());

    auto* asObjects = control(4, "modeAsObjectToolButton");
    click(asObjects);
    EXPECT_EQ(stage->scaleManipTransformMode(), StageToolTransformModeAsGroup);
    // Reloads the page from the settings, which shows that the unchecked look agrees with the
    // stored "as group" value and is not just left over from the click.
    palette->page(StageToolModeScale)->updateUI();
    EXPECT_FALSE(asObjects->isChecked());

    // The location still uses two buttons here, so it follows the pair rule: clicking the checked
    // one selects the other.
    auto* last = control(4, "manipPlaceMultiLastToolButton");
    auto* centre = control(4, "manipPlaceMultiCenterToolButton");
    click(last);
    EXPECT_EQ(stage->scaleManipLocationMode(), StageToolManipLocationModeSelectionCenter);
    EXPECT_TRUE(centre->isChecked());
    click(centre);
    EXPECT_EQ(stage->scaleManipLocationMode(), StageToolManipLocationModeLastSelected);
    EXPECT_TRUE(last->isChecked());
    EXPECT_FALSE(centre->isChecked());
}

TEST_F(QStageToolsPaletteWidgetTest, TheLookAtPairsChooseModeAndSpace) {
    choose(StageToolModeMoveLookAt);
    auto* lookAt = control(6, "modeLookAtToolButton");
    const int before = QStageToolsManipulator::requestCount();
    // Look-at is checked by default, so clicking it passes the choice to the object button, which
    // stands for StageToolMoveLookAtModeEntry.
    click(lookAt);
    EXPECT_EQ(stage->moveLookAtMode(), StageToolMoveLookAtModeEntry);
    EXPECT_TRUE(control(6, "modeObjectToolButton")->isChecked());
    EXPECT_FALSE(lookAt->isChecked());
    click(control(6, "transformSpaceObjectToolButton"));
    EXPECT_EQ(stage->lookAtAxisMode(), StageToolAxisModeObject);
    EXPECT_FALSE(control(6, "transformSpaceWorldToolButton")->isChecked());
    // Both clicks count: changing the mode and changing the space each ask for one rebuild.
    EXPECT_EQ(QStageToolsManipulator::requestCount() - before, 2);
}

TEST_F(QStageToolsPaletteWidgetTest, MagicTransformSwitchesAreIndependent) {
    choose(StageToolModeMagicTransform);
    auto* activate = control<QPushButton>(7, "activatePushButton");
    auto* lock = control<QPushButton>(7, "lockPushButton");
    const int before = QStageToolsManipulator::requestCount();
    // The lock is switched on first, while the tool is inactive, to show that neither switch needs
    // or changes the other.
    click(lock);
    EXPECT_TRUE(stage->magicTransformLock());
    EXPECT_FALSE(stage->magicTransformActive());
    EXPECT_FALSE(activate->isChecked());
    click(activate);
    EXPECT_TRUE(stage->magicTransformActive());
    EXPECT_TRUE(lock->isChecked());
    // Rotate starts off and the preview line starts on, so one click each turns the first on and
    // the second off. Translate and the preview object, both on by default, must keep their state.
    click(control(7, "rotateToolButton"));
    click(control(7, "previewLineToolButton"));
    EXPECT_TRUE(stage->magicTransformRotate());
    EXPECT_FALSE(stage->magicTransformShowLine());
    EXPECT_TRUE(stage->magicTransformTranslate());
    EXPECT_TRUE(stage->magicTransformShowObject());
    // None of the four switches asks for a manipulator rebuild, in contrast to the axis space on
    // the other pages.
    EXPECT_EQ(QStageToolsManipulator::requestCount(), before);
}

TEST_F(QStageToolsPaletteWidgetTest, AStoredValueNoButtonShowsLeavesTheRowAsItWas) {
    // The numbers 2, 5 and 7 match no button in their rows. They go straight into the settings, so
    // the page learns of them only through updateUI.
    stage->setTranslateAxisMode(StageToolAxisMode(2));
    stage->setTranslateNudgeMode(StageToolNudgeMode(5));
    stage->setTranslateManipTransformMode(StageToolTransformMode(7));
    palette->page(StageToolModeMove)->updateUI();
    // With no match the refresh checks and unchecks nothing, so the rows still show the defaults:
    // Object, XZ and group. What the page shows can therefore differ from what is stored.
    EXPECT_TRUE(control(2, "transformSpaceObjectToolButton")->isChecked());
    EXPECT_FALSE(control(2, "transformSpaceWorldToolButton")->isChecked());
    EXPECT_TRUE(control(2, "nudgeModeXZToolButton")->isChecked());
    EXPECT_TRUE(control(2, "modeAsGroupToolButton")->isChecked());
    // No slot ran: the odd values are still stored.
    EXPECT_EQ(int(stage->translateAxisMode()), 2);
    EXPECT_EQ(int(stage->translateNudgeMode()), 5);
    EXPECT_EQ(int(stage->translateManipTransformMode()), 7);
}

TEST_F(QStageToolsPaletteWidgetTest, AHiddenPageDoesNotFollowTheSettings) {
    choose(StageToolModeMove);
    stage->setScaleAxisMode(StageToolAxisModeWorld);
    stage->setScaleManipLocationMode(StageToolManipLocationModeSelectionCenter);
    // Even a direct updateUI leaves a hidden page alone, so its buttons may show old values until
    // its tool is chosen.
    palette->page(StageToolModeScale)->updateUI();
    EXPECT_TRUE(control(4, "transformSpaceObjectToolButton")->isChecked());
    EXPECT_TRUE(control(4, "manipPlaceMultiLastToolButton")->isChecked());

    // Choosing the tool shows the page and loads both changed values, so code that changes
    // settings need not refresh hidden pages.
    choose(StageToolModeScale);
    EXPECT_FALSE(control(4, "transformSpaceObjectToolButton")->isChecked());
    EXPECT_TRUE(control(4, "manipPlaceMultiCenterToolButton")->isChecked());
}

TEST_F(QStageToolsPaletteWidgetTest, EveryButtonShowsItsIcon) {
    for (int mode = 1; mode <= QStageToolsPaletteWidget::kToolCount; ++mode)
        EXPECT_FALSE(button(mode)->icon().isNull()) << mode;
    // No tool is chosen first, so the buttons of pages 6 and 7 must have their icons while those
    // pages are still hidden.
    const struct {
        int mode;
        const char* name;
    } buttons[] = {
        {2, "transformSpaceObjectToolButton"},
        {2, "transformSpaceWorldToolButton"},
        {2, "modeAsGroupToolButton"},
        {2, "manipPlaceMultiLastToolButton"},
        {2, "manipPlaceMultiCenterToolButton"},
        {2, "nudgeModeXYToolButton"},
        {2, "nudgeModeXZToolButton"},
        {2, "nudgeModeYZToolButton"},
        {6, "modeObjectToolButton"},
        {7, "activatePushButton"},
        {7, "lockPushButton"},
        {7, "rotateToolButton"},
    };
    for (const auto& b : buttons)
        EXPECT_FALSE(control<QAbstractButton>(b.mode, b.name)->icon().isNull()) << b.mode << " " << b.name;
}

// The application makes the palette when it prepares its interface, in
// each of two cycles in one process.
TEST(QStageToolsPaletteRegistrationTest, TheApplicationPreparesTheStageToolsPalette) {
    // Runs this same test program again as a child process, which keeps the full start and
    // shutdown of the interface apart from the application the other tests use.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the child run without a display; the rest of its environment is copied from this
    // process.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gui-cycles")});
    // waitForFinished returns false if the child has not ended within 60 seconds or failed to
    // start, and the test then stops before reading any output.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString log = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // The tooltip line must appear before "cycle 1 done" and again between that line and "cycle 2
    // done", so a palette made once and reused would not match. The groups (.*\n)* let any number
    // of other log lines stand between; the line break is written out because a dot does not match
    // it.
    const QRegularExpression made("QStageToolsPaletteWidget::initTooltips\\n(.*\\n)*cycle 1 done\\n(.*\\n)*"
                                  "QStageToolsPaletteWidget::initTooltips\\n(.*\\n)*cycle 2 done\\n");
    EXPECT_TRUE(made.match(log).hasMatch()) << log.toStdString();
}

} // namespace QStageToolsPaletteWidgetTestCases
