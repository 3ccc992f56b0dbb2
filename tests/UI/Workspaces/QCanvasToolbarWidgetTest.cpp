/*
 * Drives a canvas toolbar through setters, updateUI and mouse clicks, then reads the outcome from
 * child widgets found by object name. The fixture builds a window, a workspace and a toolbar; the
 * toolbar is given no pointer to the workspace, yet its undo and redo buttons must act on that
 * workspace's queues. State is changed first and updateUI called next, because the checks read
 * refreshed widgets. The current colour is reached through a shared pointer, so changing it needs
 * a restore.
 */
#include "UI/Toolbars/QCanvasToolbarWidget.h"

#include "../TestWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"
#include "Commands/Command.h"
#include "Core/ColorSwatch.h"
#include "Core/Panel.h"
#include "UI/Palettes/QColorSwatchWidget.h"
#include "UI/QBrushQuickPresetsFrame.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace QCanvasToolbarWidgetTestCases {

namespace {

// Counts its undo and redo runs.
class CountingCommand : public Command {
public:
    void exec() override {}
    void undo() override { ++undos; }
    void redo() override { ++redos; }
    void label(std::string& out) override { out = "Counting"; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}
    int undos = 0;
    int redos = 0;
};

// Members are built in this order and destroyed in reverse, so the window outlives the workspace
// that takes its address. The lookups also search nested children and give null when no child has
// that name and type.
class QCanvasToolbarWidgetTest : public ::testing::Test {
protected:
    QToolButton* button(const char* name) { return toolbar.findChild<QToolButton*>(name); }
    QWidget* child(const char* name) { return toolbar.findChild<QWidget*>(name); }

    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
    QCanvasToolbarWidget toolbar{nullptr};
};

} // namespace

TEST_F(QCanvasToolbarWidgetTest, SizingAndLabelsSetEveryAreaAndButton) {
    struct Row {
        QToolbarBaseWidgetSizing sizing;
        bool labels;
        int button;
        QSize presets, swatchBox, swatch, quickBox;
        bool fileShown;
    };
    // The swatch is two pixels smaller each way than its box, as 41 x 37 in 43 x 39. The value 7
    // stands outside the named sizings used here and must give the Full sizes. The file label
    // needs labels on and a sizing other than Minimal.
    const Row rows[] = {
        {QToolbarBaseWidgetSizingFull, true, 32, {216, 34}, {43, 39}, {41, 37}, {234, 30}, true},
        {QToolbarBaseWidgetSizingCompact, true, 28, {192, 30}, {37, 33}, {35, 31}, {202, 26}, true},
        {QToolbarBaseWidgetSizingMinimal, true, 26, {180, 28}, {35, 31}, {33, 29}, {194, 25}, false},
        {QToolbarBaseWidgetSizingFull, false, 32, {216, 34}, {43, 39}, {41, 37}, {234, 30}, false},
        {QToolbarBaseWidgetSizing(7), true, 32, {216, 34}, {43, 39}, {41, 37}, {234, 30}, true},
    };
    toolbar.resize(1200, 56);
    // A child counts as visible only while its parents are shown, so the isVisible checks need the
    // toolbar on screen.
    toolbar.show();
    for (const Row& r : rows) {
        // One toolbar serves the rows in turn, so the Full row after Minimal also proves that the
        // hidden file buttons come back.
        toolbar.setSizing(r.sizing);
        toolbar.setShowLabels(r.labels);
        toolbar.updateUI();
        const std::string at = "sizing " + std::to_string(int(r.sizing)) + " labels " + std::to_string(r.labels);
        for (const char* name : {"undoToolButton", "redoToolButton", "openProjectToolButton"})
            EXPECT_EQ(button(name)->maximumWidth(), r.button) << at << " " << name;
        EXPECT_EQ(child("quickBrushViewWidget")->maximumSize(), r.presets) << at;
        // Presets are square: both sides equal the strip's height, so a strip of 216 x 34 gives 34
        // x 34.
        EXPECT_EQ(toolbar.quickPresetsWidget()->presetWidth(), r.presets.height()) << at;
        EXPECT_EQ(toolbar.quickPresetsWidget()->presetHeight(), r.presets.height()) << at;
        EXPECT_EQ(child("currentSwatchViewWidget")->maximumSize(), r.swatchBox) << at;
        EXPECT_EQ(child("quickSwatchViewWidget")->maximumSize(), r.quickBox) << at;
        EXPECT_EQ(toolbar.currentColorsWidget()->swatchWidget()->maximumSize(), r.swatch) << at;
        EXPECT_EQ(child("fileLabel")->isVisible(), r.fileShown) << at;
        EXPECT_EQ(child("label_18")->isVisible(), r.labels) << at;
        EXPECT_EQ(child("label")->isVisible(), r.labels) << at;
        const bool minimal = r.sizing == QToolbarBaseWidgetSizingMinimal;
        for (const char* name : {"openProjectToolButton", "saveProjectToolButton", "exportProjectToolButton"})
            EXPECT_EQ(button(name)->isVisible(), !minimal) << at << " " << name;
    }
}

TEST_F(QCanvasToolbarWidgetTest, UndoAndRedoFollowTheQueuesAndRunTheWorkspace) {
    // The test keeps its own share of the command, so the counters stay readable whichever queue
    // holds it.
    auto command = std::make_shared<CountingCommand>();
    workspace.redoQueue().push_back(command);
    toolbar.updateUI();
    // Without a current panel the buttons keep what they had.
    EXPECT_TRUE(button("undoToolButton")->isEnabled());
    workspace.panel() = std::make_shared<Panel>();
    toolbar.updateUI();
    EXPECT_FALSE(button("undoToolButton")->isEnabled());
    EXPECT_TRUE(button("redoToolButton")->isEnabled());

    toolbar.show();
    // A disabled button ignores clicks, so the refresh that enables it has to come first.
    QTest::mouseClick(button("redoToolButton"), Qt::LeftButton);
    EXPECT_EQ(command->redos, 1);
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    toolbar.updateUI();
    EXPECT_TRUE(button("undoToolButton")->isEnabled());
    EXPECT_FALSE(button("redoToolButton")->isEnabled());
    QTest::mouseClick(button("undoToolButton"), Qt::LeftButton);
    EXPECT_EQ(command->undos, 1);
    EXPECT_TRUE(workspace.undoQueue().empty());
    workspace.redoQueue().clear();
}

TEST_F(QCanvasToolbarWidgetTest, ColourWidgetsAreTheSharedSwatchesAndExportIsOffered) {
    ASSERT_NE(toolbar.currentColorsWidget(), nullptr);
    ASSERT_NE(toolbar.quickColorsWidget(), nullptr);
    EXPECT_TRUE(child("currentSwatchViewWidget")->isAncestorOf(toolbar.currentColorsWidget()));
    EXPECT_TRUE(child("quickSwatchViewWidget")->isAncestorOf(toolbar.quickColorsWidget()));
    EXPECT_EQ(g_customApplication->currentColorSwatch(), toolbar.currentColorsWidget()->ownSwatch());
    if (g_customApplication->canvasToolsSettings()) {
        // Compares pointers, not colour values: the widget must hold the very colour object of the
        // settings.
        EXPECT_EQ(toolbar.currentColorsWidget()->color(),
                  g_customApplication->canvasToolsSettings()->currentToolColorRGBPtr());
    }
    EXPECT_TRUE(button("exportProjectToolButton")->isEnabled());
    ASSERT_NE(toolbar.quickPresetsWidget(), nullptr);
    EXPECT_TRUE(child("quickBrushViewWidget")->isAncestorOf(toolbar.quickPresetsWidget()));
    EXPECT_TRUE(toolbar.quickPresetsWidget()->isEnabled());
}

TEST_F(QCanvasToolbarWidgetTest, CurrentSwatchShowsTheToolColourOnEveryRefresh) {
    const std::shared_ptr<G3D::Color3> bound = toolbar.currentColorsWidget()->color();
    ASSERT_NE(bound, nullptr);
    const G3D::Color3 before = *bound;
    // Stored in place, as the colour picker and the eyedropper store it.
    *bound = G3D::Color3(0.5f, 0.25f, 1.0f);
    // The write through the pointer is a plain assignment that signals nothing, so the refresh has
    // to pick it up.
    toolbar.updateUI();
    EXPECT_EQ(toolbar.currentColorsWidget()->ownSwatch()->color(), G3D::Color3(0.5f, 0.25f, 1.0f));
    // Channels are scaled by 255 and not rounded: 0.5 gives 127.5 and 0.25 gives 63.75. indexOf
    // returns -1 when the text is absent.
    EXPECT_NE(toolbar.currentColorsWidget()->swatchWidget()->colorPatch()->styleSheet().indexOf("rgb(127.5, 63.75, 255)"),
              -1);
    *bound = before;
    // The colour object can outlive this toolbar through its other owners, so the old value is put
    // back and shown again.
    toolbar.updateUI();
}

TEST_F(QCanvasToolbarWidgetTest, HelpTextsNameTheirTopic) {
    const std::pair<const char*, const char*> rows[] = {
        {"fileLabel", "File Commands"},
        {"undoToolButton", "Undo Command Button"},
        {"quickSwatchViewWidget", "Quick Preset Colours"},
        {"currentSwatchViewWidget", "Canvas_Viewport#Current_Canvas_Tool_Colour"},
    };
    for (const auto& [name, part] : rows)
        EXPECT_TRUE(child(name)->whatsThis().contains(part)) << name;
    EXPECT_TRUE(child("quickBrushViewWidget")->whatsThis().contains("states.<br><br>Double Click"));
}

TEST_F(QCanvasToolbarWidgetTest, TheWorkspaceToolbarHoldsTheCanvasToolbar) {
    // The qualified call runs the base class's version even if the test workspace overrides it.
    workspace.QWorkspaceWidget::setViewportMode(ViewportModeNone);
    ASSERT_NE(workspace.toolbarWidget(), nullptr);
    EXPECT_NE(qobject_cast<QCanvasToolbarWidget*>(workspace.toolbarWidget()->canvasToolbarWidget()), nullptr);
}

} // namespace QCanvasToolbarWidgetTestCases
