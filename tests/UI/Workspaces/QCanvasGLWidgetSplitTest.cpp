/*
 * Drives the canvas view's split layouts with painted frames and synthetic mouse events, then
 * checks pixels, selection, the current panel and the undo queue. Each test adds its panels to the
 * fixture's project before the view is shown, sets a layout mode and lets the view paint, so that
 * the mouse events land on a grid that is already laid out. Cell positions come from the same
 * CanvasSplitGrid geometry in the drawing and the clicking tests, computed from the view's present
 * size. The tests that need the interface's own panel manager install a local one and put the
 * fixture's manager back before it goes out of scope.
 */
#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "Commands/Command.h"
#include "Core/BrushPreset.h"
#include "Core/ProjectSettings.h"
#include "UI/Workspaces/CanvasSplitGrid.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/QProjectPanelManager.h"
#include "Viewport/CanvasGLSettings.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace QCanvasGLWidgetSplitTestCases {

namespace {

// One colour per panel, all distinct, so a pixel read back from a cell tells which panel was drawn
// there. The row index is the panel index, and the test below makes exactly as many panels as
// there are rows.
const uint8_t kColours[][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}, {30, 200, 200}};

} // namespace

TEST_F(CanvasViewFixture, SplitGridShowsPanelsInReadingOrderThenThePlusCell) {
    for (int i = 0; i < 5; ++i)
        addPanel("P" + std::to_string(i + 1),
                 {filledLayer("Ink", 0, 0, 256, 256, kColours[i][0], kColours[i][1], kColours[i][2], 255)});
    QUARVEL_REQUIRE_CANVAS_VIEW(480, 480);
    for (const CanvasGLWidgetLayoutMode mode :
         {CanvasGLWidgetLayoutSplit2x2, CanvasGLWidgetLayoutSplit3x3, CanvasGLWidgetLayoutSplit4x4}) {
        // The panel offset is put back to 0 for every mode, since the checks below expect the
        // first panel in cell 0.
        gl->setSplitPanelOffsetIdx(0);
        gl->setLayoutMode(mode);
        const std::vector<uint8_t> window = paintAndRead();
        const CanvasSplitGrid::Geometry g = CanvasSplitGrid::geometry(mode, gl->viewWidth(), gl->viewHeight());
        // Turns a cell number into column and row in reading order: with three columns, cell 5 is
        // column 2, row 1. The sample lies an eighth of the cell's height below its middle, and
        // the buffer holds four bytes per pixel, row after row.
        auto centre = [&](int cell) {
            const CanvasSplitGrid::CellRect r = g.viewRect(cell % g.columns, cell / g.columns);
            return &window[(size_t(r.y + r.h / 2 + r.h / 8) * size_t(gl->viewWidth()) + size_t(r.x + r.w / 2)) * 4];
        };
        // With five panels a 2 x 2 grid is full after four, so the fifth is not shown and the plus
        // check is passed over. In the 3 x 3 and 4 x 4 grids all five are shown and cell 5 is the
        // plus cell.
        const int shown = std::min(5, CanvasSplitGrid::panelCount(mode));
        for (int cell = 0; cell < shown; ++cell)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(centre(cell)[c], kColours[cell][c], 1) << "mode " << mode << " cell " << cell;
        if (shown < CanvasSplitGrid::panelCount(mode)) {
            // The plus sign's vertical bar crosses the cell's centre in grey.
            const CanvasSplitGrid::CellRect r = g.viewRect(shown % g.columns, shown / g.columns);
            // Sampling below the middle meets the vertical bar away from the point where the two
            // bars cross.
            const uint8_t* plus =
                &window[(size_t(r.y + r.h / 2 + r.h / 8) * size_t(gl->viewWidth()) + size_t(r.x + r.w / 2)) * 4];
            EXPECT_NEAR(plus[0], 153, 2) << "mode " << mode;
            EXPECT_NEAR(plus[2], 153, 2) << "mode " << mode;
        }
    }
}

// The first panel is current, the second is only selected and the third is neither. With selected
// panels as the target, a stroke drawn in the first cell must reach the first two and leave the
// third alone.
TEST_F(CanvasViewFixture, StrokeInTheSplitGridPaintsEveryTargetPanelInOneStep) {
    std::vector<std::shared_ptr<Layer>> inks;
    std::vector<std::shared_ptr<Panel>> panels;
    for (int i = 0; i < 3; ++i) {
        inks.push_back(std::make_shared<Layer>("Ink", LayerType::Bitmap));
        panels.push_back(addPanel("P" + std::to_string(i + 1), {inks.back()}));
    }
    project->setCurrentPanelUuid(panels[0]->uuid(), false, true);
    // The selection is written straight into the project's map, so no command is recorded and the
    // undo queue is still empty when the stroke starts.
    project->currentSelectedPanelsUuids()[panels[1]->uuid()] = true;
    QUARVEL_REQUIRE_CANVAS_VIEW(400, 320);
    CanvasToolsSettings& t = *application->canvasToolsSettings();
    auto preset = std::make_shared<BrushPreset>("Round");
    preset->setRadius(4.0f);
    preset->setSpacing(0.1f);
    t.setPaintBrush(preset);
    t.setCurrentTool(CanvasToolPaint);
    t.setTargetPanelsMode(CanvasToolTargetSelectedPanels);
    t.setTargetPanelsLayersMode(CanvasToolTargetCurrentLayer);
    gl->setLayoutMode(CanvasGLWidgetLayoutSplit2x2);
    // The layout is painted once before the mouse events. In a 400 x 320 view a cell is about 200
    // x 160, so the whole path from (60, 60) to (140, 80) stays in the first one.
    gl->updateGL();
    // Inside the first cell, clear of its selection mark.
    QTest::mousePress(gl, Qt::LeftButton, {}, QPoint(60, 60));
    for (int x = 70; x <= 140; x += 10)
        QTest::mouseMove(gl, QPoint(x, 80));
    QTest::mouseRelease(gl, Qt::LeftButton, {}, QPoint(140, 80));

    ASSERT_EQ(ws->undoQueue().size(), 1u);
    // The single step is a compound holding one child per painted panel, which is why one undo
    // further down empties both layers.
    auto compound = std::dynamic_pointer_cast<CompoundCommand>(ws->undoQueue().back());
    ASSERT_TRUE(compound);
    EXPECT_EQ(compound->children().size(), 2u);
    // A tile can stay in the map while it is null or flagged empty, so the number of entries would
    // not tell whether anything is painted.
    auto painted = [](const Layer& layer) {
        for (const auto& [key, tile] : layer.tiles())
            if (tile && !tile->empty)
                return true;
        return false;
    };
    EXPECT_TRUE(painted(*inks[0]));
    EXPECT_TRUE(painted(*inks[1]));
    EXPECT_FALSE(painted(*inks[2])) << "not selected, not a target";
    ws->undoCommand();
    EXPECT_FALSE(painted(*inks[0]));
    EXPECT_FALSE(painted(*inks[1]));
}

namespace {

// Sorted so that comparisons depend on which panels are selected and not on the order in which the
// project lists them.
std::vector<std::string> selection(Project& project) {
    std::vector<std::string> uuids = project.selectedPanelsUuids();
    std::sort(uuids.begin(), uuids.end());
    return uuids;
}

// Takes its list by value and sorts that copy, to give an expected set the same order as
// selection().
std::vector<std::string> sorted(std::vector<std::string> uuids) {
    std::sort(uuids.begin(), uuids.end());
    return uuids;
}

// A point of a cell of the 2 x 2 grid, from the cell's top left corner, on
// the grid the view has now.
QPoint inCell(QCanvasGLWidget& gl, int column, int row, int dx, int dy) {
    const CanvasSplitGrid::Geometry g =
        CanvasSplitGrid::geometry(CanvasGLWidgetLayoutSplit2x2, gl.viewWidth(), gl.viewHeight());
    const CanvasSplitGrid::CellRect r = g.viewRect(column, row);
    return QPoint(r.x + dx, r.y + dy);
}

} // namespace

// Clicks on selection marks gather into a single undo step however many are made, and a click on
// the cell after the last panel adds a panel.
TEST_F(CanvasViewFixture, SplitGridMarksAreOneUndoableStepAndThePlusCellMakesAPanel) {
    std::vector<std::shared_ptr<Panel>> panels;
    for (int i = 0; i < 3; ++i)
        panels.push_back(addPanel("P" + std::to_string(i + 1), {std::make_shared<Layer>("Ink", LayerType::Bitmap)}));
    auto* widget = dynamic_cast<QWorkspaceWidget*>(ws);
    ASSERT_NE(widget, nullptr);
    QUARVEL_REQUIRE_CANVAS_VIEW(400, 400);
    // With the hand tool, a click in a cell cannot leave a brush stroke on the undo queue, which
    // is counted below.
    application->canvasToolsSettings()->setCurrentTool(CanvasToolHand);
    gl->setLayoutMode(CanvasGLWidgetLayoutSplit2x2);
    gl->updateGL();
    const std::string p0 = panels[0]->uuid(), p1 = panels[1]->uuid(), p2 = panels[2]->uuid();
    ASSERT_EQ(selection(*project), std::vector<std::string>{p0});

    // Ticking the marks of cells 1 and 2, then unticking cell 1: one step.
    QTest::mouseClick(gl, Qt::LeftButton, {}, inCell(*gl, 1, 0, 5, 5));
    EXPECT_EQ(selection(*project), sorted({p0, p1}));
    QTest::mouseClick(gl, Qt::LeftButton, {}, inCell(*gl, 0, 1, 5, 5));
    EXPECT_EQ(selection(*project), sorted({p0, p1, p2}));
    QTest::mouseClick(gl, Qt::LeftButton, {}, inCell(*gl, 1, 0, 5, 5));
    EXPECT_EQ(selection(*project), sorted({p0, p2}));
    // Marks change the selection only; the current panel is still the first after three clicks.
    EXPECT_EQ(project->currentPanelUuid(), p0);
    ASSERT_EQ(ws->undoQueue().size(), 1u);
    std::string label;
    ws->undoQueue().back()->label(label);
    EXPECT_EQ(label, "Select Panels");

    // The plus cell needs the interface's own panel manager.
    QTest::mouseClick(gl, Qt::LeftButton, {}, inCell(*gl, 1, 1, 100, 100));
    // While the fixture's manager is installed, the same click leaves the panel count at three.
    EXPECT_EQ(project->panelCount(), 3u);
    QProjectPanelManager interfaceManager(widget, project.get());
    application->setProjectPanelManager(&interfaceManager, false);
    QTest::mouseClick(gl, Qt::LeftButton, {}, inCell(*gl, 1, 1, 100, 100));
    // The fixture's manager is put back before the assertions, because a failing ASSERT returns at
    // once and would leave the application pointing at a destroyed local.
    application->setProjectPanelManager(manager.get(), false);
    ASSERT_EQ(project->panelCount(), 4u);
    // The new panel is the last one, index 3, and has become the current panel.
    EXPECT_EQ(project->panel(size_t(3))->uuid(), project->currentPanelUuid());
}

// Pressing switches the current panel at once, but the step is recorded only when the button comes
// up, so a press and release together give one step and not two.
TEST_F(CanvasViewFixture, SplitGridPressOnAnotherPanelBecomesOneStepOnRelease) {
    std::vector<std::shared_ptr<Panel>> panels;
    for (int i = 0; i < 2; ++i)
        panels.push_back(addPanel("P" + std::to_string(i + 1), {std::make_shared<Layer>("Ink", LayerType::Bitmap)}));
    QUARVEL_REQUIRE_CANVAS_VIEW(400, 400);
    application->canvasToolsSettings()->setCurrentTool(CanvasToolHand);
    gl->setLayoutMode(CanvasGLWidgetLayoutSplit2x2);
    gl->updateGL();
    // The point (100, 100) is about the middle of a 200 x 200 cell, well away from the mark near
    // its corner.
    QTest::mousePress(gl, Qt::LeftButton, {}, inCell(*gl, 1, 0, 100, 100));
    EXPECT_EQ(project->currentPanelUuid(), panels[1]->uuid());
    EXPECT_TRUE(ws->undoQueue().empty());
    QTest::mouseRelease(gl, Qt::LeftButton, {}, inCell(*gl, 1, 0, 100, 100));
    ASSERT_EQ(ws->undoQueue().size(), 1u);
    EXPECT_EQ(selection(*project), std::vector<std::string>{panels[1]->uuid()});
}

// The dialog is answered by a runner that notes what it was asked and rejects it, so the test
// never waits for a user.
TEST_F(CanvasViewFixture, DoubleClickOnAPanelCaptionOpensTheRenameDialog) {
    std::vector<std::shared_ptr<Panel>> panels;
    for (int i = 0; i < 2; ++i)
        panels.push_back(addPanel("P" + std::to_string(i + 1), {std::make_shared<Layer>("Ink", LayerType::Bitmap)}));
    auto* widget = dynamic_cast<QWorkspaceWidget*>(ws);
    ASSERT_NE(widget, nullptr);
    QUARVEL_REQUIRE_CANVAS_VIEW(400, 400);
    application->canvasToolsSettings()->setCurrentTool(CanvasToolHand);
    gl->setLayoutMode(CanvasGLWidgetLayoutSplit2x2);
    // The captions are drawn over the previews.
    gl->setPreview(true);
    // Paints a frame with the preview on, so the captions are drawn before the double click aims
    // at one.
    paintAndRead();
    QProjectPanelManager interfaceManager(widget, project.get());
    application->setProjectPanelManager(&interfaceManager, false);
    std::vector<QString> asked;
    QString title;
    widget->setDialogRunner([&](QDialog& dialog) {
        title = dialog.windowTitle();
        // The line edit is looked up by its object name, so the name in the dialog and the one
        // here have to change together.
        asked.push_back(dialog.findChild<QLineEdit*>("panelNameLineEdit")->text());
        return int(QDialog::Rejected);
    });
    // Inside the caption of cell 1, which sits beside its selection mark.
    QTest::mouseDClick(gl, Qt::LeftButton, {}, inCell(*gl, 1, 0, 20, 6));
    // The runner holds references to this test's locals, so it is removed before they go out of
    // scope and before any ASSERT can return early.
    widget->setDialogRunner({});
    application->setProjectPanelManager(manager.get(), false);
    ASSERT_EQ(asked.size(), 1u);
    // The dialog opens with the name of the panel under the caption that was clicked, not with
    // that of the panel that was current before.
    EXPECT_EQ(asked[0], "P2");
    EXPECT_EQ(title, "Quarvel: Rename Panel");
    // Rejecting the dialog leaves the name as it was.
    EXPECT_EQ(panels[1]->name(), "P2");
    // The caption made that panel the only selected and current one.
    EXPECT_EQ(project->currentPanelUuid(), panels[1]->uuid());
    EXPECT_EQ(selection(*project), std::vector<std::string>{panels[1]->uuid()});
}

} // namespace QCanvasGLWidgetSplitTestCases
