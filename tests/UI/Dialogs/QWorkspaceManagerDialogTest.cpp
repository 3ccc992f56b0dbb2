/*
 * Tests the dialog that reorders, renames, copies, removes, exports and imports workspace layouts.
 * The fixture loads a known set of layouts into the global application object, and each test edits
 * the dialog's list through its buttons and then reads the application or QSettings to see what
 * was applied. Edits stay in the list until accept(), while export and import apply them at once.
 * File choosers and prompts are answered by test doubles, so an answer has to be queued before the
 * button that needs it is pressed. Settings are real, so each group a test causes to be written is
 * noted in made for removal.
 */
#include "UI/Dialogs/QWorkspaceManagerDialog.h"

#include "../TestFileAccessUtils.h"
#include "../TestWorkspaceWidget.h"

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace QWorkspaceManagerDialogTestCases {

namespace {

// The application's layout list for one test, restored afterwards.
class QWorkspaceManagerDialogTest : public ::testing::Test {
protected:
    // Saves the application's state before replacing it. The fifth id has no label on purpose, and
    // the primary (Canvas) differs from the current layout (Stage), so a test can tell which of
    // the two a result came from.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QCustomApplication& app = *g_customApplication;
        ids = app.workspaceUIs();
        labels = app.workspaceUILabels();
        current = app.currentWorkspaceUI();
        previous = app.previousWorkspaceUI();
        primary = app.primaryWorkspaceUI();
        app.setWorkspaceUIs({"Thumbnailing", "Canvas", "Stage", "Edit", "unlabelled"});
        app.setWorkspaceUILabels({{"Thumbnailing", "Canvas Thumbnailing"},
                                  {"Canvas", "Canvas Drawing"},
                                  {"Stage", "Stage 3D Layout"},
                                  {"Edit", "Editing Timeline"}});
        app.setPrimaryWorkspaceUI("Canvas");
        app.setCurrentWorkspaceUI("Stage");
        access = std::make_shared<TestFileAccessUtils>();
        app.setFileAccess(access);
        // The dialog takes the start folder for its file choosers from this key, which keeps
        // exports inside the temporary folder.
        QSettings().setValue(QWorkspaceManagerDialog::kFolderKey, folder.path());
    }
    void TearDown() override {
        QCustomApplication& app = *g_customApplication;
        app.setFileAccess(nullptr);
        app.setWorkspaceUIs(ids);
        app.setWorkspaceUILabels(labels);
        app.setPrimaryWorkspaceUI(primary);
        // The saved previous id is made current first and the saved current one after it. Swapping
        // the two calls would leave the wrong layout current.
        app.setCurrentWorkspaceUI(previous);
        app.setCurrentWorkspaceUI(current);
        QSettings settings;
        settings.remove(QWorkspaceManagerDialog::kFolderKey);
        // Copies and imports get generated ids, so their settings groups can only be removed by
        // the names the tests collected.
        for (const QString& group : made)
            settings.remove(group);
    }

    static QListWidget* list(QWorkspaceManagerDialog& dialog) { return dialog.findChild<QListWidget*>("listWidget"); }
    // Searches by the id kept in the user role, because labels can be edited and rows can move.
    // Returns null when no row has the id.
    static QListWidgetItem* item(QWorkspaceManagerDialog& dialog, const QString& id) {
        QListWidget* widget = list(dialog);
        for (int row = 0; row < widget->count(); ++row) {
            if (widget->item(row)->data(Qt::UserRole).toString() == id)
                return widget->item(row);
        }
        return nullptr;
    }
    // click() works without showing the dialog, but like a real click it does nothing on a
    // disabled button.
    static void press(QWorkspaceManagerDialog& dialog, const char* button) {
        dialog.findChild<QToolButton*>(button)->click();
    }
    // An id that isn't listed gives a null item, which clears the current row instead of failing.
    static void select(QWorkspaceManagerDialog& dialog, const QString& id) {
        list(dialog)->setCurrentItem(item(dialog, id));
    }

    QTemporaryDir folder;
    std::shared_ptr<TestFileAccessUtils> access;
    // Settings groups to delete afterwards, each in full as "UI/" and the id.
    std::vector<QString> made;
    std::deque<std::string> ids;
    std::map<std::string, std::string> labels;
    std::string current, previous, primary;
};

} // namespace

TEST_F(QWorkspaceManagerDialogTest, ListsTheLabelledLayoutsWithThePrimaryBold)
{
    QWorkspaceManagerDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Quarvel: Workspace Manager");
    // Covers every tool button, so a newly added one without a loadable icon fails here under its
    // object name.
    for (QToolButton* button : dialog.findChildren<QToolButton*>())
        EXPECT_FALSE(button->icon().pixmap(14, 14).isNull()) << button->objectName().toStdString();
    QListWidget* widget = list(dialog);
    ASSERT_EQ(widget->count(), 4) << "a layout without a label is not listed";
    const char* expected[] = {"Canvas Thumbnailing", "Canvas Drawing", "Stage 3D Layout", "Editing Timeline"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(widget->item(row)->text(), expected[row]);
        EXPECT_TRUE(widget->item(row)->flags() & Qt::ItemIsEditable);
        // A weight above 500 counts as bold. Only row 1, Canvas, may be, since the fixture made it
        // the primary.
        EXPECT_EQ(widget->item(row)->font().weight() > 500, row == 1) << expected[row];
    }

    // OK writes the order and labels back and drops the unlabelled id.
    widget->insertItem(0, widget->takeItem(3));
    // Changes the label only. The id stays "Thumbnailing", which is why it is still found under
    // that key after OK.
    item(dialog, "Thumbnailing")->setText("Boards");
    select(dialog, "Edit");
    press(dialog, "setPrimaryToolButton");
    dialog.accept();
    QCustomApplication& app = *g_customApplication;
    // Moving row 3 to the top turns Thumbnailing, Canvas, Stage, Edit into Edit, Thumbnailing,
    // Canvas, Stage. The id without a label was never in the list, so writing the list back loses
    // it.
    EXPECT_EQ(app.workspaceUIs(), (std::deque<std::string>{"Edit", "Thumbnailing", "Canvas", "Stage"}));
    EXPECT_EQ(app.workspaceUILabels().at("Thumbnailing"), "Boards");
    EXPECT_EQ(app.primaryWorkspaceUI(), "Edit");
    EXPECT_EQ(app.currentWorkspaceUI(), "Stage") << "the current layout still exists";
}

// The three dialogs run in turn on the same application state, so each block starts from what the
// one before applied. Reordering them changes the expected values.
TEST_F(QWorkspaceManagerDialogTest, RemovingTheCurrentLayoutMakesThePrimaryOrTheFirstIdCurrent)
{
    QCustomApplication& app = *g_customApplication;
    {
        QWorkspaceManagerDialog dialog(nullptr);
        select(dialog, "Stage");
        press(dialog, "removeToolButton");
        dialog.accept();
        EXPECT_EQ(app.currentWorkspaceUI(), "Canvas") << "the primary";
    }
    {
        // The bold layout removed and none marked: the smallest id left.
        QWorkspaceManagerDialog dialog(nullptr);
        select(dialog, "Canvas");
        press(dialog, "removeToolButton");
        dialog.accept();
        // Thumbnailing and Edit are left, in that order. The result is Edit because the ids are
        // compared as text, not taken by their place in the list.
        EXPECT_EQ(app.currentWorkspaceUI(), "Edit");
        EXPECT_EQ(app.primaryWorkspaceUI(), "Canvas") << "the primary keeps pointing at the removed layout";
    }
    {
        // Set Primary with nothing selected leaves no item bold; OK keeps
        // the old primary.
        QWorkspaceManagerDialog dialog(nullptr);
        // The list may have a current row from the start, so it is cleared explicitly.
        list(dialog)->setCurrentItem(nullptr);
        press(dialog, "setPrimaryToolButton");
        for (int row = 0; row < list(dialog)->count(); ++row)
            EXPECT_LE(list(dialog)->item(row)->font().weight(), 500);
        dialog.accept();
        // Canvas is no longer among the layouts at this point, yet OK with no bold row leaves the
        // stored primary untouched.
        EXPECT_EQ(app.primaryWorkspaceUI(), "Canvas");
    }
}

TEST_F(QWorkspaceManagerDialogTest, TheLastLayoutCannotBeRemovedAndResetDropsTheEdits)
{
    QCustomApplication& app = *g_customApplication;
    // The labels of the other layouts stay in the map, but a label without an id in this list
    // gives no row.
    app.setWorkspaceUIs({"Canvas"});
    QWorkspaceManagerDialog dialog(nullptr);
    select(dialog, "Canvas");
    press(dialog, "removeToolButton");
    EXPECT_EQ(list(dialog)->count(), 1);

    // Makes two kinds of unsaved change, an added row and a new label, for the reset to undo.
    press(dialog, "duplicateToolButton");
    list(dialog)->item(0)->setText("Renamed");
    EXPECT_EQ(list(dialog)->count(), 2);
    // Nothing was accepted, so the application still holds the one original layout and its label,
    // and the list can be filled from it again.
    press(dialog, "resetToolButton");
    ASSERT_EQ(list(dialog)->count(), 1);
    EXPECT_EQ(list(dialog)->item(0)->text(), "Canvas Drawing");
    // The pending copies must go together with the rows, or a later OK would still have a copy to
    // make.
    EXPECT_TRUE(dialog.pendingCopies().empty());
}

TEST_F(QWorkspaceManagerDialogTest, DuplicateCopiesTheLayoutSettingsOnOkEvenWhenTheCopyWasRemoved)
{
    QSettings settings;
    // One key sits two levels below the layout's group and the other three, so the copy has to
    // descend through nested groups.
    settings.setValue("UI/Canvas/workspace/size", 3);
    settings.setValue("UI/Canvas/PaletteDocks/left/width", 250);
    QWorkspaceManagerDialog dialog(nullptr);
    select(dialog, "Canvas");
    press(dialog, "duplicateToolButton");
    ASSERT_EQ(dialog.pendingCopies().size(), 1u);
    // The map is keyed by the new id.
    const QString copy = dialog.pendingCopies().begin()->first;
    // Noted before accept() writes anything, so the group is cleaned up even if a later assertion
    // ends the test.
    made.push_back("UI/" + copy);
    // 32 hexadecimal digits and 4 hyphens make 36. The braces QUuid adds by default would make it
    // 38.
    EXPECT_EQ(copy.size(), 36) << "a plain lower-case uuid";
    EXPECT_FALSE(copy.startsWith('{'));
    QListWidgetItem* copied = item(dialog, copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), "Canvas Drawing Copy");
    // A fresh copy can't be renamed yet. Rows become editable when the list is filled from the
    // application, as the import test shows.
    EXPECT_FALSE(copied->flags() & Qt::ItemIsEditable);
    EXPECT_LE(copied->font().weight(), 500);

    // After the removal the item pointer must not be used again, so the checks below go by the id
    // string.
    list(dialog)->setCurrentItem(copied);
    press(dialog, "removeToolButton");
    dialog.accept();
    // Brings this object up to date with what the dialog wrote through its own settings object.
    settings.sync();
    EXPECT_EQ(settings.value("UI/" + copy + "/workspace/size").toInt(), 3);
    EXPECT_EQ(settings.value("UI/" + copy + "/PaletteDocks/left/width").toInt(), 250);
    // Removing the row keeps the copy out of the application's layouts, but its settings were
    // still written because the pending copy outlived the row.
    EXPECT_EQ(g_customApplication->workspaceUILabels().count(copy.toStdString()), 0u);
}

TEST_F(QWorkspaceManagerDialogTest, ExportedLayoutImportsUnderANewIdWithTheSameKeys)
{
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    QSettings settings;
    settings.setValue("UI/Canvas/workspace/size", 3);
    settings.setValue("UI/Canvas/toolbar/labels", "Auto");
    const QString file = folder.path() + "/out.zqw";
    QWorkspaceManagerDialog dialog(nullptr);
    select(dialog, "Canvas");
    // Queues the path that the next file request will return.
    access->answers.push_back(file.toStdString());
    press(dialog, "exportToolButton");
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].title, "Export Workspace Settings:");
    EXPECT_EQ(workspace.boxes[0].text, "Any workspaces changes will be applied.\n\nDo you wish to continue?");
    ASSERT_EQ(access->requests.size(), 1u);
    // The suggested name is built from the label, "Canvas Drawing", and not from the id "Canvas".
    EXPECT_EQ(access->requests[0].startPath, folder.path().toStdString() + "/Canvas Drawing Workspace Settings.zqw");
    EXPECT_EQ(access->requests[0].message, "Export Workspace Settings:");
    {
        // Opens the exported file as its own INI store. The top group is the bare layout id,
        // without the "UI/" prefix used in the application's settings.
        QSettings written(file, QSettings::IniFormat);
        EXPECT_EQ(written.childGroups(), QStringList{"Canvas"});
        EXPECT_EQ(written.value("Canvas/workspace/size").toInt(), 3);
        EXPECT_EQ(written.value("Canvas/toolbar/labels").toString(), "Auto");
    }
    // The fixture stored this folder without a trailing slash, so the slash shows that the export
    // rewrote the value.
    EXPECT_EQ(QSettings().value(QWorkspaceManagerDialog::kFolderKey).toString(), folder.path() + "/")
        << "the folder of the chosen file";

    QString prompted;
    // Runs in place of the modal prompt, recording its label and default name before typing a new
    // one. The cast to a reference throws if some other dialog is shown.
    workspace.setDialogRunner([&](QDialog& shown) {
        auto& prompt = dynamic_cast<QInputDialog&>(shown);
        prompted = prompt.labelText() + "|" + prompt.textValue();
        prompt.setTextValue("Mine");
        return int(QDialog::Accepted);
    });
    access->answers.push_back(file.toStdString());
    press(dialog, "importToolButton");
    // The runner captures local variables by reference, so it is dropped as soon as the import is
    // done.
    workspace.setDialogRunner({});
    EXPECT_EQ(prompted, "Set Imported Workspace Name: |Imported Workspace");
    QCustomApplication& app = *g_customApplication;
    std::string imported;
    // The new id is generated, so the label typed into the prompt is the only way to find it.
    for (const auto& [id, label] : app.workspaceUILabels()) {
        if (label == "Mine")
            imported = id;
    }
    ASSERT_FALSE(imported.empty());
    made.push_back(QString::fromStdString("UI/" + imported));
    EXPECT_EQ(app.workspaceUIs().back(), imported);
    EXPECT_NE(imported, "Canvas");
    settings.sync();
    EXPECT_EQ(settings.value(QString::fromStdString("UI/" + imported + "/workspace/size")).toInt(), 3);
    EXPECT_EQ(settings.value(QString::fromStdString("UI/" + imported + "/toolbar/labels")).toString(), "Auto");
    EXPECT_TRUE(item(dialog, QString::fromStdString(imported))->flags() & Qt::ItemIsEditable)
        << "the list was filled again";
}

TEST_F(QWorkspaceManagerDialogTest, ImportTakesTheFirstGroupAndStopsQuietlyOnEmptyFilesAndNames)
{
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    workspace.setDialogRunner([](QDialog& shown) {
        dynamic_cast<QInputDialog&>(shown).setTextValue("Two");
        return int(QDialog::Accepted);
    });
    const QString several = folder.path() + "/several.zqw";
    {
        // The inner scopes matter: destroying the QSettings object writes its keys out, so the
        // file is complete before the dialog reads it.
        QSettings file(several, QSettings::IniFormat);
        file.setValue("A/key", "first");
        file.setValue("B/key", "second");
    }
    const QString empty = folder.path() + "/empty.zqw";
    {
        QSettings file(empty, QSettings::IniFormat);
        // A key outside any group, which gives a file that is valid but has no layout to import.
        file.setValue("loose", 1);
    }
    QCustomApplication& app = *g_customApplication;
    QWorkspaceManagerDialog dialog(nullptr);
    // Applying an import drops the unlabelled id: the listed ones stay.
    const size_t before = size_t(list(dialog)->count());
    access->answers.push_back(empty.toStdString());
    press(dialog, "importToolButton");
    // Applying the list would have dropped this id, so finding it still at the end proves that the
    // import stopped before that step.
    EXPECT_EQ(app.workspaceUIs().back(), "unlabelled") << "a file without a group applies nothing";
    EXPECT_EQ(size_t(list(dialog)->count()), before) << "and adds nothing";

    access->answers.push_back(several.toStdString());
    press(dialog, "importToolButton");
    // The 4 listed layouts plus 1 import make 5. The file has two groups, so importing both would
    // give 6.
    ASSERT_EQ(app.workspaceUIs().size(), before + 1);
    const QString id = QString::fromStdString(app.workspaceUIs().back());
    made.push_back("UI/" + id);
    // The value comes from group A. B is ignored, and the key sits directly under the new id
    // without the old group name.
    EXPECT_EQ(QSettings().value("UI/" + id + "/key").toString(), "first");

    // The prompt is accepted but its text is empty, which has to count as a refusal just like
    // cancelling.
    workspace.setDialogRunner([](QDialog& shown) {
        dynamic_cast<QInputDialog&>(shown).setTextValue("");
        return int(QDialog::Accepted);
    });
    access->answers.push_back(several.toStdString());
    press(dialog, "importToolButton");
    workspace.setDialogRunner({});
    EXPECT_EQ(app.workspaceUIs().size(), before + 1) << "an empty name imports nothing";
    EXPECT_EQ(size_t(list(dialog)->count()), before + 1);
    workspace.boxes.clear();
}

} // namespace QWorkspaceManagerDialogTestCases
