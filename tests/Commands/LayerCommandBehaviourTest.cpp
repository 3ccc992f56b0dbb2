// What the layer commands decide beyond the round trip: names of new
// layers, uuids that survive undo and redo for the commands queued after
// them, unloaded canvases, merged pixels, and the property commands' rules.

#include "tests/Commands/CommandTestEnvironment.h"

#include <cstring>
#include <functional>

#include "Commands/Canvas/GroupDuplicateLayerCommands.h"
#include "Commands/Canvas/LayerCreationCommands.h"
#include "Commands/Canvas/LayerPropertyCommands.h"
#include "Commands/Canvas/LayerTreeCommands.h"
#include "Commands/Canvas/MergeLayersCommands.h"
#include "Core/SimpleImage.h"
#include "Core/Tile.h"

namespace LayerCommandBehaviourTestCases {

namespace {

// Root children of a canvas given by label, top first; the first is current.
std::vector<std::shared_ptr<Layer>> labelled(const std::vector<std::string>& labels) {
    std::vector<std::shared_ptr<Layer>> layers;
    // With this start, width and step, three labels give x ranges [-200, -140), [-110, -50) and
    // [-20, 40). The layers stay 30 pixels apart, so none covers another and a merged result keeps
    // the pixels of each.
    int offset = -200;
    for (const std::string& label : labels) {
        layers.push_back(filledLayer(label, offset, -30, offset + 60, 30, 40, 80, 120, 200));
        offset += 90;
    }
    return layers;
}

// One case of LayerNaming. The command is built by a function rather than stored, because it needs
// uuids that exist only once the test has filled its canvas. The expected list is the whole flat
// list, top first, with the stage layer that the test keeps at the bottom.
struct NamingRow {
    const char* name;
    std::vector<std::string> labels;
    std::function<std::shared_ptr<Command>(const std::string& panel, const Canvas&)> make;
    std::vector<std::string> expected;
};

// Numbers are taken from labels with the same base word: the largest one found plus one, where a
// bare word counts as 0. "Layer 1" and "Layer 3" therefore give "Layer 4", and "Ink" adds nothing
// to the count for "Layer". The first label is current when the command runs, and the new layer or
// group lands directly above it.
const NamingRow kNamingRows[] = {
    {"NextAfterLargestNumber", {"Layer 1", "Layer 3"},
     [](const std::string& p, const Canvas&) { return std::make_shared<NewLayerCommand>(p); },
     {"Layer 4", "Layer 1", "Layer 3", "Stage"}},
    {"CopySuffixCountsItsNumber", {"Layer 9 copy"},
     [](const std::string& p, const Canvas&) { return std::make_shared<NewLayerCommand>(p); },
     {"Layer 10", "Layer 9 copy", "Stage"}},
    {"BareWordCountsAsZero", {"Layer"},
     [](const std::string& p, const Canvas&) { return std::make_shared<NewLayerCommand>(p); },
     {"Layer 1", "Layer", "Stage"}},
    {"NoLayerLabelStartsAtOne", {"Ink"},
     [](const std::string& p, const Canvas&) { return std::make_shared<NewLayerCommand>(p); },
     {"Layer 1", "Ink", "Stage"}},
    {"DuplicateDirectlyAbove", {"Sky", "Ink"},
     [](const std::string& p, const Canvas& c) {
         // Source and target panel are the same here, which is what makes the copy take a new
         // number and sit next to its source. A copy into another panel follows different rules,
         // tested further down.
         return std::make_shared<DuplicateLayerCommand>(c.getLayer(0)->uuid(), p, p);
     },
     {"Sky 1", "Sky", "Ink", "Stage"}},
    {"DuplicateAdvancesTheNumber", {"Sky 2"},
     [](const std::string& p, const Canvas& c) {
         return std::make_shared<DuplicateLayerCommand>(c.getLayer(0)->uuid(), p, p);
     },
     {"Sky 3", "Sky 2", "Stage"}},
    {"GroupNumbered", {"Group 2", "Ink"},
     [](const std::string& p, const Canvas&) { return std::make_shared<NewLayerGroupCommand>(p); },
     {"Group 3", "Group 2", "Ink", "Stage"}},
    {"FlattenCountsTheOldFlattenedLayer", {"Flattened Layer"},
     [](const std::string& p, const Canvas&) { return std::make_shared<FlattenImageCommand>(p, true); },
     {"Flattened Layer 1", "Stage"}},
    {"MergeVisibleNumbered", {"Merged Layers", "Ink"},
     [](const std::string& p, const Canvas&) { return std::make_shared<FlattenImageCommand>(p, false); },
     {"Merged Layers 1", "Stage"}},
    {"MergeKeepsTheDestinationLabel", {"Ink", "Paper"},
     [](const std::string& p, const Canvas& c) {
         // Only the upper layer is named; the command finds the sibling below by itself. The
         // merged layer carries the label of the named layer, so "Ink" over "Paper" becomes "Ink".
         return std::make_shared<MergeLayersCommand>(p, c.getLayer(0)->uuid());
     },
     {"Ink", "Stage"}},
};

// The parameter comes from WithParamInterface and not from TestWithParam, because CommandTest
// already derives from testing::Test and a second Test base would make the fixture ambiguous.
class LayerNaming : public CommandTest, public ::testing::WithParamInterface<NamingRow> {};

TEST_P(LayerNaming, NewLayersGetTheExpectedLabelAndPlace) {
    const NamingRow& row = GetParam();
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    setRootChildren(canvas, labelled(row.labels), true);
    // setRootChildren leaves no layer current, so the layer the new one is placed against has to
    // be chosen here, before the command is made and run.
    canvas.setCurrentLayer(canvas.getLayer(0), true);
    workspace.execAndAddUndoPoint(row.make(panel->uuid(), canvas), "");
    EXPECT_EQ(flatLabels(canvas), row.expected);
}

// The row name becomes part of the test name, so it must be unique within the table and made of
// letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Rows, LayerNaming, ::testing::ValuesIn(kNamingRows),
                         [](const ::testing::TestParamInfo<NamingRow>& info) { return info.param.name; });

// A command that makes a layer and a second one that changes that layer by
// its uuid: after both are undone and redone the second must still apply.
struct ChainRow {
    // One case of CreatedLayerUuid. Besides returning the command, make writes the uuid of the
    // layer to be created into made. It does so before the command has run, so each command must
    // settle that uuid when it is constructed and use the same one at every exec and redo.
    const char* name;
    std::function<std::shared_ptr<Command>(const std::string& panel, const Canvas&, std::string& made)> make;
};

const ChainRow kChainRows[] = {
    {"NewLayer",
     [](const std::string& p, const Canvas&, std::string& made) {
         auto command = std::make_shared<NewLayerCommand>(p);
         made = command->newLayerUuid();
         return command;
     }},
    {"PasteImage",
     [](const std::string& p, const Canvas&, std::string& made) {
         // Static storage keeps the four bytes valid after the lambda returns, whether or not the
         // image takes its own copy of them.
         static const unsigned char pixel[] = {9, 8, 7, 255};
         auto command =
             std::make_shared<PasteImageAsLayerCommand>(p, std::make_shared<SimpleImage>(pixel, 4, 1, 1), -1, -1);
         made = command->newLayerUuid();
         return command;
     }},
    {"NewGroup",
     [](const std::string& p, const Canvas&, std::string& made) {
         auto command = std::make_shared<NewLayerGroupCommand>(p);
         made = command->newLayerUuid();
         return command;
     }},
    {"Duplicate",
     [](const std::string& p, const Canvas& c, std::string& made) {
         auto command = std::make_shared<DuplicateLayerCommand>(c.getLayer(0)->uuid(), p, p);
         // The command can duplicate several layers and so returns a list; with one source the
         // first entry is the copy.
         made = command->dstLayerUuid().front();
         return command;
     }},
    {"MergeDown",
     [](const std::string& p, const Canvas& c, std::string& made) {
         // "Ink" has "Paper" as its sibling below, so this merge has something to work on.
         auto command = std::make_shared<MergeLayersCommand>(p, c.getLayer(0)->uuid());
         made = command->newLayerUuid();
         return command;
     }},
    {"Flatten",
     [](const std::string& p, const Canvas&, std::string& made) {
         auto command = std::make_shared<FlattenImageCommand>(p, true);
         made = command->newLayerUuid();
         return command;
     }},
};

class CreatedLayerUuid : public CommandTest, public ::testing::WithParamInterface<ChainRow> {};

// Later commands in the undo history refer to a layer by uuid only. If redo made the layer again
// under a fresh uuid, the opacity command behind it would find nothing to change. The test puts
// such a pair in the history and replays it.
TEST_P(CreatedLayerUuid, RedoRecreatesTheUuidTheNextCommandNames) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    setRootChildren(canvas, labelled({"Ink", "Paper"}), true);
    canvas.setCurrentLayer(canvas.getLayer(0), true);

    std::string made;
    workspace.execAndAddUndoPoint(GetParam().make(panel->uuid(), canvas, made), "");
    ASSERT_TRUE(canvas.hasLayer(made));
    workspace.execAndAddUndoPoint(std::make_shared<SetLayerOpacityCommand>(panel->uuid(), made, 0.3f), "");
    // The record holds uuids as well as pixels and attributes, so a layer that comes back looking
    // the same but under another uuid still fails the comparison.
    const CanvasRecord after = recordCanvas(canvas);

    // The second round undoes a layer that was itself made by redo, which the first round cannot
    // cover.
    for (int round = 0; round < 2; ++round) {
        workspace.undoCommand();
        // Undo runs newest first: the first call takes back the opacity, the second removes the
        // created layer.
        workspace.undoCommand();
        EXPECT_FALSE(canvas.hasLayer(made));
        workspace.redoCommand();
        workspace.redoCommand();
        // This has to stop the test on failure, since the next line dereferences the layer found
        // by this uuid.
        ASSERT_TRUE(canvas.hasLayer(made));
        EXPECT_FLOAT_EQ(canvas.getLayer(made)->opacity(), 0.3f);
        EXPECT_EQ(recordCanvas(canvas), after);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CreatedLayerUuid, ::testing::ValuesIn(kChainRows),
                         [](const ::testing::TestParamInfo<ChainRow>& info) { return info.param.name; });

TEST_F(CommandTest, UndoOnACanvasThatCannotBeLoadedReportsFailure) {
    std::shared_ptr<Panel> panel = addPanel("Unsaved");
    setRootChildren(*panel->canvas(true), labelled({"Ink"}), true);
    panel->canvas(true)->setCurrentLayer(panel->canvas(true)->getLayer(0), true);
    workspace.execAndAddUndoPoint(std::make_shared<NewLayerCommand>(panel->uuid()), "");
    // Never saved: there is no file to load the canvas from.
    panel->closeCanvas();
    ASSERT_FALSE(panel->canvasLoaded());

    // The panel still exists, but its canvas can be neither used nor loaded. The command must tell
    // the user so through one failed report instead of passing over it in silence.
    workspace.undoCommand();
    ASSERT_EQ(workspace.reports.size(), 1u);
    EXPECT_FALSE(workspace.reports[0].success);
    EXPECT_NE(workspace.reports[0].message.find("could not be loaded"), std::string::npos);

    // Redo is still reached after the failed undo and adds a report of its own, so reports grows
    // to two and the new one is at index 1.
    workspace.redoCommand();
    ASSERT_EQ(workspace.reports.size(), 2u);
    EXPECT_FALSE(workspace.reports[1].success);
}

// The counterpart of the failing case: here a file exists. The canvas is saved with the new layer
// already in it, so undo has to load that file first and then take the layer out of the loaded
// tree.
TEST_F(CommandTest, UndoLoadsAnUnloadedCanvasFirst) {
    std::shared_ptr<Panel> panel = addPanel("Saved");
    Canvas* canvas = panel->canvas(true);
    setRootChildren(*canvas, labelled({"Ink"}), true);
    canvas->setCurrentLayer(canvas->getLayer(0), true);
    auto command = std::make_shared<NewLayerCommand>(panel->uuid());
    workspace.execAndAddUndoPoint(command, "");
    panel->setCurrentFilePath((tempDir / "Panels" / "Saved.zqn").string());
    std::string errors;
    // Saving must come before closeCanvas, because afterwards the file is the only source the
    // canvas can be restored from.
    ASSERT_TRUE(panel->save(errors, false)) << errors;
    panel->closeCanvas();
    ASSERT_FALSE(panel->canvasLoaded());

    workspace.undoCommand();
    EXPECT_TRUE(workspace.reports.empty());
    ASSERT_TRUE(panel->canvasLoaded());
    // The canvas is fetched from the panel again, since the pointer taken at the start belongs to
    // the canvas that was closed.
    EXPECT_EQ(flatLabels(*panel->canvas(true)), (std::vector<std::string>{"Ink", "Stage"}));
    workspace.redoCommand();
    EXPECT_TRUE(panel->canvas(true)->hasLayer(command->newLayerUuid()));
}

TEST_F(CommandTest, CommandOfADeletedPanelDoesNothingAndReportsNothing) {
    std::shared_ptr<Panel> panel = addPanel("Gone");
    setRootChildren(*panel->canvas(true), labelled({"Ink"}), true);
    auto command = std::make_shared<SetLayerOpacityCommand>(panel->uuid(), panel->canvas(true)->getLayer(0)->uuid(),
                                                            0.5f);
    // The local shared_ptr keeps the Panel object alive, but the project no longer lists it. The
    // command knows its panel by uuid, so the lookup fails even though the object still exists.
    project->panels().clear();
    EXPECT_EQ(command->canvas(true), nullptr);
    workspace.execAndAddUndoPoint(command, "");
    workspace.undoCommand();
    workspace.redoCommand();
    // A missing panel is not an error: exec, undo and redo all pass silently, unlike a panel whose
    // canvas cannot be loaded, which is reported.
    EXPECT_TRUE(workspace.reports.empty());
    EXPECT_EQ(app->notificationCount("panelChanged"), 0);
}

// Merged pixels are the layers composited bottom first, each with its own
// mode at its world opacity.
TEST_F(CommandTest, MergeAndFlattenGiveTheCompositeOfTheLayers) {
    struct Row {
        const char* name;
        bool flatten;
        bool mergeAll;
    };
    // Three ways into the same merge: two through FlattenImageCommand with its flag on or off, and
    // one through an explicit list of uuids. In the last row the flatten field is not read.
    for (const Row row : {Row{"Flatten", true, false}, Row{"MergeVisible", false, false},
                          Row{"MergeSelected", false, true}}) {
        SCOPED_TRACE(row.name);
        std::shared_ptr<Panel> panel = addPanel(row.name);
        Canvas& canvas = *panel->canvas(true);
        auto top = filledLayer("Top", -150, -40, 20, 30, 250, 20, 20, 140);
        top->setBlendType(LayerBlendType::Screen);
        auto group = groupLayer("Group 1");
        // The group's opacity reaches the result only through its child: inner is opaque by
        // itself, but its world opacity is 0.5, and that is the value a merge must use.
        group->setOpacity(0.5f);
        group->setBlendType(LayerBlendType::Multiply);
        auto inner = filledLayer("Inner", -60, -60, 90, 10, 20, 250, 20, 255);
        inner->setBlendType(LayerBlendType::Multiply);
        appendChild(group, inner);
        auto hidden = filledLayer("Hidden", -10, -10, 10, 10, 1, 1, 1, 255);
        // The hidden layer is opaque and nearly black and lies above the bottom layer, so merging
        // it by mistake would darken the pixels around the origin. It is left out of the expected
        // composite, even though the third row names it in its list.
        hidden->setVisible(false);
        auto bottom = filledLayer("Bottom", -200, -200, 130, 130, 30, 30, 220, 255);
        setRootChildren(canvas, {top, group, hidden, bottom}, false);
        canvas.setCurrentLayer(top, true);

        // The expected image is built before the command runs, while the source layers are still
        // in the tree and inner still takes its world opacity from its group. The order is bottom,
        // inner, top, because Multiply and Screen act on what already lies beneath.
        auto expected = std::make_shared<Layer>();
        for (const auto& layer : {bottom, inner, top})
            expected->compositeLayer(layer, false, layer->worldOpacity(), layer->blendType());

        std::shared_ptr<MergeCommandBase> command;
        if (row.mergeAll)
            command = std::make_shared<MergeLayersCommand>(
                panel->uuid(), std::vector<std::string>{top->uuid(), group->uuid(), hidden->uuid(), bottom->uuid()},
                top->uuid());
        else
            command = std::make_shared<FlattenImageCommand>(panel->uuid(), row.flatten);
        workspace.execAndAddUndoPoint(command, "");
        std::shared_ptr<Layer> merged = canvas.getLayer(command->newLayerUuid());
        ASSERT_TRUE(merged);

        size_t compared = 0;
        for (const auto& [key, tile] : expected->tiles()) {
            if (!tile || tile->empty) continue;
            auto found = merged->tiles().find(key);
            ASSERT_NE(found, merged->tiles().end()) << "tile " << key;
            // The bytes must match exactly, with no tolerance for rounding. That works only as
            // long as the commands composite the same layers in the same order as the loop above.
            ASSERT_EQ(0, std::memcmp(found->second->pixels, tile->pixels, Tile::kSize * Tile::kSize * 4))
                << "tile " << key;
            ++compared;
        }
        // Without a minimum count, an expected layer with no filled tiles would let the loop pass
        // having compared nothing.
        EXPECT_GE(compared, 4u);
        // The loop above finds tiles missing from the merged layer; this one looks the other way,
        // for filled tiles at keys the expected layer does not have.
        for (const auto& [key, tile] : merged->tiles())
            EXPECT_TRUE(!tile || tile->empty || expected->tiles().count(key)) << "extra tile " << key;
    }
}

// --- Property commands ---

TEST_F(CommandTest, ValueCommandWithMismatchedListsDoesNothing) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    setRootChildren(canvas, labelled({"A", "B", "C"}), true);
    const CanvasRecord before = recordCanvas(canvas);
    std::vector<std::string> uuids;
    for (int i = 0; i < 3; ++i) uuids.push_back(canvas.getLayer(i)->uuid());
    // Three uuids but two values. The command must reject the whole call and not apply 0.1 and 0.2
    // to the first two layers.
    workspace.execAndAddUndoPoint(
        std::make_shared<SetLayerOpacityCommand>(panel->uuid(), uuids, std::vector<float>{0.1f, 0.2f}), "");
    EXPECT_EQ(recordCanvas(canvas), before);
    // This change bypasses the undo history. If the rejected command had still stored old
    // opacities, undo would write one back over 0.9.
    canvas.getLayer(0)->setOpacity(0.9f);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(canvas.getLayer(0)->opacity(), 0.9f);
}

TEST_F(CommandTest, OpacityDragRetargetsTheSameLayersOnly) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    setRootChildren(canvas, labelled({"A", "B"}), true);
    auto a = canvas.getLayer(0);
    auto b = canvas.getLayer(1);
    a->setOpacity(0.8f);
    auto command = std::make_shared<SetLayerOpacityCommand>(panel->uuid(), std::vector<std::string>{a->uuid(), b->uuid()},
                                                            std::vector<float>{0.6f, 0.6f});
    workspace.execAndAddUndoPoint(command, "");

    // The same two layers in another order do not count as the same target: the call returns true
    // and 10 percent is not applied. With the order the command was made with, it returns false
    // and 50 percent becomes 0.5 on both layers.
    EXPECT_TRUE(command->updateOpacity({b->uuid(), a->uuid()}, 10));
    EXPECT_FLOAT_EQ(a->opacity(), 0.6f);
    EXPECT_FALSE(command->updateOpacity({a->uuid(), b->uuid()}, 50));
    EXPECT_FLOAT_EQ(a->opacity(), 0.5f);
    EXPECT_FLOAT_EQ(b->opacity(), 0.5f);

    // Retargeting keeps the values stored at the first exec, so one undo jumps back over 0.5 and
    // 0.6 to the original 0.8 and 1.0.
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(a->opacity(), 0.8f);
    EXPECT_FLOAT_EQ(b->opacity(), 1.0f);
}

TEST_F(CommandTest, UndoSkipsALayerDeletedMeanwhile) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    setRootChildren(canvas, labelled({"A", "B"}), true);
    auto a = canvas.getLayer(0);
    auto b = canvas.getLayer(1);
    workspace.execAndAddUndoPoint(std::make_shared<SetLayerVisibilityCommand>(
                                      panel->uuid(), std::vector<std::string>{a->uuid(), b->uuid()},
                                      std::vector<bool>{false, false}),
                                  "");
    EXPECT_EQ(workspace.completeToolCalls, (std::vector<bool>{true}));
    // The layer is removed without a command, so the history still names its uuid. Undo must
    // restore b and pass over a; the local pointer keeps a alive to show that it was neither
    // changed nor put back.
    canvas.removeLayer(a->uuid());
    workspace.undoCommand();
    EXPECT_TRUE(b->visible());
    EXPECT_FALSE(a->visible());
    EXPECT_FALSE(canvas.hasLayer(a->uuid()));
}

TEST_F(CommandTest, LockCommandMarksOnlyTheFileChangedOnExec) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    setRootChildren(canvas, labelled({"A"}), true);
    workspace.execAndAddUndoPoint(std::make_shared<SetLayerLockedCommand>(panel->uuid(), canvas.getLayer(0)->uuid(),
                                                                          false),
                                  "");
    // Passing false leaves the layer not editable, so the command's value is the editable state
    // and not a locked flag.
    EXPECT_FALSE(canvas.getLayer(0)->editable());
    EXPECT_TRUE(workspace.renderQueue.empty());
    EXPECT_TRUE(workspace.panelPreviews.empty());
    // Locking changes no pixels, so nothing is queued for rendering or preview, and the exact list
    // also rules out any further notification.
    EXPECT_EQ(app->notifications(), (std::vector<std::string>{"canvasChanged"}));
}

TEST_F(CommandTest, SelectLayersWithNoCurrentLayerSelectsOnlyTheGivenLayers) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    setRootChildren(canvas, labelled({"A", "B"}), true);
    canvas.setCurrentLayer(canvas.getLayer(0), true);
    const std::string b = canvas.getLayer(1)->uuid();
    workspace.execAndAddUndoPoint(std::make_shared<SetCurrentLayerCommand>(panel->uuid(), std::deque<std::string>{b},
                                                                           std::string()),
                                  "");
    // The former current layer "A" must drop out of the selection, which is replaced and not
    // extended.
    EXPECT_EQ(canvas.currentSelectedtLayerUuids(), (SelectedLayerMap{{b, true}}));
    EXPECT_EQ(workspace.updateViewportCalls, (std::vector<bool>{false}));
}

// --- Tree commands ---

TEST_F(CommandTest, DeletingTheMiddleLayerMakesTheOneAboveCurrent) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    setRootChildren(canvas, labelled({"A", "B", "C"}), true);
    const std::string a = canvas.getLayer(0)->uuid();
    // "C" is current and is not deleted, so the test can tell that the command moves the current
    // layer to the one above the gap even when the old one would still be valid.
    canvas.setCurrentLayer(canvas.getLayer(2), true);
    workspace.execAndAddUndoPoint(
        std::make_shared<DeleteLayersCommand>(panel->uuid(), std::vector<std::string>{canvas.getLayer(1)->uuid()},
                                              false),
        "");
    EXPECT_EQ(flatLabels(canvas), (std::vector<std::string>{"A", "C", "Stage"}));
    EXPECT_EQ(canvas.getCurrentLayerUuid(), a);
    EXPECT_EQ(canvas.currentSelectedtLayerUuids(), (SelectedLayerMap{{a, true}}));
}

TEST_F(CommandTest, DeletingTheOnlyChildOfAGroupMakesTheGroupCurrent) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    auto group = groupLayer("G");
    auto child = filledLayer("Child", -5, -5, 5, 5, 1, 1, 1, 255);
    appendChild(group, child);
    setRootChildren(canvas, {filledLayer("A", 0, 0, 4, 4, 1, 1, 1, 255), group}, true);
    workspace.execAndAddUndoPoint(
        std::make_shared<DeleteLayersCommand>(panel->uuid(), std::vector<std::string>{child->uuid()}, false), "");
    // The child has no sibling left to take over. The group stands directly above it in the flat
    // list A, G, Child, so it becomes current and not "A".
    EXPECT_EQ(canvas.getCurrentLayerUuid(), group->uuid());
}

TEST_F(CommandTest, ReorderKeepsAGroupOutOfItsOwnDescendants) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    auto group = groupLayer("G");
    auto child = filledLayer("Child", -5, -5, 5, 5, 1, 1, 1, 255);
    appendChild(group, child);
    auto other = filledLayer("Other", 0, 0, 4, 4, 1, 1, 1, 255);
    setRootChildren(canvas, {group, other}, true);
    const CanvasRecord before = recordCanvas(canvas);
    // Moving the group next to its own child would make it its own descendant and cut the branch
    // off from the root, so the whole move is refused.
    workspace.execAndAddUndoPoint(std::make_shared<ReorderLayersCommand>(panel->uuid(), child->uuid(), false, true,
                                                                         std::vector<std::string>{group->uuid()}),
                                  "");
    EXPECT_EQ(recordCanvas(canvas), before);
    // The target in the list stays; the others move.
    workspace.execAndAddUndoPoint(std::make_shared<ReorderLayersCommand>(
                                      panel->uuid(), other->uuid(), false, false,
                                      std::vector<std::string>{other->uuid(), child->uuid()}),
                                  "");
    EXPECT_EQ(flatLabels(canvas), (std::vector<std::string>{"G", "Child", "Other", "Stage"}));
    // The flat labels read G, Child, Other both before and after the move, so only the parent
    // shows that the child has left the group.
    EXPECT_EQ(child->parent().lock(), canvas.getRootLayerGroup());
}

TEST_F(CommandTest, UngroupingAnEmptyGroupMakesTheLayerAboveCurrent) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    auto above = filledLayer("Above", 0, 0, 4, 4, 1, 1, 1, 255);
    auto group = groupLayer("G");
    setRootChildren(canvas, {above, group}, true);
    workspace.execAndAddUndoPoint(std::make_shared<UngroupLayers>(panel->uuid(), group->uuid()), "");
    EXPECT_EQ(flatLabels(canvas), (std::vector<std::string>{"Above", "Stage"}));
    // An empty group leaves no children that could become current, so the choice falls to the
    // layer above it.
    EXPECT_EQ(canvas.getCurrentLayerUuid(), above->uuid());
}

TEST_F(CommandTest, NewLayerOnACanvasWithoutLayersDoesNothing) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    // Not even the stage layer is kept, so there is no layer a new one could be placed against.
    // Both commands must do nothing, and their undo must also cope with having made nothing.
    setRootChildren(canvas, {}, false);
    workspace.execAndAddUndoPoint(std::make_shared<NewLayerCommand>(panel->uuid()), "");
    workspace.execAndAddUndoPoint(std::make_shared<NewLayerGroupCommand>(panel->uuid()), "");
    EXPECT_EQ(canvas.layerCount(), 0);
    workspace.undoCommand();
    workspace.undoCommand();
    EXPECT_EQ(canvas.layerCount(), 0);
}

TEST_F(CommandTest, NewLayerViaCopyNeedsAQuickMaskSelection) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    setRootChildren(canvas, labelled({"A"}), true);
    canvas.setCurrentLayer(canvas.getLayer(0), true);
    // The mask is filled, and a layer is current, so the selection mode None is the only thing
    // left that can stop the copy.
    canvas.getQuickMaskLayer()->fillColorLayer(-300, -300, 300, 300, 255, 0, 0, 255);
    canvas.setSelectionMode(CanvasSelectionMode::None);
    workspace.execAndAddUndoPoint(std::make_shared<NewLayerViaCopyCommand>(panel->uuid(), "", nullptr), "");
    EXPECT_EQ(flatLabels(canvas), (std::vector<std::string>{"A", "Stage"}));
}

TEST_F(CommandTest, DuplicateIntoAnotherPanelGoesToItsTopAndKeepsTheLabel) {
    std::shared_ptr<Panel> source = addPanel("Source");
    std::shared_ptr<Panel> target = addPanel("Target");
    setRootChildren(*source->canvas(true), labelled({"Sky"}), true);
    setRootChildren(*target->canvas(true), labelled({"Ink"}), true);
    const CanvasRecord sourceBefore = recordCanvas(*source->canvas(true));
    const CanvasRecord targetBefore = recordCanvas(*target->canvas(true));
    auto command =
        std::make_shared<DuplicateLayerCommand>(source->canvas(true)->getLayer(0)->uuid(), source->uuid(), target->uuid());
    workspace.execAndAddUndoPoint(command, "");
    // In a different panel the copy goes to the top of the tree and stays "Sky"; within one panel
    // it would have become "Sky 1".
    EXPECT_EQ(flatLabels(*target->canvas(true)), (std::vector<std::string>{"Sky", "Ink", "Stage"}));
    EXPECT_EQ(target->canvas(true)->getLayer(0)->uuid(), command->dstLayerUuid().front());
    EXPECT_EQ(recordCanvas(*source->canvas(true)), sourceBefore);
    workspace.undoCommand();
    EXPECT_EQ(recordCanvas(*target->canvas(true)), targetBefore);
}

TEST_F(CommandTest, UngroupBelowAGroupSiblingStaysOutOfThatGroup) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    auto upper = groupLayer("Upper");
    appendChild(upper, filledLayer("In Upper", 0, 0, 4, 4, 1, 1, 1, 255));
    auto group = groupLayer("G");
    appendChild(group, filledLayer("X", -4, -4, 0, 0, 1, 1, 1, 255));
    appendChild(group, filledLayer("Y", -8, -8, -4, -4, 1, 1, 1, 255));
    setRootChildren(canvas, {upper, group}, true);
    workspace.execAndAddUndoPoint(std::make_shared<UngroupLayers>(panel->uuid(), group->uuid()), "");
    EXPECT_EQ(flatLabels(canvas), (std::vector<std::string>{"Upper", "In Upper", "X", "Y", "Stage"}));
    // X follows "In Upper" in the flat list whether it sits in Upper or at the root. The parent of
    // the layer at index 2, which is X, tells the two apart.
    EXPECT_EQ(canvas.getLayer(2)->parent().lock(), canvas.getRootLayerGroup());
}

TEST_F(CommandTest, NewGroupBelowAnUnselectedGroupStaysOutOfIt) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    auto upper = groupLayer("Upper");
    auto a = filledLayer("A", 0, 0, 4, 4, 1, 1, 1, 255);
    auto b = filledLayer("B", -4, -4, 0, 0, 1, 1, 1, 255);
    setRootChildren(canvas, {upper, a, b}, true);
    canvas.setCurrentLayer(b, true);
    // The selection map is changed in place, so both layers are selected while b alone is current.
    // The undo comparison below covers this state too.
    canvas.currentSelectedtLayerUuids()[a->uuid()] = true;
    const CanvasRecord before = recordCanvas(canvas);
    workspace.execAndAddUndoPoint(
        std::make_shared<NewLayerGroupCommand>(panel->uuid(), std::vector<std::string>{a->uuid(), b->uuid()}), "");
    EXPECT_EQ(flatLabels(canvas), (std::vector<std::string>{"Upper", "Group 1", "A", "B", "Stage"}));
    // The flat labels would be the same if the new group had been put inside the empty group above
    // it, so its children are checked directly.
    EXPECT_TRUE(upper->children().empty());
    workspace.undoCommand();
    EXPECT_EQ(recordCanvas(canvas), before);
}

TEST_F(CommandTest, MergeDownNeedsASiblingBelowAndHidesTheStageItMerges) {
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    auto group = groupLayer("G");
    auto lowest = filledLayer("Lowest", 0, 0, 4, 4, 1, 1, 1, 255);
    appendChild(group, lowest);
    auto above = filledLayer("Above Stage", -4, -4, 0, 0, 1, 1, 1, 255);
    setRootChildren(canvas, {group, above}, true);
    canvas.getStageLayer()->fillColorLayer(-2, -2, 2, 2, 9, 9, 9, 255);
    canvas.setCurrentLayer(lowest, true);

    // "Above Stage" comes next in the flat list but lies outside the group, so it is no sibling.
    // The command finds this out on construction and keeps an empty layer list.
    auto nothing = std::make_shared<MergeLayersCommand>(panel->uuid(), lowest->uuid());
    EXPECT_TRUE(nothing->layerUuids().empty());
    const CanvasRecord before = recordCanvas(canvas);
    workspace.execAndAddUndoPoint(nothing, "");
    EXPECT_EQ(recordCanvas(canvas), before);

    auto withStage = std::make_shared<MergeLayersCommand>(panel->uuid(), above->uuid());
    workspace.execAndAddUndoPoint(withStage, "");
    EXPECT_EQ(flatLabels(canvas), (std::vector<std::string>{"G", "Lowest", "Above Stage", "Stage"}));
    // The stage layer cannot be consumed like an ordinary source. It stays in the tree, hidden,
    // while its pixels go into the merged layer, and undo shows it again.
    EXPECT_FALSE(canvas.getStageLayer()->visible());
    // The point (1, 1) lies outside the upper layer, which ends at 0, and inside the stage fill
    // [-2, 2), so the value 9 can come only from the stage.
    const uint8_t* stagePixel = canvas.getLayer(withStage->newLayerUuid())->getPixel(1, 1, false, false);
    ASSERT_NE(stagePixel, nullptr);
    EXPECT_EQ(stagePixel[0], 9);
    workspace.undoCommand();
    EXPECT_TRUE(canvas.getStageLayer()->visible());
}

TEST_F(CommandTest, CanvasWithoutLoadingStaysUnloadedAndPreviewNeedsAWorkspace) {
    std::shared_ptr<Panel> panel = addPanel("Saved");
    panel->setCurrentFilePath((tempDir / "Panels" / "Saved.zqn").string());
    std::string errors;
    ASSERT_TRUE(panel->save(errors, false)) << errors;
    panel->closeCanvas();
    NewLayerCommand command(panel->uuid());
    // With false the command only looks at what is already in memory; with true it loads the saved
    // file, after which the panel counts as loaded.
    EXPECT_EQ(command.canvas(false), nullptr);
    EXPECT_FALSE(panel->canvasLoaded());
    EXPECT_NE(command.canvas(true), nullptr);
    EXPECT_TRUE(panel->canvasLoaded());

    // The preview request goes through the application's workspace, so without one it must return
    // quietly. The fixture still owns the workspace object, which is why its list can be read
    // afterwards.
    app->setWorkspace(nullptr);
    command.generatePanelPreview();
    EXPECT_TRUE(workspace.panelPreviews.empty());
}

} // namespace

} // namespace LayerCommandBehaviourTestCases
