// The "Stage Materials" palette on a real project's stage (offscreen): the
// rows and their order, the selection handed to the stage as undo steps and
// kept quiet during rebuilds, the buttons, the disabled state outside stage
// mode, and the scroll position kept per panel.

#include "UI/Palettes/QStageMaterialsPaletteWidget.h"

#include "../Workspaces/MenuTestSupport.h"

#include "Commands/Command.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"
#include "UI/QProjectPanelManager.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

namespace QStageMaterialsPaletteWidgetTestCases {

namespace {

class QStageMaterialsPaletteWidgetTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(newProject());
        panel = g_customApplication->project()->panel(size_t(0));
        workspace.setViewportMode(ViewportModeStage);
        workspace.setPanel(panel, false, false, false, false);
        stage = panel->stage(true);
        ASSERT_NE(stage, nullptr);
        // The labels differ in case and are added out of order, so the order of the rows cannot
        // come from the order of adding.
        for (const char* label : {"beta", "Alpha", "alpha"}) {
            auto material = std::make_shared<StageMaterial>(label);
            stage->addStageMaterial(material);
            materials[label] = material;
        }
        palette = std::make_unique<QStageMaterialsPaletteWidget>(nullptr);
        palette->resize(220, 300);
        g_customApplication->addPaletteWidget(palette.get());
        palette->show();
        // The tests compare exact step counts, so the queue starts empty.
        workspace.undoQueue().clear();
    }
    void TearDown() override {
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
        // The registry holds plain pointers, so the entry is removed while the palette still
        // exists and can give its name.
        registry.erase(palette->paletteName());
        palette.reset();
    }
    std::vector<std::string> rowLabels() const {
        std::vector<std::string> labels;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            labels.push_back(tree()->topLevelItem(i)->text(0).toStdString());
        return labels;
    }
    QTreeWidget* tree() const { return palette->treeWidget(); }
    // Looks a row up by the uuid stored under Qt::UserRole, since labels can repeat. Gives null if
    // no row carries it.
    QTreeWidgetItem* rowOf(const std::string& uuid) const {
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            if (tree()->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString() == uuid)
                return tree()->topLevelItem(i);
        return nullptr;
    }
    QToolButton* button(const char* name) const { return palette->findChild<QToolButton*>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    std::string newestLabel() {
        std::string label;
        // back() on an empty queue is undefined, so without steps the result is an empty label.
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }

    std::shared_ptr<Panel> panel;
    Stage* stage = nullptr;
    std::map<std::string, std::shared_ptr<StageMaterial>> materials;
    std::unique_ptr<QStageMaterialsPaletteWidget> palette;
};

} // namespace

TEST_F(QStageMaterialsPaletteWidgetTest, RowsAreSortedByLabelBytesAndCarryTheUuid) {
    EXPECT_TRUE(palette->isEnabled());
    // Bytes put capitals before small letters: A is 65, D 68, a 97 and b 98. "Default Material"
    // therefore comes before "alpha"; ignoring case it would be last.
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"Alpha", "Default Material", "alpha", "beta"}));
    EXPECT_EQ(rowOf(materials["alpha"]->uuid())->text(0), "alpha");
    EXPECT_FALSE(rowOf(materials["alpha"]->uuid())->icon(0).isNull());
    // No material selected: no row is.
    EXPECT_TRUE(tree()->selectedItems().isEmpty());

    // Equal labels both appear, side by side.
    stage->addStageMaterial(std::make_shared<StageMaterial>("alpha"));
    palette->updateUI();
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"Alpha", "Default Material", "alpha", "alpha", "beta"}));
}

TEST_F(QStageMaterialsPaletteWidgetTest, PickingARowSelectsTheMaterialAndDeselectingHandsOverTheEmptyUuid) {
    QTreeWidgetItem* beta = rowOf(materials["beta"]->uuid());
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // tree widget itself.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, tree()->visualItemRect(beta).center());
    EXPECT_EQ(stage->stageMaterialSelected(), materials["beta"]->uuid());
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(newestLabel(), "Select Stage Material");
    // The notification rebuilt the list with the row selected, quietly.
    ASSERT_EQ(tree()->selectedItems().size(), 1);
    EXPECT_EQ(tree()->selectedItems().front()->text(0), "beta");
    // Selecting the row again during the rebuild must not count as a pick, which would add a
    // second step.
    EXPECT_EQ(workspace.undoQueue().size(), 1u);

    // Deselecting is an undo step too, so one undo brings beta back.
    tree()->clearSelection();
    EXPECT_EQ(stage->stageMaterialSelected(), "");
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
    workspace.undoCommand();
    EXPECT_EQ(stage->stageMaterialSelected(), materials["beta"]->uuid());
}

TEST_F(QStageMaterialsPaletteWidgetTest, AddAndDeleteAreStepsAndTheDefaultMaterialIsKept) {
    click("addToolButton");
    EXPECT_EQ(newestLabel(), "New Stage Material");
    // The default material and the three from SetUp make 4, and the new one is the fifth. It is
    // also left selected, which is what the delete below acts on.
    EXPECT_EQ(stage->stageMaterials().size(), 5u);
    ASSERT_EQ(tree()->selectedItems().size(), 1);
    EXPECT_EQ(tree()->selectedItems().front()->text(0), "Untitled Material");

    click("deleteToolButton");
    EXPECT_EQ(newestLabel(), "Delete Stage Material");
    EXPECT_EQ(stage->stageMaterials().size(), 4u);
    const size_t steps = workspace.undoQueue().size();

    // "default", and no material, are refused without a step.
    for (const std::string& selected : {std::string(Stage::defaultMaterialUuid), std::string()}) {
        // The selection is written straight to the stage and past the undo queue, so the count can
        // move only if the delete button records something.
        stage->setStageMaterialSelected(selected);
        click("deleteToolButton");
    }
    EXPECT_EQ(workspace.undoQueue().size(), steps);
    EXPECT_NE(stage->stageMaterial(Stage::defaultMaterialUuid), nullptr);
}

TEST_F(QStageMaterialsPaletteWidgetTest, GetAndAssignButtonsRunTheSharedActions) {
    auto poster = std::make_shared<StageEntryDecal>("Poster");
    poster->decalMaterial = materials["beta"]->uuid();
    auto chair = std::make_shared<StageEntryModel>("Chair");
    stage->addEntryToRoot(poster);
    stage->addEntryToRoot(chair);
    // With both entries selected, Get takes the decal's material and Assign then gives it to the
    // chair. The order of the clicks matters, as Assign uses the material that Get selected.
    stage->stageEntriesSelected() = {poster->uuid(), chair->uuid()};
    click("getToolButton");
    EXPECT_EQ(stage->stageMaterialSelected(), materials["beta"]->uuid());
    click("assignToolButton");
    EXPECT_EQ(newestLabel(), "Assign Stage Material");
    EXPECT_EQ(chair->material, materials["beta"]->uuid());
}

TEST_F(QStageMaterialsPaletteWidgetTest, OutsideStageModeThePaletteIsDisabledAndKeepsItsRows) {
    workspace.setViewportMode(ViewportModeCanvas);
    stage->addStageMaterial(std::make_shared<StageMaterial>("gamma"));
    // The stage now has five materials, but outside stage mode the notification only disables the
    // palette and leaves the four old rows.
    palette->updateUI_stageChanged();
    EXPECT_FALSE(palette->isEnabled());
    EXPECT_EQ(rowLabels().size(), 4u);

    // Hidden, it is not rebuilt; shown in stage mode, it catches up.
    workspace.setViewportMode(ViewportModeStage);
    palette->hide();
    // Back in stage mode the mode no longer holds the refresh back, so the unchanged count is due
    // to the palette being hidden.
    palette->updateUI();
    EXPECT_EQ(rowLabels().size(), 4u);
    palette->show();
    EXPECT_TRUE(palette->isEnabled());
    EXPECT_EQ(rowLabels().size(), 5u);
}

TEST_F(QStageMaterialsPaletteWidgetTest, EachPanelKeepsItsScrollPosition) {
    auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager());
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->newPanel(panel, PanelIncrementPanel, false, false, true));
    std::shared_ptr<Panel> other = g_customApplication->project()->panel(size_t(1));
    ASSERT_NE(other, panel);
    // Forty more rows are far too many for a palette 300 pixels high, so the list has to scroll.
    for (int i = 0; i < 40; ++i)
        stage->addStageMaterial(std::make_shared<StageMaterial>("m" + std::to_string(i)));
    palette->updateUI();
    QScrollBar* bar = tree()->verticalScrollBar();
    // A scroll bar cuts a value to its maximum, so a range of 5 or less could not show that
    // position 5 was kept.
    ASSERT_GT(bar->maximum(), 5);
    bar->setValue(5);

    workspace.setPanel(other, false, false, false, false);
    ASSERT_NE(other->stage(true), nullptr);
    palette->updateUI_panelChanged();
    // The other panel has not been scrolled yet and starts at the top instead of taking over the
    // 5.
    EXPECT_EQ(bar->value(), 0);
    // The bar stands at 0 here, so the 5 below can only come from the position stored for the
    // first panel.
    workspace.setPanel(panel, false, false, false, false);
    palette->updateUI_panelChanged();
    EXPECT_EQ(bar->value(), 5);
}

} // namespace QStageMaterialsPaletteWidgetTestCases
