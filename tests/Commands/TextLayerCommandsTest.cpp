// The text layer commands: where a new text layer goes and what it holds,
// the commit of a text edit and its undo, and the rasterisation of text
// layers with its undo and redo.

#include "tests/Commands/TextLayerTestFixture.h"

#include "Commands/Canvas/TextLayerCommands.h"
#include "Commands/Canvas/TransformLayersCommand.h"
#include "Core/Log.h"
#include "Core/Tile.h"

#include <sstream>

namespace TextLayerCommandsTestCases {

namespace {

// Looks the layer up afresh by the uuid the command holds. Redo builds a new layer object, so a
// pointer kept from before an undo would not be the one on the canvas.
std::shared_ptr<Layer> textLayerOf(const Canvas& canvas, const NewLayerTextCommand& command) {
    std::string uuid;
    command.layerUuid(uuid);
    return canvas.getLayer(uuid);
}

TEST_F(TextLayerTest, NewTextLayerIsNamedStyledAndCentredOnItsAnchor) {
    auto first = std::make_shared<NewLayerTextCommand>(panel->uuid(), G3D::Vector2(60, 90), "New Text Layer");
    workspace.execAndAddUndoPoint(first, "");
    std::shared_ptr<Layer> layer = textLayerOf(*canvas, *first);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->label(), "Layer Text 1");
    EXPECT_EQ(layer->type(), LayerType::Text);
    EXPECT_EQ(canvas->getCurrentLayer(), layer);
    // Ink was the current layer, so the text layer goes directly above it.
    EXPECT_EQ(flatLabels(*canvas), (std::vector<std::string>{"Layer Text 1", "Ink", "Stage"}));
    const std::shared_ptr<LayerText>& text = layer->layerText();
    EXPECT_EQ(text->text(), "New Text Layer");
    // Creating the layer does not draw it; the text is only marked as needing a redraw.
    EXPECT_TRUE(text->needsRedraw());
    // The placement is a plain translation to the anchor, without rotation or scale.
    EXPECT_EQ(text->transform(), G3D::Matrix2D(G3D::Matrix2::identity(), G3D::Vector2(60, 90)));
    EXPECT_EQ(text->paragraphStyleSheets()[0]->justification(), LayerTextTypes::TextAlignmentCenter);
    EXPECT_FLOAT_EQ(text->characterStyleSheets()[0]->fontSize(), 40.0f);
    ASSERT_EQ(text->fontSet().size(), 1u);
    EXPECT_EQ(text->fontSet()[0]->name(), TestFonts::kSans);
    // The index points into the layer's own font set, which holds exactly one font here.
    EXPECT_EQ(text->characterStyleSheets()[0]->fontIndex(), 0);
    // The text has 14 characters, so carets 0 and 14 are its two ends. Centred text runs equally
    // far to both sides of x = 0 and the ends add up to about zero; the 1 allows for rounding,
    // such as -80 and 81.
    EXPECT_LE(std::abs(caret(text, 0).x + caret(text, 14).x), 1) << "centred on the anchor";
    EXPECT_EQ(app->notifications().back(), "panelChanged");

    auto second = std::make_shared<NewLayerTextCommand>(panel->uuid(), "Caption");
    workspace.execAndAddUndoPoint(second, "");
    std::shared_ptr<Layer> centred = textLayerOf(*canvas, *second);
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->label(), "Layer Text 2");
    // This command was built without a position, and the text is then placed at (128, 128).
    EXPECT_EQ(centred->layerText()->transform(), G3D::Matrix2D(G3D::Matrix2::identity(), G3D::Vector2(128, 128)));
}

TEST_F(TextLayerTest, NewTextLayerGoesAboveTheCurrentOrFirstLayerOrIntoTheCurrentGroup) {
    // No current layer: above the first of the flat list.
    canvas->setCurrentLayer(std::string(), true);
    // With no current layer to go by, the command falls back on the first layer of the flat list,
    // which is Ink.
    auto noCurrent = std::make_shared<NewLayerTextCommand>(panel->uuid(), "a");
    workspace.execAndAddUndoPoint(noCurrent, "");
    EXPECT_EQ(flatLabels(*canvas), (std::vector<std::string>{"Layer Text 1", "Ink", "Stage"}));

    // A current group: at its top.
    auto group = groupLayer("Group");
    appendChild(group, filledLayer("Inside", 0, 0, 4, 4, 1, 2, 3, 255));
    // Replaces the whole tree, including the text layer just made. The next one is "Layer Text 1"
    // again, so the number comes from the labels on the canvas and not from a running counter.
    setRootChildren(*canvas, {group}, true);
    canvas->setCurrentLayer(group, true);
    workspace.execAndAddUndoPoint(std::make_shared<NewLayerTextCommand>(panel->uuid(), "b"), "");
    EXPECT_EQ(flatLabels(*canvas), (std::vector<std::string>{"Group", "Layer Text 1", "Inside", "Stage"}));

    // No layer at all: nothing is added, and undo has nothing to take back.
    setRootChildren(*canvas, {}, false);
    auto empty = std::make_shared<NewLayerTextCommand>(panel->uuid(), "c");
    workspace.execAndAddUndoPoint(empty, "");
    EXPECT_EQ(canvas->layerCount(), 0);
    // The command that added nothing is still the latest in the history. Its undo must not touch
    // the canvas, for instance by restoring an earlier tree.
    workspace.undoCommand();
    EXPECT_EQ(canvas->layerCount(), 0);
}

TEST_F(TextLayerTest, NewTextLayerUndoRestoresAndRedoRebuildsWithTheSameUuid) {
    const CanvasRecord before = recordCanvas(*canvas);
    auto command = std::make_shared<NewLayerTextCommand>(panel->uuid(), G3D::Vector2(10, 20), "Hi");
    workspace.execAndAddUndoPoint(command, "");
    const std::string uuid = textLayerOf(*canvas, *command)->uuid();
    workspace.undoCommand();
    EXPECT_EQ(recordCanvas(*canvas), before) << recordCanvas(*canvas).describe();

    // Redo builds the layer again from the tool's styles as they are now.
    tools->textCurrentCharacterStyleSheet()->setFontSize(12);
    workspace.redoCommand();
    std::shared_ptr<Layer> layer = textLayerOf(*canvas, *command);
    ASSERT_TRUE(layer);
    // The layer is built anew but keeps its uuid, so later commands that name it still find it
    // after a redo.
    EXPECT_EQ(layer->uuid(), uuid);
    EXPECT_FLOAT_EQ(layer->layerText()->characterStyleSheets()[0]->fontSize(), 12.0f);
    EXPECT_EQ(canvas->getCurrentLayer(), layer);
}

TEST_F(TextLayerTest, TextEditCommitsTheEditedCopyAndUndoPutsTheOldTextBack) {
    auto create = std::make_shared<NewLayerTextCommand>(panel->uuid(), G3D::Vector2(50, 50), "New Text Layer");
    workspace.execAndAddUndoPoint(create, "");
    std::shared_ptr<Layer> layer = textLayerOf(*canvas, *create);
    const std::string original = json(*layer);

    // Hands out a working copy for the edit. The canvas layer stays as it was until the command
    // below commits the copy.
    std::shared_ptr<Layer> edited = project->getTempReplaceLayer(panel->uuid(), layer->uuid(), true);
    ASSERT_TRUE(edited);
    // Takes away "New " and puts "Old " in its place, which makes "Old Text Layer": same length,
    // different content.
    edited->layerText()->deleteText(0, 4);
    edited->layerText()->insertText("Old ", 0);
    const std::string changed = json(*edited);
    ASSERT_NE(changed, original);

    workspace.execAndAddUndoPoint(std::make_shared<ApplyTextEditCommand>(panel->uuid(), layer->uuid(), edited), "");
    EXPECT_EQ(json(*canvas->getLayer(layer->uuid())), changed);
    // If the canvas took over the edited object itself, further typing in it would change the
    // committed layer behind the undo history.
    EXPECT_NE(canvas->getLayer(layer->uuid()), edited) << "the canvas holds its own copy";
    EXPECT_EQ(app->notifications().back(), "canvasChanged");
    workspace.undoCommand();
    EXPECT_EQ(json(*canvas->getLayer(layer->uuid())), original);
    workspace.redoCommand();
    EXPECT_EQ(json(*canvas->getLayer(layer->uuid())), changed);

    // An edit of a canvas unloaded in the meantime is dropped.
    auto late = std::make_shared<ApplyTextEditCommand>(panel->uuid(), layer->uuid(), edited);
    panel->closeCanvas();
    ASSERT_FALSE(panel->canvasLoaded());
    // Run directly and not through the workspace, because the history plays no part here: the
    // point is that exec on an unloaded canvas returns without loading it.
    late->exec();
    EXPECT_FALSE(panel->canvasLoaded()) << "the command never loads a canvas";
}

TEST_F(TextLayerTest, RasterisingConvertsTextLayersAndLogsTheOthers) {
    auto create = std::make_shared<NewLayerTextCommand>(panel->uuid(), G3D::Vector2(80, 80), "Ab");
    workspace.execAndAddUndoPoint(create, "");
    std::shared_ptr<Layer> text = textLayerOf(*canvas, *create);
    const std::string textJson = json(*text);
    const std::string inkUuid = canvas->getLayerViaLabel("Ink")->uuid();
    const CanvasRecord before = recordCanvas(*canvas);

    std::ostringstream log;
    // The log writes through this global stream pointer. It has to be put back before the local
    // string stream goes out of scope, or later logging would use a destroyed object.
    std::ostream* saved = out;
    out = &log;
    workspace.execAndAddUndoPoint(
        std::make_shared<RasterizeLayerCommand>(panel->uuid(), std::vector<std::string>{text->uuid(), inkUuid, "{none}"}),
        "");
    out = saved;
    // One line for the bitmap layer and one for the unknown uuid, in the order requested. Neither
    // stops the text layer in the same request from being converted.
    EXPECT_EQ(log.str(), "FAIL: layer can't be rasterised\nFAIL: no layer\n");
    // The converted layer keeps its uuid but is looked up again, as the old pointer may refer to
    // the layer that was replaced.
    std::shared_ptr<Layer> flat = canvas->getLayer(text->uuid());
    EXPECT_EQ(flat->type(), LayerType::Bitmap);
    EXPECT_FALSE(flat->layerText());
    EXPECT_FALSE(flat->boundingBox().isEmpty());
    EXPECT_TRUE(flat->boundingBox().contains(G3D::Vector2(80, 70))) << "the glyphs lie at the anchor";
    const CanvasRecord rasterised = recordCanvas(*canvas);

    // Captured once more, since redo runs over the same three uuids and may log the same refusals.
    out = &log;
    workspace.undoCommand();
    EXPECT_EQ(recordCanvas(*canvas), before) << recordCanvas(*canvas).describe();
    // Compares the text data as well, so that undo gives back editable text and not just the same
    // picture.
    EXPECT_EQ(json(*canvas->getLayer(text->uuid())), textJson);
    workspace.redoCommand();
    out = saved;
    EXPECT_EQ(recordCanvas(*canvas), rasterised);
}

} // namespace

TEST_F(TextLayerTest, TransformDrawsATextLayerAfreshAtItsNewPlacement) {
    auto create = std::make_shared<NewLayerTextCommand>(panel->uuid(), G3D::Vector2(60, 60), "Turn");
    workspace.execAndAddUndoPoint(create, "");
    std::shared_ptr<Layer> layer = textLayerOf(*canvas, *create);
    // The layer needs pixels at its old placement first; otherwise the test could not tell a fresh
    // drawing from old pixels left behind.
    layout.rasterizeToLayer(layer->layerText(), layout.generateParagraphs(layer->layerText(), -1, -1), layer);
    const std::string uuid = layer->uuid();
    // Maps (x, y) to (160 - y, x), so the anchor (60, 60) moves to (100, 60).
    const G3D::Matrix2D quarterTurn(0, -1, 160, 1, 0, 0, 0, 0, 1);

    // What the text looks like drawn at the transformed placement.
    auto expected = std::make_shared<Layer>("Expected", LayerType::Text);
    // The text is copied, so that setting the transform on the expected layer leaves the real one
    // as it is.
    expected->setLayerText(std::make_shared<LayerText>(*layer->layerText()));
    // The order matters: the text is placed at its anchor first and the result is then turned. The
    // other way round, it would turn about its own origin.
    expected->layerText()->setTransform(quarterTurn * layer->layerText()->transform());
    layout.rasterizeToLayer(expected->layerText(), layout.generateParagraphs(expected->layerText(), -1, -1),
                            expected);
    // Collects the tiles that have at least one non-zero byte. A cleared tile left in one layer
    // and absent from the other then does not count as a difference.
    auto pixels = [](const Layer& l) {
        std::map<int, std::vector<uint8_t>> out;
        for (const auto& [key, tile] : l.tiles()) {
            if (!tile || tile->empty || !tile->pixels)
                continue;
            std::vector<uint8_t> bytes(tile->pixels, tile->pixels + Tile::kSize * Tile::kSize * 4);
            if (std::any_of(bytes.begin(), bytes.end(), [](uint8_t v) { return v != 0; }))
                out[key] = std::move(bytes);
        }
        return out;
    };
    const auto want = pixels(*expected);
    ASSERT_FALSE(want.empty());
    // Shows that the old drawing differs from the expected one, so a transform that left the
    // pixels alone could not pass.
    ASSERT_NE(pixels(*layer), want);

    workspace.execAndAddUndoPoint(
        std::make_shared<TransformLayersCommand>(panel->uuid(), std::vector<std::string>{uuid}, quarterTurn), "");
    // The match is byte for byte, which asks for the glyphs to be drawn again from the text at the
    // new placement.
    EXPECT_EQ(pixels(*canvas->getLayer(uuid)), want) << "the turned text is drawn sharp, not left where it was";
}

} // namespace TextLayerCommandsTestCases
