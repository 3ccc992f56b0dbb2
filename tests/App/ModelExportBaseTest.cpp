/*
 * Checks that preloading a panel loads the models its stage refers to, leaves alone those already
 * loaded, and passes over references that cannot be resolved inside their library. The exporter is
 * given only the panel and finds the project through the application's panel manager, so that
 * manager must be installed before the call. Without one, preloading has no effect.
 */
#include "App/Export/ModelExportBase.h"

#include "Base/MacUtils.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/TestPanelManager.h"
#include "tests/Support/TestWorkspaceBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace ModelExportBaseTestCases {

namespace {

// Only names the model by library and file; nothing is loaded until a preload asks for it.
std::shared_ptr<StageEntryModel> modelEntry(const char* label, const char* library, const char* file)
{
    auto model = std::make_shared<StageEntryModel>(label);
    model->referenceLibrary = library;
    model->referenceFilename = file;
    return model;
}

} // namespace

// The shipped primitive library (the build's resource folder) provides the model.
TEST(ModelExportBaseTest, PreloadLoadsTheStageModelsThatAreNotLoaded)
{
    MacUtils::setResourcePathOverride(std::string());
    TestApplication app;
    TestWorkspaceBase workspace;
    app.setWorkspace(&workspace);
    Project project(64, 32);
    app.setProjectPanelManager(new TestPanelManager(&project), true);

    auto panel = std::make_shared<Panel>("1A", 64, 32, project.defaults());
    project.panels().push_back(panel);
    Stage* stage = panel->stage(true);
    ASSERT_NE(stage, nullptr);
    auto cube = modelEntry("Cube", "primitive", "Cube.obj");
    auto missing = modelEntry("Gone", "primitive", "Missing.obj");
    // This path climbs out of the library folder, so it must stay unloaded even where such a file
    // exists.
    auto escape = modelEntry("Escape", "primitive", "../../../etc/passwd");
    stage->addEntryToRoot(cube);
    stage->addEntryToRoot(missing);
    stage->addEntryToRoot(escape);

    ASSERT_FALSE(cube->referenceLoaded());
    ModelExportBase exporter;
    exporter.preloadModelReferences(panel);
    // One entry that loads and two that do not share the stage, so a failed entry must not stop
    // the others.
    EXPECT_TRUE(cube->referenceLoaded());
    EXPECT_FALSE(missing->referenceLoaded());
    EXPECT_FALSE(escape->referenceLoaded());

    // A second run leaves the loaded model as it is.
    const auto model = cube->articulatedModel();
    exporter.preloadModelReferences(panel);
    EXPECT_EQ(cube->articulatedModel(), model);

    // Entries go before the project that holds their models' cache.
    for (const auto& entry : {cube, missing, escape})
        entry->unloadReference(&project, false);
    // The project is declared after the application and is destroyed before it, so the manager
    // that points to the project is taken out first.
    app.setProjectPanelManager(nullptr, true);
}

// No panel manager is installed, so a cube that could otherwise be loaded stays unloaded although
// its panel is passed in. A null panel must be accepted as well.
TEST(ModelExportBaseTest, PreloadWithoutAProjectDoesNothing)
{
    TestApplication app;
    TestWorkspaceBase workspace;
    app.setWorkspace(&workspace);
    Project project(64, 32);
    auto panel = std::make_shared<Panel>("1A", 64, 32, project.defaults());
    auto cube = modelEntry("Cube", "primitive", "Cube.obj");
    panel->stage(true)->addEntryToRoot(cube);

    ModelExportBase exporter;
    exporter.preloadModelReferences(panel);
    exporter.preloadModelReferences(nullptr);
    EXPECT_FALSE(cube->referenceLoaded());
}

} // namespace ModelExportBaseTestCases
