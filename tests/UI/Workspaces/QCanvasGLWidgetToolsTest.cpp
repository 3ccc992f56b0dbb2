// The canvas view's selection, move, transform and text tools driven by
// synthetic mouse and key events on a real canvas view.
#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "App/Drawing/DrawSkiaCanvasLayerText.h"
#include "Commands-Qt/LassoSelectionCommand.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Commands/Canvas/SelectionMaskCommands.h"
#include "Commands/Canvas/TextLayerCommands.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceViewportCanvasMenu.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "Commands/Command.h"
#include "Core/LayerText.h"
#include "Core/Matrix2D.h"
#include "Core/Tile.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include <QPolygonF>
#include <QTest>
#include <QTransform>

#include <cmath>
#include <map>
#include <set>

namespace QCanvasGLWidgetToolsTestCases {

namespace {

using TileBytes = std::map<int, std::vector<uint8_t>>;

// Takes a snapshot of a layer's pixels as a map from tile key to raw bytes, so that two layers, or
// one layer before and after an undo, compare with ==. The bytes are copied, so later edits to the
// layer leave the snapshot as it was.
TileBytes tileBytes(const Layer& layer) {
    TileBytes out;
    for (const auto& [key, tile] : layer.tiles()) {
        if (!tile || tile->empty || !tile->pixels)
            continue;
        std::vector<uint8_t> bytes(tile->pixels, tile->pixels + Tile::kSize * Tile::kSize * 4);
        // A tile that exists but holds nothing but zero bytes is left out, like a missing one. A
        // layer whose undo clears a tile therefore equals a layer that never had that tile.
        if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }))
            continue;
        out[key] = std::move(bytes);
    }
    return out;
}

// Reads how strongly a canvas pixel is selected, from the alpha byte of the quick mask: 0 is
// unselected, 255 fully selected. A null pixel pointer counts as 0, so callers can probe places
// where the mask holds nothing.
int maskAt(const Canvas& canvas, int x, int y) {
    const uint8_t* p = canvas.getQuickMaskLayer()->getPixel(x, y);
    return p ? p[3] : 0;
}

// Gives the label of the last command on the undo queue, or an empty string when the queue is
// empty, so that a comparison with an expected label fails cleanly instead of reading back() of an
// empty queue.
std::string newestLabel(Workspace* ws) {
    std::string label;
    if (!ws->undoQueue().empty())
        ws->undoQueue().back()->label(label);
    return label;
}

// Fixture with one panel, one canvas and one ink rectangle, shown at zoom one. A test calls
// SET_UP_PANEL() first: until then the pointers are null and at() has no valid offset. The helpers
// take canvas coordinates through at() and send the events to the widget, so the tests reach the
// tools by the same handlers as a user.
class CanvasTools : public CanvasViewFixture {
protected:
    // The ink: a single-coloured opaque rectangle from (40, 60) up to, but not including, (120,
    // 100). Many probes and expected matrices below are worked out from these four numbers.
    std::shared_ptr<Layer> layer;
    std::shared_ptr<Panel> panel;
    // A plain pointer taken from panel, which is kept alongside it. It must not be used once
    // panel->closeCanvas() has run.
    Canvas* canvas = nullptr;
    // The widget position of canvas pixel (0, 0), filled in by viewAtZoomOne(). At zoom one a
    // canvas pixel is a widget pixel, so adding this offset is the whole conversion.
    int dx = 0, dy = 0;

    // Returns false when the view cannot be shown. The caller must then stop, since the offsets
    // have not been set; SET_UP_PANEL() turns that into a skipped test.
    bool setUpPanel() {
        layer = filledLayer("Ink", 40, 60, 120, 100, 200, 30, 10, 255);
        panel = addPanel("P1", {layer});
        canvas = panel->canvas();
        if (!showView())
            return false;
        viewAtZoomOne(dx, dy);
        gl->updateGL();
        return true;
    }
    void tool(CanvasToolMode mode) { application->canvasToolsSettings()->setCurrentTool(mode); }
    CanvasToolsSettings& t() { return *application->canvasToolsSettings(); }
    // Truncates the canvas coordinate to a whole pixel before adding the view offset: at(79.9, 10)
    // is the widget position of canvas pixel (79, 10).
    QPoint at(float x, float y) const { return QPoint(int(x) + dx, int(y) + dy); }
    // Presses at the first point, moves through the others and releases at the last one. The path
    // must not be empty. The last point gets a move of its own before the release, so the tool has
    // already followed the pointer there when the button goes up.
    void drag(const std::vector<QPoint>& path) {
        QTest::mousePress(gl, Qt::LeftButton, {}, path.front());
        for (size_t i = 1; i < path.size(); ++i)
            QTest::mouseMove(gl, path[i]);
        QTest::mouseRelease(gl, Qt::LeftButton, {}, path.back());
    }
    // Sends a press and a release without a move between or before them. A tool that tracks the
    // hovering pointer, such as the polygonal lasso, needs a separate mouseMove first.
    void click(QPoint p) {
        QTest::mousePress(gl, Qt::LeftButton, {}, p);
        QTest::mouseRelease(gl, Qt::LeftButton, {}, p);
    }
};

// This is a macro because GTEST_SKIP() returns from the function it stands in. Inside a fixture
// method it would leave that method alone and the test body would run on without a view.
#define SET_UP_PANEL()                                                                                                 \
    do {                                                                                                               \
        if (!setUpPanel())                                                                                             \
            GTEST_SKIP() << skipReason;                                                                                \
    } while (0)

} // namespace

TEST_F(CanvasTools, RectangleDragSelectsTheRectangleAndUndoClearsIt) {
    SET_UP_PANEL();
    tool(CanvasToolSelectRectangle);
    // The corners are (20, 30) and (80, 90). The probes below take the first pixel inside, (20,
    // 30), the last one inside, (79, 89), and pixels just outside; the far corner itself is left
    // unasserted.
    drag({at(20, 30), at(50, 60), at(80, 90)});
    EXPECT_EQ(newestLabel(ws), "Rectangle Selection");
    EXPECT_EQ(canvas->selectionMode(), CanvasSelectionMode::QuickMask);
    EXPECT_EQ(maskAt(*canvas, 20, 30), 255);
    EXPECT_EQ(maskAt(*canvas, 79, 89), 255);
    EXPECT_EQ(maskAt(*canvas, 19, 30), 0);
    EXPECT_EQ(maskAt(*canvas, 81, 91), 0);
    ws->undoCommand();
    EXPECT_EQ(maskAt(*canvas, 50, 50), 0);
}

TEST_F(CanvasTools, FreeformLassoFillsByTheEvenOddRule) {
    SET_UP_PANEL();
    tool(CanvasToolSelectLasso);
    t().setLassoSettings(CanvasToolLassoFreeform);
    // A five-pointed star drawn in one stroke: its centre is inside two
    // windings and stays unselected; the points are selected.
    std::vector<QPoint> path;
    // Each step turns by 144 degrees, so consecutive points are two tips apart and the strokes
    // cross. After five steps the angle has turned 720 degrees, and k = 5 lands on the first tip
    // again to close the star.
    for (int k = 0; k <= 5; ++k) {
        // Starting at -90 degrees puts the first tip at the top, (128, 28), because y grows
        // downwards on the canvas.
        const float a = float(-M_PI / 2 + k * 4 * M_PI / 5);
        path.push_back(at(128 + 100 * std::cos(a), 128 + 100 * std::sin(a)));
    }
    drag(path);
    EXPECT_EQ(newestLabel(ws), "Lasso Selection");
    // This probe tells the fill rules apart: the centre has a winding number of two, so a non-zero
    // winding fill would select it.
    EXPECT_EQ(maskAt(*canvas, 128, 128), 0) << "the centre is crossed twice";
    // The top tip is at y = 28, so y = 45 lies inside that narrow point and y = 20, probed next,
    // lies above the star.
    EXPECT_EQ(maskAt(*canvas, 128, 45), 255) << "the top point";
    EXPECT_EQ(maskAt(*canvas, 128, 20), 0);
    EXPECT_TRUE(gl->lassoPoints().empty());
}

TEST_F(CanvasTools, PolygonalLassoCollectsCornersAndCommitsOnCompletion) {
    SET_UP_PANEL();
    tool(CanvasToolSelectLasso);
    t().setLassoSettings(CanvasToolLassoPolygonal);
    // No move comes before this click, yet two points are expected: the click sets the corner and
    // also starts the loose end that later moves drag along.
    click(at(20, 20));
    EXPECT_EQ(gl->lassoPoints().size(), 2u) << "the corner and the rubber band's end";
    // The rubber band follows the pointer to each next corner.
    QTest::mouseMove(gl, at(200, 20));
    click(at(200, 20));
    QTest::mouseMove(gl, at(20, 200));
    click(at(20, 200));
    // Three fixed corners plus the loose end. The count grows by one for each click, not two,
    // because the loose end is carried on from corner to corner.
    EXPECT_EQ(gl->lassoPoints().size(), 4u);
    EXPECT_TRUE(ws->undoQueue().empty()) << "the polygon stays open";
    // Closing the lasso is a step of its own; the clicks alone have committed nothing. The closing
    // side runs from (20, 200) back to (20, 20).
    gl->completeSelectionTool();
    EXPECT_EQ(newestLabel(ws), "Lasso Selection");
    EXPECT_EQ(maskAt(*canvas, 40, 40), 255);
    // The side from (200, 20) to (20, 200) is the line x + y = 220. The pixel (40, 40) sums to 80
    // and is inside, (150, 150) sums to 300 and is outside.
    EXPECT_EQ(maskAt(*canvas, 150, 150), 0) << "beyond the diagonal";
    EXPECT_TRUE(gl->lassoPoints().empty());
}

TEST_F(CanvasTools, MagicWandSelectsTheRegionOfTheClickedColour) {
    SET_UP_PANEL();
    tool(CanvasToolSelectMagicWand);
    t().setSelectionFillMode(CanvasToolFillPaintBucket);
    t().setMagicWandFillMode(CanvasToolFillBoundaryCanvas);
    // With no tolerance the region takes in just the clicked colour. The ink has one colour, so
    // the mask must match its rectangle to the pixel: column 119 is selected and column 120 is
    // not.
    t().setMagicWandFillTolerance(0.0f);
    click(at(70, 80));
    ASSERT_FALSE(ws->undoQueue().empty());
    EXPECT_EQ(maskAt(*canvas, 40, 60), 255);
    EXPECT_EQ(maskAt(*canvas, 119, 99), 255);
    EXPECT_EQ(maskAt(*canvas, 39, 60), 0);
    EXPECT_EQ(maskAt(*canvas, 120, 99), 0);
}

TEST_F(CanvasTools, LassoUndoAfterTheCanvasWasUnloadedFailsVisiblyAndKeepsTheStep) {
    SET_UP_PANEL();
    const std::vector<G3D::Vector2> square = {{10, 10}, {60, 10}, {60, 60}, {10, 60}};
    // Runs the command through the workspace instead of the mouse, so that the test holds a known
    // step on the undo queue before the canvas goes away.
    ws->execAndAddUndoPoint(std::make_shared<LassoSelectionCommand>(panel->uuid(), square,
                                                                    LassoSelectionCommand::Replace, nullptr),
                            "");
    EXPECT_EQ(maskAt(*canvas, 30, 30), 255);
    // Held separately because the test asks the command itself, after the undo, whether it
    // succeeded.
    std::shared_ptr<Command> command = ws->undoQueue().back();
    // From here on the undo has no open canvas to write to, and the test stops reading the canvas
    // pointer.
    panel->closeCanvas();
    ws->undoCommand();
    EXPECT_FALSE(command->successUndo()) << "an undo that could not reach the canvas says so";
    // The step must neither vanish nor move to the redo queue: a redo entry would claim an undo
    // that did not take place.
    EXPECT_EQ(ws->undoQueue().size(), 1u) << "the step stays where it was";
    EXPECT_TRUE(ws->redoQueue().empty());
}

TEST_F(CanvasTools, LassoAddAndSubtractKeepTheRestOfTheSelectionAndUndoExactly) {
    SET_UP_PANEL();
    // Executes a lasso on the panel and records it, so each call below adds one undo step and the
    // two undos at the end can be counted off against them.
    auto run = [&](std::vector<G3D::Vector2> pts, LassoSelectionCommand::SelectionMode mode) {
        ws->execAndAddUndoPoint(std::make_shared<LassoSelectionCommand>(panel->uuid(), pts, mode, nullptr), "");
    };
    run({{10, 10}, {60, 10}, {60, 60}, {10, 60}}, LassoSelectionCommand::Replace);
    // Taken after the Replace and before the Add, this is the state that undoing the Subtract and
    // then the Add has to bring back.
    const TileBytes first = tileBytes(*canvas->getQuickMaskLayer());
    run({{150, 150}, {200, 150}, {200, 200}, {150, 200}}, LassoSelectionCommand::Add);
    EXPECT_EQ(maskAt(*canvas, 30, 30), 255);
    EXPECT_EQ(maskAt(*canvas, 170, 170), 255);
    // Cuts a hole from (20, 20) to (40, 40) into the first square. The pixel (30, 30) falls in the
    // hole, while (15, 15) is in the square's remaining rim.
    run({{20, 20}, {40, 20}, {40, 40}, {20, 40}}, LassoSelectionCommand::Subtract);
    EXPECT_EQ(maskAt(*canvas, 30, 30), 0);
    EXPECT_EQ(maskAt(*canvas, 15, 15), 255);
    ws->undoCommand();
    ws->undoCommand();
    // The comparison covers the whole mask, so leftovers of the second square at (150, 150) would
    // show up as an additional key or as different bytes.
    EXPECT_EQ(tileBytes(*canvas->getQuickMaskLayer()), first) << "the added tile is removed again";
}

TEST_F(CanvasTools, MoveByTenFiveAndUndoRestorePixelsExactly) {
    SET_UP_PANEL();
    tool(CanvasToolTranslate);
    const TileBytes before = tileBytes(*layer);
    // The expected result comes from Layer::translate() on a copy. The test thus checks that the
    // tool hands the right offset to the layer, byte for byte, and does not check the
    // translation's own arithmetic.
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    expected->translate(G3D::Vector2(10, 5), false);
    // The offset is the last point minus the first: 60 - 50 = 10 across and 75 - 70 = 5 down. The
    // middle point must not add to it.
    drag({at(50, 70), at(55, 72), at(60, 75)});
    EXPECT_TRUE(ws->undoQueue().empty()) << "a pending move is not on the undo queue";
    EXPECT_FALSE(project->getTempReplaceLayers(panel->uuid()).empty()) << "the move is previewed";
    // While the move is pending, the shifted pixels live in the temporary replace layer. If the
    // real layer changed already, the command's undo would start from the wrong pixels.
    EXPECT_EQ(tileBytes(*layer), before) << "the preview leaves the layer alone";
    // Turns the pending move into a single command and drops the preview; the checks below cover
    // both halves.
    gl->completeTranslateTool();
    ASSERT_EQ(ws->undoQueue().size(), 1u);
    EXPECT_EQ(tileBytes(*layer), tileBytes(*expected));
    EXPECT_TRUE(project->getTempReplaceLayers(panel->uuid()).empty());
    ws->undoCommand();
    EXPECT_EQ(tileBytes(*layer), before);
}

TEST_F(CanvasTools, PreviewShowsTheMovedPixelsInTheReplaceLayer) {
    SET_UP_PANEL();
    tool(CanvasToolTranslate);
    // Moves by 80 - 50 = 30 and 90 - 70 = 20, the same offset that the copy below is given.
    drag({at(50, 70), at(80, 90)});
    const PanelLayerMap& replace = project->getTempReplaceLayers(panel->uuid());
    // Asserted, not just expected, because at() below throws for a key that is not there.
    ASSERT_EQ(replace.count(layer->uuid()), 1u);
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    expected->translate(G3D::Vector2(30, 20), false);
    EXPECT_EQ(tileBytes(*replace.at(layer->uuid())), tileBytes(*expected));
    // Discards the move, so that the test does not end with an uncommitted preview.
    gl->cancelTranslateTool();
}

TEST_F(CanvasTools, ClickWithoutADragLeavesTheRedoQueueIntact) {
    SET_UP_PANEL();
    // Executing and undoing a harmless command leaves one entry on the redo queue. An empty step
    // pushed by one of the tools would show in the undo count, and a discarded redo history in the
    // redo count.
    ws->execAndAddUndoPoint(std::make_shared<DeselectSelectionCommand>(panel->uuid()), "");
    ws->undoCommand();
    ASSERT_EQ(ws->redoQueue().size(), 1u);
    for (CanvasToolMode mode : {CanvasToolTranslate, CanvasToolTransform, CanvasToolDistort}) {
        tool(mode);
        click(at(60, 80));
        // Both completion calls run for every mode, so the call that does not belong to the
        // current tool is also shown to add nothing.
        gl->completeTranslateTool();
        gl->completeTransformTool(false);
        EXPECT_TRUE(ws->undoQueue().empty()) << mode;
        EXPECT_EQ(ws->redoQueue().size(), 1u) << mode;
    }
}

TEST_F(CanvasTools, FreeTransformByNinetyDegreesMatchesTheLayerTransform) {
    SET_UP_PANEL();
    tool(CanvasToolTransform);
    // Two eighth turns must add up in one pending matrix. If the second replaced the first, the
    // corner check below would find 45 degrees instead of 90.
    gl->rotateTransformTool(float(M_PI / 4));
    gl->rotateTransformTool(float(M_PI / 4));
    ASSERT_EQ(gl->transformMatrices().count(panel->uuid()), 1u);
    // Copied by value, so the checks and the expected layer do not depend on what completing the
    // tool does to the map.
    const G3D::Matrix2D m = gl->transformMatrices().at(panel->uuid());
    // 90 degrees about the box centre.
    const G3D::Rect2D b = layer->boundingBox();
    const G3D::Vector2 c = b.center();
    EXPECT_NEAR((m * c).x, c.x, 1e-3f);
    EXPECT_NEAR((m * c).y, c.y, 1e-3f);
    // A quarter turn sends an offset (x, y) from the centre to (-y, x). For the ink, the corner
    // (40, 60) is (-40, -20) from (80, 80) and lands at (20, -40) from it, which is (100, 40):
    // clockwise on screen.
    const G3D::Vector2 corner = m * G3D::Vector2(b.x0(), b.y0());
    EXPECT_NEAR(corner.x, c.x - (b.y0() - c.y), 1e-3f);
    EXPECT_NEAR(corner.y, c.y + (b.x0() - c.x), 1e-3f);
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    expected->transform(m);
    gl->completeTransformTool(false);
    ASSERT_EQ(ws->undoQueue().size(), 1u) << "two rotations, one step";
    EXPECT_EQ(tileBytes(*layer), tileBytes(*expected));
}

TEST_F(CanvasTools, TypedInTransformScalesTurnsAndMovesAboutTheBoxCentre) {
    SET_UP_PANEL();
    tool(CanvasToolTransform);
    // The ink's box runs from (40, 60) to (120, 100), centred on (80, 80).
    gl->customTransformTool(G3D::Vector2(10, -4), G3D::Vector2(2, 0.5f), float(M_PI / 2));
    ASSERT_EQ(gl->transformMatrices().count(panel->uuid()), 1u);
    const G3D::Matrix2D m = gl->transformMatrices().at(panel->uuid());
    // Scaling and turning happen about the box centre and leave it in place, so just the move
    // shows here: (80 + 10, 80 - 4) = (90, 76). A pivot at the canvas origin would send it
    // elsewhere.
    const G3D::Vector2 centre = m * G3D::Vector2(80, 80);
    EXPECT_NEAR(centre.x, 90.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 76.0f, 1e-3f);
    // (120, 60) is scaled to (160, 70), turned a quarter about the centre
    // to (90, 160) and moved to (100, 156).
    const G3D::Vector2 corner = m * G3D::Vector2(120, 60);
    EXPECT_NEAR(corner.x, 100.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 156.0f, 1e-3f);
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    expected->transform(m);
    gl->completeTransformTool(false);
    ASSERT_EQ(ws->undoQueue().size(), 1u);
    EXPECT_EQ(tileBytes(*layer), tileBytes(*expected));
}

namespace {

// Builds the reference matrix that maps one quadrilateral onto another, with Qt as an independent
// solver. Corners correspond by index, so both arrays must list them in the same order.
G3D::Matrix2D quadMatrix(const G3D::Vector2 from[4], const G3D::Vector2 to[4]) {
    QPolygonF a, b;
    for (int i = 0; i < 4; ++i) {
        a << QPointF(from[i].x, from[i].y);
        b << QPointF(to[i].x, to[i].y);
    }
    QTransform q;
    // quadToQuad() returns false when no such transform exists. The test is then marked as failed,
    // though the function still returns a matrix.
    EXPECT_TRUE(QTransform::quadToQuad(a, b, q));
    // Qt multiplies row vectors, so x' = m11 x + m21 y + m31, while Matrix2D is applied from the
    // left to a column vector. The elements are therefore passed transposed; m13 and m23 form the
    // bottom row, which carries the perspective.
    return G3D::Matrix2D(float(q.m11()), float(q.m21()), float(q.m31()), float(q.m12()), float(q.m22()),
                         float(q.m32()), float(q.m13()), float(q.m23()), float(q.m33()));
}

} // namespace

TEST_F(CanvasTools, DistortToAQuadMatchesTheLayerTransform) {
    SET_UP_PANEL();
    tool(CanvasToolDistort);
    // Drag the box's corner (x1, y1) by (20, 10).
    const G3D::Rect2D b = layer->boundingBox();
    // The press must land on the box's corner for the tool to pick up that corner. The moves go
    // halfway and then all the way to (20, 10).
    drag({at(b.x1(), b.y1()), at(b.x1() + 10, b.y1() + 5), at(b.x1() + 20, b.y1() + 10)});
    // The corners run around the box from (x0, y0), and index 2 is the dragged one. For the ink,
    // (120, 100) goes to (140, 110) and the other three stay, which makes the mapping a
    // perspective one and not just affine.
    const G3D::Vector2 from[4] = {{b.x0(), b.y0()}, {b.x1(), b.y0()}, {b.x1(), b.y1()}, {b.x0(), b.y1()}};
    const G3D::Vector2 to[4] = {from[0], from[1], from[2] + G3D::Vector2(20, 10), from[3]};
    const G3D::Matrix2D m = quadMatrix(from, to);
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    expected->transform(m);
    gl->completeTransformTool(false);
    ASSERT_EQ(ws->undoQueue().size(), 1u);
    EXPECT_EQ(tileBytes(*layer), tileBytes(*expected));
}

TEST_F(CanvasTools, DistortOfSelectedPanelsGivesEachPanelItsOwnMatrix) {
    SET_UP_PANEL();
    // The same ink in the same place as in the distorted panel, so a matrix applied to the wrong
    // panel would visibly change these tiles.
    auto other = filledLayer("Ink", 40, 60, 120, 100, 200, 30, 10, 255);
    std::shared_ptr<Panel> first = addPanel("P0", {other});
    // The first panel in panel order is not the one distorted.
    {
        // Swaps the first and last panels. The front one is held in a local pointer because set(0,
        // ...) overwrites its slot before it is written to the back.
        const std::shared_ptr<Panel> front = project->panels().front();
        project->panels().set(0, project->panels().back());
        project->panels().set(project->panels().size() - 1, front);
    }
    // The drag has to act on the original panel, so it is made current explicitly after the second
    // panel was added and the order changed.
    project->setCurrentPanelUuid(panel->uuid(), false, true);
    // Marks the other panel as selected too. Together with the target modes below this makes it a
    // target of the tool, though no corner of it is dragged.
    project->currentSelectedPanelsUuids()[first->uuid()] = true;
    t().setTargetPanelsMode(CanvasToolTargetSelectedPanels);
    t().setTargetPanelsLayersMode(CanvasToolTargetSelectedLayers);
    const TileBytes untouched = tileBytes(*other);
    tool(CanvasToolDistort);
    const G3D::Rect2D b = layer->boundingBox();
    drag({at(b.x1(), b.y1()), at(b.x1() + 20, b.y1() + 10)});
    const G3D::Vector2 from[4] = {{b.x0(), b.y0()}, {b.x1(), b.y0()}, {b.x1(), b.y1()}, {b.x0(), b.y1()}};
    const G3D::Vector2 to[4] = {from[0], from[1], from[2] + G3D::Vector2(20, 10), from[3]};
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    expected->transform(quadMatrix(from, to));
    gl->completeTransformTool(false);
    EXPECT_EQ(tileBytes(*layer), tileBytes(*expected)) << "the distorted panel";
    // A selected panel without a matrix of its own must be left alone, not given the matrix of the
    // current panel or of the first in order.
    EXPECT_EQ(tileBytes(*other), untouched) << "the other selected panel had no distortion";
}

TEST_F(CanvasTools, TypedTextSurvivesHidingItsLayerBeforeCompletion) {
    SET_UP_PANEL();
    // The command is kept in a variable because the uuid of the layer it makes is asked from it
    // after it has run.
    auto create = std::make_shared<NewLayerTextCommand>(panel->uuid(), G3D::Vector2(20, 20), "Hello");
    ws->execAndAddUndoPoint(create, "");
    std::string uuid;
    create->layerUuid(uuid);
    std::shared_ptr<Layer> text = canvas->getLayer(uuid);
    ASSERT_TRUE(text && text->layerText());
    canvas->setCurrentLayer(uuid, true);
    tool(CanvasToolText);
    // Start and end at -1 mean that no text is selected, so the typed letters are inserted at the
    // caret and replace nothing.
    t().setTextSelectionStart(-1);
    t().setTextSelectionEnd(-1);
    // Offset 5 is behind the last letter of "Hello", so "abc" is appended and the result is
    // "Helloabc".
    t().setTextCursorPos(5);
    for (char c : std::string("abc"))
        QTest::keyClick(gl, c);
    ASSERT_TRUE(project->getTempReplaceLayer(panel->uuid(), uuid)) << "the keys reached the text tool";
    // At this point the typed letters are in the temporary replace layer and not yet in the real
    // one. Completion has to commit them even though the layer is no longer visible.
    text->setVisible(false);
    gl->completeTextTool();
    EXPECT_EQ(newestLabel(ws), "Text Edit");
    EXPECT_EQ(canvas->getLayer(uuid)->layerText()->text(), "Helloabc");
    EXPECT_FALSE(project->getTempReplaceLayer(panel->uuid(), uuid));
}

TEST_F(CanvasTools, AnEditWhoseLayoutGivesNoParagraphsIsStillCommitted) {
    SET_UP_PANEL();
    auto text = std::make_shared<Layer>("Words", LayerType::Text);
    text->setLayerText(std::make_shared<LayerText>());
    canvas->addLayer(text, std::string(), false, false);
    // Fetches a temporary replace layer with no key typed, so the test can put in a text that
    // typing could not easily produce. The later completion treats it as a pending edit.
    std::shared_ptr<Layer> edited = project->getTempReplaceLayer(panel->uuid(), text->uuid(), true);
    ASSERT_TRUE(edited && edited->layerText());
    // Text without character runs: there is nothing to lay out.
    edited->layerText()->streamIn(
        R"({"engine":{"text":"kept","paragraphRunStyleSheet":[{}],"paragraphRunLengthArray":[4],)"
        R"("styleRunArray":[],"styleRunLengthArray":[]}})");
    // Confirms that the text was read in. Its paragraph run of length 4 covers the four letters of
    // "kept", while the style runs are empty.
    ASSERT_EQ(edited->layerText()->text(), "kept");
    edited->layerText()->setNeedsRedraw(true);
    DrawSkiaCanvasLayerText layout;
    // Proves the premise of the test: if this text did lay out, the completion below would not go
    // through the case in question.
    ASSERT_FALSE(layout.generateParagraphs(edited->layerText(), -1, -1)) << "a text without runs lays out nothing";
    tool(CanvasToolText);
    gl->completeTextTool();
    // The edit is committed on the strength of the changed text, not of a successful layout;
    // otherwise the user's edit would be lost without a word.
    EXPECT_EQ(newestLabel(ws), "Text Edit");
    EXPECT_EQ(canvas->getLayer(text->uuid())->layerText()->text(), "kept");
}

namespace {
// Every layer's non-empty tiles, by layer uuid.
std::map<std::string, TileBytes> canvasBytes(const Canvas& canvas) {
    // Keyed by uuid and not by position. A layer without pixels still gets an entry with an empty
    // tile map, so an added or removed layer makes two snapshots differ even when nothing is drawn
    // on it.
    std::map<std::string, TileBytes> out;
    for (int i = 0; i < canvas.layerCount(); ++i)
        if (std::shared_ptr<Layer> l = canvas.getLayer(i))
            out[l->uuid()] = tileBytes(*l);
    return out;
}
} // namespace

TEST_F(CanvasTools, FillAndGradientToolsPaintFromTheViewAsOneUndoStep) {
    SET_UP_PANEL();
    struct Case {
        CanvasToolMode mode;
        std::vector<QPoint> path;
    } cases[] = {
        // The paint bucket outside the ink fills the transparent ground.
        {CanvasToolFill, {at(10, 10)}},
        // A left-to-right gradient drag.
        {CanvasToolGradient, {at(5, 5), at(100, 5), at(200, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        tool(c.mode);
        // Snapshots the whole canvas instead of one layer, so the check holds whichever layer the
        // tool paints on.
        const auto before = canvasBytes(*canvas);
        const size_t steps = ws->undoQueue().size();
        if (c.path.size() == 1)
            click(c.path.front());
        else
            drag(c.path);
        // Exactly one more step per gesture: the gradient's intermediate move must not add a step
        // of its own.
        EXPECT_EQ(ws->undoQueue().size(), steps + 1);
        const auto after = canvasBytes(*canvas);
        EXPECT_NE(after, before);
        // Also resets the canvas for the next case, which takes its own snapshot from here.
        ws->undoCommand();
        EXPECT_EQ(canvasBytes(*canvas), before);
    }
}

namespace {

// Makes a text layer "Hello" about (100, 170), current, under the Text tool with
// the caret at offset; no layer is composited under it (the ink lies above).
std::shared_ptr<Layer> helloLayer(Workspace* ws, const std::shared_ptr<Panel>& panel, CanvasToolsSettings& t,
                                  int caret) {
    auto create = std::make_shared<NewLayerTextCommand>(panel->uuid(), G3D::Vector2(100, 170), "Hello");
    ws->execAndAddUndoPoint(create, "");
    std::string uuid;
    // Asked after execution, when the layer exists; the canvas lookup further down depends on this
    // uuid.
    create->layerUuid(uuid);
    Canvas* canvas = panel->canvas();
    canvas->setCurrentLayer(uuid, true);
    t.setCurrentTool(CanvasToolText);
    t.setTextSelectionStart(-1);
    t.setTextSelectionEnd(-1);
    t.setTextCursorPos(caret);
    std::shared_ptr<Layer> text = canvas->getLayer(uuid);
    // Requests a redraw so that the next frame lays out the text with the caret just set. A
    // missing layer is returned as null, and the callers assert on the result.
    if (text && text->layerText())
        text->layerText()->setNeedsRedraw(true);
    return text;
}

// The caret's ends in canvas pixels as the layout places the offset.
bool layoutCaret(const LayerText& text, int offset, G3D::Vector2& top, G3D::Vector2& bottom) {
    // Lays out a copy, so that measuring does not alter the text model which the view is about to
    // draw.
    auto copy = std::make_shared<LayerText>(text);
    DrawSkiaCanvasLayerText layout;
    int x = 0, lower = 0, upper = 0;
    // Fails when the layout cannot place the offset; top and bottom are then left untouched and
    // must not be used.
    if (!layout.cursorAtLocation(layout.generateParagraphs(copy, -1, -1), offset, x, lower, upper))
        return false;
    // The layout gives positions in the text's own space, and the text's transform takes them to
    // canvas pixels. With y growing downwards, upper is the smaller value and becomes the top.
    top = text.transform() * G3D::Vector2(float(x), float(upper));
    bottom = text.transform() * G3D::Vector2(float(x), float(lower));
    return true;
}

} // namespace

TEST_F(CanvasTools, TextCaretIsDrawnWhereTheLayoutPutsItAndStepsWithTheArrowKeys) {
    SET_UP_PANEL();
    // The caret offset of -1 means no caret, which the first frame needs as its baseline.
    std::shared_ptr<Layer> text = helloLayer(ws, panel, t(), -1);
    ASSERT_TRUE(text && text->layerText());
    const int w = gl->viewWidth();
    // The workspace's render queue is not wired to this view: every frame
    // rebuilds the tiles and recomposites the whole canvas, as the queued
    // text tiles would, so a caret drawn before is gone.
    auto frame = [&] {
        hub->generateGLCanvasTileTextures()->setNeedsRebuild();
        hub->canvasGLRenderer()->setNeedsRefresh();
        return paintAndRead();
    };
    // Must be read before the caret is set to 5 below, since all later frames are compared with
    // this one.
    const std::vector<uint8_t> bare = frame();
    // The pixels that differ from the frame without a caret must form the
    // caret's line: the column at the caret's x, from its top to its bottom.
    auto expectCaretAt = [&](int offset) {
        SCOPED_TRACE(offset);
        // Once a key has started an edit, the view draws the temporary replace layer. The expected
        // caret is worked out from that model when it exists, and from the real layer otherwise.
        std::shared_ptr<Layer> edited = project->getTempReplaceLayer(panel->uuid(), text->uuid());
        const LayerText& model = *(edited ? edited : text)->layerText();
        G3D::Vector2 top, bottom;
        ASSERT_TRUE(layoutCaret(model, offset, top, bottom));
        ASSERT_LT(top.y, bottom.y);
        // Paints before the widget's caret ends are read, so that those belong to the offset under
        // test and not to the frame before.
        const std::vector<uint8_t> shown = frame();
        EXPECT_NEAR(gl->textCursorTop().x, top.x, 1e-3f);
        EXPECT_NEAR(gl->textCursorTop().y, top.y, 1e-3f);
        EXPECT_NEAR(gl->textCursorBottom().y, bottom.y, 1e-3f);
        // Converts the caret's canvas position to widget pixels, to match the frame that was read
        // back from the view.
        const int cx = int(top.x) + dx, y0 = int(top.y) + dy, y1 = int(bottom.y) + dy;
        int rowsHit = 0, stray = 0;
        for (int y = 0; y < gl->viewHeight(); ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
                // Compares the three colour bytes and ignores the fourth, alpha.
                if (std::equal(&shown[i], &shown[i] + 3, &bare[i]))
                    continue;
                // One pixel of slack on each side absorbs rounding. A change in a neighbouring
                // column is accepted as part of the caret but not counted; a change farther away
                // is stray.
                if (std::abs(x - cx) <= 1 && y >= y0 - 1 && y <= y1 + 1) {
                    if (x == cx)
                        ++rowsHit;
                } else {
                    ++stray;
                }
            }
        // Three quarters of the height is enough, as the ends may be rounded away: a caret 20
        // pixels high needs 15 changed rows in its exact column.
        EXPECT_GE(rowsHit, (y1 - y0) * 3 / 4) << "the caret's column between its ends";
        EXPECT_EQ(stray, 0) << "nothing else changed";
    };
    t().setTextCursorPos(5);
    text->layerText()->setNeedsRedraw(true);
    expectCaretAt(5);
    const float atEnd = gl->textCursorTop().x;
    QTest::keyClick(gl, Qt::Key_Left);
    // Asserted before the next frame: if the key had not moved the caret from 5 to 4, the pixel
    // checks would report the wrong problem.
    ASSERT_EQ(t().textCursorPos(), 4);
    expectCaretAt(4);
    EXPECT_LT(gl->textCursorTop().x, atEnd) << "one character to the left";
    gl->completeTextTool();
}

TEST_F(CanvasTools, TextSelectionIsHighlightedInTheLayerAndHidesTheCaret) {
    SET_UP_PANEL();
    std::shared_ptr<Layer> text = helloLayer(ws, panel, t(), 5);
    ASSERT_TRUE(text && text->layerText());
    auto frame = [&] {
        hub->generateGLCanvasTileTextures()->setNeedsRebuild();
        hub->canvasGLRenderer()->setNeedsRefresh();
        return paintAndRead();
    };
    // The reference frame with the caret after "Hello" and nothing selected. It later proves that
    // the probed column is indeed where the caret shows.
    const std::vector<uint8_t> caretShown = frame();
    // The same text rasterised with and without the selection of "He".
    auto raster = [&](int start, int end) {
        // Draws into a fresh layer from a copy of the text, so the reference raster is independent
        // of the layer on screen. A start and end of -1 draw it without a highlight.
        auto layer = std::make_shared<Layer>("Copy", LayerType::Text);
        auto copy = std::make_shared<LayerText>(*text->layerText());
        DrawSkiaCanvasLayerText layout;
        layout.rasterizeToLayer(copy, layout.generateParagraphs(copy, start, end), layer);
        return tileBytes(*layer);
    };
    // The range from 0 to 2 covers the first two letters, "He"; the end offset is exclusive.
    t().setTextSelectionStart(0);
    t().setTextSelectionEnd(2);
    text->layerText()->setNeedsRedraw(true);
    const std::vector<uint8_t> selected = frame();
    EXPECT_EQ(tileBytes(*text), raster(0, 2)) << "the layer is drawn with the highlight";
    // Guards the check above: if the highlight changed no pixels, a layer drawn without it would
    // pass as well.
    EXPECT_NE(raster(0, 2), raster(-1, -1));
    // Painting the frame must clear the redraw request, or the text would be laid out again on
    // every frame.
    EXPECT_FALSE(text->layerText()->needsRedraw());
    // The caret's column, right of the last glyph and away from the
    // highlight: darker than the white ground over the line's whole height
    // only while the caret shows (black, or light grey in the blink).
    const int cx = int(gl->textCursorTop().x) + dx;
    const int y0 = int(gl->textCursorTop().y) + dy, y1 = int(gl->textCursorBottom().y) + dy;
    // The thresholds below are fractions of this height and say little for a line of just a few
    // rows.
    ASSERT_GT(y1 - y0, 4);
    // Counts the rows in which the first colour byte of the caret's column is below 230. For a
    // height of 20, the caret frame needs at least 18 such rows and the selection frame fewer than
    // 10.
    auto darkRows = [&](const std::vector<uint8_t>& frame) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            n += frame[(size_t(y) * size_t(gl->viewWidth()) + size_t(cx)) * 4] < 230;
        return n;
    };
    EXPECT_GE(darkRows(caretShown), (y1 - y0) * 9 / 10) << "the caret was drawn there";
    EXPECT_LT(darkRows(selected), (y1 - y0) / 2) << "no caret while text is selected";
    gl->completeTextTool();
}

TEST_F(CanvasTools, CloneToNewLayerCopiesTheSelectedPixelsAsOneUndoStep) {
    SET_UP_PANEL();
    tool(CanvasToolTranslate);
    t().setMoveMode(CanvasToolMoveMode(1));
    t().setCloneMode(CanvasToolCloneMode(1));
    const TileBytes source = tileBytes(*layer);
    // The reference for the case without a selection: the full ink moved by the drag's offset, 60
    // - 50 and 75 - 70.
    auto moved = CanvasCommandSteps::copyLayer(*layer);
    moved->translate(G3D::Vector2(10, 5), false);
    // The first case clones the whole layer. In the second, the selection up to x = 80 cuts the
    // ink down to columns 40 to 80, which the move takes to 50 to 90, and rows 60 to 100 go to 65
    // to 105.
    struct Case {
        bool selection;
        TileBytes expected;
    } cases[] = {
        {false, tileBytes(*moved)},
        // The left half of the ink, selected, moved by (10, 5).
        {true, tileBytes(*filledLayer("Half", 50, 65, 90, 105, 200, 30, 10, 255))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        if (c.selection)
            ws->execAndAddUndoPoint(std::make_shared<RectangleSelectionCommand>(panel->uuid(), G3D::Vector2(0, 0),
                                                                                G3D::Vector2(80, 256),
                                                                                RectangleSelectionCommand::Replace),
                                    "");
        // Sets the source as the current layer again for each case, so that the second drag does
        // not depend on which layer the first clone and its undo left current.
        canvas->setCurrentLayer(layer->uuid(), true);
        const int layers = canvas->layerCount();
        // Remembers the uuids present before the drag, so the clone can be found as the one that
        // is new, wherever it was inserted.
        std::set<std::string> before;
        for (int i = 0; i < layers; ++i)
            before.insert(canvas->getLayer(i)->uuid());
        const size_t steps = ws->undoQueue().size();
        drag({at(50, 70), at(55, 72), at(60, 75)});
        // Unlike a plain move, which stays pending until completeTranslateTool(), a clone is
        // committed when the button is released.
        ASSERT_EQ(ws->undoQueue().size(), steps + 1) << "the release commits the clone";
        EXPECT_EQ(newestLabel(ws), "Clone Layer");
        ASSERT_EQ(canvas->layerCount(), layers + 1);
        std::shared_ptr<Layer> copy;
        for (int i = 0; i < canvas->layerCount(); ++i)
            if (!before.count(canvas->getLayer(i)->uuid()))
                copy = canvas->getLayer(i);
        ASSERT_TRUE(copy);
        EXPECT_EQ(tileBytes(*copy), c.expected);
        EXPECT_EQ(tileBytes(*layer), source) << "the source keeps its pixels";
        // The release must also remove the preview, or the moved pixels would still replace the
        // source on screen.
        EXPECT_TRUE(project->getTempReplaceLayers(panel->uuid()).empty());
        ws->undoCommand();
        EXPECT_EQ(canvas->layerCount(), layers) << "one undo removes the copy";
        EXPECT_FALSE(canvas->getLayer(copy->uuid()));
        EXPECT_EQ(tileBytes(*layer), source);
    }
}

TEST_F(CanvasTools, EscapeEndsTheTextEditAndSingleKeysThenChooseTools) {
    SET_UP_PANEL();
    // The menu bar's single keys need the interface's workspace widget.
    auto* workspace = dynamic_cast<QWorkspaceWidget*>(ws);
    ASSERT_TRUE(workspace && workspace->workspaceMenuBar());
    // As with a project open in the canvas view.
    workspace->setViewportMode(ViewportModeCanvas);
    workspace->workspaceMenuBar()->viewportCanvasMenu()->setUsable(true);
    workspace->workspaceMenuBar()->viewportCanvasMenu()->updateMenuHide();
    auto create = std::make_shared<NewLayerTextCommand>(panel->uuid(), G3D::Vector2(20, 20), "Hello");
    ws->execAndAddUndoPoint(create, "");
    std::string uuid;
    create->layerUuid(uuid);
    canvas->setCurrentLayer(uuid, true);
    tool(CanvasToolText);
    t().setTextSelectionStart(-1);
    t().setTextSelectionEnd(-1);
    t().setTextCursorPos(5);
    // While the text is edited, a tool's letter is typing.
    QTest::keyClick(gl, 'b');
    // The letter went into the text, so the tool stays the same. The same key is pressed again at
    // the end with the opposite outcome.
    EXPECT_EQ(t().currentTool(), CanvasToolText);
    QTest::keyClick(gl, Qt::Key_Escape);
    // The text gains the "b" and nothing for Escape, whose key event could otherwise insert its
    // own character.
    EXPECT_EQ(canvas->getLayer(uuid)->layerText()->text(), "Hellob") << "no control character is typed";
    EXPECT_EQ(newestLabel(ws), "Text Edit") << "Escape commits the edit";
    // Back at -1 the caret is gone. That is the state in which the letters no longer belong to the
    // text.
    EXPECT_EQ(t().textCursorPos(), -1);
    EXPECT_FALSE(project->getTempReplaceLayer(panel->uuid(), uuid));
    // With nothing edited, the letters are the tools' shortcuts again.
    QTest::keyClick(gl, 'b');
    EXPECT_EQ(t().currentTool(), CanvasToolPaint);
    EXPECT_EQ(canvas->getLayer(uuid)->layerText()->text(), "Hellob");
}

TEST_F(CanvasTools, ReturnInTheCanvasCommitsAPendingFreeTransform) {
    SET_UP_PANEL();
    tool(CanvasToolTransform);
    gl->rotateTransformTool(float(M_PI / 2));
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    // The matrix has to be read while the transform is still pending, before Return commits it.
    expected->transform(gl->transformMatrices().at(panel->uuid()));
    ASSERT_TRUE(ws->undoQueue().empty());
    QTest::keyClick(gl, Qt::Key_Return);
    ASSERT_EQ(ws->undoQueue().size(), 1u);
    EXPECT_EQ(tileBytes(*layer), tileBytes(*expected));
}

TEST_F(CanvasTools, ArrowKeysNudgeTheMoveAndTheTransformByOneCanvasPixel) {
    SET_UP_PANEL();
    tool(CanvasToolTranslate);
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    // Two steps right and one up: (1, 0) + (1, 0) + (0, -1) = (2, -1), as up is towards smaller y.
    expected->translate(G3D::Vector2(2, -1), false);
    // The first key starts a move as a press would; the next ones add to it.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up})
        QTest::keyClick(gl, key);
    EXPECT_TRUE(gl->translateActive());
    // The three keys add to one offset of a single move, so completing it gives one undo step and
    // not three.
    EXPECT_EQ(gl->translateOffset(), G3D::Vector2(2, -1));
    EXPECT_TRUE(ws->undoQueue().empty()) << "a nudge is pending until the move completes";
    gl->completeTranslateTool();
    ASSERT_EQ(ws->undoQueue().size(), 1u);
    EXPECT_EQ(tileBytes(*layer), tileBytes(*expected));

    // A turned transform moves with its matrix: the nudge comes after the turn.
    tool(CanvasToolTransform);
    gl->rotateTransformTool(float(M_PI / 2));
    // A copy by value, because the nudge below changes the pending matrix in the map.
    const G3D::Matrix2D turned = gl->transformMatrices().at(panel->uuid());
    QTest::keyClick(gl, Qt::Key_Down);
    const G3D::Matrix2D nudged = gl->transformMatrices().at(panel->uuid());
    const G3D::Vector2 c = layer->boundingBox().center();
    EXPECT_NEAR((nudged * c).x, (turned * c).x, 1e-3f);
    // The nudge must be applied after the turn. Applied before it, the step (0, 1) would itself be
    // turned to (-1, 0), and the centre would go sideways instead of down.
    EXPECT_NEAR((nudged * c).y, (turned * c).y + 1, 1e-3f);

    // A hidden layer is not nudged.
    gl->completeTransformTool(false);
    tool(CanvasToolTranslate);
    // Hidden after the transform is completed and the move tool chosen, so no earlier pending
    // state can make translateActive() true.
    layer->setVisible(false);
    QTest::keyClick(gl, Qt::Key_Left);
    EXPECT_FALSE(gl->translateActive());
}

TEST_F(CanvasTools, BackspaceClearsTheSelectedAreaAndEscapeDeselects) {
    SET_UP_PANEL();
    tool(CanvasToolSelectRectangle);
    drag({at(40, 60), at(70, 80)});
    ASSERT_EQ(canvas->selectionMode(), CanvasSelectionMode::QuickMask);
    QTest::keyClick(gl, Qt::Key_Backspace);
    EXPECT_EQ(newestLabel(ws), "Clear Layer Masked Area");
    // The selection runs from (40, 60) to (70, 80). The pixel (50, 70) is inside it; (100, 90) is
    // ink outside it and must stay opaque.
    EXPECT_EQ(layer->getPixel(50, 70)[3], 0) << "inside the selection";
    EXPECT_EQ(layer->getPixel(100, 90)[3], 255) << "outside it";
    const size_t steps = ws->undoQueue().size();
    QTest::keyClick(gl, Qt::Key_Escape);
    // Deselecting is itself an undoable step, so the count rises by one here. The final Backspace
    // has to leave it at that number.
    EXPECT_EQ(ws->undoQueue().size(), steps + 1);
    EXPECT_EQ(newestLabel(ws), "Deselect Selection");
    EXPECT_EQ(canvas->selectionMode(), CanvasSelectionMode::None);
    // With nothing selected Backspace clears nothing.
    QTest::keyClick(gl, Qt::Key_Backspace);
    EXPECT_EQ(ws->undoQueue().size(), steps + 1);
}

TEST_F(CanvasTools, ReturnClosesAPolygonalLassoAndEscapeDropsIt) {
    SET_UP_PANEL();
    tool(CanvasToolSelectLasso);
    t().setLassoSettings(CanvasToolLassoPolygonal);
    // Moves the pointer to each point before clicking, as a real mouse does, so that the lasso's
    // loose end is at the new corner when the press arrives.
    const auto corners = [&](std::initializer_list<QPoint> points) {
        for (QPoint p : points) {
            QTest::mouseMove(gl, p);
            click(p);
        }
    };
    // Two corners and the point under the pointer: too few, the lasso stays.
    corners({at(20, 20), at(200, 20)});
    // Two fixed corners and the loose end make three points, yet they span no area. The point
    // count alone therefore does not tell that the lasso can be closed.
    ASSERT_EQ(gl->lassoPoints().size(), 3u);
    QTest::keyClick(gl, Qt::Key_Return);
    EXPECT_EQ(gl->lassoPoints().size(), 3u);
    EXPECT_TRUE(ws->undoQueue().empty());
    // A third corner: Return closes the triangle.
    corners({at(20, 200)});
    QTest::keyClick(gl, Qt::Key_Return);
    EXPECT_EQ(newestLabel(ws), "Lasso Selection");
    EXPECT_EQ(maskAt(*canvas, 40, 40), 255);
    EXPECT_EQ(maskAt(*canvas, 150, 150), 0) << "beyond the diagonal";
    EXPECT_TRUE(gl->lassoPoints().empty());
    // Alt and Shift together subtract (from the selection the lasso hid:
    // it starts outside it, as a click inside would move the selection).
    corners({at(0, 0), at(60, 0), at(0, 60)});
    // The triangle (0, 0), (60, 0), (0, 60) ends at the line x + y = 60. The pixel (25, 25) sums
    // to 50 and is removed; (100, 40) lies beyond the line and within the first triangle, so it
    // stays selected.
    QTest::keyClick(gl, Qt::Key_Return, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(maskAt(*canvas, 25, 25), 0);
    EXPECT_EQ(maskAt(*canvas, 100, 40), 255);
    // Escape drops a lasso being drawn and the selection shows again.
    const size_t steps = ws->undoQueue().size();
    corners({at(120, 120), at(130, 120)});
    QTest::keyClick(gl, Qt::Key_Escape);
    EXPECT_TRUE(gl->lassoPoints().empty());
    // Dropping a lasso leaves no trace in the history, as nothing had been changed yet.
    EXPECT_EQ(ws->undoQueue().size(), steps);
    // The first Escape ends just the drawing; the earlier selection must survive it, so that one
    // key press does not undo two things.
    EXPECT_EQ(canvas->selectionMode(), CanvasSelectionMode::QuickMask);
    // A second Escape finishes the tool and deselects.
    QTest::keyClick(gl, Qt::Key_Escape);
    EXPECT_EQ(newestLabel(ws), "Deselect Selection");
}

TEST_F(CanvasTools, EscapeCancelsAPendingTransform) {
    SET_UP_PANEL();
    tool(CanvasToolTransform);
    const TileBytes before = tileBytes(*layer);
    gl->rotateTransformTool(float(M_PI / 2));
    // Makes sure there is a preview to cancel; without it the checks after Escape would hold
    // trivially.
    ASSERT_FALSE(project->getTempReplaceLayers(panel->uuid()).empty()) << "the turn is previewed";
    QTest::keyClick(gl, Qt::Key_Escape);
    EXPECT_TRUE(gl->transformMatrices().empty());
    EXPECT_EQ(gl->transformToolState(), QCanvasGLWidget::TransformNone);
    EXPECT_TRUE(project->getTempReplaceLayers(panel->uuid()).empty()) << "the preview is gone";
    // Return would commit a transform that was still pending, so pressing it here shows that the
    // cancel reached the tool's state and not just its preview.
    QTest::keyClick(gl, Qt::Key_Return);
    EXPECT_TRUE(ws->undoQueue().empty()) << "nothing is left to commit";
    EXPECT_EQ(tileBytes(*layer), before);
}

TEST_F(CanvasTools, TextStartedNearTheLeftEdgeIsCentredOnTheClickAndKeepsItsLeftHalf) {
    SET_UP_PANEL();
    tool(CanvasToolText);
    t().setTextSelectionStart(-1);
    t().setTextSelectionEnd(-1);
    // With neither caret nor selection no edit is in progress, and an ink layer is made current
    // below, so the click starts a new text instead of placing a caret.
    t().setTextCursorPos(-1);
    canvas->setCurrentLayer(layer, true);
    const int layers = canvas->layerCount();
    // The point is six pixels from the page's left edge and below the ink, which ends at y = 100.
    click(at(6, 150));
    ASSERT_EQ(canvas->layerCount(), layers + 1);
    // The new layer is expected to have become the current one; the checks on its text confirm
    // that it is not the ink.
    std::shared_ptr<Layer> text = canvas->getCurrentLayer();
    ASSERT_TRUE(text && text->layerText());
    EXPECT_EQ(text->layerText()->text(), "New Text Layer");
    // The text's own origin, taken through its transform, gives the anchor on the canvas, which
    // must be the clicked point exactly.
    const G3D::Vector2 anchor = text->layerText()->transform() * G3D::Vector2(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(anchor.x, 6.0f);
    EXPECT_FLOAT_EQ(anchor.y, 150.0f);
    gl->completeTextTool();

    // Centred on the click, the text reaches past the page's left edge; the
    // page only hides that part, the layer keeps it for a later move.
    const G3D::Rect2D box = text->boundingBox();
    ASSERT_FALSE(box.isEmpty());
    // With its middle near x = 6, a box starting left of -10 means the text is more than about 32
    // pixels wide, so a good part of it lies beyond the page.
    EXPECT_LT(box.x0(), -10.0f);
    // The tolerance of 4 allows for glyph shapes, whose inked box need not be exactly symmetrical
    // about the anchor.
    EXPECT_NEAR((box.x0() + box.x1()) / 2.0f, 6.0f, 4.0f);
    // Counts inked pixels at negative x. A box that reaches past the edge is not enough, as the
    // pixels there must really be kept; places where getPixel() returns null are passed over.
    int inkLeftOfThePage = 0;
    for (int y = int(box.y0()); y < int(box.y1()); ++y)
        for (int x = int(box.x0()); x < 0; ++x)
            if (const uint8_t* p = text->getPixel(x, y))
                inkLeftOfThePage += p[3] > 0 ? 1 : 0;
    EXPECT_GT(inkLeftOfThePage, 0);
}

} // namespace QCanvasGLWidgetToolsTestCases
