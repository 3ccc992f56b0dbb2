// Importing model files into a stage: group paths made or reused, the unit
// scale chosen by the extension, missing and damaged files, a file's own
// material kept as a stage material, and undo and redo moving the same
// entries out and back.

#include "StageCommandFixture.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/AABox.h"
#include "Base/ArticulatedModel.h"
#include "Base/BinaryInput.h"
#include "Commands-Qt/Stage/ImportGeometryCommand.h"
#include "Commands/Command.h"
#include "Core/Log.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <deque>
#include <sstream>

namespace ImportGeometryCommandTestCases {

namespace {

class ImportGeometryCommandTest : public StageCommandFixture {
protected:
    void SetUp() override
    {
        StageCommandFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ApplicationPreferences* prefs = g_customApplication->preferences();
        savedObjScale = prefs->assetsObjUnitScale();
        saved3dsScale = prefs->assets3dsUnitScale();
        prefs->setAssetsObjUnitScale(10.0f);
        prefs->setAssets3dsUnitScale(0.5f);
        previousOut = out;
        out = &log;
    }
    void TearDown() override
    {
        out = previousOut;
        g_customApplication->preferences()->setAssetsObjUnitScale(savedObjScale);
        g_customApplication->preferences()->setAssets3dsUnitScale(saved3dsScale);
        StageCommandFixture::TearDown();
    }
    // A file in the test's folder; its full path.
    std::string write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }
    ImportGeometryCommand* import(const std::vector<ImportGeometryCommand::File>& files, bool unique = true)
    {
        return new ImportGeometryCommand(panelUuid, files, G3D::Vector3(), G3D::Matrix3(), G3D::Vector3::one(), unique);
    }
    std::shared_ptr<StageEntryModel> model(const std::string& uuid)
    {
        return std::dynamic_pointer_cast<StageEntryModel>(stage->stageEntry(uuid, false));
    }
    std::vector<std::string> labelsOf(const std::string& label) const
    {
        std::vector<std::string> uuids;
        for (const auto& [uuid, entry] : stage->stageEntries())
            if (entry->label() == label)
                uuids.push_back(uuid);
        return uuids;
    }
    static G3D::AABox bounds(StageEntry& entry)
    {
        G3D::AABox box;
        entry.boundingBox(box, false, false, false);
        return box;
    }

    // One triangle one unit across.
    const QByteArray triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    std::ostringstream log;
    std::ostream* previousOut = nullptr;
    float savedObjScale = 0;
    float saved3dsScale = 0;
};

} // namespace

TEST_F(ImportGeometryCommandTest, GroupsAreMadeOnceAndUndoRedoMoveTheSameEntries)
{
    const std::string first = write("chair.obj", triangle);
    const std::string second = write("table.obj", triangle);
    ImportGeometryCommand* command = import({{"", first, "Set/Props"}, {"", second, "/Set//Props/"}});
    // Undo takes the imported entries out of the selection and puts nothing
    // back: start from none, so that undo gives the stage as it was.
    stage->stageEntriesSelected().clear();
    runRoundTrip(command, [&] {
        ASSERT_EQ(command->createdGroupUuids().size(), 2u);
        ASSERT_EQ(command->createdModelUuids().size(), 2u);
        auto set = stage->stageEntry(command->createdGroupUuids()[0], false);
        auto props = stage->stageEntry(command->createdGroupUuids()[1], false);
        ASSERT_TRUE(set && props);
        EXPECT_EQ(set->label(), "Set");
        EXPECT_EQ(set->parent(), stage->root());
        EXPECT_EQ(props->parent(), set);
        EXPECT_EQ(props->children().size(), 2u);
        auto chair = model(command->createdModelUuids()[0]);
        ASSERT_TRUE(chair);
        EXPECT_EQ(chair->label(), "chair");
        EXPECT_EQ(chair->referenceFilename, first);
        EXPECT_EQ(chair->parent(), props);
        EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{command->createdModelUuids()[1]});
    });
    EXPECT_NE(log.str().find("Create Group Set\n"), std::string::npos);
    EXPECT_NE(log.str().find("PATH  : " + first), std::string::npos);
    // Redo brings back the same uuids, nested as before.
    workspace.redoCommand();
    auto chair = model(command->createdModelUuids()[0]);
    ASSERT_TRUE(chair);
    EXPECT_EQ(chair->parent()->uuid(), command->createdGroupUuids()[1]);
    // A second import finds the groups and labels the new chair apart.
    workspace.execAndAddUndoPoint(import({{"", first, "Set/Props"}}), "");
    EXPECT_TRUE(stage->stageEntryFromlabel("chair 1", false));
    EXPECT_EQ(labelsOf("Set").size(), 1u);
}

TEST_F(ImportGeometryCommandTest, TheUnitScaleFollowsTheLowerCaseExtension)
{
    const std::string upper = write("TRI.OBJ", triangle);
    ImportGeometryCommand command(panelUuid, "", upper, G3D::Vector3(), G3D::Matrix3(), G3D::Vector3::one(), true);
    command.exec();
    ASSERT_EQ(command.createdModelUuids().size(), 1u);
    auto tri = model(command.createdModelUuids()[0]);
    EXPECT_EQ(tri->label(), "TRI");
    // The OBJ preference is 10 here; the triangle is one unit across.
    EXPECT_NEAR(bounds(*tri).extent().x, 10.0f, 1e-4f);
}

TEST_F(ImportGeometryCommandTest, AUsdTextModelIsReadThroughTheUsdPlugin)
{
    const std::string path = write("quad.usda", "#usda 1.0\n"
                                                "def Xform \"Set\" {\n"
                                                "    float3 xformOp:scale = (3, 1, 1)\n"
                                                "    uniform token[] xformOpOrder = [\"xformOp:scale\"]\n"
                                                "    def Mesh \"Quad\" {\n"
                                                "        int[] faceVertexCounts = [4]\n"
                                                "        int[] faceVertexIndices = [0, 1, 2, 3]\n"
                                                "        point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]\n"
                                                "    }\n"
                                                "}\n");
    ImportGeometryCommand command(panelUuid, "", path, G3D::Vector3(), G3D::Matrix3(), G3D::Vector3::one(), true);
    command.exec();
    ASSERT_EQ(command.createdModelUuids().size(), 1u);
    auto quad = model(command.createdModelUuids()[0]);
    ASSERT_TRUE(quad && quad->articulatedModel()) << log.str();
    EXPECT_NEAR(bounds(*quad).extent().x, 3.0f, 1e-4f);
    EXPECT_NEAR(bounds(*quad).extent().y, 1.0f, 1e-4f);
}

TEST_F(ImportGeometryCommandTest, FilesThatCannotBeReadAddNothingAndSayWhichAndWhy)
{
    const std::string missing = QDir(folder.path()).filePath("gone.obj").toStdString();
    const std::string damaged = write("broken.3ds", QByteArray("\x4d\x4d\xff\xff\xff\x7f\x3d\x3d", 8));
    const std::string empty = write("empty.obj", QByteArray("# points, no faces\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"));
    const std::string good = write("tri.obj", QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    const size_t entries = stage->stageEntries().size();
    ImportGeometryCommand* command =
        import({{"", missing, "Lost"}, {"", damaged, "Kept"}, {"", empty, ""}, {"", good, "Found"}});
    workspace.execAndAddUndoPoint(command, "");
    // Only the readable file gave a model, and only its group was made.
    ASSERT_EQ(command->createdModelUuids().size(), 1u);
    ASSERT_EQ(command->createdGroupUuids().size(), 1u);
    EXPECT_EQ(stage->stageEntry(command->createdGroupUuids()[0], false)->label(), "Found");
    EXPECT_EQ(stage->stageEntries().size(), entries + 2);
    EXPECT_FALSE(command->successExec());
    std::string message;
    command->msgExec(message);
    // Each file is named by our texts once (the model reader's own reason
    // may name it again).
    const auto times = [&message](const std::string& text) {
        size_t n = 0;
        for (size_t at = message.find(text); at != std::string::npos; at = message.find(text, at + 1))
            ++n;
        return n;
    };
    for (const std::string& path : {missing, damaged, empty})
        EXPECT_EQ(times("file " + path) + times("file \"" + path), 1u) << path << "\n" << message;
    EXPECT_NE(message.find("Cannot find the model file \"" + missing + "\"."), std::string::npos) << message;
    // Those that were there say why they could not be read: the damaged
    // one before the importer, where the importer would stop.
    EXPECT_NE(message.find("Model file " + damaged + " is damaged"), std::string::npos) << message;
    EXPECT_NE(message.find("Could not read model file " + empty + ": "), std::string::npos) << message;
    EXPECT_EQ(message.find(good), std::string::npos) << message;
    // One step, for the file that came in.
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    workspace.undoCommand();
    EXPECT_FALSE(stage->stageEntry(command->createdGroupUuids()[0], false));
    EXPECT_FALSE(stage->stageEntry(command->createdModelUuids()[0], false));
}

// A file an Add names twice is read once, its refusal standing for both;
// the box says each reason once, the files of a shared one counted and
// named, sorted, in its details.
TEST_F(ImportGeometryCommandTest, AnAddReadsARefusedFileOnceAndSaysEachReasonOnce)
{
    const std::string refused = write("refused.obj", QByteArray("v 1 2\nf 9 9 9\n"));
    std::vector<ImportGeometryCommand::File> files = {{"", refused, ""}, {"", refused, "Group"}};
    std::vector<std::string> missing;
    for (const char* name : {"e.obj", "b.obj", "d.obj", "a.obj", "c.obj"}) {
        missing.push_back(QDir(folder.path()).filePath(name).toStdString());
        files.emplace_back("", missing.back(), "");
    }
    std::sort(missing.begin(), missing.end());
    std::deque<Command*> children{import(files)};
    auto add = std::make_shared<CompoundCommand>(children, "Add Assets", false);
    boxes.clear();
    workspace.execAndReportModelImports(add, "");

    const std::string text = log.str();
    const auto times = [&text](const std::string& line) {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(times("  Load Ref: " + refused), 1u) << text;
    EXPECT_EQ(times("  Refused in this load: " + refused), 1u) << text;
    auto* command = dynamic_cast<ImportGeometryCommand*>(add->children().front().get());
    ASSERT_TRUE(command);
    ASSERT_EQ(command->refusals().size(), 7u);
    EXPECT_EQ(command->refusals()[0].line, command->refusals()[1].line);
    EXPECT_TRUE(command->createdModelUuids().empty());

    ASSERT_EQ(boxes.size(), 1u);
    const QString& lines = boxes[0].informativeText;
    EXPECT_EQ(lines.count('\n'), 2) << lines.toStdString();
    EXPECT_TRUE(lines.contains("5 model files: Cannot find the model file \"\u2026\".\n")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("2 model files: ")) << lines.toStdString();
    const QString& details = boxes[0].detailedText;
    qsizetype at = 0;
    for (const std::string& path : missing) {
        const qsizetype next = details.indexOf("    " + QString::fromStdString(path) + "\n", at);
        EXPECT_GE(next, at) << path << "\n" << details.toStdString();
        at = std::max(at, next);
    }
}

TEST_F(ImportGeometryCommandTest, WhenNoFileCanBeReadTheCommandLeavesNoUndoStep)
{
    const std::string badObj = write("bad.obj", QByteArray("v 1 2\nf 9 9 9\nvt \xff\xfe\n", 20));
    workspace.undoQueue().clear();
    const size_t entries = stage->stageEntries().size();
    // The workspace keeps no step, so the test holds the command.
    std::shared_ptr<ImportGeometryCommand> command(import({{"", badObj, "Group"}}));
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_FALSE(command->madeChanges());
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(stage->stageEntries().size(), entries);
}

TEST_F(ImportGeometryCommandTest, AFilesOwnMaterialBecomesTheModelsStageMaterialAndSurvivesRebuildAndReload)
{
    write("brick.mtl", "newmtl Brick\nKd 0.8 0.1 0.2\n");
    const std::string brick = write("brick.obj", "mtllib brick.mtl\nusemtl Brick\n" + triangle);
    const std::string plain = write("plain.obj", triangle);
    const size_t materials = stage->stageMaterials().size();
    ImportGeometryCommand* command = import({{"", brick, ""}, {"", plain, ""}, {"", brick, ""}});
    std::vector<std::string> made;
    // Undo leaves no selection behind: start from none.
    stage->stageEntriesSelected().clear();
    runRoundTrip(command, [&] { made = command->createdModelUuids(); });
    workspace.redoCommand();
    ASSERT_EQ(made.size(), 3u);
    // One material for both bricks; the file without one keeps the default.
    EXPECT_EQ(stage->stageMaterials().size(), materials + 1);
    const auto first = model(made[0]);
    ASSERT_TRUE(first && first->articulatedModel());
    const auto material = stage->stageMaterial(first->material);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->label(), "Brick");
    EXPECT_EQ(model(made[2])->material, first->material);
    EXPECT_EQ(model(made[1])->material, Stage::defaultMaterialUuid);
    EXPECT_EQ(material->mappedOjects().count(made[0]), 1u);

    // A full build, as showing the stage again runs, draws it with its colour.
    stage->addStagetoLumbrelScene();
    for (const auto* mesh : first->articulatedModel()->meshes()) {
        ASSERT_TRUE(mesh->material);
        const G3D::Color4& c = mesh->material->materialSpecification().lambertianConstant;
        EXPECT_NEAR(c.r, 0.8f, 1e-6f);
        EXPECT_NEAR(c.g, 0.1f, 1e-6f);
        EXPECT_NEAR(c.b, 0.2f, 1e-6f);
    }

    // The stored stage names the material and holds it.
    const std::vector<uint8_t> bytes = streamBytes();
    Stage reread(project()->defaults());
    G3D::BinaryInput input(bytes.data(), G3D::int64(bytes.size()), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(reread.streamIn(input, errors)) << errors;
    const auto again = std::dynamic_pointer_cast<StageEntryModel>(reread.stageEntry(made[0], false));
    ASSERT_TRUE(again);
    const auto kept = reread.stageMaterial(again->material);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->label(), "Brick");
    EXPECT_NEAR(kept->diffuseColor().r, 0.8f, 1e-6f);
    EXPECT_NEAR(kept->diffuseColor().g, 0.1f, 1e-6f);
    EXPECT_NEAR(kept->diffuseColor().b, 0.2f, 1e-6f);
}

} // namespace ImportGeometryCommandTestCases
