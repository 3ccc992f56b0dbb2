// The Workspace menu: its list rebuilt on each opening, and every switch one
// undo step that shows the palette docks first.

#include "UI/Workspaces/QWorkspaceWorkspaceMenu.h"

#include "Commands/Command.h"
#include "MenuTestSupport.h"
#include "MenuUsageCapture.h"
#include "UI/Dialogs/QWorkspaceManagerDialog.h"
#include "UI/QApplicationPreferences.h"

#include <gtest/gtest.h>

#include <QAction>

#include <deque>
#include <map>
#include <string>

namespace QWorkspaceWorkspaceMenuTestCases {

namespace {

// The fixture gives the application three workspaces and a known current and previous one, then
// works on the bar's own menu. All of that is application state, so TearDown puts it back.
class QWorkspaceWorkspaceMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        app = g_customApplication;
        savedIds = app->workspaceUIs();
        savedLabels = app->workspaceUILabels();
        savedCurrent = app->currentWorkspaceUI();
        savedPrevious = app->previousWorkspaceUI();
        app->setWorkspaceUIs({"Canvas", "Stage", "Mine"});
        // "Mine" gets no label, so that the list has to fall back to the id for it.
        app->setWorkspaceUILabels({{"Canvas", "Canvas Drawing"}, {"Stage", "Stage 3D Layout"}});
        // Setting a current workspace makes the one before it the previous one. After these two
        // calls the current is "Canvas" and the previous "Stage".
        app->setCurrentWorkspaceUI("Stage");
        app->setCurrentWorkspaceUI("Canvas");
        prefs = QWorkspaceWidget::interfacePreferences();
        ASSERT_NE(prefs, nullptr);
        menu = bar()->workspaceMenu();
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        // The tests hide the docks to see a switch show them, so they are left visible here.
        prefs->setPaletteDocksVisible(true);
        app->setWorkspaceUIs(savedIds);
        app->setWorkspaceUILabels(savedLabels);
        // The saved previous workspace is set first and the saved current one second, which brings
        // back both values, as in SetUp.
        app->setCurrentWorkspaceUI(savedPrevious);
        app->setCurrentWorkspaceUI(savedCurrent);
    }
    void open() { Q_EMIT menu->aboutToShow(); }
    // Writes each entry as its text, a star when checked, then "=" and its id. The checked "Canvas
    // Drawing" gives "Canvas Drawing*=Canvas".
    QStringList listed() const {
        QStringList out;
        for (QAction* action : menu->workspaceActions())
            out << action->text() + (action->isChecked() ? "*" : "") + "=" + action->data().toString();
        return out;
    }
    // Finds an entry by id, or gives null for an unlisted one. Look it up again after each open(),
    // since the actions are made anew.
    QAction* entry(const QString& id) const {
        for (QAction* action : menu->workspaceActions())
            if (action->data().toString() == id)
                return action;
        return nullptr;
    }
    // Gives the label of the newest undo step, or an empty string while the queue is empty, where
    // back() would be undefined.
    std::string newestLabel() {
        std::string label;
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }

    QCustomApplication* app = nullptr;
    std::deque<std::string> savedIds;
    std::map<std::string, std::string> savedLabels;
    std::string savedCurrent;
    std::string savedPrevious;
    QApplicationPreferences* prefs = nullptr;
    // Belongs to the menu bar, so it is not deleted here.
    QWorkspaceWorkspaceMenu* menu = nullptr;
    MenuUsageCapture usage;
};

} // namespace

TEST_F(QWorkspaceWorkspaceMenuTest, DisabledWithoutAProject) {
    open();
    EXPECT_FALSE(menu->isEnabled());
    ASSERT_TRUE(newProject());
    open();
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(QWorkspaceWorkspaceMenuTest, ListFollowsTheWorkspacesAtEachOpening) {
    open();
    EXPECT_EQ(listed(), (QStringList{"Canvas Drawing*=Canvas", "Stage 3D Layout=Stage", "Mine=Mine"}));
    // What the manager changed shows at the next opening, with no stale entry.
    app->setWorkspaceUIs({"Mine", "Canvas"});
    app->setWorkspaceUILabels({{"Mine", "My Layout"}});
    open();
    EXPECT_EQ(listed(), (QStringList{"My Layout=Mine", "Canvas*=Canvas"}));
    const QList<QAction*> all = menu->actions();
    // Four fixed entries come first and the two workspaces follow. An entry left over from the
    // first opening would raise the count.
    ASSERT_EQ(all.size(), 4 + 2);
    EXPECT_EQ(all[0]->text(), "Previous Workspace");
    EXPECT_EQ(all[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft));
    EXPECT_TRUE(all[3]->isSeparator());
}

TEST_F(QWorkspaceWorkspaceMenuTest, CurrentEntryShowsTheDocksAndPushesAStepThatChangesNothing) {
    ASSERT_TRUE(newProject());
    open();
    prefs->setPaletteDocksVisible(false);
    const size_t before = workspace.undoQueue().size();
    usage.take();
    entry("Canvas")->trigger();
    EXPECT_TRUE(prefs->paletteDocksVisible());
    ASSERT_EQ(workspace.undoQueue().size(), before + 1);
    EXPECT_EQ(newestLabel(), "Switch Workspace UI");
    EXPECT_EQ(app->currentWorkspaceUI(), "Canvas");
    // Choosing the current workspace must not make it its own previous one; "Stage" stays
    // reachable.
    EXPECT_EQ(app->previousWorkspaceUI(), "Stage");
    EXPECT_NE(usage.take().find("Usage event: MenuWorkspace {Workspace=Set} x1\n"), std::string::npos);
    open();
    EXPECT_EQ(listed(), (QStringList{"Canvas Drawing*=Canvas", "Stage 3D Layout=Stage", "Mine=Mine"}));
}

TEST_F(QWorkspaceWorkspaceMenuTest, SwitchingWithHiddenDocksShowsThemAndPreviousTwiceReturns) {
    ASSERT_TRUE(newProject());
    open();
    prefs->setPaletteDocksVisible(false);
    entry("Mine")->trigger();
    EXPECT_TRUE(prefs->paletteDocksVisible());
    EXPECT_EQ(app->currentWorkspaceUI(), "Mine");
    EXPECT_EQ(app->previousWorkspaceUI(), "Canvas");

    open();
    ASSERT_TRUE(menu->previousWorkspaceAction()->isEnabled());
    menu->previousWorkspaceAction()->trigger();
    EXPECT_EQ(app->currentWorkspaceUI(), "Canvas");
    // Each switch swaps the two: Mine with previous Canvas becomes Canvas with previous Mine, and
    // then Mine again. No opening is needed in between.
    menu->previousWorkspaceAction()->trigger();
    EXPECT_EQ(app->currentWorkspaceUI(), "Mine");
    // Undo goes back through the switches.
    workspace.undoCommand();
    // Of the three switches, the undo takes back only the last one, from Canvas to Mine.
    EXPECT_EQ(app->currentWorkspaceUI(), "Canvas");
}

TEST_F(QWorkspaceWorkspaceMenuTest, PreviousWorkspaceRemovedByTheManagerIsDisabled) {
    ASSERT_TRUE(newProject());
    // Drops "Stage", which is the previous workspace since SetUp.
    app->setWorkspaceUIs({"Canvas", "Mine"});
    open();
    EXPECT_FALSE(menu->previousWorkspaceAction()->isEnabled());
    // Its key does nothing either.
    const size_t before = workspace.undoQueue().size();
    // Calls the slot directly, past the disabled action, so the slot itself has to notice that the
    // workspace is gone.
    menu->setPreviousWorkspaceMenuAction();
    EXPECT_EQ(workspace.undoQueue().size(), before);
    EXPECT_EQ(app->currentWorkspaceUI(), "Canvas");
}

TEST_F(QWorkspaceWorkspaceMenuTest, ManagerEntryRunsTheManagerDialog) {
    ASSERT_TRUE(newProject());
    QString shown;
    // Stands in for running the dialog, which would wait for a user. It notes the class of the
    // dialog it is given and answers as if cancelled.
    menu->setDialogRunner([&shown](QDialog& dialog) {
        shown = dialog.metaObject()->className();
        return int(QDialog::Rejected);
    });
    usage.take();
    menu->workspaceManagerAction()->trigger();
    // The runner refers to a local string while the bar's menu outlives this test, so it is taken
    // out before the string goes.
    menu->setDialogRunner(nullptr);
    EXPECT_EQ(shown, "QWorkspaceManagerDialog");
    EXPECT_EQ(usage.take(), "Usage event: MenuWorkspace {Workspace=Manager} x1\n");
}

} // namespace QWorkspaceWorkspaceMenuTestCases
