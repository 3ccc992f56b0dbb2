// The scene dump import on dumps written here: what each kind of entity
// becomes, the defaults of absent keys, the parent links, the names that
// must stay inside the data folder, and dumps that do not read, which leave
// the stage and project as they were.

#include "UI/Workspaces/SceneDumpImport.h"

#include "../PanelProjectFixture.h"
#include "../TestFileAccessUtils.h"
#include "UI/Workspaces/QWorkspaceFileMenu.h"
#include "UI/Workspaces/SceneDumpExport.h"
#include "../Stage/StageCubeScene.h"
#include "Core/StageEntryNull.h"
#include "Base/Any.h"
#include "Core/AssetsDirectory.h"
#include "Core/Log.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace SceneDumpImportTestCases {

namespace {

// The fixture has a project with one loaded panel whose stage receives the imports. The text of a
// dump is written to a file, imported, and judged by the stage, the project, the error text and
// the captured log.
class SceneDumpImportTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(1);
        // A fatal failure inside makeProject() returns from that helper only, so it has to be
        // asked for here before the panel is used.
        ASSERT_FALSE(HasFatalFailure());
        std::string errors;
        panel = manager()->loadPanel(uuid(0), true, true, errors);
        ASSERT_TRUE(panel && panel->stage(true)) << errors;
        // Loading and creating may mark both as changed. They are cleared here, so that a mark
        // seen later comes from the import.
        panel->setChangedSinceSave(false);
        project()->setChangedSinceSave(false);
        // The import logs through the global stream pointer `out`. It is pointed at a string for
        // the tests, and the old stream is kept for TearDown.
        previousLog = out;
        out = &log;
        dump = folder.path().toStdString() + "/scene.any";
        // The data folder carries the dump's name without ".any" and lies beside it. This is where
        // the import looks for it, or for the same name with ".zip".
        data = folder.path().toStdString() + "/scene";
        QDir().mkpath(QString::fromStdString(data));
    }
    void TearDown() override {
        // The stream is put back first, so that nothing the base class does can write to this
        // fixture's log as it is torn down.
        out = previousLog;
        PanelProjectFixture::TearDown();
    }
    // Replaces the file's whole content. The stream is a temporary, so the text is flushed and the
    // file closed when the statement ends.
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    Stage& stage() { return *panel->stage(); }
    // Writes the text as the dump file and imports it into the fixture's panel. The file is
    // written anew on every call, so one test can import several texts.
    bool import(const std::string& text, std::string& errors) {
        write(dump, text);
        return importDump(panel, dump, errors);
    }
    // The import as the File menu runs it, its models then read.
    bool importDump(const std::shared_ptr<Panel>& into, const std::string& path, std::string& errors) {
        std::vector<SceneDumpImport::ModelFile> models;
        // The import itself builds the entries and only lists the model files; their geometry is
        // read in the second step. After a refused dump that step is skipped.
        const bool imported = SceneDumpImport::importInto(*project(), *into, *into->stage(), path, errors, models);
        if (imported) {
            EXPECT_TRUE(SceneDumpImport::loadModels(workspace, into, models));
        }
        return imported;
    }
    // Finds an entry of the fixture's stage by label and is null when there is none, which the
    // tests use to show that something was not imported.
    std::shared_ptr<StageEntry> entry(const std::string& label) { return stage().stageEntryFromlabel(label, false); }

    std::shared_ptr<Panel> panel;
    std::ostream* previousLog = nullptr;
    std::ostringstream log;
    std::string dump;
    std::string data;
};

TEST_F(SceneDumpImportTest, ADumpWithoutMaterialsAndEntitiesAddsTheDecalMaterialAndTheLibrary) {
    const int materials = stage().materialCount();
    const size_t entries = stage().stageEntries().size();
    std::string errors;
    ASSERT_TRUE(import("Scene { name = \"empty\", lightingEnvironment = nil }", errors)) << errors;
    // The one material added is the default for decals, although this dump has no decal.
    EXPECT_EQ(stage().materialCount(), materials + 1);
    const std::shared_ptr<StageMaterial> decal = stage().stageMaterial(std::string("defaultDecal"));
    ASSERT_TRUE(decal);
    EXPECT_EQ(decal->label(), "Default Decal Material");
    EXPECT_EQ(stage().stageEntries().size(), entries);
    // The data folder is added to the project as an asset library. Materials and models refer to
    // files in it by the library's id and a name inside the folder.
    ASSERT_EQ(project()->externalAssetsFilePaths().size(), 1u);
    const AssetsDirectory& library = *project()->externalAssetsFilePaths().front();
    EXPECT_EQ(library.label, "scene");
    EXPECT_EQ(library.path, data);
    EXPECT_EQ(library.uuid.front(), '{');
    EXPECT_GT(library.addedTime, 0);
    // Both marked, so the next save keeps what was imported.
    EXPECT_TRUE(panel->changedSinceSave());
    EXPECT_TRUE(project()->changedSinceSave());
    EXPECT_NE(log.str().find("+ DataDirectory: " + data), std::string::npos) << log.str();
}

TEST_F(SceneDumpImportTest, LightsDecalsAndNullsTakeTheirKeysOrTheDefaults) {
    std::string errors;
    // "spot" gives nearly every key and "plain" almost none, so each value below is either taken
    // from the dump or a default. The Camera is of a kind that becomes no entry.
    ASSERT_TRUE(import("Scene { entities = {\n"
                       "  spot = Light { sceneLabel = \"spot\", type = \"SPOT\", spotHalfAngle = 0.5, enabled = true,\n"
                       "                 castsShadows = false, shadowMapRes = 4096, nearPlaneZLimit = -3,\n"
                       "                 color = Color3(1, 0, 0), attenuation1 = 0.5 },\n"
                       "  plain = Light { sceneLabel = \"plain\", castsShadows = true, shadowMapRes = 2048 },\n"
                       "  sticker = Decal { sceneLabel = \"sticker\", enabled = true, uvOffsetStart = Vector2(0.5, 0) },\n"
                       "  group = Entity { sceneLabel = \"group\",\n"
                       "      frame = CFrame(Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3(1, 2, 3)) },\n"
                       "  other = Camera { sceneLabel = \"other\" },\n"
                       "} }",
                       errors))
        << errors;
    auto spot = std::dynamic_pointer_cast<StageEntryLight>(entry("spot"));
    auto plain = std::dynamic_pointer_cast<StageEntryLight>(entry("plain"));
    ASSERT_TRUE(spot && plain);
    EXPECT_EQ(spot->lightType, 0);
    // "plain" has no type key and still ends with the same type as the "SPOT" light.
    EXPECT_EQ(plain->lightType, 0);
    // The dump holds half the cone's angle and the stage the whole: 0.5 becomes 1.0. Without the
    // key the light gets 2.0.
    EXPECT_FLOAT_EQ(spot->lightAngle, 1.0f);
    EXPECT_FLOAT_EQ(plain->lightAngle, 2.0f);
    EXPECT_TRUE(spot->lightActive);
    // A light without the "enabled" key is off, not on.
    EXPECT_FALSE(plain->lightActive);
    EXPECT_EQ(spot->lightColor.g, 0.0f);
    // The dump's attenuation1 goes to y. The x of "plain" is the default for a missing key.
    EXPECT_FLOAT_EQ(spot->lightAttenuation.y, 0.5f);
    EXPECT_FLOAT_EQ(plain->lightAttenuation.x, 0.01f);
    // Without shadows the dump's shadow settings are not taken.
    EXPECT_FALSE(spot->lightShadow);
    // Compared with a newly made light, so the test does not depend on what its defaults are. The
    // dump's 4096 and -3 must not show up here.
    EXPECT_EQ(spot->lightShadowResolution, StageEntryLight("x").lightShadowResolution);
    EXPECT_EQ(spot->lightShadowNearClip, StageEntryLight("x").lightShadowNearClip);
    EXPECT_TRUE(plain->lightShadow);
    EXPECT_EQ(plain->lightShadowResolution, 2048);
    // "plain" casts shadows but gives no far limit, so this is the default of the import.
    EXPECT_FLOAT_EQ(plain->lightShadowFarClip, -1000.0f);

    auto sticker = std::dynamic_pointer_cast<StageEntryDecal>(entry("sticker"));
    ASSERT_TRUE(sticker);
    // No size is given in the dump, and the decal then gets a scale of zero while still being
    // visible.
    EXPECT_EQ(sticker->scale().x, 0.0f);
    EXPECT_EQ(sticker->scale().z, 0.0f);
    EXPECT_TRUE(sticker->visibility());
    // Only the start offset is in the dump; the end offset checked next is the default.
    EXPECT_EQ(sticker->decalUvOffsetStart().x, 0.5f);
    EXPECT_EQ(sticker->decalUvOffsetEnd().y, 1.0f);
    EXPECT_EQ(sticker->decalMaterial, "defaultDecal");
    ASSERT_TRUE(entry("group"));
    // The translation is the second argument of the CFrame, (1, 2, 3), so y is 2.
    EXPECT_EQ(entry("group")->translation().y, 2.0f);
    EXPECT_FALSE(entry("other"));
}

TEST_F(SceneDumpImportTest, ParentsAreLinkedAndASelfParentStaysAtTheTop) {
    std::string errors;
    // A parent is named by its key in the dump, here "a", and not by its label "A". The four cases
    // are no parent, a real one, the entry itself, and an unknown key.
    ASSERT_TRUE(import("Scene { entities = {\n"
                       "  a = Entity { sceneLabel = \"A\" },\n"
                       "  b = Entity { sceneLabel = \"B\", sceneParent = \"a\" },\n"
                       "  c = Entity { sceneLabel = \"C\", sceneParent = \"c\" },\n"
                       "  d = Entity { sceneLabel = \"D\", sceneParent = \"nobody\" },\n"
                       "} }",
                       errors))
        << errors;
    ASSERT_TRUE(entry("A") && entry("B") && entry("C") && entry("D"));
    EXPECT_EQ(entry("B")->parent(), entry("A"));
    // Linking an entry under itself would make a loop in the tree, so it stays under the root, as
    // does an entry whose parent is unknown.
    EXPECT_EQ(entry("C")->parent(), stage().root());
    EXPECT_EQ(entry("D")->parent(), stage().root());
    // A made link is logged with labels, while the refused one below is logged with the entry's
    // uuid.
    EXPECT_NE(log.str().find("Parent entry: B -> A"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("Parent entry: ISSUE " + entry("C")->uuid()), std::string::npos) << log.str();
}

TEST_F(SceneDumpImportTest, MaterialsModelsAndTheirFilesStayInsideTheDataFolder) {
    // One material file holds all three cases: a name inside the folder, an absolute name and one
    // that climbs out. Only the first may be stored.
    write(data + "/red.any", "UniversalMaterial::Specification { lambertian = Color3(1, 0, 0), specularAmount = 0.25,\n"
                             "  lambertianFilename = \"wood.png\", normalMapFilename = \"/etc/passwd\",\n"
                             "  glossyFilename = \"../outside.png\", normalAmount = 0.5 }");
    write(data + "/wood.png", "not read here");
    // A single triangle, the least that the model reader needs to load the entry.
    write(data + "/box.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::string errors;
    // "stolen" climbs out of the folder and "gone" does not exist. Each costs only its own
    // material and the import as a whole succeeds.
    ASSERT_TRUE(import("Scene {\n"
                       "  materials = { red = \"red.any\", stolen = \"../../secret.any\", gone = \"none.any\" },\n"
                       "  entities = {\n"
                       "    box = VisibleEntity { sceneLabel = \"box\", visible = true,\n"
                       "        modelSpec = ArticulatedModel::Specification { filename = \"box.obj\" },\n"
                       "        meshMaterials = { mesh0 = \"unknown\", mesh1 = \"red\" } },\n"
                       "    thief = VisibleEntity { sceneLabel = \"thief\", visible = true,\n"
                       "        modelSpec = ArticulatedModel::Specification { filename = \"../x.obj\" },\n"
                       "        meshMaterials = {} },\n"
                       "} }",
                       errors))
        << errors;
    const std::shared_ptr<StageMaterial> red = stage().stageMaterialFromlabel("red");
    ASSERT_TRUE(red);
    EXPECT_FALSE(stage().stageMaterialFromlabel("stolen"));
    EXPECT_FALSE(stage().stageMaterialFromlabel("gone"));
    // The library that this import added is the last one in the project.
    const std::string libraryId = project()->externalAssetsFilePaths().back()->uuid;
    EXPECT_EQ(red->diffuseColor().g, 0.0f);
    EXPECT_FLOAT_EQ(red->specularAmount(), 0.25f);
    EXPECT_FLOAT_EQ(red->normalAmount(), 0.5f);
    EXPECT_EQ(red->diffuseLibrary(), libraryId);
    EXPECT_EQ(red->diffuseFilename(), "wood.png");
    // A refused picture name is left empty. The material itself stays, with its colour and
    // amounts.
    EXPECT_TRUE(red->normalFilename().empty());
    EXPECT_TRUE(red->specularFilename().empty());
    auto box = std::dynamic_pointer_cast<StageEntryModel>(entry("box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->referenceLibrary, libraryId);
    EXPECT_EQ(box->referenceFilename, "box.obj");
    EXPECT_EQ(box->loadedReferencePath(), data + "/box.obj");
    // The map's first name, "unknown", matches no material, so the model takes the next one that
    // does, "red" from mesh1.
    EXPECT_EQ(box->material, red->uuid());
    // A model whose file name is refused gives no entry at all, unlike a material with a refused
    // picture.
    EXPECT_FALSE(entry("thief"));
    EXPECT_NE(log.str().find("Refused the file name \"../x.obj\""), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("Refused the file name \"/etc/passwd\""), std::string::npos);
}

TEST_F(SceneDumpImportTest, ADumpThatDoesNotReadLeavesStageAndProjectAsTheyWere) {
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"Scene { entities = {\n a = Entity { sceneLabel = \"A\" },\n b = Light { color = Color3(1, 0) } } }",
         ":3: "},
        {"Scene { entities = {\n a = Entity { sceneLabel = \"A\" },\n"
         " m = VisibleEntity { visible = true, meshMaterials = {} } } }",
         ":3: Missing key \"modelSpec\""},
        {"Scene { entities = { a = Entity { sceneLabel = \"A\" }\n\n junk } }", ":3: "},
        {"Scene { materials = { bad = \"bad.any\" } }", "bad.any:2: "},
    };
    write(data + "/bad.any", "Spec {\n specularAmount = }");
    for (const auto& c : cases) {
        // Adds the dump's text to the failure messages below, since the cases share every check.
        SCOPED_TRACE(c.text);
        // Counted anew for each case. In the first three, entry "A" reads well before the bad
        // part, and must still not be left in the stage.
        const int materials = stage().materialCount();
        const size_t entries = stage().stageEntries().size();
        std::string errors;
        EXPECT_FALSE(import(c.text, errors));
        // rfind() with position 0 can only match at the start, so this asks that the message
        // begins with the line.
        EXPECT_EQ(errors.rfind("Scene dump failed to load:\n", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.where), std::string::npos) << errors;
        EXPECT_EQ(stage().materialCount(), materials);
        EXPECT_EQ(stage().stageEntries().size(), entries);
        EXPECT_TRUE(project()->externalAssetsFilePaths().empty());
        // A refused dump must not mark the panel either, or the user would be asked to save a
        // panel in which nothing changed.
        EXPECT_FALSE(panel->changedSinceSave());
    }
    std::string errors;
    // A dump that is not there fails as well, and the reason goes to the log.
    EXPECT_FALSE(importDump(panel, data + "/vanished.any", errors));
    EXPECT_NE(log.str().find("File Don't exist " + data + "/vanished.any"), std::string::npos);
}

// The File menu's entries import the chosen dump into the current panel's
// stage (showing why a dump that does not read was refused) and write it.
TEST_F(SceneDumpImportTest, TheFileMenuEntriesImportAndExportTheChosenDump) {
    // Answers the file dialogs in place of a user: each path in `answers` serves one dialog, and
    // an empty list counts as cancelled.
    auto access = std::make_shared<TestFileAccessUtils>();
    g_customApplication->setFileAccess(access);
    // The menu imports into the workspace's current panel, so the fixture's panel is made that one
    // first.
    workspace.setPanel(panel, false, false, false, false);
    ASSERT_EQ(workspace.panel(), panel);
    QWorkspaceFileMenu menu(nullptr, &workspace);
    write(dump, "Scene { entities = { n = Entity { sceneLabel = \"imported\" } } }");
    access->answers = {dump};
    menu.setFileImportLumbrelSceneAction();
    EXPECT_TRUE(entry("imported"));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    write(dump, "Scene { entities = ( }");
    access->answers = {dump};
    menu.setFileImportLumbrelSceneAction();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString().rfind("Scene dump failed to load:\n" + dump + ":1: ", 0), 0u)
        << boxes[0].text.toStdString();
    // A zipped data folder refused: the box names the name.
    std::filesystem::copy_file(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/scene-dump-name-256-611b.zip",
                               data + ".zip");
    write(dump, "Scene { }");
    access->answers = {dump};
    menu.setFileImportLumbrelSceneAction();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.toStdString().find("Refused the file name \"" + std::string(256, 'a') + "\""),
              std::string::npos)
        << boxes[1].text.toStdString();
    // With the archive gone, the data folder has no zip beside it any more for the rest of the
    // test.
    std::filesystem::remove(data + ".zip");
    // Nothing chosen: nothing happens.
    menu.setFileImportLumbrelSceneAction();
    EXPECT_EQ(boxes.size(), 2u);
    // The export entry writes the stage, which reads again; a link planted
    // at its ".temp" name is replaced, not written through.
    const std::string written = folder.path().toStdString() + "/written.any";
    const std::string victim = folder.path().toStdString() + "/victim.txt";
    // The file that the planted link leads to. Its text shows at the end whether the export wrote
    // through the link.
    write(victim, "outside");
    std::filesystem::create_symlink(victim, written + ".temp");
    access->answers = {written};
    menu.setFileExportLumbrelSceneAction();
    EXPECT_EQ(boxes.size(), 2u);
    std::ifstream untouched(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(untouched), {}), "outside");
    // symlink_status() looks at the link itself. A plain exists() would follow it and also say no
    // for a dangling link that was still there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(written + ".temp")));
    G3D::Any scene;
    std::string errors;
    // Reads the written file with the same parser as the import, which shows that it is complete
    // and well formed.
    ASSERT_TRUE(G3D::Any::load(written, scene, errors)) << errors;
    EXPECT_TRUE(scene.containsKey("entities"));
    // The export makes its data folder beside the dump, named like it without ".any", just as the
    // import expects.
    EXPECT_TRUE(QFile::exists(folder.path() + "/written"));
    // The file access is set on the shared application, so it is taken out again before the test
    // ends.
    g_customApplication->setFileAccess(nullptr);
}

// A stage with a cube under a group, a textured material, a light and a
// decal, written as a dump and read into another panel, gives the same
// labels, transforms, values and a copy of the texture. A model named to
// climb out of the data folder is written inside it.
TEST_F(SceneDumpImportTest, AnExportedScaledModelTakesTheSameRoomWhenImported) {
    // Scaled twice in x about its right side, inside a turned and scaled
    // group: the dump's frames are rigid, so the scale goes into the
    // written geometry, and the model comes back where it was drawn.
    auto group = std::make_shared<StageEntryNull>("group");
    group->setTranslation(G3D::Vector3(1, 0, 0));
    group->setRotation(G3D::Vector3(0, 0.4f, 0));
    // An uneven scale above a turned child skews the child, which no rigid frame can express. This
    // is the case that forces the scale into the geometry.
    group->setScale(G3D::Vector3(1, 3, 1));
    stage().addEntryToRoot(group);
    auto cube = std::make_shared<StageEntryModel>("cube");
    cube->setArticulatedModel(StageCube::cubeModel(G3D::Color3(1, 1, 1)));
    cube->setTranslation(G3D::Vector3(0.5f, 2, -3));
    cube->setRotation(G3D::Vector3(0.1f, 0.2f, 0.3f));
    // Scaling about x = 0.5 leaves points there in place: a vertex at x = -0.5 moves to 0.5 + 2 *
    // (-1) = -1.5. An exporter that forgot the pivot would shift the model.
    cube->setScalePivotPoint(G3D::Vector3(0.5f, 0, 0));
    cube->setScale(G3D::Vector3(2, 1, 1));
    stage().addEntryToParent(group, cube);
    // The room the vertices take in the world, as drawn.
    const auto room = [](const StageEntryModel& model) {
        G3D::AABox box;
        // The world matrix includes the parents, so the group's turn and scale count in the box.
        const G3D::Matrix4 world = model.worldMatrix();
        for (const auto& geometry : model.articulatedModel()->geometryArray())
            for (const auto& vertex : geometry->vertexArray)
                box.merge(world.transformPoint(vertex.position));
        return box;
    };
    const G3D::AABox drawn = room(*cube);

    // This local string hides the global log stream of the same name for the rest of the test.
    const std::string out = folder.path().toStdString() + "/out/stage.any";
    QDir().mkpath(folder.path() + "/out");
    std::string errors;
    ASSERT_TRUE(SceneDumpExport::exportStage(stage(), out, errors)) << errors;
    // The import goes into a second, new panel of the project, so nothing found there can be left
    // over from the exported stage.
    ASSERT_TRUE(manager()->newPanel(project()->panel(0), PanelIncrementPanel, false, false, true));
    std::string loadErrors;
    std::shared_ptr<Panel> other = manager()->loadPanel(uuid(1), true, true, loadErrors);
    ASSERT_TRUE(other && other->stage(true)) << loadErrors;
    Stage& into = *other->stage();
    ASSERT_TRUE(importDump(other, out, errors)) << errors;
    auto cube2 = std::dynamic_pointer_cast<StageEntryModel>(into.stageEntryFromlabel("cube", false));
    // The geometry is needed as well as the entry, because room() goes through its vertices.
    ASSERT_TRUE(cube2 && cube2->articulatedModel());
    const G3D::AABox imported = room(*cube2);
    // The two corners are compared, not transforms, since the scale has moved from the entry into
    // the vertices. The tolerance leaves room for float rounding and for numbers written as text.
    EXPECT_LT((imported.low() - drawn.low()).length(), 1e-4f);
    EXPECT_LT((imported.high() - drawn.high()).length(), 1e-4f);
}

TEST_F(SceneDumpImportTest, AnExportedStageImportsAgain) {
    const std::string texture = folder.path().toStdString() + "/wood.png";
    // Any bytes will do, because the file is only copied and never shown as a picture here.
    write(texture, "picture bytes");
    auto red = std::make_shared<StageMaterial>("red wood");
    red->setDiffuseColor(G3D::Color3(0.8f, 0.1f, 0.2f));
    red->setSpecularAmount(0.3f);
    red->setReflectAmount(0.25f);
    // An empty library with a full path as the file name: the texture lies outside any library
    // until the export copies it.
    red->setDiffuseLibrary("");
    red->setDiffuseFilename(texture);
    stage().addStageMaterial(red);
    auto group = std::make_shared<StageEntryNull>("group");
    group->setTranslation(G3D::Vector3(1, 0, 0));
    stage().addEntryToRoot(group);
    auto cube = std::make_shared<StageEntryModel>("cube");
    cube->setArticulatedModel(StageCube::cubeModel(G3D::Color3(1, 1, 1)));
    // The model's name becomes its file name in the dump's data folder. Taken as it stands, "../x"
    // would land beside that folder.
    cube->articulatedModel()->setName("../x");
    cube->setTranslation(G3D::Vector3(0.5f, 2, -3));
    cube->setRotation(G3D::Vector3(0.1f, 0.2f, 0.3f));
    // Materials are tied to a model by uuid, and the import gives its own, so the later check
    // compares with the new material's uuid.
    cube->material = red->uuid();
    stage().addEntryToParent(group, cube);
    auto light = std::make_shared<StageEntryLight>("lamp");
    light->lightAngle = 1.2f;
    light->lightColor = G3D::Color3(0.5f, 0.5f, 1);
    light->lightShadow = true;
    light->lightShadowResolution = 512;
    light->setTranslation(G3D::Vector3(0, 10, 0));
    stage().addEntryToRoot(light);
    auto sticker = std::make_shared<StageEntryDecal>("sticker");
    sticker->setScale(G3D::Vector3(2, 3, 4));
    // Differs from the end offset of 1 that the import uses for a missing key, so a lost value
    // would be noticed.
    sticker->setUvOffsetEnd(G3D::Vector2(0.5f, 0.75f));
    stage().addEntryToRoot(sticker);

    const std::string out = folder.path().toStdString() + "/out/stage.any";
    QDir().mkpath(folder.path() + "/out");
    std::string errors;
    ASSERT_TRUE(SceneDumpExport::exportStage(stage(), out, errors)) << errors;
    const std::string outData = folder.path().toStdString() + "/out/stage";
    // The slash is replaced by an underscore, so "../x" becomes the plain file name ".._x" inside
    // the folder.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(outData + "/.._x.obj")));
    // This is where the unchanged name would have led: from out/stage one folder up to out/x.obj.
    EXPECT_FALSE(QFile::exists(folder.path() + "/out/x.obj"));
    // The texture was outside the data folder and has been copied in, so the dump can be moved
    // together with its folder.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(outData + "/wood.png")));

    ASSERT_TRUE(manager()->newPanel(project()->panel(0), PanelIncrementPanel, false, false, true));
    std::string loadErrors;
    std::shared_ptr<Panel> other = manager()->loadPanel(uuid(1), true, true, loadErrors);
    ASSERT_TRUE(other && other->stage(true)) << loadErrors;
    Stage& into = *other->stage();
    ASSERT_TRUE(importDump(other, out, errors)) << errors;

    // Each axis may differ by less than 0.00001, since the values have been written as text and
    // read back.
    const auto near = [](const G3D::Vector3& a, const G3D::Vector3& b) {
        return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f && std::abs(a.z - b.z) < 1e-5f;
    };
    auto cube2 = std::dynamic_pointer_cast<StageEntryModel>(into.stageEntryFromlabel("cube", false));
    ASSERT_TRUE(cube2);
    // Column 3 of the world matrix is the position in the world, so this covers the group's offset
    // as well as the cube's own.
    EXPECT_TRUE(near(cube2->worldMatrix().column(3).xyz(), cube->worldMatrix().column(3).xyz()));
    // Rotations are compared as matrices, because different angles can stand for the same turn.
    G3D::Matrix3 r1, r2;
    cube->rotation(r1);
    cube2->rotation(r2);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(near(r1.column(c), r2.column(c))) << c;
    ASSERT_TRUE(cube2->parent());
    EXPECT_EQ(cube2->parent()->label(), "group");
    EXPECT_EQ(cube2->referenceFilename, ".._x.obj");
    EXPECT_EQ(cube2->loadedReferencePath(), outData + "/.._x.obj");
    ASSERT_TRUE(cube2->articulatedModel());
    // Six sides of two triangles each: the whole cube came back.
    EXPECT_EQ(cube2->articulatedModel()->triangleCount(), 12);
    const std::shared_ptr<StageMaterial> red2 = into.stageMaterialFromlabel("red wood");
    ASSERT_TRUE(red2);
    EXPECT_EQ(cube2->material, red2->uuid());
    EXPECT_FLOAT_EQ(red2->diffuseColor().r, 0.8f);
    EXPECT_FLOAT_EQ(red2->specularAmount(), 0.3f);
    EXPECT_FLOAT_EQ(red2->reflectAmount(), 0.25f);
    // The full path has become a name within the new library, which is the exported data folder.
    EXPECT_EQ(red2->diffuseFilename(), "wood.png");
    EXPECT_EQ(red2->diffuseLibrary(), project()->externalAssetsFilePaths().back()->uuid);
    auto light2 = std::dynamic_pointer_cast<StageEntryLight>(into.stageEntryFromlabel("lamp", false));
    ASSERT_TRUE(light2);
    EXPECT_FLOAT_EQ(light2->lightAngle, 1.2f);
    EXPECT_FLOAT_EQ(light2->lightColor.b, 1.0f);
    EXPECT_TRUE(light2->lightShadow);
    EXPECT_EQ(light2->lightShadowResolution, 512);
    EXPECT_TRUE(near(light2->translation(), G3D::Vector3(0, 10, 0)));
    auto sticker2 = std::dynamic_pointer_cast<StageEntryDecal>(into.stageEntryFromlabel("sticker", false));
    ASSERT_TRUE(sticker2);
    EXPECT_TRUE(near(sticker2->scale(), G3D::Vector3(2, 3, 4)));
    EXPECT_FLOAT_EQ(sticker2->decalUvOffsetEnd().y, 0.75f);
    // One default decal material, not a second one from the dump.
    int decalMaterials = 0;
    // Adds up true as 1 and false as 0; an empty slot in the map counts as 0.
    for (const auto& [id, material] : into.stageMaterials())
        decalMaterials += material && material->label() == "Default Decal Material";
    EXPECT_EQ(decalMaterials, 1);
}

} // namespace

namespace {

// A zip archive written by Python's zipfile, an outside writer: each pair is
// an entry name and its text.
bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    // The script holds no names or texts itself, only their places in sys.argv, so quotes or line
    // breaks in an entry need no escaping.
    QString script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n";
    // The empty second argument keeps the place of the script, which is filled in once it is
    // complete.
    QStringList arguments{"-c", QString(), QString::fromStdString(path)};
    // After "-c", sys.argv[1] is the archive's path, so the pairs start at 2: the first entry uses
    // 2 and 3, the second 4 and 5.
    int i = 2;
    for (const auto& [name, text] : entries) {
        script += QString("z.writestr(sys.argv[%1], sys.argv[%2])\n").arg(i).arg(i + 1);
        arguments << QString::fromStdString(name) << QString::fromStdString(text);
        i += 2;
    }
    script += "z.close()\n";
    arguments[1] = script;
    QProcess python;
    python.start("/usr/bin/python3", arguments);
    // False when Python is missing, takes longer than 30 seconds, crashes or ends with an error,
    // so the callers assert on it.
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// Needs red.any and models/box.obj from the data folder, so an import of it succeeds only if the
// archive was unpacked first.
const char* const kZippedScene = "Scene {\n"
                                 "  materials = { red = \"red.any\" },\n"
                                 "  entities = {\n"
                                 "    box = VisibleEntity { sceneLabel = \"box\", visible = true,\n"
                                 "        modelSpec = ArticulatedModel::Specification { filename = \"models/box.obj\" },\n"
                                 "        meshMaterials = { mesh0 = \"red\" } } } }";

} // namespace

// The data folder comes as "scene.zip": it is unpacked into the library
// folder, from which the materials, textures and models are read as from an
// unzipped folder; a second import keeps the files the first one wrote.
TEST_F(SceneDumpImportTest, AZippedDataFolderIsUnpackedIntoTheLibraryFolderAndImports) {
    // SetUp made this folder. It is removed so that every file found in it later must come from
    // the archive.
    QDir(QString::fromStdString(data)).removeRecursively();
    // The name ending in a slash makes a folder entry. The model lies in that folder, which tests
    // a path of more than one part.
    ASSERT_TRUE(writeZip(data + ".zip", {{"red.any", "UniversalMaterial::Specification { lambertian = Color3(1, 0, 0),"
                                                     " lambertianFilename = \"wood.png\" }"},
                                         {"wood.png", "picture bytes"},
                                         {"models/", ""},
                                         {"models/box.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"}}));
    std::string errors;
    ASSERT_TRUE(import(kZippedScene, errors)) << errors << log.str();
    EXPECT_NE(log.str().find("+ Zipped DataDirectory: " + data + ".zip\n"), std::string::npos) << log.str();
    const std::shared_ptr<StageMaterial> red = stage().stageMaterialFromlabel("red");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->diffuseFilename(), "wood.png");
    auto box = std::dynamic_pointer_cast<StageEntryModel>(entry("box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->loadedReferencePath(), data + "/models/box.obj");
    EXPECT_EQ(box->material, red->uuid());
    ASSERT_FALSE(project()->externalAssetsFilePaths().empty());
    // The library points at the unpacked folder and not at the archive, so later loads need no
    // zip.
    EXPECT_EQ(project()->externalAssetsFilePaths().back()->path, data);
    QFile picture(QString::fromStdString(data + "/wood.png"));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), QByteArray("picture bytes"));
    picture.close();
    // The file must be there under its final name only, with no half-written companion.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(data + "/wood.png.temp")));

    // The user's own edit of an unpacked file survives a second import.
    write(data + "/wood.png", "edited");
    // Emptied so that the note looked for below can only come from the second import.
    log.str("");
    ASSERT_TRUE(import(kZippedScene, errors)) << errors;
    EXPECT_NE(log.str().find("+ Kept the existing file " + data + "/wood.png"), std::string::npos) << log.str();
    std::ifstream edited(data + "/wood.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(edited), {}), "edited");
}

// An archive that does not open, names a path outside the folder or one
// the file system cannot hold, or holds one name both as a file and as a
// folder, is refused before anything is written, with the name it refused,
// and the stage is left as it was.
TEST_F(SceneDumpImportTest, AZippedDataFolderThatIsDamagedOrClimbsOutIsRefused) {
    QDir(QString::fromStdString(data)).removeRecursively();
    // The place that "../evil.txt" leads to from the data folder. The same path is also used as an
    // absolute entry name.
    const std::string outside = folder.path().toStdString() + "/evil.txt";
    // The last part has 256 characters, one more than the 255 bytes allowed, and its folder does
    // not exist yet, so the limit has to be known without trying the file.
    const std::string longName = "new/" + std::string(256, 'b');
    std::string deepName = "new";
    // Each round adds 201 characters in a part of 200, which is within the limit for a part. With
    // a PATH_MAX of 4096 it stops after 21 rounds at 3 + 21 * 201 = 4224, so only the whole path
    // is too long.
    while (deepName.size() < PATH_MAX)
        deepName += "/" + std::string(200, 'c');
    // A case uses a stored archive when `fixture` is set, and otherwise one written from
    // `entries`. With neither, the file is no archive at all. `error` is a part of the message
    // that must appear.
    const struct {
        const char* why;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* fixture;
        std::string error;
        const char* fileOnDisk = nullptr; // made in the folder before the import
    } cases[] = {
        {"climbs out", {{"ok.txt", "fine"}, {"../evil.txt", "bad"}}, nullptr, "Refused the file name \"../evil.txt\""},
        {"absolute", {{"ok.txt", "fine"}, {outside, "bad"}}, nullptr, "Refused the file name \""},
        {"not an archive", {}, nullptr, "does not open"},
        {"a name of 256 characters",
         {},
         "scene-dump-name-256-611b.zip",
         "Refused the file name \"" + std::string(256, 'a') + "\": a part of it is longer than 255 bytes.\n"},
        {"a part of 256 characters in a folder yet to be made",
         {{"ok.txt", "fine"}, {longName, "bad"}},
         nullptr,
         "Refused the file name \"" + longName + "\": a part of it is longer than 255 bytes.\n"},
        {"a path longer than the system takes",
         {{"ok.txt", "fine"}, {deepName, "bad"}},
         nullptr,
         "\": the path is too long for the file system.\n"},
        // One name as a file and as a folder, in either order.
        {"a file, then a name under it",
         {},
         "scene-dump-file-then-under-198b.zip",
         "Refused the file name \"a/b\": \"a\" is also a file of the archive.\n"},
        {"a folder entry, then a file of its name",
         {{"ok.txt", "fine"}, {"new/", ""}, {"new", "bad"}},
         nullptr,
         "Refused the file name \"new\": the archive also holds it as a folder.\n"},
        {"a name under a folder, then a file of the folder's name",
         {{"ok.txt", "fine"}, {"new/x", "fine"}, {"new", "bad"}},
         nullptr,
         "Refused the file name \"new\": the archive also holds it as a folder.\n"},
        {"a file, then a folder entry of its name",
         {{"ok.txt", "fine"}, {"new", "bad"}, {"new/", ""}},
         nullptr,
         "Refused the file name \"new\": the archive also holds it as a file.\n"},
        {"a file on disk where the archive has a folder",
         {{"ok.txt", "fine"}, {"taken/new", "bad"}},
         nullptr,
         "Refused the file name \"taken/new\": \"taken\" in \"" + data + "\" is not a folder.\n",
         "taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case starts without a data folder, so what is found afterwards was written by this
        // import or put there just below.
        QDir(QString::fromStdString(data)).removeRecursively();
        if (c.fileOnDisk) {
            QDir().mkpath(QString::fromStdString(data));
            write(data + "/" + c.fileOnDisk, "the user's");
        }
        std::filesystem::remove(data + ".zip");
        // The order of the tests matters: a case with a fixture also has no entries, and would
        // otherwise be given the plain text meant for "not an archive".
        if (c.fixture)
            std::filesystem::copy_file(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + c.fixture,
                                       data + ".zip");
        else if (c.entries.empty())
            write(data + ".zip", "PK this is no archive");
        else
            ASSERT_TRUE(writeZip(data + ".zip", c.entries));
        const size_t entries = stage().stageEntries().size();
        std::string errors;
        EXPECT_FALSE(import(kZippedScene, errors));
        EXPECT_EQ(errors.rfind("Scene dump failed to load:\n", 0), 0u) << errors;
        // The name in the message must be the refused one, even where a good "ok.txt" comes before
        // it in the archive.
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(outside)));
        // Nothing at all is written.
        QStringList left = QDir(QString::fromStdString(data))
                               .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Hidden and system entries are listed too, so a leftover temporary file would show. Even
        // "ok.txt" must be missing: the whole archive is checked before the first write.
        EXPECT_EQ(left, c.fileOnDisk ? QStringList{c.fileOnDisk} : QStringList());
        EXPECT_EQ(stage().stageEntries().size(), entries);
        EXPECT_TRUE(project()->externalAssetsFilePaths().empty());
    }
}

// An archive 900 folders deep imported twice: the second import keeps
// every file the first wrote, and removes what a killed unpacking leaves in
// the archive's folders (regular files of its own temporary names), while a
// link of that form, what it leads to and other names are left alone.
TEST_F(SceneDumpImportTest, ADeepArchiveImportsAgainKeepingItsFilesAndDroppingLeftoverTemporaries) {
    QDir(QString::fromStdString(data)).removeRecursively();
    // Each level is "/d", two characters, so 900 levels add 1800 to the path: very deep, but still
    // within a PATH_MAX of 4096.
    constexpr int kDepth = 900;
    constexpr int kFiles = 300;
    QProcess python;
    // Written with its own script, since the 300 names follow a pattern and need not be passed one
    // by one.
    python.start("/usr/bin/python3",
                 {"-c",
                  "import sys, zipfile\n"
                  "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                  "deep = '/'.join(['d'] * int(sys.argv[2]))\n"
                  "for i in range(int(sys.argv[3])):\n"
                  "    z.writestr(deep + '/f%d' % i, 'file %d' % i)\n"
                  "z.close()\n",
                  QString::fromStdString(data + ".zip"), QString::number(kDepth), QString::number(kFiles)});
    ASSERT_TRUE(python.waitForFinished(30000) && python.exitCode() == 0);
    std::string deep = data;
    // Builds the same path on disk that the script gave its entries.
    for (int i = 0; i < kDepth; ++i)
        deep += "/d";
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string errors;
    // The scene names no file at all; the archive is unpacked all the same.
    ASSERT_TRUE(import("Scene { }", errors)) << errors;
    EXPECT_EQ(read(deep + "/f0"), "file 0");
    EXPECT_EQ(read(deep + "/f299"), "file 299");

    // A changed file tells keeping from writing again, which equal content could not.
    write(deep + "/f0", "edited");
    const std::string victim = folder.path().toStdString() + "/victim.txt";
    write(victim, "outside");
    // The unpacking's own names are ".unpacking-" and 16 lower-case hex digits. This one and the
    // next fit, at the bottom and the top of the tree. The two after them do not, one having four
    // digits and the other capitals.
    write(deep + "/.unpacking-0123456789abcdef", "partial");
    write(data + "/.unpacking-fedcba9876543210", "partial");
    write(data + "/.unpacking-0123", "not of the form");
    write(data + "/.unpacking-0123456789ABCDEF", "not of the form");
    // The name fits the form, but it is a link and not a regular file, so both it and the file it
    // leads to must stay.
    std::filesystem::create_symlink(victim, deep + "/.unpacking-00000000000000ff");
    log.str("");
    ASSERT_TRUE(import("Scene { }", errors)) << errors;
    const std::string notes = log.str();
    size_t kept = 0;
    // Counts the notes for files in the deepest folder. Searching on from at + 1 steps past the
    // one just found, so each is counted once.
    for (size_t at = notes.find("+ Kept the existing file " + deep + "/f"); at != std::string::npos;
         at = notes.find("+ Kept the existing file " + deep + "/f", at + 1))
        ++kept;
    // All 300 files were there before, the edited one among them, so each must have its note.
    EXPECT_EQ(kept, size_t(kFiles));
    EXPECT_EQ(read(deep + "/f0"), "edited");
    EXPECT_FALSE(std::filesystem::exists(deep + "/.unpacking-0123456789abcdef"));
    EXPECT_FALSE(std::filesystem::exists(data + "/.unpacking-fedcba9876543210"));
    EXPECT_TRUE(std::filesystem::exists(data + "/.unpacking-0123"));
    EXPECT_TRUE(std::filesystem::exists(data + "/.unpacking-0123456789ABCDEF"));
    // Asks about the link itself; exists() would have answered for the file behind it.
    EXPECT_TRUE(std::filesystem::is_symlink(deep + "/.unpacking-00000000000000ff"));
    EXPECT_EQ(read(victim), "outside");
}

// Each file is written under a temporary name of its own and never over
// what the folder holds: an archive holding "x.temp" then "x" gives both,
// and an "x.temp" already there, a file of an earlier import or a FIFO, is
// kept as it is, unopened.
TEST_F(SceneDumpImportTest, AZippedDataFolderKeepsEveryFileOfTheFolderAndOfTheArchive) {
    // `before` says what is at "x.temp" when the import starts: nothing, a regular file, or a
    // FIFO.
    const struct {
        const char* why;
        const char* before; // what "x.temp" is before the import
    } cases[] = {{"an empty folder", nullptr}, {"an earlier file", "file"}, {"a FIFO", "fifo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QDir(QString::fromStdString(data)).removeRecursively();
        // Made by hand, because the file or FIFO has to be in the folder before the archive is
        // unpacked.
        QDir().mkpath(QString::fromStdString(data));
        const std::string temp = data + "/x.temp";
        if (c.before && std::string(c.before) == "file")
            write(temp, "from an earlier import");
        else if (c.before) {
            // Opening a FIFO normally waits for the other end, so an import that opened this one
            // would hang and not merely fail.
            ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0);
        }
        std::filesystem::remove(data + ".zip");
        std::filesystem::copy_file(
            std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/scene-dump-temp-name-233b.zip", data + ".zip");
        log.str("");
        std::string errors;
        ASSERT_TRUE(import("Scene { }", errors)) << errors;
        std::ifstream x(data + "/x");
        // "x" must arrive in all three cases, whatever is at the name that a simple temporary file
        // for it would take.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(x), {}), "the archive file x");
        if (!c.before) {
            std::ifstream archived(temp);
            // With nothing in the way, the archive's own "x.temp" is unpacked like any other file
            // and is not used up while writing "x".
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(archived), {}), "the archive file x.temp");
        } else if (std::string(c.before) == "file") {
            std::ifstream earlier(temp);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "from an earlier import");
        } else {
            EXPECT_TRUE(std::filesystem::is_fifo(temp));
        }
        // Both sides are true or false: the note must be there when something was kept and missing
        // when the folder was empty.
        EXPECT_EQ(log.str().find("+ Kept the existing file " + temp) != std::string::npos, c.before != nullptr)
            << log.str();
        // No temporary file is left behind.
        QStringList names = QDir(QString::fromStdString(data))
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        // Exactly these two names, in all three cases. QDir::System is among the filters because a
        // FIFO is listed only with it.
        EXPECT_EQ(names, QStringList({"x", "x.temp"}));
    }
}

} // namespace SceneDumpImportTestCases

namespace SceneDumpImportTestCases {

// A data folder that came unpacked or cloned keeps its links: an entry is
// written only where its path, followed through them part by part, stays
// inside the folder. The archive holds one entry, "Textures/evil.txt".
TEST_F(SceneDumpImportTest, AZippedDataFolderIsNeverWrittenThroughALinkLeadingOutOfIt) {
    // The folder outside the data folder to which most of the links lead. It must be empty after
    // every case.
    const std::string elsewhere = folder.path().toStdString() + "/elsewhere";
    const std::string archive = std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/scene-dump-link-escape.zip";
    // A null `target` stands for the absolute path of `elsewhere`, known only at run time. Each
    // case sets either `refusedPart` or `written`, and that choice decides which checks are run.
    const struct {
        const char* why;
        const char* link;   // made inside the data folder
        const char* target; // what the link names
        const char* refusedPart;
        const char* written; // where the entry is, when not refused
    } cases[] = {
        {"a folder link out", "Textures", "../elsewhere", "Textures", nullptr},
        {"a link out by an absolute name", "Textures", nullptr, "Textures", nullptr},
        {"a dangling link", "Textures", "../nowhere/at/all", "Textures", nullptr},
        // The entry is written through a name of the unpacking's own.
        {"a link out named like a temporary file", "Textures/evil.txt.temp", "../../elsewhere/evil.txt", nullptr,
         "Textures/evil.txt"},
        {"a folder link inside", "Textures", "Inside", nullptr, "Inside/evil.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QDir(QString::fromStdString(data)).removeRecursively();
        QDir(QString::fromStdString(elsewhere)).removeRecursively();
        // Made before the links, so that those leading here point to a real folder, where a write
        // would succeed if it were tried.
        QDir().mkpath(QString::fromStdString(elsewhere));
        QDir().mkpath(QString::fromStdString(data + "/Inside"));
        const std::filesystem::path link = data + "/" + c.link;
        // For "Textures/evil.txt.temp" this makes "Textures" a real folder with the link inside
        // it. For a plain "Textures" the parent is the data folder, which exists already.
        std::filesystem::create_directories(link.parent_path());
        // A relative target is followed from the folder the link is in: "../elsewhere" in the data
        // folder leads to `elsewhere` beside it, and from "Textures" it takes one more step up.
        std::filesystem::create_symlink(c.target ? std::filesystem::path(c.target) : std::filesystem::path(elsewhere),
                                        link);
        std::filesystem::remove(data + ".zip");
        std::filesystem::copy_file(archive, data + ".zip");
        std::string errors;
        // The result is kept and not asserted at once, because it is only fixed for the refused
        // cases.
        const bool imported = import(kZippedScene, errors);
        // Checked for refused and accepted cases alike, and before them, since this is the rule
        // the test is for.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << errors;
        if (c.refusedPart) {
            EXPECT_FALSE(imported);
            // The message gives both the archive's entry and the part of its path that is the
            // link, so the user can find it in the folder.
            EXPECT_NE(errors.find("Refused the file name \"Textures/evil.txt\": \"" + std::string(c.refusedPart) +
                                  "\" in \"" + data + "\" is a link that leads out of the data folder."),
                      std::string::npos)
                << errors;
            EXPECT_TRUE(project()->externalAssetsFilePaths().empty());
        } else {
            // The scene's own files are not in this archive; the entry is.
            std::ifstream written(data + "/" + c.written);
            // Read through the path where the file must really be. For the folder link this is
            // "Inside/evil.txt", its target.
            EXPECT_TRUE(written.good()) << errors;
            // The link has been followed or passed by, but not replaced by a file or folder of the
            // archive.
            EXPECT_TRUE(std::filesystem::is_symlink(link));
        }
    }
}

} // namespace SceneDumpImportTestCases
