#pragma once
// The layers palette on a real panel: a project in memory with one panel
// whose canvas holds, top first, Ink (painted), Group 1 (expanded) with Sky
// and Shade, Paper and the stage layer; Ink is current and alone selected.
// The recording workspace widget runs the commands; the palette is shown
// offscreen at a fixed size. Also an exact record of the canvas to compare
// it before and after a step.

#include "../TestWorkspaceWidget.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Palettes/QLayersPaletteWidget.h"
#include "UI/Palettes/QLayersScrollArea.h"
#include "tests/Support/TestPanelManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct LayerState {
    int depth = 0;
    std::string uuid;
    std::string label;
    int type = 0;
    bool visible = true;
    float opacity = 1;
    int blend = 0;
    bool editable = true;
    bool groupExpand = false;
    // FNV-1a of the non-empty tiles' keys and bytes.
    uint64_t pixels = 0;

    bool operator==(const LayerState&) const = default;
};

struct CanvasState {
    std::vector<LayerState> layers;
    std::string currentLayerUuid;
    SelectedLayerMap selection;

    bool operator==(const CanvasState&) const = default;
    std::string describe() const;
};

CanvasState canvasState(const Canvas& canvas);

// Makes every thumbnail it is asked for and counts the requests.
class LayersTestWorkspace : public TestWorkspaceWidget {
public:
    using TestWorkspaceWidget::TestWorkspaceWidget;
    bool generateLayerPreview(std::shared_ptr<Layer>& layer) override;
    int previews = 0;
};

class LayersPaletteTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Canvas& canvas() { return *panel->canvas(false); }
    QLayersScrollArea& list() { return *palette->layerList(); }
    // A control of the palette's form by its object name.
    template <typename T>
    T* child(const char* name) {
        T* found = palette->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The newest undo step's label; empty without one.
    std::string newestUndoLabel();
    // A point on a row element in list coordinates; row counts rows from the
    // top, indent is the row's indent.
    QPoint rowPoint(int row, int element, int indent = 0);

    QWorkspaceWindow window;
    std::unique_ptr<LayersTestWorkspace> workspace;
    std::unique_ptr<Project> project;
    std::unique_ptr<TestPanelManager> manager;
    std::shared_ptr<Panel> panel;
    std::shared_ptr<Layer> ink, group, sky, shade, paper;
    std::unique_ptr<QLayersPaletteWidget> palette;
};
