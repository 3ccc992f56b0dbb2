// The canvas view's selection, move, transform and text tools driven by
// synthetic mouse and key events on a real canvas view.
#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "App/Drawing/DrawSkiaCanvasLayerText.h"
#include "Commands-Qt/LassoSelectionCommand.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Commands/Canvas/SelectionMaskCommands.h"
#include "Commands/Canvas/TextLayerCommands.h"
#include "Commands/Command.h"
#include "Core/LayerText.h"
#include "Core/Matrix2D.h"
#include "Core/Tile.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "Viewport/CanvasGLSettings.h"

#include <QPolygonF>
#include <QTest>
#include <QTransform>

#include <cmath>
#include <map>

namespace {

using TileBytes = std::map<int, std::vector<uint8_t>>;

TileBytes tileBytes(const Layer& layer) {
    TileBytes out;
    for (const auto& [key, tile] : layer.tiles()) {
        if (!tile || tile->empty || !tile->pixels)
            continue;
        std::vector<uint8_t> bytes(tile->pixels, tile->pixels + Tile::kSize * Tile::kSize * 4);
        if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }))
            continue;
        out[key] = std::move(bytes);
    }
    return out;
}

int maskAt(const Canvas& canvas, int x, int y) {
    const uint8_t* p = canvas.getQuickMaskLayer()->getPixel(x, y);
    return p ? p[3] : 0;
}

std::string newestLabel(Workspace* ws) {
    std::string label;
    if (!ws->undoQueue().empty())
        ws->undoQueue().back()->label(label);
    return label;
}

class CanvasTools : public CanvasViewFixture {
protected:
    std::shared_ptr<Layer> layer;
    std::shared_ptr<Panel> panel;
    Canvas* canvas = nullptr;
    int dx = 0, dy = 0;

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
    QPoint at(float x, float y) const { return QPoint(int(x) + dx, int(y) + dy); }
    void drag(const std::vector<QPoint>& path) {
        QTest::mousePress(gl, Qt::LeftButton, {}, path.front());
        for (size_t i = 1; i < path.size(); ++i)
            QTest::mouseMove(gl, path[i]);
        QTest::mouseRelease(gl, Qt::LeftButton, {}, path.back());
    }
    void click(QPoint p) {
        QTest::mousePress(gl, Qt::LeftButton, {}, p);
        QTest::mouseRelease(gl, Qt::LeftButton, {}, p);
    }
};

#define SET_UP_PANEL()                                                                                                 \
    do {                                                                                                               \
        if (!setUpPanel())                                                                                             \
            GTEST_SKIP() << skipReason;                                                                                \
    } while (0)

} // namespace

TEST_F(CanvasTools, RectangleDragSelectsTheRectangleAndUndoClearsIt) {
    SET_UP_PANEL();
    tool(CanvasToolSelectRectangle);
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
    for (int k = 0; k <= 5; ++k) {
        const float a = float(-M_PI / 2 + k * 4 * M_PI / 5);
        path.push_back(at(128 + 100 * std::cos(a), 128 + 100 * std::sin(a)));
    }
    drag(path);
    EXPECT_EQ(newestLabel(ws), "Lasso Selection");
    EXPECT_EQ(maskAt(*canvas, 128, 128), 0) << "the centre is crossed twice";
    EXPECT_EQ(maskAt(*canvas, 128, 45), 255) << "the top point";
    EXPECT_EQ(maskAt(*canvas, 128, 20), 0);
    EXPECT_TRUE(gl->lassoPoints().empty());
}

TEST_F(CanvasTools, PolygonalLassoCollectsCornersAndCommitsOnCompletion) {
    SET_UP_PANEL();
    tool(CanvasToolSelectLasso);
    t().setLassoSettings(CanvasToolLassoPolygonal);
    click(at(20, 20));
    EXPECT_EQ(gl->lassoPoints().size(), 2u) << "the corner and the rubber band's end";
    // The rubber band follows the pointer to each next corner.
    QTest::mouseMove(gl, at(200, 20));
    click(at(200, 20));
    QTest::mouseMove(gl, at(20, 200));
    click(at(20, 200));
    EXPECT_EQ(gl->lassoPoints().size(), 4u);
    EXPECT_TRUE(ws->undoQueue().empty()) << "the polygon stays open";
    gl->completeSelectionTool();
    EXPECT_EQ(newestLabel(ws), "Lasso Selection");
    EXPECT_EQ(maskAt(*canvas, 40, 40), 255);
    EXPECT_EQ(maskAt(*canvas, 150, 150), 0) << "beyond the diagonal";
    EXPECT_TRUE(gl->lassoPoints().empty());
}

TEST_F(CanvasTools, MagicWandSelectsTheRegionOfTheClickedColour) {
    SET_UP_PANEL();
    tool(CanvasToolSelectMagicWand);
    t().setSelectionFillMode(CanvasToolFillPaintBucket);
    t().setMagicWandFillMode(CanvasToolFillBoundaryCanvas);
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
    ws->execAndAddUndoPoint(std::make_shared<LassoSelectionCommand>(panel->uuid(), square,
                                                                    LassoSelectionCommand::Replace, nullptr),
                            "");
    EXPECT_EQ(maskAt(*canvas, 30, 30), 255);
    std::shared_ptr<Command> command = ws->undoQueue().back();
    panel->closeCanvas();
    ws->undoCommand();
    EXPECT_FALSE(command->successUndo()) << "an undo that could not reach the canvas says so";
    EXPECT_EQ(ws->undoQueue().size(), 1u) << "the step stays where it was";
    EXPECT_TRUE(ws->redoQueue().empty());
}

TEST_F(CanvasTools, LassoAddAndSubtractKeepTheRestOfTheSelectionAndUndoExactly) {
    SET_UP_PANEL();
    auto run = [&](std::vector<G3D::Vector2> pts, LassoSelectionCommand::SelectionMode mode) {
        ws->execAndAddUndoPoint(std::make_shared<LassoSelectionCommand>(panel->uuid(), pts, mode, nullptr), "");
    };
    run({{10, 10}, {60, 10}, {60, 60}, {10, 60}}, LassoSelectionCommand::Replace);
    const TileBytes first = tileBytes(*canvas->getQuickMaskLayer());
    run({{150, 150}, {200, 150}, {200, 200}, {150, 200}}, LassoSelectionCommand::Add);
    EXPECT_EQ(maskAt(*canvas, 30, 30), 255);
    EXPECT_EQ(maskAt(*canvas, 170, 170), 255);
    run({{20, 20}, {40, 20}, {40, 40}, {20, 40}}, LassoSelectionCommand::Subtract);
    EXPECT_EQ(maskAt(*canvas, 30, 30), 0);
    EXPECT_EQ(maskAt(*canvas, 15, 15), 255);
    ws->undoCommand();
    ws->undoCommand();
    EXPECT_EQ(tileBytes(*canvas->getQuickMaskLayer()), first) << "the added tile is removed again";
}

TEST_F(CanvasTools, MoveByTenFiveAndUndoRestorePixelsExactly) {
    SET_UP_PANEL();
    tool(CanvasToolTranslate);
    const TileBytes before = tileBytes(*layer);
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    expected->translate(G3D::Vector2(10, 5), false);
    drag({at(50, 70), at(55, 72), at(60, 75)});
    EXPECT_TRUE(ws->undoQueue().empty()) << "a pending move is not on the undo queue";
    EXPECT_FALSE(project->getTempReplaceLayers(panel->uuid()).empty()) << "the move is previewed";
    EXPECT_EQ(tileBytes(*layer), before) << "the preview leaves the layer alone";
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
    drag({at(50, 70), at(80, 90)});
    const PanelLayerMap& replace = project->getTempReplaceLayers(panel->uuid());
    ASSERT_EQ(replace.count(layer->uuid()), 1u);
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    expected->translate(G3D::Vector2(30, 20), false);
    EXPECT_EQ(tileBytes(*replace.at(layer->uuid())), tileBytes(*expected));
    gl->cancelTranslateTool();
}

TEST_F(CanvasTools, ClickWithoutADragLeavesTheRedoQueueIntact) {
    SET_UP_PANEL();
    ws->execAndAddUndoPoint(std::make_shared<DeselectSelectionCommand>(panel->uuid()), "");
    ws->undoCommand();
    ASSERT_EQ(ws->redoQueue().size(), 1u);
    for (CanvasToolMode mode : {CanvasToolTranslate, CanvasToolTransform, CanvasToolDistort}) {
        tool(mode);
        click(at(60, 80));
        gl->completeTranslateTool();
        gl->completeTransformTool(false);
        EXPECT_TRUE(ws->undoQueue().empty()) << mode;
        EXPECT_EQ(ws->redoQueue().size(), 1u) << mode;
    }
}

TEST_F(CanvasTools, FreeTransformByNinetyDegreesMatchesTheLayerTransform) {
    SET_UP_PANEL();
    tool(CanvasToolTransform);
    gl->rotateTransformTool(float(M_PI / 4));
    gl->rotateTransformTool(float(M_PI / 4));
    ASSERT_EQ(gl->transformMatrices().count(panel->uuid()), 1u);
    const G3D::Matrix2D m = gl->transformMatrices().at(panel->uuid());
    // 90 degrees about the box centre.
    const G3D::Rect2D b = layer->boundingBox();
    const G3D::Vector2 c = b.center();
    EXPECT_NEAR((m * c).x, c.x, 1e-3f);
    EXPECT_NEAR((m * c).y, c.y, 1e-3f);
    const G3D::Vector2 corner = m * G3D::Vector2(b.x0(), b.y0());
    EXPECT_NEAR(corner.x, c.x - (b.y0() - c.y), 1e-3f);
    EXPECT_NEAR(corner.y, c.y + (b.x0() - c.x), 1e-3f);
    auto expected = CanvasCommandSteps::copyLayer(*layer);
    expected->transform(m);
    gl->completeTransformTool(false);
    ASSERT_EQ(ws->undoQueue().size(), 1u) << "two rotations, one step";
    EXPECT_EQ(tileBytes(*layer), tileBytes(*expected));
}

namespace {

G3D::Matrix2D quadMatrix(const G3D::Vector2 from[4], const G3D::Vector2 to[4]) {
    QPolygonF a, b;
    for (int i = 0; i < 4; ++i) {
        a << QPointF(from[i].x, from[i].y);
        b << QPointF(to[i].x, to[i].y);
    }
    QTransform q;
    EXPECT_TRUE(QTransform::quadToQuad(a, b, q));
    return G3D::Matrix2D(float(q.m11()), float(q.m21()), float(q.m31()), float(q.m12()), float(q.m22()),
                         float(q.m32()), float(q.m13()), float(q.m23()), float(q.m33()));
}

} // namespace

TEST_F(CanvasTools, DistortToAQuadMatchesTheLayerTransform) {
    SET_UP_PANEL();
    tool(CanvasToolDistort);
    // Drag the box's corner (x1, y1) by (20, 10).
    const G3D::Rect2D b = layer->boundingBox();
    drag({at(b.x1(), b.y1()), at(b.x1() + 10, b.y1() + 5), at(b.x1() + 20, b.y1() + 10)});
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
    auto other = filledLayer("Ink", 40, 60, 120, 100, 200, 30, 10, 255);
    std::shared_ptr<Panel> first = addPanel("P0", {other});
    // The first panel in panel order is not the one distorted.
    std::swap(project->panels().front(), project->panels().back());
    project->setCurrentPanelUuid(panel->uuid(), false, true);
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
    EXPECT_EQ(tileBytes(*other), untouched) << "the other selected panel had no distortion";
}

TEST_F(CanvasTools, TypedTextSurvivesHidingItsLayerBeforeCompletion) {
    SET_UP_PANEL();
    auto create = std::make_shared<NewLayerTextCommand>(panel->uuid(), G3D::Vector2(20, 20), "Hello");
    ws->execAndAddUndoPoint(create, "");
    std::string uuid;
    create->layerUuid(uuid);
    std::shared_ptr<Layer> text = canvas->getLayer(uuid);
    ASSERT_TRUE(text && text->layerText());
    canvas->setCurrentLayer(uuid, true);
    tool(CanvasToolText);
    t().setTextSelectionStart(-1);
    t().setTextSelectionEnd(-1);
    t().setTextCursorPos(5);
    for (char c : std::string("abc"))
        QTest::keyClick(gl, c);
    ASSERT_TRUE(project->getTempReplaceLayer(panel->uuid(), uuid)) << "the keys reached the text tool";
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
    std::shared_ptr<Layer> edited = project->getTempReplaceLayer(panel->uuid(), text->uuid(), true);
    ASSERT_TRUE(edited && edited->layerText());
    // Text without character runs: there is nothing to lay out.
    edited->layerText()->streamIn(
        R"({"engine":{"text":"kept","paragraphRunStyleSheet":[{}],"paragraphRunLengthArray":[4],)"
        R"("styleRunArray":[],"styleRunLengthArray":[]}})");
    ASSERT_EQ(edited->layerText()->text(), "kept");
    edited->layerText()->setNeedsRedraw(true);
    DrawSkiaCanvasLayerText layout;
    ASSERT_FALSE(layout.generateParagraphs(edited->layerText(), -1, -1)) << "a text without runs lays out nothing";
    tool(CanvasToolText);
    gl->completeTextTool();
    EXPECT_EQ(newestLabel(ws), "Text Edit");
    EXPECT_EQ(canvas->getLayer(text->uuid())->layerText()->text(), "kept");
}

namespace {
// Every layer's non-empty tiles, by layer uuid.
std::map<std::string, TileBytes> canvasBytes(const Canvas& canvas) {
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
        const auto before = canvasBytes(*canvas);
        const size_t steps = ws->undoQueue().size();
        if (c.path.size() == 1)
            click(c.path.front());
        else
            drag(c.path);
        EXPECT_EQ(ws->undoQueue().size(), steps + 1);
        const auto after = canvasBytes(*canvas);
        EXPECT_NE(after, before);
        ws->undoCommand();
        EXPECT_EQ(canvasBytes(*canvas), before);
    }
}
