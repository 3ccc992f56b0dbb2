// The workspace's layer operations (limit, stage layer question, rename and
// delete rules), the routing of change notifications to the views, tool
// switches, preview slots and the playback timing.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/ProjectPanelManager.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

namespace QWorkspaceWidgetOperationsTestCases {

namespace {

// A real project of 64 by 32 pixels at 25 frames per second is opened through a scripted dialog,
// and the layer operations are then run on its canvas. Each of those tests reads the outcome back
// from the canvas, the undo queue and the recorded message boxes, so a refusal shows as a box with
// the layer count unchanged. The project belongs to the global application object, which is why it
// is closed after each test. The later tests open no project: they record which view updates a
// notification causes, call the preview slots directly, and compute playback times from settings
// alone.
class WorkspaceOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The fields are looked up by object name, so these strings must match the names in the
        // dialog; findChild returns null for a name it does not find.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Layers");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(25.0);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.newProject());
        ASSERT_NE(workspace.canvas(), nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so there may be no project
        // to close here.
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
    }

    Canvas& canvas() { return *workspace.canvas(); }
    // Bitmap layers on top until the canvas counts total layers.
    void fillTo(int total) {
        // Counting starts from the layers the new project already has, so the argument is the
        // final total and not the number added. The fillers go straight to the canvas and leave no
        // undo steps, which later checks of the queue size rely on.
        for (int i = canvas().layerCount(); i < total; ++i)
            canvas().addLayer(std::make_shared<Layer>("Filler " + std::to_string(i)), std::string(), false, false);
        ASSERT_EQ(canvas().layerCount(), total);
    }
    std::string topLayerUuid() { return canvas().getLayers().front()->uuid(); }

    QTemporaryDir folder;
    // Members are built in this order and destroyed in reverse: the workspace takes a pointer to
    // the window, so the window has to come first and outlive it.
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
};

TEST_F(WorkspaceOperationsTest, EveryCreatingOperationIsRefusedAtTheLayerLimit) {
    // The literal is checked first because the fill count and the expected message text below are
    // both written for 128.
    ASSERT_EQ(QWorkspaceWidget::maxLayers(), 128);
    fillTo(128);
    // Without a selection, via cut and via copy end with no message, as
    // ViaCutWithoutSelectionDoesNothing shows. Quick mask mode is set so that these two also get
    // as far as the limit message.
    canvas().setSelectionMode(CanvasSelectionMode::QuickMask);
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"new", [&] { workspace.newLayer(LayerType::Bitmap); }},
        {"new text", [&] { workspace.newLayer(LayerType::Text); }},
        {"via cut", [&] { workspace.newLayerViaCut(canvas().getLayers().front()); }},
        {"via copy", [&] { workspace.newLayerViaCopy(canvas().getLayers().front()); }},
        {"group", [&] { workspace.newLayerGroup({topLayerUuid()}); }},
        {"duplicate", [&] { workspace.duplicateLayer({topLayerUuid()}, nullptr); }},
    };
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        workspace.boxes.clear();
        // The boxes are cleared and the undo size is taken anew for each operation, so one
        // operation's result cannot hide another's.
        const size_t undoSteps = workspace.undoQueue().size();
        run();
        // This has to be an ASSERT, since the next lines index element 0.
        ASSERT_EQ(workspace.boxes.size(), 1u);
        EXPECT_EQ(workspace.boxes[0].title, "Error");
        EXPECT_EQ(workspace.boxes[0].text, "Panel Maximum Total Layers 128.");
        EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(canvas().layerCount(), 128);
        EXPECT_EQ(workspace.undoQueue().size(), undoSteps);
    }
}

TEST_F(WorkspaceOperationsTest, BelowTheLimitLayersAreAddedAsUndoSteps) {
    fillTo(127);
    workspace.newLayer(LayerType::Bitmap);
    EXPECT_TRUE(workspace.boxes.empty());
    EXPECT_EQ(canvas().layerCount(), 128);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    // The count before the operation decides: several layers duplicated at 126.
    workspace.undoCommand();
    // The undo takes 128 back to 127 and the direct removal leaves 126, so duplicating two layers
    // lands exactly on 128 without a refusal.
    canvas().removeLayer(topLayerUuid());
    ASSERT_EQ(canvas().layerCount(), 126);
    const std::vector<std::string> two = {canvas().getLayers()[0]->uuid(), canvas().getLayers()[1]->uuid()};
    workspace.duplicateLayer(two, nullptr);
    EXPECT_TRUE(workspace.boxes.empty());
    EXPECT_EQ(canvas().layerCount(), 128);
}

TEST_F(WorkspaceOperationsTest, ViaCutWithoutSelectionDoesNothing) {
    const int before = canvas().layerCount();
    workspace.newLayerViaCut(canvas().getLayers().front());
    workspace.newLayerViaCopy(canvas().getLayers().front());
    EXPECT_EQ(canvas().layerCount(), before);
    EXPECT_TRUE(workspace.boxes.empty());
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(WorkspaceOperationsTest, DuplicatingTheStageLayerAsksAndCancelDuplicatesNothing) {
    std::shared_ptr<Layer> stage = canvas().getStageLayer();
    ASSERT_NE(stage, nullptr);
    int asked = 0;
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        ++asked;
        EXPECT_EQ(box.text(), "Are you sure you wish to duplicate the Stage Layer?");
        return box.button(QMessageBox::Cancel);
    });
    const int before = canvas().layerCount();
    // The list names the top layer as well as the stage layer. One question covers the whole
    // request, and Cancel drops all of it, not just the stage layer's part.
    workspace.duplicateLayer({topLayerUuid(), stage->uuid()}, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(canvas().layerCount(), before);
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(WorkspaceOperationsTest, RenameRefusesOwnEmptyAndTakenLabels) {
    // The extra layer makes sure that index 1 exists, since its label serves as the taken one.
    fillTo(canvas().layerCount() + 1);
    std::shared_ptr<Layer> layer = canvas().getLayers().front();
    const std::string own = layer->label();
    const std::string taken = canvas().getLayers()[1]->label();
    for (const std::string& label : {own, std::string(), taken}) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(workspace.renameLayer(layer, QString::fromStdString(label), true));
        EXPECT_EQ(layer->label(), own);
    }
    // The label is free, as the next call proves by succeeding with it, so it is the null layer
    // that is refused here.
    EXPECT_FALSE(workspace.renameLayer(nullptr, "Sky", true));
    EXPECT_TRUE(workspace.renameLayer(layer, "Sky", false));
    EXPECT_EQ(layer->label(), "Sky");
    EXPECT_TRUE(workspace.panel()->changedSinceSave());
}

TEST_F(WorkspaceOperationsTest, DeletingEveryLayerIsRefused) {
    // With one layer more than the project began with, a single deletion still leaves the canvas a
    // layer.
    fillTo(canvas().layerCount() + 1);
    std::vector<std::string> all;
    for (const auto& layer : canvas().getLayers())
        all.push_back(layer->uuid());
    const int before = canvas().layerCount();
    workspace.deleteLayers(all);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].text, "Quarvel 'Delete Canvas Layers':\nCanvas must have at least one layer.");
    EXPECT_EQ(canvas().layerCount(), before);
    // One fewer than all goes through.
    all.pop_back();
    workspace.boxes.clear();
    // Only the first uuid is passed, so exactly one layer goes and the count ends at before - 1.
    workspace.deleteLayers({all.front()});
    EXPECT_TRUE(workspace.boxes.empty());
    EXPECT_EQ(canvas().layerCount(), before - 1);
}

TEST_F(WorkspaceOperationsTest, CanvasToolSwitchSetsTheToolAndRedrawsWithTextures) {
    workspace.setCurrentCanvasTool(CanvasToolText);
    EXPECT_EQ(g_customApplication->canvasToolsSettings()->currentTool(), CanvasToolText);
    ASSERT_FALSE(workspace.viewportUpdates.empty());
    // A full redraw, textures included.
    EXPECT_FALSE(workspace.viewportUpdates.back());
    workspace.setCurrentCanvasTool(CanvasToolPaint);
    EXPECT_EQ(g_customApplication->canvasToolsSettings()->currentTool(), CanvasToolPaint);
}

// The real notifications, recorded on their way to the view glue.
class RoutingWorkspace : public QWorkspaceWidget {
public:
    explicit RoutingWorkspace(QWorkspaceWindow* window) : QWorkspaceWidget(window) {}
    // Both overrides record first and then call the base, so the real update still runs and the
    // list keeps the order in which the calls began.
    void updateViewportUI() override {
        calls.push_back("layout");
        QWorkspaceWidget::updateViewportUI();
    }
    void updateViewport(bool refreshOnly) override {
        calls.push_back(refreshOnly ? "refresh" : "rebuild");
        QWorkspaceWidget::updateViewport(refreshOnly);
    }
    std::vector<std::string> calls;
};

TEST(WorkspaceNotificationsTest, EachChangeReachesTheViewsThatMustRedraw) {
    QWorkspaceWindow window;
    RoutingWorkspace workspace(&window);
    using Notify = void (QWorkspaceWidget::*)();
    // Order counts, because whole vectors are compared: the layout must come before the refresh.
    // An empty list means that neither override may be called, and no row expects "rebuild".
    const std::vector<std::tuple<const char*, Notify, std::vector<std::string>>> cases = {
        {"project", &QWorkspaceWidget::updateUI_projectChanged, {"layout", "refresh"}},
        {"panel", &QWorkspaceWidget::updateUI_panelChanged, {"layout", "refresh"}},
        {"canvas", &QWorkspaceWidget::updateUI_canvasChanged, {"layout", "refresh"}},
        {"stage", &QWorkspaceWidget::updateUI_stageChanged, {"layout", "refresh"}},
        {"stage selection", &QWorkspaceWidget::updateUI_stageSelectionChanged, {"layout", "refresh"}},
        {"assets", &QWorkspaceWidget::updateUI_assetsChanged, {}},
        {"colour", &QWorkspaceWidget::updateUI_currentColorChanged, {}},
        {"tools", &QWorkspaceWidget::updateUI_toolsChanged, {}},
    };
    for (const auto& [name, notify, expected] : cases) {
        SCOPED_TRACE(name);
        workspace.calls.clear();
        (workspace.*notify)();
        EXPECT_EQ(workspace.calls, expected);
    }
}

TEST(WorkspacePreviewSlotsTest, SlotsReleaseThePermitBeforeTheViewsExist) {
    QWorkspaceWindow window;
    QWorkspaceWidget workspace(&window);
    ASSERT_EQ(workspace.gl(), nullptr);
    auto panel = std::make_shared<Panel>();
    auto layer = std::make_shared<Layer>("Sketch");
    // Each slot is entered with the permit already taken and has to give it back even though gl()
    // is null. The second acquire below can return only because the first slot released.
    workspace.mainThreadSemaphore.acquire();
    workspace.generatePanelPreviewSlot(&panel);
    EXPECT_EQ(workspace.mainThreadSemaphore.available(), 1);
    workspace.mainThreadSemaphore.acquire();
    workspace.generateLayerPreviewSlot(&layer);
    EXPECT_EQ(workspace.mainThreadSemaphore.available(), 1);
}

TEST(WorkspacePlaybackTest, FixedTimingEndsAfterEveryPanelsInterval) {
    struct Case {
        int fps, panels, interval, frame;
        // Both times are in microseconds.
        int64_t current, end;
    };
    // The end is panels * interval * 1000000 / fps: 10 panels of 25 frames at 25 fps last
    // 10000000. Fractions are cut off, so frame 7 at 24 fps is 291666. With no panels the end is
    // 0.
    const Case cases[] = {
        {25, 10, 25, 0, 0, 10000000},
        // At or past the end a play starts over from the first frame.
        {25, 10, 25, 250, 0, 10000000},
        {25, 10, 25, 300, 0, 10000000},
        {24, 3, 12, 7, 291666, 1500000},
        {25, 0, 25, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ProjectSettings settings(nullptr);
        settings.setPlaybackType(ProjectPlaybackTypeFixed);
        settings.setFramesPerSecond(c.fps);
        settings.setFixedPlaybackFrameInterval(c.interval);
        settings.setCurrentFrame(c.frame);
        const QWorkspaceWidget::PlaybackTimes times = QWorkspaceWidget::playbackTimes(settings, size_t(c.panels));
        EXPECT_EQ(times.endTime, c.end);
        EXPECT_EQ(times.currentTime, c.current);
        // playbackTimes also writes the restart into the settings: from frame 250 of 250, the
        // current frame must read 0 afterwards. The cast comes before the multiplication because a
        // 32-bit product would overflow from frame 2148 on.
        EXPECT_EQ(int64_t(settings.currentFrame()) * 1000000 / c.fps, c.current) << "the clock starts there";
        EXPECT_FALSE(times.audio);
    }
}

} // namespace

} // namespace QWorkspaceWidgetOperationsTestCases
