// The stage view toolbar on a real container: what it shows for each camera
// and width, the camera steps, the draw quality, every menu item's store,
// the settings dialog's tab, and the camera buttons.

#include "StageViewFixture.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/StageEntryNull.h"
#include "UI/Workspaces/QStageViewToolbarWidget.h"
#include "Viewport/CanvasBaseSettings.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

namespace QStageViewToolbarWidgetTestCases {

namespace {

// Drives the toolbar of view 0 in the fixture's container. The helpers reach the controls by
// object name and the menu items by their text, so a test needs no accessors on the toolbar beyond
// its menus.
class QStageViewToolbarWidgetTest : public StageViewFixture {
protected:
    void SetUp() override
    {
        StageViewFixture::SetUp();
        // GTEST_SKIP and a failed ASSERT leave only the function they stand in, so a base SetUp
        // that gave up still returns here. Without this check the next line would use a container
        // that may not have been made.
        if (IsSkipped() || HasFatalFailure())
            return;
        toolbar = container->toolbarWidget(0);
        ASSERT_NE(toolbar, nullptr);
        // Several tests change the camera on the fixture's view and read the result on the
        // toolbar, which only makes sense if the two belong together.
        ASSERT_EQ(toolbar->view(), view);
    }

    // Finds a child by type and object name together. EXPECT records a miss with the name but does
    // not stop the test, so the caller gets null for an unknown name.
    template <class W>
    W* control(const char* name)
    {
        W* w = toolbar->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QToolButton* button(const char* name) { return control<QToolButton>(name); }
    // Compares the whole text, so quotes and trailing dots count, and returns the first match. A
    // miss is reported here and gives null; tests that go on to use the action more than once
    // assert on it first.
    QAction* item(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }
    // Sets the camera on the view itself, not through the toolbar, and then refreshes the toolbar
    // so that the checks read controls matching the new camera.
    void showCamera(StageCamera camera)
    {
        view->setActiveCameraType(camera);
        toolbar->updateUI();
    }
    // Dereferences the open project, so it must not be called once a test has closed it.
    ProjectSettings& settings() { return *project()->settings(); }

    QStageViewToolbarWidget* toolbar = nullptr;
};

} // namespace

TEST_F(QStageViewToolbarWidgetTest, TheTopCameraHidesTheOverlayGroupAndThePanelCameraShowsIt)
{
    showCamera(StageCameraTop);
    // isHidden reads the widget's own flag, so the answer does not depend on whether the container
    // is on screen, as isVisible would.
    EXPECT_TRUE(control<QWidget>("overlaysWidget")->isHidden());
    auto* chooser = control<QComboBox>("stageCameraComboBox");
    EXPECT_EQ(chooser->currentIndex(), 4);
    EXPECT_EQ(chooser->currentText(), "Top Camera");
    // Top stands at index 4 with an entry on either side, so both steps are open. The panel camera
    // below is index 0 and has nothing before it.
    EXPECT_TRUE(button("previousCameraToolButton")->isEnabled());
    EXPECT_TRUE(button("nextCameraToolButton")->isEnabled());

    showCamera(StageCameraPanel);
    EXPECT_FALSE(control<QWidget>("overlaysWidget")->isHidden());
    EXPECT_EQ(chooser->currentIndex(), 0);
    EXPECT_FALSE(button("previousCameraToolButton")->isEnabled());
}

TEST_F(QStageViewToolbarWidgetTest, WidthRuleOnThePanelCamera)
{
    // 690 is the narrowest width that keeps the separate quality buttons; at 689 the menu button
    // takes their place.
    struct Case {
        int width;
        bool qualityButtons;
    } cases[] = {{700, true}, {690, true}, {689, false}};
    showCamera(StageCameraPanel);
    for (const Case& c : cases) {
        // The explicit refresh makes the checks read the state worked out for this width, whether
        // or not a resize event has been delivered yet.
        toolbar->resize(c.width, QStageViewToolbarWidget::kHeight);
        toolbar->updateUI();
        EXPECT_EQ(!control<QWidget>("qualityWidget")->isHidden(), c.qualityButtons) << c.width;
        // The menu button is expected to be the exact opposite of the button group, so the quality
        // can be reached at each width and is not offered twice.
        EXPECT_EQ(!button("qualityMenuButton")->isHidden(), !c.qualityButtons) << c.width;
        EXPECT_TRUE(button("previousCameraToolButton")->isHidden()) << c.width;
    }
    using Fit = QStageViewToolbarWidget::WidthFit;
    // The rule is a static function of a width and a flag, so it can be checked without resizing a
    // widget. Fit is compared as a whole: between 499 and 429, with the same flag, the second
    // member turns on and the third turns off.
    EXPECT_EQ(QStageViewToolbarWidget::widthFit(760, true), (Fit{true, false, true}));
    EXPECT_EQ(QStageViewToolbarWidget::widthFit(499, false), (Fit{false, false, true}));
    EXPECT_EQ(QStageViewToolbarWidget::widthFit(429, false), (Fit{false, true, false}));
}

TEST_F(QStageViewToolbarWidgetTest, PreviousAndNextStepThroughTheChooserOrder)
{
    // The chooser order has two ends and does not wrap: the panel camera has no previous entry and
    // the left camera has no next one.
    showCamera(StageCameraPanel);
    EXPECT_FALSE(button("previousCameraToolButton")->isEnabled());
    showCamera(StageCameraLeft);
    EXPECT_FALSE(button("nextCameraToolButton")->isEnabled());

    showCamera(StageCameraTop);
    // Calls the step directly, then reads the view: the toolbar must pass the new camera on, not
    // just move its own chooser. From top the next is left, and from front the previous is edit.
    toolbar->setNextCameraToolButton();
    EXPECT_EQ(view->activeCameraType(), StageCameraLeft);
    showCamera(StageCameraFront);
    toolbar->setPreviousCameraToolButton();
    EXPECT_EQ(view->activeCameraType(), StageCameraEdit);

    // The last step left the view on the edit camera, so a top camera afterwards can only come
    // from the chooser. QComboBox signals only when the index changes, so the chooser must not
    // already stand at 4 here.
    control<QComboBox>("stageCameraComboBox")->setCurrentIndex(4);
    EXPECT_EQ(view->activeCameraType(), StageCameraTop);
    // Index 0 is the panel camera's own entry, yet 2 and 7 give the panel camera as well: it is
    // the fallback where an index yields no other camera.
    EXPECT_EQ(QStageViewToolbarWidget::cameraForIndex(2), StageCameraPanel);
    EXPECT_EQ(QStageViewToolbarWidget::cameraForIndex(7), StageCameraPanel);
}

TEST_F(QStageViewToolbarWidgetTest, QualityButtonsAndItemsWriteTheCameraAndMarkThePanel)
{
    showCamera(StageCameraTop);
    auto top = stage->topCamera();
    // The next two checks depend on the projection: with this orthographic camera the high quality
    // button is disabled while the menu item for the same mode stays enabled. An ASSERT stops the
    // test if the stage's top camera is of another type.
    ASSERT_EQ(top->cameraType, StageEntryCameraTypeOrthographic);
    EXPECT_FALSE(button("qualityHighQualityToolButton")->isEnabled());
    QAction* high = item(toolbar->qualityMenu(), "High Quality");
    ASSERT_NE(high, nullptr);
    EXPECT_TRUE(high->isEnabled());
    // Cleared first, so that the flag found set below was set by the trigger and not by the
    // fixture's preparations.
    panel->setChangedSinceSave(false);
    high->trigger();
    EXPECT_EQ(top->cameraRenderMode, StageEntryCameraRenderModeHigh);
    EXPECT_TRUE(panel->changedSinceSave());
    // Read without a refresh from the test, so the mark must be right as soon as the item has been
    // triggered.
    EXPECT_TRUE(high->isChecked());

    showCamera(StageCameraPanel);
    panel->setChangedSinceSave(false);
    QTest::mouseClick(button("qualityWireframeToolButton"), Qt::LeftButton);
    // The mode is stored in the camera the view shows, so after the switch the click must reach
    // the panel camera and no longer the top one.
    EXPECT_EQ(stage->panelCamera()->cameraRenderMode, StageEntryCameraRenderModeWireframe);
    EXPECT_TRUE(panel->changedSinceSave());
    EXPECT_TRUE(button("qualityWireframeToolButton")->isChecked());
    EXPECT_FALSE(button("qualityHighQualityToolButton")->isChecked());
    // A quality change marks the panel as changed but is not undoable: neither the menu item nor
    // the button may leave a step in the queue.
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(QStageViewToolbarWidgetTest, EveryProjectItemFlipsItsFlagAndItsCheckMarkFollows)
{
    using Get = bool (ProjectSettings::*)() const;
    // Pairs a menu item with the getter of the flag it must flip. A new item that stores a project
    // flag is covered by adding a row; the text must match the menu's to the letter.
    struct Case {
        QMenu* menu;
        const char* text;
        Get get;
    } cases[] = {
        {toolbar->overlaysMenu(), "Panel Name", &ProjectSettings::showStagePanelName},
        {toolbar->overlaysMenu(), "Panel Time Code", &ProjectSettings::showStagePanelTimeCode},
        {toolbar->overlaysMenu(), "Panel Focal Length", &ProjectSettings::showStagePanelFocalLength},
        {toolbar->overlaysMenu(), "Panel Dialogue", &ProjectSettings::showStagePanelDialogue},
        {toolbar->overlaysMenu(), "Panel Action", &ProjectSettings::showStagePanelAction},
        {toolbar->overlaysMenu(), "Panel Camera", &ProjectSettings::showStagePanelCamera},
        {toolbar->overlaysMenu(), "Panel Tag Colour", &ProjectSettings::showStagePanelTagColor},
        {toolbar->overlaysMenu(), "Canvas Forground Overlay", &ProjectSettings::showStageCanvasForgroundOverlay},
        {toolbar->overlaysMenu(), "Canvas Background Overlay", &ProjectSettings::showStageCanvasBackgroundOverlay},
        {toolbar->guidesMenu(), "Canvas Origin", &ProjectSettings::showStageCanvasOrigin},
        {toolbar->guidesMenu(), "Action Safe Region", &ProjectSettings::showStageActionSafeRegion},
        {toolbar->guidesMenu(), "Title Safe Region", &ProjectSettings::showStageTitleSafeRegion},
        {toolbar->extrasMenu(), "Cameras", &ProjectSettings::showStageCameras},
        {toolbar->extrasMenu(), "Lights", &ProjectSettings::showStageLights},
        {toolbar->extrasMenu(), "Locators", &ProjectSettings::showStageLocators},
        {toolbar->extrasMenu(), "Decals", &ProjectSettings::showStageDecals},
        {toolbar->extrasMenu(), "Info Overlay", &ProjectSettings::showStageInfoOverlay},
        {toolbar->extrasMenu(), "Axis Overlay", &ProjectSettings::showStageAxisOverlay},
        {toolbar->extrasMenu(), "Grid", &ProjectSettings::showStageGrid},
    };
    for (const Case& c : cases) {
        QAction* action = item(c.menu, QString::fromLatin1(c.text));
        ASSERT_NE(action, nullptr);
        // The expected value is the opposite of what was found, so the table does not depend on
        // the defaults of a new project.
        const bool before = (settings().*c.get)();
        // Cleared for each row, otherwise the first item's mark would hide a later item that
        // forgets to set it. These flags belong to the project, so the project is marked here, not
        // the panel.
        project()->setChangedSinceSave(false);
        action->trigger();
        EXPECT_EQ((settings().*c.get)(), !before) << c.text;
        EXPECT_TRUE(project()->changedSinceSave()) << c.text;
        // A checkable action toggles itself when triggered. After the refresh the mark has to
        // agree with the stored flag as well, which catches an item refreshed from a different
        // flag.
        toolbar->updateUI();
        EXPECT_EQ(action->isChecked(), !before) << c.text;
    }
}

TEST_F(QStageViewToolbarWidgetTest, ShowAndHideAllTurnTheNineOverlaysAndTheThreeGuides)
{
    using Get = bool (ProjectSettings::*)() const;
    // Must list the same flags as the overlay rows of the item test, because Show All and Hide All
    // are checked against this table alone.
    const Get overlays[] = {&ProjectSettings::showStagePanelName,          &ProjectSettings::showStagePanelTimeCode,
                            &ProjectSettings::showStagePanelFocalLength,   &ProjectSettings::showStagePanelDialogue,
                            &ProjectSettings::showStagePanelAction,        &ProjectSettings::showStagePanelCamera,
                            &ProjectSettings::showStagePanelTagColor,      &ProjectSettings::showStageCanvasForgroundOverlay,
                            &ProjectSettings::showStageCanvasBackgroundOverlay};
    const Get guides[] = {&ProjectSettings::showStageCanvasOrigin, &ProjectSettings::showStageActionSafeRegion,
                          &ProjectSettings::showStageTitleSafeRegion};
    item(toolbar->overlaysMenu(), "Show All 'Panel Camera' Overlays")->trigger();
    for (Get get : overlays)
        EXPECT_TRUE((settings().*get)());
    // The foreground picture is made when it is shown and missing, and only then.
    WorkspaceGL* hub = workspace.gl();
    // OpenGL never hands out 0 as a texture name, so a value other than 0 means that Show All has
    // had the picture made.
    const unsigned above = hub->glStageCanvasAboveTexture();
    EXPECT_NE(above, 0u);
    // After Show All each flag is on. This turns the background off and leaves it off; the next
    // two triggers turn the foreground off and on again, and the texture name must stay the one
    // read above.
    item(toolbar->overlaysMenu(), "Canvas Background Overlay")->trigger();
    item(toolbar->overlaysMenu(), "Canvas Forground Overlay")->trigger();
    item(toolbar->overlaysMenu(), "Canvas Forground Overlay")->trigger();
    EXPECT_TRUE(settings().showStageCanvasForgroundOverlay());
    EXPECT_EQ(hub->glStageCanvasAboveTexture(), above);
    // Starts from a mixed state, with the background off and the other eight on. Hide All must
    // therefore store false: flipping each flag would turn the background back on.
    item(toolbar->overlaysMenu(), "Hide All 'Panel Camera' Overlays")->trigger();
    for (Get get : overlays)
        EXPECT_FALSE((settings().*get)());

    // Showing first and hiding second checks both directions, whatever the guides were set to at
    // the start.
    item(toolbar->guidesMenu(), "Show All 'Panel Camera' Guides")->trigger();
    for (Get get : guides)
        EXPECT_TRUE((settings().*get)());
    item(toolbar->guidesMenu(), "Hide All 'Panel Camera' Guides")->trigger();
    for (Get get : guides)
        EXPECT_FALSE((settings().*get)());
}

TEST_F(QStageViewToolbarWidgetTest, PreferenceItemsAndTheGridsButton)
{
    // These two overlays are stored in the application's preferences, not in the project's
    // settings, and so are shared by all four views.
    StagePreferences& prefs = *g_customApplication->preferences()->stage();
    item(toolbar->extrasMenu(), "Navigation Overlay")->trigger();
    // Unlike the project items, this expects fixed values: the navigation overlay has to start
    // switched on and the position overlay switched off.
    EXPECT_FALSE(prefs.showNavigationOverlay());
    item(toolbar->extrasMenu(), "Object Position Overlay")->trigger();
    EXPECT_TRUE(prefs.showTransformOverlay());
    // One preference for every view: the second view's toolbar shows it.
    container->toolbarWidget(1)->updateUI();
    EXPECT_FALSE(item(container->toolbarWidget(1)->extrasMenu(), "Navigation Overlay")->isChecked());

    // The grids flag lives in the canvas settings of the workspace's GL object, a third place
    // beside project and preferences. Its value is read first, so the test does not rely on a
    // default.
    CanvasBaseSettings& canvas = workspace.gl()->glWidgetStageCanvasGLSettings();
    const bool grids = canvas.showGrids();
    showCamera(StageCameraPanel);
    QTest::mouseClick(button("gridsToolButton"), Qt::LeftButton);
    EXPECT_EQ(canvas.showGrids(), !grids);
    toolbar->updateUI();
    EXPECT_EQ(button("gridsToolButton")->isChecked(), !grids);
}

TEST_F(QStageViewToolbarWidgetTest, SettingsItemsOpenTheDialogOnTheirTab)
{
    std::vector<int> tabs;
    // Stands in for running the dialog modally, so nothing waits for a user. It notes the open tab
    // while the dialog still exists and answers Rejected, as if it had been cancelled; -1 keeps a
    // dialog without tabs from passing as tab 0.
    workspace.setDialogRunner([&](QDialog& dialog) {
        auto* tabWidget = dialog.findChild<QTabWidget*>();
        tabs.push_back(tabWidget ? tabWidget->currentIndex() : -1);
        return int(QDialog::Rejected);
    });
    item(toolbar->overlaysMenu(), "Panel Overlays Settings...")->trigger();
    item(toolbar->guidesMenu(), "Panel Guides Settings...")->trigger();
    // The order counts: the overlays item opens tab 0 and the guides item tab 1, with one dialog
    // each.
    EXPECT_EQ(tabs, (std::vector<int>{0, 1}));
}

TEST_F(QStageViewToolbarWidgetTest, CameraButtonsHomeLookFrameAndFit)
{
    showCamera(StageCameraPanel);
    auto camera = stage->panelCamera();
    // Moves the camera away from home first, so that the home button has something to change.
    camera->setTranslation(G3D::Vector3(3, 3, 9), false);
    QTest::mouseClick(button("stageHomeViewToolButton"), Qt::LeftButton);
    EXPECT_EQ(camera->translation(), G3D::Vector3(20, 20, 20));
    // The whole list is compared, so the direct setTranslation above must leave no step and the
    // button exactly one.
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Panel Camera Transform"});

    // Look-at takes the selection when there is one.
    auto a = std::make_shared<StageEntryNull>("a");
    a->nullType = StageEntryNullTypeLocator;
    a->setTranslation(G3D::Vector3(4, 0, 0));
    auto b = std::make_shared<StageEntryNull>("b");
    b->nullType = StageEntryNullTypeLocator;
    b->setTranslation(G3D::Vector3(-4, 2, 0));
    stage->addEntryToRoot(a);
    stage->addEntryToRoot(b);
    // The selection holds uuids, not entries. With only a selected, the target is a's own position
    // and b has no influence.
    stage->stageEntriesSelected() = {a->uuid()};
    QTest::mouseClick(button("stageLookAtViewToolButton"), Qt::LeftButton);
    EXPECT_EQ(camera->cameraLookAtPos(), G3D::Vector3(4, 0, 0));
    // With nothing selected the target is the middle of all the entries: a at (4, 0, 0) and b at
    // (-4, 2, 0) give (0, 1, 0).
    stage->stageEntriesSelected().clear();
    QTest::mouseClick(button("stageLookAtViewToolButton"), Qt::LeftButton);
    EXPECT_EQ(camera->cameraLookAtPos(), G3D::Vector3(0, 1, 0));

    // A box with volume is framed and fitted by moving the panel camera: a step each.
    auto c = std::make_shared<StageEntryNull>("c");
    c->nullType = StageEntryNullTypeLocator;
    // Gives the box its depth: a and b both lie at z = 0. It now spans x -4 to 4, y 0 to 2 and z 0
    // to 3, with its centre at (0, 1, 1.5), which the last check expects.
    c->setTranslation(G3D::Vector3(0, 0, 3));
    stage->addEntryToRoot(c);
    // Drops the steps left by the home and look-at clicks, so that the list below holds only those
    // of frame and fit.
    workspace.undoQueue().clear();
    QTest::mouseClick(button("stageFrameViewToolButton"), Qt::LeftButton);
    QTest::mouseClick(button("stageFitViewToolButton"), Qt::LeftButton);
    EXPECT_EQ(undoLabels(), (std::vector<std::string>{"Panel Camera Transform", "Panel Camera Transform"}));
    EXPECT_EQ(camera->cameraLookAtPos(), G3D::Vector3(0, 1, 1.5f));
}

TEST_F(QStageViewToolbarWidgetTest, WithoutAViewTheToolbarActsOnThePrimaryViewOfTheWorkspacesContainer)
{
    // Taken from the workspace's GL object and not from the fixture's member, because that is
    // where a toolbar without a view has to look.
    QStageViewWidget* own = workspace.gl()->stageViewWidget();
    ASSERT_NE(own, nullptr);
    QStageViewToolbarWidget loose(nullptr, nullptr);
    loose.setActiveCameraType(StageCameraTop);
    EXPECT_EQ(own->primaryGLWidget()->activeCameraType(), StageCameraTop);
    // The stage's camera is found through the same fallback view, so changing the type above also
    // changes which camera the toolbar edits.
    EXPECT_EQ(loose.activeCamera(), stage->topCamera());
}

TEST_F(QStageViewToolbarWidgetTest, WithoutAProjectTheProjectItemsAreUncheckedAndDoNothing)
{
    // Switched on and refreshed first, so that the unchecked item after closing is a real change
    // and not just its starting state.
    settings().setShowStagePanelName(true);
    toolbar->updateUI();
    QAction* name = item(toolbar->overlaysMenu(), "Panel Name");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isChecked());
    ASSERT_TRUE(workspace.closeProject(false, false));
    ASSERT_EQ(g_customApplication->project(), nullptr);
    // The refresh has to cope with a null project and treat each project flag as off.
    toolbar->updateUI();
    EXPECT_FALSE(name->isChecked());
    // Counts the viewport updates the fixture has recorded so far. With no settings left to read,
    // an unchanged count is the sign that neither item went on to ask for a redraw.
    const size_t refreshes = workspace.viewportUpdates.size();
    name->trigger();
    item(toolbar->overlaysMenu(), "Show All 'Panel Camera' Overlays")->trigger();
    EXPECT_EQ(workspace.viewportUpdates.size(), refreshes);
}

} // namespace QStageViewToolbarWidgetTestCases
