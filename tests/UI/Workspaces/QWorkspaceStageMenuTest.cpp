// The Stage menu on the real bar: its entries, the enabling rules by mode
// and selection, the checks each entry makes before it runs its command,
// the duplicate key shared with the Project menu, and the Alembic export
// with and without an exporter.

#include "UI/Workspaces/QWorkspaceStageMenu.h"

#include "MenuTestSupport.h"

#include "../TestFileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/Export/ModelExportBase.h"
#include "Commands/Command.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"
#include "UI/QExportProgressBarThread.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceCanvasMenu.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QSettings>

#include <deque>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace QWorkspaceStageMenuTestCases {

namespace {

// Records what the menu hands to the Alembic exporter.
class RecordingExporter : public ModelExportBase {
public:
    void save(const std::string& path, const std::vector<std::shared_ptr<StageEntry>>& entries,
              const ModelExportBaseSettings& settings) override {
        paths.push_back(path);
        saved = entries;
        if (auto* alembic = dynamic_cast<const ModelAlembicExportSettings*>(&settings))
            record = *alembic;
        else
            record.archiveType = -1;
    }
    std::vector<std::string> paths;
    std::vector<std::shared_ptr<StageEntry>> saved;
    ModelAlembicExportSettings record;
};

// Puts the development preference back even when a test leaves early.
struct DevelopmentFeatures {
    explicit DevelopmentFeatures(bool on) : prefs(g_customApplication->preferences()) {
        before = prefs->showDevelopmentFeatures();
        prefs->setShowDevelopmentFeatures(on);
    }
    ~DevelopmentFeatures() { prefs->setShowDevelopmentFeatures(before); }
    ApplicationPreferences* prefs;
    bool before = false;
};

using menutest::UsageCapture;

class QWorkspaceStageMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        QSettings().remove(QWorkspaceStageMenu::kAlembicFolderKey);
        ASSERT_TRUE(newProject());
        Project* project = g_customApplication->project();
        auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager());
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->newPanel(project->panel(size_t(0)), PanelIncrementPanel, false, false, true));
        panel = project->panel(size_t(0));
        workspace.setPanel(panel, false, false, false, false);
        ASSERT_EQ(workspace.panel(), panel);
        stage = panel->stage(true);
        ASSERT_NE(stage, nullptr);
        setMode(ViewportModeStage);
        workspace.undoQueue().clear();
    }
    void TearDown() override {
        g_customApplication->setModelAlembicExport(nullptr);
        g_customApplication->setFileAccess(nullptr);
        QSettings().remove(QWorkspaceStageMenu::kAlembicFolderKey);
    }
    QWorkspaceStageMenu* menu() { return bar()->stageMenu(); }
    void setMode(ViewportMode mode) {
        workspace.setViewportMode(mode);
        bar()->setViewportMode(mode);
    }
    // Triggers an entry as the closed menu's key or a click after it closed.
    void run(QAction* action) {
        menu()->updateMenuHide();
        action->trigger();
    }
    std::string newestLabel() {
        std::string label;
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }
    template <class T>
    std::shared_ptr<T> add(const std::string& label) {
        auto entry = std::make_shared<T>(label);
        stage->addEntryToRoot(entry);
        return entry;
    }
    std::shared_ptr<TestFileAccessUtils> installFileAccess() {
        auto access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(access);
        return access;
    }

    std::shared_ptr<Panel> panel;
    Stage* stage = nullptr;
};

std::vector<QString> texts(QMenu* menu) {
    std::vector<QString> out;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            out.push_back(action->text());
    return out;
}

} // namespace

TEST(QWorkspaceStageMenuBuildTest, DevelopmentEntriesExistOnlyWithTheDevelopmentPreference) {
    for (bool development : {false, true}) {
        SCOPED_TRACE(development ? "development" : "release");
        DevelopmentFeatures features(development);
        menutest::MenuFixture fixture;
        QWorkspaceStageMenu* stageMenu = fixture.bar()->stageMenu();
        ASSERT_NE(stageMenu, nullptr);
        // Seventh on the bar, after the Canvas menu.
        EXPECT_EQ(fixture.bar()->actions().value(6), stageMenu->menuAction());
        EXPECT_EQ(fixture.bar()->actions().value(5), fixture.bar()->canvasMenu()->menuAction());
        EXPECT_EQ(stageMenu->title(), "&Stage");
        EXPECT_TRUE(stageMenu->isTearOffEnabled());
        EXPECT_FALSE(stageMenu->isEnabled());
        const std::vector<QString> lights =
            development ? std::vector<QString>{"New Spotlight", "New Point Light", "New Directional Light"}
                        : std::vector<QString>{"New Spotlight", "New Directional Light"};
        EXPECT_EQ(texts(stageMenu->lightsMenu()), lights);
        EXPECT_EQ(stageMenu->decalsMenu() != nullptr, development);
        EXPECT_EQ(menutest::find(stageMenu, "Decals/New Decal") != nullptr, development);
        if (development) {
            // Never enabled, whatever the refresh.
            fixture.workspace.setViewportMode(ViewportModeStage);
            fixture.bar()->setViewportMode(ViewportModeStage);
            stageMenu->updateMenuShow();
            stageMenu->updateMenuHide();
            EXPECT_FALSE(stageMenu->newPointLightAction()->isEnabled());
        }
    }
}

TEST(QWorkspaceStageMenuBuildTest, EntriesEnableByModeSelectionAndMaterial) {
    DevelopmentFeatures features(true);
    menutest::MenuFixture dev;
    ASSERT_TRUE(dev.newProject());
    std::shared_ptr<Panel> devPanel = dev.workspace.panel();
    ASSERT_NE(devPanel, nullptr);
    Stage* devStage = devPanel->stage(true);
    ASSERT_NE(devStage, nullptr);
    QWorkspaceStageMenu* m = dev.bar()->stageMenu();
    auto light = std::make_shared<StageEntryLight>("Lamp");
    auto model = std::make_shared<StageEntryModel>("Chair");
    devStage->addEntryToRoot(light);
    devStage->addEntryToRoot(model);
    auto red = std::make_shared<StageMaterial>("Red");
    devStage->addStageMaterial(red);

    std::vector<std::pair<QString, QAction*>> all;
    menutest::collect(m, QString(), all);
    struct Case {
        const char* name;
        ViewportMode mode;
        std::deque<std::string> selection;
        std::string material;
        std::set<QString> enabled;
    };
    const std::set<QString> always = {"Tween Object...", "Track Object...", "Materials/", "Nulls/", "Lights/",
                                      "Decals/", "Materials/New Material"};
    const std::set<QString> selection = {"Centre Model Pivot", "Reset Model Transform", "Duplicate Objects",
                                         "Group Objects", "Ungroup Objects", "Export Selected/",
                                         "Export Selected/'ABC' Alembic File..."};
    auto with = [&](std::set<QString> set, std::initializer_list<QString> more) {
        set.insert(more);
        return set;
    };
    std::set<QString> lastEntry = always;
    lastEntry.insert(selection.begin(), selection.end());
    const Case cases[] = {
        {"canvas", ViewportModeCanvas, {model->uuid()}, red->uuid(), {}},
        {"stage, nothing selected", ViewportModeStage, {}, "", always},
        {"stage, light then model, material",
         ViewportModeStage,
         {light->uuid(), model->uuid()},
         red->uuid(),
         with(lastEntry,
              {"Materials/Delete Selected Material", "Materials/Assign Selected Material to Selected Models",
               "Materials/Select Material from Selected Model"})},
        // The rules look at the entry selected last.
        {"stage, model then light, material",
         ViewportModeStage,
         {model->uuid(), light->uuid()},
         red->uuid(),
         with(lastEntry, {"Materials/Delete Selected Material"})},
        {"stage, unknown uuid", ViewportModeStage, {"{no-such-entry}"}, "", always},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev.workspace.setViewportMode(c.mode);
        dev.bar()->setViewportMode(c.mode);
        devStage->stageEntriesSelected() = c.selection;
        devStage->setStageMaterialSelected(c.material);
        m->updateMenuShow();
        EXPECT_TRUE(m->isEnabled());
        for (const auto& [path, action] : all) {
            // Inside the sub-menus the entries follow their sub-menu.
            if (path.startsWith("Nulls/") && path != "Nulls/")
                continue;
            if ((path.startsWith("Lights/") && path != "Lights/") || (path.startsWith("Decals/") && path != "Decals/"))
                continue;
            EXPECT_EQ(action->isEnabled(), c.enabled.count(path) == 1) << path.toStdString();
        }
        // Closed, every entry is live in stage mode and none outside it.
        m->updateMenuHide();
        for (QAction* action : {m->centerPivotAction(), m->assignMaterialAction(), m->duplicateAction(),
                                m->decalsMenu()->menuAction(), m->exportAlembicAction()})
            EXPECT_EQ(action->isEnabled(), c.mode == ViewportModeStage) << action->text().toStdString();
    }
}

TEST_F(QWorkspaceStageMenuTest, EachEntryRunsItsCommandAndRecordsItsEvent) {
    UsageCapture usage;
    auto a = add<StageEntryNull>("A");
    auto b = add<StageEntryNull>("B");
    struct Row {
        QAction* action;
        const char* label;
        const char* event;
    };
    const Row rows[] = {
        {menu()->centerPivotAction(), "Center Object Pivot", "{StageObject=CenterPivot}"},
        {menu()->groupAction(), "Group Stage objects", "{StageObject=Group}"},
        {menu()->ungroupAction(), "Ungroup Stage objects", "{StageObject=Ungroup}"},
        {menu()->newMaterialAction(), "New Stage Material", "{StageObjectAdd=Material}"},
        {menu()->newGroupAction(), "New Stage Group", "{StageObjectAdd=Group}"},
        {menu()->newLocatorAction(), "New Stage Locator", "{StageObjectAdd=Locator}"},
        {menu()->newSpotLightAction(), "New Stage Light", "{StageObjectAdd=LightSpot}"},
        {menu()->newDirectionalLightAction(), "New Stage Light", "{StageObjectAdd=LightDirectional}"},
        {menu()->duplicateAction(), "Duplicate Stage objects", "{StageObject=Duplicate}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        stage->stageEntriesSelected() = {a->uuid(), b->uuid()};
        const size_t steps = workspace.undoQueue().size();
        usage.take();
        run(row.action);
        ASSERT_EQ(workspace.undoQueue().size(), steps + 1);
        EXPECT_EQ(newestLabel(), row.label);
        EXPECT_EQ(usage.take(), std::string("Usage event: MenuStage ") + row.event + " x1\n");
    }
    // The creating commands made their labels unique.
    size_t locators = 0;
    run(menu()->newLocatorAction());
    usage.take();
    for (const auto& [uuid, entry] : stage->stageEntries())
        if (entry && entry->label().rfind("Untitled Locator", 0) == 0)
            ++locators;
    EXPECT_EQ(locators, 2u);
    std::set<std::string> labels;
    for (const auto& [uuid, entry] : stage->stageEntries())
        if (entry && entry->label().rfind("Untitled Locator", 0) == 0)
            labels.insert(entry->label());
    EXPECT_EQ(labels.size(), 2u);

    // Centre pivot with nothing selected runs nothing and records nothing.
    stage->stageEntriesSelected().clear();
    const size_t steps = workspace.undoQueue().size();
    run(menu()->centerPivotAction());
    EXPECT_EQ(workspace.undoQueue().size(), steps);
    EXPECT_EQ(usage.take(), "");
}

TEST_F(QWorkspaceStageMenuTest, ResetTransformResetsTheEntrySelectedFirst) {
    auto first = add<StageEntryNull>("First");
    auto second = add<StageEntryNull>("Second");
    auto third = add<StageEntryNull>("Third");
    for (const auto& entry : {first, second, third})
        entry->setTranslation(G3D::Vector3(1, 2, 3));
    stage->stageEntriesSelected() = {first->uuid(), second->uuid(), third->uuid()};
    run(menu()->resetTransformAction());
    EXPECT_EQ(newestLabel(), "Reset Transform");
    EXPECT_EQ(first->translation(), G3D::Vector3(0, 0, 0));
    EXPECT_EQ(second->translation(), G3D::Vector3(1, 2, 3));
    EXPECT_EQ(third->translation(), G3D::Vector3(1, 2, 3));

    // A first uuid that names nothing: no step.
    stage->stageEntriesSelected() = {"{gone}", second->uuid()};
    const size_t steps = workspace.undoQueue().size();
    run(menu()->resetTransformAction());
    EXPECT_EQ(workspace.undoQueue().size(), steps);
    EXPECT_EQ(second->translation(), G3D::Vector3(1, 2, 3));
}

TEST_F(QWorkspaceStageMenuTest, TweenAndTrackCountTheSelectedPanelsFirst) {
    UsageCapture usage;
    Project* project = g_customApplication->project();
    ASSERT_EQ(project->panelCount(), 2u);
    // The dialog is answered Cancel: nothing is tracked.
    std::vector<QString> dialogs;
    menu()->setDialogRunner([&dialogs](QDialog& dialog) {
        dialogs.push_back(dialog.windowTitle());
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));
        return int(QDialog::Rejected);
    });
    struct Row {
        QAction* action;
        size_t panels;
        const char* box;
        const char* event;
        const char* dialog;
    };
    const Row rows[] = {
        {menu()->tweenAction(), 2, "At least three Panels are required to be selected.", "", nullptr},
        {menu()->trackAction(), 1, "At least two Panels are required to be selected.", "", nullptr},
        {menu()->trackAction(), 2, nullptr, "Usage event: MenuStage {StageObject=Track} x1\n", "Quarvel: Track Object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action->text().toStdString() + " " + std::to_string(row.panels));
        project->currentSelectedPanelsUuids().clear();
        for (size_t i = 0; i < row.panels; ++i)
            project->currentSelectedPanelsUuids()[project->panel(i)->uuid()] = true;
        workspace.boxes.clear();
        dialogs.clear();
        usage.take();
        run(row.action);
        EXPECT_EQ(dialogs, row.dialog ? std::vector<QString>{row.dialog} : std::vector<QString>{});
        if (row.box) {
            ASSERT_EQ(workspace.boxes.size(), 1u);
            EXPECT_EQ(workspace.boxes[0].title, "Error");
            EXPECT_EQ(workspace.boxes[0].text, row.box);
            EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Critical);
        } else {
            EXPECT_TRUE(workspace.boxes.empty());
        }
        EXPECT_EQ(usage.take(), row.event);
    }
    // Outside stage mode neither asks anything.
    setMode(ViewportModeCanvas);
    workspace.boxes.clear();
    project->currentSelectedPanelsUuids().clear();
    run(menu()->tweenAction());
    EXPECT_TRUE(workspace.boxes.empty());
}

TEST_F(QWorkspaceStageMenuTest, MaterialEntriesKeepTheDefaultMaterialAndAssignModelsOnly) {
    UsageCapture usage;
    auto red = std::make_shared<StageMaterial>("Red");
    stage->addStageMaterial(red);
    auto light = add<StageEntryLight>("Lamp");
    auto model = add<StageEntryModel>("Chair");
    ASSERT_EQ(model->material, Stage::defaultMaterialUuid);

    // The built-in material is never deleted.
    stage->setStageMaterialSelected(Stage::defaultMaterialUuid);
    run(menu()->deleteMaterialAction());
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_NE(stage->stageMaterial(Stage::defaultMaterialUuid), nullptr);
    EXPECT_EQ(usage.take(), "");

    stage->setStageMaterialSelected(red->uuid());
    stage->stageEntriesSelected() = {light->uuid(), model->uuid()};
    run(menu()->assignMaterialAction());
    EXPECT_EQ(newestLabel(), "Assign Stage Material");
    EXPECT_EQ(model->material, red->uuid());
    EXPECT_EQ(usage.take(), "Usage event: MenuStage {StageMaterial=AssignSelected} x1\n");

    // Picking the model's material selects it.
    stage->setStageMaterialSelected("");
    stage->stageEntriesSelected() = {model->uuid()};
    run(menu()->selectMaterialAction());
    EXPECT_EQ(stage->stageMaterialSelected(), red->uuid());

    stage->setStageMaterialSelected(red->uuid());
    run(menu()->deleteMaterialAction());
    EXPECT_EQ(newestLabel(), "Delete Stage Material");
    EXPECT_EQ(stage->stageMaterial(red->uuid()), nullptr);
}

TEST_F(QWorkspaceStageMenuTest, TheDuplicateKeyBelongsToTheStageOnlyInStageMode) {
    QAction* objects = menu()->duplicateAction();
    QAction* panels = bar()->projectMenu()->duplicatePanelAction(PanelIncrementPanel);
    const QKeySequence keys(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    for (ViewportMode mode : {ViewportModeStage, ViewportModeCanvas, ViewportModeNone, ViewportModeStage}) {
        SCOPED_TRACE(int(mode));
        setMode(mode);
        const bool stageMode = mode == ViewportModeStage;
        EXPECT_EQ(objects->shortcut(), stageMode ? keys : QKeySequence());
        EXPECT_EQ(panels->shortcut(), stageMode ? QKeySequence() : keys);
    }
    // The bar's key walk finds the stage's entry in stage mode.
    bar()->refreshEnabled();
    auto chair = add<StageEntryNull>("Chair");
    stage->stageEntriesSelected() = {chair->uuid()};
    const size_t before = stage->stageEntries().size();
    EXPECT_TRUE(bar()->triggerShortcut(keys));
    EXPECT_EQ(stage->stageEntries().size(), before + 1);
    EXPECT_EQ(newestLabel(), "Duplicate Stage objects");
}

TEST_F(QWorkspaceStageMenuTest, AlembicExportChecksTheSelectionAndTheExporterBeforeAskingForAFile) {
    UsageCapture usage;
    auto access = installFileAccess();
    auto chair = add<StageEntryModel>("Chair");
    auto lamp = add<StageEntryLight>("Lamp");
    QSettings().setValue(QWorkspaceStageMenu::kAlembicFolderKey, QString::fromStdString(folder.path().toStdString()));

    // Uuids that name nothing (a camera is not looked up either).
    stage->stageEntriesSelected() = {"{gone}", stage->panelCamera()->uuid()};
    run(menu()->exportAlembicAction());
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].title, "Error");
    EXPECT_EQ(workspace.boxes[0].text, "No Valid Stage Entry selected.\n");
    EXPECT_TRUE(access->requests.empty());

    // No exporter on this build: said before any file is asked for.
    workspace.boxes.clear();
    g_customApplication->setModelAlembicExport(nullptr);
    stage->stageEntriesSelected() = {lamp->uuid(), "{gone}", chair->uuid()};
    if (!g_customApplication->modelAlembicExport()) {
        run(menu()->exportAlembicAction());
        ASSERT_EQ(workspace.boxes.size(), 1u);
        EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(workspace.boxes[0].title, "Error");
        EXPECT_EQ(workspace.boxes[0].text, "The Alembic export plug-in (libQuarvelPluginAlembic.so) is not installed.");
        EXPECT_TRUE(access->requests.empty());
    }

    auto exporter = std::make_shared<RecordingExporter>();
    g_customApplication->setModelAlembicExport(exporter);
    workspace.boxes.clear();
    // Cancelled: nothing exported, the folder kept.
    run(menu()->exportAlembicAction());
    ASSERT_EQ(access->requests.size(), 1u);
    EXPECT_EQ(access->requests[0].kind, "saveFile");
    EXPECT_EQ(access->requests[0].startPath, folder.path().toStdString());
    EXPECT_EQ(access->requests[0].message, "Save Alembic Cache File:");
    EXPECT_TRUE(exporter->paths.empty());
    EXPECT_EQ(QSettings().value(QWorkspaceStageMenu::kAlembicFolderKey).toString(), folder.path());

    const std::string path = folder.path().toStdString() + "/shots/scene.abc";
    access->answers.push_back(path);
    run(menu()->exportAlembicAction());
    ASSERT_EQ(exporter->paths, std::vector<std::string>{path});
    ASSERT_EQ(exporter->saved.size(), 2u);
    EXPECT_EQ(exporter->saved[0], lamp);
    EXPECT_EQ(exporter->saved[1], chair);
    EXPECT_EQ(exporter->record.archiveType, 1);
    EXPECT_FALSE(exporter->record.exportPanelCamera);
    EXPECT_TRUE(exporter->record.exportStageObjects);
    EXPECT_FALSE(exporter->record.visibilityAsZeroScale);
    EXPECT_EQ(QSettings().value(QWorkspaceStageMenu::kAlembicFolderKey).toString(), folder.path() + "/shots/");
    EXPECT_TRUE(workspace.boxes.empty());
    // The export records no event.
    EXPECT_EQ(usage.take().find("MenuStage"), std::string::npos);
}

} // namespace QWorkspaceStageMenuTestCases
