// The material value undo point: a run of one kind of edit on one material
// is one step, undo and redo swap all the material's values, and a step
// stays with the material it was recorded for.

#include "Commands-Qt/Legacy/SetStageMaterialValueCommand.h"

#include "tests/Commands-Qt/Stage/StageCommandFixture.h"

#include <QTest>

namespace {

// Adds a second material and starts each test with red selected and an empty undo queue.
class SetStageMaterialValueCommandTest : public StageCommandFixture {
protected:
    void SetUp() override {
        StageCommandFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        workspace.setPanel(project()->panel(size_t(0)), true, false, false, false);
        // The undo points take the material selected on the workspace's stage, so that stage must
        // be the one the tests edit.
        ASSERT_EQ(workspace.stage(), stage);
        blue = std::make_shared<StageMaterial>("Blue");
        stage->addStageMaterial(blue);
        stage->setStageMaterialSelected(red->uuid());
        // The set-up may have left steps of its own; cleared, steps() counts just what the test
        // adds.
        workspace.undoQueue().clear();
    }

    // What the palette's amount slot does.
    void setDiffuseAmount(float value) {
        // The point comes before the edit, so that it can hold the old values. The edit then goes
        // to whichever material is selected at that moment, not always to red.
        workspace.addSetStageMaterialValueUndoPoint("setDiffuseAmount");
        workspace.selectedStageMaterial()->setDiffuseAmount(value);
    }

    std::shared_ptr<Panel> panel() const { return project()->panel(size_t(0)); }
    // An edit that joins the newest step leaves this number as it was, which is how the tests tell
    // a merge from a new step.
    size_t steps() { return workspace.undoQueue().size(); }

    // All fourteen values.
    static std::string values(const StageMaterial& m) {
        // Everything goes into one string, so a single comparison covers all values and a mismatch
        // prints both sets. The colour counts as one value.
        const G3D::Color3& c = m.diffuseColor();
        return m.label() + " d " + number(m.diffuseAmount()) + " " + number(c.r) + "," + number(c.g) + "," +
               number(c.b) + " " + m.diffuseLibrary() + ":" + m.diffuseFilename() + " s " + number(m.specularAmount()) +
               " " + number(m.specularRoughness()) + " " + number(m.specularSharpness()) + " " + m.specularLibrary() +
               ":" + m.specularFilename() + " n " + number(m.normalAmount()) + " " + m.normalLibrary() + ":" +
               m.normalFilename() + " r " + number(m.reflectAmount());
    }

    std::shared_ptr<StageMaterial> blue;
};

} // namespace

TEST_F(SetStageMaterialValueCommandTest, ARunOfOneKindIsOneStep) {
    red->setDiffuseAmount(1.0f);
    // Typing 0.75: three changes.
    for (float v : {0.0f, 0.7f, 0.75f})
        setDiffuseAmount(v);
    // One step for the whole run: undo skips 0.7 and 0 and lands on 1, and redo goes straight to
    // 0.75.
    ASSERT_EQ(steps(), 1u);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Set Stage Material Value");
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 1.0f);
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 0.75f);
}

TEST_F(SetStageMaterialValueCommandTest, AnotherKindInBetweenStartsANewStep) {
    setDiffuseAmount(0.5f);
    workspace.addSetStageMaterialValueUndoPoint("setSpecularAmount");
    red->setSpecularAmount(0.25f);
    // The same kind as the first edit, but the newest step is now the specular one, so this opens
    // a third step. A point can join only the newest step; undoing this one gives 0.5 and leaves
    // the specular amount alone.
    setDiffuseAmount(0.4f);
    EXPECT_EQ(steps(), 3u);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 0.5f);
    EXPECT_FLOAT_EQ(red->specularAmount(), 0.25f);
}

TEST_F(SetStageMaterialValueCommandTest, UndoAndRedoSwapAllFourteenValues) {
    red->setLabel("Red");
    red->setDiffuseAmount(1.0f);
    red->setDiffuseColor(G3D::Color3(1, 0, 0));
    red->setDiffuseLibrary("local");
    red->setDiffuseFilename("d.png");
    red->setSpecularAmount(0.1f);
    red->setSpecularRoughness(0.2f);
    red->setSpecularSharpness(0.3f);
    red->setSpecularLibrary("primitive");
    red->setSpecularFilename("s.png");
    red->setNormalAmount(0.4f);
    red->setNormalLibrary("");
    red->setNormalFilename("/tmp/n.png");
    red->setReflectAmount(0.5f);
    const std::string before = values(*red);

    // The type names the label only, yet all the values change after this point. Undo must bring
    // back every one of them, so the type decides merging and not what is restored.
    workspace.addSetStageMaterialValueUndoPoint("setLabel");
    red->setLabel("Crimson");
    red->setDiffuseAmount(2.0f);
    red->setDiffuseColor(G3D::Color3(0, 1, 0.5f));
    red->setDiffuseLibrary("");
    red->setDiffuseFilename("/tmp/d2.png");
    red->setSpecularAmount(0.6f);
    red->setSpecularRoughness(0.7f);
    red->setSpecularSharpness(0.8f);
    red->setSpecularLibrary("local");
    red->setSpecularFilename("s2.png");
    red->setNormalAmount(0.9f);
    red->setNormalLibrary("{lib}");
    red->setNormalFilename("n2.png");
    red->setReflectAmount(1.0f);
    const std::string after = values(*red);
    // The two sets differ in all fourteen values, so any value left out of the swap would show up
    // below. This check just makes sure the comparison can fail at all.
    ASSERT_NE(before, after);

    workspace.undoCommand();
    EXPECT_EQ(values(*red), before);
    workspace.redoCommand();
    EXPECT_EQ(values(*red), after);
}

TEST_F(SetStageMaterialValueCommandTest, EachStepStaysWithTheMaterialItWasRecordedFor) {
    red->setDiffuseAmount(1.0f);
    blue->setDiffuseAmount(2.0f);
    setDiffuseAmount(0.5f);
    // Picking another material records nothing.
    stage->setStageMaterialSelected(blue->uuid());
    // The same kind of edit as before, but on blue, so it must not join red's step.
    setDiffuseAmount(0.25f);
    ASSERT_EQ(steps(), 2u);

    // Undo acts on its own material whatever is selected now.
    stage->setStageMaterialSelected(Stage::defaultMaterialUuid);
    // The newest step is blue's: blue goes from 0.25 back to 2 while red keeps its 0.5. The second
    // undo then takes red back to 1.
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(blue->diffuseAmount(), 2.0f);
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 0.5f);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 1.0f);
    EXPECT_FLOAT_EQ(blue->diffuseAmount(), 2.0f);
    // The default material was selected during both undos and must not have taken either value.
    EXPECT_FLOAT_EQ(stage->stageMaterial(Stage::defaultMaterialUuid)->diffuseAmount(), 1.0f);
    workspace.redoCommand();
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 0.5f);
    EXPECT_FLOAT_EQ(blue->diffuseAmount(), 0.25f);
}

TEST_F(SetStageMaterialValueCommandTest, AStepWhoseMaterialIsGoneChangesNothing) {
    setDiffuseAmount(0.5f);
    // The values of the materials that stay, as the baseline for both halves of the test.
    const std::string others = values(*blue) + values(*stage->stageMaterial(Stage::defaultMaterialUuid));
    // Removed directly on the stage, not through a command, so the step is still in the queue but
    // its material can no longer be found.
    ASSERT_TRUE(stage->removeStageMaterial(red->uuid()));
    stage->setStageMaterialSelected(blue->uuid());
    // Neither direction may fall back on blue, which is the selected material now.
    workspace.undoCommand();
    workspace.redoCommand();
    EXPECT_EQ(values(*blue) + values(*stage->stageMaterial(Stage::defaultMaterialUuid)), others);

    // Recorded with no material selected: undo finds nothing to restore.
    workspace.undoQueue().clear();
    stage->setStageMaterialSelected("");
    workspace.addSetStageMaterialValueUndoPoint("setDiffuseAmount");
    // A step is recorded even with no material selected, so its undo has to cope with finding
    // none.
    ASSERT_EQ(steps(), 1u);
    workspace.undoCommand();
    EXPECT_EQ(values(*blue) + values(*stage->stageMaterial(Stage::defaultMaterialUuid)), others);
}

TEST_F(SetStageMaterialValueCommandTest, EveryEditMarksThePanelAndASavedSecondValueIsKept) {
    const std::string path = project()->currentFilePath();
    // Kept as a string, because red is let go before the project is opened again.
    const std::string redUuid = red->uuid();
    setDiffuseAmount(0.5f);
    ASSERT_TRUE(workspace.saveAll(false, false));
    // Saving clears the flag, so a flag set later comes from the next edit.
    ASSERT_FALSE(panel()->changedSinceSave());
    // Joins the newest step, and still marks the panel.
    setDiffuseAmount(0.25f);
    EXPECT_EQ(steps(), 1u);
    // Merging must not skip the marking: without the flag, the value 0.25 could be left out of the
    // next save.
    EXPECT_TRUE(panel()->changedSinceSave());
    ASSERT_TRUE(workspace.saveAll(false, false));

    // The test's hold on the old project's objects is dropped before it closes; the stage is a
    // plain pointer that would otherwise be left dangling.
    red.reset();
    blue.reset();
    stage = nullptr;
    ASSERT_TRUE(workspace.closeProject(false, false));
    workspace.setDialogRunner({});
    ASSERT_TRUE(workspace.openProject(path, true));
    ASSERT_NE(project(), nullptr);
    Stage* reopened = project()->panel(size_t(0))->stage(true);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->stageMaterial(redUuid), nullptr);
    // 0.25 is the merged edit's value; 0.5 here would mean that the second save had left it out.
    EXPECT_FLOAT_EQ(reopened->stageMaterial(redUuid)->diffuseAmount(), 0.25f);
}

// Undo and redo bring the maps back through the stage views' texture
// loading: a real workspace with its GL views on the X display.

#include "Commands-Qt/WorkspaceModeCommands.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include "Base/GL/StageTexture.h"
#include "Core/Canvas.h"
#include "Core/ThreadPool.h"
#include "UI/QCustomApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>

namespace SetStageMaterialValueCommandTestCases {

namespace {

// Opens a real window and project, gives a material called "Wood" a picture file as its diffuse
// map and waits until that map shows. Each test therefore starts with a loaded texture and an
// empty undo queue.
class SetStageMaterialValueMapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the stage views need the X display (run under xvfb-run -a)";
        ASSERT_TRUE(folder.isValid());
        // Registered first, since the teardown reaches the open project through the application
        // object.
        g_customApplication->setWorkspace(&window, &workspace);
        // Each message box gets its default answer, so none waits for a user.
        workspace.setMessageBoxAnswerer([](QMessageBox& box) { return box.defaultButton(); });
        window.resize(900, 700);
        window.setCentralWidget(&workspace);
        window.show();
        // Fills in the new project dialog by the object names of its fields and accepts it, so it
        // must be in place before newProject() runs.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Maps");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.newProject());
        workspace.execAndAddUndoPoint(new SwitchToStageModeCommand(), "");
        stage = workspace.panel()->stage(true);
        ASSERT_TRUE(stage);
        // a.png is plain red and b.png plain blue, so a texture's mean colour tells which file it
        // was read from.
        for (const char* name : {"a.png", "b.png"}) {
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(name[0] == 'a' ? Qt::red : Qt::blue);
            ASSERT_TRUE(picture.save(path(name)));
        }
        wood = std::make_shared<StageMaterial>("Wood");
        wood->setDiffuseLibrary("");
        wood->setDiffuseFilename(path("a.png").toStdString());
        stage->addStageMaterial(wood);
        stage->setStageMaterialSelected(wood->uuid());
        // This begins the read of the map; awaitDiffuse() then waits for it to show.
        workspace.updateStageElements(workspace.panel(), true);
        ASSERT_NE(awaitDiffuse(), nullptr);
        // Switching to stage mode added an undo point of its own, which must not be counted or
        // undone by a test.
        workspace.undoQueue().clear();
    }
    void TearDown() override {
        // Teardown also runs after a skipped or failed set-up, when there may be no project. The
        // changed flags are cleared so that closing has nothing unsaved to deal with.
        if (Project* open = g_customApplication->project()) {
            for (const auto& panel : open->panels())
                if (panel)
                    panel->setChangedSinceSave(false);
            open->setChangedSinceSave(false);
            workspace.closeProject(false, false);
        }
        // The window and the workspace are members and end with the fixture, so the application
        // must stop pointing at them first.
        g_customApplication->setWorkspace(nullptr, nullptr);
        // setCentralWidget() gave the window ownership of the workspace, which is a member here.
        // Taking it back leaves its destruction to the fixture alone.
        window.takeCentralWidget();
    }
    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }
    // A map begun is read on the picture-reading pool and shows once the
    // answer has come through the event loop: none before.
    std::shared_ptr<G3D::Texture> awaitDiffuse() {
        // Call this once for each read begun, before the event loop runs again: if the map is
        // already showing, this check fails. It also shows that changing the file name has dropped
        // the former texture.
        EXPECT_EQ(wood->diffuseTexture(), nullptr) << "a map shown before its read answered";
        // Runs the event loop while waiting, for up to 30 seconds; without it the answer could not
        // arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return wood->diffuseTexture() != nullptr; }, 30000));
        return wood->diffuseTexture();
    }

    // Members are destroyed in reverse order: the workspace goes before its window, and the folder
    // with the pictures last.
    QTemporaryDir folder;
    QWorkspaceWindow window;
    QWorkspaceWidget workspace{&window};
    Stage* stage = nullptr;
    std::shared_ptr<StageMaterial> wood;
};

} // namespace

TEST_F(SetStageMaterialValueMapsTest, AnUnchangedMapIsNotLoadedAgainAndAChangedOneIsRestoredAndLoaded) {
    const std::shared_ptr<G3D::Texture> first = wood->diffuseTexture();
    workspace.addSetStageMaterialValueUndoPoint("setDiffuseAmount");
    wood->setDiffuseAmount(0.5f);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(wood->diffuseAmount(), 1.0f);
    // The same texture object, not just an equal one: a step that leaves the file name alone must
    // not start another read.
    EXPECT_EQ(wood->diffuseTexture(), first);
    workspace.redoCommand();
    EXPECT_EQ(wood->diffuseTexture(), first);

    // What the path field does.
    workspace.addSetStageMaterialValueUndoPoint("setDiffuseFilename");
    wood->setDiffuseFilename(path("b.png").toStdString());
    workspace.updateStageElements(workspace.panel(), true);
    // Held by a shared pointer, so no later texture can get the same address and pass for this one
    // in the comparisons below.
    const std::shared_ptr<G3D::Texture> second = awaitDiffuse();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);

    workspace.undoCommand();
    EXPECT_EQ(wood->diffuseLibrary(), "");
    EXPECT_EQ(wood->diffuseFilename(), path("a.png").toStdString());
    // The test does not call updateStageElements() after the undo, so the undo itself has to begin
    // the read. The texture must be a new one, since the file is a.png again.
    EXPECT_NE(awaitDiffuse(), second);
    // The specular map has no file and must stay without a texture.
    EXPECT_EQ(wood->specularTexture(), nullptr);
    workspace.redoCommand();
    EXPECT_EQ(wood->diffuseFilename(), path("b.png").toStdString());
    EXPECT_NE(awaitDiffuse(), second);
}


// Reads that answer late: a map whose path changes again before the answer
// shows the newest file only, the replaced answer dropped when it comes;
// and a material removed meanwhile is not kept alive by its read, whose
// answer then finds nothing to make a texture for.
TEST_F(SetStageMaterialValueMapsTest, AMapReadAgainTakesTheNewestAnswerAndAMaterialGoneTakesNone) {
    ThreadPool* pool = g_customApplication->pictureReadingPool();
    ASSERT_TRUE(pool);
    // Waits until the pool has finished its reads, then handles the events that are pending, so
    // that late answers are delivered before the checks.
    const auto settled = [&] {
        pool->WaitAll();
        QCoreApplication::processEvents();
    };
    wood->setDiffuseFilename(path("b.png").toStdString());
    workspace.updateStageElements(workspace.panel(), true);
    // The file changes while the read of b.png may still be running; no events are handled in
    // between, so its answer cannot have been delivered yet.
    wood->setDiffuseFilename(path("a.png").toStdString());
    workspace.updateStageElements(workspace.panel(), true);
    const std::shared_ptr<G3D::Texture> red = awaitDiffuse();
    ASSERT_TRUE(red);
    settled();
    // After both answers are in, the texture is still the one from a.png: mean red near 1 and blue
    // near 0, where b.png would give the reverse.
    EXPECT_EQ(wood->diffuseTexture(), red);
    EXPECT_GT(red->meanColor().r, 0.9f);
    EXPECT_LT(red->meanColor().b, 0.1f);

    wood->setDiffuseFilename(path("b.png").toStdString());
    workspace.updateStageElements(workspace.panel(), true);
    // A weak pointer watches the material without keeping it alive. Once the stage and the fixture
    // let go, it expires only if the read holds no shared pointer either.
    const std::weak_ptr<StageMaterial> gone = wood;
    ASSERT_TRUE(stage->removeStageMaterial(wood->uuid()));
    wood.reset();
    EXPECT_TRUE(gone.expired());
    settled();
    // Checked again after the answer has been delivered, since handling it must not bring the
    // material back.
    EXPECT_TRUE(gone.expired());
}

// A map whose answer comes after the Stage view was left: the stage layer,
// drawn on leaving without the map, is drawn again once the map has come.
TEST_F(SetStageMaterialValueMapsTest, AStageLayerDrawnBeforeTheMapCameIsDrawnAgain) {
    // Leaving stage mode draws the stage layer, which the canvas must then have.
    workspace.execAndAddUndoPoint(new SwitchToCanvasModeCommand(), "");
    Canvas* canvas = workspace.panel()->canvas(false);
    ASSERT_TRUE(canvas && canvas->getStageLayer());
    wood->setDiffuseFilename(path("b.png").toStdString());
    // Begins the read while the canvas is on show, so the map comes in with the Stage view already
    // left.
    workspace.updateStageElements(workspace.panel(), true);
    ASSERT_NE(awaitDiffuse(), nullptr);
    // The map showing is not enough: the flag must also drop, which happens some time later in the
    // event loop, hence the second wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspace.panel()->stagePreviewChanged(); }, 30000))
        << "the stage layer was not drawn again";
}

} // namespace SetStageMaterialValueCommandTestCases
