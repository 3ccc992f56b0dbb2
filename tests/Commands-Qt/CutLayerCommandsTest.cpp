/*
 * Runs the cut commands against a small layer tree and checks the three things a cut touches: the
 * layers left in the canvas, which layer is current afterwards, and what lands on the clipboard.
 * SetUp builds the tree anew for each test, and the tests compare it as a list of labels, top
 * first. The first four tests use the command classes directly; the last three go through the Edit
 * menu's actions, so they also cover which command the menu picks. Undo and redo run through the
 * workspace's queue, and pasted layers are compared with the originals by label, uuid and pixels.
 */
#include "Commands-Qt/CutLayerCommands.h"

#include "tests/UI/Workspaces/CanvasViewFixture.h"
#include "tests/UI/Workspaces/MenuTestSupport.h"

#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "UI/Workspaces/QWorkspaceEditMenu.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CutLayerCommandsTestCases {

namespace {

// A canvas of root [Group [A, B, C], Solo] over the project's own layers.
class CutLayerCommandsTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    // The project has to exist before the canvas can be asked for, and the canvas before any layer
    // is added. The clipboard belongs to the whole process, so it is emptied first; otherwise a
    // record from an earlier test could pass for this one's.
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(newProject());
        workspace.setViewportMode(ViewportModeCanvas);
        canvas = workspace.panel()->canvas(true);
        ASSERT_NE(canvas, nullptr);
        solo = filledLayer("Solo", 0, 0, 3, 3, 9, 9, 9, 255);
        canvas->addLayer(solo, canvas->getCurrentLayerUuid(), false, false);
        group = std::make_shared<Layer>("Group", LayerType::Group);
        canvas->addLayer(group, solo->uuid(), false, false);
        c = filledLayer("C", 0, 0, 4, 4, 0, 0, 255, 255);
        b = filledLayer("B", 2, 1, 6, 4, 0, 255, 0, 255);
        a = filledLayer("A", 1, 1, 3, 2, 255, 0, 0, 255);
        // Each layer goes on top inside the group, so adding C, B, A gives A, B, C from the top
        // down. The list checked next depends on this order.
        for (const auto& layer : {c, b, a})
            canvas->addLayer(layer, group->uuid(), true, true);
        ASSERT_EQ(labels(), (std::vector<std::string>{"Group", "A", "B", "C", "Solo", "Layer 1"}))
            << "the project's canvas changed shape";
    }
    // Lists the labels top first and leaves out the bitmap layer called "Stage", so the expected
    // lists name just the layers the tests deal with.
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& layer : canvas->getLayers())
            if (layer->type() != LayerType::Bitmap || layer->label() != "Stage")
                out.push_back(layer->label());
        return out;
    }
    // The first layer given becomes the current one, and all of them are marked as selected. The
    // list must not be empty, since front() is taken unchecked.
    void select(const std::vector<std::shared_ptr<Layer>>& layers) {
        canvas->setCurrentLayer(layers.front(), true);
        for (const auto& layer : layers)
            canvas->currentSelectedtLayerUuids()[layer->uuid()] = true;
    }
    std::string currentLabel() const {
        auto layer = canvas->getCurrentLayer();
        return layer ? layer->label() : std::string();
    }
    // Gives an empty array both when the clipboard has no data and when it has data of another
    // format, so callers need no null check.
    QByteArray clipboardRecord() const {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data ? data->data(EditMenuClipboard::kLayersDataMime) : QByteArray();
    }
    QWorkspaceEditMenu* edit() { return bar()->editMenu(); }

    // A plain pointer, not owned here; the layers below are shared pointers, so a test can still
    // read a layer after it has been cut.
    Canvas* canvas = nullptr;
    std::shared_ptr<Layer> group, a, b, c, solo;
};

} // namespace

TEST_F(CutLayerCommandsTest, OneLayerLeavesTheNextOneCurrentAndUndoPutsEverythingBack) {
    // One case: the layer to cut, the label expected to be current after it, and the labels
    // expected to stay.
    struct Row {
        std::shared_ptr<Layer> cut;
        std::string current;
        std::vector<std::string> left;
    };
    const Row rows[] = {
        // The one below takes over; the bottom one hands over to the top.
        {b, "C", {"Group", "A", "C", "Solo", "Layer 1"}},
        {c, "A", {"Group", "A", "B", "Solo", "Layer 1"}},
        // The top of a group goes back to the top of the group.
        {a, "B", {"Group", "B", "C", "Solo", "Layer 1"}},
    };
    const std::vector<std::string> before = labels();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cut->label());
        // Solo is selected too, but the command is given a single uuid, so Solo must still be
        // listed in what is left.
        select({row.cut, solo});
        canvas->setCurrentLayer(row.cut->uuid(), false);
        // A copy, not a reference: the cut may change the canvas's own map, and undo has to bring
        // back exactly this one.
        const SelectedLayerMap selection = canvas->currentSelectedtLayerUuids();
        SimpleImage pixels;
        // Taken before the cut, as the pixels the clipboard image must match.
        row.cut->copyToImage(&pixels);
        workspace.execAndAddUndoPoint(new CutLayerCommand(workspace.panel()->uuid(), row.cut->uuid()), "");
        EXPECT_EQ(labels(), row.left);
        EXPECT_EQ(currentLabel(), row.current);
        const QImage image = QGuiApplication::clipboard()->image();
        ASSERT_EQ(image.size(), QSize(pixels.width, pixels.height));
        // RGBA8888 puts the bytes in the order compared below. At four bytes a pixel the rows have
        // no padding, so the whole buffer is width * height * 4 bytes and can be compared in one
        // go.
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        EXPECT_EQ(std::vector<uint8_t>(rgba.constBits(), rgba.constBits() + rgba.sizeInBytes()),
                  std::vector<uint8_t>(pixels.data, pixels.data + size_t(pixels.width) * size_t(pixels.height) * 4));
        // Undo also resets the tree for the next row, which counts on the same starting order.
        workspace.undoCommand();
        EXPECT_EQ(labels(), before);
        EXPECT_EQ(currentLabel(), row.cut->label());
        EXPECT_EQ(canvas->currentSelectedtLayerUuids(), selection);
    }
}

TEST_F(CutLayerCommandsTest, TheOnlyLayerOfAGroupHandsOverToTheGroup) {
    // Removed directly, with no undo point, so that C has no sibling left to hand over to.
    canvas->removeLayer(a->uuid());
    canvas->removeLayer(b->uuid());
    select({c});
    workspace.execAndAddUndoPoint(new CutLayerCommand(workspace.panel()->uuid(), c->uuid()), "");
    EXPECT_EQ(currentLabel(), "Group");
    // A group is never cut by this command.
    workspace.execAndAddUndoPoint(new CutLayerCommand(workspace.panel()->uuid(), group->uuid()), "");
    EXPECT_TRUE(canvas->getLayer(group->uuid()));
}

TEST_F(CutLayerCommandsTest, SeveralLayersGoOnTheClipboardBottomFirstAndComeBackInOrder) {
    // A group with a layer inside it, and a layer of the root.
    select({group, b, solo});
    const std::vector<std::string> before = labels();
    // B is named on its own and is also inside the named group. The record read back below has
    // five entries, not six, so it is written once.
    workspace.execAndAddUndoPoint(
        new CutLayersCommand(workspace.panel()->uuid(), {group->uuid(), b->uuid(), solo->uuid()}), "");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Layer 1"}));
    const QByteArray record = clipboardRecord();
    ASSERT_TRUE(EditMenuClipboard::isOwnData(QGuiApplication::clipboard()->mimeData()));
    std::vector<std::shared_ptr<Layer>> read;
    ASSERT_TRUE(EditMenuClipboard::readLayersData(record, read));
    // Bottom first; the group's layers, each once, before the group, under
    // their hierarchy labels.
    std::vector<std::string> entries;
    for (const auto& layer : read)
        entries.push_back(layer->label());
    // Solo lies below the group and so comes first; then C, B, A from the bottom up, and the group
    // last.
    const std::string inGroup = std::string("Group") + Layer::kHierarchySeparator;
    EXPECT_EQ(entries, (std::vector<std::string>{"Solo", inGroup + "C", inGroup + "B", inGroup + "A", "Group"}));
    workspace.undoCommand();
    EXPECT_EQ(labels(), before);
    // The group was the first layer given to select(), so it was current before the cut.
    EXPECT_EQ(currentLabel(), "Group");
    // Redo writes the same layers again.
    QGuiApplication::clipboard()->clear();
    // The clipboard was emptied just before, so a record found now can only come from the redo.
    workspace.redoCommand();
    ASSERT_TRUE(EditMenuClipboard::readLayersData(clipboardRecord(), read));
    // The vector still held the five layers of the first read, so an equal size also shows that
    // reading replaces its content instead of adding to it.
    EXPECT_EQ(read.size(), entries.size());
}

TEST_F(CutLayerCommandsTest, ARecordCountsTheEntriesItHoldsNotTheSelection) {
    select({b, c});
    // A uuid the canvas no longer has, left in the selection.
    canvas->currentSelectedtLayerUuids()["{00000000-0000-0000-0000-000000000000}"] = true;
    // Builds the record from the canvas's current selection without cutting anything.
    const QByteArray record = CutLayersCommand::layersData(*canvas, workspace.panel()->uuid());
    ASSERT_GE(record.size(), 4);
    // B and C count; the unknown uuid does not, though it is in the selection map.
    EXPECT_EQ(uint8_t(record[0]), 2u);
    std::vector<std::shared_ptr<Layer>> read;
    ASSERT_TRUE(EditMenuClipboard::readLayersData(record, read));
    ASSERT_EQ(read.size(), 2u);
    // C comes first because it lies lower in the group, although B was selected first.
    EXPECT_EQ(read[0]->label(), std::string("Group") + Layer::kHierarchySeparator + "C");
    EXPECT_EQ(read[1]->label(), std::string("Group") + Layer::kHierarchySeparator + "B");
}

TEST_F(CutLayerCommandsTest, EditCutThenPasteInAnotherPanelGivesTheSameLayersUnderNewUuids) {
    select({solo, b});
    const std::string soloUuid = solo->uuid();
    edit()->cutAction()->trigger();
    EXPECT_FALSE(canvas->getLayer(soloUuid));
    bar()->projectMenu()->newPanelAction(PanelIncrementPanel)->trigger();
    std::shared_ptr<Panel> other = g_customApplication->project()->currentPanel();
    Canvas* target = other->canvas(true);
    ASSERT_NE(target, canvas);
    // Counted before the paste, because the new panel's canvas may have layers of its own.
    const int layers = target->layerCount();
    edit()->pasteAction()->trigger();
    ASSERT_EQ(target->layerCount(), layers + 2);
    std::shared_ptr<Layer> pasted = target->getLayerViaLabel("Solo");
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted->uuid(), soloUuid);
    EXPECT_FALSE(target->getLayer(b->uuid()));
    // Solo fills 3 by 3 pixels, so the 4 by 4 loop also covers a row and a column outside it.
    // There getPixel may give null, and then both layers must give null.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* want = std::as_const(*solo).getPixel(x, y);
            const uint8_t* got = std::as_const(*pasted).getPixel(x, y);
            ASSERT_EQ(want == nullptr, got == nullptr) << x << "," << y;
            if (want) {
                EXPECT_EQ(std::vector<uint8_t>(want, want + 4), std::vector<uint8_t>(got, got + 4)) << x << "," << y;
            }
        }
}

TEST_F(CutLayerCommandsTest, EditCutOfAGroupAlonePastesItBackWithItsLayers) {
    // Only the group is selected; its three layers have to come along without being selected
    // themselves.
    select({group});
    const std::string groupUuid = group->uuid();
    edit()->cutAction()->trigger();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Solo", "Layer 1"}));
    edit()->pasteAction()->trigger();
    std::shared_ptr<Layer> pasted = canvas->getLayerViaLabel("Group");
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted->uuid(), groupUuid);
    ASSERT_EQ(pasted->type(), LayerType::Group);
    std::vector<std::string> inside;
    for (const auto& child : pasted->children())
        inside.push_back(child->label());
    // Plain labels again: the group prefix used in the record is gone once the layers are back in
    // a group.
    EXPECT_EQ(inside, (std::vector<std::string>{"A", "B", "C"}));
    std::shared_ptr<Layer> pastedB = canvas->getLayerViaLabel("B");
    ASSERT_TRUE(pastedB);
    EXPECT_EQ(pastedB->parent().lock(), pasted);
    // Exactly B's area, x 2 to 5 and y 1 to 3, so the paste must keep the position as well as the
    // colour.
    for (int y = 1; y < 4; ++y)
        for (int x = 2; x < 6; ++x) {
            const uint8_t* got = std::as_const(*pastedB).getPixel(x, y);
            ASSERT_NE(got, nullptr) << x << "," << y;
            EXPECT_EQ(std::vector<uint8_t>(got, got + 4), (std::vector<uint8_t>{0, 255, 0, 255})) << x << "," << y;
        }
}

TEST_F(CutLayerCommandsTest, EditCutTakesOnlyTheMaskedAreaOfAQuickMaskSelection) {
    select({b});
    // The mask covers x 2 to 3 and y 1 to 3, the left half of B, which reaches to x 5. The cut
    // piece is therefore 2 wide and 3 high.
    auto mask = filledLayer("Mask", 2, 1, 4, 4, 255, 255, 255, 255);
    canvas->setQuickMaskLayer(mask);
    canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
    edit()->cutAction()->trigger();
    std::string label;
    // The label shows which command the menu action chose.
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Cut Layer Masked Area");
    ASSERT_TRUE(canvas->getLayer(b->uuid()));
    std::shared_ptr<Layer> cutFrom = canvas->getLayer(b->uuid());
    // (3, 2) is under the mask. No pixel at all and a pixel with alpha 0 both count as cut away.
    const uint8_t* inside = std::as_const(*cutFrom).getPixel(3, 2);
    EXPECT_TRUE(inside == nullptr || inside[3] == 0);
    // (5, 2) is in B but beyond the mask, so it must stay opaque.
    const uint8_t* outside = std::as_const(*cutFrom).getPixel(5, 2);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside[3], 255);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(2, 3));
    workspace.undoCommand();
    const uint8_t* back = std::as_const(*canvas->getLayer(b->uuid())).getPixel(3, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[3], 255);
}

} // namespace CutLayerCommandsTestCases
