// The scene dump import on dumps written here: what each kind of entity
// becomes, the defaults of absent keys, the parent links, the names that
// must stay inside the data folder, and dumps that do not read, which leave
// the stage and project as they were.

#include "UI/Workspaces/SceneDumpImport.h"

#include "../PanelProjectFixture.h"
#include "../TestFileAccessUtils.h"
#include "UI/Workspaces/QWorkspaceFileMenu.h"
#include "Core/AssetsDirectory.h"
#include "Core/Log.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class SceneDumpImportTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(1);
        ASSERT_FALSE(HasFatalFailure());
        std::string errors;
        panel = manager()->loadPanel(uuid(0), true, true, errors);
        ASSERT_TRUE(panel && panel->stage(true)) << errors;
        panel->setChangedSinceSave(false);
        project()->setChangedSinceSave(false);
        previousLog = out;
        out = &log;
        dump = folder.path().toStdString() + "/scene.any";
        data = folder.path().toStdString() + "/scene";
        QDir().mkpath(QString::fromStdString(data));
    }
    void TearDown() override {
        out = previousLog;
        PanelProjectFixture::TearDown();
    }
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    Stage& stage() { return *panel->stage(); }
    bool import(const std::string& text, std::string& errors) {
        write(dump, text);
        return SceneDumpImport::importInto(*project(), *panel, stage(), dump, errors);
    }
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
    EXPECT_EQ(stage().materialCount(), materials + 1);
    const std::shared_ptr<StageMaterial> decal = stage().stageMaterial(std::string("defaultDecal"));
    ASSERT_TRUE(decal);
    EXPECT_EQ(decal->label(), "Default Decal Material");
    EXPECT_EQ(stage().stageEntries().size(), entries);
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
    EXPECT_EQ(plain->lightType, 0);
    EXPECT_FLOAT_EQ(spot->lightAngle, 1.0f);
    EXPECT_FLOAT_EQ(plain->lightAngle, 2.0f);
    EXPECT_TRUE(spot->lightActive);
    EXPECT_FALSE(plain->lightActive);
    EXPECT_EQ(spot->lightColor.g, 0.0f);
    EXPECT_FLOAT_EQ(spot->lightAttenuation.y, 0.5f);
    EXPECT_FLOAT_EQ(plain->lightAttenuation.x, 0.01f);
    // Without shadows the dump's shadow settings are not taken.
    EXPECT_FALSE(spot->lightShadow);
    EXPECT_EQ(spot->lightShadowResolution, StageEntryLight("x").lightShadowResolution);
    EXPECT_EQ(spot->lightShadowNearClip, StageEntryLight("x").lightShadowNearClip);
    EXPECT_TRUE(plain->lightShadow);
    EXPECT_EQ(plain->lightShadowResolution, 2048);
    EXPECT_FLOAT_EQ(plain->lightShadowFarClip, -1000.0f);

    auto sticker = std::dynamic_pointer_cast<StageEntryDecal>(entry("sticker"));
    ASSERT_TRUE(sticker);
    EXPECT_EQ(sticker->scale().x, 0.0f);
    EXPECT_EQ(sticker->scale().z, 0.0f);
    EXPECT_TRUE(sticker->visibility());
    EXPECT_EQ(sticker->decalUvOffsetStart().x, 0.5f);
    EXPECT_EQ(sticker->decalUvOffsetEnd().y, 1.0f);
    EXPECT_EQ(sticker->decalMaterial, "defaultDecal");
    ASSERT_TRUE(entry("group"));
    EXPECT_EQ(entry("group")->translation().y, 2.0f);
    EXPECT_FALSE(entry("other"));
}

TEST_F(SceneDumpImportTest, ParentsAreLinkedAndASelfParentStaysAtTheTop) {
    std::string errors;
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
    EXPECT_EQ(entry("C")->parent(), stage().root());
    EXPECT_EQ(entry("D")->parent(), stage().root());
    EXPECT_NE(log.str().find("Parent entry: B -> A"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("Parent entry: ISSUE " + entry("C")->uuid()), std::string::npos) << log.str();
}

TEST_F(SceneDumpImportTest, MaterialsModelsAndTheirFilesStayInsideTheDataFolder) {
    write(data + "/red.any", "UniversalMaterial::Specification { lambertian = Color3(1, 0, 0), specularAmount = 0.25,\n"
                             "  lambertianFilename = \"wood.png\", normalMapFilename = \"/etc/passwd\",\n"
                             "  glossyFilename = \"../outside.png\", normalAmount = 0.5 }");
    write(data + "/wood.png", "not read here");
    write(data + "/box.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::string errors;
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
    const std::string libraryId = project()->externalAssetsFilePaths().back()->uuid;
    EXPECT_EQ(red->diffuseColor().g, 0.0f);
    EXPECT_FLOAT_EQ(red->specularAmount(), 0.25f);
    EXPECT_FLOAT_EQ(red->normalAmount(), 0.5f);
    EXPECT_EQ(red->diffuseLibrary(), libraryId);
    EXPECT_EQ(red->diffuseFilename(), "wood.png");
    EXPECT_TRUE(red->normalFilename().empty());
    EXPECT_TRUE(red->specularFilename().empty());
    auto box = std::dynamic_pointer_cast<StageEntryModel>(entry("box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->referenceLibrary, libraryId);
    EXPECT_EQ(box->referenceFilename, "box.obj");
    EXPECT_EQ(box->loadedReferencePath(), data + "/box.obj");
    EXPECT_EQ(box->material, red->uuid());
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
        SCOPED_TRACE(c.text);
        const int materials = stage().materialCount();
        const size_t entries = stage().stageEntries().size();
        std::string errors;
        EXPECT_FALSE(import(c.text, errors));
        EXPECT_EQ(errors.rfind("Scene dump failed to load:\n", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.where), std::string::npos) << errors;
        EXPECT_EQ(stage().materialCount(), materials);
        EXPECT_EQ(stage().stageEntries().size(), entries);
        EXPECT_TRUE(project()->externalAssetsFilePaths().empty());
        EXPECT_FALSE(panel->changedSinceSave());
    }
    std::string errors;
    EXPECT_FALSE(SceneDumpImport::importInto(*project(), *panel, stage(), data + "/vanished.any", errors));
    EXPECT_NE(log.str().find("File Don't exist " + data + "/vanished.any"), std::string::npos);
}

// The File menu's entry imports the chosen dump into the current panel's
// stage and shows why a dump that does not read was refused.
TEST_F(SceneDumpImportTest, TheFileMenuEntryImportsTheChosenDump) {
    auto access = std::make_shared<TestFileAccessUtils>();
    g_customApplication->setFileAccess(access);
    workspace.setPanel(panel, false, false, false, false);
    ASSERT_EQ(workspace.panel(), panel);
    QWorkspaceFileMenu menu(nullptr, &workspace);
    write(dump, "Scene { entities = { n = Entity { sceneLabel = \"imported\" } } }");
    access->answers = {dump};
    menu.setFileImportLumbrelSceneAction();
    EXPECT_TRUE(entry("imported"));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    write(dump, "Scene { entities = ( }");
    access->answers = {dump};
    menu.setFileImportLumbrelSceneAction();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString().rfind("Scene dump failed to load:\n" + dump + ":1: ", 0), 0u)
        << boxes[0].text.toStdString();
    // Nothing chosen: nothing happens.
    menu.setFileImportLumbrelSceneAction();
    EXPECT_EQ(boxes.size(), 1u);
    g_customApplication->setFileAccess(nullptr);
}

} // namespace
