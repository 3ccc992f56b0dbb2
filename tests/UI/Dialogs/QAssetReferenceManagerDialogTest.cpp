/*
 * Drives the dialog that repoints the asset references of many panels, and the job that then saves
 * those panels. The tests put model entries straight onto panel stages, build the dialog from a
 * map of panel uuids to flags, and change its rows through their widgets or the group menu.
 * applyChanges then writes the result into the models. Message boxes are collected in boxes by the
 * fixture, so questions and notices can be checked in order. The last test runs the job without
 * the dialog, to reach its failure path.
 */
#include "UI/Dialogs/QAssetReferenceManagerDialog.h"

#include "../PanelProjectFixture.h"
#include "../TestFileAccessUtils.h"
#include "App/App/ProjectPanelManager.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "UI/QFileAccessUtils.h"
#include "UI/QFilesProgressBarThread.h"
#include "UI/Workspaces/QUpdateReferencesProgressBarThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace QAssetReferenceManagerDialogTestCases {

namespace {

// Adds model entries to the fixture's panels, and restores the application's file access if a test
// replaced it.
class QAssetReferenceManagerDialogTest : public PanelProjectFixture {
protected:
    void TearDown() override
    {
        // The access object is installed in the application that all tests share, so a refusing
        // one left behind would affect the tests that follow.
        if (replacedAccess)
            g_customApplication->setFileAccess(std::make_shared<QFileAccessUtils>());
        PanelProjectFixture::TearDown();
    }
    // A model entry of the library and file on the panel's stage.
    std::shared_ptr<StageEntryModel> addModel(size_t panelIndex, const std::string& library, const std::string& file)
    {
        std::shared_ptr<Panel> panel = project()->panel(panelIndex);
        std::string errors;
        // The panel is loaded before its stage is asked for, so the entry joins the loaded stage.
        manager()->loadPanel(panel->uuid(), true, true, errors);
        Stage* stage = panel->stage(true);
        EXPECT_NE(stage, nullptr);
        auto model = std::make_shared<StageEntryModel>(file);
        model->referenceLibrary = library;
        model->referenceFilename = file;
        // Without a stage the failure is already recorded. The model is still returned, attached
        // to nothing, so callers never get a null pointer.
        if (stage)
            stage->addEntryToRoot(model);
        return model;
    }
    std::map<std::string, bool> all()
    {
        std::map<std::string, bool> uuids;
        project()->allPanelsUuids(uuids);
        return uuids;
    }
    // The count label of a row (" x " and the number of entries).
    static QString countText(const AssetReferences& reference)
    {
        // Relies on the count being the last label among the row's children; a label added after
        // it would be read instead.
        const QList<QLabel*> labels = reference.rowWidget->findChildren<QLabel*>();
        return labels.isEmpty() ? QString() : labels.back()->text();
    }

    // Set by a test that installs its own file access; TearDown reads it.
    bool replacedAccess = false;
};

TEST_F(QAssetReferenceManagerDialogTest, EntriesOfOnePairShareARowAndUnflaggedPanelsGiveNothing)
{
    makeProject(3);
    addModel(0, "local", "chair.obj");
    addModel(1, "local", "chair.obj");
    addModel(1, "daz", "figure.duf");
    addModel(2, "", "/elsewhere/lamp.obj"); // panel 2 is flagged false below
    std::map<std::string, bool> uuids = all();
    uuids[uuid(2)] = false;
    QAssetReferenceManagerDialog dialog(nullptr, uuids);
    const auto& references = dialog.references();
    ASSERT_EQ(references.size(), size_t(2));
    // Rows are keyed by library and file name joined without a separator: "local" and "chair.obj"
    // give "localchair.obj". Both panels' chairs therefore land in this row.
    const AssetReferences& chair = *references.at("localchair.obj");
    EXPECT_EQ(chair.models.size(), size_t(2));
    EXPECT_EQ(countText(chair), " x 2");
    EXPECT_EQ(chair.libraryComboBox->currentData().toString(), "local");
    EXPECT_EQ(chair.libraryComboBox->objectName(), "qcblocalchair.obj");
    // The missing file shows red.
    EXPECT_EQ(chair.rowWidget->styleSheet(), QAssetReferenceManagerDialog::kMissingStyle);

    // A DAZ reference keeps its library: the combo box offers no "daz".
    const AssetReferences& figure = *references.at("dazfigure.duf");
    // With no matching entry the box rests on index 0, the choice for no library. The row's own
    // library stays "daz", so what the box shows must not be taken for the row's value.
    EXPECT_EQ(figure.libraryComboBox->currentIndex(), 0);
    EXPECT_EQ(figure.library, "daz");
    for (int index = 0; index < figure.libraryComboBox->count(); ++index)
        EXPECT_NE(figure.libraryComboBox->itemData(index).toString(), "daz");
    // Group headers are recognised only by this exact style text, so a change to the dialog's
    // header style must be repeated here.
    QStringList headers;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->styleSheet() == "font-weight: bold;")
            headers << label->text();
    EXPECT_TRUE(headers.contains("'DAZ' - Asset Library"));
    EXPECT_TRUE(headers.contains("'Local' - Asset Library"));
}

TEST_F(QAssetReferenceManagerDialogTest, EditingBackChangesNothingAndSaysSo)
{
    makeProject(1);
    auto model = addModel(0, "local", "chair.obj");
    QAssetReferenceManagerDialog dialog(nullptr, all());
    const AssetReferences& chair = *dialog.references().at("localchair.obj");
    QTest::keyClicks(chair.filePathLineEdit, "x");
    // The row follows each keystroke, without waiting for the field to lose focus.
    EXPECT_EQ(chair.filePath, "chair.objx");
    QTest::keyClick(chair.filePathLineEdit, Qt::Key_Backspace);
    chair.libraryComboBox->setCurrentIndex(2); // Primitive
    EXPECT_EQ(chair.library, "primitive");
    chair.libraryComboBox->setCurrentIndex(3); // Local again
    // The row was changed and then put back, so what counts is the difference from the starting
    // values when applying, not whether anything was edited.
    dialog.applyChanges();
    // Exactly one box: the notice appears without the question about continuing.
    ASSERT_EQ(boxes.size(), size_t(1));
    EXPECT_EQ(boxes[0].title, "No Changes were made.");
    EXPECT_EQ(boxes[0].text, "No Changes were made.");
    EXPECT_EQ(model->referenceLibrary, "local");
    EXPECT_FALSE(project()->panel(size_t(0))->changedSinceSave());
}

TEST_F(QAssetReferenceManagerDialogTest, SavePanelsCanBeClearedOnlyWithRegenerationOff)
{
    makeProject(1);
    QAssetReferenceManagerDialog dialog(nullptr, all());
    QCheckBox* regen = dialog.findChild<QCheckBox*>("regenStageLayersCheckBox");
    QCheckBox* save = dialog.findChild<QCheckBox*>("savePanelsCheckBox");
    EXPECT_TRUE(regen->isChecked());
    EXPECT_TRUE(save->isChecked());
    // While regeneration is on, saving is ticked and locked.
    EXPECT_FALSE(save->isEnabled());
    regen->setChecked(false);
    EXPECT_TRUE(save->isEnabled());
    save->setChecked(false);
    regen->setChecked(true);
    // Turning regeneration on again also restores the tick that was cleared while it was off.
    EXPECT_TRUE(save->isChecked());
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(QAssetReferenceManagerDialogTest, GroupMenuRepointsTheGroupAndTheJobSavesThePanels)
{
    makeProject(2);
    auto first = addModel(0, "local", "chair.obj");
    auto second = addModel(1, "local", "table.obj");
    auto other = addModel(1, "primitive", "cube.obj");
    std::string errors;
    // Saved first, so that both panels have a file to read back and start out unchanged.
    for (size_t index : {size_t(0), size_t(1)}) {
        std::shared_ptr<Panel> panel = project()->panel(index);
        ASSERT_TRUE(manager()->savePanel(panel, false, true, errors)) << errors;
    }
    QAssetReferenceManagerDialog dialog(nullptr, all());
    // Leaves the job with only the saving to do; the save box stays ticked.
    dialog.findChild<QCheckBox*>("regenStageLayersCheckBox")->setChecked(false);
    QAction* toAbsolute = nullptr;
    // The menu action is found by its object name, which starts with the group's library.
    // Triggering it moves that group's rows to index 0, the entry for no library.
    for (QAction* action : dialog.findChildren<QAction*>())
        if (action->objectName() == "local:")
            toAbsolute = action;
    ASSERT_NE(toAbsolute, nullptr);
    toAbsolute->trigger();
    EXPECT_EQ(dialog.references().at("localchair.obj")->libraryComboBox->currentIndex(), 0);
    // A row of another library is left alone, even though its panel also holds a row of the
    // changed group.
    EXPECT_EQ(dialog.references().at("primitivecube.obj")->library, "primitive");

    dialog.applyChanges();
    // Later boxes are allowed; only the first, the question, is checked.
    ASSERT_GE(boxes.size(), size_t(1));
    EXPECT_EQ(boxes[0].title, "Do you wish to continue?");
    // The chair and the table, one in each panel. The cube is not counted because its reference
    // did not change.
    EXPECT_EQ(boxes[0].informativeText, "2 Objects in 2 Panels.");
    EXPECT_EQ(first->referenceLibrary, "");
    EXPECT_EQ(second->referenceLibrary, "");
    EXPECT_EQ(other->referenceLibrary, "primitive");
    // Saved: nothing is left changed, and the file carries the new reference.
    for (size_t index : {size_t(0), size_t(1)})
        EXPECT_FALSE(project()->panel(index)->changedSinceSave());
    // A separate Panel reads the file again, so the check covers what was written to disk and not
    // the objects still in memory. The header is loaded before the stage.
    Panel reread;
    reread.setCurrentFilePath(project()->panel(size_t(0))->currentFilePath());
    ASSERT_TRUE(reread.loadHeader(errors)) << errors;
    ASSERT_TRUE(reread.loadStage(errors)) << errors;
    bool found = false;
    for (const auto& [id, entry] : reread.stage(false)->stageEntries())
        if (auto model = std::dynamic_pointer_cast<StageEntryModel>(entry))
            found = found || (model->referenceFilename == "chair.obj" && model->referenceLibrary.empty());
    EXPECT_TRUE(found);
}

TEST_F(QAssetReferenceManagerDialogTest, RefusedProjectFolderIsAFailureWithAReason)
{
    makeProject(2);
    // Set before the swap, so that TearDown restores the access however the test ends.
    replacedAccess = true;
    auto access = std::make_shared<TestFileAccessUtils>();
    access->allow = false;
    g_customApplication->setFileAccess(access);
    QUpdateReferencesProgressBarThread job(&workspace);
    job.regenerateStageLayers = false;
    job.savePanels = true;
    // Filled by hand, as no dialog runs here: the job takes the panels to save from changedPanels.
    for (size_t index : {size_t(0), size_t(1)}) {
        project()->panel(index)->setChangedSinceSave(true);
        job.changedPanels.insert(project()->panel(index));
    }
    job.exec();
    EXPECT_FALSE(job.success());
    EXPECT_NE(job.errors().find(QSaveAllProgressBarThread::kFolderRefused), std::string::npos);
    // A failed save must leave the panels marked as changed, or their unsaved edits would look
    // saved.
    for (size_t index : {size_t(0), size_t(1)})
        EXPECT_TRUE(project()->panel(index)->changedSinceSave());
}

} // namespace

} // namespace QAssetReferenceManagerDialogTestCases
