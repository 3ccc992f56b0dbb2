/*
 * The tests trigger entries of the canvas View menu and read the effect back from the objects
 * behind it: tool settings, favourite colours and brushes, preferences, project settings with the
 * undo queue, and the GL canvas view. Most of that state belongs to the application object, so the
 * fixture swaps in its own tool settings and puts the shared pointers back afterwards. Entries are
 * live only in canvas mode, so a test sets the mode before it triggers anything. Check marks and
 * favourite names are refreshed when a menu opens, so updateMenuShow() or favouritesMenuShow() has
 * to run before they are read.
 */
#include "UI/Workspaces/QWorkspaceViewportCanvasMenu.h"

#include "MenuTestSupport.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Commands/Command.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/ColorSwatch.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/QQuickOptionsMenus.h"
#include "UI/Workspaces/QCanvasViewOptionsMenu.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>
#include <memory>
#include <string>

namespace QWorkspaceViewportCanvasMenuTestCases {

namespace {

class QWorkspaceViewportCanvasMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    // The accessors return references to shared pointers, so saving and replacing the pointers
    // leaves the original objects untouched. Tool changes made by a test land in the temporary
    // settings object.
    void SetUp() override {
        savedSwatches = g_customApplication->quickColorSwatches();
        savedBrushes = g_customApplication->quickBrushPresets();
        savedTools = g_customApplication->canvasToolsSettings();
        g_customApplication->canvasToolsSettings() = std::make_shared<menutest::MemoryToolsSettings>();
    }
    // GoogleTest also runs this after a failed ASSERT, so a test that stops halfway does not leak
    // its swatches, brushes or tool to the next one.
    void TearDown() override {
        g_customApplication->quickColorSwatches() = savedSwatches;
        g_customApplication->quickBrushPresets() = savedBrushes;
        g_customApplication->canvasToolsSettings() = savedTools;
    }
    QWorkspaceViewportCanvasMenu* menu() { return bar()->viewportCanvasMenu(); }
    // The pointer is looked up on each call, so the result is the object installed by SetUp and
    // not the saved one.
    CanvasToolsSettings& tools() { return *g_customApplication->canvasToolsSettings(); }
    // Workspace and bar are each told the mode. With only the first call the entries would keep
    // the enabled state of the previous mode.
    void showMode(ViewportMode mode) {
        workspace.setViewportMode(mode);
        bar()->setViewportMode(mode);
    }
    // Qt's offscreen platform is treated as having no GL views; tests that need a real canvas view
    // skip there.
    static bool hasGL() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

    std::shared_ptr<ColorSwatches> savedSwatches;
    std::shared_ptr<BrushPresets> savedBrushes;
    std::shared_ptr<CanvasToolsSettings> savedTools;
};

} // namespace

TEST_F(QWorkspaceViewportCanvasMenuTest, TheFourSettingsMenusAreTheQuickOptionMenusAndLiveOnlyOnTheCanvas) {
    // Looks only at the top level of the menu and needs an exact title. A plain action with the
    // same text is passed over because it has no submenu.
    const auto settingsMenu = [&](const QString& title) -> QMenu* {
        for (QAction* action : menu()->actions())
            if (action->menu() && action->text() == title)
                return action->menu();
        return nullptr;
    };
    // The checks are lambdas without captures, which convert to plain function pointers. Each one
    // uses qobject_cast, so a generic menu with the right title still fails.
    struct Row {
        const char* title;
        bool (*isOptionsMenu)(QMenu*);
    };
    const Row rows[] = {
        {"View Settings", [](QMenu* m) { return qobject_cast<QCanvasViewOptionsMenu*>(m) != nullptr; }},
        {"Onion Skin Settings", [](QMenu* m) { return qobject_cast<QOnionSkinOptionsMenu*>(m) != nullptr; }},
        {"Light Box Settings", [](QMenu* m) { return qobject_cast<QLightBoxOptionsMenu*>(m) != nullptr; }},
        {"Grids Settings", [](QMenu* m) { return qobject_cast<QGridsOptionsMenu*>(m) != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        QMenu* settings = settingsMenu(row.title);
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(row.isOptionsMenu(settings));
        EXPECT_FALSE(settings->actions().isEmpty());
        // Stage comes before canvas, so from the second row on the menu really changes from live
        // to disabled and back.
        showMode(ViewportModeStage);
        EXPECT_FALSE(settings->isEnabled());
        showMode(ViewportModeCanvas);
        EXPECT_TRUE(settings->isEnabled());
    }
}

TEST_F(QWorkspaceViewportCanvasMenuTest, ToolEntriesLiveOnlyOnTheCanvasAndSetTheTool) {
    for (ViewportMode mode : {ViewportModeStage, ViewportModeNone}) {
        showMode(mode);
        // The tools are walked by enum value, both ends included, so a tool added between the hand
        // and text values is covered without a change here.
        for (int t = CanvasToolHand; t <= CanvasToolText; ++t)
            EXPECT_FALSE(menu()->toolAction(CanvasToolMode(t))->isEnabled()) << "mode " << mode << " tool " << t;
        EXPECT_FALSE(menu()->zoomInAction()->isEnabled());
        EXPECT_FALSE(menu()->quickMaskAction()->isEnabled());
    }
    showMode(ViewportModeCanvas);
    // The text tool has the highest value in this range, so the loop ends with it current. The
    // lock checks below depend on that.
    for (int t = CanvasToolHand; t <= CanvasToolText; ++t) {
        QAction* action = menu()->toolAction(CanvasToolMode(t));
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(tools().currentTool(), t);
    }
    // The text tool is current: the project and view menus are locked.
    EXPECT_FALSE(bar()->projectMenu()->usable());
    EXPECT_FALSE(menu()->usable());
    // The entry works although the menu as a whole is not usable, which gives the user a way out
    // of the text tool.
    menu()->toolAction(CanvasToolHand)->trigger();
    EXPECT_TRUE(bar()->projectMenu()->usable());
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->toolAction(CanvasToolHand)->isChecked());
    EXPECT_FALSE(menu()->toolAction(CanvasToolPaint)->isChecked());
}

TEST_F(QWorkspaceViewportCanvasMenuTest, SpecialShortcutsFireOnTheExactKeysAndFollowOverrides) {
    showMode(ViewportModeCanvas);
    // Starting from a tool other than the hand makes a wrongly fired shortcut visible: Shift+H
    // must leave paint current, and plain H must not.
    tools().setCurrentTool(CanvasToolPaint);
    bar()->specialCheckAndExec(QKeySequence(Qt::SHIFT | Qt::Key_H), QWorkspaceSpecialShortcutCanvasHand);
    EXPECT_EQ(tools().currentTool(), CanvasToolPaint);
    bar()->specialCheckAndExec(QKeySequence(Qt::Key_H), QWorkspaceSpecialShortcutCanvasHand);
    EXPECT_EQ(tools().currentTool(), CanvasToolHand);
    // Magic wand is the last tool; the text tool has no value.
    EXPECT_EQ(bar()->specialAction(QWorkspaceSpecialShortcutCanvasMagicWand),
              menu()->toolAction(CanvasToolSelectMagicWand));
    EXPECT_EQ(bar()->specialAction(QWorkspaceSpecialShortcutCanvasQuickMask), menu()->quickMaskAction());
    // The colour shortcuts are consecutive values, so Colour1 + 7 is the eighth colour and its key
    // is 8.
    EXPECT_EQ(bar()->specialShortcut(QWorkspaceSpecialShortcut(QWorkspaceSpecialShortcutCanvasColour1 + 7)),
              QKeySequence(Qt::Key_8));
    EXPECT_EQ(bar()->specialShortcut(QWorkspaceSpecialShortcutCanvasLast), QKeySequence(Qt::SHIFT | Qt::Key_6));

    // The two stored paths differ in the menu title. "Canvas View" is read, so Hand becomes
    // Ctrl+H; "&View" is not the title looked up for this menu, so Zoom keeps plain Z.
    QSettings().setValue("UI/KeyboardShortcuts/Canvas View/Tools/Hand", "Ctrl+H");
    QSettings().setValue("UI/KeyboardShortcuts/&View/Tools/Zoom", "Ctrl+Z");
    // Stored overrides take effect only on this load. QSettings objects on the same location share
    // their values within a process, so no sync is needed first.
    bar()->loadKeyboardShortcuts();
    EXPECT_EQ(bar()->specialShortcut(QWorkspaceSpecialShortcutCanvasHand), QKeySequence(Qt::CTRL | Qt::Key_H));
    EXPECT_EQ(menu()->toolAction(CanvasToolZoom)->shortcut(), QKeySequence(Qt::Key_Z));
    tools().setCurrentTool(CanvasToolPaint);
    // An override replaces the default key and does not add a second one: plain H is now ignored
    // and only Ctrl+H selects the hand.
    bar()->specialCheckAndExec(QKeySequence(Qt::Key_H), QWorkspaceSpecialShortcutCanvasHand);
    EXPECT_EQ(tools().currentTool(), CanvasToolPaint);
    bar()->specialCheckAndExec(QKeySequence(Qt::CTRL | Qt::Key_H), QWorkspaceSpecialShortcutCanvasHand);
    EXPECT_EQ(tools().currentTool(), CanvasToolHand);
}

TEST_F(QWorkspaceViewportCanvasMenuTest, FavouriteColoursNeedEightSwatchesToBeRenamed) {
    showMode(ViewportModeCanvas);
    auto swatches = std::make_shared<ColorSwatches>();
    // Seven swatches are one short of the eight needed. Their red values run from 0 to 0.6 and
    // green stays 0, so none equals the green set below.
    for (int i = 0; i < 7; ++i)
        swatches->push_back(std::make_shared<ColorSwatch>("Swatch " + std::to_string(i), G3D::Color3(0.1f * i, 0, 0)));
    g_customApplication->quickColorSwatches() = swatches;
    menu()->favouritesMenuShow();
    EXPECT_EQ(menu()->favouriteColourAction(0)->text(), "Colour 1");
    // Green serves as a marker: if the trigger applied any swatch, or reset the colour, the
    // comparison would fail.
    tools().setCurrentToolColorRGB(G3D::Color3(0, 1, 0));
    menu()->favouriteColourAction(7)->trigger();
    EXPECT_EQ(tools().currentToolColorRGB(), G3D::Color3(0, 1, 0));

    // The application shares this list, so the eighth swatch reaches it without another
    // assignment. The entry texts still need the menu to open again.
    swatches->push_back(std::make_shared<ColorSwatch>("Sky", G3D::Color3(0, 0, 1)));
    menu()->favouritesMenuShow();
    EXPECT_EQ(menu()->favouriteColourAction(0)->text(), "Swatch 0");
    EXPECT_EQ(menu()->favouriteColourAction(7)->text(), "Sky");
    menu()->favouriteColourAction(7)->trigger();
    EXPECT_EQ(tools().currentToolColorRGB(), G3D::Color3(0, 0, 1));
}

TEST_F(QWorkspaceViewportCanvasMenuTest, FavouriteBrushesGoToTheEraserUnlessPaintingAndSkipFolders) {
    showMode(ViewportModeCanvas);
    auto presets = std::make_shared<BrushPresets>();
    std::shared_ptr<BrushFolder> root = presets->rootFolder();
    // The folder takes slot 2 instead of being left out, so the entries are Brush 0, Brush 1,
    // Folder, Brush 3, Brush 4, Brush 5 and each label matches its index.
    for (int i = 0; i < 6; ++i) {
        if (i == 2)
            root->add(std::make_shared<BrushFolder>("Folder"));
        else
            root->add(std::make_shared<BrushPreset>("Brush " + std::to_string(i)));
    }
    g_customApplication->quickBrushPresets() = presets;
    menu()->favouritesMenuShow();
    EXPECT_EQ(menu()->favouriteBrushAction(2)->text(), "Folder");
    EXPECT_EQ(menu()->favouriteBrushAction(5)->text(), "Brush 5");

    // The hand is neither a painting nor an erasing tool, which shows that the eraser brush is the
    // target for everything but painting.
    tools().setCurrentTool(CanvasToolHand);
    const std::shared_ptr<BrushPreset> paint = tools().paintBrush();
    menu()->favouriteBrushAction(2)->trigger();
    // Holding the old brush keeps its object alive, so a new brush cannot be given the same
    // address and spoil the pointer comparison.
    const std::shared_ptr<BrushPreset> erase = tools().eraseBrush();
    menu()->favouriteBrushAction(1)->trigger();
    ASSERT_NE(tools().eraseBrush(), nullptr);
    EXPECT_NE(tools().eraseBrush(), erase);
    EXPECT_EQ(tools().eraseBrush()->label(), "Brush 1");
    // A copy, never the favourite itself; the tool stays.
    EXPECT_NE(tools().eraseBrush(), root->getBrushPresetBase(1));
    EXPECT_EQ(tools().paintBrush(), paint);
    EXPECT_EQ(tools().currentTool(), CanvasToolHand);

    // The same kind of entry now changes the paint brush, because the target is chosen from the
    // tool that is current at the trigger.
    tools().setCurrentTool(CanvasToolPaint);
    menu()->favouriteBrushAction(4)->trigger();
    ASSERT_NE(tools().paintBrush(), nullptr);
    EXPECT_EQ(tools().paintBrush()->label(), "Brush 4");
}

TEST_F(QWorkspaceViewportCanvasMenuTest, OverlayAndGuideEntriesChangeTheProjectAsUndoSteps) {
    ASSERT_TRUE(newProject());
    showMode(ViewportModeCanvas);
    ProjectSettings& s = *g_customApplication->project()->settings();
    QAction* name = menutest::find(menu(), "Show Overlays/Panel Name");
    ASSERT_NE(name, nullptr);
    const bool before = s.showPanelName();
    // The queue may already hold steps from creating the project, so growth is measured from here.
    const size_t steps = workspace.undoQueue().size();
    name->trigger();
    EXPECT_EQ(s.showPanelName(), !before);
    name->trigger();
    EXPECT_EQ(s.showPanelName(), before);
    // Two toggles of the same flag give two steps; they are not merged although they cancel out.
    ASSERT_EQ(workspace.undoQueue().size(), steps + 2);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Canvas View Settings");
    // With a starting value of false the flag went true, false. The first undo gives true, the
    // second false, and the redo true again.
    workspace.undoCommand();
    EXPECT_EQ(s.showPanelName(), !before);
    workspace.undoCommand();
    EXPECT_EQ(s.showPanelName(), before);
    workspace.redoCommand();
    EXPECT_EQ(s.showPanelName(), !before);

    // Show All of the overlays leaves the guides alone, and the reverse.
    s.setShowActionSafeRegion(false);
    // The guide was switched off directly just before, so finding it still off shows that this
    // entry did not touch it.
    menutest::find(menu(), "Show Overlays/Show All")->trigger();
    EXPECT_TRUE(s.showPanelName() && s.showPanelTimeCode() && s.showPanelFocalLength() && s.showPanelDialogue() &&
                s.showPanelAction() && s.showPanelCamera() && s.showPanelTagColor());
    EXPECT_FALSE(s.showActionSafeRegion());
    menutest::find(menu(), "Show Guides/Show All")->trigger();
    EXPECT_TRUE(s.showActionSafeRegion() && s.showTitleSafeRegion() && s.showCanvasOrigin());
    menutest::find(menu(), "Show Overlays/Hide All")->trigger();
    EXPECT_FALSE(s.showPanelName() || s.showPanelTagColor());
    EXPECT_TRUE(s.showCanvasOrigin());
    // The marks are read from the project settings at this point, so they reflect changes made
    // through the Show All and Hide All entries too.
    menu()->updateMenuShow();
    EXPECT_TRUE(menutest::find(menu(), "Show Guides/Canvas Origin")->isChecked());
    EXPECT_FALSE(menutest::find(menu(), "Show Overlays/Panel Camera")->isChecked());
}

TEST_F(QWorkspaceViewportCanvasMenuTest, PreferenceEntriesToggleTheCanvasPreferences) {
    showMode(ViewportModeCanvas);
    CanvasPreferences& prefs = *g_customApplication->preferences()->canvas();
    struct Row {
        const char* path;
        // Pointers to the getters let one loop read the setting behind each entry.
        bool (CanvasPreferences::*get)() const;
    };
    const Row rows[] = {{"Show Extras/Rulers", &CanvasPreferences::showRulers},
                        {"Show Extras/Layer Boundaries", &CanvasPreferences::showLayerBoundaries},
                        {"Scroll Bars Settings/Show", &CanvasPreferences::showScroll},
                        {"Scroll Bars Settings/Enable", &CanvasPreferences::enableScroll},
                        {"Scroll Bars Settings/Exterior Scroll", &CanvasPreferences::exteriorScroll}};
    for (const Row& row : rows) {
        QAction* action = menutest::find(menu(), row.path);
        ASSERT_NE(action, nullptr) << row.path;
        const bool before = (prefs.*row.get)();
        action->trigger();
        EXPECT_EQ((prefs.*row.get)(), !before) << row.path;
        menu()->updateMenuShow();
        EXPECT_EQ(action->isChecked(), !before) << row.path;
        // The second trigger also puts the preference back. The fixture does not save preferences,
        // so a flipped value would carry over into later tests.
        action->trigger();
        EXPECT_EQ((prefs.*row.get)(), before) << row.path;
    }
}

TEST_F(QWorkspaceViewportCanvasMenuTest, ViewEntriesChangeTheCanvasViewSettings) {
    if (!hasGL())
        GTEST_SKIP() << "the canvas view settings live in the GL views; run under a display";
    ASSERT_TRUE(newProject());
    // The qualified call runs the base class version directly and bypasses any override in the
    // test workspace. The GL hub is expected to exist after it, hence the assertion that follows.
    workspace.QWorkspaceWidget::setViewportMode(ViewportModeCanvas);
    ASSERT_NE(workspace.gl(), nullptr);
    bar()->setViewportMode(ViewportModeCanvas);
    // A reference to the live settings of the current workspace UI, so each trigger below shows up
    // in it at once.
    CanvasGLSettings& view = workspace.gl()->glWidgetCanvasGLSettings(g_customApplication->currentWorkspaceUI());

    struct Toggle {
        QAction* action;
        bool (CanvasGLSettings::*get)() const;
    };
    const Toggle toggles[] = {{menu()->lightBoxAction(), &CanvasGLSettings::showLightBox},
                              {menu()->gridsAction(), &CanvasGLSettings::showGrids},
                              {menu()->onionPrevAction(), &CanvasGLSettings::showOnionPrev},
                              {menu()->onionNextAction(), &CanvasGLSettings::showOnionNext},
                              {menu()->quickMaskAction(), &CanvasGLSettings::showQuickMask},
                              {menu()->fitViewAction(), &CanvasGLSettings::fitView}};
    // Flags are compared with their own earlier value and are left flipped, so no default is
    // assumed.
    for (const Toggle& t : toggles) {
        const bool before = (view.*t.get)();
        t.action->trigger();
        EXPECT_EQ((view.*t.get)(), !before) << t.action->text().toStdString();
        menu()->updateMenuShow();
        EXPECT_EQ(t.action->isChecked(), !before) << t.action->text().toStdString();
    }

    // A known zoom is set first, so that one step in must give a value above 1.
    view.setZoom(1.0f, true);
    menu()->zoomInAction()->trigger();
    EXPECT_GT(view.zoom(), 1.0f);
    EXPECT_FALSE(view.fitView());

    // Eight steps left reach -pi and stop there; reset returns to 0.
    for (int i = 0; i < 10; ++i)
        menu()->rotateLeftAction()->trigger();
    EXPECT_NEAR(view.rotation(), -M_PI, 1e-6);
    // The float nearest to -pi lies slightly beyond it, so the bound is written as that float. The
    // check above allows an error of 1e-6 either way; this one allows nothing past the limit.
    EXPECT_GE(view.rotation(), -3.1415927f);
    // One step right moves away from the limit at once, so the surplus left turns were dropped and
    // not stored up.
    menu()->rotateRightAction()->trigger();
    EXPECT_NEAR(view.rotation(), -M_PI + QWorkspaceViewportCanvasMenu::kRotationStep, 1e-6);
    menu()->rotateResetAction()->trigger();
    EXPECT_EQ(view.rotation(), 0.0f);

    QCanvasViewWidget* canvasView = workspace.gl()->canvasViewWidget();
    menutest::find(menu(), "Mode/Split")->trigger();
    EXPECT_EQ(canvasView->mode(), QCanvasViewWidgetModeSplit);
    menutest::find(menu(), "Mode/Default")->trigger();
    EXPECT_EQ(canvasView->mode(), QCanvasViewWidgetModeDefault);
    // The previous mode is the one before the last change: Split was chosen, then Default.
    EXPECT_EQ(canvasView->modePrevious(), QCanvasViewWidgetModeSplit);
}

} // namespace QWorkspaceViewportCanvasMenuTestCases
