/*
 * Runs brush strokes through ApplyBrushStrokeCommand on real layers and compares the layers' tiles
 * byte by byte across undo and redo. A full stroke has three steps in a fixed order: paint() draws
 * into the project's overlay layer, commit() lets the command record the layer's tiles under that
 * overlay, and applyOverlay() merges the overlay into the layer and clears it. The command's exec
 * leaves the layer's pixels alone, so recording after the merge would save the wrong state. The
 * tests on recording, labels and missing targets skip the brush tool and run the command directly.
 */
#include "Commands/Canvas/ApplyBrushStrokeCommand.h"

#include "App/App/ProjectPanelManager.h"
#include "Commands/Tools/CanvasBrushTool.h"
#include "Core/BrushPreset.h"
#include "Core/BrushRendering.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Tile.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/TestWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace ApplyBrushStrokeCommandTestCases {

using G3D::Vector2;

namespace {

// Answers each of the three naming calls with false and does nothing else, so the panel keeps the
// name the fixture gave it.
class NamingFreePanelManager : public ProjectPanelManager {
public:
    using ProjectPanelManager::ProjectPanelManager;
    bool renamePanelName(const std::string&, const std::string&, PanelIncrement, bool) override { return false; }
    bool advancePanelNames(const std::string&, int, PanelIncrement, bool, bool) override { return false; }
    bool reorderPanelsNames(const std::string&, const std::vector<std::string>&, bool) override { return false; }
};

// Every tile of a layer by key: its empty flag and pixel bytes.
using Snapshot = std::map<int, std::pair<bool, std::vector<uint8_t>>>;

// The pixels are copied, so a snapshot stays as it was when the layer changes later. Comparing two
// maps checks keys, empty flags and bytes in one go.
Snapshot snapshot(const Layer& layer) {
    Snapshot out;
    for (const auto& [key, tile] : layer.tiles()) {
        // A key with a null tile is left out, so it compares equal to a key that isn't there.
        if (!tile)
            continue;
        out[key] = {tile->empty, std::vector<uint8_t>(tile->pixels, tile->pixels + Tile::kSize * Tile::kSize * 4)};
    }
    return out;
}

// What the canvas view does on release once the command has recorded the
// tiles: composite (or erase with) the overlay into the layer, then clear it.
void applyOverlay(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& overlay, bool erase,
                  bool behind) {
    // The overlay's opacity is applied here, once for the whole stroke. The behind flag matters
    // only when painting; erasing ignores it.
    if (erase)
        layer->eraseLayer(overlay, overlay->opacity());
    else
        layer->compositeLayer(overlay, behind, overlay->opacity(), LayerBlendType::Normal);
    overlay->clearLayer();
}

// Counts pixels whose alpha is not 0: alpha is the last of four bytes, so the index starts at 3
// and goes up by 4. The test of the tile in the loop condition skips null tiles.
int paintedPixels(const Layer& layer) {
    int count = 0;
    for (const auto& [key, tile] : layer.tiles())
        for (int i = 3; tile && i < Tile::kSize * Tile::kSize * 4; i += 4)
            count += tile->pixels[i] != 0;
    return count;
}

// Largest difference of alpha and of alpha-weighted colour between two
// tiles' pixels, on the 0 to 255 scale.
int worstPremultipliedDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    // b is read at the indices of a and must be at least as long. Snapshots meet this, as every
    // tile in them has the same number of bytes.
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        worst = std::max(worst, std::abs(int(a[i + 3]) - int(b[i + 3])));
        for (size_t c = 0; c < 3; ++c) {
            // Adding 127 before the division by 255 rounds to the nearest step. With alpha 1,
            // colours 200 and 100 become 327 / 255 = 1 and 227 / 255 = 0, so they differ by 1 and
            // not by 100.
            const int pa = (int(a[i + c]) * int(a[i + 3]) + 127) / 255;
            const int pb = (int(b[i + c]) * int(b[i + 3]) + 127) / 255;
            worst = std::max(worst, std::abs(pa - pb));
        }
    }
    return worst;
}

// Three parallel lists with one element per dab: the same index in each belongs to the same dab,
// so they have to grow together.
struct Stroke {
    std::vector<Vector2> points;
    std::vector<float> pressures;
    std::vector<Vector2> tilts;
};

class ApplyBrushStrokeCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        home = std::filesystem::temp_directory_path() / ("quarvel-brush-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        // Both variables are set before the application is built, so that whatever it looks up
        // through them lands in the temporary directory.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        app = std::make_unique<TestApplication>();
        app->setWorkspace(&workspace);
        project = std::make_unique<Project>(640, 360);
        panel = std::make_shared<Panel>("PN010", 640, 360, project->defaults());
        project->panels().push_back(panel);
        app->setProjectPanelManager(new NamingFreePanelManager(&workspace, project.get()), true);
        canvas = panel->canvas(false);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use canvas and layer without checking them.
        ASSERT_NE(canvas, nullptr);
        layer = canvas->getCurrentLayer();
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override {
        // The manager was built with plain pointers to the workspace and the project. It is
        // detached first, then the application goes, while both of those are still alive; as
        // members they are destroyed only after TearDown.
        app->setProjectPanelManager(nullptr, true);
        app.reset();
        std::error_code ec;
        // The overload with an error code does not throw, so a directory that can't be removed
        // does not fail the test.
        std::filesystem::remove_all(home, ec);
    }

    // Paints a stroke through the brush tool into the panel's overlay and
    // returns the dabs the tool rendered, in order.
    Stroke paint(const std::shared_ptr<BrushPreset>& preset, const std::vector<Vector2>& samples, bool erase) {
        // Bound by reference, so the tool gets the project's own overlay pointer, the one that
        // commit() asks for afterwards.
        std::shared_ptr<Layer>& overlay = project->getDrawOverlayLayer(panel->uuid(), true);
        CanvasBrushTool tool;
        Stroke stroke;
        std::unordered_set<int> changed;
        // The first sample serves as its own predecessor, so the stroke opens with a step of
        // length zero. The samples must not be empty.
        Vector2 previous = samples.front();
        for (const Vector2& p : samples) {
            tool.brushEvaluation(overlay, nullptr, changed, preset, CanvasToolBrushFreeform, erase,
                                 G3D::Color3(0.9f, 0.2f, 0.1f), G3D::Color3(0, 0, 0), p, previous, Vector2(0, 0), 0.8f,
                                 0.8f, Vector2(0, 0), Vector2(0, 0), false);
            // Gathered after each call, as the tool's lists cover one evaluation. Joined together
            // they describe the whole stroke and can be rendered again in a single call.
            stroke.points.insert(stroke.points.end(), tool.points().begin(), tool.points().end());
            stroke.pressures.insert(stroke.pressures.end(), tool.pressures().begin(), tool.pressures().end());
            stroke.tilts.insert(stroke.tilts.end(), tool.tilts().begin(), tool.tilts().end());
            previous = p;
        }
        tool.resetStoke();
        return stroke;
    }

    // Executes the command while the overlay is still full and the layer still untouched. Callers
    // must hold on to the overlay and call applyOverlay() afterwards, or the layer never receives
    // the stroke.
    std::shared_ptr<Command> commit(CanvasToolMode mode) {
        std::shared_ptr<Layer> overlay = project->getDrawOverlayLayer(panel->uuid(), false);
        std::deque<Command*> children = {new ApplyBrushStrokeCommand(panel->uuid(), layer->uuid(), overlay, mode)};
        // The label belongs to the compound, and the compound is what the undo queue holds, so
        // this is the text found there later.
        auto compound = std::make_shared<CompoundCommand>(
            children, mode == CanvasToolEraser ? "Eraser Brush Stroke" : "Paint Brush Stroke", false);
        workspace.execAndAddUndoPoint(compound, "Paint");
        return compound;
    }

    std::filesystem::path home;
    TestWorkspace workspace;
    std::unique_ptr<TestApplication> app;
    std::unique_ptr<Project> project;
    std::shared_ptr<Panel> panel;
    // Borrowed from the panel and not freed here.
    Canvas* canvas = nullptr;
    std::shared_ptr<Layer> layer;
};

std::shared_ptr<BrushPreset> softPreset() {
    auto preset = std::make_shared<BrushPreset>("Soft");
    preset->setRadius(18.0f);
    preset->setSpacing(0.15f);
    preset->setFlow(0.7f);
    preset->setFallOff(0.5f);
    // The stroke test expects this 0.9 on the overlay and uses it again when it composites the
    // comparison layer.
    preset->setOpacity(0.9f);
    preset->setSmoothing(true);
    return preset;
}

// A stroke from above-left of the canvas origin into the canvas.
std::vector<Vector2> strokeSamples() {
    // Runs from (-170, -100) at i = 0 to (214, 152) at i = 12. The last term adds 0, 7 or 14 to y
    // in turn, which makes the path a zigzag instead of a straight line.
    std::vector<Vector2> samples;
    for (int i = 0; i <= 12; ++i)
        samples.emplace_back(-170.0f + 32.0f * float(i), -100.0f + 21.0f * float(i) + (i % 3) * 7.0f);
    return samples;
}

} // namespace

TEST_F(ApplyBrushStrokeCommandTest, StrokeMatchesDirectDabsAndUndoRedoRestoreTheBytes) {
    // Existing pixels on four tiles around the origin, two of them at
    // negative coordinates.
    layer->fillColorLayer(-60, -40, 20, 10, 20, 40, 200, 255);
    // Brings the box up to date with the fill, so that boxBefore is a real value to find again
    // after undo.
    layer->generateBoundingBox();
    const Snapshot before = snapshot(*layer);
    const G3D::Rect2D boxBefore = layer->boundingBox();

    auto preset = softPreset();
    const Stroke stroke = paint(preset, strokeSamples(), false);
    // Guards the comparison below, which would prove little for a stroke of a few dabs.
    ASSERT_GT(stroke.points.size(), 60u);
    std::shared_ptr<Layer> overlay = project->getDrawOverlayLayer(panel->uuid(), false);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->opacity(), 0.9f);

    // The same dabs rendered straight into a fresh layer and composited into
    // a copy of the untouched layer.
    auto directOverlay = std::make_shared<Layer>("Direct");
    std::unordered_set<int> directKeys;
    // The colours and the preset are those of paint(), but all dabs go in at once, where the tool
    // rendered them sample by sample.
    BrushRendering::brushRender(directOverlay, directKeys, stroke.points, stroke.pressures, stroke.tilts,
                                stroke.points.front(), Vector2(0, 0), nullptr, false, G3D::Color3(0.9f, 0.2f, 0.1f),
                                G3D::Color3(0, 0, 0), preset, BrushRendering::kContinueSequence);
    // Copied while the layer is still without the stroke. After applyOverlay() the stroke would be
    // in the copy twice.
    auto direct = std::make_shared<Layer>(*layer, true, false);
    direct->compositeLayer(directOverlay, false, 0.9f, LayerBlendType::Normal);

    // The command has to run before applyOverlay(): it needs the overlay's tiles to know what to
    // record, and the merge clears them.
    std::shared_ptr<Command> command = commit(CanvasToolPaint);
    applyOverlay(layer, overlay, false, preset->behind());
    EXPECT_TRUE(command->successExec());
    EXPECT_TRUE(panel->changedSinceSave());

    const Snapshot after = snapshot(*layer);
    const Snapshot expected = snapshot(*direct);
    // With equal sizes, finding each expected key below proves that both layers have exactly the
    // same tiles.
    ASSERT_EQ(after.size(), expected.size());
    // Dabs draw their dither offsets from the process-wide sequence, so two
    // renders of the same dabs differ by dithering alone: at most a few
    // steps where many dabs overlap. Colours are compared premultiplied,
    // since a colour under alpha 0 or 1 says nothing.
    int worst = 0;
    for (const auto& [key, tile] : expected) {
        auto found = after.find(key);
        ASSERT_NE(found, after.end()) << "tile " << Tile::keyX(key) << "," << Tile::keyY(key);
        worst = std::max(worst, worstPremultipliedDifference(found->second.second, tile.second));
    }
    EXPECT_LE(worst, 4) << "largest difference";
    RecordProperty("worstDifference", worst);
    // Makes sure that real paint was compared, since two blank layers would also differ by 0.
    EXPECT_GT(paintedPixels(*directOverlay), 10000);
    // The stroke created tiles where the layer had none, left of and above
    // the origin too.
    EXPECT_EQ(after.size(), before.size() + 4);
    // The stroke starts at (-170, -100), inside this tile, while the fill reached only to (-60,
    // -40). A key rounded towards zero would name another tile.
    EXPECT_TRUE(after.count(Tile::key(-2, -1)));

    workspace.undoCommand();
    // No tolerance here, unlike the comparison of two renders: undo and redo put stored tiles back
    // and draw nothing anew, so each byte must match.
    EXPECT_EQ(snapshot(*layer), before);
    EXPECT_EQ(layer->boundingBox(), boxBefore);
    // A tile the stroke created has to disappear again, not stay behind as a blank one.
    EXPECT_FALSE(layer->getTile(-2, -1));

    workspace.redoCommand();
    EXPECT_EQ(snapshot(*layer), after);
    // The second round catches a swap that uses up its stored tiles: it would pass the first undo
    // and redo and fail here.
    workspace.undoCommand();
    EXPECT_EQ(snapshot(*layer), before);
    workspace.redoCommand();
    EXPECT_EQ(snapshot(*layer), after);

    // Each undo and redo queued the layer before and after the swap, made
    // its preview and the panel's, and told the interface once.
    EXPECT_EQ(app->notificationCount("panelChanged"), 4);
    // Two undos and two redos make four previews of each kind. With the layer queued before and
    // after each swap, that gives 4 * 2 = 8 queue entries.
    EXPECT_EQ(workspace.layerPreviews.size(), 4u);
    EXPECT_EQ(workspace.panelPreviews.size(), 4u);
    ASSERT_EQ(workspace.renderQueue.size(), 8u);
    for (const auto& entry : workspace.renderQueue) {
        EXPECT_EQ(entry.canvas, canvas);
        EXPECT_EQ(entry.layer, layer);
    }
}

TEST_F(ApplyBrushStrokeCommandTest, EraserStrokeUndoesToTheSameBytes) {
    // The opaque fill lies under the start of the stroke but ends at (150, 90), short of the last
    // sample at (214, 152). The eraser thus passes over both painted and unpainted ground.
    layer->fillColorLayer(-200, -150, 150, 90, 240, 240, 10, 255);
    layer->generateBoundingBox();
    const Snapshot before = snapshot(*layer);
    paint(softPreset(), strokeSamples(), true);
    std::shared_ptr<Layer> overlay = project->getDrawOverlayLayer(panel->uuid(), false);
    commit(CanvasToolEraser);
    applyOverlay(layer, overlay, true, false);
    const Snapshot after = snapshot(*layer);
    // If the eraser had changed nothing, the undo comparison below would pass without proving
    // anything.
    EXPECT_NE(after, before);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Eraser Brush Stroke");
    workspace.undoCommand();
    EXPECT_EQ(snapshot(*layer), before);
    workspace.redoCommand();
    EXPECT_EQ(snapshot(*layer), after);
}

TEST_F(ApplyBrushStrokeCommandTest, RecordsOnlyNonEmptyOverlayTilesWithSignedKeys) {
    auto overlay = std::make_shared<Layer>("Draw Overlay");
    overlay->fillColorLayer(-300, -300, -290, -290, 1, 2, 3, 255); // tile (-3, -3)
    overlay->fillColorLayer(130, 10, 140, 20, 1, 2, 3, 255);       // tile (1, 0)
    overlay->getTileCreateIfNull(4, 4);                            // empty: not recorded
    overlay->insertTile(5, 5, nullptr);                            // null: not recorded
    layer->fillColorLayer(130, 0, 135, 5, 9, 9, 9, 255);           // the layer has tile (1, 0)

    ApplyBrushStrokeCommand command(panel->uuid(), layer->uuid(), overlay, CanvasToolPaint);
    command.exec();
    ASSERT_EQ(command.undoKeys().size(), 2u);
    // A map makes the comparison independent of the order in which the command lists its keys.
    // undoKeys() and undoTiles() run in parallel, and a null tile means that the layer had none at
    // that key.
    std::map<std::pair<int, int>, bool> recorded; // key -> had a tile
    for (size_t i = 0; i < command.undoKeys().size(); ++i)
        recorded[command.undoKeys()[i]] = command.undoTiles()[i] != nullptr;
    EXPECT_EQ(recorded, (std::map<std::pair<int, int>, bool>{{{-3, -3}, false}, {{1, 0}, true}}));

    // The recorded tile is a copy, not the layer's own.
    for (size_t i = 0; i < command.undoKeys().size(); ++i) {
        // Tile (1, 0) is the one recorded key with a tile. The check compares pointers: if the
        // layer's own tile were kept, the merge that follows exec would change the recorded pixels
        // as well.
        if (command.undoTiles()[i]) {
            EXPECT_NE(command.undoTiles()[i], layer->getTile(1, 0));
        }
    }
    // exec neither queues drawing nor notifies.
    EXPECT_TRUE(workspace.renderQueue.empty());
    EXPECT_TRUE(app->notifications().empty());
}

TEST_F(ApplyBrushStrokeCommandTest, LabelForEveryMode) {
    // The last two values are neither the paint nor the eraser mode, and both fall through to the
    // same label.
    const std::pair<CanvasToolMode, const char*> cases[] = {
        {CanvasToolPaint, "Paint Brush Stroke"},
        {CanvasToolEraser, "Eraser Brush Stroke"},
        {CanvasToolMode(7), "Unkown Brush Stroke"},
        {CanvasToolMode(0), "Unkown Brush Stroke"},
    };
    for (const auto& [mode, want] : cases) {
        ApplyBrushStrokeCommand command(panel->uuid(), layer->uuid(), nullptr, mode);
        // Starts with other text to show that label() replaces the string and does not append to
        // it. The overlay is null here, as the label depends on the mode alone.
        std::string label = "old";
        command.label(label);
        EXPECT_EQ(label, want);
    }
}

TEST_F(ApplyBrushStrokeCommandTest, MissingTargetsMakeEveryOperationASilentNoOp) {
    auto overlay = std::make_shared<Layer>("Draw Overlay");
    overlay->fillColorLayer(0, 0, 10, 10, 1, 2, 3, 255);
    const Snapshot before = snapshot(*layer);

    struct Case {
        const char* name;
        std::string panelUuid;
        std::string layerUuid;
    };
    const Case cases[] = {
        {"unknown layer", panel->uuid(), "{00000000-0000-0000-0000-000000000000}"},
        {"unknown panel", "{11111111-1111-1111-1111-111111111111}", layer->uuid()},
    };
    // One target is wrong at a time while the other is valid, so each lookup is tested by itself.
    for (const Case& c : cases) {
        ApplyBrushStrokeCommand command(c.panelUuid, c.layerUuid, overlay, CanvasToolPaint);
        command.exec();
        command.undo();
        command.redo();
        EXPECT_TRUE(command.undoKeys().empty()) << c.name;
        // A missing target does not count as a failure: the three flags stay true although nothing
        // was done.
        EXPECT_TRUE(command.successExec() && command.successUndo() && command.successRedo()) << c.name;
    }
    EXPECT_TRUE(app->notifications().empty());
    EXPECT_TRUE(workspace.renderQueue.empty());

    // A layer deleted after the stroke: undo and redo do nothing.
    ApplyBrushStrokeCommand command(panel->uuid(), layer->uuid(), overlay, CanvasToolPaint);
    command.exec();
    // The fill from 0 to 10 fits into a single tile. This also shows that the command did record
    // something before its layer goes away.
    ASSERT_EQ(command.undoKeys().size(), 1u);
    // Removes the layer from the canvas only. The fixture's shared pointer keeps the object alive,
    // so its pixels can still be compared below.
    canvas->removeLayer(layer->uuid());
    command.undo();
    command.redo();
    // Undo did not find the layer, so it had no tiles to keep for redo.
    EXPECT_TRUE(command.redoKeys().empty());
    EXPECT_EQ(snapshot(*layer), before);

    // Without a workspace nothing is recorded either.
    app->setWorkspace(nullptr);
    // Names a layer that is still in the canvas, because the fixture's own was removed above. The
    // missing workspace is then the only reason for recording nothing.
    ApplyBrushStrokeCommand orphan(panel->uuid(), canvas->getLayers().front()->uuid(), overlay, CanvasToolPaint);
    orphan.exec();
    EXPECT_TRUE(orphan.undoKeys().empty());
}

} // namespace ApplyBrushStrokeCommandTestCases
