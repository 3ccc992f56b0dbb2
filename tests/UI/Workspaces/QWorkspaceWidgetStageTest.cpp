// The workspace's stage side: the selected entry, the missing-file check
// with its question, and model loads that read each file once.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/ProjectPanelManager.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryModel.h"
#include "UI/Workspaces/QGenerateStageLayerProgressBarThread.h"

#include "tests/Support/HostileModelFiles.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>

namespace QWorkspaceWidgetStageTestCases {

namespace {

// Opens a new project and keeps a plain pointer to its panel's stage, which the panel owns, so the
// pointer is good only while the project stays open. Tests add entries to that stage, choose the
// answers to message boxes with answerWith, call the workspace, and then read in asked what was
// shown.
class WorkspaceStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Stage");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(25.0);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.newProject());
        ASSERT_NE(workspace.panel(), nullptr);
        // Asking with true gives the new panel a stage to work on, and the tests then use it
        // without further null checks.
        stage = workspace.panel()->stage(true);
        ASSERT_NE(stage, nullptr);
    }
    void TearDown() override {
        // Nothing is closed if SetUp failed before a project was opened.
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
    }

    // A model entry naming its file by absolute path (no library).
    std::shared_ptr<StageEntryModel> addModel(const std::string& label, const std::string& path) {
        auto model = std::make_shared<StageEntryModel>(label);
        model->referenceLibrary.clear();
        model->referenceFilename = path;
        // The stage and the caller share the entry, so a test can inspect it after the workspace
        // has loaded it.
        stage->addEntryToRoot(model);
        return model;
    }
    // Writes the smallest useful OBJ file: three vertices and one face, whose indices count from
    // 1. The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::string writeTriangle(const std::string& name) {
        const std::string path = folder.path().toStdString() + "/" + name;
        std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        return path;
    }
    // Every box answered with the button of the given text, in turn.
    void answerWith(std::vector<QString> texts) {
        // The texts are captured by value because the answerer outlives this call. It stays in
        // force until the next answerWith.
        workspace.setMessageBoxAnswerer([this, texts](QMessageBox& box) -> QAbstractButton* {
            // Recorded before the answer is chosen, so the first box gives size 1 and index 0.
            asked.push_back({box.text(), box.informativeText(), box.detailedText()});
            // The last text repeats for further boxes: with two texts, the first box gets index 0
            // and the second and third both get index 1. The index follows asked, so clear asked
            // to start the series again. An empty list makes at() throw.
            const QString wanted = texts.at(std::min(asked.size() - 1, texts.size() - 1));
            for (QAbstractButton* button : box.buttons())
                if (button->text() == wanted)
                    return button;
            return nullptr;
        });
    }

    struct Asked {
        QString text, informative, detailed;
    };
    QTemporaryDir folder;
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
    Stage* stage = nullptr;
    std::vector<Asked> asked;
};

// The selection is a reference to the stage's own list of ids, so each assignment below changes
// what the workspace sees.
TEST_F(WorkspaceStageTest, SelectionNamesAnEntryOrACamera) {
    auto model = addModel("Tree", "/nowhere/tree.obj");
    auto& selection = stage->stageEntriesSelected();
    EXPECT_EQ(workspace.selectedStageEntry(), nullptr);
    // With the camera and the model both selected, the camera is returned.
    selection = {stage->topCamera()->uuid(), model->uuid()};
    EXPECT_EQ(workspace.selectedStageEntry(), stage->topCamera());
    selection = {model->uuid()};
    EXPECT_EQ(workspace.selectedStageEntry(), model);
    // An id that matches no entry gives null, the same as an empty selection.
    selection = {"{not-an-entry}"};
    EXPECT_EQ(workspace.selectedStageEntry(), nullptr);
}

TEST_F(WorkspaceStageTest, MissingFilesAreListedOrCountedAndTheAnswerDecides) {
    addModel("Tree", "/nowhere/tree.obj");
    // Cancel must turn the result to false, which tells the caller not to go on.
    answerWith({"Cancel"});
    EXPECT_FALSE(workspace.checkStageAssetReferences(workspace.panel()));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Panel stage has the following issues:");
    EXPECT_EQ(asked[0].informative,
              "Stage Asset \"Tree\" reference file can not be found.\n\n\nDo you wish to continue?\n");

    // "Manage Asset Libraries" opens the manager and runs the check again;
    // "Continue" goes on.
    asked.clear();
    std::vector<QString> managers;
    // Replaces the runner that filled in the project dialog. It notes the title and rejects, so
    // the libraries stay as they were and the second check finds the same file absent.
    workspace.setDialogRunner([&](QDialog& dialog) {
        managers.push_back(dialog.windowTitle());
        return int(QDialog::Rejected);
    });
    answerWith({"Manage Asset Libraries", "Continue"});
    EXPECT_TRUE(workspace.checkStageAssetReferences(workspace.panel()));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(managers, std::vector<QString>{"Quarvel: Manage Asset Libraries"});

    // Up to 19 lines are listed, from 20 on only counted.
    for (int i = 1; i < 19; ++i)
        addModel("Rock " + std::to_string(i), "/nowhere/rock.obj");
    // Tree and Rock 1 to 18 make 19 entries, the largest number still listed line by line.
    asked.clear();
    answerWith({"Continue"});
    EXPECT_TRUE(workspace.checkStageAssetReferences(workspace.panel()));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Panel stage has the following issues:");
    // The twentieth entry. The rocks all name one path, yet each adds to the total, so the count
    // is of entries and not of distinct files.
    addModel("Rock 19", "/nowhere/rock.obj");
    asked.clear();
    // The earlier answerer is still set, and with asked cleared it answers Continue again.
    EXPECT_TRUE(workspace.checkStageAssetReferences(workspace.panel()));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Panel stage has 20 missing file references.\nDo you wish to continue?\n");
    // The full list moves to the detailed text, with one line break for each of the 20 entries.
    EXPECT_EQ(asked[0].detailed.count('\n'), 20);
}

// A null panel must bring up an error box and a false result, so that the caller stops as it would
// after Cancel.
TEST_F(WorkspaceStageTest, NoPanelIsAnErrorThatStops) {
    answerWith({"OK"});
    EXPECT_FALSE(workspace.checkStageAssetReferences(nullptr));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Panel stage failed to load:\n");
}

TEST_F(WorkspaceStageTest, PresentFilesAskNothing) {
    addModel("Tree", writeTriangle("tree.obj"));
    // If a question did appear, Cancel would make the check return false, so a true result
    // confirms that none was asked.
    answerWith({"Cancel"});
    EXPECT_TRUE(workspace.checkStageAssetReferences(workspace.panel()));
    EXPECT_TRUE(asked.empty());
}

// The plan splits the entries into those that read a file and those that wait for a model read by
// another entry or held in the cache. It works from paths alone, so these files need not exist.
TEST_F(WorkspaceStageTest, PlanReadsEachUncachedFileOnce) {
    auto a = addModel("A", "/models/shared.obj");
    auto b = addModel("B", "/models/shared.obj");
    auto c = addModel("C", "/models/single.obj");
    const QWorkspaceWidget::PathOf pathOf = [](const std::shared_ptr<StageEntryModel>& m) {
        return m->referenceFilename;
    };
    // A multiset ignores order but keeps duplicates, so the test doesn't depend on whether A or B
    // is chosen to read the shared file, and would notice if both were.
    auto paths = [](const std::vector<std::shared_ptr<StageEntryModel>>& models) {
        std::multiset<std::string> out;
        for (const auto& m : models)
            out.insert(m->referenceFilename);
        return out;
    };
    // Of the three entries, two read a file each and one waits for the shared file.
    const auto fresh = QWorkspaceWidget::planStageModelLoads(*stage, pathOf, {});
    EXPECT_EQ(fresh.all.size(), 3u);
    EXPECT_EQ(paths(fresh.unique), (std::multiset<std::string>{"/models/shared.obj", "/models/single.obj"}));
    EXPECT_EQ(paths(fresh.waiting), (std::multiset<std::string>{"/models/shared.obj"}));
    // A file in the project's cache is not read again.
    const auto cached = QWorkspaceWidget::planStageModelLoads(*stage, pathOf, {"/models/single.obj"});
    EXPECT_EQ(paths(cached.unique), (std::multiset<std::string>{"/models/shared.obj"}));
    EXPECT_EQ(paths(cached.waiting), (std::multiset<std::string>{"/models/shared.obj", "/models/single.obj"}));
}

TEST_F(WorkspaceStageTest, TwoEntriesSharingOneModelFileLoadItOnce) {
    const std::string shared = writeTriangle("shared.obj");
    auto a = addModel("A", shared);
    auto b = addModel("B", shared);
    auto c = addModel("C", writeTriangle("single.obj"));
    const auto loaded = workspace.loadStageModelReferences(*stage);
    // The result names all the entries that were handled, including the one that took its model
    // from the other's read.
    EXPECT_EQ(loaded.size(), 3u);
    for (const auto& model : {a, b, c})
        EXPECT_TRUE(model->referenceLoaded()) << model->label();
    Project* project = g_customApplication->project();
    // Asserted first because at() below throws when the path is not in the cache.
    ASSERT_EQ(project->cachedStageModels().count(shared), 1u);
    // One cached model with a share for each entry.
    EXPECT_EQ(project->cachedStageModels().at(shared).first, 2);
    // Three entries but two files, so two cached models.
    EXPECT_EQ(project->cachedStageModels().size(), 2u);
    // Loaded entries are not planned again.
    EXPECT_TRUE(workspace.loadStageModelReferences(*stage).empty());
}

// A stage referencing the file that ended the program: its entry stays
// empty, the others load, and the reason is shown once, as missing files
// are; later updates neither read it again nor show it again.
TEST_F(WorkspaceStageTest, AFileItsReaderRefusesLeavesItsEntryEmptyWithItsReasonShownOnce) {
    const std::string crash = folder.path().toStdString() + "/backslash-cr.obj";
    // Binary mode keeps the carriage returns exactly as generated, with no line-end translation.
    std::ofstream(crash, std::ios::binary) << HostileModelFiles::objBackslashCr(32);
    auto refused = addModel("Crash", crash);
    auto good = addModel("Good", writeTriangle("good.obj"));
    answerWith({"OK"});
    const auto loaded = workspace.loadStageModelReferences(*stage);
    // The refused entry is counted too, so the size alone doesn't say that a file was read.
    // referenceLoaded tells the two apart.
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(good->referenceLoaded());
    EXPECT_FALSE(refused->referenceLoaded());
    EXPECT_FALSE(refused->articulatedModel());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Panel stage has the following issues:");
    EXPECT_TRUE(asked[0].informative.startsWith("Stage Asset \"Crash\" reference file could not be read: "))
        << asked[0].informative.toStdString();
    EXPECT_TRUE(asked[0].informative.contains(QString::fromStdString(crash)));
    EXPECT_TRUE(asked[0].informative.contains("joins a line with a backslash before a carriage return"))
        << asked[0].informative.toStdString();
    // An entry that was refused is left out of the next load, although it still has no model.
    EXPECT_TRUE(workspace.loadStageModelReferences(*stage).empty());
    EXPECT_EQ(asked.size(), 1u);
}

// The loading flag must be true only while the sheet is up, because views that paint in that time
// would otherwise meet entries whose models are not there yet.
TEST_F(WorkspaceStageTest, BehindTheProgressSheetTheStageViewsAreToldTheEntriesAreBeingLoaded) {
    auto a = addModel("A", writeTriangle("a.obj"));
    auto b = addModel("B", writeTriangle("b.obj"));
    EXPECT_FALSE(workspace.stageModelReferencesLoading());
    // Fires in the sheet's own event loop, where the views may paint.
    bool duringSheet = false;
    // A zero timer waits for an event loop, and the first one to run after this line is the
    // sheet's, inside the load call.
    QTimer::singleShot(0, &workspace, [&] { duringSheet = workspace.stageModelReferencesLoading(); });
    EXPECT_EQ(workspace.loadStageModelReferences(*stage, true).size(), 2u);
    EXPECT_TRUE(duringSheet);
    EXPECT_FALSE(workspace.stageModelReferencesLoading());
    EXPECT_TRUE(a->referenceLoaded());
    EXPECT_TRUE(b->referenceLoaded());
}

// Files given with their entries, whatever the entries' references say,
// are read behind the sheet once a file: the entries sharing one take its
// model, or its refusal, after the sheet.
TEST_F(WorkspaceStageTest, GivenFilesAreReadBehindTheSheetOnceAFile) {
    const std::string shared = writeTriangle("given.obj");
    const std::string crash = folder.path().toStdString() + "/given-crash.obj";
    std::ofstream(crash, std::ios::binary) << HostileModelFiles::objBackslashCr(32);
    std::vector<QWorkspaceWidget::StageModelFile> files;
    // Two entries for the good file and two for the refused one, so both sharing a model and
    // sharing a refusal are covered.
    for (const std::string& path : {shared, shared, crash, crash}) {
        auto model = std::make_shared<StageEntryModel>("given");
        // This file is never written, so an entry can load only if the path given beside it is
        // used.
        model->referenceFilename = folder.path().toStdString() + "/elsewhere.obj";
        files.push_back({model, "", path, 1.0f});
    }
    bool duringSheet = false;
    QTimer::singleShot(0, &workspace, [&] { duringSheet = workspace.stageModelReferencesLoading(); });
    // True although one file is refused: a refusal is reported on the entries, not through this
    // result.
    EXPECT_TRUE(workspace.readStageModelFiles(files));
    EXPECT_TRUE(duringSheet);
    Project* project = g_customApplication->project();
    EXPECT_TRUE(files[0].model->referenceLoaded() && files[1].model->referenceLoaded());
    // The second entry read nothing itself, but it must still record the given path as its source.
    EXPECT_EQ(files[1].model->loadedReferencePath(), shared);
    ASSERT_EQ(project->cachedStageModels().count(shared), 1u);
    EXPECT_EQ(project->cachedStageModels().at(shared).first, 2);
    EXPECT_FALSE(files[2].model->referenceLoaded() || files[3].model->referenceLoaded());
    EXPECT_TRUE(files[2].model->loadErrors().find("backslash") != std::string::npos)
        << files[2].model->loadErrors();
    // The entry that waited gets the same reason as the one whose file was read.
    EXPECT_EQ(files[3].model->loadErrors(), files[2].model->loadErrors());
    // Each unload gives back the entry's share. When the count has gone from 2 to 0, the cached
    // model must be gone as well.
    for (const auto& file : files)
        file.model->unloadReference(project, false);
    EXPECT_EQ(project->cachedStageModels().count(shared), 0u);
}

// The first run is cancelled and the second continued on the same panel, so the changed flag shows
// whether the panel was saved.
TEST_F(WorkspaceStageTest, PermanentRegenerationAsksFirstThenSavesEachPanel) {
    std::shared_ptr<Panel> panel = workspace.panel();
    std::vector<std::shared_ptr<Panel>> panels = {panel};
    // Set by hand, since a flag that was already clear could not show a save.
    panel->setChangedSinceSave(true);
    answerWith({"Cancel"});
    QGenerateStageLayerProgressBarThread::run(&workspace, panels, true);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "1 Panels will be permanently modified.\nDo you wish to continue.");
    EXPECT_EQ(asked[0].informative, "These actions are not undoable.\n");
    // Cancel must leave the panel unsaved.
    EXPECT_TRUE(panel->changedSinceSave());

    asked.clear();
    answerWith({"Continue"});
    QGenerateStageLayerProgressBarThread::run(&workspace, panels, true);
    EXPECT_EQ(asked.size(), 1u);  // the question only: no errors to show
    EXPECT_FALSE(panel->changedSinceSave());
    // One permit is available once the run has returned, so the job has not kept the main thread's
    // semaphore.
    EXPECT_EQ(workspace.mainThreadSemaphore.available(), 1);
}

TEST_F(WorkspaceStageTest, RegenerationShowsThePanelsItCouldNotLoad) {
    // This panel was never added to the project, so the job can't load it, while the other panel
    // in the list is a valid one.
    auto stranger = std::make_shared<Panel>();
    std::vector<std::shared_ptr<Panel>> panels = {workspace.panel(), stranger};
    answerWith({"OK"});
    // Not permanent: no question, only the errors once the job ended.
    QGenerateStageLayerProgressBarThread::run(&workspace, panels, false);
    ASSERT_EQ(asked.size(), 1u);
    // The three texts are joined so that the check holds whichever part of the box carries the
    // error.
    const QString shown = asked[0].text + asked[0].informative + asked[0].detailed;
    EXPECT_TRUE(shown.contains("is not part of the project.")) << shown.toStdString();
    EXPECT_EQ(workspace.mainThreadSemaphore.available(), 1);
}

} // namespace

} // namespace QWorkspaceWidgetStageTestCases
