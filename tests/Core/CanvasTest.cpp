/*
 * Checks how Canvas keeps a tree of Layer objects together with a flat list of them, where index 0
 * is the topmost layer and the stage starts at the bottom. Most tests build a small canvas, change
 * it through addLayer, replaceLayer, removeLayer or setCurrentLayer, and compare the labels in
 * list order with an expected sequence. Current and selected layers are held as uuid strings, not
 * pointers, so several tests look at what happens when a uuid names no layer. Later tests write
 * raw pixels into layers and read them back through the canvas, through a flattened image, or
 * through a copy. Helpers that touch a Layer directly bypass the canvas, which must then be told
 * to rebuild its list.
 */
#include "Core/Canvas.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace CanvasTestCases {

namespace {

// Gives the labels in the canvas's flat order, topmost first and with a group listed before its
// children, so an expected list reads from top to bottom of the stack.
std::vector<std::string> labels(const Canvas& canvas) {
    std::vector<std::string> result;
    for (const auto& layer : canvas.getLayers())
        result.push_back(layer->label());
    return result;
}

// Links parent and child in both directions by hand, without going through the canvas. The
// canvas's flat list does not know the new layer until updateLayersOrderFromHierarchy runs.
// Children are appended, so the first one added comes first in layer order.
std::shared_ptr<Layer> addChild(const std::shared_ptr<Layer>& parent, const std::string& label,
                                LayerType type = LayerType::Bitmap) {
    auto layer = std::make_shared<Layer>(label, type);
    parent->children().push_back(layer);
    layer->setParent(parent);
    return layer;
}

// ASSERT_NE needs a function returning void and leaves only this helper: after a null pointer the
// failure is recorded, but the calling test carries on.
void setPixel(Layer& layer, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = layer.getPixel(x, y, true, true);
    ASSERT_NE(p, nullptr);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// A null pixel pointer becomes an empty vector, which never equals four zeros. Tests can therefore
// tell a pixel that has no storage from one that is stored as transparent black.
std::vector<uint8_t> pixelOf(const Layer& layer, int x, int y) {
    const uint8_t* p = layer.getPixel(x, y);
    return p ? std::vector<uint8_t>(p, p + 4) : std::vector<uint8_t>();
}

std::vector<uint8_t> canvasPixel(const Canvas& canvas, int x, int y) {
    // Filled with 9 beforehand, so an expected (0, 0, 0, 0) proves that getPixel wrote the zeros
    // itself and did not just leave the buffer alone.
    uint8_t colour[4] = {9, 9, 9, 9};
    canvas.getPixel(x, y, colour);
    return std::vector<uint8_t>(colour, colour + 4);
}

} // namespace

TEST(CanvasTest, NewCanvasHoldsLayerOneAboveTheStage) {
    Canvas canvas(1920, 1080);
    EXPECT_EQ(canvas.width(), 1920);
    EXPECT_EQ(canvas.height(), 1080);
    EXPECT_EQ(labels(canvas), (std::vector<std::string>{"Layer 1", "Stage"}));
    const auto first = canvas.getLayer(0);
    EXPECT_EQ(canvas.getCurrentLayerUuid(), first->uuid());
    EXPECT_EQ(canvas.getCurrentLayer(), first);
    EXPECT_EQ(canvas.currentSelectedtLayerUuids(), (SelectedLayerMap{{first->uuid(), true}}));
    EXPECT_EQ(canvas.getStageLayer(), canvas.getLayer(1));
    EXPECT_FALSE(canvas.getStageLayer()->editable());
    const auto root = canvas.getRootLayerGroup();
    EXPECT_EQ(root->label(), "root");
    EXPECT_EQ(root->type(), LayerType::Group);
    EXPECT_EQ(first->parent().lock(), root);
    EXPECT_EQ(canvas.getStageLayer()->parent().lock(), root);
    // The quick mask belongs to the canvas but stays outside the tree: it has no index and the
    // root does not hold it at any depth. Code that walks getLayers() will not meet it.
    const auto mask = canvas.getQuickMaskLayer();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->label(), "Mask");
    EXPECT_EQ(canvas.getLayerIdx(mask->uuid()), -1);
    EXPECT_FALSE(root->isChild(mask, true));
    EXPECT_EQ(canvas.selectionMode(), CanvasSelectionMode::None);
    EXPECT_EQ(canvas.uuid().front(), '{');
    EXPECT_NE(Canvas(1, 1).uuid(), canvas.uuid());
}

TEST(CanvasTest, EmptyCanvasHasNoTree) {
    Canvas canvas;
    EXPECT_EQ(canvas.getRootLayerGroup(), nullptr);
    EXPECT_EQ(canvas.getStageLayer(), nullptr);
    EXPECT_EQ(canvas.getQuickMaskLayer(), nullptr);
    EXPECT_EQ(canvas.layerCount(), 0);
    // The copy constructor has to cope with a source whose root, stage and mask are all null, and
    // must not create a tree for it.
    Canvas copy(canvas);
    EXPECT_EQ(copy.getRootLayerGroup(), nullptr);
}

TEST(CanvasTest, LookupsMissGiveMinusOneOrNull) {
    Canvas canvas(10, 10);
    EXPECT_EQ(canvas.getLayerIdx(""), -1);
    EXPECT_EQ(canvas.getLayerIdx("{nothing}"), -1);
    EXPECT_EQ(canvas.getLayerIdxViaLabel(""), -1);
    EXPECT_EQ(canvas.getLayerIdxViaLabel("Stage"), 1);
    // With two layers the valid indices are 0 and 1; both sides of that range give null, not an
    // error.
    EXPECT_EQ(canvas.getLayer(-1), nullptr);
    EXPECT_EQ(canvas.getLayer(2), nullptr);
    EXPECT_TRUE(canvas.hasLayer(1));
    EXPECT_FALSE(canvas.hasLayer(2));
    EXPECT_TRUE(canvas.hasLayer(canvas.getStageLayer()->uuid()));
    EXPECT_TRUE(canvas.hasLayerViaLabel("Layer 1"));
    EXPECT_FALSE(canvas.hasLayerViaLabel("Layer 2"));
}

TEST(CanvasTest, AddLayerPlacesRelativeToTheReference) {
    // Each case puts "New" next to the named reference; a null reference stands for a uuid that no
    // layer has. In that last case the new layer goes to the top of the root even though below is
    // true, so the flag counts only when the reference is found.
    struct Case {
        const char* reference;
        bool below;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"Layer 1", true, {"Layer 1", "New", "Stage"}},
        {"Layer 1", false, {"New", "Layer 1", "Stage"}},
        {"Stage", true, {"Layer 1", "Stage", "New"}},
        {nullptr, true, {"New", "Layer 1", "Stage"}},
    };
    for (const auto& c : cases) {
        Canvas canvas(10, 10);
        const std::string reference = c.reference ? canvas.getLayerViaLabel(c.reference)->uuid() : "{none}";
        auto layer = std::make_shared<Layer>("New");
        // Passing false last keeps the layer beside its reference. Both possible references are
        // direct children of the root, hence the parent expected below.
        canvas.addLayer(layer, reference, c.below, false);
        EXPECT_EQ(labels(canvas), c.expected) << (c.reference ? c.reference : "none") << " " << c.below;
        EXPECT_EQ(layer->parent().lock(), canvas.getRootLayerGroup());
    }
}

TEST(CanvasTest, AddLayerIntoGroupMakesItTheTopmostChild) {
    Canvas canvas(10, 10);
    auto group = std::make_shared<Layer>("Group", LayerType::Group);
    canvas.addLayer(group, "", false, false);
    // Adding into a group inserts at the front of its children: Inner goes in first, then Top
    // lands above it, giving Group, Top, Inner.
    canvas.addLayer(std::make_shared<Layer>("Inner"), group->uuid(), false, true);
    auto top = std::make_shared<Layer>("Top");
    canvas.addLayer(top, group->uuid(), false, true);
    EXPECT_EQ(labels(canvas), (std::vector<std::string>{"Group", "Top", "Inner", "Layer 1", "Stage"}));
    EXPECT_EQ(top->parent().lock(), group);

    // A bitmap reference ignores into-group.
    auto beside = std::make_shared<Layer>("Beside");
    // The below flag still holds here: Beside goes directly under Top and takes Top's parent, so
    // it ends up inside the group between Top and Inner.
    canvas.addLayer(beside, top->uuid(), true, true);
    EXPECT_EQ(labels(canvas), (std::vector<std::string>{"Group", "Top", "Beside", "Inner", "Layer 1", "Stage"}));
    EXPECT_EQ(beside->parent().lock(), group);
}

TEST(CanvasTest, AddLayerRelativeToItselfOrNullDoesNothing) {
    Canvas canvas(10, 10);
    auto layer = std::make_shared<Layer>("Self");
    // The layer is not in the canvas yet, and its only reference is itself. The call must leave
    // the tree as it was, without adding the layer at the top as it does for other unknown uuids.
    canvas.addLayer(layer, layer->uuid(), false, false);
    canvas.addLayer(nullptr, "", false, false);
    EXPECT_EQ(labels(canvas), (std::vector<std::string>{"Layer 1", "Stage"}));
}

TEST(CanvasTest, ReplaceAndRemoveKeepTheRestOfTheTree) {
    Canvas canvas(10, 10);
    const auto first = canvas.getLayer(0);
    auto replacement = std::make_shared<Layer>("Replacement");
    // The replacement takes over the old layer's position and parent, and the old layer's parent
    // link is cleared. Selection state is not carried over, so a caller that wants the new layer
    // to be current must set it.
    canvas.replaceLayer(first->uuid(), replacement);
    EXPECT_EQ(labels(canvas), (std::vector<std::string>{"Replacement", "Stage"}));
    EXPECT_EQ(replacement->parent().lock(), canvas.getRootLayerGroup());
    EXPECT_EQ(first->parent().lock(), nullptr);
    // The current layer still names the replaced one.
    EXPECT_EQ(canvas.getCurrentLayerUuid(), first->uuid());
    // The uuid is looked up in the layer list on request, and since no layer there carries it any
    // more the result is null.
    EXPECT_EQ(canvas.getCurrentLayer(), nullptr);

    canvas.replaceLayer("{none}", std::make_shared<Layer>("Other"));
    canvas.removeLayer("{none}");
    EXPECT_EQ(labels(canvas), (std::vector<std::string>{"Replacement", "Stage"}));

    const auto stage = canvas.getStageLayer();
    // Removal differs from replacement: the removed layer keeps its parent link, and the canvas
    // still hands out the stage although the list no longer has it. A non-null getStageLayer() or
    // parent() is thus no proof that a layer is in the tree.
    canvas.removeLayer(stage->uuid());
    EXPECT_EQ(labels(canvas), (std::vector<std::string>{"Replacement"}));
    EXPECT_EQ(stage->parent().lock(), canvas.getRootLayerGroup());
    EXPECT_EQ(canvas.getStageLayer(), stage);
}

TEST(CanvasTest, SetCurrentLayerSelectsAloneOrAlongside) {
    Canvas canvas(10, 10);
    // The uuids are not checked against the tree, so made-up names work here. With false the new
    // name joins the selection; with true it replaces whatever was selected.
    canvas.setCurrentLayer("{a}", false);
    canvas.setCurrentLayer("{b}", false);
    EXPECT_EQ(canvas.getCurrentLayerUuid(), "{b}");
    EXPECT_EQ(canvas.currentSelectedtLayerUuids().count("{a}"), 1u);
    EXPECT_EQ(canvas.currentSelectedtLayerUuids().count("{b}"), 1u);
    // Three entries: "Layer 1", selected since construction, plus {a} and {b}.
    EXPECT_EQ(canvas.currentSelectedtLayerUuids().size(), 3u);
    canvas.setCurrentLayer("{c}", true);
    EXPECT_EQ(canvas.currentSelectedtLayerUuids(), (SelectedLayerMap{{"{c}", true}}));
    // An empty uuid clears the selection and is not stored as an entry itself. A null layer
    // pointer is treated the same way below.
    canvas.setCurrentLayer("", true);
    EXPECT_TRUE(canvas.currentSelectedtLayerUuids().empty());
    EXPECT_EQ(canvas.getCurrentLayerUuid(), "");
    canvas.setCurrentLayer(std::shared_ptr<Layer>(), true);
    EXPECT_EQ(canvas.getCurrentLayerUuid(), "");
}

TEST(CanvasTest, NewLayerNamesBecomeUnique) {
    Canvas canvas(10, 10);
    canvas.addLayer(std::make_shared<Layer>("Layer 3"), "", false, false);
    canvas.addLayer(std::make_shared<Layer>("Group 1", LayerType::Group), "", false, false);
    // The labels in use are Layer 1, Layer 3, Group 1 and Stage. A taken or forced name loses its
    // trailing number and gets one above the highest in use with that base: "Layer 1" becomes
    // "Layer 4", since 3 is the highest. "Layer 2" is free and not forced, so it stays. "Layer12"
    // has no space before its digits, so the whole word is the base and the result is "Layer12 1".
    struct Case {
        const char* name;
        bool force;
        const char* expected;
    };
    const Case cases[] = {
        {"Layer 1", false, "Layer 4"}, {"Layer 2", false, "Layer 2"},  {"Group 1", false, "Group 2"},
        {"Ink", true, "Ink 1"},        {"Layer12", true, "Layer12 1"}, {"Stage", false, "Stage 1"},
        {"Layer 12", true, "Layer 4"},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        // The name is rewritten in place and not registered with the canvas, which is why two of
        // the cases can both receive "Layer 4".
        canvas.vaildateNewLayerName(name, c.force);
        EXPECT_EQ(name, c.expected) << c.name;
    }
}

TEST(CanvasTest, SelectionListingFollowsTheChildrenMode) {
    Canvas canvas(10, 10);
    auto group = std::make_shared<Layer>("G", LayerType::Group);
    canvas.addLayer(group, "", false, false);
    // The tree is G holding A, B and S, with C and D inside S. Depth-first order gives G, A, B, S,
    // C, D, then Layer 1 and Stage.
    const auto a = addChild(group, "A");
    const auto b = addChild(group, "B");
    const auto sub = addChild(group, "S", LayerType::Group);
    const auto c = addChild(sub, "C");
    const auto d = addChild(sub, "D");
    // Needed because addChild changed only the tree; listing in layer order depends on the canvas
    // knowing these layers.
    canvas.updateLayersOrderFromHierarchy();
    canvas.setCurrentLayer(group, true);

    auto list = [&canvas](bool inOrder, Canvas::SelectLayerChildrenMode mode, bool groups) {
        std::deque<std::string> result;
        canvas.currentSelectedtLayerUuids(result, inOrder, mode, groups);
        return std::vector<std::string>(result.begin(), result.end());
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(list(true, Canvas::SelectLayerChildrenModeSelected, false), V{group->uuid()});
    // With the groups flag false the nested group S is left out, but its children C and D are
    // still listed. G stays in because it is selected itself.
    EXPECT_EQ(list(true, Canvas::SelectLayerChildrenModeIncludeChildren, false),
              (V{group->uuid(), a->uuid(), b->uuid(), c->uuid(), d->uuid()}));
    EXPECT_EQ(list(true, Canvas::SelectLayerChildrenModeIncludeChildren, true),
              (V{group->uuid(), a->uuid(), b->uuid(), sub->uuid(), c->uuid(), d->uuid()}));

    canvas.setCurrentLayer(c, false);
    // C is now selected too, but it lies under the selected G through S, so the outermost mode
    // reports G alone. The plain selected mode reports both.
    EXPECT_EQ(list(true, Canvas::SelectLayerChildrenModeOutermost, true), V{group->uuid()});
    EXPECT_EQ(list(true, Canvas::SelectLayerChildrenModeSelected, false), (V{group->uuid(), c->uuid()}));

    // Out of layer order the map's own order, names of no layer included.
    canvas.setCurrentLayer("{0-none}", false);
    // A std::set sorts its strings just as the selection map orders its keys, so it gives the
    // expected sequence without relying on the random uuids.
    std::set<std::string> sorted = {group->uuid(), c->uuid(), "{0-none}"};
    EXPECT_EQ(list(false, Canvas::SelectLayerChildrenModeSelected, false), V(sorted.begin(), sorted.end()));

    // The list is appended to.
    std::deque<std::string> appended = {"first"};
    canvas.currentSelectedtLayerUuids(appended, true, Canvas::SelectLayerChildrenModeOutermost, true);
    // One entry was there before and one is added, G: C is covered by it, and "{0-none}" names no
    // layer, so a listing in layer order skips it.
    EXPECT_EQ(appended.size(), 2u);
    EXPECT_EQ(appended.front(), "first");
}

TEST(CanvasTest, CanvasPixelCompositesVisibleLayersWithTheirOwnOpacity) {
    Canvas canvas(10, 10);
    const auto first = canvas.getLayer(0);
    const auto stage = canvas.getStageLayer();
    setPixel(*first, 1, 1, 0, 100, 0, 128);
    setPixel(*stage, 1, 1, 200, 0, 0, 255);
    // Bottom (200, 0, 0) opaque, then a = 128 / 255, f = 1 - a over it:
    // R = 200 f = 99.6, G = 100 a = 50.2, alpha (a + f) x 255 = 255.
    EXPECT_EQ(canvasPixel(canvas, 1, 1), (std::vector<uint8_t>{99, 50, 0, 255}));

    setPixel(*first, 2, 2, 10, 20, 30, 255);
    // Nothing lies beneath this pixel, so opacity changes only its alpha, 255 x 0.5 = 127.5 cut to
    // 127. The colour stays (10, 20, 30) and is not darkened.
    first->setOpacity(0.5f);
    EXPECT_EQ(canvasPixel(canvas, 2, 2), (std::vector<uint8_t>{10, 20, 30, 127}));

    first->setVisible(false);
    EXPECT_EQ(canvasPixel(canvas, 2, 2), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(canvasPixel(canvas, 5, 5), (std::vector<uint8_t>{0, 0, 0, 0}));

    // A group's opacity does not dim the pixel; hiding the group hides it.
    first->setVisible(true);
    first->setOpacity(1.0f);
    auto group = std::make_shared<Layer>("G", LayerType::Group);
    canvas.addLayer(group, "", false, false);
    // Moving a layer into a group takes a removal and a new add. The same Layer object is used, so
    // its pixels come along.
    canvas.removeLayer(first->uuid());
    canvas.addLayer(first, group->uuid(), false, true);
    group->setOpacity(0.5f);
    EXPECT_EQ(canvasPixel(canvas, 2, 2), (std::vector<uint8_t>{10, 20, 30, 255}));
    group->setVisible(false);
    EXPECT_EQ(canvasPixel(canvas, 2, 2), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(CanvasTest, FlattenedImageChoosesLayersOrStage) {
    Canvas canvas(200, 100);
    setPixel(*canvas.getStageLayer(), 5, 5, 255, 0, 0, 255);
    setPixel(*canvas.getLayer(0), 10, 10, 0, 0, 255, 255);
    canvas.getStageLayer()->generateBoundingBox();
    canvas.getLayer(0)->generateBoundingBox();
    const G3D::Color3 white(1.0f, 1.0f, 1.0f);
    using P = std::vector<uint8_t>;

    // The third argument takes in the ordinary layers and the fourth the stage. Here the stage's
    // red pixel at (5, 5) must give way to the white background.
    const auto layersOnly = canvas.compositedImage(false, white, true, false, true);
    EXPECT_EQ(layersOnly->label(), "Flattened Layer");
    EXPECT_EQ(pixelOf(*layersOnly, 5, 5), (P{255, 255, 255, 255}));
    EXPECT_EQ(pixelOf(*layersOnly, 10, 10), (P{0, 0, 255, 255}));
    EXPECT_EQ(pixelOf(*layersOnly, 199, 99), (P{255, 255, 255, 255}));
    // One column past the 200 wide canvas the background must not have been filled in. The pixel
    // still has storage, otherwise pixelOf would return an empty vector and the comparison would
    // fail.
    EXPECT_EQ(pixelOf(*layersOnly, 200, 99), (P{0, 0, 0, 0}));
    EXPECT_EQ(layersOnly->boundingBox(), G3D::Rect2D::xyxy(0, 0, 200, 100));

    const auto stageOnly = canvas.compositedImage(false, white, false, true, true);
    EXPECT_EQ(pixelOf(*stageOnly, 5, 5), (P{255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(*stageOnly, 10, 10), (P{255, 255, 255, 255}));

    // With the first argument true the background keeps its colour but gets alpha 0, as pixel (50,
    // 50) shows; painted pixels stay opaque.
    const auto both = canvas.compositedImage(true, G3D::Color3(0.5f, 2.0f, -1.0f), true, true, true);
    EXPECT_EQ(pixelOf(*both, 5, 5), (P{255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(*both, 10, 10), (P{0, 0, 255, 255}));
    // Background 0.5 x 255 = 127.5 cut to 127, others limited to 0..255.
    EXPECT_EQ(pixelOf(*both, 50, 50), (P{127, 255, 0, 0}));

    canvas.getLayer(0)->setVisible(false);
    const auto hidden = canvas.compositedImage(false, white, true, true, true);
    EXPECT_EQ(pixelOf(*hidden, 10, 10), (P{255, 255, 255, 255}));
}

TEST(CanvasTest, CopyRenewsUuidsAndKeepsCurrentSelectedAndStageByPosition) {
    Canvas canvas(30, 20);
    auto group = std::make_shared<Layer>("G", LayerType::Group);
    canvas.addLayer(group, "", false, false);
    auto ink = std::make_shared<Layer>("Ink");
    canvas.addLayer(ink, group->uuid(), false, true);
    setPixel(*ink, 3, 4, 1, 2, 3, 4);
    // Passing false keeps Layer 1 selected next to Ink. The order is now G, Ink, Layer 1, Stage,
    // so the copy must have index 1 as current, 1 and 2 as selected, and 3 as stage.
    canvas.setCurrentLayer(ink, false);
    canvas.setSelectionMode(CanvasSelectionMode::QuickMask);

    Canvas copy(canvas);
    EXPECT_NE(copy.uuid(), canvas.uuid());
    EXPECT_EQ(copy.width(), 30);
    EXPECT_EQ(copy.height(), 20);
    EXPECT_EQ(copy.selectionMode(), CanvasSelectionMode::QuickMask);
    ASSERT_EQ(labels(copy), labels(canvas));
    std::set<std::string> sourceUuids;
    for (const auto& layer : canvas.getLayers())
        sourceUuids.insert(layer->uuid());
    // Every copied layer gets a new uuid, so the current and selected uuids cannot simply be
    // carried over: they have to be translated to the layer at the same position.
    for (const auto& layer : copy.getLayers())
        EXPECT_EQ(sourceUuids.count(layer->uuid()), 0u) << layer->label();
    EXPECT_NE(copy.getRootLayerGroup(), canvas.getRootLayerGroup());
    EXPECT_NE(copy.getQuickMaskLayer()->uuid(), canvas.getQuickMaskLayer()->uuid());
    EXPECT_EQ(copy.getQuickMaskLayer()->label(), "Mask");

    const auto copiedInk = copy.getLayer(1);
    EXPECT_EQ(copy.getCurrentLayerUuid(), copiedInk->uuid());
    EXPECT_EQ(copy.currentSelectedtLayerUuids(),
              (SelectedLayerMap{{copy.getLayer(2)->uuid(), true}, {copiedInk->uuid(), true}}));
    EXPECT_EQ(copy.getStageLayer(), copy.getLayer(3));
    EXPECT_EQ(copiedInk->parent().lock(), copy.getLayer(0));
    EXPECT_EQ(copy.getLayer(0)->parent().lock(), copy.getRootLayerGroup());
    EXPECT_EQ(pixelOf(*copiedInk, 3, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Equal pixels in different tiles show that the pixel data is duplicated; painting on the copy
    // must not change the source.
    EXPECT_NE(copiedInk->getTile(0, 0), ink->getTile(0, 0));
}

TEST(CanvasTest, CopyWithoutAStageAddsOneOnTop) {
    Canvas canvas(10, 10);
    // The source still returns its old stage after this, but the stage has no position in the
    // list, so the copy has nothing to match and makes a new one. That one lands at index 0, above
    // Layer 1, not at the bottom as in a new canvas.
    canvas.removeLayer(canvas.getStageLayer()->uuid());
    Canvas copy(canvas);
    EXPECT_EQ(labels(copy), (std::vector<std::string>{"Stage", "Layer 1"}));
    EXPECT_EQ(copy.getStageLayer(), copy.getLayer(0));
    EXPECT_FALSE(copy.getStageLayer()->editable());
}

TEST(CanvasTest, MemorySizeCountsRecordStringsMaskAndLayers) {
    Canvas canvas(10, 10);
    canvas.setCurrentLayer("{x}", false);
    // A change to what memSize counts has to be repeated in this sum. "{x}" adds 3 as the current
    // uuid and 3 + 1 as a selection entry, next to the entry of Layer 1. The mask is added on its
    // own because the layer list does not include it.
    size_t expected = 16 + 184 + canvas.uuid().size() + canvas.getCurrentLayerUuid().size();
    for (const auto& entry : canvas.currentSelectedtLayerUuids())
        expected += entry.first.size() + 1;
    expected += canvas.getQuickMaskLayer()->memSize();
    expected += canvas.getLayer(0)->memSize() + canvas.getLayer(1)->memSize();
    EXPECT_EQ(canvas.memSize(), expected);
}

} // namespace CanvasTestCases
