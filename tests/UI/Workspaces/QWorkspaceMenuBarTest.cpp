#include "UI/Workspaces/QWorkspaceMenuBar.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/ProjectPanelManager.h"
#include "Commands/Command.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Workspaces/QWorkspaceEditMenu.h"
#include "UI/Workspaces/QWorkspaceFileMenu.h"
#include "UI/Workspaces/QWorkspaceViewportNoneMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class LabelCommand : public Command {
public:
    explicit LabelCommand(std::string label) : m_label(std::move(label)) {}
    void exec() override { ++execs; }
    void undo() override { ++undos; }
    void redo() override { ++redos; }
    void label(std::string& out) override { out = m_label; }
    bool undoable() const override { return true; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}
    int execs = 0;
    int undos = 0;
    int redos = 0;

private:
    std::string m_label;
};

// Every action of a menu, sub-menus walked, with its path of titles.
void collect(QMenu* menu, const QString& prefix, std::vector<std::pair<QString, QAction*>>& out) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu()) {
            collect(sub, prefix + sub->title() + "/", out);
            continue;
        }
        out.emplace_back(prefix + action->text(), action);
    }
}

QAction* find(QMenu* menu, const QString& path) {
    std::vector<std::pair<QString, QAction*>> all;
    collect(menu, QString(), all);
    for (const auto& [p, action] : all)
        if (p == path)
            return action;
    return nullptr;
}

class QWorkspaceMenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().remove("UI/KeyboardShortcuts");
        g_customApplication->recentProjects().clear();
    }
    void TearDown() override {
        QSettings().remove("UI/KeyboardShortcuts");
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
    }
    // The bar the workspace installed on its window.
    QWorkspaceMenuBar* bar() { return qobject_cast<QWorkspaceMenuBar*>(window.menuBar()); }

    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
};

} // namespace

TEST_F(QWorkspaceMenuBarTest, BarHoldsItsMenusInOrderWithTheirStartState) {
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(window.menuBar(), bar());
    struct Row {
        QString title;
        bool enabled;
        bool visible;
    };
    const std::vector<Row> rows = {{"&File", true, true}, {"&Edit", true, true}, {"&View", false, true}};
    const QList<QAction*> entries = bar()->actions();
    ASSERT_EQ(entries.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].title.toStdString());
        EXPECT_EQ(entries[i]->text(), rows[i].title);
        ASSERT_NE(entries[i]->menu(), nullptr);
        EXPECT_EQ(entries[i]->menu()->isEnabled(), rows[i].enabled);
        EXPECT_TRUE(entries[i]->menu()->isTearOffEnabled());
        EXPECT_EQ(entries[i]->isVisible(), rows[i].visible);
    }
    // The empty View menu: one greyed entry.
    const QList<QAction*> none = bar()->viewportNoneMenu()->actions();
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0]->text(), "No Active View");
    EXPECT_FALSE(none[0]->isEnabled());
    EXPECT_EQ(bar()->specialAction(QWorkspaceSpecialShortcutCanvasHand), nullptr);
    EXPECT_TRUE(bar()->specialShortcut(QWorkspaceSpecialShortcutCanvasHand).isEmpty());
}

TEST_F(QWorkspaceMenuBarTest, ViewMenuFollowsTheViewportModeAndUnknownModesChangeNothing) {
    QAction* none = bar()->viewportNoneMenu()->menuAction();
    const std::vector<std::pair<int, bool>> steps = {{1, false}, {2, false}, {0, true}, {7, true}, {1, false}, {7, false}};
    for (const auto& [mode, visible] : steps) {
        bar()->setViewportMode(ViewportMode(mode));
        EXPECT_EQ(none->isVisible(), visible) << "mode " << mode;
    }
}

TEST_F(QWorkspaceMenuBarTest, TextToolLocksTheViewMenuThroughRefreshes) {
    QWorkspaceViewportNoneMenu* view = bar()->viewportNoneMenu();
    view->setEnabled(true);
    bar()->setViewportToolContextMode(ViewportToolContextModeText);
    bar()->refreshEnabled();
    EXPECT_FALSE(view->usable());
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(bar()->fileMenu()->usable() && bar()->fileMenu()->isEnabled());
    EXPECT_TRUE(bar()->editMenu()->usable() && bar()->editMenu()->isEnabled());
    bar()->setViewportToolContextMode(ViewportToolContextModeNone);
    EXPECT_TRUE(view->usable());
    EXPECT_TRUE(view->isEnabled());
}

TEST_F(QWorkspaceMenuBarTest, ShortcutsAsTheMenusGiveThem) {
    const std::vector<std::pair<QString, QKeySequence>> rows = {
        {"New Project Folder...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_N)},
        {"Open Project Folder...", QKeySequence(QKeySequence::Open)},
        {"Close Project", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"Save", QKeySequence(QKeySequence::Save)},
        {"Save As...", QKeySequence(QKeySequence::SaveAs)},
        {"&Undo", QKeySequence(QKeySequence::Undo)},
        {"&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"Copy Special/Object Transform", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {"Copy Special/Object Attributes", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {"Paste Special/In Place", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
        {"Paste Special/To Selected Panels...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        {"Find/Find and Replace Panels Name...", QKeySequence(Qt::CTRL | Qt::Key_F)},
    };
    for (const auto& [path, keys] : rows) {
        QAction* action = find(bar()->fileMenu(), path);
        if (!action)
            action = find(bar()->editMenu(), path);
        ASSERT_NE(action, nullptr) << path.toStdString();
        EXPECT_EQ(action->shortcut(), keys) << path.toStdString();
    }
}

TEST_F(QWorkspaceMenuBarTest, NoTwoEnabledActionsShareAShortcutInAnyMode) {
    for (int mode : {0, 1, 2}) {
        bar()->setViewportMode(ViewportMode(mode));
        bar()->refreshEnabled();
        std::map<QString, QString> owner;
        std::vector<QMenu*> menus;
        bar()->shortcutMenus(menus);
        size_t live = 0;
        for (QMenu* menu : menus) {
            std::vector<std::pair<QString, QAction*>> all;
            collect(menu, menu->title() + "/", all);
            for (const auto& [path, action] : all) {
                if (!action->isEnabled() || action->shortcut().isEmpty())
                    continue;
                ++live;
                const QString keys = action->shortcut().toString(QKeySequence::PortableText);
                EXPECT_TRUE(owner.emplace(keys, path).second)
                    << "mode " << mode << ": " << keys.toStdString() << " on " << path.toStdString() << " and "
                    << owner[keys].toStdString();
            }
        }
        // New, open, close, save, undo, redo at least carry live keys.
        EXPECT_GE(live, 6u);
    }
}

TEST_F(QWorkspaceMenuBarTest, OverridesAreReadUnderTheMenuLabelAndTheActionsOwnText) {
    QAction* save = bar()->fileMenu()->saveAllAction();
    QAction* undo = bar()->editMenu()->undoAction();
    QAction* close = bar()->fileMenu()->closeAction();
    QAction* findAction = find(bar()->editMenu(), "Find/Find and Replace Panels Name...");
    const QKeySequence saveDefault = save->shortcut();
    const QKeySequence undoDefault = undo->shortcut();
    const QKeySequence closeDefault = close->shortcut();

    // Undo retitled with a step before the overrides are read: the key keeps
    // the action's own text.
    workspace.execAndAddUndoPoint(std::make_shared<LabelCommand>("Paint Brush Stroke"), "");
    bar()->refreshEnabled();
    ASSERT_EQ(undo->text(), "Undo \"Paint Brush Stroke\"");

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
    for (const Row& row : rows)
        QSettings().setValue("UI/KeyboardShortcuts/" + row.key, row.value);
    bar()->loadKeyboardShortcuts();
    for (const Row& row : rows)
        EXPECT_EQ(row.action->shortcut(), row.expected) << row.key.toStdString();
    EXPECT_NE(save->shortcut(), saveDefault);
    EXPECT_NE(undo->shortcut(), undoDefault);

    // Damaged values remove the shortcut; a missing key keeps it.
    const std::vector<std::pair<QVariant, bool>> damaged = {
        {QString(), true}, {QStringList{"Ctrl+A", "Ctrl+B"}, true}, {QString(300, QChar('x')), true}, {42, true}};
    for (const auto& [value, removes] : damaged) {
        save->setShortcut(saveDefault);
        QSettings().setValue("UI/KeyboardShortcuts/File/Save", value);
        bar()->loadKeyboardShortcuts();
        EXPECT_EQ(save->shortcut().isEmpty(), removes) << value.toString().toStdString();
    }
    QSettings().remove("UI/KeyboardShortcuts/File/Save");
    save->setShortcut(saveDefault);
    bar()->loadKeyboardShortcuts();
    EXPECT_EQ(save->shortcut(), saveDefault);
}

TEST_F(QWorkspaceMenuBarTest, EditUndoAndRedoShowTheNextStepAndMoveTheQueues) {
    QWorkspaceEditMenu* edit = bar()->editMenu();
    edit->updateMenuShow();
    EXPECT_EQ(edit->undoAction()->text(), "Undo");
    EXPECT_FALSE(edit->undoAction()->isEnabled());
    EXPECT_EQ(edit->redoAction()->text(), "Redo");
    EXPECT_FALSE(edit->redoAction()->isEnabled());
    edit->updateMenuHide();

    auto first = std::make_shared<LabelCommand>("Add Layer");
    auto second = std::make_shared<LabelCommand>("Paint Brush Stroke");
    workspace.execAndAddUndoPoint(first, "");
    workspace.execAndAddUndoPoint(second, "");
    edit->updateMenuShow();
    EXPECT_EQ(edit->undoAction()->text(), "Undo \"Paint Brush Stroke\"");
    EXPECT_TRUE(edit->undoAction()->isEnabled());
    edit->updateMenuHide();

    edit->undoAction()->trigger();
    EXPECT_EQ(second->undos, 1);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    ASSERT_EQ(workspace.redoQueue().size(), 1u);
    edit->updateMenuShow();
    EXPECT_EQ(edit->undoAction()->text(), "Undo \"Add Layer\"");
    EXPECT_EQ(edit->redoAction()->text(), "Redo \"Paint Brush Stroke\"");
    EXPECT_TRUE(edit->redoAction()->isEnabled());
    edit->updateMenuHide();

    edit->redoAction()->trigger();
    EXPECT_EQ(second->redos, 1);
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
    EXPECT_TRUE(workspace.redoQueue().empty());
    // Disabled entries come back on hide so that their keys work.
    edit->updateMenuShow();
    EXPECT_FALSE(edit->redoAction()->isEnabled());
    edit->updateMenuHide();
    EXPECT_TRUE(edit->redoAction()->isEnabled());
}

TEST_F(QWorkspaceMenuBarTest, FileMenuRunsTheProjectRoadsAndEnablesByProject) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QWorkspaceFileMenu* file = bar()->fileMenu();
    QAction* saveAs = file->saveAllAsAction();

    // No project: close and save greyed while open, live again once closed.
    file->updateMenuShow();
    EXPECT_TRUE(file->newProjectAction()->isEnabled());
    EXPECT_TRUE(file->openProjectFolderAction()->isEnabled());
    EXPECT_FALSE(file->closeAction()->isEnabled());
    EXPECT_FALSE(file->saveAllAction()->isEnabled());
    EXPECT_FALSE(saveAs->isEnabled());
    const QList<QAction*> recent = file->openRecentMenu()->actions();
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent[0]->text(), "Empty");
    EXPECT_FALSE(recent[0]->isEnabled());
    EXPECT_TRUE(recent[1]->isSeparator());
    EXPECT_EQ(recent[2]->text(), "Clear Menu");
    file->updateMenuHide();
    EXPECT_TRUE(file->saveAllAction()->isEnabled());
    // Save without a project saves nothing and asks nothing.
    file->saveAllAction()->trigger();
    EXPECT_EQ(g_customApplication->project(), nullptr);

    workspace.setDialogRunner([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Menus");
        dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
        dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("32");
        dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("16");
        dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
        return int(QDialog::Accepted);
    });
    file->newProjectAction()->trigger();
    Project* project = g_customApplication->project();
    ASSERT_NE(project, nullptr);
    const std::string path = project->currentFilePath();
    ASSERT_NE(workspace.panel(), nullptr);
    // The new panel refreshed the bar against the open project.
    EXPECT_FALSE(bar()->viewportNoneMenu()->menuAction()->isVisible());
    file->updateMenuShow();
    EXPECT_TRUE(file->closeAction()->isEnabled());
    EXPECT_TRUE(file->saveAllAction()->isEnabled());
    EXPECT_FALSE(saveAs->isEnabled());
    file->updateMenuHide();

    workspace.panel()->setChangedSinceSave(true);
    file->saveAllAction()->trigger();
    EXPECT_FALSE(workspace.panel()->changedSinceSave());

    file->closeAction()->trigger();
    EXPECT_EQ(g_customApplication->project(), nullptr);
    EXPECT_TRUE(bar()->viewportNoneMenu()->menuAction()->isVisible());

    // Reopened from the recent list.
    QWorkspaceWidget::addToRecentLoadedProjects(path);
    file->updateMenuShow();
    QAction* entry = file->openRecentMenu()->actions().value(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->text().toStdString(), path);
    file->updateMenuHide();
    entry->trigger();
    ASSERT_NE(g_customApplication->project(), nullptr);
    EXPECT_EQ(g_customApplication->project()->currentFilePath(), path);

    // An item whose path left the list opens nothing.
    file->updateMenuShow();
    QAction* stale = file->openRecentMenu()->actions().value(0);
    file->updateMenuHide();
    g_customApplication->recentProjects().clear();
    workspace.closeProject(false, false);
    stale->trigger();
    EXPECT_EQ(g_customApplication->project(), nullptr);
}
