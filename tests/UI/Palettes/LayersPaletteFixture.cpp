/*
 * Builds a small layer tree on a real panel, shows the layers palette over it and gives tests an
 * exact snapshot of the canvas. SetUp wires workspace, project, panel manager and panel together
 * before it creates the palette, and TearDown takes them apart in nearly the reverse order because
 * several of them hold raw pointers to others. A test takes a snapshot, acts on the palette at a
 * point worked out for a row, and compares with a second snapshot. Layer pixels enter the snapshot
 * only as a hash.
 */
#include "LayersPaletteFixture.h"

#include "App/Drawing/DrawSkiaCanvasLayers.h"
#include "Commands/Command.h"
#include "Core/SimpleImage.h"
#include "Core/Tile.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <algorithm>
#include <sstream>

namespace {

// Keys are sorted first so that the result does not depend on the tile map's iteration order.
// Entries without a tile or pixels are skipped, so a layer with only such entries hashes like one
// with no tiles: both return the start value.
uint64_t pixelHash(const Layer& layer) {
    std::vector<int32_t> keys;
    for (const auto& [key, tile] : layer.tiles())
        if (tile && tile->pixels)
            keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint8_t b) {
        hash ^= b;
        hash *= 1099511628211ull;
    };
    for (int32_t key : keys) {
        // The key is mixed in too, low byte first (258 gives 2, 1, 0, 0), so equal pixels in a
        // different tile change the hash.
        for (int shift = 0; shift < 32; shift += 8)
            mix(uint8_t(uint32_t(key) >> shift));
        const Tile& tile = *layer.tiles().at(key);
        for (size_t i = 0; i < size_t(Tile::kSize) * Tile::kSize * 4; ++i)
            mix(tile.pixels[i]);
    }
    return hash;
}

// Walks parents before children and leaves out the group passed in. The fixture's tree starts as
// Ink 0, Group 1 0, Sky 1, Shade 1, Paper 0, so both a new order and a move into or out of a group
// change the record.
void record(const std::shared_ptr<Layer>& group, int depth, std::vector<LayerState>& out) {
    for (const auto& layer : group->children()) {
        out.push_back({depth, layer->uuid(), layer->label(), int(layer->type()), layer->visible(), layer->opacity(),
                       int(layer->blendType()), layer->editable(), layer->groupExpand(), pixelHash(*layer)});
        record(layer, depth + 1, out);
    }
}

std::shared_ptr<Layer> makeLayer(const std::string& label, LayerType type = LayerType::Bitmap) {
    return std::make_shared<Layer>(label, type);
}

} // namespace

std::string CanvasState::describe() const {
    std::ostringstream text;
    for (const LayerState& l : layers)
        text << std::string(size_t(l.depth) * 2, ' ') << l.label << " v" << l.visible << " e" << l.editable << " o"
             << l.opacity << " b" << l.blend << " x" << l.groupExpand << "\n";
    text << "current " << currentLayerUuid << ", " << selection.size() << " selected\n";
    return text.str();
}

CanvasState canvasState(const Canvas& canvas) {
    CanvasState state;
    record(canvas.getRootLayerGroup(), 0, state.layers);
    state.currentLayerUuid = canvas.getCurrentLayerUuid();
    state.selection = canvas.currentSelectedtLayerUuids();
    return state;
}

bool LayersTestWorkspace::generateLayerPreview(std::shared_ptr<Layer>& layer) {
    ++previews;
    layer->setThumbnailImage(std::make_shared<SimpleImage>(50, 30, 4));
    return true;
}

void LayersPaletteTest::SetUp() {
    workspace = std::make_unique<LayersTestWorkspace>(&window);
    workspace->setViewportMode(ViewportModeCanvas);
    project = std::make_unique<Project>(256, 256);
    manager = std::make_unique<TestPanelManager>(project.get(), nullptr, workspace.get());
    g_customApplication->setProjectPanelManager(manager.get(), false);

    panel = std::make_shared<Panel>("P1", 256, 256, project->defaults());
    project->panels().push_back(panel);
    Canvas* c = panel->canvas(true);
    ink = makeLayer("Ink");
    ink->fillColorLayer(10, 10, 60, 40, 200, 20, 20, 255);
    group = makeLayer("Group 1", LayerType::Group);
    group->setGroupExpand(true);
    sky = makeLayer("Sky");
    sky->fillColorLayer(0, 0, 100, 50, 20, 20, 200, 255);
    shade = makeLayer("Shade");
    group->children() = {sky, shade};
    paper = makeLayer("Paper");
    std::shared_ptr<Layer> root = c->getRootLayerGroup();
    // Fetched before the root's children are replaced below, since that assignment drops the whole
    // old list and the stage layer has to be put back at the end.
    std::shared_ptr<Layer> stage = c->getStageLayer();
    root->children() = {ink, group, paper};
    if (stage)
        root->children().push_back(stage);
    // The child lists were assigned directly, so the parent links and the layer order are brought
    // up to date only once the tree is complete.
    Layer::updateParents(root);
    c->updateLayersOrderFromHierarchy();
    c->setCurrentLayer(ink, true);
    project->setCurrentPanelUuid(panel->uuid(), false, true);
    workspace->panel() = panel;

    palette = std::make_unique<QLayersPaletteWidget>();
    palette->resize(260, 480);
    palette->show();
    QCoreApplication::processEvents();
    palette->updateUI();
}

void LayersPaletteTest::TearDown() {
    // The palette goes first, while all it shows still exists. The manager was given raw pointers
    // to the project and workspace, so the application lets go of it and it is destroyed before
    // either of them.
    palette.reset();
    workspace->undoQueue().clear();
    workspace->redoQueue().clear();
    workspace->panel().reset();
    g_customApplication->setProjectPanelManager(nullptr, false);
    manager.reset();
    panel.reset();
    project.reset();
    workspace.reset();
}

std::string LayersPaletteTest::newestUndoLabel() {
    std::string label;
    // Calling back() on an empty queue is undefined, hence the check.
    if (!workspace->undoQueue().empty())
        workspace->undoQueue().back()->label(label);
    return label;
}

// Lock and visibility are placed from the right edge and ignore the indent; the other elements
// move with it. Row 0, unscrolled and not indented, gives (80, 12) for the label and (60, 34) for
// an element not listed. A row scrolled off the top gets a negative y.
QPoint LayersPaletteTest::rowPoint(int row, int element, int indent) {
    // Rows start 2 pixels below the top at the root in the compact style.
    const int top = 2 + row * DrawSkiaCanvasLayers::rowHeight(CanvasLayersDrawStyleCompact) - list().layersScrollBar()->value();
    const int w = list().width() - QLayersScrollArea::kScrollBarWidth;
    switch (element) {
    case CanvasLayerElementLabel: return QPoint(indent + 80, top + 10);
    case CanvasLayerElementLock: return QPoint(w - 32, top + 20);
    case CanvasLayerElementVisibility: return QPoint(w - 12, top + 20);
    case CanvasLayerElementExpand: return QPoint(indent + 16, top + 20);
    default: return QPoint(indent + 60, top + 32);
    }
}
