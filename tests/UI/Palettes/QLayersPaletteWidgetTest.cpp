// The layers palette's controls and operations: each edit is one undo step
// whose undo gives back the canvas as it was.

#include "LayersPaletteFixture.h"

#include "Commands/Command.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/QCustomApplication.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace QLayersPaletteWidgetTestCases {

namespace {

// Finds an entry by its exact text, ellipsis and & mnemonic included; null when none matches.
// Callers use the result unchecked, so the texts they pass must follow the menu's.
QAction* moreAction(QLayersPaletteWidget& palette, const QString& text) {
    for (QAction* action : palette.moreMenu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST_F(LayersPaletteTest, ShowsTheCurrentLayerAndEnablesOnAnActiveCanvas) {
    EXPECT_TRUE(palette->isEnabled());
    EXPECT_TRUE(list().isVisible());
    // A value that tells the two controls apart: 33.7 percent is cut to 33 on the slider and
    // rounded to 34% in the spin box.
    ink->setOpacity(0.337f);
    ink->setBlendType(LayerBlendType::Screen);
    palette->updateUI();
    EXPECT_EQ(child<QSlider>("opacityHorizontalSlider")->value(), 33);
    EXPECT_EQ(child<QDoubleSpinBox>("opacityDoubleSpinBox")->text(), QStringLiteral("34%"));
    EXPECT_EQ(child<QComboBox>("typeComboBox")->currentIndex(), int(LayerBlendType::Screen));
    EXPECT_TRUE(child<QToolButton>("deleteToolButton")->isEnabled());
    // A refresh issues no command.
    EXPECT_TRUE(workspace->undoQueue().empty());

    // For a group the pass-through box takes the place of the plain one. isHidden reads the
    // widget's own state, so a hidden parent cannot affect the check.
    canvas().setCurrentLayer(group, true);
    palette->updateUI();
    EXPECT_FALSE(child<QComboBox>("typePassThroughComboBox")->isHidden());
    EXPECT_TRUE(child<QComboBox>("typeComboBox")->isHidden());

    // The stage layer cannot be deleted, and selecting it must also take the group's box away
    // again.
    canvas().setCurrentLayer(canvas().getStageLayer(), true);
    palette->updateUI();
    EXPECT_FALSE(child<QToolButton>("deleteToolButton")->isEnabled());
    EXPECT_TRUE(child<QComboBox>("typePassThroughComboBox")->isHidden());
}

TEST_F(LayersPaletteTest, InactiveWithoutProjectInStageModeOrHidden) {
    // Values other than the defaults, so that a palette still showing the layer would be caught
    // when the inactive state is checked for 100 and index 0.
    ink->setOpacity(0.5f);
    ink->setBlendType(LayerBlendType::Multiply);
    const std::function<void()> makeInactive[] = {
        [&] { g_customApplication->setProjectPanelManager(nullptr, false); },
        [&] { workspace->setViewportMode(ViewportModeStage); },
        [&] { palette->hide(); },
    };
    // Every round first restores the whole active state, because the change made by the round
    // before would otherwise keep the palette inactive and hide whether this one works.
    for (const auto& change : makeInactive) {
        palette->show();
        workspace->setViewportMode(ViewportModeCanvas);
        g_customApplication->setProjectPanelManager(manager.get(), false);
        palette->updateUI();
        ASSERT_TRUE(palette->isEnabled());
        change();
        palette->updateUI();
        EXPECT_FALSE(palette->isEnabled());
        EXPECT_TRUE(list().isHidden());
        EXPECT_EQ(child<QSlider>("opacityHorizontalSlider")->value(), 100);
        EXPECT_EQ(child<QDoubleSpinBox>("opacityDoubleSpinBox")->value(), 100.0);
        EXPECT_EQ(child<QComboBox>("typeComboBox")->currentIndex(), 0);
    }
    g_customApplication->setProjectPanelManager(manager.get(), false);
}

// Each operation of the tool bar, the More menu and the value controls
// changes the canvas in one undo step, and undo gives the canvas back.
TEST_F(LayersPaletteTest, EachOperationIsOneUndoStepThatUndoes) {
    struct Case {
        const char* name;
        const char* label;
        std::function<void()> run;
        std::function<void()> check;
    };
    // Takes the place of the name dialog. It is offered the present name in text, writes the new
    // one back there, and returns true for accepted.
    palette->setTextAsker([](const QString& title, const QString& label, QString& text) {
        EXPECT_EQ(title, QStringLiteral("Set Layer Name"));
        EXPECT_EQ(label, QStringLiteral("Layer Name:"));
        EXPECT_EQ(text, QStringLiteral("Ink"));
        text = QStringLiteral("Ink Lines");
        return true;
    });
    const Case cases[] = {
        {"create", "New Layer", [&] { QTest::mouseClick(child<QToolButton>("addToolButton"), Qt::LeftButton); },
         [&] {
             // The fixture's canvas counts six layers, so one more is seven; duplicate below
             // reaches the same number because each case is undone first.
             ASSERT_EQ(canvas().layerCount(), 7);
             EXPECT_EQ(canvas().getCurrentLayer()->type(), LayerType::Bitmap);
             EXPECT_NE(canvas().getCurrentLayerUuid(), ink->uuid());
         }},
        {"rename", "Rename Layer", [&] { moreAction(*palette, "Rename Layer...")->trigger(); },
         [&] { EXPECT_EQ(ink->label(), "Ink Lines"); }},
        {"hide", "Change Layers Visibility", [&] { moreAction(*palette, "Hide Layers")->trigger(); },
         [&] { EXPECT_FALSE(ink->visible()); }},
        {"lock", "Change Layer Locked", [&] { moreAction(*palette, "Lock Layers")->trigger(); },
         [&] { EXPECT_FALSE(ink->editable()); }},
        {"opacity slider", "Change Layers Opacity",
         [&] {
             // Six value changes, 90 down to 40, as a slider being dragged would send; they must
             // fold into one undo step that leads back to the opacity before the first.
             for (int value = 90; value >= 40; value -= 10)
                 child<QSlider>("opacityHorizontalSlider")->setValue(value);
         },
         [&] { EXPECT_FLOAT_EQ(ink->opacity(), 0.4f); }},
        {"blend mode", "Change Layer Blend Type",
         [&] {
             // Hovering entries of the open list applies each in turn.
             emit child<QComboBox>("typeComboBox")->highlighted(int(LayerBlendType::Darken));
             // Darken and Screen are only stops on the way to Multiply. All three changes share
             // one step, so undo restores the blend type from before the first of them.
             emit child<QComboBox>("typeComboBox")->highlighted(int(LayerBlendType::Screen));
             child<QComboBox>("typeComboBox")->setCurrentIndex(int(LayerBlendType::Multiply));
         },
         [&] { EXPECT_EQ(ink->blendType(), LayerBlendType::Multiply); }},
        {"add to new group", "New Group Layer", [&] { QTest::mouseClick(child<QToolButton>("addToGroupToolButton"), Qt::LeftButton); },
         [&] {
             // parent() has to be locked before use. A group as parent is not enough: it must be
             // another one than the root.
             ASSERT_TRUE(ink->parent().lock());
             EXPECT_EQ(ink->parent().lock()->type(), LayerType::Group);
             EXPECT_NE(ink->parent().lock(), canvas().getRootLayerGroup());
         }},
        {"duplicate", "Duplicate Layers", [&] { QTest::mouseClick(child<QToolButton>("duplicateToolButton"), Qt::LeftButton); },
         [&] { EXPECT_EQ(canvas().layerCount(), 7); }},
        {"delete", "Delete Layers", [&] { QTest::mouseClick(child<QToolButton>("deleteToolButton"), Qt::LeftButton); },
         [&] { EXPECT_FALSE(canvas().hasLayer(ink->uuid())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        palette->updateUI();
        // A snapshot of the canvas is compared, not just the edited property, so side effects that
        // undo forgets can show up too.
        const CanvasState before = canvasState(canvas());
        const size_t steps = workspace->undoQueue().size();
        c.run();
        EXPECT_EQ(workspace->undoQueue().size(), steps + 1);
        EXPECT_EQ(newestUndoLabel(), c.label);
        c.check();
        // Guards the comparison after undo, which would hold trivially if the edit had changed
        // nothing.
        EXPECT_NE(canvasState(canvas()), before);
        workspace->undoCommand();
        const CanvasState after = canvasState(canvas());
        EXPECT_EQ(after, before) << after.describe() << "expected\n" << before.describe();
        EXPECT_TRUE(workspace->boxes.empty());
        // The next case starts a step of its own.
        workspace->undoQueue().clear();
        workspace->redoQueue().clear();
    }
}

TEST_F(LayersPaletteTest, OpacityEditsJoinTheNewestStepOfTheSameLayers) {
    child<QSlider>("opacityHorizontalSlider")->setValue(40);
    // The spin box continues the slider's step, since both edit the opacity of the same layer. One
    // undo then goes from 0.7 straight to 1.0, past 0.4.
    child<QDoubleSpinBox>("opacityDoubleSpinBox")->setValue(70);
    ASSERT_EQ(workspace->undoQueue().size(), 1u);
    EXPECT_FLOAT_EQ(ink->opacity(), 0.7f);
    // Another selection starts a new step.
    canvas().setCurrentLayer(paper, true);
    palette->updateUI();
    child<QSlider>("opacityHorizontalSlider")->setValue(20);
    ASSERT_EQ(workspace->undoQueue().size(), 2u);
    workspace->undoCommand();
    workspace->undoCommand();
    EXPECT_FLOAT_EQ(ink->opacity(), 1.0f);
    EXPECT_FLOAT_EQ(paper->opacity(), 1.0f);
}

TEST_F(LayersPaletteTest, RenameToABorneOrEmptyNameChangesNothing) {
    // Paper is taken by another layer, the empty name is refused, and Ink is the name it has
    // already. The asker accepts each, so the refusal has to come from the rename itself.
    for (const QString& name : {QStringLiteral("Paper"), QString(), QStringLiteral("Ink")}) {
        palette->setTextAsker([name](const QString&, const QString&, QString& text) {
            text = name;
            return true;
        });
        moreAction(*palette, "Rename Layer...")->trigger();
        EXPECT_EQ(ink->label(), "Ink");
    }
    palette->setTextAsker([](const QString&, const QString&, QString& text) {
        text = QStringLiteral("Cancelled");
        return false;
    });
    moreAction(*palette, "Rename Layer...")->trigger();
    EXPECT_EQ(ink->label(), "Ink");
    EXPECT_TRUE(workspace->undoQueue().empty());
}

TEST_F(LayersPaletteTest, LayerLimitAndLastLayerAreRefusedWithABox) {
    std::shared_ptr<Layer> root = canvas().getRootLayerGroup();
    while (canvas().layerCount() < 128) {
        // The tree is edited directly here, so the parent links and the order derived from the
        // hierarchy are brought up to date each round before the count is read again.
        root->children().push_front(std::make_shared<Layer>("Extra " + std::to_string(canvas().layerCount())));
        Layer::updateParents(root);
        canvas().updateLayersOrderFromHierarchy();
    }
    const CanvasState full = canvasState(canvas());
    QTest::mouseClick(child<QToolButton>("addToolButton"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>("duplicateToolButton"), Qt::LeftButton);
    moreAction(*palette, "New Group")->trigger();
    // One box each for adding, duplicating and grouping; all three would push the count past 128.
    ASSERT_EQ(workspace->boxes.size(), 3u);
    for (const auto& box : workspace->boxes) {
        EXPECT_EQ(box.title, QStringLiteral("Error"));
        EXPECT_EQ(box.text, QStringLiteral("Panel Maximum Total Layers 128."));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
    }
    EXPECT_EQ(canvasState(canvas()), full);
    EXPECT_TRUE(workspace->undoQueue().empty());

    workspace->boxes.clear();
    // A reference to the canvas's own map, so marking every layer here selects them all, and
    // deleting the selection would leave none.
    SelectedLayerMap& selection = canvas().currentSelectedtLayerUuids();
    for (const auto& layer : canvas().getLayers())
        selection[layer->uuid()] = true;
    QTest::mouseClick(child<QToolButton>("deleteToolButton"), Qt::LeftButton);
    ASSERT_EQ(workspace->boxes.size(), 1u);
    EXPECT_EQ(workspace->boxes[0].text,
              QStringLiteral("Quarvel 'Delete Canvas Layers':\nCanvas must have at least one layer."));
    // Only the layers are compared, as the selection was changed after the snapshot.
    EXPECT_EQ(canvasState(canvas()).layers, full.layers);
    EXPECT_TRUE(workspace->undoQueue().empty());
}

TEST_F(LayersPaletteTest, MergeDownAndFlattenWaitForAVisibleCurrentLayer) {
    canvas().setCurrentLayer(sky, true);
    // The current layer's own flag is not touched: hiding the group is enough to make the three
    // commands do nothing.
    group->setVisible(false);
    const CanvasState before = canvasState(canvas());
    moreAction(*palette, "Merge Down")->trigger();
    moreAction(*palette, "&Merge Visible")->trigger();
    moreAction(*palette, "&Flatten Image")->trigger();
    EXPECT_EQ(canvasState(canvas()), before);
    EXPECT_TRUE(workspace->undoQueue().empty());

    group->setVisible(true);
    const CanvasState visible = canvasState(canvas());
    // With one selected bitmap layer the merge button merges it down.
    QTest::mouseClick(child<QToolButton>("mergeDownToolButton"), Qt::LeftButton);
    EXPECT_EQ(newestUndoLabel(), "Merge Layers");
    // At least one of the two must be gone; which of them lives on as the merged layer is left
    // open.
    EXPECT_FALSE(canvas().hasLayer(shade->uuid()) && canvas().hasLayer(sky->uuid()));
    workspace->undoCommand();
    EXPECT_EQ(canvasState(canvas()).layers, visible.layers);
}

TEST_F(LayersPaletteTest, LayersDroppedOnTheButtonsAreDeletedOrDuplicated) {
    QMimeData data;
    // Two layers travel in the payload, but only paper's flag is true, and only flagged layers are
    // acted on: sky survives the delete, and the duplicate adds one layer, not two.
    data.setData(QString::fromLatin1(LayersDragPayload::kMimeType),
                 LayersDragPayload::write({{panel->uuid(), paper->uuid(), true}, {panel->uuid(), sky->uuid(), false}}));
    QToolButton* minus = child<QToolButton>("deleteToolButton");
    QToolButton* plus = child<QToolButton>("addToolButton");
    const CanvasState before = canvasState(canvas());

    // A drag from outside this application is refused.
    EXPECT_FALSE(palette->dropOnToolButton(minus, &data, nullptr));
    EXPECT_EQ(canvasState(canvas()), before);

    // Gives the button a checked state to clear, so the check after the drop cannot pass by
    // default.
    minus->setCheckable(true);
    minus->setChecked(true);
    EXPECT_TRUE(palette->dropOnToolButton(minus, &data, &list()));
    EXPECT_FALSE(canvas().hasLayer(paper->uuid()));
    EXPECT_TRUE(canvas().hasLayer(sky->uuid()));
    EXPECT_FALSE(minus->isChecked());
    EXPECT_EQ(minus->styleSheet(), QStringLiteral("border: 0px solid #777;"));
    workspace->undoCommand();
    EXPECT_EQ(canvasState(canvas()), before);

    EXPECT_TRUE(palette->dropOnToolButton(plus, &data, &list()));
    EXPECT_EQ(newestUndoLabel(), "Duplicate Layers");
    EXPECT_EQ(canvas().layerCount(), before.layers.size() + 1);
}

} // namespace QLayersPaletteWidgetTestCases
