/*
 * Drives the window's menu bar without a user: updateMenuShow and updateMenuHide stand for opening
 * and closing a menu, trigger() for a click, and replaced dialog runners for filling in forms. One
 * fixture covers separate behaviours such as start state, text editing, stored shortcuts, undo and
 * the project commands. The walk fixture compares the whole bar with a table in each viewport mode
 * and looks for keys with two owners. The tests share the application object and the stored
 * settings, so each clears or restores what it changes there.
 */
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspacePlaybackMenu.h"

#include "MenuTestSupport.h"
#include "../Palettes/StubPalette.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Commands/Command.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/Workspaces/QWorkspaceEditMenu.h"
#include "UI/Workspaces/QWorkspaceFileMenu.h"
#include "UI/Workspaces/QWorkspaceViewportCanvasMenu.h"
#include "UI/Workspaces/QWorkspaceViewportNoneMenu.h"
#include "UI/Workspaces/QWorkspaceViewportStageMenu.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace QWorkspaceMenuBarTestCases {

namespace {

// A command that does nothing but count its calls and give a fixed label. It reports itself
// undoable, so the workspace can queue it and the Edit menu has a step to name.
class LabelCommand : public Command {
public:
    explicit LabelCommand(std::string label) : m_label(std::move(label)) {}
    void exec() override { ++execs; }
    void undo() override { ++undos; }
    void redo() override { ++redos; }
    // The label comes back through the parameter; the Edit menu puts it in quotes after "Undo" or
    // "Redo".
    void label(std::string& out) override { out = m_label; }
    bool undoable() const override { return true; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}
    // Public counters that let a test tell an undo or redo that reached this command from one that
    // only moved the queues.
    int execs = 0;
    int undos = 0;
    int redos = 0;

private:
    std::string m_label;
};

using menutest::collect;
using menutest::find;

class QWorkspaceMenuBarTest : public ::testing::Test {
protected:
    // Stored shortcuts and recent projects outlive a single test, and both change what the menus
    // contain, so they are emptied before the body runs.
    void SetUp() override {
        QSettings().remove("UI/KeyboardShortcuts");
        g_customApplication->recentProjects().clear();
    }
    // The workspace is still alive at this point, as fixture members are destroyed after TearDown.
    // A project left open by a test is closed here so that the next test starts without one.
    void TearDown() override {
        QSettings().remove("UI/KeyboardShortcuts");
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
    }
    // The bar the workspace installed on its window.
    QWorkspaceMenuBar* bar() { return qobject_cast<QWorkspaceMenuBar*>(window.menuBar()); }

    // The window comes first because the workspace is built on its address and installs the menu
    // bar on it.
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
};

} // namespace

TEST_F(QWorkspaceMenuBarTest, BarHoldsItsMenusInOrderWithTheirStartState) {
    // bar() gives null if the window holds a bar of another class, so this has to stop the test
    // before the pointer is used.
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(window.menuBar(), bar());
    // Enabled refers to the menu and visible to its action on the bar; the two are separate, as
    // the first "&View" shows by being visible yet disabled.
    struct Row {
        QString title;
        bool enabled;
        bool visible;
    };
    // Rows are matched by position. Three menus carry the title "&View", so the order alone tells
    // them apart, and only the first of them is visible at the start.
    const std::vector<Row> rows = {{"&File", true, true},
                                   {"&Edit", true, true},
                                   {"&Project", false, true},
                                   {"&Assets", false, true},
                                   {"P&layback", false, true},
                                   {"&Canvas", false, true},
                                   {"&Stage", false, true},
                                   {"&View", false, true},
                                   {"&View", false, false},
                                   {"&View", false, false},
                                   {"&Window", true, true},
                                   {"Work&space", false, true},
                                   {"&Help", true, true}};
    const QList<QAction*> entries = bar()->actions();
    // Stops a bar of another length before the loop indexes it with the row numbers.
    ASSERT_EQ(entries.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].title.toStdString());
        EXPECT_EQ(entries[i]->text(), rows[i].title);
        // Has to be fatal, since the next lines go through the menu pointer.
        ASSERT_NE(entries[i]->menu(), nullptr);
        EXPECT_EQ(entries[i]->menu()->isEnabled(), rows[i].enabled);
        EXPECT_TRUE(entries[i]->menu()->isTearOffEnabled());
        EXPECT_EQ(entries[i]->isVisible(), rows[i].visible);
    }
    // The empty View menu: one greyed entry.
    const QList<QAction*> none = bar()->viewportNoneMenu()->actions();
    // Fatal because the single entry is read by index right after.
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0]->text(), "No Active View");
    EXPECT_FALSE(none[0]->isEnabled());
    // Relies on the enum values running without gaps from the first canvas shortcut to the last
    // stage one; the last is included.
    for (int v = QWorkspaceSpecialShortcutCanvasHand; v <= QWorkspaceSpecialShortcutStageLast; ++v)
        EXPECT_NE(bar()->specialAction(QWorkspaceSpecialShortcut(v)), nullptr) << v;
    // Beyond the table there is none.
    EXPECT_EQ(bar()->specialAction(QWorkspaceSpecialShortcut(QWorkspaceSpecialShortcutStageLast + 1)), nullptr);
    // One past the last value must give an empty sequence, just as it gives no action, instead of
    // reading beyond the table.
    EXPECT_TRUE(bar()->specialShortcut(QWorkspaceSpecialShortcut(QWorkspaceSpecialShortcutStageLast + 1)).isEmpty());
}

TEST_F(QWorkspaceMenuBarTest, ViewMenuFollowsTheViewportModeAndUnknownModesChangeNothing) {
    // A menu is shown or hidden on the bar through its menuAction(), so visibility is read from
    // there.
    QAction* none = bar()->viewportNoneMenu()->menuAction();
    QAction* stage = bar()->viewportStageMenu()->menuAction();
    // Each step starts from the state the one before left, so the order matters. The unknown mode
    // 7 comes once after 0 and once after 2, and must keep the empty View menu the first time and
    // the stage one the second.
    const std::vector<std::tuple<int, bool, bool>> steps = {{1, false, false}, {2, false, true}, {0, true, false},
                                                            {7, true, false},  {2, false, true}, {7, false, true}};
    for (const auto& [mode, noneVisible, stageVisible] : steps) {
        // The number is cast, which lets the table hold a value that names no mode.
        bar()->setViewportMode(ViewportMode(mode));
        EXPECT_EQ(none->isVisible(), noneVisible) << "mode " << mode;
        EXPECT_EQ(stage->isVisible(), stageVisible) << "mode " << mode;
    }
}

TEST_F(QWorkspaceMenuBarTest, TextToolLocksTheViewMenuThroughRefreshes) {
    QWorkspaceViewportNoneMenu* view = bar()->viewportNoneMenu();
    // The menu starts disabled, so it is enabled by hand first; otherwise the check after the
    // refresh would pass without the text tool doing anything.
    view->setEnabled(true);
    bar()->setViewportToolContextMode(ViewportToolContextModeText);
    // A refresh works out the enabled states anew and must not lift the lock that the text tool
    // put on.
    bar()->refreshEnabled();
    EXPECT_FALSE(view->usable());
    EXPECT_FALSE(view->isEnabled());
    // File and Edit stay usable during text editing, so the lock is limited to certain menus and
    // does not cover the bar.
    EXPECT_TRUE(bar()->fileMenu()->usable() && bar()->fileMenu()->isEnabled());
    EXPECT_TRUE(bar()->editMenu()->usable() && bar()->editMenu()->isEnabled());
    // Its keys (Ctrl+Left and Right) belong to the text while it is edited.
    EXPECT_FALSE(bar()->playbackMenu()->usable() || bar()->playbackMenu()->isEnabled());
    // Leaving text mode has to unlock the menus by itself: no refresh is called before the checks.
    bar()->setViewportToolContextMode(ViewportToolContextModeNone);
    EXPECT_TRUE(bar()->playbackMenu()->usable());
    EXPECT_TRUE(view->usable());
    EXPECT_TRUE(view->isEnabled());
}

namespace {
// A palette page holding one text field.
class FieldPalette : public StubPalette {
public:
    // The field is a child of the palette, so Qt deletes the two together, and the layout gives it
    // a place in the page. It takes Ctrl+A for itself, which the test below depends on.
    FieldPalette() : StubPalette(QStringLiteral("Field")), field(new QLineEdit(this)) {
        (new QVBoxLayout(this))->addWidget(field);
    }
    QLineEdit* field;
};
} // namespace

// The main window is never shown here, so its own shortcuts cannot fire:
// an action runs only through the floating palette passing the key on.
TEST_F(QWorkspaceMenuBarTest, AFloatingPalettePassesCommandKeysNoWidgetTookToTheBar) {
    QMenu* menu = bar()->addMenu(QStringLiteral("Test"));
    // One action goes into a sub-menu, so the search for a key has to go down through the levels.
    QMenu* sub = menu->addMenu(QStringLiteral("Sub"));
    QMenu* locked = bar()->addMenu(QStringLiteral("Locked"));
    // Disables the menu as a whole while the action put in it later stays enabled itself; the key
    // must be refused because of the menu alone.
    locked->menuAction()->setEnabled(false);
    std::vector<std::string> ran;
    // Adds an action that appends its name to the list when it runs. The connection keeps a
    // reference to the list and the bare name pointer, which is fine for the string literals
    // passed here. The action is returned so that the caller can disable it.
    const auto add = [&ran](QMenu* into, const char* name, const QKeySequence& keys) {
        QAction* action = into->addAction(QString::fromLatin1(name));
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, [&ran, name] { ran.push_back(name); });
        return action;
    };
    add(sub, "nested", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    add(menu, "plain", QKeySequence(Qt::Key_F11));
    // Collides on purpose with a line edit's own Select All, to show that the focused widget comes
    // before the bar.
    add(menu, "select", QKeySequence(Qt::CTRL | Qt::Key_A));
    add(menu, "disabled", QKeySequence(Qt::CTRL | Qt::Key_F9))->setEnabled(false);
    add(locked, "locked", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10));

    // Lives on the stack, so it has to be taken out of the tab widget before the window is deleted
    // at the end; Qt deletes child widgets with their parent.
    FieldPalette palette;
    auto* tabs = new QPaletteTabWidget();
    tabs->addPage(&palette);
    QPaletteWindow* window = g_customApplication->createPaletteWindow(tabs);
    ASSERT_NE(window, nullptr);
    // Passing keys on is a matter for floating palettes, so a docked window here would test
    // something else.
    ASSERT_FALSE(window->docked());
    window->show();

    // Sent to the page itself, where no widget uses the key, so it travels up to the palette
    // window and from there to the bar's sub-menu.
    QTest::keyClick(&palette, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ran, std::vector<std::string>{"nested"});
    // No command modifier; a disabled action; an action in a disabled menu;
    // a key the focused field takes for itself.
    QTest::keyClick(&palette, Qt::Key_F11);
    // The key matches an action that is disabled itself, so nothing may be added to the list.
    QTest::keyClick(&palette, Qt::Key_F9, Qt::ControlModifier);
    QTest::keyClick(&palette, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    // The text gives Select All something to select, which the last check uses as proof that the
    // field handled the key.
    palette.field->setText(QStringLiteral("name"));
    QTest::keyClick(palette.field, Qt::Key_A, Qt::ControlModifier);
    // After the four further keys the list still holds the single name from the first one, so none
    // of them reached an action.
    EXPECT_EQ(ran, std::vector<std::string>{"nested"});
    EXPECT_EQ(palette.field->selectedText(), QStringLiteral("name"));

    // The order counts: the window is closed, then the stack palette is taken out, then the window
    // is deleted. The two menus go last, and with them the connections that refer to the local
    // list.
    g_customApplication->closeAllPaletteWindows();
    tabs->removePage(&palette);
    delete window;
    delete menu;
    delete locked;
}

// Reads the keys from freshly built menus, before any opening retitles an entry; that is why
// "&Undo" and "&Redo" still carry their marks in the paths.
TEST_F(QWorkspaceMenuBarTest, ShortcutsAsTheMenusGiveThem) {
    const std::vector<std::pair<QString, QKeySequence>> rows = {
        {"New Project Folder...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_N)},
        {"Open Project Folder...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Close Project", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        // Qt gives Save As no binding outside the desktops that define it.
        {"Save As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"Copy Special/Object Transform", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {"Copy Special/Object Attributes", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {"Paste Special/In Place", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
        {"Paste Special/To Selected Panels...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        {"Find/Find and Replace Panels Name...", QKeySequence(Qt::CTRL | Qt::Key_F)},
    };
    // A path is looked for in the File menu first and then in the Edit menu, so the rows need not
    // say which menu they belong to. Parts before a "/" are sub-menus.
    for (const auto& [path, keys] : rows) {
        QAction* action = find(bar()->fileMenu(), path);
        if (!action)
            action = find(bar()->editMenu(), path);
        // Fatal, as the next line reads through the pointer; the path in the message names the row
        // that was not found.
        ASSERT_NE(action, nullptr) << path.toStdString();
        EXPECT_EQ(action->shortcut(), keys) << path.toStdString();
    }
}

namespace {
// One entry of the bar while its menus are closed, with a project open: its
// path of titles (an action by the text its shortcut override is stored
// under, a sub-menu ending in "/"), its shortcut ("" none; "std:" a standard
// key) and whether it is enabled in viewport modes 0, 1 and 2 ("y"/"n").
struct Entry {
    // The last part is the key text and not always the shown text, so an entry whose title changes
    // at run time keeps one name here. Sub-menus keep their title and end in "/".
    const char* path;
    const char* keys;
    // Read as enabled[mode], so it needs three characters: "nyn" is enabled in mode 1 alone.
    const char* enabled;
};

// Turns the table's key text into a sequence. "std:" names go through the same lookup the menus
// use, so the expectation follows the desktop's own bindings; "Ctrl+W" is not in the map and is
// parsed as portable text, and "" gives an empty sequence.
QKeySequence keysOf(const QString& text) {
    static const std::map<QString, QKeySequence::StandardKey> standard = {
        {"std:Open", QKeySequence::Open}, {"std:Save", QKeySequence::Save}, {"std:SaveAs", QKeySequence::SaveAs},
        {"std:Undo", QKeySequence::Undo}, {"std:Cut", QKeySequence::Cut},   {"std:Copy", QKeySequence::Copy},
        {"std:Paste", QKeySequence::Paste}, {"std:Quit", QKeySequence::Quit}};
    // The lookup uses the whole text with its "std:" prefix. If the desktop has no binding for a
    // standard key, value(0) gives an empty sequence and not an index error.
    const auto found = standard.find(text);
    return found != standard.end() ? QWorkspaceMenu::standardKeys(found->second).value(0)
                                   : QKeySequence::fromString(text);
}

// Entries taken from the menu tables; those whose operations this program
// does not have yet are disabled in every mode.
const Entry kBar[] = {
    {"&File/New Project Folder...", "Ctrl+Shift+Alt+N", "yyy"},
    {"&File/New Image...", "", "yyy"},
    {"&File/Open Project Folder...", "std:Open", "yyy"},
    {"&File/Open Recent/", "", "yyy"},
    {"&File/Open Recent/Empty", "", "nnn"},
    {"&File/Open Recent/Clear Menu", "", "yyy"},
    {"&File/Close Project", "Ctrl+W", "yyy"},
    {"&File/Save", "std:Save", "yyy"},
    {"&File/Save As...", "std:SaveAs", "yyy"},
    {"&File/Import/", "", "yyy"},
    {"&File/Import/Edit XML Panel Track...", "", "yyy"},
    {"&File/Import/Edit XML Panel Timing...", "", "yyy"},
    {"&File/Import/Edit XML Audio Tracks...", "", "yyy"},
    {"&File/Import/Project Panels (Merge Projects)...", "", "yyy"},
    {"&File/Import/Panel Files...", "", "yyy"},
    {"&File/Import/Image Files As Panels...", "", "yyy"},
    {"&File/Import/Image Files As Layers...", "", "yyy"},
    {"&File/Export...", "", "yyy"},
    {"&File/Run Python Script...", "", "yyy"},
    {"&File/Quit", "std:Quit", "yyy"},
    {"&Edit/&Undo", "std:Undo", "yyy"},
    {"&Edit/&Redo", "Ctrl+Shift+Z", "yyy"},
    {"&Edit/Cut", "std:Cut", "yyy"},
    {"&Edit/Copy", "std:Copy", "yyy"},
    {"&Edit/Copy Special/", "", "yyy"},
    {"&Edit/Copy Special/Object Transform and Attributes", "", "yyy"},
    {"&Edit/Copy Special/Object Transform", "Ctrl+Shift+C", "yyy"},
    {"&Edit/Copy Special/Object Attributes", "Ctrl+Alt+C", "yyy"},
    {"&Edit/Copy Special/None", "", "nnn"},
    {"&Edit/Paste", "std:Paste", "yyy"},
    {"&Edit/Paste Special/", "", "yyy"},
    {"&Edit/Paste Special/In Place", "Ctrl+Shift+V", "yyy"},
    {"&Edit/Paste Special/To Selected Panels...", "Ctrl+Shift+P", "yyy"},
    {"&Edit/Find/", "", "yyy"},
    {"&Edit/Find/Find and Replace Panels Name...", "Ctrl+F", "yyy"},
    {"&Edit/Preferences...", "", "yyy"},
    {"&Project/Project Information...", "", "yyy"},
    {"&Project/Project Notes...", "", "yyy"},
    {"&Project/&Project Settings/", "", "yyy"},
    {"&Project/&Project Settings/Panel &View...", "", "yyy"},
    {"&Project/&Project Settings/Panel Overlays && Guides...", "", "yyy"},
    {"&Project/&Project Settings/Panel &Naming...", "", "yyy"},
    {"&Project/&Project Settings/Panel &Frames Per Second...", "", "yyy"},
    {"&Project/&Project Settings/Panel Resolution &Resize...", "", "yyy"},
    {"&Project/Project Panel &Defaults/", "", "yyy"},
    {"&Project/Project Panel &Defaults/Copy 'Current Panel' to 'Default Panel'...", "", "yyy"},
    {"&Project/Project Panel &Defaults/Clear 'Default Panel'...", "", "yyy"},
    {"&Project/Project Panel &Defaults/&Stage Units...", "", "yyy"},
    {"&Project/Auto Panel Renaming/", "", "yyy"},
    {"&Project/Auto Panel Renaming/Activate Auto Renaming", "", "yyy"},
    {"&Project/Auto Panel Renaming/Adjustment Warning/", "", "yyy"},
    {"&Project/Auto Panel Renaming/Adjustment Warning/10+ Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Adjustment Warning/100+ Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Adjustment Warning/2+ Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Adjustment Warning/20+ Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Adjustment Warning/5+ Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Adjustment Warning/50+ Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Adjustment Warning/Off", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Actions/", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Actions/Activate All", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Actions/Add && Import Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Actions/Delete Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Actions/Duplicate Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Actions/New Panel", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Actions/Rename Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Actions/Reorder Panels", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Settings/", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Settings/Retain Custom Panel Prefix && Suffix Name Text", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Targets/", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Targets/Activate All", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Targets/Episode Number Auto Renaming", "", "nnn"},
    {"&Project/Auto Panel Renaming/Auto Renaming Targets/Panel Number Auto Renaming", "", "yyy"},
    {"&Project/Auto Panel Renaming/Auto Renaming Targets/Scene Number Auto Renaming", "", "nnn"},
    {"&Project/Auto Panel Renaming/Auto Renaming Targets/Shot Number Auto Renaming", "", "nnn"},
    {"&Project/&New Panel/", "", "yyy"},
    {"&Project/&New Panel/Increment &Panel Number", "Ctrl+N", "yyy"},
    {"&Project/&New Panel/Increment &Shot Number", "", "yyy"},
    {"&Project/&New Panel/Increment &Scene Number", "", "yyy"},
    {"&Project/&Duplicate Panels/", "", "yyy"},
    // The key goes to the stage's objects while the stage is shown.
    {"&Project/&Duplicate Panels/Increment &Panel Number", "Ctrl+Shift+D", "yyy"},
    {"&Project/&Duplicate Panels/Increment &Shot Number", "", "yyy"},
    {"&Project/&Duplicate Panels/Increment &Scene Number", "", "yyy"},
    {"&Project/&Remove Panels", "", "yyy"},
    {"&Project/&Delete Panels...", "", "yyy"},
    {"&Project/&Rename Panel...", "", "yyy"},
    {"&Project/&Set Panels Name...", "", "yyy"},
    {"&Project/&Colour Tag Panels/", "", "yyy"},
    {"&Project/&Colour Tag Panels/&None", "", "yyy"},
    {"&Project/&Colour Tag Panels/&Green", "", "yyy"},
    {"&Project/&Colour Tag Panels/&Yellow", "", "yyy"},
    {"&Project/&Colour Tag Panels/&Red", "", "yyy"},
    {"&Project/&Colour Tag Panels/&Blue", "", "yyy"},
    {"&Project/&Colour Tag Panels/&Purple", "", "yyy"},
    {"&Project/New Audio Track...", "", "yyy"},
    {"&Project/Edit Audio Track Information/", "", "yyy"},
    {"&Project/Remove Audio Track/", "", "yyy"},
    {"&Project/Show 'Panel Organiser' Palette Window", "Ctrl+Alt+P", "yyy"},
    {"&Project/Show 'Panel Waste Bin' Palette Window", "Ctrl+Shift+Backspace", "yyy"},
    {"&Assets/Asset Library Manager...", "", "yyy"},
    {"&Assets/Asset References Manager/", "", "yyy"},
    {"&Assets/Asset References Manager/All Panels...", "", "yyy"},
    {"&Assets/Asset References Manager/Selected Panels...", "", "yyy"},
    {"&Assets/Show 'Assets Libraries' Palette Window", "Ctrl+Shift+A", "yyy"},
    {"P&layback/&Play Preview", "Meta+Space", "yyy"},
    {"P&layback/Mute Audio", "Ctrl+M", "yyy"},
    {"P&layback/Loop Panels", "Ctrl+L", "yyy"},
    {"P&layback/Skip Zero duration Panels", "", "yyy"},
    {"P&layback/Panel Duration Mode/", "", "yyy"},
    {"P&layback/Panel Duration Mode/Fixed", "", "yyy"},
    {"P&layback/Panel Duration Mode/Custom", "", "yyy"},
    {"P&layback/&Previous Panel", "Ctrl+Left", "yyy"},
    {"P&layback/&Next Panel", "Ctrl+Right", "yyy"},
    {"P&layback/&First Panel", "Ctrl+Shift+Left", "yyy"},
    {"P&layback/&Last Panel", "Ctrl+Shift+Right", "yyy"},
    {"&Canvas/Select Canvas Area", "Ctrl+A", "nyn"},
    {"&Canvas/Select Layers Area", "Ctrl+Alt+A", "nyn"},
    {"&Canvas/Select Layers Opacity", "Ctrl+Alt+Shift+A", "nyn"},
    {"&Canvas/Selection Inverse Canvas Area", "", "nyn"},
    {"&Canvas/Selection Inverse Layer Area", "", "nyn"},
    {"&Canvas/Deselect All", "Ctrl+D", "nyn"},
    {"&Canvas/New Layer/", "", "nyn"},
    {"&Canvas/New Layer/Blank", "Ctrl+Shift+N", "yyy"},
    {"&Canvas/New Layer/Text", "", "nyn"},
    {"&Canvas/New Layer/Group", "", "nyn"},
    {"&Canvas/New Layer/Via Copy", "Ctrl+J", "nyn"},
    {"&Canvas/New Layer/Via Cut", "Ctrl+Shift+J", "nnn"},
    {"&Canvas/Duplicate Layers", "", "nyn"},
    {"&Canvas/Delete Layers/", "", "nyn"},
    {"&Canvas/Delete Layers/Selected Layers", "", "yyy"},
    {"&Canvas/Delete Layers/Hidden Layers", "", "yyy"},
    {"&Canvas/Rename Layer...", "", "nyn"},
    {"&Canvas/Hide Layers", "Ctrl+,", "nyn"},
    {"&Canvas/Lock Layers", "Ctrl+/", "nyn"},
    {"&Canvas/Rasterise Layers", "", "nyn"},
    {"&Canvas/&Merge Selected Layers", "Ctrl+E", "nyn"},
    {"&Canvas/Merge Layer Down", "Ctrl+Alt+E", "nyn"},
    {"&Canvas/Merge Visible Layers", "Ctrl+Shift+E", "nyn"},
    {"&Canvas/&Flatten Image", "", "nyn"},
    {"&Canvas/Group Layers", "Ctrl+G", "nyn"},
    {"&Canvas/Ungroup Layers", "Ctrl+Shift+G", "nyn"},
    {"&Canvas/Fill...", "Shift+F5", "nyn"},
    {"&Canvas/Opactiy Fill", "", "nyn"},
    {"&Canvas/Quick Matte Fill...", "Ctrl+Shift+F", "nyn"},
    {"&Canvas/Effects/", "", "yyy"},
    {"&Canvas/Effects/Invert", "", "nyn"},
    {"&Canvas/Effects/Brightness && Contrast...", "", "nyn"},
    {"&Canvas/Effects/Hue && Saturation...", "", "nyn"},
    {"&Canvas/Effects/Gaussian Blur...", "", "nyn"},
    {"&Canvas/Effects/Motion Blur...", "", "nyn"},
    {"&Canvas/Effects/Radial Blur...", "", "nyn"},
    {"&Canvas/Force Stage Layer Regeneration/", "", "yyy"},
    {"&Canvas/Force Stage Layer Regeneration/Current Panel", "", "nyn"},
    {"&Canvas/Force Stage Layer Regeneration/Selected Panels...", "", "nyn"},
    {"&Canvas/Force Stage Layer Regeneration/All Panels...", "", "nyn"},
    {"&View/No Active View", "", "nnn"},
    {"&View/Tools/", "", "nyn"},
    {"&View/Tools/Hand", "H", "nyn"},
    {"&View/Tools/Zoom", "Z", "nyn"},
    {"&View/Tools/Paint Brush", "B", "nyn"},
    {"&View/Tools/Eraser", "E", "nyn"},
    {"&View/Tools/Paint Buckect", "G", "nyn"},
    {"&View/Tools/Gradient", "Shift+G", "nyn"},
    {"&View/Tools/Eyedropper", "I", "nyn"},
    {"&View/Tools/Move", "V", "nyn"},
    {"&View/Tools/Free Transform", "Ctrl+T", "nyn"},
    {"&View/Tools/Distort Transform", "Ctrl+Shift+T", "nyn"},
    {"&View/Tools/Rectangle Select", "M", "nyn"},
    {"&View/Tools/Lasso Select", "L", "nyn"},
    {"&View/Tools/Magic Wand Select", "W", "nyn"},
    {"&View/Tools/Text Editor", "T", "nyn"},
    {"&View/Favourites/", "", "nyn"},
    {"&View/Favourites/Colours/", "", "nyn"},
    {"&View/Favourites/Colours/Colour 1", "1", "yyy"},
    {"&View/Favourites/Colours/Colour 2", "2", "yyy"},
    {"&View/Favourites/Colours/Colour 3", "3", "yyy"},
    {"&View/Favourites/Colours/Colour 4", "4", "yyy"},
    {"&View/Favourites/Colours/Colour 5", "5", "yyy"},
    {"&View/Favourites/Colours/Colour 6", "6", "yyy"},
    {"&View/Favourites/Colours/Colour 7", "7", "yyy"},
    {"&View/Favourites/Colours/Colour 8", "8", "yyy"},
    {"&View/Favourites/Brushes/", "", "nyn"},
    {"&View/Favourites/Brushes/Brush 1", "Shift+1", "yyy"},
    {"&View/Favourites/Brushes/Brush 2", "Shift+2", "yyy"},
    {"&View/Favourites/Brushes/Brush 3", "Shift+3", "yyy"},
    {"&View/Favourites/Brushes/Brush 4", "Shift+4", "yyy"},
    {"&View/Favourites/Brushes/Brush 5", "Shift+5", "yyy"},
    {"&View/Favourites/Brushes/Brush 6", "Shift+6", "yyy"},
    {"&View/Mode/", "", "nyn"},
    {"&View/Mode/Default", "", "nyn"},
    {"&View/Mode/Split", "", "nyn"},
    // Never shown, and Qt disables an action it hides.
    {"&View/Mode/Animate", "", "nnn"},
    {"&View/Mode/Playback", "", "nyn"},
    {"&View/View Settings/", "", "nyn"},
    {"&View/View Settings/Mini Map/", "", "nyn"},
    {"&View/View Settings/Mini Map/Hidden", "", "yyy"},
    {"&View/View Settings/Mini Map/Large", "", "yyy"},
    {"&View/View Settings/Mini Map/Left", "", "yyy"},
    {"&View/View Settings/Mini Map/Medium", "", "yyy"},
    {"&View/View Settings/Mini Map/Right", "", "yyy"},
    {"&View/View Settings/Mini Map/Small", "", "yyy"},
    {"&View/View Settings/Split Mode/", "", "nyn"},
    {"&View/View Settings/Split Mode/2x2 Grid", "", "yyy"},
    {"&View/View Settings/Split Mode/3x3 Grid", "", "yyy"},
    {"&View/View Settings/Split Mode/4x4 Grid", "", "yyy"},
    {"&View/Show Overlays/", "", "nyn"},
    {"&View/Show Overlays/Show All", "", "yyy"},
    {"&View/Show Overlays/Hide All", "", "yyy"},
    {"&View/Show Overlays/Panel Name", "", "yyy"},
    {"&View/Show Overlays/Panel Time Code", "", "yyy"},
    {"&View/Show Overlays/Panel Focal Length", "", "yyy"},
    {"&View/Show Overlays/Panel Dialogue", "", "yyy"},
    {"&View/Show Overlays/Panel Action", "", "yyy"},
    {"&View/Show Overlays/Panel Camera", "", "yyy"},
    {"&View/Show Overlays/Panel Tag Colour", "", "yyy"},
    {"&View/Show Guides/", "", "nyn"},
    {"&View/Show Guides/Show All", "Ctrl+Alt+G", "yyy"},
    {"&View/Show Guides/Hide All", "Ctrl+Alt+Shift+G", "yyy"},
    {"&View/Show Guides/Canvas Origin", "", "yyy"},
    {"&View/Show Guides/Action Safe Region", "", "yyy"},
    {"&View/Show Guides/Title Safe Region", "", "yyy"},
    {"&View/Show Extras/", "", "nyn"},
    {"&View/Show Extras/Rulers", "", "yyy"},
    {"&View/Show Extras/Layer Boundaries", "", "yyy"},
    {"&View/&Zoom In", "Ctrl++", "nyn"},
    {"&View/&Zoom Out", "Ctrl+-", "nyn"},
    {"&View/&Actual Pixels", "Ctrl+1", "nyn"},
    {"&View/&Fit View Mode", "Ctrl+0", "nyn"},
    // Never enabled or disabled by the menu.
    {"&View/&Rotate Right", "Ctrl+Alt++", "yyy"},
    {"&View/&Rotate Left", "Ctrl+Alt+-", "yyy"},
    {"&View/&Rotate Reset", "Ctrl+Alt+0", "yyy"},
    {"&View/&Show Onion Skin Previous", "Ctrl+Shift+O", "nyn"},
    {"&View/&Show Onion Skin Next", "Ctrl+Alt+O", "nyn"},
    {"&View/Onion Skin Settings/", "", "nyn"},
    {"&View/Onion Skin Settings/Next Layers/", "", "nyn"},
    {"&View/Onion Skin Settings/Next Layers/All Layers", "", "yyy"},
    {"&View/Onion Skin Settings/Next Layers/Current Layer", "", "yyy"},
    {"&View/Onion Skin Settings/Next Layers/Exclude Stage Layer", "", "yyy"},
    {"&View/Onion Skin Settings/Next Layers/Selected Layers", "", "yyy"},
    {"&View/Onion Skin Settings/Next Levels/", "", "nyn"},
    {"&View/Onion Skin Settings/Next Levels/1 Panel", "", "yyy"},
    {"&View/Onion Skin Settings/Next Levels/2 Panels", "", "yyy"},
    {"&View/Onion Skin Settings/Next Levels/3 Panels", "", "yyy"},
    {"&View/Onion Skin Settings/Next Levels/4 Panels", "", "yyy"},
    {"&View/Onion Skin Settings/Next Levels/Current Scene Only", "", "yyy"},
    {"&View/Onion Skin Settings/Next Levels/Current Shot Only", "", "yyy"},
    {"&View/Onion Skin Settings/Onion Skin View Settings...", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Layers/", "", "nyn"},
    {"&View/Onion Skin Settings/Previous Layers/All Layers", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Layers/Current Layer", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Layers/Exclude Stage Layer", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Layers/Selected Layers", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Levels/", "", "nyn"},
    {"&View/Onion Skin Settings/Previous Levels/1 Panel", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Levels/2 Panels", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Levels/3 Panels", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Levels/4 Panels", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Levels/Current Scene Only", "", "yyy"},
    {"&View/Onion Skin Settings/Previous Levels/Current Shot Only", "", "yyy"},
    {"&View/&Show Light Box", "Ctrl+Shift+L", "nyn"},
    {"&View/Light Box Settings/", "", "nyn"},
    {"&View/Light Box Settings/Desaturate Level/", "", "nyn"},
    {"&View/Light Box Settings/Desaturate Level/0%", "", "yyy"},
    {"&View/Light Box Settings/Desaturate Level/100%", "", "yyy"},
    {"&View/Light Box Settings/Desaturate Level/25%", "", "yyy"},
    {"&View/Light Box Settings/Desaturate Level/50%", "", "yyy"},
    {"&View/Light Box Settings/Desaturate Level/75%", "", "yyy"},
    {"&View/Light Box Settings/Desaturate Level/Custom...", "", "yyy"},
    {"&View/Light Box Settings/Omit Layers/", "", "nyn"},
    {"&View/Light Box Settings/Omit Layers/All Layers", "", "yyy"},
    {"&View/Light Box Settings/Omit Layers/Current Layer", "", "yyy"},
    {"&View/Light Box Settings/Omit Layers/Exclude Stage Layer", "", "yyy"},
    {"&View/Light Box Settings/Omit Layers/Selected Layers", "", "yyy"},
    {"&View/Light Box Settings/Opacity Level/", "", "nyn"},
    {"&View/Light Box Settings/Opacity Level/0%", "", "yyy"},
    {"&View/Light Box Settings/Opacity Level/100%", "", "yyy"},
    {"&View/Light Box Settings/Opacity Level/25%", "", "yyy"},
    {"&View/Light Box Settings/Opacity Level/50%", "", "yyy"},
    {"&View/Light Box Settings/Opacity Level/75%", "", "yyy"},
    {"&View/Light Box Settings/Opacity Level/Custom...", "", "yyy"},
    {"&View/&Show Grids", "Ctrl+'", "nyn"},
    {"&View/Grids Settings/", "", "nyn"},
    {"&View/Grids Settings/Grids View Settings...", "", "yyy"},
    {"&View/Grids Settings/Measured Grid Active", "", "yyy"},
    {"&View/Grids Settings/Subdivision Grid Active", "", "yyy"},
    {"&View/Edit Selection in Quick Mask Mode", "Q", "nyn"},
    {"&View/Quick Mask View Settings...", "", "yyy"},
    {"&View/Scroll Bars Settings/", "", "nyn"},
    {"&View/Scroll Bars Settings/Show", "", "yyy"},
    {"&View/Scroll Bars Settings/Enable", "", "yyy"},
    {"&View/Scroll Bars Settings/Exterior Scroll", "", "yyy"},
    {"&Stage/Centre Model Pivot", "", "nny"},
    {"&Stage/Reset Model Transform", "", "nny"},
    {"&Stage/Tween Object...", "", "nny"},
    {"&Stage/Track Object...", "", "nny"},
    {"&Stage/Duplicate Objects", "Ctrl+Shift+D", "nny"},
    {"&Stage/Group Objects", "Ctrl+G", "nny"},
    {"&Stage/Ungroup Objects", "Ctrl+Shift+G", "nny"},
    {"&Stage/Materials/", "", "nny"},
    {"&Stage/Materials/New Material", "", "nny"},
    {"&Stage/Materials/Delete Selected Material", "", "nny"},
    {"&Stage/Materials/Assign Selected Material to Selected Models", "", "nny"},
    {"&Stage/Materials/Select Material from Selected Model", "", "nny"},
    {"&Stage/Nulls/", "", "nny"},
    {"&Stage/Nulls/New Group", "", "yyy"},
    {"&Stage/Nulls/New Locator", "", "yyy"},
    {"&Stage/Lights/", "", "nny"},
    {"&Stage/Lights/New Spotlight", "", "yyy"},
    {"&Stage/Lights/New Directional Light", "", "yyy"},
    {"&Stage/Export Selected/", "", "nny"},
    {"&Stage/Export Selected/'ABC' Alembic File...", "", "nny"},
    // The stage View menu, told apart from the canvas one by its prefix.
    {"Stage &View/Tools/", "", "nny"},
    {"Stage &View/Tools/Select", "Q", "nny"},
    {"Stage &View/Tools/Move", "W", "nny"},
    {"Stage &View/Tools/Rotate", "E", "nny"},
    {"Stage &View/Tools/Scale", "R", "nny"},
    {"Stage &View/Tools/Move Pivot", "T", "nny"},
    {"Stage &View/Tools/Move Look At", "", "nny"},
    {"Stage &View/Tools/Magic Transform", "Y", "nny"},
    {"Stage &View/Show Overlays/", "", "nny"},
    {"Stage &View/Show Overlays/Show All 'Panel Camera' Overlays", "", "yyy"},
    {"Stage &View/Show Overlays/Hide All 'Panel Camera' Overlays", "", "yyy"},
    {"Stage &View/Show Overlays/Panel Name", "", "yyy"},
    {"Stage &View/Show Overlays/Panel Time Code", "", "yyy"},
    {"Stage &View/Show Overlays/Panel Focal Length", "", "yyy"},
    {"Stage &View/Show Overlays/Panel Dialogue", "", "yyy"},
    {"Stage &View/Show Overlays/Panel Action", "", "yyy"},
    {"Stage &View/Show Overlays/Panel Camera", "", "yyy"},
    {"Stage &View/Show Overlays/Canvas Forground Overlay", "", "yyy"},
    {"Stage &View/Show Overlays/Canvas Background Overlay", "", "yyy"},
    {"Stage &View/Show Guides/", "", "nny"},
    {"Stage &View/Show Guides/Show All 'Panel Camera' Guides", "", "yyy"},
    {"Stage &View/Show Guides/Hide All 'Panel Camera' Guides", "", "yyy"},
    {"Stage &View/Show Guides/Canvas Origin", "", "yyy"},
    {"Stage &View/Show Guides/Action Safe Region", "", "yyy"},
    {"Stage &View/Show Guides/Title Safe Region", "", "yyy"},
    {"Stage &View/Show Extras/", "", "nny"},
    {"Stage &View/Show Extras/Cameras", "", "yyy"},
    {"Stage &View/Show Extras/Lights", "", "yyy"},
    {"Stage &View/Show Extras/Locators", "", "yyy"},
    {"Stage &View/Show Extras/Decals", "", "yyy"},
    {"Stage &View/Show Extras/Navigation Overlay", "", "yyy"},
    {"Stage &View/Show Extras/Object Position Overlay", "", "yyy"},
    {"Stage &View/Show Extras/Information Overlay", "", "yyy"},
    {"Stage &View/Show Extras/Axis Overlay", "", "yyy"},
    {"Stage &View/Show Extras/Viewport Grid", "", "yyy"},
    {"Stage &View/&Show Grids", "Ctrl+'", "nny"},
    {"Stage &View/Grids Settings/", "", "nny"},
    {"Stage &View/Grids Settings/Subdivision Grid Active", "", "yyy"},
    {"Stage &View/Grids Settings/Measured Grid Active", "", "yyy"},
    {"Stage &View/Grids Settings/Grids View Settings...", "", "yyy"},
    {"Stage &View/Layout Mode/", "", "nny"},
    {"Stage &View/Layout Mode/Single", "", "yyy"},
    {"Stage &View/Layout Mode/Vertical", "", "yyy"},
    {"Stage &View/Layout Mode/Horizontal", "", "yyy"},
    {"Stage &View/Layout Mode/Quad", "", "yyy"},
    {"Stage &View/Active View/", "", "nny"},
    {"Stage &View/Active View/Main Only", "", "nnn"},
    // Hidden in the single layout, which a workspace without views reports.
    {"Stage &View/Active View/Primary View", "", "nnn"},
    {"Stage &View/Active View/Secondary View", "", "nnn"},
    {"Stage &View/Active View/Tertiary View", "", "nnn"},
    {"Stage &View/Active View/Quaternary View", "", "nnn"},
    {"Stage &View/View Camera/", "", "nny"},
    {"Stage &View/View Camera/Panel Camera", "1", "nny"},
    {"Stage &View/View Camera/Edit Camera", "2", "nny"},
    {"Stage &View/View Camera/Front Camera", "3", "nny"},
    {"Stage &View/View Camera/Top Camera", "4", "nny"},
    {"Stage &View/View Camera/Left Camera", "5", "nny"},
    {"Stage &View/View Quality/", "", "nny"},
    {"Stage &View/View Quality/BoundingBox Quality", "7", "nny"},
    {"Stage &View/View Quality/Wireframe Quality", "8", "nny"},
    {"Stage &View/View Quality/Fast Quality", "9", "nny"},
    {"Stage &View/View Quality/High Quality", "0", "nny"},
    {"Stage &View/High Quality Pass Mode/", "", "nny"},
    {"Stage &View/High Quality Pass Mode/Primary", "", "yyy"},
    {"Stage &View/High Quality Pass Mode/World Space Position", "", "yyy"},
    {"Stage &View/High Quality Pass Mode/World Space Normal", "", "yyy"},
    {"Stage &View/High Quality Pass Mode/Depth", "", "yyy"},
    {"Stage &View/High Quality Pass Mode/Lambertian", "", "yyy"},
    {"Stage &View/High Quality Pass Mode/Specular", "", "yyy"},
    {"Stage &View/High Quality Pass Mode/Misc", "", "yyy"},
    {"Stage &View/High Quality Pass Mode/Color", "", "yyy"},
    {"Stage &View/High Quality Pass Mode/SSAO", "", "yyy"},
    {"Stage &View/Reset View", "", "nny"},
    {"Stage &View/View Look At/", "", "nny"},
    {"Stage &View/View Look At/All Objects", "", "nny"},
    {"Stage &View/View Look At/Selected Objects", "", "nny"},
    {"Stage &View/View Frame/", "", "nny"},
    {"Stage &View/View Frame/All Objects", "", "nny"},
    {"Stage &View/View Frame/Selected Objects", "", "nny"},
    {"Stage &View/View Fit/", "", "nny"},
    {"Stage &View/View Fit/All Objects", "A", "nny"},
    {"Stage &View/View Fit/Selected Objects", "F", "nny"},
    {"Stage &View/Remove View Roll", "", "nny"},
    {"&Window/View Mode/", "", "yyy"},
    {"&Window/View Mode/Canvas", "", "yyy"},
    {"&Window/View Mode/Stage", "", "yyy"},
    // "Minimize" has no default key: Ctrl+M is "Mute Audio".
    {"&Window/Minimize", "", "yyy"},
    {"&Window/Zoom", "", "yyy"},
    {"&Window/Hide Palette Docks", "Shift+Tab", "nyy"},
    {"&Window/Palette Docks Settings/", "", "yyy"},
    {"&Window/Palette Docks Settings/Prominent Docks/", "", "yyy"},
    // Keyed by the text after the last "/", which "Left/Right" holds itself.
    {"&Window/Palette Docks Settings/Prominent Docks/Left/Left/Right", "", "yyy"},
    {"&Window/Palette Docks Settings/Prominent Docks/Top/Top/Bottom", "", "yyy"},
    {"&Window/Palette Docks Settings/Lock Size", "", "yyy"},
    {"&Window/Palette Docks Settings/Scrollable", "", "yyy"},
    {"&Window/Main Window Settings/", "", "nyy"},
    {"&Window/Main Window Settings/Common Main Window Settings", "", "yyy"},
    {"&Window/Main Toolbar Settings/", "", "yyy"},
    {"&Window/Main Toolbar Settings/Show Labels/", "", "yyy"},
    {"&Window/Main Toolbar Settings/Show Labels/Auto", "", "yyy"},
    {"&Window/Main Toolbar Settings/Show Labels/Show", "", "yyy"},
    {"&Window/Main Toolbar Settings/Show Labels/Hide", "", "yyy"},
    // No workspace is listed, so there is none to go back to.
    {"Work&space/Previous Workspace", "Ctrl+`", "nnn"},
    {"Work&space/Workspace Manager...", "", "yyy"},
    {"&Help/About Quarvel", "", "yyy"},
    {"&Help/Quarvel Documentation...", "", "yyy"},
    {"&Help/Quarvel Tutorials...", "", "yyy"},
    {"&Help/Quarvel Example Project...", "", "yyy"},
    {"&Help/Quarvel Forum...", "", "yyy"},
    {"&Help/Quarvel Bug Submission...", "", "yyy"},
    {"&Help/Introduction Window...", "", "yyy"},
    {"&Help/Quick Start Hints Window...", "", "yyy"},
    {"&Help/Version History...", "", "yyy"},
    {"&Help/Known Issues...", "", "yyy"},
    {"&Help/System Information...", "", "yyy"},
    {"&Help/Show Maya Tools in File Manager...", "", "yyy"},
};

// Every entry of every menu on the bar: path to action.
std::map<QString, QAction*> walkBar(QMenuBar* bar) {
    // Keys have the form used in kBar. The map owns none of the actions; they stay with their
    // menus.
    std::map<QString, QAction*> entries;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        std::vector<std::pair<QString, QAction*>> all;
        // Canvas and stage View menus share one title, so the stage one is given the prefix "Stage
        // ". Without it their common paths, such as "&View/Tools/Move", would fall on the same
        // key.
        const QString title = qobject_cast<QWorkspaceViewportStageMenu*>(menu) ? "Stage " + menu->title() : menu->title();
        menutest::collect(menu, title + "/", all);
        for (const auto& [path, action] : all) {
            // For a leaf, what follows the last "/" is replaced by its stored key text. For the
            // text "Left/Right" under "Prominent Docks/", the cut falls inside the text and leaves
            // "Prominent Docks/Left/"; adding the key text gives "Prominent
            // Docks/Left/Left/Right", which is how the table spells it.
            QString key = path;
            if (!action->menu())
                key = path.left(path.lastIndexOf('/') + 1) + QWorkspaceMenu::shortcutKeyText(action);
            // emplace keeps the first action when a key comes up twice, so paths have to differ to
            // be told apart.
            entries.emplace(key, action);
        }
    }
    return entries;
}

// The menu fixture is a second, protected base. Test bodies are members of derived classes, so
// they can still convert themselves to a MenuFixture reference and reach its window, bar and
// workspace through it.
class QWorkspaceMenuBarWalkTest : public ::testing::Test, protected menutest::MenuFixture {};

// The actions whose keys Qt fires: enabled and visible, inside menus that
// are all enabled and shown (an action of a disabled or hidden menu fires
// nothing), with their paths.
void liveActions(QMenu* menu, const QString& prefix, std::vector<std::pair<QString, QAction*>>& out) {
    // Appends to the list without clearing it, so one list can gather several menus.
    for (QAction* action : menu->actions()) {
        // The check covers sub-menus too, since a sub-menu is hidden through its action; nothing
        // below a hidden one is visited.
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (QMenu* sub = action->menu()) {
            // A disabled sub-menu ends the descent, so its enabled children are left out: they
            // cannot fire while it is disabled.
            if (sub->isEnabled())
                liveActions(sub, prefix + sub->title() + "/", out);
        } else if (action->isEnabled()) {
            // The path uses the text shown at the moment. It serves failure messages and is not
            // looked up in the table.
            out.emplace_back(prefix + action->text(), action);
        }
    }
}
} // namespace

TEST_F(QWorkspaceMenuBarWalkTest, EveryMenuOfTheBarMatchesItsTableInEachViewportMode) {
    MenuFixture& other = *this;
    QWorkspaceMenuBar* b = other.bar();
    // The table describes the bar with a project open, so nothing below would hold without one.
    ASSERT_TRUE(other.newProject());
    // Done after the project is made, so that whatever its creation listed is gone too and Open
    // Recent shows its "Empty" entry, as the table expects.
    g_customApplication->recentProjects().clear();
    // No workspace layouts listed, whatever earlier tests installed: the
    // Workspace menu then holds its two fixed entries only.
    struct NoLayouts {
        // The member is initialised before the constructor body runs, so the old list is saved
        // before it is emptied.
        NoLayouts() : saved(g_customApplication->workspaceUIs()) { g_customApplication->setWorkspaceUIs({}); }
        // Restores the list on each way out of the test, including an early return from a failed
        // assertion.
        ~NoLayouts() { g_customApplication->setWorkspaceUIs(saved); }
        std::deque<std::string> saved;
    } noLayouts;
    // The two strings are read by mode number, as in Entry: enabled for the menu, visible for its
    // place on the bar.
    struct Top {
        const char* title;
        const char* enabled;
        const char* visible;
    };
    // In each mode exactly one of the three "&View" rows is visible: "ynn", "nyn" and "nny" take
    // turns. The first stays disabled in all three modes.
    const Top tops[] = {{"&File", "yyy", "yyy"},
                        {"&Edit", "yyy", "yyy"},
                        {"&Project", "yyy", "yyy"},
                        {"&Assets", "yyy", "yyy"},
                        {"P&layback", "yyy", "yyy"},
                        {"&Canvas", "yyy", "yyy"},
                        {"&Stage", "yyy", "yyy"},
                        {"&View", "nnn", "ynn"},
                        {"&View", "yyy", "nyn"},
                        {"&View", "yyy", "nny"},
                        {"&Window", "yyy", "yyy"},
                        {"Work&space", "yyy", "yyy"},
                        {"&Help", "yyy", "yyy"}};
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // Workspace and bar each keep a mode of their own, so both are set before the refresh;
        // otherwise the entries could be worked out for the earlier mode.
        other.workspace.setViewportMode(ViewportMode(mode));
        b->setViewportMode(ViewportMode(mode));
        // The states are read with the menus closed, so the refresh must bring them up to date
        // without any menu being opened.
        b->refreshEnabled();
        const QList<QAction*> bar = b->actions();
        // The loop indexes the bar by table position, so a different length has to stop here.
        ASSERT_EQ(bar.size(), qsizetype(std::size(tops)));
        for (size_t i = 0; i < std::size(tops); ++i) {
            EXPECT_EQ(bar[qsizetype(i)]->text(), tops[i].title);
            EXPECT_EQ(bar[qsizetype(i)]->menu()->isEnabled(), tops[i].enabled[mode] == 'y') << tops[i].title;
            EXPECT_EQ(bar[qsizetype(i)]->isVisible(), tops[i].visible[mode] == 'y') << tops[i].title;
        }
        // Walked again for each mode, because the loop below erases what it has matched.
        std::map<QString, QAction*> entries = walkBar(b);
        for (const Entry& row : kBar) {
            const auto found = entries.find(row.path);
            // A missing entry is reported and skipped, so one run lists all the differences
            // instead of stopping at the first.
            if (found == entries.end()) {
                ADD_FAILURE() << "missing " << row.path;
                continue;
            }
            QAction* action = found->second;
            // This is the action's own state. Entries inside a disabled sub-menu can still read as
            // enabled, which is why "yyy" rows appear below "nyn" sub-menus.
            EXPECT_EQ(action->isEnabled(), row.enabled[mode] == 'y') << row.path;
            // Ctrl+Shift+D moves between two actions. In modes 0 and 1 the panel entry has it and
            // the stage entry has none; in mode 2 it is the other way round. Enabling alone could
            // not settle this, as the panel entry is enabled in all three modes. Ctrl+G can stay
            // on both Group entries, since they are enabled in different modes.
            QKeySequence expected = keysOf(row.keys);
            // The stage's objects own the duplicate key in stage mode.
            if (mode == ViewportModeStage && QString(row.path).endsWith("Duplicate Panels/Increment &Panel Number"))
                expected = QKeySequence();
            if (mode != ViewportModeStage && QString(row.path) == "&Stage/Duplicate Objects")
                expected = QKeySequence();
            EXPECT_EQ(action->shortcut(), expected) << row.path;
            // Matched entries leave the map, so what remains after the loop is exactly what the
            // table does not know.
            entries.erase(found);
        }
        // The second half of the comparison: an entry added to a menu without a row in the table
        // fails here.
        for (const auto& [path, action] : entries)
            ADD_FAILURE() << "not in the table: " << path.toStdString();
    }
    // "&Zoom In" carries both of its keys.
    EXPECT_EQ(find(b->viewportCanvasMenu(), "&Zoom In")->shortcuts(),
              (QList<QKeySequence>{QKeySequence::fromString("Ctrl++"), QKeySequence::fromString("Ctrl+=")}));
}

// Qt runs neither action when two live ones share a key, so a clash would silently disable both.
// Each combination of project, viewport mode and tool context is searched for one.
TEST_F(QWorkspaceMenuBarWalkTest, NoTwoEnabledActionsShareAShortcutInAnyMode) {
    MenuFixture& other = *this;
    QWorkspaceMenuBar* b = other.bar();
    // The pass without a project has to come first, since the project made in the second pass
    // stays open.
    for (bool project : {false, true}) {
        if (project) {
            // Fatal: without the project the second pass would just repeat the first.
            ASSERT_TRUE(other.newProject());
        }
        for (int mode : {0, 1, 2}) {
            other.workspace.setViewportMode(ViewportMode(mode));
            b->setViewportMode(ViewportMode(mode));
            // Enabled states are brought in line with the new mode first, because liveActions
            // leaves out whatever is disabled.
            b->refreshEnabled();
            // Tool context changes must not bring a second owner either.
            for (ViewportToolContextMode context : {ViewportToolContextModeNone, ViewportToolContextModeText}) {
                b->setViewportToolContextMode(context);
                // Maps the portable text of a key to the path of the first action found with it.
                // It starts empty for each combination, as an owner in one mode does not clash
                // with one in another.
                std::map<QString, QString> owner;
                // Counts keys, not actions. The lower bound at the end keeps the test from passing
                // on a bar where nothing is live.
                size_t live = 0;
                std::vector<std::pair<QString, QAction*>> all;
                // Top menus get the same test that liveActions gives to sub-menus, so hidden View
                // menus bring in no keys.
                for (QAction* top : b->actions())
                    if (top->menu() && top->isVisible() && top->menu()->isEnabled())
                        liveActions(top->menu(), top->menu()->title() + "/", all);
                for (const auto& [path, action] : all) {
                    // Goes over all the keys of an action, as "&Zoom In" has both Ctrl++ and
                    // Ctrl+= and a clash on the second counts as well.
                    for (const QKeySequence& keys : action->shortcuts()) {
                        ++live;
                        const QString text = keys.toString(QKeySequence::PortableText);
                        // emplace reports false when the key already has an owner and leaves the
                        // first path in place, so the message can name both actions.
                        EXPECT_TRUE(owner.emplace(text, path).second)
                            << "mode " << mode << ": " << text.toStdString() << " on " << path.toStdString()
                            << " and " << owner[text].toStdString();
                    }
                }
                // New, open, close, save, undo, redo and the clipboard at least; the
                // canvas tools and favourites on the canvas with a panel.
                EXPECT_GE(live, mode == ViewportModeCanvas && project && context == ViewportToolContextModeNone ? 40u : 6u)
                    << "mode " << mode;
            }
            // The inner loop ends in text mode. Resetting it here keeps the next mode's refresh
            // from running with the text tool's locks on.
            b->setViewportToolContextMode(ViewportToolContextModeNone);
        }
    }
}

// An override is stored under the menu's label without its mark, then the path with the action's
// own text, marks included: "Edit/&Undo". The rows try that form and the near misses.
TEST_F(QWorkspaceMenuBarTest, OverridesAreReadUnderTheMenuLabelAndTheActionsOwnText) {
    QAction* save = bar()->fileMenu()->saveAllAction();
    QAction* undo = bar()->editMenu()->undoAction();
    QAction* close = bar()->fileMenu()->closeAction();
    QAction* findAction = find(bar()->editMenu(), "Find/Find and Replace Panels Name...");
    // The built-in keys are copied first, because the checks further down compare with them after
    // the overrides have replaced them.
    const QKeySequence saveDefault = save->shortcut();
    const QKeySequence undoDefault = undo->shortcut();
    const QKeySequence closeDefault = close->shortcut();

    // Undo retitled with a step before the overrides are read: the key keeps
    // the action's own text.
    workspace.execAndAddUndoPoint(std::make_shared<LabelCommand>("Paint Brush Stroke"), "");
    // The refresh retitles Undo without the menu being opened, and the next line makes sure of it;
    // the override must still be found under "&Undo" while the entry shows other text.
    bar()->refreshEnabled();
    ASSERT_EQ(undo->text(), "Undo \"Paint Brush Stroke\"");

    // Expected is the key after all the overrides have been loaded together, not after this row
    // alone.
    struct Row {
        QString key;
        QVariant value;
        QAction* action;
        QKeySequence expected;
    };
    const std::vector<Row> rows = {
        {"File/Save", "Ctrl+Alt+S", save, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)},
        {"Edit/&Undo", "Ctrl+U", undo, QKeySequence(Qt::CTRL | Qt::Key_U)},
        {"Edit/Find/Find and Replace Panels Name...", "Ctrl+Alt+F", findAction,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)},
        // The menu's title instead of its label, or the text without "&":
        // not the key.
        {"&File/Close Project", "Ctrl+K", close, closeDefault},
        {"Edit/Undo", "Ctrl+J", undo, QKeySequence(Qt::CTRL | Qt::Key_U)},
    };
    // All rows are written before the single load. Undo appears twice for that reason:
    // "Edit/&Undo" gives it Ctrl+U, and the misspelt "Edit/Undo" with Ctrl+J must not replace it.
    for (const Row& row : rows)
        QSettings().setValue("UI/KeyboardShortcuts/" + row.key, row.value);
    bar()->loadKeyboardShortcuts();
    for (const Row& row : rows)
        EXPECT_EQ(row.action->shortcut(), row.expected) << row.key.toStdString();
    // Shows that the override really changed something; a default equal to the override would
    // satisfy the loop above without any loading.
    EXPECT_NE(save->shortcut(), saveDefault);
    EXPECT_NE(undo->shortcut(), undoDefault);

    // Damaged values remove the shortcut; a missing key keeps it. The value
    // of another type is one the settings file keeps as that type: a number
    // reads back from the file as its text.
    const std::vector<std::pair<QVariant, bool>> damaged = {{QString(), true},
                                                            {QStringList{"Ctrl+A", "Ctrl+B"}, true},
                                                            {QString(300, QChar('x')), true},
                                                            {QSize(4, 2), true}};
    // The cases are an empty text, a list of two keys, a text of 300 characters that names no key,
    // and a size. The flag in each pair says whether the shortcut must be gone afterwards.
    for (const auto& [value, removes] : damaged) {
        // Put back before each case, since the one before left the action without a key and the
        // check would then pass whatever the load did.
        save->setShortcut(saveDefault);
        // Written through a temporary object. QSettings objects for the same file in one process
        // share their values, so the load sees it at once.
        QSettings().setValue("UI/KeyboardShortcuts/File/Save", value);
        bar()->loadKeyboardShortcuts();
        EXPECT_EQ(save->shortcut().isEmpty(), removes) << value.toString().toStdString();
    }
    // With the key gone from the settings, loading must leave the shortcut as it is, unlike a key
    // that is present but damaged.
    QSettings().remove("UI/KeyboardShortcuts/File/Save");
    save->setShortcut(saveDefault);
    bar()->loadKeyboardShortcuts();
    EXPECT_EQ(save->shortcut(), saveDefault);
}

TEST_F(QWorkspaceMenuBarTest, EditUndoAndRedoShowTheNextStepAndMoveTheQueues) {
    QWorkspaceEditMenu* edit = bar()->editMenu();
    // Does what opening the menu would do: titles and states are worked out from the queues at
    // that moment.
    edit->updateMenuShow();
    // With both queues empty the titles are the bare words, with no quotes and no label.
    EXPECT_EQ(edit->undoAction()->text(), "Undo");
    EXPECT_FALSE(edit->undoAction()->isEnabled());
    EXPECT_EQ(edit->redoAction()->text(), "Redo");
    EXPECT_FALSE(edit->redoAction()->isEnabled());
    edit->updateMenuHide();

    auto first = std::make_shared<LabelCommand>("Add Layer");
    auto second = std::make_shared<LabelCommand>("Paint Brush Stroke");
    // The step added last is the first to be undone, so the second command must supply the title.
    workspace.execAndAddUndoPoint(first, "");
    workspace.execAndAddUndoPoint(second, "");
    edit->updateMenuShow();
    EXPECT_EQ(edit->undoAction()->text(), "Undo \"Paint Brush Stroke\"");
    EXPECT_TRUE(edit->undoAction()->isEnabled());
    edit->updateMenuHide();

    // Undoes "Paint Brush Stroke" and moves it to the redo queue, leaving one step in each; "Add
    // Layer" is then next to undo.
    edit->undoAction()->trigger();
    EXPECT_EQ(second->undos, 1);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    // Fatal, as the titles checked next depend on a step waiting to be redone.
    ASSERT_EQ(workspace.redoQueue().size(), 1u);
    edit->updateMenuShow();
    EXPECT_EQ(edit->undoAction()->text(), "Undo \"Add Layer\"");
    EXPECT_EQ(edit->redoAction()->text(), "Redo \"Paint Brush Stroke\"");
    EXPECT_TRUE(edit->redoAction()->isEnabled());
    edit->updateMenuHide();

    // Brings the step back: two in the undo queue again and none to redo. The command's own
    // counter shows that it ran and was not just moved.
    edit->redoAction()->trigger();
    EXPECT_EQ(second->redos, 1);
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
    EXPECT_TRUE(workspace.redoQueue().empty());
    // Disabled entries come back on hide so that their keys work.
    edit->updateMenuShow();
    // Greyed while the menu is open, since nothing is left to redo.
    EXPECT_FALSE(edit->redoAction()->isEnabled());
    edit->updateMenuHide();
    // Enabled again although the redo queue is still empty. Qt does not fire the shortcut of a
    // disabled action, and a step that arrives while the menu is closed must find the key working.
    EXPECT_TRUE(edit->redoAction()->isEnabled());
}

// Follows one project through its life from the File menu: create, export, save, close, reopen
// from the recent list. Each part starts from the state the one before left, so the order cannot
// be changed freely.
TEST_F(QWorkspaceMenuBarTest, FileMenuRunsTheProjectRoadsAndEnablesByProject) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QWorkspaceFileMenu* file = bar()->fileMenu();
    QAction* saveAs = file->saveAllAsAction();

    // No project: close and save greyed while open, live again once closed.
    file->updateMenuShow();
    // The commands that bring in a project stay available without one; those that need a project
    // are greyed.
    EXPECT_TRUE(file->newProjectAction()->isEnabled());
    EXPECT_TRUE(file->openProjectFolderAction()->isEnabled());
    EXPECT_FALSE(file->closeAction()->isEnabled());
    EXPECT_FALSE(file->saveAllAction()->isEnabled());
    EXPECT_FALSE(saveAs->isEnabled());
    EXPECT_FALSE(file->exportAction()->isEnabled());
    const QList<QAction*> recent = file->openRecentMenu()->actions();
    // The placeholder, a separator and Clear Menu. Fatal, because the entries are read by index.
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent[0]->text(), "Empty");
    EXPECT_FALSE(recent[0]->isEnabled());
    EXPECT_TRUE(recent[1]->isSeparator());
    EXPECT_EQ(recent[2]->text(), "Clear Menu");
    file->updateMenuHide();
    // Closing the menu enables Save again even without a project, so its handler has to cope with
    // being called in that state.
    EXPECT_TRUE(file->saveAllAction()->isEnabled());
    // Save without a project saves nothing and asks nothing.
    file->saveAllAction()->trigger();
    EXPECT_EQ(g_customApplication->project(), nullptr);

    // Fills in the New Project form by object name and accepts it without showing it. The name
    // "Menus" comes back further down in the export folder and file names.
    workspace.setDialogRunner([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Menus");
        dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
        dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("32");
        dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("16");
        dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
        // The answer is given directly, so no button of this dialog is clicked; the export runner
        // below does click one.
        return int(QDialog::Accepted);
    });
    file->newProjectAction()->trigger();
    Project* project = g_customApplication->project();
    // Fatal, since the path is read from the project on the next line.
    ASSERT_NE(project, nullptr);
    // Copied because the project is closed later and the path is needed to find it in the recent
    // list.
    const std::string path = project->currentFilePath();
    ASSERT_NE(workspace.panel(), nullptr);
    // The new panel refreshed the bar against the open project.
    EXPECT_FALSE(bar()->viewportNoneMenu()->menuAction()->isVisible());
    file->updateMenuShow();
    EXPECT_TRUE(file->closeAction()->isEnabled());
    EXPECT_TRUE(file->saveAllAction()->isEnabled());
    EXPECT_TRUE(saveAs->isEnabled());
    EXPECT_TRUE(file->exportAction()->isEnabled());
    file->updateMenuHide();

    // Export runs the export road: the dialog, filled and accepted with its
    // own Export button, then the job behind its progress sheet.
    // The parent folder comes from where the last export went.
    QSettings().setValue("UI/FileDialogPaths/export", folder.path());
    // Replaces the New Project runner and stays installed for both exports.
    workspace.setDialogRunner([](QDialog& dialog) {
        // Switches on the three kinds of output whose files are looked for after the first run.
        for (const char* kind : {"imageGroupBox", "exportProjectXMLGroupBox", "exportProjectGroupBox"})
            dialog.findChild<QGroupBox*>(kind)->setChecked(true);
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        // The button is found by its role and not by its text, so the label may change.
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
        // Passes on what the click led to. If the dialog refused its own input, the result would
        // not be Accepted, and a fixed answer would hide that.
        return dialog.result();
    });
    // Emptied so that a box found after the export can only come from it.
    workspace.boxes.clear();
    file->exportAction()->trigger();
    // The text after the condition is evaluated only on failure, so front() is not called on the
    // empty list when the export went well.
    ASSERT_TRUE(workspace.boxes.empty()) << workspace.boxes.front().title.toStdString() << ": "
                                         << workspace.boxes.front().text.toStdString();
    // The export makes its own folder, named after the project, inside the chosen parent: "/Menus
    // Export/".
    const std::string exported = folder.path().toStdString() + "/Menus Export/";
    EXPECT_TRUE(std::filesystem::exists(exported + workspace.panel()->name() + "_image.png"));
    EXPECT_TRUE(std::filesystem::exists(exported + "Menus_projectXML.xml"));
    // The exported project gets a folder of its own, with the project file inside it.
    EXPECT_TRUE(std::filesystem::exists(exported + "Menus_project/Menus.zqz"));
    // A folder nobody may write into.
    QSettings().setValue("UI/FileDialogPaths/export", "/proc");
    // The runner accepts again, but the parent is now /proc, where Linux lets nobody create a
    // folder, not even root. The failure must come back as a single error box.
    file->exportAction()->trigger();
    // The list was empty after the first export, so this one box belongs to the second.
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].title, "Export Error:");
    // One line: the folder that could not be made and the system's reason.
    EXPECT_TRUE(workspace.boxes[0].text.startsWith("Could not write files to disk! \"/proc/"))
        << workspace.boxes[0].text.toStdString();
    EXPECT_EQ(workspace.boxes[0].text.count('\n'), 1) << workspace.boxes[0].text.toStdString();
    EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Critical);
    // The remembered parent is a stored setting; left in place, it would send a later export to
    // /proc as well.
    QSettings().remove("UI/FileDialogPaths/export");

    // Marks the panel as changed by hand, so that the cleared flag afterwards shows Save reached
    // the panel.
    workspace.panel()->setChangedSinceSave(true);
    file->saveAllAction()->trigger();
    EXPECT_FALSE(workspace.panel()->changedSinceSave());

    file->closeAction()->trigger();
    EXPECT_EQ(g_customApplication->project(), nullptr);
    // Without a project the empty View menu is back on the bar, the reverse of the check made
    // after creation.
    EXPECT_TRUE(bar()->viewportNoneMenu()->menuAction()->isVisible());

    // Reopened from the recent list.
    QWorkspaceWidget::addToRecentLoadedProjects(path);
    // Opening the menu brings its recent entries in line with the list, so the path added just
    // before becomes an item.
    file->updateMenuShow();
    // value(0) gives null for an empty list, which the assertion then reports instead of an index
    // error.
    QAction* entry = file->openRecentMenu()->actions().value(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->text().toStdString(), path);
    file->updateMenuHide();
    // Triggered after the menu was closed, as happens with a real click; the item must still exist
    // and know its path.
    entry->trigger();
    ASSERT_NE(g_customApplication->project(), nullptr);
    EXPECT_EQ(g_customApplication->project()->currentFilePath(), path);

    // An item whose path left the list opens nothing.
    file->updateMenuShow();
    // Keeps an item from the last time the menu was opened. The list is cleared behind its back
    // below, and the menu is not opened again, so the item stays out of date.
    QAction* stale = file->openRecentMenu()->actions().value(0);
    file->updateMenuHide();
    g_customApplication->recentProjects().clear();
    // The project has to be closed before the click; otherwise the null check at the end could not
    // show that nothing was opened.
    workspace.closeProject(false, false);
    stale->trigger();
    EXPECT_EQ(g_customApplication->project(), nullptr);
}

// A plain TEST and not a fixture test, because the preference has to be on before any menu is
// built.
TEST(QWorkspaceFileMenuDevTest, SavePanelSavesTheCurrentPanelWhenDevelopmentEntriesAreBuilt) {
    ApplicationPreferences* prefs = g_customApplication->preferences();
    // Put back even when an assertion leaves the test early.
    struct Restore {
        // Restore's members are filled from the braces after it, so the old preference is read
        // before the next statement changes it.
        ApplicationPreferences* prefs;
        bool value;
        ~Restore() { prefs->setShowDevelopmentFeatures(value); }
    } restore{prefs, prefs->showDevelopmentFeatures()};
    prefs->setShowDevelopmentFeatures(true);
    {
        // Built in an inner block after the preference is set, so its menus contain the
        // development entries; it is destroyed before the preference goes back.
        menutest::MenuFixture fixture;
        QWorkspaceFileMenu* file = fixture.bar()->fileMenu();
        // These accessors stand for entries that depend on the preference, so they are checked
        // before being used.
        ASSERT_NE(file->savePanelAction(), nullptr);
        ASSERT_NE(file->saveProjectAction(), nullptr);
        file->updateMenuShow();
        // Without a project the entry is greyed while the menu is open. Closing the menu enables
        // it again, so the click that follows does reach its handler.
        EXPECT_FALSE(file->savePanelAction()->isEnabled());
        file->updateMenuHide();
        // No project: nothing to save, nothing asked.
        file->savePanelAction()->trigger();
        EXPECT_TRUE(fixture.workspace.boxes.empty());

        ASSERT_TRUE(fixture.newProject());
        // Shares ownership, so the panel stays valid for the last check whatever the workspace
        // does with its own pointer.
        std::shared_ptr<Panel> panel = fixture.workspace.panel();
        ASSERT_NE(panel->stage(), nullptr);
        file->updateMenuShow();
        EXPECT_TRUE(file->savePanelAction()->isEnabled());
        file->updateMenuHide();
        // Set by hand, so that the false value after the click can only come from the save.
        panel->setChangedSinceSave(true);
        file->savePanelAction()->trigger();
        EXPECT_FALSE(panel->changedSinceSave());
    }
}

} // namespace QWorkspaceMenuBarTestCases
