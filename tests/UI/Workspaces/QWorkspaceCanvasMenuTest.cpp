/*
 * Triggers the items of the Canvas menu on a real project and checks the effect on layers, pixels,
 * the undo queue, message boxes and stored settings. The fixture opens a project in canvas mode;
 * tests add filled layers, mark some as selected and fire an item found by its menu path. Dialogs
 * are answered by a runner set on the menu, and message boxes are read from workspace.boxes or
 * answered by a callback. What is enabled depends on the viewport mode and on whether
 * updateMenuShow() or updateMenuHide() ran last, so tests call these by hand.
 */
#include "UI/Workspaces/QWorkspaceCanvasMenu.h"

#include "CanvasViewFixture.h"
#include "MenuTestSupport.h"

#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Dialogs/QFillDialog.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpinBox>

#include <memory>
#include <string>
#include <utility>

namespace QWorkspaceCanvasMenuTestCases {

namespace {

// Keeps a plain pointer to the canvas of the panel that was current in SetUp(). A test that
// changes panels must fetch it again, since add(), select() and order() work through it.
class QWorkspaceCanvasMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        savedTools = g_customApplication->canvasToolsSettings();
        // The accessor returns the application's shared pointer by reference, so this assignment
        // swaps the settings for everyone. savedTools keeps the former object alive until
        // TearDown() puts it back, and colours set by a test stay in memory.
        g_customApplication->canvasToolsSettings() = std::make_shared<menutest::MemoryToolsSettings>();
        // Fill choices are remembered between uses, so those stored by an earlier test or run are
        // dropped here; otherwise they could decide what a dialog starts with.
        QSettings().remove("UI/Fill");
        QSettings().remove("UI/SmartFill");
        ASSERT_TRUE(newProject());
        // The workspace and the bar each hold the mode, so a change has to be given to both.
        workspace.setViewportMode(ViewportModeCanvas);
        bar()->setViewportMode(ViewportModeCanvas);
        canvas = workspace.panel()->canvas(true);
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override { g_customApplication->canvasToolsSettings() = savedTools; }
    QWorkspaceCanvasMenu* menu() { return bar()->canvasMenu(); }
    // An unknown path is reported with EXPECT_NE, because ASSERT_NE can't be used in a function
    // that returns a value. The null pointer still goes back to the caller.
    QAction* item(const QString& path) {
        QAction* action = menutest::find(menu(), path);
        EXPECT_NE(action, nullptr) << path.toStdString();
        return action;
    }
    // The added layer also becomes the current one, so after several calls the last layer added is
    // current, and an item can be fired without select().
    std::shared_ptr<Layer> add(std::shared_ptr<Layer> layer) {
        canvas->addLayer(layer, canvas->getCurrentLayerUuid(), false, false);
        canvas->setCurrentLayer(layer, true);
        return layer;
    }
    // The list must not be empty, as its first layer becomes the current one. That order matters
    // for items that take their direction from the current layer. The loop only adds marks and
    // removes none.
    void select(const std::vector<std::shared_ptr<Layer>>& layers) {
        canvas->setCurrentLayer(layers.front(), true);
        for (const auto& layer : layers)
            canvas->currentSelectedtLayerUuids()[layer->uuid()] = true;
    }
    // An empty queue gives an empty label, so a comparison fails in the normal way instead of
    // calling back() on an empty container.
    std::string newestLabel() {
        std::string label;
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }
    std::vector<std::string> order() const {
        std::vector<std::string> labels;
        for (const auto& layer : canvas->getLayers())
            labels.push_back(layer->label());
        return labels;
    }

    std::shared_ptr<CanvasToolsSettings> savedTools;
    Canvas* canvas = nullptr;
};

// Every item that Qt could fire: enabled, inside enabled sub-menus.
void liveItems(QMenu* menu, std::vector<QString>& out) {
    // A disabled sub-menu is passed over with everything in it, even items that are enabled
    // themselves. An enabled one adds its items to the same list but is not counted itself.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu()) {
            if (action->isEnabled())
                liveItems(sub, out);
        } else if (action->isEnabled()) {
            out.push_back(action->text());
        }
    }
}

} // namespace

TEST_F(QWorkspaceCanvasMenuTest, WithTheStageShownNothingCanFireAndOnTheCanvasEveryItemCan) {
    add(filledLayer("Ink", 0, 0, 8, 8, 10, 20, 30, 255));
    workspace.setViewportMode(ViewportModeStage);
    bar()->setViewportMode(ViewportModeStage);
    menu()->updateMenuShow();
    std::vector<QString> live;
    // The message of the next check calls front(), which is fine because it is evaluated only when
    // the check fails, and then the list has an entry.
    liveItems(menu(), live);
    // Blank and the two delete items are always on, but their sub-menus are off.
    EXPECT_TRUE(live.empty()) << live.front().toStdString();
    // Here the sub-menu stays enabled and its items are off instead, so nothing in it can fire
    // either.
    EXPECT_TRUE(item("Effects/")->isEnabled());
    EXPECT_FALSE(item("Effects/Invert")->isEnabled());
    // Closed, the keys stay off in stage mode: Ctrl+G is the stage's.
    menu()->updateMenuHide();
    EXPECT_FALSE(item("Group Layers")->isEnabled());
    EXPECT_FALSE(item("Ungroup Layers")->isEnabled());

    workspace.setViewportMode(ViewportModeCanvas);
    bar()->setViewportMode(ViewportModeCanvas);
    // Hiding the menu in canvas mode turns items back on so that their keys work while it is
    // closed. 36 items less the two that it leaves alone gives 34.
    menu()->updateMenuHide();
    live.clear();
    liveItems(menu(), live);
    // All 36 items but Via Copy and Via Cut, which keep what the last
    // opening (in stage mode) set.
    EXPECT_EQ(live.size(), 34u);
    EXPECT_FALSE(item("New Layer/Via Copy")->isEnabled());
    // Opening the menu in canvas mode works out both items anew: Via Copy comes on, while Via Cut
    // stays off because the test makes no selection to cut.
    menu()->updateMenuShow();
    EXPECT_TRUE(item("New Layer/Via Copy")->isEnabled());
    EXPECT_FALSE(item("New Layer/Via Cut")->isEnabled());
}

TEST_F(QWorkspaceCanvasMenuTest, MergeSelectedNeedsTwoSelectedLayers) {
    auto a = add(filledLayer("A", 0, 0, 4, 4, 255, 0, 0, 255));
    auto b = add(filledLayer("B", 2, 2, 6, 6, 0, 255, 0, 255));
    // Two layers exist but only one is passed to select(), so this shows that the item counts
    // selected layers and not the layers of the canvas.
    select({b});
    menu()->updateMenuShow();
    EXPECT_FALSE(item("&Merge Selected Layers")->isEnabled());
    select({b, a});
    menu()->updateMenuShow();
    EXPECT_TRUE(item("&Merge Selected Layers")->isEnabled());
    // From here the item is used as by its key, with the menu closed. Merging two layers leaves
    // one in their place, so the count falls by one.
    menu()->updateMenuHide();
    const int layers = canvas->layerCount();
    item("&Merge Selected Layers")->trigger();
    EXPECT_EQ(canvas->layerCount(), layers - 1);
}

TEST_F(QWorkspaceCanvasMenuTest, DeletingEveryLayerIsRefusedAndChangesNothing) {
    add(filledLayer("A", 0, 0, 4, 4, 255, 0, 0, 255));
    std::vector<std::shared_ptr<Layer>> all(canvas->getLayers().begin(), canvas->getLayers().end());
    select(all);
    // Labels and undo count are noted before the action, because a refusal must leave both the
    // layers and the queue as they were.
    const auto before = order();
    const size_t steps = workspace.undoQueue().size();
    // Earlier boxes are dropped so that the single one expected below can only come from this
    // action.
    workspace.boxes.clear();
    item("Delete Layers/Selected Layers")->trigger();
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_TRUE(workspace.boxes[0].text.endsWith("Canvas must have at least one layer."));
    EXPECT_EQ(order(), before);
    EXPECT_EQ(workspace.undoQueue().size(), steps);
}

TEST_F(QWorkspaceCanvasMenuTest, ViaCutWithoutASelectionDoesNothingAndViaCopyDuplicates) {
    add(filledLayer("A", 0, 0, 4, 4, 255, 0, 0, 255));
    const int layers = canvas->layerCount();
    // Both numbers are needed: an unchanged layer count alone would not reveal an undo step that
    // does nothing.
    const size_t steps = workspace.undoQueue().size();
    item("New Layer/Via Cut")->trigger();
    EXPECT_EQ(canvas->layerCount(), layers);
    EXPECT_EQ(workspace.undoQueue().size(), steps);
    item("New Layer/Via Copy")->trigger();
    EXPECT_EQ(canvas->layerCount(), layers + 1);
}

TEST_F(QWorkspaceCanvasMenuTest, HideAndLockFollowTheCurrentLayer) {
    auto a = add(filledLayer("A", 0, 0, 4, 4, 255, 0, 0, 255));
    auto b = add(filledLayer("B", 0, 0, 4, 4, 255, 0, 0, 255));
    auto c = add(filledLayer("C", 0, 0, 4, 4, 255, 0, 0, 255));
    c->setVisible(false);
    // The hidden layer c comes first and is therefore current. The first use must show all three,
    // although a and b were visible already; the second finds c visible and hides all three.
    // Flipping each layer on its own would fail the first loop.
    select({c, a, b});
    item("Hide Layers")->trigger();
    for (const auto& layer : {a, b, c})
        EXPECT_TRUE(layer->visible()) << layer->label();
    item("Hide Layers")->trigger();
    for (const auto& layer : {a, b, c})
        EXPECT_FALSE(layer->visible()) << layer->label();
    // The layers start editable, so the first use locks them all, again following c.
    item("Lock Layers")->trigger();
    for (const auto& layer : {a, b, c})
        EXPECT_FALSE(layer->editable()) << layer->label();
    // By its key, with the menu closed, a locked current layer unlocks them all.
    item("Lock Layers")->trigger();
    for (const auto& layer : {a, b, c})
        EXPECT_TRUE(layer->editable()) << layer->label();
}

TEST_F(QWorkspaceCanvasMenuTest, RenameTakesOnlyAFreeNewName) {
    auto a = add(filledLayer("A", 0, 0, 4, 4, 255, 0, 0, 255));
    auto b = add(filledLayer("B", 0, 0, 4, 4, 255, 0, 0, 255));
    // "A" belongs to the other layer, so the first pass must leave the label alone; the second
    // pass uses a free name. The runner expects "B" as the initial text in both passes, which also
    // proves that the refused name was not kept.
    for (const char* name : {"A", "Renamed"}) {
        menu()->setDialogRunner([name](QDialog& dialog) {
            auto& input = static_cast<QInputDialog&>(dialog);
            EXPECT_EQ(input.windowTitle(), "Set Layer Name");
            EXPECT_EQ(input.labelText(), "Layer Name:");
            EXPECT_EQ(input.textValue(), "B");
            input.setTextValue(name);
            return int(QDialog::Accepted);
        });
        item("Rename Layer...")->trigger();
    }
    EXPECT_EQ(a->label(), "A");
    EXPECT_EQ(b->label(), "Renamed");
}

TEST_F(QWorkspaceCanvasMenuTest, InvertTurnsTheSelectedLayersIntoTheirNegative) {
    auto ink = add(filledLayer("Ink", 0, 0, 8, 8, 10, 20, 30, 255));
    // No select() is needed, since add() has made the layer current.
    item("Effects/Invert")->trigger();
    EXPECT_EQ(newestLabel(), "Effect: Invert");
    // std::as_const makes this a call on a const layer, so the pixel is only read.
    const uint8_t* p = std::as_const(*ink).getPixel(3, 3);
    ASSERT_NE(p, nullptr);
    // Each colour channel becomes 255 minus its value: 10 gives 245, 20 gives 235 and 30 gives
    // 225. Alpha keeps its 255.
    EXPECT_EQ(int(p[0]), 245);
    EXPECT_EQ(int(p[1]), 235);
    EXPECT_EQ(int(p[2]), 225);
    EXPECT_EQ(int(p[3]), 255);
}

TEST_F(QWorkspaceCanvasMenuTest, OpacityFillIsOneStepWithASheetAboveFiveLayers) {
    auto group = add(std::make_shared<Layer>("Group", LayerType::Group));
    std::vector<std::shared_ptr<Layer>> inner;
    for (int i = 0; i < 5; ++i) {
        // White at alpha 128 lets the pixel check at the end tell a change of colour from a change
        // of opacity.
        auto layer = filledLayer("L" + std::to_string(i), 0, 0, 4, 4, 255, 255, 255, 128);
        canvas->addLayer(layer, group->uuid(), true, true);
        inner.push_back(layer);
    }
    // The fill takes its colour from the current tool colour. This writes to the in-memory
    // settings that SetUp() put in place.
    g_customApplication->canvasToolsSettings()->setCurrentToolColorRGB(G3D::Color3(1, 0, 0));
    struct Row {
        std::vector<std::shared_ptr<Layer>> selected;
        bool sheet;
    };
    // Five layers; then the group with its five children, which makes six.
    const Row rows[] = {{inner, false}, {{group}, true}};
    for (const Row& row : rows) {
        // The second row names only the group; its children are counted by the action itself,
        // which makes 1 + 5 = 6 layers and brings up the progress sheet. The first row has 5 and
        // stays without it.
        select(row.selected);
        const size_t steps = workspace.undoQueue().size();
        item("Opactiy Fill")->trigger();
        // This must be an ASSERT, since the lines after it read the newest step. One step for the
        // whole fill also means that one undo takes it back.
        ASSERT_EQ(workspace.undoQueue().size(), steps + 1);
        EXPECT_EQ(newestLabel(), "Opacity Fill Layers");
        EXPECT_EQ(workspace.undoQueue().back()->showProgressIndicator(), row.sheet);
    }
    const uint8_t* p = std::as_const(*inner[2]).getPixel(1, 1);
    ASSERT_NE(p, nullptr);
    // White has become the red tool colour, 255 and 0 in the first two channels, while alpha is
    // still 128: the fill recolours a pixel and keeps its opacity.
    EXPECT_EQ(int(p[0]), 255);
    EXPECT_EQ(int(p[1]), 0);
    EXPECT_EQ(int(p[3]), 128);
}

TEST_F(QWorkspaceCanvasMenuTest, FillRunsWithTheDialogsChoicesAndRemembersThem) {
    add(filledLayer("Ink", 0, 0, 4, 4, 0, 0, 0, 255));
    // The dialog is not run. The runner finds widgets by object name, sets them and calls
    // accept(), which sets the result returned here. Renaming a widget would make findChild()
    // return null.
    menu()->setDialogRunner([](QDialog& dialog) {
        dialog.findChild<QComboBox*>("colourComboBox")->setCurrentIndex(FillDialogColourWhite);
        // With no new layer the fill goes into the current one, so the layer count stays the same
        // and its black pixel turns white.
        dialog.findChild<QCheckBox*>("newLayerCheckBox")->setChecked(false);
        dialog.accept();
        return dialog.result();
    });
    const int layers = canvas->layerCount();
    item("Fill...")->trigger();
    EXPECT_EQ(newestLabel(), "Fill");
    EXPECT_EQ(canvas->layerCount(), layers);
    // Choices are stored under the dialog's group and the widget's object name. SetUp() removed
    // that group, so these values were written by this use.
    EXPECT_EQ(QSettings().value("UI/Fill/colourComboBox").toInt(), int(FillDialogColourWhite));
    EXPECT_FALSE(QSettings().value("UI/Fill/newLayerCheckBox").toBool());
    const uint8_t* p = std::as_const(*canvas->getCurrentLayer()).getPixel(2, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(int(p[0]), 255);
}

TEST_F(QWorkspaceCanvasMenuTest, ClassicQuickMatteFillClosesGapsUpToFortyPixels) {
    add(filledLayer("Ink", 0, 0, 4, 4, 0, 0, 0, 255));
    struct Row {
        int gap;
        bool refused;
    };
    // Pins the limit from both sides: a gap of 42 is refused with a box and no undo step, while 41
    // brings no box and fills.
    for (const Row& row : {Row{42, true}, Row{41, false}}) {
        SCOPED_TRACE(row.gap);
        // The runner holds row by reference, so a new one is set in each pass and used before that
        // pass ends.
        menu()->setDialogRunner([&row](QDialog& dialog) {
            dialog.findChild<QComboBox*>("modeComboBox")->setCurrentIndex(1);
            dialog.findChild<QSpinBox*>("gapSpinBox")->setValue(row.gap);
            dialog.accept();
            return dialog.result();
        });
        // Cleared in each pass, or the box from the refused row would still be there when the
        // accepted row expects none.
        workspace.boxes.clear();
        const size_t steps = workspace.undoQueue().size();
        item("Quick Matte Fill...")->trigger();
        if (row.refused) {
            ASSERT_EQ(workspace.boxes.size(), 1u);
            EXPECT_EQ(workspace.boxes[0].title, "Quick Matte Fill:");
            EXPECT_EQ(workspace.boxes[0].text, "Matte Fill 'Classic' mode only supports below '40' pixel gap closing.");
            EXPECT_EQ(workspace.undoQueue().size(), steps);
        } else {
            EXPECT_TRUE(workspace.boxes.empty());
            EXPECT_EQ(newestLabel(), "Quick Matte Fill");
        }
    }
}

TEST_F(QWorkspaceCanvasMenuTest, SelectedPanelsRegenerationAsksAndDoesNothingOnCancel) {
    std::shared_ptr<Panel> panel = workspace.panel();
    g_customApplication->project()->currentSelectedPanelsUuids()[panel->uuid()] = true;
    std::vector<QString> asked;
    // The callback below holds this string by reference, so changing it later changes which button
    // is pressed without setting a new callback. If no button has this text, the callback returns
    // null.
    QString answer = "Cancel";
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        asked.push_back(box.text());
        for (QAbstractButton* button : box.buttons())
            if (button->text() == answer)
                return button;
        return nullptr;
    });
    // The flag serves as the probe: it is raised here and drops only when the panel is written.
    // After Cancel it must still be up, after Continue it must be down.
    panel->setChangedSinceSave(true);
    item("Force Stage Layer Regeneration/Selected Panels...")->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "1 Panels will be permanently modified.\nDo you wish to continue.");
    EXPECT_TRUE(panel->changedSinceSave());
    // Continue: the panel is regenerated and written.
    answer = "Continue";
    item("Force Stage Layer Regeneration/Selected Panels...")->trigger();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(panel->changedSinceSave());
    // The current panel alone is not asked about.
    item("Force Stage Layer Regeneration/Current Panel")->trigger();
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(QWorkspaceCanvasMenuTest, QuickMatteFillOverSelectedPanelsWarnsOfEnclosedLayersAndFillsThemAll) {
    // Two panels whose layers of the current layer's label reach past every
    // canvas edge, and one panel without such a layer.
    const std::string label = "Matte";
    // add() makes this layer current, so its label is the one looked for in the other selected
    // panels.
    auto first = add(filledLayer(label, -2, -2, 36, 20, 0, 0, 0, 255));
    Project* project = g_customApplication->project();
    const std::string firstPanel = workspace.panel()->uuid();
    std::vector<std::string> panels{firstPanel};
    for (int i = 0; i < 2; ++i) {
        bar()->projectMenu()->newPanelAction(PanelIncrementPanel)->trigger();
        std::shared_ptr<Panel> added = project->currentPanel();
        // Makes sure that the action created a panel and moved to it. Otherwise the layer below
        // would be put on the panel before it.
        ASSERT_NE(added->uuid(), panels.back());
        panels.push_back(added->uuid());
        if (i == 0)
            added->canvas(true)->addLayer(filledLayer(label, -1, -1, 34, 18, 0, 0, 0, 255), std::string(), false,
                                          false);
    }
    // Creating panels has moved the workspace to the last one. The first panel is brought back,
    // and the canvas pointer is fetched again before the current layer is set on it.
    workspace.setPanel(project->panel(firstPanel), false, false, false, false);
    ASSERT_EQ(workspace.panel()->uuid(), firstPanel);
    canvas = workspace.panel()->canvas(true);
    canvas->setCurrentLayer(first, true);
    // Marks left by creating and changing panels are cleared, so that exactly the three panels
    // listed here are selected.
    project->currentSelectedPanelsUuids().clear();
    for (const std::string& uuid : panels)
        project->currentSelectedPanelsUuids()[uuid] = true;
    menu()->setDialogRunner([](QDialog& dialog) {
        // The second entry makes the fill work over the selected panels, as the texts and the step
        // count below show.
        dialog.findChild<QComboBox*>("targetComboBox")->setCurrentIndex(1);
        dialog.findChild<QSpinBox*>("gapSpinBox")->setValue(4);
        dialog.accept();
        return dialog.result();
    });
    workspace.boxes.clear();
    const size_t steps = workspace.undoQueue().size();
    item("Quick Matte Fill...")->trigger();
    // One box covers both panels that have the layer, hence the '2' in its text; the third panel
    // has no such layer and is not counted.
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(workspace.boxes[0].text, "Unable to fill using 'Use Canvas Boundary' Option with '2' panels.\n"
                                       "Layer overlaps all Canvas Boundaries Edges in Panel.");
    // The box only warns: the fill still runs on both panels and is recorded as a single step.
    ASSERT_EQ(workspace.undoQueue().size(), steps + 1);
    EXPECT_EQ(newestLabel(), "Quick Matte Fill Layers");
    EXPECT_TRUE(workspace.undoQueue().back()->showProgressIndicator());
    // The queue keeps ownership of the command, and the cast only looks inside it. It holds two
    // children, one for each panel with a matching layer.
    auto* compound = dynamic_cast<CompoundCommand*>(workspace.undoQueue().back().get());
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->children().size(), 2u);
}

} // namespace QWorkspaceCanvasMenuTestCases
