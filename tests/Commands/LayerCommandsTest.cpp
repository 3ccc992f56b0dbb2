// Every layer command, run through the workspace: exec, undo, redo, undo and
// redo again, comparing the whole canvas with its state before and after.

#include "tests/Commands/CommandTestEnvironment.h"

#include <functional>

#include "Commands/Canvas/GroupDuplicateLayerCommands.h"
#include "Commands/Canvas/LayerCreationCommands.h"
#include "Commands/Canvas/LayerPropertyCommands.h"
#include "Commands/Canvas/LayerTreeCommands.h"
#include "Commands/Canvas/MergeLayersCommands.h"
#include "Core/SimpleImage.h"

namespace LayerCommandsTestCases {

namespace {

// Root, top first: Ink; Group 1 (opacity 0.5) holding Sky and Layer 3
// (Multiply); Locked (not editable); Hidden (not visible); Stage. Tiles lie
// on both sides of the origin. Sky is current and alone selected; a
// quick-mask selection covers (-20, -20) to (40, 40).
struct StandardLayers {
    // The handles outlive removal from the canvas, so a check can still ask a layer for its uuid
    // or flags after a command has taken it out of the tree, as the delete and merge cases do.
    std::shared_ptr<Layer> ink, group, sky, multiply, locked, hidden;
};

// Fills the given canvas with one layer of each kind the commands treat differently, and returns
// handles to them. The labels, bounds and alpha values are relied on by the checks in the case
// table, so changing one here means changing the expected lists and pixels there.
StandardLayers buildStandardCanvas(Canvas& canvas) {
    StandardLayers l;
    // Overlaps the quick mask only in part: (-20, -20) lies in both, while (-100, 0) is ink
    // outside the mask. The copy and cut cases probe these points and look for this alpha of 180.
    l.ink = filledLayer("Ink", -140, -20, 60, 50, 200, 10, 10, 180);
    l.group = groupLayer("Group 1");
    l.group->setOpacity(0.5f);
    l.sky = filledLayer("Sky", 0, 0, 100, 100, 10, 200, 10, 255);
    // The 3 in the label matters: automatic numbering continues past the highest number found, so
    // the next layer made is expected to be "Layer 4".
    l.multiply = filledLayer("Layer 3", -50, -50, 20, 20, 10, 10, 200, 128);
    l.multiply->setBlendType(LayerBlendType::Multiply);
    appendChild(l.group, l.sky);
    appendChild(l.group, l.multiply);
    l.locked = filledLayer("Locked", -300, 100, -200, 200, 90, 90, 90, 255);
    // Delete, merge and flatten are expected to leave this layer in the tree because it is not
    // editable, even when its uuid is in the request.
    l.locked->setEditable(false);
    l.hidden = filledLayer("Hidden", 10, 10, 30, 30, 255, 255, 0, 255);
    l.hidden->setVisible(false);
    // With true as the last argument the stage layer stays below the layers listed, which is why
    // the expected label lists end in "Stage" although it is not passed here.
    setRootChildren(canvas, {l.ink, l.group, l.locked, l.hidden}, true);
    canvas.getStageLayer()->fillColorLayer(-10, -10, 5, 5, 1, 2, 3, 255);
    // The tree has to be in place first, since Sky is reached through its group. The current layer
    // decides where new layers go in the cases below.
    canvas.setCurrentLayer(l.sky, true);
    canvas.getQuickMaskLayer()->fillColorLayer(-20, -20, 40, 40, 255, 0, 0, 255);
    // Puts the mask filled above into use as the selection; the copy and cut cases depend on it to
    // limit what they take from Ink.
    canvas.setSelectionMode(CanvasSelectionMode::QuickMask);
    return l;
}

struct RoundTripCase {
    const char* name;
    // Builds the command from the panel's uuid and the standard layers. It runs before the
    // "before" record is taken, so a case may also adjust the canvas here, and undo must then lead
    // back to the adjusted state.
    std::function<std::shared_ptr<Command>(const std::string& panel, const StandardLayers&, Canvas&)> make;
    // Checks of the state after exec beyond "something changed".
    std::function<void(const Canvas&, const StandardLayers&)> check;
};

// Each visible pixel has its own colour, so a swapped row, column or channel shows up in the paste
// check. Row 0 starts with (1, 2, 3, 255) and row 1 ends with (10, 11, 12, 255).
std::shared_ptr<SimpleImage> smallImage() {
    // 3 x 2 RGBA; the middle column is transparent.
    static const unsigned char bytes[] = {1, 2, 3, 255, 9, 9, 9, 0, 4, 5, 6, 128,
                                          7, 8, 9, 64,  9, 9, 9, 0, 10, 11, 12, 255};
    // The byte count is 3 x 2 pixels x 4 channels = 24, so a change to the array has to go with a
    // change to the width or height.
    return std::make_shared<SimpleImage>(bytes, sizeof(bytes), 3, 2);
}

// One row per command variant. The name becomes part of the GoogleTest test name, so it must be
// unique and made of letters, digits and underscores.
const RoundTripCase kCases[] = {
    {"Opacity",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // Uuids and values are paired by position: Ink gets 0.25 and Sky, inside the group, gets
         // 0.75. Different values reveal a command that applies one of them to both.
         return std::make_shared<SetLayerOpacityCommand>(p, std::vector<std::string>{l.ink->uuid(), l.sky->uuid()},
                                                         std::vector<float>{0.25f, 0.75f});
     },
     [](const Canvas&, const StandardLayers& l) {
         EXPECT_FLOAT_EQ(l.ink->opacity(), 0.25f);
         EXPECT_FLOAT_EQ(l.sky->opacity(), 0.75f);
     }},
    {"BlendType",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         return std::make_shared<SetLayerBlendTypeCommand>(p, l.ink->uuid(), LayerBlendType::Screen);
     },
     [](const Canvas&, const StandardLayers& l) { EXPECT_EQ(l.ink->blendType(), LayerBlendType::Screen); }},
    {"Visibility",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // Changes the flag in both directions at once: Hidden is shown while Ink is hidden. Undo
         // therefore has to put back a value per layer and cannot just invert or clear them all.
         return std::make_shared<SetLayerVisibilityCommand>(
             p, std::vector<std::string>{l.hidden->uuid(), l.ink->uuid()}, std::vector<bool>{true, false});
     },
     [](const Canvas&, const StandardLayers& l) {
         EXPECT_TRUE(l.hidden->visible());
         EXPECT_FALSE(l.ink->visible());
     }},
    {"LockedTrueUnlocks",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // The flag is the new editable state, not a lock state: passing true makes the locked
         // layer editable.
         return std::make_shared<SetLayerLockedCommand>(p, l.locked->uuid(), true);
     },
     [](const Canvas&, const StandardLayers& l) { EXPECT_TRUE(l.locked->editable()); }},
    {"GroupExpand",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // Without a check of its own, this case rests on the record comparison: the expanded
         // state has to be part of the canvas record, or the test would stop at "exec changed
         // nothing".
         return std::make_shared<SetLayerGroupExpandCommand>(p, l.group->uuid(), false);
     },
     nullptr},
    {"SelectLayers",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // The list names Locked alone and Ink is given separately as the current layer. The check
         // expects both to be selected, so the current layer joins the selection without being
         // listed.
         return std::make_shared<SetCurrentLayerCommand>(p, std::deque<std::string>{l.locked->uuid()},
                                                         l.ink->uuid());
     },
     [](const Canvas& c, const StandardLayers& l) {
         EXPECT_EQ(c.getCurrentLayerUuid(), l.ink->uuid());
         // Comparing the whole map also proves that Sky, selected at the start, has dropped out.
         EXPECT_EQ(c.currentSelectedtLayerUuids(),
                   (SelectedLayerMap{{l.ink->uuid(), true}, {l.locked->uuid(), true}}));
     }},
    {"NewLayer",
     [](const std::string& p, const StandardLayers&, Canvas&) { return std::make_shared<NewLayerCommand>(p); },
     [](const Canvas& c, const StandardLayers&) {
         // Directly above the current layer Sky, inside its group; numbered
         // past "Layer 3".
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Ink", "Group 1", "Layer 4", "Sky", "Layer 3",
                                                            "Locked", "Hidden", "Stage"}));
         EXPECT_EQ(c.getCurrentLayer()->label(), "Layer 4");
     }},
    {"NewLayerViaCopy",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         return std::make_shared<NewLayerViaCopyCommand>(p, l.ink->uuid(), nullptr);
     },
     [](const Canvas& c, const StandardLayers&) {
         // Index 0 is the top of the flat list. The source Ink was there, so the copy has gone
         // directly above it.
         std::shared_ptr<Layer> copy = c.getLayer(0);
         EXPECT_EQ(copy->label(), "Layer 4");
         ASSERT_NE(copy->getPixel(-20, -20, false, false), nullptr);
         EXPECT_EQ(copy->getPixel(-20, -20, false, false)[3], 180);
         // This point is ink in the source but outside the mask. A null pixel and one with zero
         // alpha both count as not copied, as the copy need not have a tile there.
         const uint8_t* outside = copy->getPixel(-100, 0, false, false);
         EXPECT_TRUE(outside == nullptr || outside[3] == 0);
     }},
    {"NewLayerViaCut",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         return std::make_shared<NewLayerViaCutCommand>(p, l.ink->uuid(), nullptr);
     },
     [](const Canvas& c, const StandardLayers&) {
         // The cut piece takes index 0 and pushes Ink down to 1. The label is asserted first so
         // that the pixel checks are not made on the wrong layer.
         std::shared_ptr<Layer> ink = c.getLayer(1);
         ASSERT_EQ(ink->label(), "Ink");
         // (-5, -5) lies in Ink and in the mask, so it is cleared in the source, while (-100, 0)
         // on the next line is outside the mask and keeps its alpha of 180.
         EXPECT_EQ(ink->getPixel(-5, -5, false, false)[3], 0);
         EXPECT_EQ(ink->getPixel(-100, 0, false, false)[3], 180);
     }},
    {"PasteImage",
     [](const std::string& p, const StandardLayers&, Canvas&) {
         // The position is that of the image's top left pixel. The 3 x 2 image then covers x from
         // -129 to -127 and y from -1 to 0, so its two rows fall on either side of the origin.
         return std::make_shared<PasteImageAsLayerCommand>(p, smallImage(), -129, -1);
     },
     [](const Canvas& c, const StandardLayers&) {
         std::shared_ptr<Layer> pasted = c.getCurrentLayer();
         ASSERT_TRUE(pasted);
         const uint8_t* p = pasted->getPixel(-129, -1, false, false);
         ASSERT_NE(p, nullptr);
         EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{1, 2, 3, 255}));
         // Image column 2, row 1: -129 + 2 = -127 and -1 + 1 = 0, which is the last pixel of the
         // array.
         const uint8_t* q = pasted->getPixel(-127, 0, false, false);
         ASSERT_NE(q, nullptr);
         EXPECT_EQ((std::vector<int>{q[0], q[1], q[2], q[3]}), (std::vector<int>{10, 11, 12, 255}));
         // The transparent middle column must stay transparent at its place between the two opaque
         // ones.
         EXPECT_EQ(pasted->getPixel(-128, -1, false, false)[3], 0);
     }},
    {"AddLayers",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         std::vector<std::shared_ptr<Layer>> layers{filledLayer("Pasted A", -3, -3, 3, 3, 5, 5, 5, 255),
                                                    filledLayer("Pasted B", 200, 200, 260, 260, 6, 6, 6, 255)};
         // Layers, targets and flags are paired by position. Pasted A with false goes directly
         // below Ink; Pasted B with true goes into Group 1, at its top, above Sky.
         return std::make_shared<AddLayersCommand>(p, layers,
                                                   std::vector<std::string>{l.ink->uuid(), l.group->uuid()},
                                                   std::vector<bool>{false, true});
     },
     [](const Canvas& c, const StandardLayers&) {
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Ink", "Pasted A", "Group 1", "Pasted B", "Sky",
                                                            "Layer 3", "Locked", "Hidden", "Stage"}));
         EXPECT_EQ(c.currentSelectedtLayerUuids().size(), 2u);
         // Which of the two pasted layers comes first depends on the order of the selection map,
         // so the expected current layer is read from the map instead of being named.
         EXPECT_EQ(c.getCurrentLayerUuid(), c.currentSelectedtLayerUuids().begin()->first);
     }},
    {"AddLayersIntoAGroupAddedWithThem",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // As a pasted record has them: the group's layer before the group.
         auto group = std::make_shared<Layer>("Pasted Group", LayerType::Group);
         // Inner's target is the group that follows it in the same list, so the command cannot
         // simply insert in list order: the target would not be on the canvas yet when Inner's
         // turn came.
         std::vector<std::shared_ptr<Layer>> layers{filledLayer("Inner", -3, -3, 3, 3, 5, 5, 5, 255), group};
         return std::make_shared<AddLayersCommand>(p, layers, std::vector<std::string>{group->uuid(), l.ink->uuid()},
                                                   std::vector<bool>{true, true});
     },
     [](const Canvas& c, const StandardLayers&) {
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Ink", "Pasted Group", "Inner", "Group 1", "Sky",
                                                            "Layer 3", "Locked", "Hidden", "Stage"}));
         std::shared_ptr<Layer> inner = c.getLayer(2);
         ASSERT_TRUE(inner);
         // The flat list looks the same whether Inner is inside the group or next to it; only the
         // parent link tells the two apart.
         EXPECT_EQ(inner->parent().lock(), c.getLayer(1));
     }},
    {"DeleteLayers",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // The request mixes a layer inside a group that is also current, a root layer, and one
         // that is not editable and has to be passed over without stopping the others.
         return std::make_shared<DeleteLayersCommand>(
             p, std::vector<std::string>{l.sky->uuid(), l.ink->uuid(), l.locked->uuid()}, false);
     },
     [](const Canvas& c, const StandardLayers& l) {
         // Locked stays; the top layer went, so the new top is current.
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Group 1", "Layer 3", "Locked", "Hidden", "Stage"}));
         EXPECT_EQ(c.getCurrentLayerUuid(), l.group->uuid());
         // The uuids of deleted layers must not linger in the selection.
         EXPECT_EQ(c.currentSelectedtLayerUuids(), (SelectedLayerMap{{l.group->uuid(), true}}));
     }},
    {"DeleteHiddenLayers",
     [](const std::string& p, const StandardLayers&, Canvas&) {
         return std::make_shared<DeleteHiddenLayersCommand>(p);
     },
     [](const Canvas& c, const StandardLayers&) {
         EXPECT_EQ(flatLabels(c),
                   (std::vector<std::string>{"Ink", "Group 1", "Sky", "Layer 3", "Locked", "Stage"}));
     }},
    {"ReorderIntoGroup",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // Dragged layers come bottom up.
         return std::make_shared<ReorderLayersCommand>(p, l.group->uuid(), true, false,
                                                       std::vector<std::string>{l.hidden->uuid(), l.ink->uuid()});
     },
     [](const Canvas& c, const StandardLayers&) {
         // The list was Hidden, then Ink; placed bottom up this gives Ink above Hidden, both above
         // Sky at the top of the group.
         EXPECT_EQ(flatLabels(c),
                   (std::vector<std::string>{"Group 1", "Ink", "Hidden", "Sky", "Layer 3", "Locked", "Stage"}));
     }},
    {"ReorderBelow",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // The flags are swapped against the case above, and the layers land below the target.
         // Locked moves as well: being not editable does not keep a layer from being reordered.
         return std::make_shared<ReorderLayersCommand>(p, l.multiply->uuid(), false, true,
                                                       std::vector<std::string>{l.locked->uuid(), l.ink->uuid()});
     },
     [](const Canvas& c, const StandardLayers&) {
         EXPECT_EQ(flatLabels(c),
                   (std::vector<std::string>{"Group 1", "Sky", "Layer 3", "Ink", "Locked", "Hidden", "Stage"}));
     }},
    {"Ungroup",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         return std::make_shared<UngroupLayers>(p, l.group->uuid());
     },
     [](const Canvas& c, const StandardLayers& l) {
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Ink", "Sky", "Layer 3", "Locked", "Hidden", "Stage"}));
         // The group is gone, so its children take over the selection, and the lower of them, not
         // the previously current Sky, becomes current.
         EXPECT_EQ(c.getCurrentLayerUuid(), l.multiply->uuid());
         EXPECT_EQ(c.currentSelectedtLayerUuids(),
                   (SelectedLayerMap{{l.sky->uuid(), true}, {l.multiply->uuid(), true}}));
     }},
    {"NewGroup",
     [](const std::string& p, const StandardLayers& l, Canvas& c) {
         // Adds Layer 3 to the selection beside Sky. As this happens before the first record, undo
         // has to bring back a selection of two layers.
         c.currentSelectedtLayerUuids()[l.multiply->uuid()] = true;
         return std::make_shared<NewLayerGroupCommand>(p,
                                                       std::vector<std::string>{l.sky->uuid(), l.multiply->uuid()});
     },
     [](const Canvas& c, const StandardLayers&) {
         // The new group takes the place Sky had, under Group 1, and its number follows the
         // highest group number present.
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Ink", "Group 1", "Group 2", "Sky", "Layer 3",
                                                            "Locked", "Hidden", "Stage"}));
         EXPECT_EQ(c.getCurrentLayer()->label(), "Group 2");
     }},
    {"DuplicateLayers",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         return std::make_shared<DuplicateLayerCommand>(std::vector<std::string>{l.group->uuid(), l.sky->uuid()},
                                                        p, p);
     },
     [](const Canvas& c, const StandardLayers&) {
         // Sky is asked for twice, by itself and as a child of Group 1, so it is copied twice:
         // "Sky 1" within the group's copy and "Sky 2" above the original. Names ending in a
         // number count on instead, Layer 3 giving "Layer 4".
         EXPECT_EQ(flatLabels(c),
                   (std::vector<std::string>{"Ink", "Group 2", "Sky 1", "Layer 4", "Group 1", "Sky 2", "Sky",
                                             "Layer 3", "Locked", "Hidden", "Stage"}));
         // Four layers were added, but the selection holds two: one for each uuid requested,
         // without the children that came along.
         EXPECT_EQ(c.currentSelectedtLayerUuids().size(), 2u);
     }},
    {"MergeSelected",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // The last argument names the layer that the result is modelled on. Sky is not in the
         // list itself but comes in through its group.
         return std::make_shared<MergeLayersCommand>(
             p, std::vector<std::string>{l.group->uuid(), l.locked->uuid(), l.hidden->uuid()}, l.sky->uuid());
     },
     [](const Canvas& c, const StandardLayers& l) {
         // The group is emptied and goes; the merged layer takes Sky's label
         // and, its group gone, the top of the root; Locked stays, hidden.
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Sky", "Ink", "Locked", "Stage"}));
         EXPECT_FALSE(l.locked->visible());
     }},
    {"MergeDown",
     [](const std::string& p, const StandardLayers& l, Canvas&) {
         // With a single uuid the layer is merged with what lies below it. Below Ink is a whole
         // group, so Group 1, Sky and Layer 3 all go and the result keeps Ink's label.
         return std::make_shared<MergeLayersCommand>(p, l.ink->uuid());
     },
     [](const Canvas& c, const StandardLayers&) {
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Ink", "Locked", "Hidden", "Stage"}));
     }},
    {"FlattenImage",
     [](const std::string& p, const StandardLayers&, Canvas&) {
         // The flag separates flatten from merge visible. With true, Hidden is dropped and the
         // stage layer switched off; with false, in the next case, Hidden stays. Locked survives
         // both.
         return std::make_shared<FlattenImageCommand>(p, true);
     },
     [](const Canvas& c, const StandardLayers&) {
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Flattened Layer", "Locked", "Stage"}));
         EXPECT_FALSE(c.getStageLayer()->visible());
     }},
    {"MergeVisibleLayers",
     [](const std::string& p, const StandardLayers&, Canvas&) {
         return std::make_shared<FlattenImageCommand>(p, false);
     },
     [](const Canvas& c, const StandardLayers&) {
         EXPECT_EQ(flatLabels(c), (std::vector<std::string>{"Merged Layers", "Locked", "Hidden", "Stage"}));
     }},
};

class LayerCommandRoundTrip : public CommandTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Runs one row of the table. The row's own check looks at the state after exec; undo and redo are
// judged by comparing whole canvas records, so a field that the record lacks is not covered here.
TEST_P(LayerCommandRoundTrip, ExecUndoRedoRestoreTheWholeCanvas) {
    const RoundTripCase& row = GetParam();
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    StandardLayers layers = buildStandardCanvas(canvas);
    // Must come before the record below, since building the command may itself change the canvas,
    // as the NewGroup row does.
    std::shared_ptr<Command> command = row.make(panel->uuid(), layers, canvas);
    const CanvasRecord before = recordCanvas(canvas);

    workspace.execAndAddUndoPoint(command, "");
    const CanvasRecord after = recordCanvas(canvas);
    // Without this a command that does nothing would pass, because undo and redo would trivially
    // match the two equal records.
    ASSERT_NE(after, before) << "exec changed nothing";
    // An ASSERT that fails inside the check leaves only the lambda, so the round trips below still
    // run.
    if (row.check) row.check(canvas, layers);
    EXPECT_TRUE(panel->changedSinceSave());

    expectUndoRedoRoundTrips(workspace, canvas, before, after);
    // The message is evaluated only when the expectation fails, that is when there is at least one
    // report, so front() has an element to return.
    EXPECT_TRUE(workspace.reports.empty()) << workspace.reports.front().message;
}

INSTANTIATE_TEST_SUITE_P(AllCommands, LayerCommandRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace

} // namespace LayerCommandsTestCases
