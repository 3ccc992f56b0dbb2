// The keyboard shortcut editor on the real menu bar (offscreen): the rows it
// shows, the edit dialog with its Clear button, the duplicate search, and the
// keys it stores, read back by a menu bar built afresh from the same settings.

#include "UI/Dialogs/QShortcutEditorWidget.h"

#include "../Workspaces/MenuTestSupport.h"
#include "Commands/Command.h"
#include "UI/Workspaces/QWorkspaceEditMenu.h"
#include "UI/Workspaces/QWorkspaceFileMenu.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QKeySequenceEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace QShortcutEditorWidgetTestCases {

namespace {

using menutest::find;

// A command that does nothing but carry a label. It is undoable, so running it gives the Undo
// entry a text such as Undo "Brush Stroke".
class LabelCommand : public Command {
public:
    explicit LabelCommand(std::string label) : m_label(std::move(label)) {}
    void exec() override {}
    void undo() override {}
    void redo() override {}
    void label(std::string& out) override { out = m_label; }
    bool undoable() const override { return true; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::string m_label;
};

class QShortcutEditorWidgetTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    // Builds the editor from the menu bar's own menus and labels, two lists matched by position.
    // The actions stay those of the live menu bar, so applied edits can be read from it.
    std::unique_ptr<QShortcutEditorWidget> makeEditor() {
        std::vector<QMenu*> menus;
        std::vector<QString> labels;
        bar()->shortcutMenus(menus);
        bar()->shortcutMenuLabels(labels);
        return std::make_unique<QShortcutEditorWidget>(menus, labels, nullptr);
    }

    static QTabWidget* tabs(QShortcutEditorWidget& editor) { return editor.findChild<QTabWidget*>(); }

    // The row of a tab whose path of first-column texts is path; null when
    // there is none.
    static QTreeWidgetItem* row(QShortcutEditorWidget& editor, const QString& tab, const QString& path) {
        // Finding a row also selects its tab and makes it the current item, as a user's click
        // would. The returned item belongs to its tree, so it is valid no longer than the editor.
        QTabWidget* t = tabs(editor);
        for (int i = 0; i < t->count(); ++i) {
            if (t->tabText(i) != tab)
                continue;
            t->setCurrentIndex(i);
            auto* tree = t->widget(i)->findChild<QTreeWidget*>();
            // The iterator visits nested rows too, so a path such as "Find/Find and Replace Panels
            // Name" is matched inside its submenu.
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if (QShortcutEditorWidget::actionPath(*it) == path) {
                    tree->setCurrentItem(*it);
                    return *it;
                }
        }
        return nullptr;
    }

    // Double-clicks the row and answers the edit dialog with answer, which
    // sees the dialog's sequence edit and returns the dialog's result.
    int dialogs = 0;
    // The sequence shown when the latest dialog opened. It keeps its old value if no dialog opens,
    // which is why dialogs are counted as well.
    QKeySequence opened;
    void edit(QShortcutEditorWidget& editor, const QString& tab, const QString& path,
              const std::function<int(QDialog&, QKeySequenceEdit&)>& answer) {
        QTreeWidgetItem* item = row(editor, tab, path);
        ASSERT_NE(item, nullptr) << path.toStdString();
        // Captures answer by reference, so the runner must not outlive this call; it is cleared
        // right after the signal returns.
        workspace.setDialogRunner([&](QDialog& dialog) {
            ++dialogs;
            EXPECT_EQ(dialog.windowTitle(), "Edit Shortcut");
            auto* keys = dialog.findChild<QKeySequenceEdit*>();
            EXPECT_NE(keys, nullptr);
            if (!keys)
                return int(QDialog::Rejected);
            opened = keys->keySequence();
            return answer(dialog, *keys);
        });
        // The dialog opens and is answered within this emit, so counters and pending edits are up
        // to date when edit returns.
        Q_EMIT item->treeWidget()->itemDoubleClicked(item, 0);
        workspace.setDialogRunner(nullptr);
    }
    // Sets the keys and accepts at once, without pressing a button. The editor's duplicate check
    // runs afterwards, so acceptance here does not mean that the edit is kept.
    void record(QShortcutEditorWidget& editor, const QString& tab, const QString& path, const QKeySequence& keys) {
        edit(editor, tab, path, [keys](QDialog&, QKeySequenceEdit& edit) {
            edit.setKeySequence(keys);
            return int(QDialog::Accepted);
        });
    }
};

} // namespace

TEST_F(QShortcutEditorWidgetTest, TabsFollowTheMenusAndLeaveOutRecentFilesAndSeparators) {
    auto editor = makeEditor();
    QTabWidget* t = tabs(*editor);
    QStringList labels;
    for (int i = 0; i < t->count(); ++i)
        labels << t->tabText(i);
    // The labels given to the editor come without mnemonics; the menus' own titles, used further
    // down, still have the "&".
    EXPECT_EQ(labels, QStringList({"File", "Edit", "Project", "Playback", "Canvas", "Stage", "Canvas View", "Stage View",
                                   "Window", "Workspace", "Help"}));

    auto* fileTree = t->widget(0)->findChild<QTreeWidget*>();
    EXPECT_EQ(fileTree->headerItem()->text(0), "Menu Item");
    EXPECT_EQ(fileTree->headerItem()->text(1), "Shortcut");
    int rows = 0;
    for (QTreeWidgetItemIterator it(fileTree); *it; ++it) {
        ++rows;
        EXPECT_FALSE((*it)->text(0).contains("Recent")) << (*it)->text(0).toStdString();
        EXPECT_FALSE((*it)->text(0).isEmpty()) << "a separator row";
    }
    // Keeps the loop above from passing on an empty tree.
    EXPECT_GT(rows, 10);
    // Icon texts without mnemonics and dots; shortcuts as native text; a
    // nested submenu row groups only and carries no command.
    QTreeWidgetItem* saveAs = row(*editor, "File", "Save As");
    ASSERT_NE(saveAs, nullptr);
    // Compared with the live action, not a fixed string, as the native text of a shortcut differs
    // between platforms.
    EXPECT_EQ(saveAs->text(1), bar()->fileMenu()->saveAllAsAction()->shortcut().toString(QKeySequence::NativeText));
    QTreeWidgetItem* settings = row(*editor, "Project", "Project Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isExpanded());
    EXPECT_NE(row(*editor, "Project", "Project Settings/Panel Overlays & Guides"), nullptr);

    // A double click on a submenu row opens nothing.
    edit(*editor, "Edit", "Paste Special", [](QDialog&, QKeySequenceEdit&) { return int(QDialog::Accepted); });
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(editor->pendingEdits().empty());

    // Lists of different lengths: the menus' own titles name the tabs.
    std::vector<QMenu*> menus;
    bar()->shortcutMenus(menus);
    // One label for many menus does not match, so even the first tab drops its given label "File"
    // and shows "&File".
    QShortcutEditorWidget titled(menus, {"File"}, nullptr);
    EXPECT_EQ(tabs(titled)->tabText(0), "&File");
    EXPECT_EQ(tabs(titled)->tabText(1), "&Edit");
    record(titled, "&Edit", "Copy", QKeySequence("Ctrl+Alt+Shift+Y"));
    titled.applyChanges();
    // The tab's text is part of the settings key, so with titles as tabs the key holds "&Edit"
    // where the labelled editor writes "Edit".
    EXPECT_EQ(QSettings().value("UI/KeyboardShortcuts/&Edit/Copy").toString(), "Ctrl+Alt+Shift+Y");
}

TEST_F(QShortcutEditorWidgetTest, ClearStoresAnEmptyStringThatAFreshMenuBarReadsAsNoShortcut) {
    QAction* save = bar()->fileMenu()->saveAllAction();
    // Without a shortcut to start with, clearing would prove nothing.
    ASSERT_FALSE(save->shortcut().isEmpty());
    auto editor = makeEditor();
    // Clear has to finish the dialog by itself: nothing else is pressed, and the result it leaves
    // is handed back.
    edit(*editor, "File", "Save", [](QDialog& dialog, QKeySequenceEdit&) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == "Clear")
                QTest::mouseClick(button, Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(opened, save->shortcut()) << "the dialog starts from the current shortcut";
    EXPECT_EQ(row(*editor, "File", "Save")->text(1), "");
    EXPECT_FALSE(save->shortcut().isEmpty()) << "pending until applied";

    editor->applyChanges();
    const QVariant stored = QSettings().value("UI/KeyboardShortcuts/File/Save");
    // A missing key would also read as an empty string, so the type is what shows that an empty
    // string was really stored.
    EXPECT_EQ(stored.typeId(), QMetaType::QString);
    EXPECT_EQ(stored.toString(), "");
    EXPECT_TRUE(save->shortcut().isEmpty());

    // Built from the same settings. The stored empty string must win over the default shortcut
    // that Save would otherwise have.
    QWorkspaceMenuBar fresh(nullptr, &workspace);
    EXPECT_TRUE(fresh.fileMenu()->saveAllAction()->shortcut().isEmpty());
}

TEST_F(QShortcutEditorWidgetTest, UndoOverrideIsKeyedByItsOwnTextAndLiveAfterARestart) {
    // Puts a command on the undo list so that the Undo entry shows a changing text, which must not
    // end up in the settings key.
    workspace.execAndAddUndoPoint(std::make_shared<LabelCommand>("Brush Stroke"), "");
    bar()->refreshEnabled();
    QAction* undo = bar()->editMenu()->undoAction();
    ASSERT_EQ(undo->text(), "Undo \"Brush Stroke\"");

    auto editor = makeEditor();
    const QKeySequence keys("Ctrl+Alt+U");
    // The row is found by the text shown at the moment, while the key below uses the fixed
    // "&Undo". A key made from the shown text would be lost as soon as another command was on top.
    record(*editor, "Edit", "Undo \"Brush Stroke\"", keys);
    editor->applyChanges();
    QSettings settings;
    EXPECT_EQ(settings.value("UI/KeyboardShortcuts/Edit/&Undo").toString(), "Ctrl+Alt+U");
    // Lists the whole group, so an extra entry written under the changing text would be seen.
    settings.beginGroup("UI/KeyboardShortcuts/Edit");
    EXPECT_EQ(settings.childKeys(), QStringList{"&Undo"}) << "nothing under the shown text";
    settings.endGroup();
    EXPECT_EQ(undo->shortcut(), keys);

    QWorkspaceMenuBar fresh(nullptr, &workspace);
    EXPECT_EQ(fresh.editMenu()->undoAction()->shortcut(), keys);
}

TEST_F(QShortcutEditorWidgetTest, ASequenceInUseIsRefusedNamingItsCommand) {
    auto editor = makeEditor();
    QAction* copy = bar()->editMenu()->copyAction();
    QAction* cut = bar()->editMenu()->cutAction();
    const QKeySequence pending("Ctrl+Alt+K");
    record(*editor, "Edit", "Copy", pending);
    ASSERT_EQ(editor->pendingEdits().at(copy), pending);
    // Reopening shows the pending sequence, not the old one.
    record(*editor, "Edit", "Copy", pending);
    // The live action still has its old shortcut here, since nothing was applied, so the value can
    // only come from the pending edits.
    EXPECT_EQ(opened, pending);
    EXPECT_TRUE(workspace.boxes.empty()) << "a command's own sequence is no duplicate";
    QAction* paste = bar()->editMenu()->pasteAction();
    record(*editor, "Edit", "Paste", paste->shortcut());
    EXPECT_TRUE(workspace.boxes.empty()) << "nor is its current shortcut";
    // Recording an unchanged shortcut still leaves a pending edit for the command.
    EXPECT_EQ(editor->pendingEdits().at(paste), paste->shortcut());

    struct Case {
        const char* why;
        QKeySequence keys;
        const char* owner;
    };
    // Each row tries to give Cut a sequence that is taken in a different way. The owner is the
    // name the message must show, without mnemonic or dots.
    const Case cases[] = {
        {"pending on Copy", pending, "Copy"},
        {"Paste's current shortcut", bar()->editMenu()->pasteAction()->shortcut(), "Paste"},
        // Disabled and never shown in a tree row of its own menu's tab.
        {"a disabled command", QKeySequence("Ctrl+Alt+C"), "Object Attributes"},
        {"another menu's command", bar()->fileMenu()->saveAllAction()->shortcut(), "Save"},
    };
    // Noted before the attempts, because the row must show it again after each refusal.
    const QKeySequence cutKeys = cut->shortcut();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        workspace.boxes.clear();
        record(*editor, "Edit", "Cut", c.keys);
        ASSERT_EQ(workspace.boxes.size(), 1u);
        EXPECT_EQ(workspace.boxes[0].title, "Duplicate Shortcut");
        EXPECT_EQ(workspace.boxes[0].text, QString("This shortcut is already in use as:\n\n\"%1\"\n\nPlease choose a "
                                                   "different one.")
                                               .arg(c.owner));
        // The refused sequence must leave no trace: no pending edit for Cut, and its row
        // unchanged.
        EXPECT_EQ(editor->pendingEdits().count(cut), 0u);
        EXPECT_EQ(row(*editor, "Edit", "Cut")->text(1), cutKeys.toString(QKeySequence::NativeText));
    }
    // Copy's old sequence is free once Copy has a pending edit.
    workspace.boxes.clear();
    // copy->shortcut() still returns the old sequence, as nothing was applied. Pending edits are
    // looked at before live shortcuts, so Copy counts as using Ctrl+Alt+K and its old keys can go
    // to Cut.
    record(*editor, "Edit", "Cut", copy->shortcut());
    EXPECT_TRUE(workspace.boxes.empty());
    EXPECT_EQ(editor->pendingEdits().at(cut), copy->shortcut());
}

TEST_F(QShortcutEditorWidgetTest, TextsWithAmpersandsAndDotsRoundTrip) {
    auto editor = makeEditor();
    const QKeySequence keys("Ctrl+Alt+Shift+F11");
    // The path uses the shown text, with one "&" and no dots. The settings key below uses the
    // action's own text, where "&&" is Qt's way of writing a literal ampersand and the dots
    // remain.
    record(*editor, "Project", "Project Settings/Panel Overlays & Guides", keys);
    record(*editor, "Edit", "Find/Find and Replace Panels Name", QKeySequence("Ctrl+Alt+F"));
    EXPECT_TRUE(workspace.boxes.empty());
    editor->applyChanges();
    QSettings settings;
    EXPECT_EQ(settings.value("UI/KeyboardShortcuts/Project/&Project Settings/Panel Overlays && Guides...").toString(),
              "Ctrl+Alt+Shift+F11");
    EXPECT_EQ(settings.value("UI/KeyboardShortcuts/Edit/Find/Find and Replace Panels Name...").toString(),
              "Ctrl+Alt+F");

    QWorkspaceMenuBar fresh(nullptr, &workspace);
    // Here the actions are found by their own texts, the same form as the stored keys, which shows
    // that a new menu bar reads back what the editor wrote, also for entries in submenus.
    EXPECT_EQ(find(fresh.projectMenu(), "&Project Settings/Panel Overlays && Guides...")->shortcut(), keys);
    EXPECT_EQ(find(fresh.editMenu(), "Find/Find and Replace Panels Name...")->shortcut(), QKeySequence("Ctrl+Alt+F"));
}

} // namespace QShortcutEditorWidgetTestCases
