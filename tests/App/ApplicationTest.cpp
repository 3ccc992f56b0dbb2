/*
 * Exercises the application object: its lifetime as the current instance, ownership of the
 * project's panel manager, the resets of swatches and brushes, and the resolving of asset paths.
 * Most tests run in a fixture that points the home and resource folders at a temporary folder, so
 * each test writes the resource files it needs. A second fixture builds on it and lays out four
 * asset libraries with links leading out of two of them. The reset tests run two rounds on the
 * same object, so entries left from an earlier state show up as a wrong count. The last test uses
 * the real resource folder to check the shipped data.
 */
#include "App/App/Application.h"

#include "App/App/PanelResolutionDefaults.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/MacUtils.h"
#include "Core/AssetsDirectory.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/BrushTextures.h"
#include "Core/ColorSwatch.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/StageEntryModel.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/TestPanelManager.h"
#include "tests/Support/TestWorkspaceBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ApplicationTestCases {

namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    // mkdtemp overwrites the six X's in the buffer it is given, so the pattern must be a writable
    // string. The pointer it returns is to that same buffer, and path copies the text before the
    // pattern goes away.
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quarvel-app-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // With an error code remove_all reports a failed removal instead of throwing, and an
        // exception leaving a destructor would end the process. It removes links themselves
        // without following them, so links between test folders do no harm.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

// Creates the missing parent folders first, because opening an output stream does not.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the function returns.
    std::ofstream(path) << text;
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty folder
// of its own.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", temp.path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp.path + "/.config").c_str(), 1);
        // The override is shared by the whole process. Tests put their resource files below this
        // folder before they ask for a reset.
        MacUtils::setResourcePathOverride(temp.path + "/Resources");
    }
    // Without this, later tests would look for resources in a folder that has been deleted.
    void TearDown() override { MacUtils::setResourcePathOverride(std::string()); }

    // As a member of the base class it is destroyed after the members of a derived fixture, so the
    // folder outlasts an application declared there.
    TempFolder temp;
};

} // namespace

// Uses no fixture, since it needs a moment when no application exists.
TEST(ApplicationInstanceTest, CurrentWorkspaceWithoutApplicationIsNull)
{
    // An application left alive by another test would make the two checks below meaningless, so
    // this one stops the test.
    ASSERT_EQ(Application::current(), nullptr);
    EXPECT_EQ(CurrentApp(), nullptr);
    EXPECT_EQ(CurrentWorkspace(), nullptr);
}

TEST(ApplicationInstanceTest, InstanceLivesFromConstructionToDestruction)
{
    // Declared outside the inner block so that it outlives the application that is given its
    // address.
    TestWorkspaceBase workspace;
    {
        TestApplication app;
        EXPECT_EQ(Application::current(), &app);
        EXPECT_EQ(CurrentApp(), &app);
        // An application without a workspace gives null, the same answer as no application at all.
        EXPECT_EQ(CurrentWorkspace(), nullptr);
        app.setWorkspace(&workspace);
        EXPECT_EQ(CurrentWorkspace(), &workspace);
    }
    EXPECT_EQ(Application::current(), nullptr);
    // The workspace object still exists here; the lookup goes through the application, so it ends
    // with it.
    EXPECT_EQ(CurrentWorkspace(), nullptr);
}

// The containers exist from the start, although they are empty, while the objects that belong to a
// project or come from loaded settings are null.
TEST_F(ApplicationTest, ConstructionLeavesTheDataEmptyButShared)
{
    TestApplication app;
    EXPECT_EQ(app.projectPanelManager(), nullptr);
    EXPECT_EQ(app.project(), nullptr);
    EXPECT_FALSE(app.canvasToolsSettings());
    EXPECT_FALSE(app.stageToolsSettings());
    EXPECT_FALSE(app.currentColorSwatch());
    EXPECT_FALSE(app.assetRoot());
    EXPECT_TRUE(app.assets().empty());
    EXPECT_TRUE(app.recentProjects().empty());
    ASSERT_TRUE(app.quickColorSwatches() && app.colorSwatches());
    // The quick list and the full list must be separate objects, or resetting one would change the
    // other.
    EXPECT_NE(app.quickColorSwatches(), app.colorSwatches());
    EXPECT_TRUE(app.quickColorSwatches()->empty());
    EXPECT_TRUE(app.colorSwatches()->empty());
    ASSERT_TRUE(app.quickBrushPresets() && app.brushPresets() && app.brushTextures());
    EXPECT_NE(app.quickBrushPresets(), app.brushPresets());
    // The two brush libraries are separate as well but use one texture store, so a texture loaded
    // for either is found by both.
    EXPECT_EQ(app.quickBrushPresets()->textures(), app.brushTextures());
    EXPECT_EQ(app.brushPresets()->textures(), app.brushTextures());
    // The resolution defaults are already usable after construction: 1920 by 1080 is found at
    // index 3.
    EXPECT_EQ(app.panelResolutionDefaults().defaultIdx(1920, 1080), 3);
}

// The second argument says whether the application deletes the manager being replaced. It never
// applies to the manager passed in, even when that is the one already set.
TEST_F(ApplicationTest, SetProjectPanelManagerDeletesOnlyAnotherOldManager)
{
    TestApplication app;
    Project project(1920, 1080);
    // The flags are declared before the managers that are given their addresses, and they tell
    // whether a manager has been destroyed.
    bool firstGone = false;
    bool secondGone = false;
    auto* first = new TestPanelManager(&project, &firstGone);
    app.setProjectPanelManager(first, true);
    EXPECT_EQ(app.projectPanelManager(), first);
    EXPECT_EQ(app.project(), &project);

    // The same manager again is kept.
    app.setProjectPanelManager(first, true);
    EXPECT_FALSE(firstGone);

    auto* second = new TestPanelManager(&project, &secondGone);
    app.setProjectPanelManager(second, false);
    EXPECT_FALSE(firstGone);
    // Replacing with false left the first manager to the caller, so it has to be deleted here.
    delete first;

    // Passing null with true deletes the current manager. The project is declared after the
    // application and is destroyed first, so the manager has to be gone before the test ends.
    app.setProjectPanelManager(nullptr, true);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(app.projectPanelManager(), nullptr);
    // The project is reached through the manager and so disappears with it; the Project object
    // itself is a local variable and lives on.
    EXPECT_EQ(app.project(), nullptr);
}

TEST_F(ApplicationTest, QuickSwatchesResetToTheBuiltInEightEveryTime)
{
    struct Row {
        const char* name;
        G3D::Color3 color;
    };
    const Row rows[] = {
        {"Black", {0, 0, 0}},           {"Dark Grey", {0.33f, 0.33f, 0.33f}}, {"Mid Grey", {0.5f, 0.5f, 0.5f}},
        {"Light Grey", {0.87f, 0.87f, 0.87f}}, {"White", {1, 1, 1}},          {"Light Blue", {0.59f, 0.66f, 0.86f}},
        {"Blue", {0.19f, 0.33f, 0.73f}}, {"Red", {1, 0.08f, 0.07f}},
    };
    TestApplication app;
    // Gives the first round something to remove: a reset that merely appended would end with nine
    // entries.
    app.quickColorSwatches()->push_back(std::make_shared<ColorSwatch>("Extra", G3D::Color3(0.1f, 0.1f, 0.1f)));
    std::shared_ptr<ColorSwatches> list = app.quickColorSwatches();
    // The second round starts from the built-in eight, so appending would give sixteen.
    for (int round = 0; round < 2; ++round) {
        app.resetQuickColorSwatches();
        // The list is refilled in place, so whoever holds a pointer to it sees the new content.
        EXPECT_EQ(app.quickColorSwatches(), list);
        // Stops the test on a wrong size, because the loop below indexes eight entries.
        ASSERT_EQ(list->size(), 8u) << round;
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ((*list)[i]->name(), rows[i].name);
            EXPECT_EQ((*list)[i]->color(), rows[i].color) << rows[i].name;
        }
    }
    // Each swatch gets an identifier of its own, not one shared by the whole set.
    EXPECT_NE((*list)[0]->uuid(), (*list)[1]->uuid());
}

TEST_F(ApplicationTest, QuickBrushesResetToTheBuiltInSixEveryTime)
{
    struct Row {
        const char* label;
        const char* abbreviation;
        float radius, flow, opacity, fallOff, spacing;
        bool flowByPressure, behind;
    };
    const Row rows[] = {
        {"Sketch 1 Brush", "SK1", 4, 0.6f, 0.85f, 0.4f, 0.2f, true, false},
        {"Sketch 2 Brush", "SK2", 6, 0.6f, 0.85f, 0.4f, 0.2f, true, false},
        {"Cleanup 1 Brush", "CL1", 5, 0.72f, 1, 0.3f, 0.2f, false, false},
        {"Cleanup 2 Brush", "CL2", 8, 0.97f, 1, 0.36f, 0.23f, false, false},
        {"Fill 1 Brush", "FL1", 15, 0.9f, 1, 0.15f, 0.1f, false, true},
        {"Fill 2 Brush", "FL2", 20, 0.9f, 1, 0.15f, 0.1f, false, true},
    };
    TestApplication app;
    // Taken once and used through both rounds, so the reset has to refill this library rather than
    // put a new one in its place.
    BrushPresets& presets = *app.quickBrushPresets();
    presets.append(std::make_shared<BrushPreset>("Extra"));
    for (int round = 0; round < 2; ++round) {
        app.resetQuickBrushPresets();
        // Entries at the root and brushes in the whole library are counted separately; both being
        // six means the built-in brushes all sit directly in the root and nothing else is left.
        ASSERT_EQ(presets.rootFolder()->sizeBrushPresetBase(), 6) << round;
        EXPECT_EQ(presets.brushes().size(), 6u) << round;
        EXPECT_EQ(presets.textures(), app.brushTextures());
        for (int i = 0; i < 6; ++i) {
            // A root entry is handed out by its base type, so the cast is needed to reach the
            // brush settings, and it fails for an entry of another kind.
            auto preset = std::dynamic_pointer_cast<BrushPreset>(presets.rootFolder()->getBrushPresetBase(i));
            ASSERT_TRUE(preset) << i;
            const Row& r = rows[i];
            EXPECT_EQ(preset->label(), r.label);
            EXPECT_EQ(preset->abbreviatedLabel(), r.abbreviation);
            EXPECT_FLOAT_EQ(preset->radius(), r.radius) << r.label;
            EXPECT_FLOAT_EQ(preset->flow(), r.flow) << r.label;
            EXPECT_FLOAT_EQ(preset->opacity(), r.opacity) << r.label;
            EXPECT_FLOAT_EQ(preset->fallOff(), r.fallOff) << r.label;
            EXPECT_FLOAT_EQ(preset->spacing(), r.spacing) << r.label;
            EXPECT_TRUE(preset->smoothing()) << r.label;
            EXPECT_EQ(preset->radiusDynamics(), BrushDynamicsPressure) << r.label;
            // Pressure drives the radius of all six brushes, but the flow of the two sketch
            // brushes only.
            EXPECT_EQ(preset->flowDynamics(), r.flowByPressure ? BrushDynamicsPressure : BrushDynamicsNone) << r.label;
            EXPECT_EQ(preset->behind(), r.behind) << r.label;
        }
    }
}

TEST_F(ApplicationTest, FullSwatchesReloadFromTheResourceFile)
{
    // The file is written with the list's own save, so reading it back in the reset covers both
    // directions of the format.
    ColorSwatches file;
    file.push_back(std::make_shared<ColorSwatch>("Sky", G3D::Color3(0.2f, 0.4f, 0.8f)));
    file.push_back(std::make_shared<ColorSwatch>("Grass", G3D::Color3(0.2f, 0.6f, 0.2f)));
    // The fixture names this folder but does not create it.
    fs::create_directories(temp.path + "/Resources");
    ASSERT_TRUE(file.save(temp.path + "/Resources/DefaultSwatches.aco"));

    TestApplication app;
    app.colorSwatches()->push_back(std::make_shared<ColorSwatch>("Extra", G3D::Color3(1, 1, 1)));
    for (int round = 0; round < 2; ++round) {
        app.resetColorSwatches();
        // Two entries in both rounds: the file's content replaces the list, first the extra swatch
        // and then the two loaded before.
        ASSERT_EQ(app.colorSwatches()->size(), 2u) << round;
        EXPECT_EQ((*app.colorSwatches())[0]->name(), "Sky");
        EXPECT_EQ((*app.colorSwatches())[1]->name(), "Grass");
    }
}

// A missing file is no reason to keep the old entries: the extra swatch is gone and the list stays
// usable.
TEST_F(ApplicationTest, FullSwatchesWithoutTheResourceFileComeOutEmpty)
{
    TestApplication app;
    app.colorSwatches()->push_back(std::make_shared<ColorSwatch>("Extra", G3D::Color3(1, 1, 1)));
    app.resetColorSwatches();
    EXPECT_TRUE(app.colorSwatches()->empty());
}

TEST_F(ApplicationTest, FullBrushesReloadFromTheResourceFileAndNeedSaving)
{
    // Declared outside the block because the identifier is needed after the library that produced
    // it is gone.
    std::string tipUuid;
    {
        // This library is destroyed at the end of the block, before the application exists, so the
        // texture found later can only have come from the file.
        BrushPresets file;
        // Four by four pixels with one channel make 16 bytes. The fill below runs from 0 to 15 *
        // 16 = 240, which still fits a byte.
        auto tip = std::make_shared<SimpleImage>(4, 4, 1);
        for (int i = 0; i < 16; ++i)
            tip->data[i] = static_cast<unsigned char>(i * 16);
        tipUuid = file.textures()->add(tip, "Tip", false);
        auto ink = std::make_shared<BrushPreset>("Ink");
        ink->setSampleTexture(tipUuid, tip);
        file.append(ink);
        file.append(std::make_shared<BrushPreset>("Wash"));
        fs::create_directories(temp.path + "/Resources");
        ASSERT_TRUE(file.save(temp.path + "/Resources/DefaultBrushPresets.zqb", true));
    }
    TestApplication app;
    // Kept across the resets to show that the library object stays the same while its content is
    // replaced.
    std::shared_ptr<BrushPresets> library = app.brushPresets();
    library->append(std::make_shared<BrushPreset>("Extra"));
    for (int round = 0; round < 2; ++round) {
        app.resetBrushPresets();
        EXPECT_EQ(app.brushPresets(), library);
        ASSERT_EQ(library->rootFolder()->sizeBrushPresetBase(), 2) << round;
        EXPECT_EQ(library->rootFolder()->getBrushPresetBase(0)->label(), "Ink");
        EXPECT_EQ(library->rootFolder()->getBrushPresetBase(1)->label(), "Wash");
        // A reset counts as a change, so code that saves when needed will write the reloaded
        // library.
        EXPECT_TRUE(library->needSave());
        // The file's tip lands in the store both libraries share.
        EXPECT_EQ(library->textures(), app.brushTextures());
        EXPECT_EQ(app.quickBrushPresets()->textures(), app.brushTextures());
        // Checked in both rounds, since loading the same file again must leave the texture
        // available under the same identifier.
        ASSERT_TRUE(app.brushTextures()->get(tipUuid)) << round;
        EXPECT_EQ(app.brushTextures()->get(tipUuid)->width, 4);
    }
}

TEST_F(ApplicationTest, AssetFoldersComeFromToolsAndPreferences)
{
    TestApplication app;
    // The path is an output that gets replaced, not extended, so the old text must not show in the
    // result.
    std::string path = "stale";
    app.primitiveAssetsFilePath(path);
    EXPECT_EQ(path, temp.path + "/Resources/Tools/PrimitiveAssetLibrary/");
    app.testPreferences().setDazLibraryDirectory("/srv/daz/");
    app.dazAssetsFilePath(path);
    EXPECT_EQ(path, "/srv/daz/");
}

namespace {

// Libraries laid out on disk: the primitive library in the tools folder, a
// project with its local assets, an external library, a DAZ library, and a
// folder outside all of them that a link inside the primitive library
// points at.
class AssetPathTest : public ApplicationTest {
protected:
    // The base set-up has to run first, because the primitive library is looked up below the
    // resource folder it sets.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        primitive = temp.path + "/Resources/Tools/PrimitiveAssetLibrary/";
        local = temp.path + "/Film/Assets/";
        // Has no closing slash, unlike the other three, so the tests see that the resolver adds
        // one.
        external = temp.path + "/Props";
        daz = temp.path + "/Daz/";
        writeFile(primitive + "Box.zqe", "box");
        writeFile(primitive + "Sphere.zqe", "sphere");
        writeFile(primitive + "Sphere.abc", "sphere");
        writeFile(local + "Tree.obj", "tree");
        writeFile(external + "/Rock.obj", "rock");
        writeFile(daz + "Figure.duf", "figure");
        writeFile(temp.path + "/Outside/secret.txt", "secret");
        // The link sits inside the library but leads out of it, so checking the text of a path is
        // not enough to notice the escape.
        fs::create_directory_symlink(temp.path + "/Outside", primitive + "escape");
        fs::create_directory_symlink(temp.path + "/Outside", local + "escape");

        auto dir = std::make_shared<AssetsDirectory>();
        // External libraries are looked up by this identifier, not by the label.
        dir->uuid = "{props}";
        dir->label = "Props";
        dir->path = external;
        project.externalAssetsFilePaths().push_back(dir);
        // The local library is the Assets folder beside this file: Film/Film.zqz gives
        // Film/Assets/. The file itself is never created, as its path alone is used.
        project.setCurrentFilePath(temp.path + "/Film/Film.zqz");
        app.setProjectPanelManager(new TestPanelManager(&project), true);
        app.testPreferences().setDazLibraryDirectory(daz);
    }
    void TearDown() override
    {
        // Deletes the manager while the project it was given still exists.
        app.setProjectPanelManager(nullptr, true);
        ApplicationTest::TearDown();
    }

    // Declared before the application, so it is destroyed after it.
    Project project{1920, 1080};
    // Constructed with the fixture object, before SetUp has changed the environment. Whatever a
    // test needs from temporary folders must be set on it afterwards, as SetUp does with the DAZ
    // directory.
    TestApplication app;
    std::string primitive, local, external, daz;
};

} // namespace

// Without a library the file name is taken as a complete path, and the folder the caller passed in
// is cleared instead of being put in front.
TEST_F(AssetPathTest, EmptyLibraryNamesTheFileByItsOwnPath)
{
    std::string libraryPath = "given/";
    std::string fullPath;
    EXPECT_TRUE(app.getAssetFilePath("", "/models/Car.obj", libraryPath, fullPath));
    EXPECT_EQ(libraryPath, "");
    EXPECT_EQ(fullPath, "/models/Car.obj");
}

TEST_F(AssetPathTest, LibrariesResolveInsideTheirFolders)
{
    struct Row {
        const char* library;
        const char* relative;
        std::string libraryPath;
        std::string fullPath;
    };
    // The caller gets both the library's folder and the full path. The external library is
    // registered as .../Props and comes back as .../Props/, so a relative name can be appended
    // directly.
    const Row rows[] = {
        {"local", "Tree.obj", local, local + "Tree.obj"},
        {"primitive", "Box.zqe", primitive, primitive + "Box.zqe"},
        {"daz", "Figure.duf", daz, daz + "Figure.duf"},
        {"{props}", "Rock.obj", external + "/", external + "/Rock.obj"},
        // Files that do not exist yet still resolve.
        {"{props}", "sub/New.obj", external + "/", external + "/sub/New.obj"},
    };
    for (const Row& r : rows) {
        std::string libraryPath;
        std::string fullPath;
        EXPECT_TRUE(app.getAssetFilePath(r.library, r.relative, libraryPath, fullPath)) << r.library;
        EXPECT_EQ(libraryPath, r.libraryPath) << r.library;
        EXPECT_EQ(fullPath, r.fullPath) << r.library;
    }
}

// The library path is an input as well as an output: for an unknown name it is the fallback
// folder, while a known library overwrites it.
TEST_F(AssetPathTest, LibraryNamesAreCaseSensitive)
{
    std::string libraryPath = "/given/";
    std::string fullPath;
    // "Local" is no library: the caller's folder stays and is used.
    EXPECT_TRUE(app.getAssetFilePath("Local", "Tree.obj", libraryPath, fullPath));
    EXPECT_EQ(libraryPath, "/given/");
    EXPECT_EQ(fullPath, "/given/Tree.obj");
}

// With neither a known library nor a fallback folder there is nothing to resolve against. The full
// path is emptied too, so a caller cannot go on with an old one.
TEST_F(AssetPathTest, UnknownLibraryWithoutAFolderIsRefused)
{
    std::string libraryPath;
    std::string fullPath = "stale";
    EXPECT_FALSE(app.getAssetFilePath("{missing}", "Rock.obj", libraryPath, fullPath));
    EXPECT_EQ(fullPath, "");
}

TEST_F(AssetPathTest, PrimitiveAlembicTwinIsPreferredOnlyWhenAskedAndPresent)
{
    struct Row {
        bool useAlembic;
        const char* relative;
        const char* file;
    };
    // Sphere.zqe becomes Sphere.abc because that file exists and the preference is on. Box has no
    // such twin, the third row has the preference off, and the fourth does not ask for a .zqe
    // file; all three keep the name they asked for.
    const Row rows[] = {
        {true, "Sphere.zqe", "Sphere.abc"},
        {true, "Box.zqe", "Box.zqe"},
        {false, "Sphere.zqe", "Sphere.zqe"},
        {true, "Sphere.obj", "Sphere.obj"},
    };
    for (const Row& r : rows) {
        // Changed between calls on the same application, so the preference has to be read at each
        // call.
        app.testPreferences().setAssetsUseAlembic(r.useAlembic);
        std::string libraryPath;
        std::string fullPath;
        EXPECT_TRUE(app.getAssetFilePath("primitive", r.relative, libraryPath, fullPath));
        EXPECT_EQ(fullPath, primitive + r.file) << r.relative << " alembic " << r.useAlembic;
    }
}

TEST_F(AssetPathTest, EveryEscapeFromALibraryIsRefused)
{
    const char* libraries[] = {"local", "primitive", "daz", "{props}"};
    // Covers climbing out at once, climbing out after a folder that cancels one step, naming the
    // parent itself, and absolute paths. From the DAZ and external folders "../Outside/secret.txt"
    // reaches a file that exists, so the refusal does not come from a missing file.
    const std::string escapes[] = {
        "../../etc/passwd",
        "../Outside/secret.txt",
        "sub/../../secret.txt",
        "..",
        "/etc/passwd",
        temp.path + "/Outside/secret.txt",
    };
    for (const char* library : libraries) {
        for (const std::string& relative : escapes) {
            std::string libraryPath;
            std::string fullPath = "stale";
            EXPECT_FALSE(app.getAssetFilePath(library, relative, libraryPath, fullPath))
                << library << " " << relative;
            EXPECT_EQ(fullPath, "") << library << " " << relative;
        }
    }
}

// The name holds no ".." and is not absolute, so the escape shows only once the link has been
// resolved.
TEST_F(AssetPathTest, LinksLeavingTheLibraryAreRefused)
{
    const char* libraries[] = {"local", "primitive"};
    for (const char* library : libraries) {
        std::string libraryPath;
        std::string fullPath = "stale";
        EXPECT_FALSE(app.getAssetFilePath(library, "escape/secret.txt", libraryPath, fullPath)) << library;
        EXPECT_EQ(fullPath, "") << library;
    }
}

TEST_F(AssetPathTest, LinksStayingInsideTheLibraryAreFollowed)
{
    // The link points back at the library that contains it, so its target is still inside.
    fs::create_directory_symlink(primitive, primitive + "again");
    std::string libraryPath;
    std::string fullPath;
    EXPECT_TRUE(app.getAssetFilePath("primitive", "again/Box.zqe", libraryPath, fullPath));
    // The result keeps the path as it was asked for, with the link's name in it, although the
    // check follows the link.
    EXPECT_EQ(fullPath, primitive + "again/Box.zqe");
}

TEST_F(AssetPathTest, LocalLibraryWithoutAProjectFolderIsRefused)
{
    std::string libraryPath;
    std::string fullPath = "stale";
    // A project without a file path has no folder, and so no Assets folder beside it.
    project.setCurrentFilePath("");
    EXPECT_FALSE(app.getAssetFilePath("local", "Tree.obj", libraryPath, fullPath));
    EXPECT_EQ(fullPath, "");

    // The second case has no project at all. TearDown clears the manager again, which is harmless
    // when it is already null.
    app.setProjectPanelManager(nullptr, true);
    // The first call emptied this, so it needs old text again to show that the second call empties
    // it as well.
    fullPath = "stale";
    EXPECT_FALSE(app.getAssetFilePath("local", "Tree.obj", libraryPath, fullPath));
    EXPECT_EQ(fullPath, "");
}

TEST(ApplicationResourcesTest, ShippedDefaultsLoad)
{
    // Drops any override, so the resets below read the real resource folder. This test uses no
    // fixture that would set one.
    MacUtils::setResourcePathOverride(std::string());
    TestApplication app;
    app.resetColorSwatches();
    ASSERT_EQ(app.colorSwatches()->size(), 24u);
    EXPECT_EQ(app.colorSwatches()->front()->name(), "Black");

    app.resetBrushPresets();
    // Three entries at the root but ten brushes in all: brushes inside folders count in the second
    // number and not in the first.
    EXPECT_EQ(app.brushPresets()->rootFolder()->sizeBrushPresetBase(), 3);
    EXPECT_EQ(app.brushPresets()->brushes().size(), 10u);

    std::string folder;
    app.primitiveAssetsFilePath(folder);
    for (const char* name : {"Cube", "Plane", "Sphere", "Cylinder", "Cone"}) {
        std::string errors;
        // The folder ends with a slash, so name and extension are simply appended. Reading reports
        // its problems through the string, which is printed with the name if a model fails.
        EXPECT_TRUE(StageEntryModel::readModelFile(folder + name + ".obj", folder, 1.0f, errors))
            << name << ": " << errors;
    }
}

} // namespace ApplicationTestCases
