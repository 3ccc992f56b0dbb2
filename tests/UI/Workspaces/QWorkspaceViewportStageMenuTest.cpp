// The stage View menu on the real bar: the project items and their events,
// the active-view texts by layout, "Remove View Roll" with an orthographic
// camera, the canvas overlay images, the quality marks of the active
// camera, and the single keys of a stage view through the special
// shortcuts.

#include "UI/Workspaces/QWorkspaceViewportStageMenu.h"

#include "MenuTestSupport.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageToolsSettings.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QStageGLWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceViewportCanvasMenu.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOpenGLContext>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QWorkspaceViewportStageMenuTestCases {

namespace {

using menutest::UsageCapture;

// Tests call openStage() first and buildViews() second. The first fills panel and stage, the
// second fills views, and until then those members are null. Each test starts in stage mode, where
// this menu is live.
class QWorkspaceViewportStageMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        // The tool settings are the application's own object and may be absent, so the saved tool
        // falls back to Move, which TearDown then does not use.
        tools = g_customApplication->stageToolsSettings();
        savedTool = tools ? tools->currentTool() : StageToolModeMove;
        setMode(ViewportModeStage);
    }
    // Only the current tool is put back, because the tests share the settings object itself and do
    // not replace it.
    void TearDown() override {
        if (tools)
            tools->setCurrentTool(savedTool);
    }
    QWorkspaceViewportStageMenu* menu() { return bar()->viewportStageMenu(); }
    // The bar has to hear of the mode as well as the workspace, since the enabled state of the
    // menu entries follows the mode given to the bar.
    void setMode(ViewportMode mode) {
        workspace.setViewportMode(mode);
        bar()->setViewportMode(mode);
    }
    // A project with its stage loaded and the workspace's stage views; false
    // (the test skips) without a stage context.
    bool openStage() {
        if (!newProject())
            return false;
        // The shared pointer keeps the panel alive for the whole test, while the stage taken from
        // it is held as a raw pointer.
        panel = workspace.panel();
        stage = panel ? panel->stage(true) : nullptr;
        // Opening a project shows its canvas.
        setMode(ViewportModeStage);
        return stage != nullptr;
    }
    // Builds the real stage views and reports whether they can be used. The offscreen platform is
    // ruled out before any GL widget is built. The views member can be set even when the result is
    // false, because the active view is checked last, so callers must go by the result.
    bool buildViews() {
        if (QGuiApplication::platformName() == "offscreen")
            return false;
        workspace.buildGLWidgets(nullptr);
        WorkspaceGL* hub = workspace.gl();
        // The checks run from the outside in: the hub, its context, whether that context is valid,
        // then the widget. Each one makes the next call possible.
        if (!hub || !hub->stageGLContext() || !hub->stageGLContext()->isValid() || !hub->stageViewWidget())
            return false;
        views = hub->stageViewWidget();
        return views->activeGLWidget() != nullptr;
    }
    // The path is the submenu title and the item text joined by a slash, exactly as shown in the
    // menu.
    QAction* item(const QString& path) { return menutest::find(menu(), path); }

    std::shared_ptr<StageToolsSettings> tools;
    StageToolMode savedTool = StageToolModeMove;
    std::shared_ptr<Panel> panel;
    // These two are not owned by the fixture; nothing here deletes them.
    Stage* stage = nullptr;
    QStageViewWidget* views = nullptr;
};

// The items that mirror one project setting, with their events.
struct FlagItem {
    const char* path;
    const char* event;
    // A std::function can hold a pointer to a const getter and call it on the settings passed in,
    // so the table needs no lambdas.
    std::function<bool(const ProjectSettings&)> get;
};
// The list is built on the first call and lives until the program ends, so references into it stay
// valid in each test.
const std::vector<FlagItem>& flagItems() {
    static const std::vector<FlagItem> items = {
        {"Show Overlays/Panel Name", "{StageShow=PanelOverlayName}", &ProjectSettings::showStagePanelName},
        {"Show Overlays/Panel Camera", "{StageShow=PanelOverlayCamera}", &ProjectSettings::showStagePanelCamera},
        {"Show Guides/Canvas Origin", "{StageShow=Origin}", &ProjectSettings::showStageCanvasOrigin},
        {"Show Guides/Title Safe Region", "{StageShow=TitleSafeRegion}", &ProjectSettings::showStageTitleSafeRegion},
        {"Show Extras/Cameras", "{StageShow=Cameras}", &ProjectSettings::showStageCameras},
        {"Show Extras/Decals", "{StageShow=Decals}", &ProjectSettings::showStageDecals},
        {"Show Extras/Information Overlay", "{StageShow=InformationOverlay}", &ProjectSettings::showStageInfoOverlay},
        {"Show Extras/Axis Overlay", "{StageShow=AxisOverlay}", &ProjectSettings::showStageAxisOverlay},
        {"Show Extras/Viewport Grid", "{StageShow=Grid}", &ProjectSettings::showStageGrid},
    };
    return items;
}

} // namespace

TEST_F(QWorkspaceViewportStageMenuTest, WithoutAProjectTheProjectItemsAreUncheckedAndDoNothing) {
    UsageCapture usage;
    // The whole test rests on there being no open project, so it stops here if an earlier one was
    // left open.
    ASSERT_EQ(g_customApplication->project(), nullptr);
    // Marks left on by an earlier opening must go.
    for (const FlagItem& flag : flagItems())
        item(flag.path)->setChecked(true);
    // Without a project there is no value to mirror, so opening the menu has to clear the marks
    // actively and not just skip them.
    menu()->updateMenuShow();
    for (const FlagItem& flag : flagItems())
        EXPECT_FALSE(item(flag.path)->isChecked()) << flag.path;
    // Passes are walked by number from 0 to kPassCount - 1; with no project not even one of them
    // is marked as current.
    for (int pass = 0; pass < QWorkspaceViewportStageMenu::kPassCount; ++pass)
        EXPECT_FALSE(menu()->passAction(StageHighQualityPass(pass))->isChecked()) << pass;
    menu()->updateMenuHide();
    std::vector<QString> paths;
    for (const FlagItem& flag : flagItems())
        paths.push_back(flag.path);
    // These go beyond the plain flags: items that set several settings at once, and items for
    // layout, camera, quality and reset that act on views, which this test never builds.
    paths.insert(paths.end(), {"Show Overlays/Show All 'Panel Camera' Overlays",
                               "Show Overlays/Canvas Background Overlay", "Show Guides/Hide All 'Panel Camera' Guides",
                               "High Quality Pass Mode/Depth", "Layout Mode/Quad", "View Camera/Top Camera",
                               "View Quality/Fast Quality", "Reset View"});
    for (const QString& path : paths) {
        QAction* action = item(path);
        ASSERT_NE(action, nullptr) << path.toStdString();
        action->trigger();
    }
    // Doing nothing includes leaving no trace: no usage event, no viewport refresh and no refresh
    // of the viewport UI.
    EXPECT_EQ(usage.take(), "");
    EXPECT_TRUE(workspace.viewportUpdates.empty());
    EXPECT_EQ(workspace.viewportUIUpdates, 0);
}

TEST_F(QWorkspaceViewportStageMenuTest, ProjectItemsToggleTheirSettingRecordAndRefresh) {
    ASSERT_TRUE(openStage());
    UsageCapture usage;
    std::shared_ptr<ProjectSettings> settings = g_customApplication->project()->settings();
    for (const FlagItem& flag : flagItems()) {
        SCOPED_TRACE(flag.path);
        // The starting value is read and not assumed, so the test holds whatever a new project
        // defaults to.
        const bool before = flag.get(*settings);
        menu()->updateMenuShow();
        EXPECT_EQ(item(flag.path)->isChecked(), before);
        menu()->updateMenuHide();
        // Both counters keep growing through the loop, so each row is measured against its own
        // starting point.
        const size_t updates = workspace.viewportUpdates.size();
        const int uiUpdates = workspace.viewportUIUpdates;
        item(flag.path)->trigger();
        EXPECT_EQ(flag.get(*settings), !before);
        // Reading the capture also empties it, so an exact match proves one single event per
        // trigger. For the first row the text is "Usage event: MenuViewportStage
        // {StageShow=PanelOverlayName} x1" and a line break.
        EXPECT_EQ(usage.take(), std::string("Usage event: MenuViewportStage ") + flag.event + " x1\n");
        // This has to be an ASSERT, because the next line calls back(), which is undefined on an
        // empty list.
        ASSERT_EQ(workspace.viewportUpdates.size(), updates + 1);
        EXPECT_FALSE(workspace.viewportUpdates.back());
        EXPECT_EQ(workspace.viewportUIUpdates, uiUpdates + 1);
        menu()->updateMenuShow();
        EXPECT_EQ(item(flag.path)->isChecked(), !before);
        menu()->updateMenuHide();
    }
    // Hide All turns the three guides off and refreshes the viewport only.
    const int uiUpdates = workspace.viewportUIUpdates;
    // The loop flipped Canvas Origin and Title Safe Region but not Action Safe Region, so the
    // three guides need not start out equal. All must end up off.
    item("Show Guides/Hide All 'Panel Camera' Guides")->trigger();
    EXPECT_FALSE(settings->showStageCanvasOrigin() || settings->showStageActionSafeRegion() ||
                 settings->showStageTitleSafeRegion());
    EXPECT_EQ(workspace.viewportUIUpdates, uiUpdates);
    // One pass at a time.
    item("High Quality Pass Mode/Depth")->trigger();
    // Depth is pass number 3. The setting holds a single pass, so in the loop below mark 3 is set
    // and all the others are clear.
    EXPECT_EQ(settings->showStageHighQualityPass(), StageHighQualityPass(3));
    menu()->updateMenuShow();
    for (int pass = 0; pass < QWorkspaceViewportStageMenu::kPassCount; ++pass)
        EXPECT_EQ(menu()->passAction(StageHighQualityPass(pass))->isChecked(), pass == 3) << pass;
    menu()->updateMenuHide();
    // The preference item records its own name.
    usage.take();
    // The capture was emptied just before, because Hide All and the Depth pass may have left
    // events that would spoil the exact match.
    item("Show Extras/Object Position Overlay")->trigger();
    EXPECT_EQ(usage.take(), "Usage event: MenuViewportStage {StageShow=TransformOverlay} x1\n");
    // The second trigger puts the preference back, since it belongs to the application and would
    // outlast this project.
    item("Show Extras/Object Position Overlay")->trigger();
}

TEST_F(QWorkspaceViewportStageMenuTest, ActiveViewItemsAreNamedByTheLayout) {
    ASSERT_TRUE(openStage());
    if (!buildViews())
        GTEST_SKIP() << "no stage views";
    // The names are listed in view order, and their count is also the number of views the layout
    // shows.
    struct Row {
        const char* layout;
        int mode;
        std::vector<QString> shown;
    };
    // Single comes last on purpose: it follows Quad, so the check after the loop can show that the
    // Quad names survive a layout without names.
    const Row rows[] = {
        {"Layout Mode/Vertical", 1, {"Left", "Right"}},
        {"Layout Mode/Horizontal", 2, {"Top", "Bottom"}},
        {"Layout Mode/Quad", 3, {"Top Left", "Top Right", "Bottom Left", "Bottom Right"}},
        {"Layout Mode/Single", 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layout);
        item(row.layout)->trigger();
        EXPECT_EQ(int(views->layoutMode()), row.mode);
        menu()->updateMenuShow();
        // The single layout shows one fixed item in place of the view items. It is never enabled,
        // since there is no other view to choose.
        EXPECT_EQ(menu()->mainOnlyAction()->isVisible(), row.mode == 0);
        EXPECT_FALSE(menu()->mainOnlyAction()->isEnabled());
        for (int i = 0; i < QWorkspaceViewportStageMenu::kViewCount; ++i) {
            QAction* view = menu()->viewAction(i);
            // In the Vertical layout two names are given, so views 0 and 1 are visible and the
            // rest are hidden.
            EXPECT_EQ(view->isVisible(), size_t(i) < row.shown.size()) << i;
            // Texts are compared for visible items only. Hidden ones keep an older name, and
            // reading the list there would go past its end.
            if (size_t(i) < row.shown.size()) {
                EXPECT_EQ(view->text(), row.shown[size_t(i)]) << i;
            }
        }
        // The layout items follow the same numbering as the modes, so exactly the one whose index
        // equals the mode is checked.
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(menu()->layoutAction(l)->isChecked(), l == row.mode) << l;
        menu()->updateMenuHide();
    }
    // Back in the single layout the last texts stay for the next layout.
    EXPECT_EQ(menu()->viewAction(3)->text(), "Bottom Right");
    item("Layout Mode/Quad")->trigger();
    // In the Quad layout view 2 is "Bottom Left". Choosing it changes the active view at once,
    // while the marks wait for the menu to open.
    menu()->viewAction(2)->trigger();
    EXPECT_EQ(int(views->activeView()), 2);
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->viewAction(2)->isChecked());
    EXPECT_FALSE(menu()->viewAction(0)->isChecked());
    menu()->updateMenuHide();
}

TEST_F(QWorkspaceViewportStageMenuTest, RemoveViewRollWaitsForAPerspectiveCameraOnlyWhileOpen) {
    ASSERT_TRUE(openStage());
    if (!buildViews())
        GTEST_SKIP() << "no stage views";
    item("View Camera/Top Camera")->trigger();
    QStageGLWidget* view = views->activeGLWidget();
    // The rest of the test means something only if the active camera is orthographic, so the
    // camera is confirmed here before the menu is asked about it. The null check comes before the
    // camera type is read.
    ASSERT_EQ(view->activeCameraType(), StageCameraTop);
    ASSERT_NE(view->activeCamera(), nullptr);
    ASSERT_EQ(view->activeCamera()->cameraType, StageEntryCameraTypeOrthographic);
    menu()->updateMenuShow();
    // An orthographic camera greys the item out, but only for as long as the menu is open.
    EXPECT_FALSE(menu()->removeRollAction()->isEnabled());
    EXPECT_TRUE(item("View Camera/Top Camera")->isChecked());
    EXPECT_FALSE(item("View Camera/Panel Camera")->isChecked());
    menu()->updateMenuHide();
    // Closing the menu enables the item again. If it stayed disabled, it would still be dead after
    // a later switch to another camera without the menu being opened.
    EXPECT_TRUE(menu()->removeRollAction()->isEnabled());

    item("View Camera/Edit Camera")->trigger();
    menu()->updateMenuShow();
    // The Edit camera leaves the item enabled even while the menu is open, so the greying follows
    // the camera and not the opening itself.
    EXPECT_TRUE(menu()->removeRollAction()->isEnabled());
    menu()->updateMenuHide();
    // Outside stage mode nothing of the menu is live.
    setMode(ViewportModeCanvas);
    // The mode overrides the rule above: in canvas mode the item is disabled although the menu is
    // closed. One tool and one camera item are checked with it as samples.
    EXPECT_FALSE(menu()->removeRollAction()->isEnabled());
    EXPECT_FALSE(menu()->toolAction(StageToolModeSelect)->isEnabled());
    EXPECT_FALSE(menu()->cameraAction(StageCameraTop)->isEnabled());
}

TEST_F(QWorkspaceViewportStageMenuTest, QualityMarksFollowTheActiveCameraAndMarkThePanelChanged) {
    ASSERT_TRUE(openStage());
    if (!buildViews())
        GTEST_SKIP() << "no stage views";
    // The two cameras get different modes directly, without the menu, so a mark shows which camera
    // it was read from.
    stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeHigh;
    stage->topCamera()->cameraRenderMode = StageEntryCameraRenderModeWireframe;
    item("View Camera/Panel Camera")->trigger();
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->qualityAction(StageEntryCameraRenderModeHigh)->isChecked());
    EXPECT_FALSE(menu()->qualityAction(StageEntryCameraRenderModeWireframe)->isChecked());
    menu()->updateMenuHide();
    // No quality is changed here. The mark moves from High to Wireframe only because another
    // camera became active.
    item("View Camera/Top Camera")->trigger();
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->qualityAction(StageEntryCameraRenderModeWireframe)->isChecked());
    EXPECT_FALSE(menu()->qualityAction(StageEntryCameraRenderModeHigh)->isChecked());
    menu()->updateMenuHide();

    // A quality change alone is saved with the stage, so it marks the panel.
    panel->setChangedSinceSave(false);
    // Top is still the active camera, so only its mode may change; the panel camera has to stay at
    // High. The changed flag was cleared just before, so the last check sees the effect of this
    // trigger alone.
    item("View Quality/Fast Quality")->trigger();
    EXPECT_EQ(stage->topCamera()->cameraRenderMode, StageEntryCameraRenderModeFast);
    EXPECT_EQ(stage->panelCamera()->cameraRenderMode, StageEntryCameraRenderModeHigh);
    EXPECT_TRUE(panel->changedSinceSave());
}

TEST_F(QWorkspaceViewportStageMenuTest, CanvasOverlayImagesAreMadeOnlyWhenMissing) {
    ASSERT_TRUE(openStage());
    if (!buildViews())
        GTEST_SKIP() << "no stage views";
    UsageCapture usage;
    WorkspaceGL* hub = workspace.gl();
    std::shared_ptr<ProjectSettings> settings = g_customApplication->project()->settings();
    // The overlay must start switched off and without an image. Texture name 0 never refers to a
    // created texture in OpenGL, so it stands for "not made yet".
    ASSERT_FALSE(settings->showStageCanvasBackgroundOverlay());
    ASSERT_EQ(hub->glStageCanvasBelowTexture(), 0u);
    // The layer below is added to the fixture's panel, so that panel must also be the project's
    // current one for the overlay to show it.
    ASSERT_EQ(g_customApplication->project()->currentPanel(), panel);
    ASSERT_NE(panel->canvas(), nullptr);
    // A drawn layer for the background image to show.
    auto ink = std::make_shared<Layer>("Ink");
    // The fill covers the whole canvas with an opaque colour, so the image has content wherever it
    // is looked at.
    ink->fillColorLayer(0, 0, panel->canvasWidth(), panel->canvasHeight(), 200, 10, 10, 255);
    const std::shared_ptr<Layer> stageLayer = panel->canvas()->getStageLayer();
    // A canvas may have no stage layer, so its id is read only when there is one.
    panel->canvas()->addLayer(ink, stageLayer ? stageLayer->uuid() : std::string(), true, false);
    QAction* background = item("Show Overlays/Canvas Background Overlay");
    background->trigger();
    EXPECT_TRUE(settings->showStageCanvasBackgroundOverlay());
    EXPECT_EQ(usage.take(), "Usage event: MenuViewportStage {StageShow=CanvasBackgroundOverlay} x1\n");
    // The name is kept for comparison after the overlay has been switched off and on again.
    const unsigned made = hub->glStageCanvasBelowTexture();
    ASSERT_NE(made, 0u);
    // Off and on again: the image is there, none is made and none recorded.
    background->trigger();
    background->trigger();
    EXPECT_TRUE(settings->showStageCanvasBackgroundOverlay());
    EXPECT_EQ(hub->glStageCanvasBelowTexture(), made);
    // Here the event belongs to making the image and not to the toggle. The items that mirror a
    // single flag differ: they record each trigger.
    EXPECT_EQ(usage.take(), "");
}

TEST_F(QWorkspaceViewportStageMenuTest, StageViewKeysActThroughTheSpecialShortcuts) {
    ASSERT_TRUE(openStage());
    if (!buildViews())
        GTEST_SKIP() << "no stage views";
    // The checks for the tool keys read these settings, so a missing object ends the test here and
    // not in a crash later.
    ASSERT_NE(tools, nullptr);
    // The views were built after the mode was set, so the enabled states are worked out again
    // before keys are sent.
    bar()->refreshEnabled();
    UsageCapture usage;
    // The checks keep this pointer, so the same view has to stay active through all rows.
    // Switching cameras changes the camera inside the view, not the view itself.
    QStageGLWidget* view = views->activeGLWidget();
    // The keys in the order a user might press them; each one's effect.
    struct Row {
        Qt::Key key;
        const char* event;
        // Evaluated after the key has been sent, so it reads the new state.
        std::function<bool()> done;
    };
    // Each helper returns a check to be run later. The argument is captured by value because the
    // helper has returned by then and a reference to it would dangle.
    const auto camera = [view](StageCamera c) { return [view, c] { return view->activeCameraType() == c; }; };
    const auto quality = [view](StageEntryCameraRenderMode m) {
        return [view, m] { return view->activeCamera() && view->activeCamera()->cameraRenderMode == m; };
    };
    const auto tool = [this](StageToolMode m) { return [this, m] { return tools->currentTool() == m; }; };
    // The order carries state from row to row. The camera keys end on Panel, so the four quality
    // keys act on the panel camera. The two fit rows have no simple state to compare, so only
    // their event is tested. The table holds seventeen keys in all.
    const Row rows[] = {
        {Qt::Key_4, "{StageCamera=Top}", camera(StageCameraTop)},
        {Qt::Key_3, "{StageCamera=Front}", camera(StageCameraFront)},
        {Qt::Key_5, "{StageCamera=Left}", camera(StageCameraLeft)},
        {Qt::Key_2, "{StageCamera=Edit}", camera(StageCameraEdit)},
        {Qt::Key_1, "{StageCamera=Panel}", camera(StageCameraPanel)},
        {Qt::Key_7, "{StageCameraRenderMode=BoundingBox}", quality(StageEntryCameraRenderModeBoundingBox)},
        {Qt::Key_8, "{StageCameraRenderMode=Wireframe}", quality(StageEntryCameraRenderModeWireframe)},
        {Qt::Key_9, "{StageCameraRenderMode=Fast}", quality(StageEntryCameraRenderModeFast)},
        {Qt::Key_0, "{StageCameraRenderMode=Best}", quality(StageEntryCameraRenderModeHigh)},
        {Qt::Key_A, "{StageView=FitAll}", [] { return true; }},
        {Qt::Key_F, "{StageView=FitSelected}", [] { return true; }},
        {Qt::Key_Q, "{StageToolMode=Select}", tool(StageToolModeSelect)},
        {Qt::Key_W, "{StageToolMode=Translate}", tool(StageToolModeMove)},
        {Qt::Key_E, "{StageToolMode=Rotate}", tool(StageToolModeRotate)},
        {Qt::Key_R, "{StageToolMode=Scale}", tool(StageToolModeScale)},
        {Qt::Key_T, "{StageToolMode=MovePivot}", tool(StageToolModeMovePivot)},
        {Qt::Key_Y, "{StageToolMode=MagicTransform}", tool(StageToolModeMagicTransform)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QKeySequence(row.key).toString().toStdString());
        // Whatever was recorded since the last row is thrown away, so the text read after the key
        // belongs to that key alone.
        usage.take();
        // The key goes to the view and not to the menu, so the test covers the whole way from the
        // view through the bar to the menu item.
        view->handleKeyPress(row.key, Qt::NoModifier);
        EXPECT_EQ(usage.take(), std::string("Usage event: MenuViewportStage ") + row.event + " x1\n");
        EXPECT_TRUE(row.done());
    }
    // The canvas View menu's own keys are dead while the stage is shown.
    QAction* eraser = bar()->viewportCanvasMenu()->toolAction(CanvasToolEraser);
    ASSERT_NE(eraser, nullptr);
    EXPECT_FALSE(eraser->isEnabled());
    // E and Q are stage keys as well, for Rotate and Select. Asking for a canvas entry with one of
    // them must neither run that disabled entry nor fall back to the stage item, so no event is
    // recorded.
    bar()->specialCheckAndExec(QKeySequence(Qt::Key_E), QWorkspaceSpecialShortcut(3));
    bar()->specialCheckAndExec(QKeySequence(Qt::Key_Q), QWorkspaceSpecialShortcutCanvasQuickMask);
    EXPECT_EQ(usage.take(), "");
    // "Move Look At" has no key; the other seventeen are handed to the bar.
    EXPECT_TRUE(bar()->specialShortcut(QWorkspaceSpecialShortcut(33)).isEmpty());
    // An item without a key is still registered with the bar, so it can be found by its number and
    // could be given a shortcut.
    EXPECT_EQ(bar()->specialAction(QWorkspaceSpecialShortcut(33)), menu()->toolAction(StageToolModeMoveLookAt));
    // The stage values are consecutive with both ends included. An empty shortcut anywhere but at
    // 33, or a key at 33, fails and prints the value.
    for (int v = QWorkspaceSpecialShortcutStageSelect; v <= QWorkspaceSpecialShortcutStageLast; ++v)
        EXPECT_EQ(bar()->specialShortcut(QWorkspaceSpecialShortcut(v)).isEmpty(), v == 33) << v;
}

} // namespace QWorkspaceViewportStageMenuTestCases
