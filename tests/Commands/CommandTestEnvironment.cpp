/*
 * Flattens a canvas into a plain record that can be compared, and sets up the temporary project in
 * which command tests run. A test records the canvas before and after a command, then hands both
 * records to the round trip check, which undoes and redoes through the workspace and records again
 * each time. Records copy the pixel bytes, so later edits to the canvas do not alter them. The
 * layer helpers build trees by editing the child lists directly, and the fixture ties application,
 * project and panel manager together through raw pointers, so its order of setup and teardown
 * matters.
 */
#include "tests/Commands/CommandTestEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

#include "Core/Tile.h"

// Gives a readable summary for failure messages, indented two spaces per level. It prints the
// number of tiles and not their bytes, so two records that differ only in pixels read the same
// here.
std::string CanvasRecord::describe() const {
    std::ostringstream out;
    for (const LayerRecord& layer : layers) {
        out << std::string(static_cast<size_t>(layer.depth) * 2, ' ') << layer.label << " " << layer.uuid
            << " type " << layer.type << " vis " << layer.visible << " op " << layer.opacity << " blend "
            << layer.blend << " edit " << layer.editable << " tiles " << layer.tiles.size() << "\n";
    }
    out << "mask " << quickMask.uuid << " tiles " << quickMask.tiles.size() << " mode " << selectionMode << "\n";
    out << "current " << currentLayerUuid << " selected";
    for (const auto& entry : selection) out << " " << entry.first << "=" << entry.second;
    return out.str();
}

namespace {

// Appends the layer and then its children, depth first, so the flat list and the depths together
// hold the tree. A group with one child gives depths 0 and 1.
void recordLayer(const std::shared_ptr<Layer>& layer, int depth, std::vector<LayerRecord>& out) {
    LayerRecord record;
    record.depth = depth;
    record.uuid = layer->uuid();
    record.label = layer->label();
    record.type = static_cast<int>(layer->type());
    record.visible = layer->visible();
    record.opacity = layer->opacity();
    record.blend = static_cast<int>(layer->blendType());
    record.editable = layer->editable();
    record.groupExpand = layer->groupExpand();
    for (const auto& [key, tile] : layer->tiles()) {
        if (!tile || tile->empty || !tile->pixels) continue;
        // A tile left all transparent (a move leaves such tiles behind)
        // holds the same pixels as no tile.
        std::vector<uint8_t> bytes(tile->pixels, tile->pixels + Tile::kSize * Tile::kSize * 4);
        if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) continue;
        record.tiles[key] = std::move(bytes);
    }
    out.push_back(std::move(record));
    for (const std::shared_ptr<Layer>& child : layer->children()) recordLayer(child, depth + 1, out);
}

} // namespace

CanvasRecord recordCanvas(const Canvas& canvas) {
    CanvasRecord record;
    // The root group itself is left out, so its direct children have depth 0.
    for (const std::shared_ptr<Layer>& child : canvas.getRootLayerGroup()->children())
        recordLayer(child, 0, record.layers);
    record.currentLayerUuid = canvas.getCurrentLayerUuid();
    record.selection = canvas.currentSelectedtLayerUuids();
    if (const std::shared_ptr<Layer> mask = canvas.getQuickMaskLayer()) {
        // recordLayer appends to a list, so the mask goes through one of its own and does not mix
        // with the canvas layers. The first entry is the mask itself.
        std::vector<LayerRecord> maskRecord;
        recordLayer(mask, 0, maskRecord);
        record.quickMask = maskRecord.front();
    }
    record.selectionMode = static_cast<int>(canvas.selectionMode());
    // The mask is not stored with the panel: a reloaded canvas has a new
    // one. Its uuid counts while it holds a selection, which commands then
    // address by that uuid.
    if (canvas.selectionMode() != CanvasSelectionMode::QuickMask) record.quickMask.uuid.clear();
    record.width = canvas.width();
    record.height = canvas.height();
    return record;
}

// Expects the command to have run already and to be the next one to undo. The second round checks
// that redo leaves a state that can be undone again, and the canvas ends in the after state. The
// canvas object must stay the same one throughout, as it is held by reference.
void expectUndoRedoRoundTrips(TestWorkspace& workspace, const Canvas& canvas, const CanvasRecord& before,
                              const CanvasRecord& after) {
    for (int round = 0; round < 2; ++round) {
        workspace.undoCommand();
        EXPECT_EQ(recordCanvas(canvas), before) << "undo " << round << "\n" << recordCanvas(canvas).describe()
                                                << "\nexpected\n" << before.describe();
        workspace.redoCommand();
        EXPECT_EQ(recordCanvas(canvas), after) << "redo " << round << "\n" << recordCanvas(canvas).describe()
                                               << "\nexpected\n" << after.describe();
    }
}

std::shared_ptr<Layer> filledLayer(const std::string& label, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g,
                                   uint8_t b, uint8_t a) {
    auto layer = std::make_shared<Layer>(label, LayerType::Bitmap);
    layer->fillColorLayer(x0, y0, x1, y1, r, g, b, a);
    return layer;
}

std::shared_ptr<Layer> groupLayer(const std::string& label) {
    return std::make_shared<Layer>(label, LayerType::Group);
}

// Sets both sides of the link, the child's parent and the group's list. It does not take the child
// out of a list it was in before.
void appendChild(const std::shared_ptr<Layer>& group, const std::shared_ptr<Layer>& child) {
    child->setParent(group);
    group->children().push_back(child);
}

std::vector<std::string> flatLabels(const Canvas& canvas) {
    std::vector<std::string> labels;
    for (const std::shared_ptr<Layer>& layer : canvas.getLayers()) labels.push_back(layer->label());
    return labels;
}

void CommandTest::SetUp() {
    std::random_device random;
    // The random suffix keeps test processes that run at the same time out of each other's files.
    tempDir = std::filesystem::temp_directory_path() / ("quarvel-commands-" + std::to_string(random()));
    std::filesystem::create_directories(tempDir / "home");
    // Set before the application is created, so that whatever looks up the home or config
    // directory from then on finds the temporary one. The change applies to the whole process and
    // is not undone in TearDown.
    setenv("HOME", (tempDir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tempDir / "home").c_str(), 1);

    app = std::make_unique<TestApplication>();
    app->setWorkspace(&workspace);
    project = std::make_unique<Project>(256, 256);
    project->setCurrentFilePath((tempDir / "Test.zqp").string());
    std::filesystem::create_directories(tempDir / "Panels");
    // Takes a raw pointer to the project, so the project has to exist first and be destroyed
    // later.
    manager = std::make_unique<CommandTestPanelManager>(&workspace, project.get());
    app->setProjectPanelManager(manager.get(), false);
}

void CommandTest::TearDown() {
    // The application was given only a raw pointer to the manager, so it must let go before the
    // manager is destroyed.
    app->setProjectPanelManager(nullptr, false);
    manager.reset();
    project.reset();
    app.reset();
    std::error_code ignored;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not fail the test.
    std::filesystem::remove_all(tempDir, ignored);
}

std::shared_ptr<Panel> CommandTest::addPanel(const std::string& name) {
    auto panel = std::make_shared<Panel>(name, 256, 256, project->defaults());
    project->panels().push_back(panel);
    // Strips the new canvas down to its stage layer, so tests start from known contents.
    setRootChildren(*panel->canvas(true), {}, true);
    return panel;
}

// Replaces everything under the root with the given children in their order, followed by the stage
// layer if asked for and present.
void setRootChildren(Canvas& canvas, const std::vector<std::shared_ptr<Layer>>& children,
                                  bool keepStage) {
    std::shared_ptr<Layer> root = canvas.getRootLayerGroup();
    root->children().clear();
    for (const std::shared_ptr<Layer>& child : children) appendChild(root, child);
    if (keepStage && canvas.getStageLayer()) appendChild(root, canvas.getStageLayer());
    // The child lists were changed directly, so parent links and the canvas's layer order have to
    // be brought up to date here. The current layer is reset afterwards, as it may have been one
    // of those just removed.
    Layer::updateParents(root);
    canvas.updateLayersOrderFromHierarchy();
    canvas.setCurrentLayer(std::string(), true);
}
