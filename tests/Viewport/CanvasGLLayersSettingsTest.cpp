/*
 * Checks the flat layer list that is drawn for a canvas: which layers it takes over, which of them
 * carry a light box mark, and where onion skin layers from neighbouring canvases are put in.
 * Layers, onion levels and light box marks are parallel sequences, so an insertion has to keep all
 * three the same length. Each test fills the list with setCanvas before adding onion layers,
 * because these are placed by finding a layer with the same label. Most tests describe a canvas
 * with a plain CanvasLayersView, and the last one goes through real Canvas objects.
 */
#include "Viewport/CanvasGLLayersSettings.h"

#include "Core/Canvas.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace CanvasGLLayersSettingsTestCases {

namespace {

// Each call makes a new object, so two layers can share a label and still be told apart by
// pointer.
std::shared_ptr<Layer> layer(const std::string& label) { return std::make_shared<Layer>(label, LayerType::Bitmap); }

// A four-layer canvas with the stage layer between ordinary ones, so leaving it out shows in the
// middle of the list and not just at an end.
struct Fixture {
    std::shared_ptr<Layer> a = layer("A"), b = layer("B"), stage = layer("Stage"), c = layer("C");
    CanvasLayersView view;
    Fixture() {
        view.uuid = "{canvas}";
        view.width = 640;
        view.height = 480;
        view.layers = {a, b, stage, c};
        view.stageLayer = stage;
        // The current layer B is not among the selected layers A and C, so each result shows which
        // of the two rules chose it.
        view.currentLayerUuid = b->uuid();
        view.selectedLayerUuids = {{a->uuid(), true}, {c->uuid(), true}};
    }
};

std::vector<std::string> labels(const CanvasGLLayersSettings& list) {
    std::vector<std::string> out;
    for (const auto& l : list.layers())
        out.push_back(l->label());
    return out;
}

} // namespace

TEST(CanvasGLLayersSettings, SetCanvasCopiesTheCanvasWithOrWithoutStage) {
    Fixture f;
    CanvasGLLayersSettings without(false);
    without.setCanvas(f.view, CanvasGLLayersSettings::LightBoxOff, false, "");
    EXPECT_EQ(labels(without), (std::vector<std::string>{"A", "B", "C"}));
    // Level 0 marks the canvas's own layers; onion layers carry the level they were added with.
    EXPECT_EQ(without.layersOnionLevel(), (std::deque<int>{0, 0, 0}));
    EXPECT_EQ(without.currentLayerUuid(), f.b->uuid());
    EXPECT_EQ(without.canvasWidth(), 640);
    EXPECT_EQ(without.canvasUuid(), "{canvas}");
    CanvasGLLayersSettings with(true);
    // Naming C in the last argument overrides the view's current layer, which is B.
    with.setCanvas(f.view, CanvasGLLayersSettings::LightBoxOff, false, f.c->uuid());
    EXPECT_EQ(labels(with), (std::vector<std::string>{"A", "B", "Stage", "C"}));
    EXPECT_EQ(with.currentLayerUuid(), f.c->uuid());
}

// A mark goes to the layers outside the chosen set: with the current layer B chosen, A, Stage and
// C are marked. The all-layers type leaves nothing outside, so it marks none, just as off does. An
// empty selection marks every layer, and excludeStage then takes the mark from the stage.
TEST(CanvasGLLayersSettings, LightBoxMarks) {
    struct Case {
        CanvasGLLayersSettings::LightBoxType type;
        bool excludeStage;
        bool clearSelection;
        std::deque<bool> expected; // A, B, Stage, C
    };
    const Case cases[] = {
        {CanvasGLLayersSettings::LightBoxCurrentLayer, false, false, {true, false, true, true}},
        {CanvasGLLayersSettings::LightBoxCurrentLayer, true, false, {true, false, false, true}},
        {CanvasGLLayersSettings::LightBoxSelectedLayers, false, false, {false, true, true, false}},
        {CanvasGLLayersSettings::LightBoxSelectedLayers, false, true, {true, true, true, true}},
        {CanvasGLLayersSettings::LightBoxSelectedLayers, true, true, {true, true, false, true}},
        {CanvasGLLayersSettings::LightBoxAllLayers, false, false, {false, false, false, false}},
        {CanvasGLLayersSettings::LightBoxOff, false, false, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because clearing the selection changes the view.
        Fixture f;
        if (c.clearSelection)
            f.view.selectedLayerUuids.clear();
        CanvasGLLayersSettings list(true);
        list.setCanvas(f.view, c.type, c.excludeStage, "");
        EXPECT_EQ(list.layersLightBox(), c.expected) << c.type << " " << c.excludeStage << " " << c.clearSelection;
    }
}

// The flag true puts a layer before its namesake in the list and false puts it after. From A, B, C
// the first two calls give A, above2, above1, B, C: the later one goes before the earlier. The
// next two land directly behind A, the later one nearer to it, which gives the seven entries
// expected below.
TEST(CanvasGLLayersSettings, OnionLayersStackInCallOrder) {
    Fixture f;
    CanvasGLLayersSettings list(false);
    list.setCanvas(f.view, CanvasGLLayersSettings::LightBoxOff, false, "");
    auto above1 = layer("B"), above2 = layer("B"), behind1 = layer("A"), behind2 = layer("A"), stray = layer("Z");
    list.addOnionLayer(above1, -1, true);
    list.addOnionLayer(above2, -2, true);
    list.addOnionLayer(behind1, 1, false);
    list.addOnionLayer(behind2, 2, false);
    // No entry is labelled Z, so this layer is dropped without a trace: 3 own layers and 4 onion
    // layers make 7.
    list.addOnionLayer(stray, 1, true);
    const std::deque<std::shared_ptr<Layer>> expected = {f.a, behind2, behind1, above2, above1, f.b, f.c};
    EXPECT_EQ(list.layers(), expected);
    EXPECT_EQ(list.layersOnionLevel(), (std::deque<int>{0, 2, 1, -2, -1, 0, 0}));
    // The marks must grow along with the layers, or their indices would no longer match.
    EXPECT_EQ(list.layersLightBox().size(), 7u);
}

TEST(CanvasGLLayersSettings, OnionCanvasChoosesLayersByLabel) {
    Fixture f;
    // The neighbouring panel has layers labelled like ours, its own stage.
    auto na = layer("A"), nb = layer("B"), nstage = layer("Stage"), nc = layer("C");
    CanvasLayersView neighbour;
    neighbour.layers = {na, nb, nstage, nc};
    neighbour.stageLayer = nstage;
    struct Case {
        CanvasGLLayersSettings::OnionskinType type;
        bool excludeStage;
        std::vector<std::string> expected;
    };
    // The types choose by our own current or selected layers, and the neighbour's layers follow by
    // label: B for the current layer, A and C for the selection.
    const Case cases[] = {
        {CanvasGLLayersSettings::OnionCurrentLayer, true, {"A", "B", "B", "C"}},
        {CanvasGLLayersSettings::OnionSelectedLayers, true, {"A", "A", "B", "C", "C"}},
        // The stage label is a candidate; the neighbour's stage layer is skipped
        // with excludeStage, and finds no entry of its label otherwise.
        {CanvasGLLayersSettings::OnionAllLayers, true, {"A", "A", "B", "B", "C", "C"}},
        {CanvasGLLayersSettings::OnionAllLayers, false, {"A", "A", "B", "B", "C", "C"}},
    };
    for (const Case& c : cases) {
        CanvasGLLayersSettings list(false);
        list.setCanvas(f.view, CanvasGLLayersSettings::LightBoxOff, false, "");
        list.addOnionCanvas(&neighbour, -1, c.type, false, c.excludeStage);
        // Level 0 adds nothing, and neither do the null neighbours below; the casts only choose
        // between the two overloads. The expected labels therefore come from the first call alone.
        list.addOnionCanvas(&neighbour, 0, c.type, false, c.excludeStage);
        list.addOnionCanvas(static_cast<const CanvasLayersView*>(nullptr), 1, c.type, false, c.excludeStage);
        list.addOnionCanvas(static_cast<const Canvas*>(nullptr), 1, c.type, false, c.excludeStage);
        EXPECT_EQ(labels(list), c.expected) << c.type << " " << c.excludeStage;
    }
}

TEST(CanvasGLLayersSettings, OnionStageLayerJoinsWhenNotExcludedAndListed) {
    Fixture f;
    auto nstage = layer("Stage");
    CanvasLayersView neighbour;
    neighbour.layers = {nstage};
    neighbour.stageLayer = nstage;
    // Built with the stage layer, so the neighbour's stage finds an entry of its label, unlike in
    // the lists built without it.
    CanvasGLLayersSettings list(true);
    list.setCanvas(f.view, CanvasGLLayersSettings::LightBoxOff, false, "");
    list.addOnionCanvas(&neighbour, 1, CanvasGLLayersSettings::OnionAllLayers, true, true);
    // With excludeStage set, the neighbour's only layer is skipped and the four own layers remain.
    EXPECT_EQ(list.layers().size(), 4u);
    list.addOnionCanvas(&neighbour, 1, CanvasGLLayersSettings::OnionAllLayers, true, false);
    EXPECT_EQ(labels(list), (std::vector<std::string>{"A", "B", "Stage", "Stage", "C"}));
}

TEST(CanvasGLLayersSettings, EmptyListTakesNoOnionLayersAndClearResets) {
    CanvasLayersView empty;
    empty.uuid = "{empty}";
    CanvasGLLayersSettings list(false);
    list.setCanvas(empty, CanvasGLLayersSettings::LightBoxOff, false, "");
    CanvasLayersView neighbour;
    neighbour.layers = {layer("A")};
    // An empty list has no label to match, so even the all-layers type adds nothing.
    list.addOnionCanvas(&neighbour, 1, CanvasGLLayersSettings::OnionAllLayers, true, true);
    EXPECT_TRUE(list.layers().empty());

    Fixture f;
    list.setCanvas(f.view, CanvasGLLayersSettings::LightBoxOff, false, "");
    // Set so that clearCanvas has a draw layer to drop; otherwise the null check below would prove
    // nothing.
    list.setDrawLayer(f.a);
    list.clearCanvas();
    EXPECT_TRUE(list.layers().empty());
    EXPECT_TRUE(list.layersLightBox().empty());
    EXPECT_EQ(list.drawLayer(), nullptr);
    // A cleared list reports a width of -1 rather than 0.
    EXPECT_EQ(list.canvasWidth(), -1);
    EXPECT_TRUE(list.canvasUuid().empty());
    EXPECT_TRUE(list.selectedtLayerUuids().empty());
}

TEST(CanvasGLLayersSettings, FilledFromACanvas) {
    Canvas canvas(320, 200);
    auto ink = layer("Ink");
    canvas.addLayer(ink, "", false, false);
    canvas.updateLayersOrderFromHierarchy();
    canvas.setCurrentLayer(ink, true);
    CanvasGLLayersSettings list(false);
    list.setCanvas(&canvas, CanvasGLLayersSettings::LightBoxCurrentLayer, true, "");
    std::deque<std::shared_ptr<Layer>> expected;
    // The expected list is read from the canvas, so the test does not depend on which layers a new
    // Canvas brings with it.
    for (const auto& l : canvas.getLayers())
        if (l != canvas.getStageLayer())
            expected.push_back(l);
    EXPECT_EQ(list.layers(), expected);
    EXPECT_EQ(list.canvasUuid(), canvas.uuid());
    EXPECT_EQ(list.canvasWidth(), 320);
    EXPECT_EQ(list.currentLayerUuid(), ink->uuid());
    // Only the current layer stays unmarked, whatever else the canvas holds.
    for (size_t i = 0; i < list.layers().size(); ++i)
        EXPECT_EQ(list.layersLightBox()[i], list.layers()[i] != ink) << i;

    // A neighbouring canvas with a layer labelled like the current one.
    Canvas neighbour(320, 200);
    auto previousInk = layer("Ink");
    neighbour.addLayer(previousInk, "", false, false);
    neighbour.updateLayersOrderFromHierarchy();
    list.addOnionCanvas(&neighbour, -1, CanvasGLLayersSettings::OnionCurrentLayer, true, true);
    ASSERT_EQ(list.layers().size(), expected.size() + 1);
    // Searched by pointer, since both layers are labelled Ink and a label could not tell them
    // apart.
    const auto it = std::find(list.layers().begin(), list.layers().end(), previousInk);
    // Has to stop the test here: the next line reads the entry after the found one.
    ASSERT_NE(it, list.layers().end());
    EXPECT_EQ(*(it + 1), ink) << "above the matching layer";
}

} // namespace CanvasGLLayersSettingsTestCases
