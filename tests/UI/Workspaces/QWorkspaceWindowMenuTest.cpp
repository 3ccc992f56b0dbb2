// The Window menu: its palette list from the registry, its enable and check
// states on opening, and the work of its entries.

#include "UI/Workspaces/QWorkspaceWindowMenu.h"

#include "../Palettes/StubPalette.h"
#include "MenuTestSupport.h"
#include "MenuUsageCapture.h"
#include "Commands/Command.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QScriptEditorPaletteWidget.h"
#include "UI/QApplicationPreferences.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QSettings>
#include <QSignalBlocker>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace QWorkspaceWindowMenuTestCases {

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The names stand in sorted order because the tests compare them one by one with the menu's own
// order. A new name has to go in its sorted place, not at the end.
const QStringList kPaletteNames = {"Asset Libraries",
                                   "Brush Editor",
                                   "Brush Presets",
                                   "Canvas Layers",
                                   "Canvas Tools",
                                   "Clip Information",
                                   "Colour Picker",
                                   "Colour Swatches",
                                   "Panel Control",
                                   "Panel Information",
                                   "Panel Organiser",
                                   "Panel Timeline",
                                   "Panel Waste Bin",
                                   "Script Editor",
                                   "Stage Material Attributes",
                                   "Stage Materials",
                                   "Stage Object Attributes",
                                   "Stage Objects",
                                   "Stage Tools",
                                   "Undo History"};

// The fixture puts its own palettes into the application's registry, builds a menu on them and
// puts the registry and two dock preferences back afterwards. Each test changes some state, then
// calls open() or triggers an entry and looks at the result.
class QWorkspaceWindowMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        // The registry is copied before it is cleared, so the menu lists just the palettes
        // registered below and TearDown has something to put back.
        saved = registry();
        registry().clear();
        // Registered in reverse, so that the list's order is the registry's
        // name order and not the order of registration.
        for (auto it = kPaletteNames.rbegin(); it != kPaletteNames.rend(); ++it) {
            // The script editor is the one real palette widget here. The other names get stubs,
            // which are enough for being listed, shown and hidden.
            if (*it == "Script Editor") {
                script = std::make_unique<QScriptEditorPaletteWidget>(nullptr);
                g_customApplication->addPaletteWidget(script.get());
            } else {
                stubs.push_back(std::make_unique<StubPalette>(*it));
                g_customApplication->addPaletteWidget(stubs.back().get());
            }
        }
        // The preferences are shared beyond this fixture, so the two values that the tests change
        // most are kept here and written back in TearDown.
        prefs = QWorkspaceWidget::interfacePreferences();
        ASSERT_NE(prefs, nullptr);
        savedDocksVisible = prefs->paletteDocksVisible();
        savedLock = prefs->paletteDocksLockSize();
        // The real road builds the toolbar and the view-mode widgets.
        workspace.QWorkspaceWidget::setViewportMode(ViewportModeNone);
        ASSERT_NE(workspace.toolbarWidget(), nullptr);
        // The menu comes last: its palette entries are there right after construction, without an
        // opening, so the registry has to be filled by then.
        menu = std::make_unique<QWorkspaceWindowMenu>(nullptr, &workspace);
    }
    void TearDown() override {
        // The order matters. The menu goes while the workspace and palettes still exist, and the
        // palette windows close while the registry still holds this fixture's palettes. The
        // registry then drops its pointers to them before the members that own them are destroyed.
        menu.reset();
        g_customApplication->closeAllPaletteWindows();
        registry() = saved;
        prefs->setPaletteDocksVisible(savedDocksVisible);
        prefs->setPaletteDocksLockSize(savedLock);
    }
    // This is the application's own map with its const cast away, not a copy, so clear() and the
    // assignment in TearDown act on what the application itself reads.
    static std::map<QString, QPaletteWidget*>& registry() {
        return const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
    }
    // Sends the signal that precedes showing a menu, on which the menu refreshes its enable and
    // check states. No popup appears, so the test does not block.
    void open() { Q_EMIT menu->aboutToShow(); }
    // Looks the entry up with at(), which throws for a name that is not listed; the test then
    // fails there instead of going on with a null action.
    QAction* palette(const QString& name) { return menu->paletteActions().at(name); }

    // Holds plain pointers to palettes that others own; only the map is kept here.
    std::map<QString, QPaletteWidget*> saved;
    // Owns the stubs, to which the registry holds raw pointers. The vector may move its
    // unique_ptrs as it grows, but the palettes themselves stay at their addresses.
    std::vector<std::unique_ptr<StubPalette>> stubs;
    std::unique_ptr<QScriptEditorPaletteWidget> script;
    QApplicationPreferences* prefs = nullptr;
    bool savedDocksVisible = true;
    bool savedLock = false;
    std::unique_ptr<QWorkspaceWindowMenu> menu;
    // The tests call take() once before the step under test, to drop what came earlier, and once
    // after it, to read that step's events alone.
    MenuUsageCapture usage;
};

} // namespace

TEST_F(QWorkspaceWindowMenuTest, ListsEveryRegisteredPaletteInNameOrderAfterTheFixedEntries) {
    QStringList listed;
    for (const auto& [name, action] : menu->paletteActions())
        listed << name;
    EXPECT_EQ(listed, kPaletteNames);
    // The entries sit at the end of the menu in the same order.
    const QList<QAction*> actions = menu->actions();
    // Fatal, because the index below counts back from the end and would be negative in a shorter
    // menu.
    ASSERT_GE(actions.size(), kPaletteNames.size());
    for (qsizetype i = 0; i < kPaletteNames.size(); ++i) {
        // Counts from the end, so the number of fixed entries does not matter. In a menu of 35
        // actions, the 20 palettes would begin at index 35 - 20 + 0 = 15.
        QAction* entry = actions[actions.size() - kPaletteNames.size() + i];
        EXPECT_EQ(entry->text(), kPaletteNames[i]);
        EXPECT_TRUE(entry->isCheckable());
    }
    EXPECT_EQ(actions.first()->text(), "Minimize");
    EXPECT_TRUE(actions.first()->shortcut().isEmpty()) << "Ctrl+M belongs to Mute Audio";
    EXPECT_EQ(menu->hidePaletteDocksAction()->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Tab));
}

TEST_F(QWorkspaceWindowMenuTest, WithoutAProjectOnlyTheWindowEntriesAndTheScriptEditorAreEnabled) {
    // SetUp left the viewport mode at none and no project was made, so this opening sees neither.
    open();
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_FALSE(menu->mainWindowSettingsMenu()->isEnabled());
    EXPECT_FALSE(menu->hidePaletteDocksAction()->isEnabled());
    EXPECT_FALSE(menu->viewportModeCanvasAction()->isEnabled()) << "no current panel";
    EXPECT_FALSE(menu->viewportModeStageAction()->isEnabled()) << "no current panel";
    EXPECT_TRUE(menu->minimizeAction()->isEnabled());
    for (const QString& name : kPaletteNames)
        EXPECT_EQ(palette(name)->isEnabled(), name == "Script Editor") << name.toStdString();
}

TEST_F(QWorkspaceWindowMenuTest, OpeningSetsCheckStatesWithoutRunningASlot) {
    workspace.setViewportMode(ViewportModeCanvas);
    // The entry is worded as hiding, so its check is the inverse of this preference: docks not
    // visible means checked.
    prefs->setPaletteDocksVisible(false);
    prefs->setPaletteDocksLockSize(true);
    workspace.toolbarWidget()->setShowLabels(QWorkspaceToolbarWidgetShowLabelsShow);
    // Read after the changes above, which may update the viewport themselves, so that a difference
    // later could come from the opening alone.
    const int viewportUpdates = workspace.viewportUIUpdates;
    usage.take();
    open();
    EXPECT_TRUE(menu->hidePaletteDocksAction()->isChecked());
    EXPECT_TRUE(menu->paletteDocksLockSizeAction()->isChecked());
    EXPECT_TRUE(menu->showLabelsShowAction()->isChecked());
    EXPECT_FALSE(menu->showLabelsAutoAction()->isChecked());
    EXPECT_TRUE(menu->viewportModeCanvasAction()->isChecked());
    EXPECT_EQ(menu->prominentDocksVerticalAction()->isChecked(), !workspace.paletteDocksHorizontalProminent());
    EXPECT_TRUE(menu->mainWindowSettingsMenu()->isEnabled());
    for (const QString& name : kPaletteNames)
        EXPECT_TRUE(palette(name)->isEnabled()) << name.toStdString();
    EXPECT_EQ(usage.take(), "");
    EXPECT_EQ(workspace.viewportUIUpdates, viewportUpdates);
    // Had setting the check run the entry's slot, the preference could have been written again; it
    // still has the value given above.
    EXPECT_FALSE(prefs->paletteDocksVisible());
}

TEST_F(QWorkspaceWindowMenuTest, PaletteEntryShowsAndHidesItsPaletteAndRecordsItsName) {
    workspace.setViewportMode(ViewportModeCanvas);
    open();
    QPaletteWidget* objects = g_customApplication->paletteWidget("Stage Objects");
    // A palette that is in no window has no tab widget. The test takes this pointer as the sign of
    // shown or hidden.
    ASSERT_EQ(objects->tabWidget(), nullptr);
    usage.take();
    palette("Stage Objects")->trigger();
    ASSERT_NE(objects->tabWidget(), nullptr);
    EXPECT_THAT(usage.take(), HasSubstr("Usage event: MenuWindow {PaletteShow=Stage Objects} x1\n"));
    // The check is set again from where the palette really is. The next trigger then unchecks the
    // entry, which is the hiding direction.
    open();
    EXPECT_TRUE(palette("Stage Objects")->isChecked());
    EXPECT_FALSE(palette("Stage Tools")->isChecked());

    palette("Stage Objects")->trigger();
    EXPECT_EQ(objects->tabWidget(), nullptr);
    EXPECT_THAT(usage.take(), HasSubstr("Usage event: MenuWindow {PaletteHide=Stage Objects} x1\n"));
    // Hiding a palette that is in no window records nothing of the menu.
    {
        // With signals blocked the entry is checked without showing the palette, so check and
        // palette disagree. The blocker ends with this scope; the later setChecked(false) is then
        // a real change of value, and Qt signals it.
        const QSignalBlocker blocker(palette("Stage Tools"));
        palette("Stage Tools")->setChecked(true);
    }
    ASSERT_EQ(g_customApplication->paletteWidget("Stage Tools")->tabWidget(), nullptr);
    usage.take();
    palette("Stage Tools")->setChecked(false);
    EXPECT_THAT(usage.take(), Not(HasSubstr("MenuWindow")));
}

TEST_F(QWorkspaceWindowMenuTest, HidePaletteDocksKeyHidesTheDocksAndShowsThemAgain) {
    workspace.setViewportMode(ViewportModeCanvas);
    // An opening and closing brings the entry's enabled state up to date with the canvas mode. A
    // disabled action would not answer its key.
    Q_EMIT bar()->windowMenu()->aboutToShow();
    Q_EMIT bar()->windowMenu()->aboutToHide();
    // Starts from visible docks whatever was stored, so that the first key press has to hide them
    // and the second to show them.
    prefs->setPaletteDocksVisible(true);
    const int viewportUpdates = workspace.viewportUIUpdates;
    usage.take();
    // The bar's own menu, so that the key reaches it through the window.
    QAction* hide = menutest::find(bar()->windowMenu(), "Hide Palette Docks");
    ASSERT_NE(hide, nullptr);
    ASSERT_TRUE(bar()->triggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Tab)));
    EXPECT_FALSE(prefs->paletteDocksVisible());
    EXPECT_TRUE(hide->isChecked());
    EXPECT_GT(workspace.viewportUIUpdates, viewportUpdates);
    EXPECT_EQ(usage.take(), "Usage event: MenuWindow {PaletteDocks=Hide} x1\n");
    ASSERT_TRUE(bar()->triggerShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Tab)));
    EXPECT_TRUE(prefs->paletteDocksVisible());
}

TEST_F(QWorkspaceWindowMenuTest, ToolbarLabelEntriesSetTheModeWhateverTheirCheck) {
    // Each row pairs an entry with the mode it must set and the end of the usage event it must
    // record.
    const struct {
        QAction* action;
        QWorkspaceToolbarWidgetShowLabels mode;
        const char* event;
    } rows[] = {
        {menu->showLabelsHideAction(), QWorkspaceToolbarWidgetShowLabelsHide, "MainToolbarSettingsHideLabelsHide"},
        {menu->showLabelsShowAction(), QWorkspaceToolbarWidgetShowLabelsShow, "MainToolbarSettingsHideLabelsShow"},
        {menu->showLabelsAutoAction(), QWorkspaceToolbarWidgetShowLabelsAuto, "MainToolbarSettingsHideLabelsAuto"},
    };
    for (const auto& row : rows) {
        open();
        // Chosen while checked it unchecks, and still sets its mode.
        row.action->setChecked(true);
        // Moves the toolbar to another mode first, so that a trigger which did nothing would be
        // seen. For 0, 1 and 2 the result always differs from the row's mode: 2 gives (2 + 1) % 3
        // = 0.
        workspace.toolbarWidget()->setShowLabels(QWorkspaceToolbarWidgetShowLabels((int(row.mode) + 1) % 3));
        usage.take();
        row.action->trigger();
        EXPECT_EQ(workspace.toolbarWidget()->showLabels(), row.mode) << row.event;
        EXPECT_EQ(usage.take(), std::string("Usage event: MenuWindow {Common=") + row.event + "} x1\n");
    }
}

TEST_F(QWorkspaceWindowMenuTest, LeftRightChosenWhileCheckedStillReloadsTheLayout) {
    workspace.setViewportMode(ViewportModeCanvas);
    workspace.setPaletteDocksHorizontalProminent(true);
    QAction* leftRight = menu->prominentDocksVerticalAction();
    QAction* topBottom = menu->prominentDocksHorizontalAction();
    // Goes to the top and bottom arrangement through the entry, so that the switch to left and
    // right below is a real change.
    topBottom->trigger();
    open();
    EXPECT_TRUE(topBottom->isChecked());
    EXPECT_FALSE(leftRight->isChecked());
    leftRight->trigger();
    EXPECT_FALSE(workspace.paletteDocksHorizontalProminent());
    open();
    // The rest of the test is about a checked entry, so it has to be checked by now; a trigger
    // will uncheck it.
    ASSERT_TRUE(leftRight->isChecked());
    // Checked already: the arrangement is saved and loaded again.
    const QString key = QString::fromStdString("UI/" + g_customApplication->currentWorkspaceUI() +
                                               "/workspace/paletteDocksHorizontalProminent");
    // Puts the opposite value into the settings behind the workspace's back. The workspace still
    // holds false, so only a new save can turn the stored true into false.
    QSettings().setValue(key, true);
    usage.take();
    leftRight->trigger();
    EXPECT_FALSE(workspace.paletteDocksHorizontalProminent());
    EXPECT_EQ(QSettings().value(key).toBool(), false) << "the arrangement was saved again";
    EXPECT_EQ(usage.take(), "Usage event: MenuWindow {ProminentDocks=Vertical} x1\n");
}

TEST_F(QWorkspaceWindowMenuTest, CanvasChosenWhileCheckedRunsTheSwitchAgain) {
    // The entry needs a current panel to be enabled, and the panel comes with the project.
    ASSERT_TRUE(newProject());
    ASSERT_NE(workspace.panel(), nullptr);
    workspace.setViewportMode(ViewportModeCanvas);
    open();
    QAction* canvas = menu->viewportModeCanvasAction();
    ASSERT_TRUE(canvas->isEnabled());
    ASSERT_TRUE(canvas->isChecked());
    const size_t before = workspace.undoQueue().size();
    canvas->trigger();
    // Fatal, because back() on an empty queue is undefined. Exactly one step is expected although
    // the mode does not change.
    ASSERT_EQ(workspace.undoQueue().size(), before + 1);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Canvas Workspace Mode");
    // The trigger has toggled the check off while the workspace stays in canvas mode. The next
    // opening sets it right again.
    EXPECT_FALSE(canvas->isChecked());
    open();
    EXPECT_TRUE(canvas->isChecked());
}

TEST_F(QWorkspaceWindowMenuTest, DockPreferenceEntriesFollowTheirCheckAndRecordTheirEvents) {
    workspace.setViewportMode(ViewportModeCanvas);
    QApplicationPreferences& p = *prefs;
    // Reads and writes as functions: GCC 12's undefined-behaviour check
    // misreads calls through member pointers held in a table.
    const struct {
        QAction* action;
        std::function<bool()> read;
        std::function<void(bool)> write;
        const char* event;
    } rows[] = {
        {menu->paletteDocksLockSizeAction(), [&] { return p.paletteDocksLockSize(); },
         [&](bool on) { p.setPaletteDocksLockSize(on); }, "{PaletteDocks=LockSize}"},
        {menu->paletteDocksScrollableAction(), [&] { return p.paletteDocksScrollable(); },
         [&](bool on) { p.setPaletteDocksScrollable(on); }, "{PaletteDocks=Scrollable}"},
        {menu->commonMainWindowSettingsAction(), [&] { return p.commonMainWindowSettings(); },
         [&](bool on) { p.setCommonMainWindowSettings(on); }, "{Common=MainWindowSettings}"},
    };
    for (const auto& row : rows) {
        // This local hides the fixture's member of the same name, which holds the palette
        // registry.
        const bool saved = row.read();
        // Both starting values are tried: false must become true and true must become false, with
        // the same event text either way.
        for (bool start : {false, true}) {
            // Written straight to the preference; the opening then has to bring the entry's check
            // in line before the trigger toggles it.
            row.write(start);
            open();
            ASSERT_EQ(row.action->isChecked(), start) << row.event;
            usage.take();
            row.action->trigger();
            EXPECT_EQ(row.read(), !start) << row.event;
            EXPECT_EQ(usage.take(), std::string("Usage event: MenuWindow ") + row.event + " x1\n");
        }
        // TearDown puts back the lock size and the docks' visibility only, so each row restores
        // its own preference here.
        row.write(saved);
    }
}

TEST_F(QWorkspaceWindowMenuTest, MinimizeAndZoomSetTheMainWindowState) {
    // The entries act on the application's current workspace window, so this one is shown and then
    // checked to be that window.
    window.show();
    ASSERT_EQ(g_customApplication->currentWorkSpaceWindow(), &window);
    window.setWindowState(Qt::WindowFullScreen);
    // Window states are flags. Zoom adds the maximised flag and keeps full screen, while minimise
    // below drops both and leaves its own flag alone.
    menu->zoomAction()->trigger();
    EXPECT_EQ(window.windowState(), Qt::WindowFullScreen | Qt::WindowMaximized) << "added to the state";
    usage.take();
    menu->minimizeAction()->trigger();
    EXPECT_EQ(window.windowState(), Qt::WindowMinimized) << "replacing the state";
    EXPECT_EQ(usage.take(), "Usage event: MenuWindow {Window=Minimize} x1\n");
    window.setWindowState(Qt::WindowNoState);
}

} // namespace QWorkspaceWindowMenuTestCases
