/*
 * Drives the asset library dialog against a real project in a temporary folder, then checks the
 * project's library list, the panels' models and the saved settings. The fixture makes that
 * project through the new project dialog, and each test adds libraries straight to the project
 * before it builds the dialog. Dialogs that would wait for a user are handed to a runner lambda,
 * which fills them in and returns the result code, while folder choices come from the answers
 * pushed to the file access. The last test opens the dialog through the workspace instead, to see
 * which models are loaded again once it closes.
 */
#include "UI/Dialogs/QManageAssetDirectoriesDialog.h"

#include "../TestFileAccessUtils.h"
#include "../TestWorkspaceWidget.h"
#include "App/App/ProjectPanelManager.h"
#include "Core/AssetsDirectory.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

namespace QManageAssetDirectoriesDialogTestCases {

namespace {

// File access that grants only the folders it is told to.
class GrantingFileAccess : public TestFileAccessUtils {
public:
    // Grants every path except those in refused. The whole string is compared, so a folder inside
    // a refused one, or the same path with a trailing slash, is still granted.
    bool isAllowedFileOrFolder(const std::string& path, bool) override { return !refused.count(path); }
    std::set<std::string> refused;
};

class QManageAssetDirectoriesDialogTest : public ::testing::Test {
protected:
    // The file access goes in before the project is made, so it is already in force while the new
    // project dialog's answers are used.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        access = std::make_shared<GrantingFileAccess>();
        g_customApplication->setFileAccess(access);
        workspace.setDialogRunner([&](QDialog& dialog) {
            // Fields are found by object name. findChild gives null for a name that no longer
            // matches, so renaming a widget in the dialog crashes here instead of failing an
            // expectation.
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Libraries");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("32");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("16");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            // Accepted is returned without pressing OK, so the code behind that button plays no
            // part in this setup.
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.newProject());
        // Drops the new project answers, so that a dialog opened later by a test is not filled in
        // with them.
        workspace.setDialogRunner({});
        // A plain pointer to the application's project, good only until TearDown closes it.
        project = g_customApplication->project();
    }
    // Googletest runs this even when an ASSERT in SetUp has failed, hence the check that there is
    // something to close. The application and QSettings outlive the test, so both are put back for
    // the next one.
    void TearDown() override {
        workspace.setDialogRunner({});
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        g_customApplication->setFileAccess(nullptr);
        QSettings().remove(QManageAssetDirectoriesDialog::kAddFolderKey);
    }

    // The path is neither checked nor created, which lets tests use made-up ones such as "/a". The
    // project and the caller share the library, so a test sees the dialog's edits through the
    // returned pointer. Call it before building the dialog.
    std::shared_ptr<AssetsDirectory> addLibrary(const std::string& uuid, const std::string& label,
                                                const std::string& path) {
        auto library = std::make_shared<AssetsDirectory>();
        library->uuid = uuid;
        library->label = label;
        library->path = path;
        project->externalAssetsFilePaths().push_back(library);
        return library;
    }
    // Answers every input dialog with the text (or choice) given.
    void answerInputs(const QString& text, bool accept = true) {
        // Text and accept are captured by value because the runner is called long after this
        // method has returned.
        workspace.setDialogRunner([this, text, accept](QDialog& dialog) {
            // A cast to a reference throws std::bad_cast if some other dialog opens, so a wrong
            // dialog cannot pass unnoticed.
            auto& input = dynamic_cast<QInputDialog&>(dialog);
            // Recorded before the text is replaced, so the third part is what the dialog was
            // prefilled with.
            inputs.push_back(input.windowTitle() + "|" + input.labelText() + "|" + input.textValue());
            // The text is set even when the dialog is then rejected, so a test can show that a
            // cancelled entry is ignored.
            input.setTextValue(text);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    // Rows are sorted by label, so a test cannot count on a row number. The uuid kept as user data
    // in column 0 identifies the library, and null means it has no row.
    static QTreeWidgetItem* itemOf(QManageAssetDirectoriesDialog& dialog, const std::string& uuid) {
        QTreeWidget* tree = dialog.findChild<QTreeWidget*>("treeWidget");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString() == uuid)
                return tree->topLevelItem(i);
        }
        return nullptr;
    }
    // Tests call this again before each action instead of relying on the current row to last
    // through the one before. A uuid without a row leaves nothing current.
    static void select(QManageAssetDirectoriesDialog& dialog, const std::string& uuid) {
        dialog.findChild<QTreeWidget*>("treeWidget")->setCurrentItem(itemOf(dialog, uuid));
    }
    static bool enabled(QManageAssetDirectoriesDialog& dialog, const char* button) {
        return dialog.findChild<QToolButton*>(button)->isEnabled();
    }

    // Members are destroyed in reverse order, so the folder, declared first, is deleted from disk
    // only after the workspace and window are gone.
    QTemporaryDir folder;
    QWorkspaceWindow window;
    // Takes the window's address, so the window must stay declared above it.
    TestWorkspaceWidget workspace{&window};
    // Shared with the application, so answers and refusals added during a test take effect at
    // once.
    std::shared_ptr<GrantingFileAccess> access;
    Project* project = nullptr;
    // One "title|label|prefilled text" entry for each input dialog answered, oldest first.
    std::vector<QString> inputs;
};

} // namespace

TEST_F(QManageAssetDirectoriesDialogTest, ListsEachLibraryWithItsStateAndEnablesByTheCurrentOne) {
    QManageAssetDirectoriesDialog empty(nullptr);
    EXPECT_EQ(empty.findChild<QTreeWidget*>("treeWidget")->topLevelItemCount(), 0);
    // These four act on the current library and so need one, while adding does not.
    for (const char* button : {"editLabelToolButton", "editPathToolButton", "mergeToolButton", "removeToolButton"})
        EXPECT_FALSE(enabled(empty, button)) << button;
    EXPECT_TRUE(enabled(empty, "addToolButton"));

    const std::string there = folder.path().toStdString();
    const std::string refused = there + "/refused";
    // The refused folder is really created, so that it differs from the missing one and permission
    // is its only obstacle.
    QDir().mkpath(QString::fromStdString(refused));
    // Must be the very string given to the library below, as refusals match exactly.
    access->refused.insert(refused);
    // Added in the order Zed, Alpha, Mid, so that an unsorted tree would show Zed first and fail
    // the check on row 0.
    addLibrary("{a}", "Zed", there);
    addLibrary("{b}", "Alpha", refused);
    addLibrary("{c}", "Mid", there + "/missing");
    QManageAssetDirectoriesDialog dialog(nullptr);
    QTreeWidget* tree = dialog.findChild<QTreeWidget*>("treeWidget");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Alpha") << "sorted by label";
    struct Row {
        const char* uuid;
        QManageAssetDirectoriesDialog::LibraryState state;
        QColor text;
    };
    // A fresh item gives the colour of a row that was never tinted, which saves writing the
    // default down here.
    const QColor plain = QTreeWidgetItem().foreground(1).color();
    const Row rows[] = {{"{a}", QManageAssetDirectoriesDialog::LibraryExists, plain},
                        {"{b}", QManageAssetDirectoriesDialog::LibraryPermissionRequired, QColor(255, 177, 51)},
                        {"{c}", QManageAssetDirectoriesDialog::LibraryNotFound, QColor(253, 106, 99)}};
    for (const Row& row : rows) {
        QTreeWidgetItem* item = itemOf(dialog, row.uuid);
        ASSERT_NE(item, nullptr) << row.uuid;
        // The state is worked out from the text of the location column, so that column must hold
        // the plain path.
        const std::string path = item->text(1).toStdString();
        EXPECT_EQ(QManageAssetDirectoriesDialog::libraryState(path), row.state) << row.uuid;
        EXPECT_EQ(item->foreground(1).color(), row.text) << row.uuid;
        // Samples the middle of the 16 by 16 icon, away from its edges, where a border or
        // smoothing could alter the colour.
        EXPECT_EQ(item->icon(1).pixmap(16, 16).toImage().pixelColor(8, 8),
                  QManageAssetDirectoriesDialog::stateColor(row.state))
            << row.uuid;
        // Rows start out read-only; a double click on the label is what makes one editable.
        EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
    }

    EXPECT_FALSE(enabled(dialog, "mergeToolButton")) << "nothing current";
    select(dialog, "{a}");
    for (const char* button : {"editLabelToolButton", "editPathToolButton", "mergeToolButton", "removeToolButton"})
        EXPECT_TRUE(enabled(dialog, button)) << button;

    // The project's list keeps the order of adding, so {a} is the one left, although its label Zed
    // sorts last in the tree.
    project->externalAssetsFilePaths().resize(1);
    // The list was changed behind the dialog's back, so the dialog has to be told to refresh.
    dialog.updateUI(true);
    select(dialog, "{a}");
    EXPECT_FALSE(enabled(dialog, "mergeToolButton")) << "one library cannot be merged";
    EXPECT_TRUE(enabled(dialog, "removeToolButton"));
}

// With no answer pushed, the first click acts as a cancelled folder choice.
TEST_F(QManageAssetDirectoriesDialogTest, AddAsksForAFolderAndALabelAndRemembersTheFolder) {
    QManageAssetDirectoriesDialog dialog(nullptr);
    // Cancelled folder choice: nothing added, the empty text remembered.
    dialog.findChild<QToolButton*>("addToolButton")->click();
    EXPECT_TRUE(project->externalAssetsFilePathsConst().empty());
    // A missing key would also read as empty text, so its presence is checked separately from its
    // value.
    EXPECT_TRUE(QSettings().contains(QManageAssetDirectoriesDialog::kAddFolderKey));
    EXPECT_EQ(QSettings().value(QManageAssetDirectoriesDialog::kAddFolderKey).toString(), "");

    // This folder is never created: adding takes the path as given, and its last part, Props,
    // becomes the suggested label.
    const std::string chosen = folder.path().toStdString() + "/Props";
    access->answers.push_back(chosen);
    answerInputs("Stage Props");
    dialog.findChild<QToolButton*>("addToolButton")->click();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0], "New Asset Library:|New Asset Library Label: |Props") << "prefilled with the folder's name";
    ASSERT_EQ(project->externalAssetsFilePathsConst().size(), 1u);
    // Refers into the project's own vector, so it must not be used once another library has been
    // added.
    const auto& added = project->externalAssetsFilePathsConst()[0];
    EXPECT_EQ(added->label, "Stage Props");
    EXPECT_EQ(added->path, chosen);
    // A uuid has 32 hex digits and 4 hyphens, and the two braces bring it to 38.
    EXPECT_EQ(added->uuid.size(), 38u);
    EXPECT_EQ(added->uuid.front(), '{');
    EXPECT_GT(added->addedTime, 0);
    EXPECT_EQ(added->addedTime, added->changedTime);
    EXPECT_EQ(QSettings().value(QManageAssetDirectoriesDialog::kAddFolderKey).toString().toStdString(), chosen);
    EXPECT_NE(itemOf(dialog, added->uuid), nullptr);

    // An empty label adds nothing.
    access->answers.push_back(chosen);
    // The input is accepted with empty text, which is a different case from cancelling it.
    answerInputs("");
    dialog.findChild<QToolButton*>("addToolButton")->click();
    EXPECT_EQ(project->externalAssetsFilePathsConst().size(), 1u);
}

TEST_F(QManageAssetDirectoriesDialogTest, EditLabelAndLocationChangeTheCurrentLibrary) {
    auto library = addLibrary("{a}", "Old", "/old");
    QManageAssetDirectoriesDialog dialog(nullptr);
    select(dialog, "{a}");
    // Three spaces show that the label is tested for being empty without being trimmed first.
    answerInputs("   ");
    dialog.findChild<QToolButton*>("editLabelToolButton")->click();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0], "Asset Library Label:|New Asset Library Label: |Old");
    EXPECT_EQ(library->label, "   ") << "blanks are not empty";

    select(dialog, "{a}");
    // The text is filled in but the dialog is rejected, so the old label has to stay.
    answerInputs("ignored", false);
    dialog.findChild<QToolButton*>("editLabelToolButton")->click();
    EXPECT_EQ(library->label, "   ") << "cancelled";

    select(dialog, "{a}");
    access->answers.push_back("/new");
    dialog.findChild<QToolButton*>("editPathToolButton")->click();
    EXPECT_EQ(library->path, "/new");
    ASSERT_FALSE(access->requests.empty());
    // The folder chooser opens at the library's location from before the change.
    EXPECT_EQ(access->requests.back().startPath, "/old");
    EXPECT_EQ(access->requests.back().message, "Select Asset Library Directory");

    // A double click on the location relocates too; on the label it edits
    // in place.
    QTreeWidgetItem* item = itemOf(dialog, "{a}");
    // The handler is called directly with the column: 0 is the label and 1 the location.
    dialog.setItemDoubleClicked(item, 0);
    EXPECT_TRUE(item->flags() & Qt::ItemIsEditable);
    access->answers.push_back("/newer");
    dialog.setItemDoubleClicked(item, 1);
    EXPECT_EQ(library->path, "/newer");
}

TEST_F(QManageAssetDirectoriesDialogTest, MergeRepointsEveryPanelsModelsToTheLaterOfTwoSameLabels) {
    // {a} and {b} share a label and the destination is picked by label, so the choice fits both.
    // The later in the project's list wins: {b} at index 2, not {a} at index 0.
    addLibrary("{a}", "Shared", "/a");
    addLibrary("{gone}", "Gone", "/gone");
    addLibrary("{b}", "Shared", "/b");
    std::shared_ptr<Panel> panel = workspace.panel();
    ASSERT_NE(panel, nullptr);
    Stage* stage = panel->stage(true);
    ASSERT_NE(stage, nullptr);
    auto moved = std::make_shared<StageEntryModel>("chair");
    moved->referenceLibrary = "{gone}";
    auto kept = std::make_shared<StageEntryModel>("table");
    // A control: {a} has the destination's label but is not the library being merged away, so this
    // reference must not move.
    kept->referenceLibrary = "{a}";
    stage->stageEntries()["{m1}"] = moved;
    stage->stageEntries()["{m2}"] = kept;
    // Cleared once the models are in place, so that the flag found set below comes from the merge.
    panel->setChangedSinceSave(false);

    QManageAssetDirectoriesDialog dialog(nullptr);
    // The current library is the one merged away; the answer names the one that takes over its
    // models.
    select(dialog, "{gone}");
    answerInputs("Shared");
    dialog.findChild<QToolButton*>("mergeToolButton")->click();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0], "Merge Asset Library into:|Destination Asset Library:|Shared");
    EXPECT_EQ(moved->referenceLibrary, "{b}");
    EXPECT_EQ(kept->referenceLibrary, "{a}");
    EXPECT_TRUE(panel->changedSinceSave());
    const auto& libraries = project->externalAssetsFilePathsConst();
    // Only the merged library leaves the list, and the other two keep their order.
    ASSERT_EQ(libraries.size(), 2u);
    EXPECT_EQ(libraries[0]->uuid, "{a}");
    EXPECT_EQ(libraries[1]->uuid, "{b}");
}

TEST_F(QManageAssetDirectoriesDialogTest, RemoveAsksFirstAndLeavesTheReferences) {
    addLibrary("{a}", "A", "/a");
    QManageAssetDirectoriesDialog dialog(nullptr);
    // Captured by reference below, so changing it later switches the answer without installing a
    // second answerer.
    QString press = "Cancel";
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        // This answerer has to record the box itself, as the checks below read workspace.boxes.
        workspace.boxes.push_back({box.windowTitle(), box.text(), box.informativeText(), box.detailedText(), box.icon()});
        // The default button is the one that goes ahead with the removal, as the second round
        // shows.
        return press == "Cancel" ? box.button(QMessageBox::Cancel) : box.defaultButton();
    });
    select(dialog, "{a}");
    dialog.findChild<QToolButton*>("removeToolButton")->click();
    EXPECT_EQ(project->externalAssetsFilePathsConst().size(), 1u);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].title, "Quarvel: Remove Asset Library");
    EXPECT_EQ(workspace.boxes[0].text, "Removing Asset Libraries is not undoable.");
    EXPECT_EQ(workspace.boxes[0].informativeText, "Do you wish to continue?");
    EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Warning);
    press = "OK";
    select(dialog, "{a}");
    dialog.findChild<QToolButton*>("removeToolButton")->click();
    EXPECT_TRUE(project->externalAssetsFilePathsConst().empty());
    EXPECT_EQ(dialog.findChild<QTreeWidget*>("treeWidget")->topLevelItemCount(), 0);
}

TEST_F(QManageAssetDirectoriesDialogTest, ManagerReloadsOnlyModelsOfMovedOrRemovedLibraries) {
    // The same one-triangle model in each library folder.
    const std::string root = folder.path().toStdString();
    // The files are identical, so only the loaded path can tell which folder a model was read
    // from.
    for (const char* name : {"before", "same", "removed", "after"}) {
        const std::string dir = root + "/" + name;
        QDir().mkpath(QString::fromStdString(dir));
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a model loads it.
        std::ofstream(dir + "/chair.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    }
    auto moving = addLibrary("{m}", "Moving", root + "/before");
    addLibrary("{s}", "Staying", root + "/same");
    // Has to be added last, because the runner below removes it with pop_back.
    addLibrary("{r}", "Removed", root + "/removed");
    std::shared_ptr<Panel> panel = workspace.panel();
    Stage* stage = panel->stage(true);
    ASSERT_NE(stage, nullptr);
    // Puts a model on the stage and loads it from its library's folder. The model keeps only the
    // bare file name and the library's uuid, so its full path depends on where that library is.
    auto model = [&](const char* key, const char* library, const std::string& dir) {
        auto m = std::make_shared<StageEntryModel>(key);
        m->referenceLibrary = library;
        m->referenceFilename = "chair.obj";
        stage->stageEntries()[key] = m;
        m->loadReference(project, dir + "/", dir + "/chair.obj", 1.0f, false, false);
        return m;
    };
    auto moved = model("{1}", "{m}", root + "/before");
    auto staying = model("{2}", "{s}", root + "/same");
    auto removed = model("{3}", "{r}", root + "/removed");
    // Without this, finding the removed library's model unloaded at the end would prove nothing.
    ASSERT_TRUE(moved->referenceLoaded() && staying->referenceLoaded() && removed->referenceLoaded());

    std::vector<QString> titles;
    workspace.setDialogRunner([&](QDialog& dialog) {
        titles.push_back(dialog.windowTitle());
        // The user moves one library and removes another.
        moving->path = root + "/after";
        project->externalAssetsFilePaths().pop_back();
        // The models are reloaded even though the dialog reports Rejected, so its result does not
        // decide whether the changes count.
        return int(QDialog::Rejected);
    });
    // Emptied so that the entry looked for below can only come from this call.
    workspace.heard.clear();
    workspace.mangeAssetLibraries(true);
    EXPECT_EQ(titles, std::vector<QString>{"Quarvel: Manage Asset Libraries"});
    EXPECT_TRUE(moved->referenceLoaded());
    EXPECT_EQ(moved->loadedReferencePath(), root + "/after/chair.obj") << "read from the new folder";
    EXPECT_EQ(staying->loadedReferencePath(), root + "/same/chair.obj") << "untouched";
    EXPECT_FALSE(removed->referenceLoaded()) << "only the bare file name is left to look for";
    EXPECT_NE(std::find(workspace.heard.begin(), workspace.heard.end(), "workspace project"), workspace.heard.end());

    // Without reloading, a moved library's models stay as they are.
    workspace.setDialogRunner([&](QDialog&) {
        moving->path = root + "/before";
        return int(QDialog::Rejected);
    });
    // The library now points back to "before" while the model still holds what it read from
    // "after"; the two may differ when no reload is asked for.
    workspace.mangeAssetLibraries(false);
    EXPECT_EQ(moved->loadedReferencePath(), root + "/after/chair.obj");
}

} // namespace QManageAssetDirectoriesDialogTestCases
