#pragma once
// The world a command runs in for tests: a test application and workspace,
// a project with a panel manager and panels in memory, and an exact record
// of a canvas (tree, names, uuids, attributes, tile bytes, current layer and
// selection) to compare the canvas before and after a step.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "App/App/ProjectPanelManager.h"
#include "Core/Canvas.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/TestWorkspace.h"

// The naming operations the interface plans are not exercised here.
class CommandTestPanelManager : public ProjectPanelManager {
public:
    using ProjectPanelManager::ProjectPanelManager;
    bool renamePanelName(const std::string&, const std::string&, PanelIncrement, bool) override { return false; }
    bool advancePanelNames(const std::string&, int, PanelIncrement, bool, bool) override { return false; }
    bool reorderPanelsNames(const std::string&, const std::vector<std::string>&, bool) override { return false; }
};

struct LayerRecord {
    int depth = 0;
    std::string uuid;
    std::string label;
    int type = 0;
    bool visible = true;
    float opacity = 1;
    int blend = 0;
    bool editable = true;
    bool groupExpand = false;
    // Tiles holding any non-zero byte: key to pixel bytes.
    std::map<int, std::vector<uint8_t>> tiles;

    bool operator==(const LayerRecord&) const = default;
};

struct CanvasRecord {
    std::vector<LayerRecord> layers;
    std::string currentLayerUuid;
    SelectedLayerMap selection;
    // The quick-mask layer and the selection mode.
    LayerRecord quickMask;
    int selectionMode = 0;
    int width = 0;
    int height = 0;

    bool operator==(const CanvasRecord&) const = default;
    // The tree with labels and attributes, for failure messages.
    std::string describe() const;
};

CanvasRecord recordCanvas(const Canvas& canvas);

// Undoes and redoes the newest command of the workspace twice, expecting the
// canvas to be as before after each undo and as after after each redo.
void expectUndoRedoRoundTrips(TestWorkspace& workspace, const Canvas& canvas, const CanvasRecord& before,
                              const CanvasRecord& after);

// A bitmap layer filled with one colour over [x0, x1) x [y0, y1).
std::shared_ptr<Layer> filledLayer(const std::string& label, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g,
                                   uint8_t b, uint8_t a);
std::shared_ptr<Layer> groupLayer(const std::string& label);
// Appends child as the lowest child of group.
void appendChild(const std::shared_ptr<Layer>& group, const std::shared_ptr<Layer>& child);
// Replaces the canvas's tree by the root children given (top first),
// keeping the stage layer at the bottom when keepStage is set; no layer is
// current afterwards.
void setRootChildren(Canvas& canvas, const std::vector<std::shared_ptr<Layer>>& children, bool keepStage);
// Labels of the flat list, top first.
std::vector<std::string> flatLabels(const Canvas& canvas);

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A panel with an empty tree except for the stage layer, added to the project.
    std::shared_ptr<Panel> addPanel(const std::string& name);

    std::filesystem::path tempDir;
    std::unique_ptr<TestApplication> app;
    TestWorkspace workspace;
    std::unique_ptr<Project> project;
    std::unique_ptr<CommandTestPanelManager> manager;
};
