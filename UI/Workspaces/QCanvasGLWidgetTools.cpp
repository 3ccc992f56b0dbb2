// The canvas view's selection, text, move, free transform and distort tools
// and the transform preview.
#include "UI/Workspaces/QCanvasGLWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Workspace.h"
#include "App/Drawing/DrawSkiaCanvasLayerText.h"
#include "Base/GL/RenderDevice.h"
#include "Commands-Qt/LassoSelectionCommand.h"
#include "Commands/Canvas/FillLayerCommands.h"
#include "Commands/Canvas/FillToolCommand.h"
#include "Commands/Canvas/GroupDuplicateLayerCommands.h"
#include "Commands/Canvas/LayerPropertyCommands.h"
#include "Commands/Canvas/SelectionMaskCommands.h"
#include "Commands/Canvas/SmartFillLayerCommand.h"
#include "Commands/Canvas/TextLayerCommands.h"
#include "Commands/Canvas/TransformLayersCommand.h"
#include "Commands/Canvas/TranslateLayersCommand.h"
#include "Commands/Command.h"
#include "Commands/Tools/CanvasTextTool.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextStyleSheets.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/DrawGLCanvasToolsOverlay.h"
#include "Viewport/DrawGLFastLine.h"
#include "Viewport/DrawGLFastRect2D.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QOpenGLFunctions_3_3_Core>
#include <QPolygonF>
#include <QPushButton>
#include <QSettings>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <future>
#include <set>
#include <thread>
#include <unordered_set>

namespace {

// The one undo step of a clone onto a new layer.
constexpr const char* kCloneLayerLabel = "Clone Layer";

// In the transform maps a zero matrix stands for a panel that has no transform yet. It cannot be
// used as a transform, since it would collapse every point, so readers replace or skip it.
bool isZero(const G3D::Matrix2D& m) {
    return m == G3D::Matrix2D::zero();
}

// The matrices here act on column vectors, so the displacement sits in the third column and in a
// product the rightmost factor is applied first.
G3D::Matrix2D translation(const G3D::Vector2& d) {
    return G3D::Matrix2D(1, 0, d.x, 0, 1, d.y, 0, 0, 1);
}

// Scales about the origin; callers wrap it in two translations to scale about another point.
G3D::Matrix2D scaling(float sx, float sy) {
    return G3D::Matrix2D(sx, 0, 0, 0, sy, 0, 0, 0, 1);
}

// The angle is in radians and the turn is about the origin, so callers wrap it in translations as
// well.
G3D::Matrix2D rotation(float a) {
    return G3D::Matrix2D(std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1);
}

// The matrix or the identity when it is missing or zero.
G3D::Matrix2D orIdentity(const std::map<std::string, G3D::Matrix2D>& map, const std::string& uuid) {
    // Looks the entry up with find, so that reading a panel's matrix adds nothing to the map.
    auto it = map.find(uuid);
    return it == map.end() || isZero(it->second) ? G3D::Matrix2D::identity() : it->second;
}

// Before the application object exists the key counts as not held.
bool altHeld() {
    return g_customApplication && g_customApplication->altModifier();
}

bool shiftHeld() {
    return g_customApplication && g_customApplication->shiftModifier();
}

// An empty string counts as blank too, since all_of is true for an empty range. completeTextTool
// relies on this to fill in its placeholder text.
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; });
}

// Pointer moves arrive in quick succession, so the cursor is set only when its type really
// changes.
void setCursorIfNot(int type, void (CustomCursors::*set)()) {
    if (g_customApplication && CustomCursors::currentCursorType() != type)
        (g_customApplication->cursors().*set)();
}

// These numbers have to match what currentCursorType reports after the paired setter has run. With
// a wrong number the test in setCursorIfNot would miss and the cursor would be set again on each
// move.
constexpr int kCrossHairCursor = 24;
constexpr int kSelectionTranslateCursor = 25;

// A panel the transform tools have not touched yet starts from identity.
void seedTransform(std::map<std::string, G3D::Matrix2D>& matrices, std::map<std::string, G3D::Matrix2D>& starts,
                   const std::string& uuid) {
    // The index operator adds a missing entry, so afterwards both maps hold the panel.
    // transformMoveEvent depends on that, because it passes over panels without a live matrix.
    if (isZero(matrices[uuid]))
        matrices[uuid] = G3D::Matrix2D::identity();
    if (isZero(starts[uuid]))
        starts[uuid] = G3D::Matrix2D::identity();
}

// The box being moved sits where the drag has taken it so far.
G3D::Rect2D offsetBox(const G3D::Rect2D& box, QCanvasGLWidget::TransformToolState state, const G3D::Vector2& offset) {
    // In the affine and distort states the displacement is already part of the matrix, and adding
    // the offset here would count it twice.
    if (state != QCanvasGLWidget::TransformTranslation)
        return box;
    return G3D::Rect2D::xyxy(box.x0() + offset.x, box.y0() + offset.y, box.x1() + offset.x, box.y1() + offset.y);
}

} // namespace

// ---- Shared helpers ----------------------------------------------------------

G3D::Vector2 QCanvasGLWidget::canvasPoint(const Canvas* canvas, G3D::Vector2 point) const {
    // Without view settings or a canvas the point comes back unconverted, so callers check their
    // canvas first.
    if (CanvasGLSettings* s = viewSettings(); s && canvas)
        s->viewportSpaceToCanvasSpace(unsigned(canvas->width()), unsigned(canvas->height()), point);
    return point;
}

// Gives 0 without keys, 1 for Shift and 2 for Alt; Alt wins when both are held. The number is cast
// straight to the selection commands' mode enums, so their order has to agree.
int QCanvasGLWidget::selectionModeFromKeys() const {
    return altHeld() ? 2 : shiftHeld() ? 1 : 0;
}

// Undoes the hiding done in selectionPressEvent. It has to run before a selection command is
// executed, so that the command starts from the real selection and not from the empty layer put in
// its place. With nothing saved it does nothing.
void QCanvasGLWidget::restoreHiddenSelection(Canvas* canvas) {
    if (!m_savedQuickMaskLayer || !canvas)
        return;
    canvas->setSelectionMode(m_savedSelectionMode);
    canvas->setQuickMaskLayer(m_savedQuickMaskLayer);
    m_savedQuickMaskLayer.reset();
}

// ---- Selection tools ---------------------------------------------------------

void QCanvasGLWidget::selectionPressEvent() {
    // A press either grabs the existing selection to move it, or hides that selection while a new
    // one is drawn. With Alt or Shift held it does neither, because the new shape is then combined
    // with the selection, which stays in view.
    std::shared_ptr<Panel> panel = activePanel();
    CanvasToolsSettings* t = tools();
    Canvas* canvas = panel ? panel->canvas(true) : nullptr;
    if (!canvas || !t)
        return;
    m_maskTranslationActive = false;
    const bool keys = altHeld() || shiftHeld();
    std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
    const bool held = canvas->selectionMode() == CanvasSelectionMode::QuickMask && mask;
    if (!keys && held) {
        const G3D::Vector2 at = canvasPoint(canvas, input()->curentMousePos());
        const uint8_t* px = mask->getPixel(int(std::floor(at.x)), int(std::floor(at.y)));
        // A mask pixel with at least half alpha (128 of 255) counts as selected. The press then
        // starts a move of the selection and no new outline is begun.
        if (px && px[3] >= 128) {
            m_maskTranslationActive = true;
            m_maskTranslation = G3D::Vector2(0, 0);
            return;
        }
        // The magic wand is left out because its release does not put a hidden selection back. The
        // test for an empty lasso matters for the polygonal one: its second press would otherwise
        // save the empty substitute over the real mask, and the selection would be lost.
        if (t->currentTool() != CanvasToolSelectMagicWand && m_lassoPoints.empty()) {
            // The mode and mask are saved before the canvas is changed, since
            // restoreHiddenSelection has no other source for them.
            m_savedSelectionMode = canvas->selectionMode();
            m_savedQuickMaskLayer = mask;
            canvas->setSelectionMode(CanvasSelectionMode::None);
            // An empty layer with the same label and uuid takes the mask's place, so lookups by
            // uuid still find a mask layer. The hidden mask itself is not altered.
            canvas->setQuickMaskLayer(std::make_shared<Layer>(mask->label()));
            canvas->getQuickMaskLayer()->setUuid(mask->uuid());
        }
    }
    const G3D::Vector2 press = input()->curentMousePos();
    switch (t->currentTool()) {
    case CanvasToolSelectRectangle:
        canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
        break;
    case CanvasToolSelectLasso:
        if (t->lassoSettings() == CanvasToolLassoFreeform) {
            m_lassoPoints.clear();
            m_lassoPoints.push_back(press);
        } else {
            // The first press adds the point twice: one corner that stays and one end that follows
            // the pointer. A press at A gives [A, A], and a move to B makes it [A, B]. The next
            // press keeps B as a corner and appends a new moving end.
            if (m_lassoPoints.empty())
                m_lassoPoints.push_back(press);
            m_lassoPoints.push_back(press);
        }
        canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
        break;
    default:
        break;
    }
    requestFrame();
}

void QCanvasGLWidget::selectionMoveEvent() {
    std::shared_ptr<Panel> panel = activePanel();
    CanvasToolsSettings* t = tools();
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
    if (!canvas || !t)
        return;
    const ViewportInputBase& in = *input();
    const G3D::Vector2 pos = in.curentMousePos();
    // While the selection is being dragged, the outline tools below must not react to the same
    // movement.
    if (m_maskTranslationActive) {
        if (m_mouseInside)
            setCursorIfNot(kSelectionTranslateCursor, &CustomCursors::setSelectionTranslateCursor);
        const G3D::Vector2 a = canvasPoint(canvas, in.pressMousePos()), b = canvasPoint(canvas, pos);
        // Both ends are floored before subtracting, so the mask moves by whole canvas pixels. From
        // x = 10.7 to 13.2 the offset is 13 - 10 = 3, not 2.5.
        m_maskTranslation = G3D::Vector2(std::floor(b.x) - std::floor(a.x), std::floor(b.y) - std::floor(a.y));
        requestFrame();
        return;
    }
    if (m_mouseInside) {
        std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
        bool overSelection = false;
        // The same conditions as in selectionPressEvent, so the move cursor appears exactly where
        // a press would grab the selection.
        if (!altHeld() && !shiftHeld() && mask && canvas->selectionMode() == CanvasSelectionMode::QuickMask) {
            const G3D::Vector2 at = canvasPoint(canvas, pos);
            const uint8_t* px = mask->getPixel(int(std::floor(at.x)), int(std::floor(at.y)));
            overSelection = px && px[3] >= 128;
        }
        if (overSelection)
            setCursorIfNot(kSelectionTranslateCursor, &CustomCursors::setSelectionTranslateCursor);
        else
            setCursorIfNot(kCrossHairCursor, &CustomCursors::setCrossHairCursor);
    }
    // Movement is judged in whole viewport pixels; jitter within the pixel of the press does not
    // count.
    const bool moved = std::floor(pos.x) != std::floor(in.pressMousePos().x) ||
                       std::floor(pos.y) != std::floor(in.pressMousePos().y);
    // Rounding up makes the lightest pen contact count as down: a pressure of 0.1 becomes 1.
    const bool down = std::ceil(in.tabletPressure()) != 0.0f || in.mouseLeft();
    const bool pressureStep = int(in.tabletPressure()) != int(in.prevTabletPressure());
    const G3D::Vector2 p(std::floor(pos.x), std::floor(pos.y));
    switch (t->currentTool()) {
    case CanvasToolSelectRectangle:
        if ((moved && down) || pressureStep)
            requestFrame();
        break;
    case CanvasToolSelectLasso:
        if (t->lassoSettings() == CanvasToolLassoFreeform) {
            // A point is added only when the pointer has reached another pixel, which keeps
            // repeated points out of the freeform outline.
            if (!m_lassoPoints.empty() && m_lassoPoints.back() != p)
                m_lassoPoints.push_back(p);
            if ((moved && down) || pressureStep)
                requestFrame();
        } else {
            // Moves the loose end of the polygon. The frame is requested without a button test,
            // because the pointer is free between the clicks.
            if (!m_lassoPoints.empty())
                m_lassoPoints.back() = p;
            requestFrame();
        }
        break;
    default:
        break;
    }
}

// Ends both kinds of lasso. The caller has to restore a hidden selection first, because the
// selection mode read here decides whether there is anything to deselect.
void QCanvasGLWidget::commitLasso(const std::shared_ptr<Panel>& panel, Canvas* canvas) {
    Workspace* w = ws();
    if (!w)
        return;
    // The limits start inside out, so the first point sets all four of them. An empty list leaves
    // them inverted and fails the size test as well as the point count.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const G3D::Vector2& q : m_lassoPoints) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    // Five pixels scaled by the display density, so 10 at a ratio of 2. It is enough if either the
    // width or the height reaches this; a smaller outline is taken for a click.
    const float least = 5.0f * pixelRatio();
    // The points are still in viewport space, which is why the command is given the view settings
    // with them. An outline that is too small drops an existing selection instead.
    if (m_lassoPoints.size() >= 3 && (x1 - x0 >= least || y1 - y0 >= least))
        w->execAndAddUndoPoint(
            std::make_shared<LassoSelectionCommand>(panel->uuid(), m_lassoPoints,
                                                    LassoSelectionCommand::SelectionMode(selectionModeFromKeys()),
                                                    viewSettings()),
            "");
    else if (canvas->selectionMode() != CanvasSelectionMode::None)
        w->execAndAddUndoPoint(std::make_shared<DeselectSelectionCommand>(panel->uuid()), "");
    // An empty list also tells the next press that it begins a new outline.
    m_lassoPoints.clear();
}

void QCanvasGLWidget::selectionReleaseEvent() {
    std::shared_ptr<Panel> panel = activePanel();
    CanvasToolsSettings* t = tools();
    Canvas* canvas = panel ? panel->canvas(true) : nullptr;
    Workspace* w = ws();
    if (!canvas || !t || !w)
        return;
    const ViewportInputBase& in = *input();
    if (m_maskTranslationActive) {
        // The offset is copied and the drag state cleared before the command runs, so the move is
        // not still pending while the command changes the mask.
        const G3D::Vector2 offset = m_maskTranslation;
        m_maskTranslation = G3D::Vector2(0, 0);
        m_maskTranslationActive = false;
        // An offset of at most one canvas pixel on both axes counts as a click on the selection
        // and drops it: (1, 0) deselects, (2, 0) moves the mask.
        if (std::fabs(offset.x) > 1.0f || std::fabs(offset.y) > 1.0f) {
            std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
            if (canvas->selectionMode() == CanvasSelectionMode::QuickMask && mask && !mask->boundingBox().isEmpty())
                w->execAndAddUndoPoint(std::make_shared<TranslateSelectionMaskCommand>(panel->uuid(), offset), "");
        } else {
            w->execAndAddUndoPoint(std::make_shared<DeselectSelectionCommand>(panel->uuid()), "");
        }
        requestFrame();
        return;
    }
    switch (t->currentTool()) {
    case CanvasToolSelectRectangle: {
        // The earlier selection has to be back before the command is made, since the key modes
        // combine the rectangle with it.
        restoreHiddenSelection(canvas);
        const G3D::Vector2 a = in.pressMousePos(), b = in.curentMousePos();
        // The drag length is measured in viewport pixels, before conversion to the canvas, so the
        // limit between click and drag does not depend on the zoom.
        if ((a - b).length() > 5.0f) {
            w->execAndAddUndoPoint(std::make_shared<RectangleSelectionCommand>(
                                       panel->uuid(), canvasPoint(canvas, a), canvasPoint(canvas, b),
                                       RectangleSelectionCommand::SelectionMode(selectionModeFromKeys())),
                                   "");
        } else if (canvas->selectionMode() != CanvasSelectionMode::None) {
            w->execAndAddUndoPoint(std::make_shared<DeselectSelectionCommand>(panel->uuid()), "");
        }
        break;
    }
    case CanvasToolSelectLasso:
        if (t->lassoSettings() == CanvasToolLassoFreeform) {
            restoreHiddenSelection(canvas);
            commitLasso(panel, canvas);
        } else {
            // For the polygonal lasso a release only places the loose end. The outline stays open
            // until completeSelectionTool closes it.
            if (!m_lassoPoints.empty())
                m_lassoPoints.back() = in.curentMousePos();
            requestFrame();
        }
        break;
    case CanvasToolSelectMagicWand: {
        const G3D::Vector2 at = canvasPoint(canvas, in.curentMousePos());
        // The wand has its own key order: Shift gives 1, Alt gives 2, and Shift wins when both are
        // held. The value is added to the base number of each fill command below, so those enums
        // need their three selection entries next to each other in this order.
        const int keysWand = shiftHeld() ? 1 : altHeld() ? 2 : 0;
        std::shared_ptr<Layer> current = canvas->getCurrentLayer();
        // Cleared only when the canvas boundary check below stops the fill, because there is then
        // no change to show.
        bool notify = true;
        switch (t->selectionFillMode()) {
        case CanvasToolFillOpacity:
            // A hidden or fully transparent layer offers nothing to pick from, so no command is
            // recorded.
            if (current && current->worldVisible() && current->opacity() > 0.0f)
                w->execAndAddUndoPoint(std::make_shared<OpacityFillLayerCommand>(
                                           panel->uuid(), current->uuid(), t->currentToolColorRGB(),
                                           OpacityFillLayerCommandTarget(1 + keysWand), at),
                                       "");
            break;
        case CanvasToolFillQuickMatte:
            if (current && current->worldVisible() && current->opacity() > 0.0f) {
                // With the canvas edge as a boundary, the layer's extent is checked first. When
                // the check reports true, the break leaves the inner switch without a command.
                if (t->smartSelectionFillUseCanvasBoundary() &&
                    SmartFillLayerCommand::checkEnclosed(canvas->width(), canvas->height(), [&] {
                        G3D::Rect2D r;
                        current->boundingBoxIncludeChildren(r);
                        return r;
                    }(), true)) {
                    notify = false;
                    break;
                }
                w->execAndAddUndoPoint(std::make_shared<SmartFillLayerCommand>(
                                           panel->uuid(), current->uuid(), t->smartSelectionFillExpandAmount(),
                                           t->currentToolColorRGB(), SmartFillLayerCommandTarget(2 + keysWand),
                                           t->smartSelectionFillUseCanvasBoundary(), t->smartSelectionFillQuickMode(),
                                           at),
                                       "");
            }
            break;
        default: {
            // The mode is switched before the mask is fetched, so the command gets the layer that
            // belongs to the quick mask.
            canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
            G3D::Rect2D area;
            if (t->magicWandFillMode() == CanvasToolFillBoundaryCanvas) {
                area = G3D::Rect2D::xyxy(0, 0, float(canvas->width()), float(canvas->height()));
            } else {
                // The range is the full width and height of a window centred on the click: a range
                // of 100 reaches 50 canvas pixels to either side.
                const float hx = float(t->magicWandFillRangeX()) * 0.5f, hy = float(t->magicWandFillRangeY()) * 0.5f;
                area = G3D::Rect2D::xyxy(at.x - hx, at.y - hy, at.x + hx, at.y + hy);
            }
            const G3D::Vector2 seed(std::floor(at.x), std::floor(at.y));
            std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
            // The fill starts from the clicked pixel, which therefore has to lie in the area. With
            // the canvas as boundary, a click beside the canvas does nothing.
            if (!area.isEmpty() && area.contains(seed) && mask)
                w->execAndAddUndoPoint(
                    std::make_shared<FillToolCommand>(panel->uuid(), current ? current->uuid() : std::string(),
                                                      mask->uuid(), nullptr, area, t->magicWandFillTolerance(),
                                                      G3D::Color3(1, 0, 0), int(seed.x), int(seed.y),
                                                      FillToolCommandType(FillToolCommandTypeMagicWandNew + keysWand)),
                    "");
            break;
        }
        }
        if (notify)
            if (Application* app = Application::current())
                app->updateUI_panelChanged();
        break;
    }
    default:
        break;
    }
}

void QCanvasGLWidget::completeSelectionTool() {
    std::shared_ptr<Panel> panel = activePanel();
    CanvasToolsSettings* t = tools();
    if (!panel || !panel->canvasLoaded() || !t || t->currentTool() != CanvasToolSelectLasso ||
        m_maskTranslationActive || t->lassoSettings() != CanvasToolLassoPolygonal || m_lassoPoints.empty())
        return;
    Canvas* canvas = panel->canvas();
    // The last point is the loose end under the pointer and not a placed corner. [A, B, C, loose]
    // becomes [A, B, C], which just meets commitLasso's minimum of three points.
    m_lassoPoints.pop_back();
    restoreHiddenSelection(canvas);
    commitLasso(panel, canvas);
    // commitLasso returns early without a workspace and then leaves the points in place, so they
    // are cleared here too.
    m_lassoPoints.clear();
}

// ---- Text tool completion ----------------------------------------------------

void QCanvasGLWidget::completeTextTool() {
    // Finishes the editing of text on the current panel: the layers are drawn without caret or
    // selection, changed texts become undo steps and the temporary copies are dropped.
    logStream() << "QCanvasGLWidget::completeTextTool\n";
    Application* app = Application::current();
    Project* p = project();
    Workspace* w = ws();
    CanvasToolsSettings* t = tools();
    if (!app || !p || !w || !t || t->currentTool() != CanvasToolText)
        return;
    std::shared_ptr<Panel> panel = p->currentPanel();
    Canvas* canvas = panel ? panel->canvas(true) : nullptr;
    if (canvas) {
        // A copy: the commands replace layers of the list.
        const LayerList layers = canvas->getLayers();
        for (const std::shared_ptr<Layer>& l : layers) {
            if (!l || l->type() != LayerType::Text)
                continue;
            // Typing changes a temporary copy, not the layer itself. The copy is the text to draw,
            // and the layer remains the old state to compare with.
            std::shared_ptr<Layer> temp = p->getTempReplaceLayer(panel->uuid(), l->uuid(), false);
            std::shared_ptr<Layer> edited = temp ? temp : l;
            // A hidden layer is not redrawn, but an edit made before it was
            // hidden is still committed below: typed text is never dropped.
            if (l->worldVisible() && edited->layerText()) {
                const std::shared_ptr<LayerText>& text = edited->layerText();
                // A text of nothing but white space would leave a layer with nothing visible in
                // it, so a placeholder is put in front. The edited copy then differs from the
                // layer and is committed below.
                if (blank(text->text()))
                    text->insertText("Layer Text", 0);
                // Queued once with the old drawing and again after rasterizing with the new one.
                w->canvasRendererAddToQueue(canvas, edited);
                bool force = false;
                if (edited->uuid() == canvas->getCurrentLayerUuid()) {
                    // The selection is part of the rasterized text, because layOutTextLayers
                    // passes it to the paragraphs. Clearing it therefore needs a redraw even if no
                    // character has changed.
                    if (t->textSelectionStart() != -1 || t->textSelectionEnd() != -1) {
                        t->setTextSelectionStart(-1);
                        t->setTextSelectionEnd(-1);
                        force = true;
                    }
                    t->setTextCursorPos(-1);
                }
                if (force || text->needsRedraw()) {
                    if (!m_textDrawer)
                        m_textDrawer = std::make_unique<DrawSkiaCanvasLayerText>();
                    // Without paragraphs there is nothing to draw, but the
                    // edit itself is still committed.
                    if (auto paragraphs = m_textDrawer->generateParagraphs(text, -1, -1)) {
                        m_textDrawer->rasterizeToLayer(text, paragraphs, edited);
                        w->canvasRendererAddToQueue(canvas, edited);
                        text->setNeedsRedraw(false);
                        requestFrame();
                    }
                }
            }
            // The texts are compared by value and not by pointer, so merely opening a layer for
            // editing leaves no undo step.
            if (temp && l->layerText() && temp->layerText() && *l->layerText() != *temp->layerText())
                w->execAndAddUndoPoint(std::make_shared<ApplyTextEditCommand>(panel->uuid(), l->uuid(), temp), "");
        }
    }
    // Comes last, because the commands above are built from these copies.
    p->clearAllTempReplaceLayers();
}

void QCanvasGLWidget::cancelTextTool() {
    logStream() << "QCanvasGLWidget::cancelTextTool \n";
    // Leaving the text tool through cancel keeps the typed text: it is committed in the same way.
    completeTextTool();
}

// The text tool edits the current panel's temporary copies; a copy whose
// text changed is laid out and drawn again at once.
void QCanvasGLWidget::textKeyPress(QKeyEvent* event) {
    Project* p = project();
    std::shared_ptr<Panel> panel = p ? p->currentPanel() : nullptr;
    if (!panel || !panel->canvasLoaded())
        return;
    // KeyNone means ordinary input, which travels as the event's text. The editing keys go through
    // QKeySequence, so they follow the platform's own bindings; Backspace is compared by key code.
    ViewportInputSpecialKeys key = KeyNone;
    if (event->matches(QKeySequence::Delete))
        key = KeyDelete;
    else if (event->matches(QKeySequence::MoveToNextChar))
        key = KeyMoveToNextChar;
    else if (event->matches(QKeySequence::MoveToPreviousChar))
        key = KeyMoveToPreviousChar;
    else if (event->matches(QKeySequence::InsertParagraphSeparator))
        key = KeyInsertParagraphSeparator;
    else if (event->matches(QKeySequence::InsertLineSeparator))
        key = KeyInsertLineSeparator;
    else if (event->key() == Qt::Key_Backspace)
        key = KeyBackspace;
    if (!m_textTool)
        m_textTool = std::make_unique<CanvasTextTool>();
    // When the text tool does not use the key, the event is not accepted here and no frame is
    // requested.
    if (!m_textTool->keyPressEvent(key, event->text().toStdString(), panel))
        return;
    event->accept();
    // The frame lays the changed text out again, with its selection and caret.
    requestFrame();
}

// Draws the text layers marked as changed into their pixels and works out where the caret stands.
// paintTextCursor later draws the caret from the two end points stored here.
void QCanvasGLWidget::layOutTextLayers(const std::shared_ptr<Panel>& panel, Canvas* canvas) {
    Project* p = project();
    CanvasToolsSettings* t = tools();
    Workspace* w = ws();
    if (!p || !panel || !canvas)
        return;
    for (const std::shared_ptr<Layer>& l : canvas->getLayers()) {
        if (!l || !l->worldVisible() || l->type() != LayerType::Text)
            continue;
        std::shared_ptr<Layer> temp = p->getTempReplaceLayer(panel->uuid(), l->uuid(), false);
        // The temporary copy takes precedence, so the view shows the text as it is being typed.
        const std::shared_ptr<Layer>& layer = temp ? temp : l;
        const std::shared_ptr<LayerText> text = layer->layerText();
        if (!text || !text->needsRedraw())
            continue;
        // Only the layer being typed into shows the tool's selection and caret.
        int start = -1, end = -1, caret = -1;
        if (t && l->uuid() == canvas->getCurrentLayerUuid()) {
            start = t->textSelectionStart();
            end = t->textSelectionEnd();
            caret = t->textCursorPos();
        }
        if (!m_textDrawer)
            m_textDrawer = std::make_unique<DrawSkiaCanvasLayerText>();
        std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs> paragraphs =
            m_textDrawer->generateParagraphs(text, start, end);
        // The redraw mark stays set in this case, so the layer is tried again on the next call.
        if (!paragraphs)
            continue;
        if (w)
            w->canvasRendererAddToQueue(canvas, layer);
        // Without a caret both ends stay at the origin. Their equal heights tell paintTextCursor
        // that there is nothing to draw.
        G3D::Vector2 top(0, 0), bottom(0, 0);
        if (caret != -1) {
            int x = 0, lower = 0, upper = 0;
            // The caret position is a character index; the lookup turns it into an x and a lower
            // and upper edge in the text's own space.
            if (m_textDrawer->cursorAtLocation(paragraphs, caret, x, lower, upper)) {
                top = G3D::Vector2(float(x), float(upper));
                bottom = G3D::Vector2(float(x), float(lower));
            } else {
                // No glyph to stand beside (an empty text): a caret one font
                // size high at the text's origin.
                float size = 20.0f;
                const LayerTextTypes::CharacterStyleSheetList& sheets = text->characterStyleSheets();
                if (!sheets.empty() && sheets.front())
                    size = sheets.front()->fontSize();
                else if (t && t->textCurrentCharacterStyleSheet())
                    size = t->textCurrentCharacterStyleSheet()->fontSize();
                bottom = G3D::Vector2(0.0f, -size);
            }
            // From the text's own space to the canvas, so the caret follows a moved, turned or
            // scaled text.
            top = text->transform() * top;
            bottom = text->transform() * bottom;
        }
        m_textCursorTop = top;
        m_textCursorBottom = bottom;
        m_textDrawer->rasterizeToLayer(text, paragraphs, layer);
        if (w)
            w->canvasRendererAddToQueue(canvas, layer);
        // Cleared only after the pixels are written, which ends the work on this layer until its
        // text changes again.
        text->setNeedsRedraw(false);
    }
}

void QCanvasGLWidget::paintTextCursor(CanvasGLSettings& settings, const Canvas* canvas) {
    CanvasToolsSettings* t = tools();
    G3D::Core::RenderDevice* device = renderDevice();
    // A selected range is shown by the text drawing itself, so the caret is left out while one
    // exists.
    if (!t || !device || !canvas || t->currentTool() != CanvasToolText || t->textCursorPos() == -1 ||
        t->textSelectionStart() != -1 || t->textSelectionEnd() != -1)
        return;
    std::shared_ptr<Layer> current = canvas->getCurrentLayer();
    if (!current || current->type() != LayerType::Text || m_textCursorTop.y == m_textCursorBottom.y)
        return;
    G3D::Vector2 top = m_textCursorTop, bottom = m_textCursorBottom;
    // A negative size would turn into a huge number as unsigned, so it is held at zero.
    const unsigned cw = unsigned(std::max(canvas->width(), 0)), ch = unsigned(std::max(canvas->height(), 0));
    settings.canvasSpaceToViewportSpace(cw, ch, top);
    settings.canvasSpaceToViewportSpace(cw, ch, bottom);
    // The blink shows light grey only while the view has the keys; an
    // unfocused view keeps the caret black.
    const bool grey = !m_textCursorVisible && QGuiApplication::focusWindow() == this;
    const G3D::Color4 colour = grey ? G3D::Color4(0.8f, 0.8f, 0.8f, 1.0f) : G3D::Color4(0.0f, 0.0f, 0.0f, 1.0f);
    G3D::Array<G3D::Vector2> points;
    points.append(top);
    points.append(bottom);
    // Two pixels wide on dense displays, so the caret keeps about the same visible width.
    m_lineDrawer->draw(device, points, DrawGLFastLine::Segments, colour,
                       QBaseGLWidget::pixelRatio() > 1.5f ? 2.0f : 1.0f);
}

// ---- Move, free transform and distort: shared state ---------------------------

void QCanvasGLWidget::toolLayers(const Canvas* canvas, std::vector<std::shared_ptr<Layer>>& layers) const {
    // Collects the layers that the transform tools act on for one canvas. The list can contain
    // null entries when a uuid or label has no match, so callers test each one.
    layers.clear();
    if (!canvas)
        return;
    CanvasToolsSettings* t = tools();
    std::shared_ptr<Panel> active = activePanel();
    const Canvas* activeCanvas = active && active->canvasLoaded() ? active->canvas() : nullptr;
    std::deque<std::string> uuids;
    // Another panel has layers of its own with other uuids, so the active panel's selection is
    // carried over by label. The active canvas itself takes the ordinary route below.
    if (t && t->targetPanelsMode() == CanvasToolTargetSelectedPanels &&
        t->targetPanelsLayersMode() == CanvasToolTargetCurrentLayer && canvas != activeCanvas) {
        // The active panel's selected layers, found here by label.
        if (!activeCanvas)
            return;
        activeCanvas->currentSelectedtLayerUuids(uuids, true, Canvas::SelectLayerChildrenModeIncludeChildren, false);
        for (const std::string& u : uuids)
            if (std::shared_ptr<Layer> a = activeCanvas->getLayer(u))
                layers.push_back(canvas->getLayerViaLabel(a->label()));
        return;
    }
    canvas->currentSelectedtLayerUuids(uuids, true, Canvas::SelectLayerChildrenModeIncludeChildren, false);
    for (const std::string& u : uuids)
        layers.push_back(canvas->getLayer(u));
}

// The box that the tools move, test for hits and outline. An empty result means there is nothing
// to transform, and callers stop on it.
void QCanvasGLWidget::getCurrentBoundingBox(const Canvas* canvas, G3D::Rect2D& box) const {
    box = G3D::Rect2D();
    if (!canvas)
        return;
    std::vector<std::shared_ptr<Layer>> layers;
    toolLayers(canvas, layers);
    // A held selection limits the transform to its own area, so the mask's box replaces that of
    // the layers.
    if (canvas->selectionMode() == CanvasSelectionMode::QuickMask && canvas->getQuickMaskLayer()) {
        box = canvas->getQuickMaskLayer()->boundingBox();
        return;
    }
    for (const std::shared_ptr<Layer>& l : layers) {
        if (!l)
            continue;
        G3D::Rect2D r;
        l->boundingBoxIncludeChildren(r);
        if (r.isEmpty())
            continue;
        // The first box found is taken as it is. Merging it with the initial empty rectangle could
        // pull that rectangle's position into the result.
        if (box.isEmpty())
            box = r;
        else
            box.merge(r);
    }
}

// Fills two parallel lists: layers[i] belongs to panelUuids[i]. Unlike toolLayers it keeps only
// editable layers, as these lists go straight into the commands that change them.
void QCanvasGLWidget::selectedLayers(std::vector<std::string>& panelUuids,
                                     std::vector<std::vector<std::string>>& layers) const {
    panelUuids.clear();
    layers.clear();
    Project* p = project();
    CanvasToolsSettings* t = tools();
    std::shared_ptr<Panel> active = activePanel();
    if (!p || !t || !active || !active->canvasLoaded())
        return;
    std::vector<std::shared_ptr<Panel>> panels;
    // The selected panels count only if their canvas is loaded; in the other mode the active panel
    // stands alone.
    if (t->targetPanelsMode() == CanvasToolTargetSelectedPanels) {
        for (const std::shared_ptr<Panel>& sp : p->selectedPanels())
            if (sp && sp->canvasLoaded())
                panels.push_back(sp);
    } else {
        panels.push_back(active);
    }
    const Canvas* activeCanvas = active->canvas();
    std::deque<std::string> activeSelected;
    activeCanvas->currentSelectedtLayerUuids(activeSelected, true, Canvas::SelectLayerChildrenModeIncludeChildren,
                                             false);
    for (const std::shared_ptr<Panel>& sp : panels) {
        const Canvas* c = sp->canvas();
        std::vector<std::string> list;
        // Same label matching as in toolLayers. The uuid stored is that of the layer found on this
        // panel, because the active panel's uuid means nothing here.
        if (sp != active && t->targetPanelsMode() == CanvasToolTargetSelectedPanels &&
            t->targetPanelsLayersMode() == CanvasToolTargetCurrentLayer) {
            for (const std::string& u : activeSelected)
                if (std::shared_ptr<Layer> a = activeCanvas->getLayer(u))
                    if (std::shared_ptr<Layer> l = c->getLayerViaLabel(a->label()); l && l->worldEditable())
                        list.push_back(l->uuid());
        } else {
            std::deque<std::string> uuids;
            c->currentSelectedtLayerUuids(uuids, true, Canvas::SelectLayerChildrenModeIncludeChildren, false);
            for (const std::string& u : uuids)
                if (std::shared_ptr<Layer> l = c->getLayer(u); l && l->worldEditable())
                    list.push_back(u);
        }
        // A panel without editable layers still gets an empty list, which keeps the indices of
        // both lists in step.
        panelUuids.push_back(sp->uuid());
        layers.push_back(std::move(list));
    }
}

// Back to the state before the first press. With both maps empty, the next press seeds each target
// panel with the identity again.
void QCanvasGLWidget::resetTransformTool() {
    m_transformToolMode = 0;
    m_transformToolState = TransformNone;
    m_translateActive = false;
    m_translateOffset = m_translateStartOffset = G3D::Vector2(0, 0);
    m_transformStartMatrices.clear();
    m_transformMatrices.clear();
}

// ---- Move tool ----------------------------------------------------------------

void QCanvasGLWidget::translatePressEvent() {
    std::shared_ptr<Panel> panel = activePanel();
    CanvasToolsSettings* t = tools();
    Canvas* canvas = panel ? panel->canvas(true) : nullptr;
    Workspace* w = ws();
    if (!canvas || !t || !w)
        return;
    // In this mode a press first picks the layer under the pointer. The first layer in list order
    // with a pixel that is not fully transparent is taken; hidden and locked layers are passed
    // over.
    if (t->autoSelectMode() == CanvasToolAutoSelectMode(1)) {
        const G3D::Vector2 at = canvasPoint(canvas, input()->curentMousePos());
        for (const std::shared_ptr<Layer>& l : canvas->getLayers()) {
            if (!l || !l->worldVisible() || !l->worldEditable())
                continue;
            const uint8_t* px = l->getPixel(int(at.x), int(at.y));
            if (!px || px[3] == 0)
                continue;
            // A layer that is already part of the selection leaves the selection alone, so several
            // selected layers can still be dragged together. The search ends here in both cases.
            if (!canvas->currentSelectedtLayerUuids().count(l->uuid()))
                w->execAndAddUndoPoint(std::make_shared<SetCurrentLayerCommand>(panel->uuid(), l->uuid()), "");
            break;
        }
    }
}

void QCanvasGLWidget::translateMoveEvent(bool dragging) {
    std::shared_ptr<Panel> panel = activePanel();
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
    std::shared_ptr<Layer> layer = canvas ? canvas->getCurrentLayer() : nullptr;
    if (!layer || !layer->worldVisible() || !layer->worldEditable() || !dragging)
        return;
    G3D::Rect2D r;
    layer->boundingBoxIncludeChildren(r);
    // A layer without content has nothing to move, so no pending move is started.
    if (r.isEmpty())
        return;
    const G3D::Vector2 press = canvasPoint(canvas, input()->pressMousePos());
    G3D::Vector2 current = canvasPoint(canvas, input()->curentMousePos());
    if (shiftHeld()) {
        G3D::Vector2 snapped;
        CanvasToolsSettings::snapVectorTo45Degree(press, current, snapped);
        current = snapped;
    }
    // Added to the offset of earlier drags that have not been applied yet: after a drag by 30 and
    // a second one by 12, the offset is 42.
    m_translateOffset = m_translateStartOffset + (current - press);
    m_translateActive = true;
    updateTransformPreview();
}

// A plain move stays pending after the release, so a further drag can continue it. A clone is
// applied at once, so that each drag leaves its own copy.
void QCanvasGLWidget::translateReleaseEvent() {
    m_translateStartOffset = m_translateOffset;
    CanvasToolsSettings* t = tools();
    if (t && t->currentTool() == CanvasToolTranslate && (t->moveMode() == CanvasToolMoveMode(1) || altHeld()))
        completeTranslateTool();
}

// Tells what the pending move would do, without changing anything. completeTranslateTool and
// pendingTranslateLabel both ask here, so the announced label and the recorded step agree.
bool QCanvasGLWidget::translateStep(bool& clone, bool& toNewLayer) const {
    clone = toNewLayer = false;
    if (!m_translateActive)
        return false;
    const CanvasToolsSettings* t = tools();
    if (t && t->currentTool() == CanvasToolTranslate) {
        clone = t->moveMode() == CanvasToolMoveMode(1) || altHeld();
        toNewLayer = clone && t->cloneMode() == CanvasToolCloneMode(1);
    }
    // A click without a drag records nothing.
    const G3D::Vector2& offset = m_translateStartOffset;
    // Reads the offset as of the last release. One whole canvas pixel on either axis is enough:
    // (0, 1) counts, (0.6, 0.6) does not.
    return std::fabs(offset.x) >= 1.0f || std::fabs(offset.y) >= 1.0f;
}

bool QCanvasGLWidget::pendingTranslateLabel(std::string& label) const {
    bool clone = false, toNewLayer = false;
    if (!translateStep(clone, toNewLayer))
        return false;
    label = toNewLayer ? kCloneLayerLabel : TranslateLayersCommand::kLabel;
    return true;
}

void QCanvasGLWidget::completeTranslateTool() {
    logStream() << "QCanvasGLWidget::completeTranslateTool " << m_translateActive << "\n";
    if (!m_translateActive)
        return;
    // Copied out because the members are reset before the command is made.
    const G3D::Vector2 offset = m_translateStartOffset;
    bool clone = false, toNewLayer = false;
    // Has to be asked before m_translateActive is cleared, as it answers false without a pending
    // move.
    const bool moved = translateStep(clone, toNewLayer);
    // The pending state goes before the command is run, so a call back into this method meanwhile
    // finds nothing to apply a second time.
    m_translateActive = false;
    m_translateOffset = m_translateStartOffset = G3D::Vector2(0, 0);
    m_transformStartMatrices.clear();
    m_transformMatrices.clear();
    Project* p = project();
    std::shared_ptr<Panel> panel = activePanel();
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
    // The command is made and recorded only now, when there is a move to
    // apply: a click without a drag leaves the undo and redo queues alone.
    if (moved) {
        G3D::Rect2D box;
        getCurrentBoundingBox(canvas, box);
        Workspace* w = ws();
        // An empty box means that neither the selection nor the chosen layers hold content; no
        // undo step is made then.
        if (p && canvas && w && !box.isEmpty()) {
            if (toNewLayer) {
                if (std::shared_ptr<Command> command = cloneToNewLayerCommand(panel->uuid(), canvas, offset))
                    w->execAndAddUndoPoint(command, "");
            } else {
                std::vector<std::string> panels;
                std::vector<std::vector<std::string>> layers;
                selectedLayers(panels, layers);
                w->execAndAddUndoPoint(std::make_shared<TranslateLayersCommand>(panels, layers, offset, clone), "");
            }
        }
    }
    // The preview copies are dropped even if nothing was moved, otherwise they would go on
    // covering the real layers.
    if (p)
        p->clearAllTempReplaceLayers();
    requestFrame();
}

// One undo step: copies of the selected layers above them, cut down to the
// selection when one is held, then moved; the sources stay as they were.
std::shared_ptr<Command> QCanvasGLWidget::cloneToNewLayerCommand(const std::string& panelUuid, Canvas* canvas,
                                                                 const G3D::Vector2& offset) {
    std::deque<std::string> selected;
    canvas->currentSelectedtLayerUuids(selected, true, Canvas::SelectLayerChildrenModeIncludeChildren, false);
    std::vector<std::string> layers;
    for (const std::string& u : selected)
        if (std::shared_ptr<Layer> l = canvas->getLayer(u); l && l->worldEditable())
            layers.push_back(u);
    // Null tells completeTranslateTool that there is nothing to record.
    if (layers.empty())
        return nullptr;
    auto duplicate = std::make_shared<DuplicateLayerCommand>(layers, panelUuid, panelUuid);
    duplicate->setUpdateUI(false);
    // The new layers' uuids are already known before the command is executed, which lets the
    // following steps be built for them now.
    const std::vector<std::string> copies = duplicate->dstLayerUuid();
    std::deque<std::shared_ptr<Command>> steps{duplicate};
    std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
    // The cut has to come before the move, because the mask lies where the sources are. After the
    // move it would cut the copies in the wrong place.
    if (canvas->selectionMode() == CanvasSelectionMode::QuickMask && mask && !mask->boundingBox().isEmpty())
        steps.push_back(std::make_shared<ClearLayerMaskedAreaCommand>(panelUuid, copies, mask, true));
    // The copies are moved as they are; the last argument is off because the duplication has
    // already been done by the first step.
    steps.push_back(std::make_shared<TranslateLayersCommand>(panelUuid, copies, offset, false));
    return std::make_shared<CompoundCommand>(steps, kCloneLayerLabel, false);
}

void QCanvasGLWidget::cancelTranslateTool() {
    logStream() << "QCanvasGLWidget::cancelTranslateTool " << m_translateActive << "\n";
    // Leaving the move tool through cancel applies the pending move and does not drop it.
    completeTranslateTool();
}

// ---- Free transform ------------------------------------------------------------

float QCanvasGLWidget::handleReach() const {
    // How near the pointer must come to a handle, in viewport pixels: 12 at handle scale 1 and 20
    // at scale 2. The fixed 4 keeps small handles easy to catch.
    Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    return (prefs && prefs->canvas() ? prefs->canvas()->toolHandleScale() : 1.0f) * 8.0f + 4.0f;
}

namespace {

// Box point, fixed point and the treatment of the drag vector of each scale
// handle, in hit-test order; the signs multiply d, a zero drops an axis.
struct ScaleHandle {
    // Modes 3 to 6 are corners and 7 to 10 are edges. transformMoveEvent tests these ranges, so
    // the numbering matters.
    int mode;
    float hx, hy; // handle at x0 + hx * width, y0 + hy * height
    float sx, sy;
};
// The first handle within reach wins, so the corners come before the edges for boxes so small that
// the handles overlap. In {3, 0, 1, -1, 1} the handle is at (x0, y1): a drag of -10 along x
// becomes +10 and widens the box, while the opposite corner (x1, y0) stays fixed.
constexpr ScaleHandle kScaleHandles[] = {
    {5, 0, 0, -1, -1},  {3, 0, 1, -1, 1},  {4, 1, 1, 1, 1},  {6, 1, 0, 1, -1},
    {9, 0, 0.5f, -1, 0}, {10, 1, 0.5f, 1, 0}, {7, 0.5f, 0, 0, -1}, {8, 0.5f, 1, 0, 1},
};

// The factors are fractions of the box: 0 and 1 are its sides and 0.5 the middle between them.
G3D::Vector2 boxPoint(const G3D::Rect2D& box, float hx, float hy) {
    return G3D::Vector2(box.x0() + hx * box.width(), box.y0() + hy * box.height());
}

} // namespace

// Decides from the position of the press what the drag will do: a handle scales, the inside moves
// and the outside rotates (mode 2). The first affine action also turns a move that is still
// pending into a matrix.
void QCanvasGLWidget::transformPressEvent() {
    Project* p = project();
    std::shared_ptr<Panel> panel = activePanel();
    CanvasToolsSettings* t = tools();
    CanvasGLSettings* s = viewSettings();
    if (!p || !panel || !panel->canvasLoaded() || !t || !s)
        return;
    Canvas* canvas = panel->canvas();
    std::vector<std::string> targets;
    if (t->targetPanelsMode() == CanvasToolTargetSelectedPanels)
        targets = p->selectedPanelsUuids();
    else
        targets.push_back(panel->uuid());
    for (const std::string& u : targets)
        seedTransform(m_transformMatrices, m_transformStartMatrices, u);
    G3D::Rect2D box;
    getCurrentBoundingBox(canvas, box);
    if (box.isEmpty())
        return;
    // While only a move is pending, the shown box is shifted by the offset and the handles must be
    // looked for there.
    box = offsetBox(box, m_transformToolState, m_translateOffset);
    const G3D::Matrix2D live = m_transformMatrices[panel->uuid()];
    const G3D::Vector2 mouse = input()->curentMousePos();
    const unsigned cw = unsigned(canvas->width()), ch = unsigned(canvas->height());
    const float reach = handleReach();
    bool hit = false;
    for (const ScaleHandle& h : kScaleHandles) {
        // The handles are compared with the pointer in viewport space, so their reach stays the
        // same at every zoom and every scale of the box.
        G3D::Vector2 q = live * boxPoint(box, h.hx, h.hy);
        s->canvasSpaceToViewportSpace(cw, ch, q);
        if ((q - mouse).length() < reach) {
            m_transformToolMode = h.mode;
            hit = true;
            break;
        }
    }
    bool outside = false;
    if (!hit) {
        // The pointer is taken back through the live matrix instead of turning the box, which
        // allows a plain axis-aligned test even if the box is shown rotated.
        const G3D::Vector2 at = live.inverse(1e-6f) * canvasPoint(canvas, mouse);
        outside = !box.contains(at);
        if (!outside) {
            m_transformToolMode = 1;
            // Moving stays a simple offset as long as nothing else has been done; later it becomes
            // part of the affine matrix. The comparison depends on the order of the states, with
            // none and translation before affine.
            m_transformToolState = m_transformToolState < TransformAffine ? TransformTranslation : TransformAffine;
        }
    }
    if (hit || outside) {
        if (m_transformToolState == TransformTranslation) {
            logStream() << "Translate to Transform " << hit << " " << outside << " " << m_translateOffset.x << " "
                        << m_translateOffset.y << "\n";
            // The pending move becomes the start matrix of the target panels. The offset is
            // emptied right after, so that the same distance is not applied both ways.
            for (const std::string& u : targets)
                m_transformStartMatrices[u] = translation(m_translateOffset);
            m_translateOffset = G3D::Vector2(0, 0);
        }
        if (!hit)
            m_transformToolMode = 2;
        m_transformToolState = TransformAffine;
    }
}

// Works out the transform of the running drag and refreshes the preview. Each call starts from the
// matrix held at the press and not from the result of the last call, so rounding errors do not add
// up along the drag.
void QCanvasGLWidget::transformMoveEvent(bool dragging) {
    Project* p = project();
    std::shared_ptr<Panel> active = activePanel();
    CanvasGLSettings* s = viewSettings();
    if (!p || !active || !active->canvasLoaded() || !s || !dragging)
        return;
    Canvas* activeCanvas = active->canvas();
    G3D::Rect2D activeBox;
    getCurrentBoundingBox(activeCanvas, activeBox);
    if (activeBox.isEmpty())
        return;
    const G3D::Vector2 pressView = input()->pressMousePos(), currentView = input()->curentMousePos();
    if (m_transformToolState == TransformTranslation) {
        const G3D::Vector2 press = canvasPoint(activeCanvas, pressView);
        G3D::Vector2 current = canvasPoint(activeCanvas, currentView);
        if (shiftHeld()) {
            G3D::Vector2 snapped;
            CanvasToolsSettings::snapVectorTo45Degree(press, current, snapped);
            current = snapped;
        }
        // Continues from the offset left by earlier drags, as the move tool does.
        m_translateOffset = m_translateStartOffset + (current - press);
        m_translateActive = true;
    } else if (m_transformToolState == TransformAffine) {
        // The rotation's pivot: the active panel's box centre on screen.
        G3D::Vector2 pivot = orIdentity(m_transformStartMatrices, active->uuid()) * activeBox.center();
        s->canvasSpaceToViewportSpace(unsigned(activeCanvas->width()), unsigned(activeCanvas->height()), pivot);
        for (const std::string& u : p->selectedPanelsUuids()) {
            // Panels that were not seeded at the press have no live matrix and are left out.
            std::shared_ptr<Panel> sp = p->panel(u);
            if (!sp || !sp->canvasLoaded() || !m_transformMatrices.count(u))
                continue;
            Canvas* c = sp->canvas();
            G3D::Rect2D box;
            getCurrentBoundingBox(c, box);
            if (box.isEmpty())
                continue;
            const G3D::Matrix2D S = orIdentity(m_transformStartMatrices, u);
            m_translateOffset = G3D::Vector2(0, 0);
            G3D::Matrix2D L = S;
            const G3D::Vector2 press = canvasPoint(c, pressView), current = canvasPoint(c, currentView);
            if (m_transformToolMode >= 3 && m_transformToolMode <= 10) {
                // The start matrix without its displacement. Its inverse turns the drag into the
                // box's own axes, so a handle on a rotated box follows the pointer along the box's
                // sides.
                G3D::Matrix2D linear = S;
                linear(0, 2) = linear(1, 2) = 0.0f;
                G3D::Vector2 d = linear.inverse(1e-6f) * (current - press);
                const ScaleHandle* h = nullptr;
                for (const ScaleHandle& k : kScaleHandles)
                    if (k.mode == m_transformToolMode)
                        h = &k;
                // The point opposite the handle stays in place: for the handle at (0, 0.5) it is
                // (1, 0.5), the middle of the other side.
                const G3D::Vector2 fixed = boxPoint(box, 1.0f - h->hx, 1.0f - h->hy);
                // After the signs a positive value means outwards for each handle, and a zero
                // keeps an edge handle to its single axis.
                d = G3D::Vector2(d.x * h->sx, d.y * h->sy);
                // Corner drags keep the proportions unless Shift is held, by projecting the drag
                // onto the box's diagonal. For a box of 200 by 100 and d = (20, 0), the projection
                // is (16, 8), so both axes scale by 1.08.
                if (m_transformToolMode <= 6 && !shiftHeld()) {
                    const G3D::Vector2 corner = (m_transformToolMode == 3 || m_transformToolMode == 6)
                                                    ? G3D::Vector2(box.x0(), box.y0())
                                                    : G3D::Vector2(box.x1(), box.y1());
                    const G3D::Vector2 dir = (corner - box.center()).direction();
                    d = dir * d.dot(dir);
                }
                // Read from the right: the fixed point goes to the origin, the box is scaled there
                // and put back, and the start matrix follows. A box 200 wide with d.x = 50 is
                // scaled by 1.25.
                L = S * translation(fixed) * scaling(1.0f + d.x / box.width(), 1.0f + d.y / box.height()) *
                    translation(-fixed);
            } else if (m_transformToolMode == 1) {
                G3D::Vector2 to = current;
                if (shiftHeld()) {
                    CanvasToolsSettings::snapVectorTo45Degree(press, current, to);
                }
                // The move is placed in front of the start matrix, so it runs in canvas directions
                // no matter how the box is rotated or scaled.
                L = translation(to - press) * S;
            } else if (m_transformToolMode == 2) {
                G3D::Vector2 v = currentView - pivot;
                // Shift snaps the pointer's direction from the pivot to steps of 45 degrees, not
                // the angle turned since the press.
                if (shiftHeld()) {
                    G3D::Vector2 snapped;
                    CanvasToolsSettings::snapVectorTo45Degree(G3D::Vector2(0, 0), v, snapped);
                    v = snapped;
                }
                // Both angles are measured on screen around the active panel's pivot, so the
                // selected panels all turn by the same amount. With a = 0.2 and b = 0.7 the turn
                // is +0.5 radians.
                const float a = std::atan2((pressView - pivot).y, (pressView - pivot).x);
                const float b = std::atan2(v.y, v.x);
                // Each panel still turns about the centre of its own box, as the start matrix
                // places it.
                const G3D::Vector2 q = S * box.center();
                L = translation(q) * rotation(-(a - b)) * translation(-q) * S;
            }
            m_transformMatrices[u] = L;
        }
    }
    updateTransformPreview();
}

// The result of this drag becomes the starting point of the next one. Without this, a second drag
// would begin from the state before the first.
void QCanvasGLWidget::transformReleaseEvent() {
    m_translateStartOffset = m_translateOffset;
    m_transformStartMatrices = m_transformMatrices;
}

// Puts one more transform on top of a panel's current one, for the rotate, flip and custom actions
// that come without a drag.
void QCanvasGLWidget::transformTransformTool(const std::string& panelUuid, const G3D::Matrix2D& matrix) {
    CanvasToolsSettings* t = tools();
    if (!t || t->currentTool() != CanvasToolTransform)
        return;
    // A pending move is turned into this panel's matrix first, and the offset is emptied so that
    // it is not added again later.
    if (m_transformToolState < TransformAffine) {
        m_transformMatrices[panelUuid] = translation(m_translateOffset);
        m_translateOffset = m_translateStartOffset = G3D::Vector2(0, 0);
    }
    m_transformToolState = TransformAffine;
    const G3D::Matrix2D L = matrix * orIdentity(m_transformMatrices, panelUuid);
    m_transformMatrices[panelUuid] = L;
    // The start matrix is set too, because no release follows that would copy it, and the next
    // drag must build on this result.
    m_transformStartMatrices[panelUuid] = L;
    updateTransformPreview();
}

namespace {

// Runs op(panel uuid, box centre) for every target panel of the option page.
template <typename Op>
void forTargetPanels(const QCanvasGLWidget& view, Project* p, CanvasToolsSettings* t,
                     const std::shared_ptr<Panel>& active, Op op) {
    if (!p || !t || !active || !active->canvasLoaded())
        return;
    std::vector<std::shared_ptr<Panel>> panels;
    if (t->targetPanelsMode() == CanvasToolTargetSelectedPanels) {
        for (const std::shared_ptr<Panel>& sp : p->selectedPanels())
            if (sp && sp->canvasLoaded())
                panels.push_back(sp);
    } else {
        panels.push_back(active);
    }
    for (const std::shared_ptr<Panel>& sp : panels) {
        G3D::Rect2D box;
        // Each panel is measured by itself, so op gets the centre of that panel's own content.
        view.getCurrentBoundingBox(sp->canvas(), box);
        op(sp->uuid(), box.center());
    }
}

} // namespace

void QCanvasGLWidget::rotateTransformTool(float radians) {
    forTargetPanels(*this, project(), tools(), activePanel(), [&](const std::string& u, const G3D::Vector2& c) {
        // q is the box centre taken through the panel's live matrix. Shifting q to the origin,
        // turning and shifting back leaves q itself in place.
        const G3D::Vector2 q = orIdentity(m_transformMatrices, u) * c;
        transformTransformTool(u, translation(q) * rotation(radians) * translation(-q));
    });
}

void QCanvasGLWidget::flipHorizontalTransformTool() {
    forTargetPanels(*this, project(), tools(), activePanel(), [&](const std::string& u, const G3D::Vector2& c) {
        const G3D::Vector2 q = orIdentity(m_transformMatrices, u) * c;
        // A negative x factor mirrors across the vertical line through q: a point 30 to the right
        // of it ends up 30 to the left.
        transformTransformTool(u, translation(q) * scaling(-1, 1) * translation(-q));
    });
}

void QCanvasGLWidget::flipVerticalTransformTool() {
    forTargetPanels(*this, project(), tools(), activePanel(), [&](const std::string& u, const G3D::Vector2& c) {
        const G3D::Vector2 q = orIdentity(m_transformMatrices, u) * c;
        // The same with the y factor, which mirrors across the horizontal line through q.
        transformTransformTool(u, translation(q) * scaling(1, -1) * translation(-q));
    });
}

// The scale values are factors, so 1 leaves an axis unchanged. The move is applied last and is
// therefore neither scaled nor turned.
void QCanvasGLWidget::customTransformTool(const G3D::Vector2& move, const G3D::Vector2& scale, const float& radians) {
    forTargetPanels(*this, project(), tools(), activePanel(), [&](const std::string& u, const G3D::Vector2& c) {
        const G3D::Vector2 q = orIdentity(m_transformMatrices, u) * c;
        // Scaled, then turned, both about the box centre, then moved.
        transformTransformTool(u, translation(move) * (translation(q) * rotation(radians) * translation(-q)) *
                                      (translation(q) * scaling(scale.x, scale.y) * translation(-q)));
    });
}

// ---- Distort ---------------------------------------------------------------------

namespace {

// Corner handles (mode, corner index P00, P01, P11, P10 order of the box
// corners (x0,y0), (x0,y1), (x1,y1), (x1,y0)) then edge handles with their
// two corners, in hit-test order.
struct DistortHandle {
    // Modes 11 to 14 are corners and 15 to 18 are edges; distortMoveEvent tests these ranges.
    int mode;
    int a, b; // corner indices into {P00, P10, P11, P01}; b = -1 for a corner
};
// The corner numbers are indices into the array filled by boxCorners. {17, 0, 3} joins (x0, y0)
// and (x0, y1) and so is the edge at x0. As with the scale handles, the first one within reach
// wins.
constexpr DistortHandle kDistortHandles[] = {
    {13, 0, -1}, {11, 3, -1}, {12, 2, -1}, {14, 1, -1}, {17, 0, 3}, {18, 1, 2}, {15, 0, 1}, {16, 3, 2},
};

// The corners go round the box, so neighbouring indices, and 3 with 0, share a side. The handle
// table and the neighbour tables in distortMoveEvent are written for this order.
void boxCorners(const G3D::Rect2D& box, G3D::Vector2 out[4]) {
    out[0] = G3D::Vector2(box.x0(), box.y0());
    out[1] = G3D::Vector2(box.x1(), box.y0());
    out[2] = G3D::Vector2(box.x1(), box.y1());
    out[3] = G3D::Vector2(box.x0(), box.y1());
}

// Only the sign is used: it tells to which side b turns from a, and it is zero when they are
// parallel.
float cross(const G3D::Vector2& a, const G3D::Vector2& b) {
    return a.x * b.y - a.y * b.x;
}

} // namespace

// Like transformPressEvent, but for the active panel alone and without rotation: a press that
// misses the handles moves the box, wherever it lands.
void QCanvasGLWidget::distortPressEvent() {
    std::shared_ptr<Panel> panel = activePanel();
    Canvas* canvas = panel ? panel->canvas(true) : nullptr;
    CanvasGLSettings* s = viewSettings();
    if (!project() || !canvas || !s)
        return;
    const std::string u = panel->uuid();
    seedTransform(m_transformMatrices, m_transformStartMatrices, u);
    G3D::Rect2D box;
    getCurrentBoundingBox(canvas, box);
    if (box.isEmpty())
        return;
    box = offsetBox(box, m_transformToolState, m_translateOffset);
    std::shared_ptr<Layer> current = canvas->getCurrentLayer();
    const bool text = current && current->type() == LayerType::Text;
    G3D::Vector2 corners[4];
    boxCorners(box, corners);
    const G3D::Matrix2D live = m_transformMatrices[u];
    G3D::Vector2 screen[4];
    for (int i = 0; i < 4; ++i) {
        screen[i] = live * corners[i];
        s->canvasSpaceToViewportSpace(unsigned(canvas->width()), unsigned(canvas->height()), screen[i]);
    }
    const G3D::Vector2 mouse = input()->curentMousePos();
    bool hit = false;
    for (const DistortHandle& h : kDistortHandles) {
        // Text layers offer only the edge handles. The same exclusion stands in distortMoveEvent
        // and in the drawing of the handles, and the three have to agree.
        if (h.b < 0 && text)
            continue;
        // An edge handle lies halfway between its corners on screen, the same point at which the
        // overlay draws it.
        const G3D::Vector2 q = h.b < 0 ? screen[h.a] : (screen[h.a] + screen[h.b]) * 0.5f;
        if ((q - mouse).length() < handleReach()) {
            m_transformToolMode = h.mode;
            hit = true;
            break;
        }
    }
    if (hit) {
        if (m_transformToolState == TransformTranslation) {
            m_transformStartMatrices[u] = translation(m_translateOffset);
            // The live matrix gets the pending move as well as the start matrix, so the shape does
            // not jump back before the first movement.
            m_transformMatrices[u] = m_transformStartMatrices[u];
            m_translateOffset = m_translateStartOffset = G3D::Vector2(0, 0);
        }
        m_transformToolState = TransformDistortion;
    } else {
        m_transformToolMode = 1;
        m_transformToolState = m_transformToolState < TransformAffine ? TransformTranslation : TransformDistortion;
    }
}

// Moves one corner, or the two corners of an edge, and finds the matrix that takes the original
// box to the new shape. Inside the distort state mode 1 moves the whole shape.
void QCanvasGLWidget::distortMoveEvent(bool dragging) {
    std::shared_ptr<Panel> panel = activePanel();
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
    std::shared_ptr<Layer> current = canvas ? canvas->getCurrentLayer() : nullptr;
    CanvasToolsSettings* t = tools();
    if (!current || !current->worldVisible() || !dragging || !t)
        return;
    G3D::Rect2D box;
    getCurrentBoundingBox(canvas, box);
    if (box.isEmpty())
        return;
    const std::string u = panel->uuid();
    const G3D::Vector2 f = canvasPoint(canvas, input()->curentMousePos());
    const G3D::Vector2 h = canvasPoint(canvas, input()->pressMousePos());
    const G3D::Matrix2D S = orIdentity(m_transformStartMatrices, u);
    G3D::Matrix2D L = S;
    if (m_transformToolState == TransformDistortion) {
        m_translateOffset = G3D::Vector2(0, 0);
        G3D::Vector2 src[4];
        boxCorners(box, src);
        G3D::Vector2 P[4]; // P00, P10, P11, P01
        // The corners as they stood at the press; the drag is added to these and not to the last
        // preview.
        for (int i = 0; i < 4; ++i)
            P[i] = S * src[i];
        const bool skew = t->transformDistortMode() == CanvasToolTransformDistortMode(1) || shiftHeld();
        const bool text = current->type() == LayerType::Text;
        if (m_transformToolMode >= 11 && m_transformToolMode <= 18 && !(text && m_transformToolMode <= 14)) {
            const DistortHandle* dh = nullptr;
            for (const DistortHandle& k : kDistortHandles)
                if (k.mode == m_transformToolMode)
                    dh = &k;
            // The drag in canvas space. The corners in P are in the same space, so it can be added
            // to them directly.
            G3D::Vector2 m = f - h;
            if (skew) {
                // The line the move slides along.
                auto closest = [](const G3D::Vector2& a, const G3D::Vector2& b, const G3D::Vector2& q) {
                    const G3D::Vector2 d = b - a;
                    // The nearest point on the line through a and b. The squared length is tested
                    // because two corners that coincide give no direction; a itself is returned
                    // then.
                    const float l2 = d.dot(d);
                    return l2 > 0 ? a + d * ((q - a).dot(d) / l2) : a;
                };
                // An edge slides along its own line, so its two corners move together along the
                // side, which slants the shape.
                int la = dh->a, lb = dh->b;
                if (dh->b < 0) {
                    // Corners: neighbours along x (index ^ 1 pattern) and y.
                    static const int alongY[4] = {3, 2, 1, 0}, alongX[4] = {1, 0, 3, 2};
                    // A corner has two sides it could slide along, and the one whose line is
                    // nearer to the pointer is used. Corner 0 has neighbour 3 along y and
                    // neighbour 1 along x.
                    const int ny = alongY[dh->a], nx = alongX[dh->a];
                    const float dy = (closest(P[dh->a], P[ny], f) - f).length();
                    const float dx = (closest(P[dh->a], P[nx], f) - f).length();
                    lb = dy < dx ? ny : nx;
                }
                // Both ends of the drag are projected, so only the part of the movement along the
                // line remains.
                m = closest(P[la], P[lb], f) - closest(P[la], P[lb], h);
            }
            G3D::Vector2 Q[4] = {P[0], P[1], P[2], P[3]};
            Q[dh->a] = Q[dh->a] + m;
            if (dh->b >= 0)
                Q[dh->b] = Q[dh->b] + m;
            // The signs show whether the shape is still convex and not turned over. The unmoved
            // unit square gives 1, -1, -1 and 1 and passes. Once a corner is dragged across the
            // diagonal of its neighbours a sign changes, and L stays at the matrix of the press.
            const G3D::Vector2 e0 = Q[0] - Q[1], e1 = Q[1] - Q[3], e2 = Q[3] - Q[2], e3 = Q[2] - Q[0];
            if (cross(e0, e1) > 0 && cross(e1, e2) < 0 && cross(e2, e3) < 0 && cross(e3, e0) > 0) {
                QPolygonF from, to;
                for (int i = 0; i < 4; ++i) {
                    from << QPointF(src[i].x, src[i].y);
                    to << QPointF(Q[i].x, Q[i].y);
                }
                QTransform q;
                // Maps the untransformed box to the new corners, so the result already includes
                // the start matrix. Qt multiplies row vectors from the left, which is why its
                // elements are passed transposed: m31 and m32, its displacement, land in the third
                // column.
                if (QTransform::quadToQuad(from, to, q))
                    L = G3D::Matrix2D(float(q.m11()), float(q.m21()), float(q.m31()), float(q.m12()), float(q.m22()),
                                      float(q.m32()), float(q.m13()), float(q.m23()), float(q.m33()));
            }
        } else if (m_transformToolMode == 1) {
            G3D::Vector2 d = f - h;
            if (shiftHeld()) {
                // Here Shift keeps just the longer axis: a drag of (30, -8) becomes (30, 0).
                // Diagonal steps are not offered, unlike in the free transform.
                if (std::fabs(d.x) > std::fabs(d.y))
                    d.y = 0;
                else
                    d.x = 0;
            }
            L = translation(d) * S;
        }
        m_transformMatrices[u] = L;
    } else if (m_transformToolState == TransformTranslation) {
        G3D::Vector2 to = f;
        if (shiftHeld())
            CanvasToolsSettings::snapVectorTo45Degree(h, f, to);
        // Still a plain move, kept as an offset so that it can be completed without resampling the
        // pixels.
        m_translateOffset = m_translateStartOffset + (to - h);
        m_translateActive = true;
    }
    // Only the active panel is refreshed, and the matrix is passed on directly because in the
    // translation state it has not been stored.
    updateTransformPreview(panel, m_translateOffset, L);
}

// ---- Transform completion -----------------------------------------------------

void QCanvasGLWidget::completeTransformTool(bool ask) {
    logStream() << "QCanvasGLWidget::completeTransformTool " << int(m_transformToolState) << "\n";
    Project* p = project();
    Application* app = Application::current();
    std::shared_ptr<Panel> active = activePanel();
    // Shared by the ways out below, whether a transform was applied, refused or found to be
    // nothing: preview copies are dropped and the panel is shown afresh.
    auto finish = [&] {
        if (p)
            p->clearAllTempReplaceLayers();
        if (app)
            app->updateUI_panelChanged();
        requestFrame();
    };
    if (m_transformToolState == TransformNone) {
        if (p && active) {
            // With no transform pending no preview copies should be left. Any that remain are
            // removed, and the panel is updated only if there were some.
            const bool had = !p->getTempReplaceLayers(active->uuid()).empty();
            p->clearAllTempReplaceLayers();
            if (had) {
                logStream() << "!!!!!!!!!!!! tempReplaceLayers contains data. !!!!!!!!!!!!\n";
                if (app)
                    app->updateUI_panelChanged();
            }
        }
        return;
    }
    // State, offset, layers and matrices are gathered before resetTransformTool clears them.
    const TransformToolState state = m_transformToolState;
    const G3D::Vector2 offset = m_translateOffset;
    std::vector<std::string> panels;
    std::vector<std::vector<std::string>> layers;
    selectedLayers(panels, layers);
    // Each target panel with its own live matrix: the distort tool edits the
    // active panel's alone, which must not land on another panel.
    // A panel the tool never gave a matrix (the distort tool's other
    // selected panels) is left out rather than resampled through identity.
    std::vector<G3D::Matrix2D> matrices;
    bool anyLive = false;
    if (state != QCanvasGLWidget::TransformTranslation) {
        std::vector<std::string> keptPanels;
        std::vector<std::vector<std::string>> keptLayers;
        // Panels and layers are filtered together with the matrices, so the same index means the
        // same panel in all three lists.
        for (size_t i = 0; i < panels.size(); ++i) {
            auto it = m_transformMatrices.find(panels[i]);
            if (it == m_transformMatrices.end() || isZero(it->second))
                continue;
            // A single matrix other than the identity is enough to make the transform worth
            // recording.
            anyLive = anyLive || it->second != G3D::Matrix2D::identity();
            matrices.push_back(it->second);
            keptPanels.push_back(panels[i]);
            keptLayers.push_back(layers[i]);
        }
        panels.swap(keptPanels);
        layers.swap(keptLayers);
    }
    // The reset comes before the question, because the message box runs its own event loop. Events
    // handled meanwhile, including another call of this method, then find no transform in
    // progress.
    resetTransformTool();
    // A move needs at least one canvas pixel on an axis; other transforms need a matrix that
    // changes something. Otherwise no undo step is made and no question is asked.
    const bool something = (state == TransformTranslation && (std::fabs(offset.x) >= 1 || std::fabs(offset.y) >= 1)) ||
                           (state != TransformTranslation && anyLive);
    if (!something) {
        finish();
        return;
    }
    if (ask) {
        QSettings settings;
        // Once the box has been ticked, later transforms are applied without asking.
        if (!settings.value("UI/DontShowDialog/transformApplyWarning", false).toBool()) {
            QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("Apply Current Transform?\n"));
            QCheckBox* check = new QCheckBox(QStringLiteral("Do not show this warning again (Always Apply)."));
            box.setCheckBox(check);
            box.addButton(QStringLiteral("Don't Apply"), QMessageBox::NoRole);
            QPushButton* apply = box.addButton(QStringLiteral("Apply"), QMessageBox::YesRole);
            box.setDefaultButton(apply);
            box.exec();
            // The tick is stored whichever button was pressed, and read while the message box
            // still exists.
            settings.setValue("UI/DontShowDialog/transformApplyWarning", check->isChecked());
            // Closing the box by other means than the Apply button counts as refusing, so the
            // transform is dropped.
            if (box.clickedButton() != apply) {
                finish();
                return;
            }
        }
    }
    Workspace* w = ws();
    CanvasToolsSettings* t = tools();
    if (active && active->canvasLoaded() && w) {
        std::shared_ptr<Command> command;
        // A pure move has its own command, which takes an offset and needs no matrix. The other
        // states pass one matrix per panel.
        if (state == TransformTranslation)
            command = std::make_shared<TranslateLayersCommand>(panels, layers, offset, false);
        else
            command = std::make_shared<TransformLayersCommand>(panels, layers, matrices);
        Canvas* canvas = active->canvas();
        std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
        // The deselection is joined with the transform into one command, so a single undo brings
        // back both the pixels and the selection.
        if (t && t->transformOnCompleteClearSelectionMask() &&
            (canvas->selectionMode() == CanvasSelectionMode(1) ||
             (canvas->selectionMode() == CanvasSelectionMode::QuickMask && mask && !mask->boundingBox().isEmpty()))) {
            std::string label;
            // The call writes the label into its argument; the combined step is then named after
            // the transform, with the deselection added.
            command->label(label);
            std::deque<std::shared_ptr<Command>> children = {
                command, std::make_shared<DeselectSelectionCommand>(active->uuid())};
            command = std::make_shared<CompoundCommand>(children, label + " & Deselect", false);
        }
        w->execAndAddUndoPoint(command, "");
    }
    // Runs after the command, with the transform state already reset, so the tool that takes over
    // does not inherit a pending transform.
    if (t && t->transformOnCompleteSwitchToPreviousTool()) {
        t->setCurrentTool(t->previousTool());
        if (app)
            app->updateUI_toolsChanged();
    }
    finish();
}

void QCanvasGLWidget::cancelTransformTool() {
    logStream() << "QCanvasGLWidget::cancelTransformTool \n";
    // Cancel applies the pending transform as well; the difference is that it does not ask.
    completeTransformTool(false);
}

// ---- Transform preview ------------------------------------------------------------

void QCanvasGLWidget::allocateTempTransformLayers(const std::shared_ptr<Panel>& panel) {
    // Prepares one preview copy for each layer that the tools act on. While these copies are
    // registered, the preview can be rebuilt at each pointer move without touching the real
    // layers.
    Project* p = project();
    CanvasToolsSettings* t = tools();
    if (!p || !panel || !t)
        return;
    Canvas* canvas = panel->canvas(true);
    if (!canvas)
        return;
    // This one is a copy of the map and the next one a reference to the map itself. The copy keeps
    // the old preview layers alive while the map is cleared and refilled.
    PanelLayerMap previous = p->getTempReplaceLayers(panel->uuid(), true);
    PanelLayerMap& map = p->getTempReplaceLayers(panel->uuid(), true);
    map.clear();
    std::vector<std::shared_ptr<Layer>> found;
    toolLayers(canvas, found);
    for (const std::shared_ptr<Layer>& l : found) {
        if (!l || !l->worldVisible() || !l->worldEditable() || l->opacity() <= 0.0f)
            continue;
        // Existing copies are reused, which saves copying the layer at each move and keeps the
        // tile list needed to refresh what the last preview covered. Layers that are no longer
        // targets simply drop out.
        if (auto it = previous.find(l->uuid()); it != previous.end() && it->second) {
            map[l->uuid()] = it->second;
            continue;
        }
        logStream() << "Allocate Temp Layer " << l->label() << "\n";
        // Stored under the uuid of the source, which is how updateTransformPreview finds the
        // original again.
        map[l->uuid()] = CanvasCommandSteps::copyLayer(*l);
    }
}

// Refreshes the preview on the active panels, or on the single active panel when that list is
// empty.
void QCanvasGLWidget::updateTransformPreview() {
    std::deque<std::shared_ptr<Panel>> panels;
    activePanels(panels, true);
    if (panels.empty())
        if (std::shared_ptr<Panel> a = activePanel())
            panels.push_back(a);
    for (const std::shared_ptr<Panel>& panel : panels) {
        if (!panel)
            continue;
        G3D::Matrix2D& m = m_transformMatrices[panel->uuid()];
        // Both the offset and the matrix are passed on; in the translation mode only the offset is
        // used for the pixels.
        updateTransformPreview(panel, m_translateOffset, m);
    }
}

void QCanvasGLWidget::updateTransformPreview(const std::shared_ptr<Panel>& panel, const G3D::Vector2& offset,
                                             const G3D::Matrix2D& matrix) {
    Project* p = project();
    CanvasToolsSettings* t = tools();
    Canvas* canvas = panel ? panel->canvas(true) : nullptr;
    if (!p || !t || !canvas)
        return;
    // For a clone the original stays visible in the preview, so the flag is passed on to the
    // translated copy.
    const bool clone =
        t->currentTool() == CanvasToolTranslate && (t->moveMode() == CanvasToolMoveClone || altHeld());
    allocateTempTransformLayers(panel);
    std::shared_ptr<GenerateGLCanvasTileTextures> generator;
    // A split view keeps one tile generator per canvas, otherwise there is a shared one. Without a
    // generator the preview layers are still filled, only no tiles are queued.
    if (WorkspaceGL* h = hub()) {
        if (CanvasSplitGrid::isSplit(m_layoutMode)) {
            auto g = h->generateSplitGLCanvasTileTextures().find(canvas->uuid());
            if (g != h->generateSplitGLCanvasTileTextures().end())
                generator = g->second;
        } else {
            generator = h->generateGLCanvasTileTextures();
        }
    }
    // A running move takes precedence over the state of the transform tool, which can still be
    // none when the move tool is in use.
    const int mode = m_translateActive ? TransformTranslation : m_transformToolState;
    for (auto& [uuid, replacement] : p->getTempReplaceLayers(panel->uuid(), true)) {
        std::shared_ptr<Layer> source = canvas->getLayer(uuid);
        if (!source || !replacement)
            continue;
        // The tiles that are on screen now: those of the last preview, or of the source if the
        // preview copy is still empty. Those that the new result does not cover must be refreshed
        // as well, or the old picture would remain there.
        std::unordered_set<int> before;
        for (const auto& [key, tile] : (replacement->tiles().empty() ? source->tiles() : replacement->tiles()))
            if (tile)
                before.insert(key);
        std::shared_ptr<Layer> mask =
            canvas->selectionMode() == CanvasSelectionMode::QuickMask ? canvas->getQuickMaskLayer() : nullptr;
        const std::shared_ptr<LayerText>& text = source->layerText();
        // A group has no pixels of its own to transform; its children were collected as separate
        // entries.
        if (source->type() == LayerType::Group)
            continue;
        if (source->type() == LayerType::Text && text && mode != TransformTranslation) {
            // Text is laid out again at its new placement rather than resampled.
            if (!m_textDrawer)
                m_textDrawer = std::make_unique<DrawSkiaCanvasLayerText>();
            // The source's text borrows the new placement for the layout and gets its own back
            // afterwards, also when no paragraphs could be made. Without that, each preview would
            // be added to the last.
            const G3D::Matrix2D own = text->transform();
            text->setTransform(matrix * own);
            text->setNeedsRedraw(true);
            if (auto paragraphs = m_textDrawer->generateParagraphs(text, -1, -1)) {
                if (generator)
                    generator->addToQueue(replacement);
                m_textDrawer->rasterizeToLayer(text, paragraphs, replacement);
                if (generator)
                    generator->addToQueue(replacement);
            }
            text->setTransform(own);
            continue;
        }
        // One worker per layer; the GUI thread drains the record's keys under
        // its mutex while the worker runs, and reads the running flag under
        // the same mutex, so no key is lost between the last drain and the
        // end of the task.
        Layer::TransformUpdatedTiles record;
        {
            std::lock_guard<std::mutex> lock(record.mutex);
            // Set before the worker starts, otherwise the loop below could find the flag unset and
            // stop before any tile was reported.
            record.running = true;
        }
        std::shared_ptr<Layer> target = replacement;
        // The layers are captured as shared pointers, but the record by reference. It lives in
        // this loop body, so the task has to be finished before the body ends.
        auto task = std::async(std::launch::async, [&record, mode, source, target, mask, offset, matrix, clone] {
            switch (mode) {
            case TransformTranslation:
                source->translateCopy(target, record, offset, mask, clone, false);
                break;
            case TransformAffine:
                source->transformCopy(target, record, matrix, mask, Layer::TransformFilterNearest, true, false);
                break;
            case TransformDistortion:
                source->transformCopy(target, record, matrix, mask, Layer::TransformFilterNearest, false, false);
                break;
            default: {
                // No copy function runs in this case, so the flag has to be cleared here. The loop
                // below would otherwise wait without end.
                std::lock_guard<std::mutex> lock(record.mutex);
                record.running = false;
                break;
            }
            }
        });
        std::unordered_set<int> seen;
        for (;;) {
            std::deque<int> keys;
            bool running;
            {
                std::lock_guard<std::mutex> lock(record.mutex);
                // Swapping takes the whole list in one short lock, and the worker can go on
                // reporting while the keys are being queued.
                keys.swap(record.tileKeys);
                running = record.running;
            }
            for (int key : keys) {
                if (generator)
                    generator->addToQueue(key);
                seen.insert(key);
            }
            if (!running && keys.empty()) {
                // A last look: keys reported together with the end.
                std::lock_guard<std::mutex> lock(record.mutex);
                // Keys may have arrived between the swap and this point. If so, the loop takes one
                // more turn to fetch them.
                if (record.tileKeys.empty())
                    break;
                continue;
            }
            // Nothing has arrived yet, so the worker gets the processor in place of an idle spin.
            if (keys.empty())
                std::this_thread::yield();
        }
        task.get();
        // The masked part changes with the preview, so the mask's picture has to be built again
        // too.
        if (mask)
            setCanvasMaskNeedsRebuild(panel->uuid());
        // Queues what the new result no longer covers. With tiles 4 and 5 before and 5 and 6
        // written now, the loop above has queued 5 and 6, and this one adds 4.
        for (int key : before)
            if (!seen.count(key) && generator)
                generator->addToQueue(key);
    }
    requestFrame();
}

// ---- Tool overlays ---------------------------------------------------------------

void QCanvasGLWidget::paintLayerBoundaryTransformOverlay(CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel,
                                                         const std::shared_ptr<Layer>& layer,
                                                         const G3D::Vector2& offset, const G3D::Matrix2D& matrix) {
    CanvasToolsSettings* t = tools();
    G3D::Core::RenderDevice* device = renderDevice();
    if (!t || !device || !panel || !panel->canvasLoaded() || !layer || !layer->worldVisible())
        return;
    const CanvasToolMode tool = t->currentTool();
    // The move tool shows the frame only if the boundaries are switched on, while transform and
    // distort need it for their handles.
    if (!((tool == CanvasToolTranslate && t->showBoundaries()) || tool == CanvasToolTransform ||
          tool == CanvasToolDistort))
        return;
    const Canvas* canvas = panel->canvas();
    G3D::Rect2D box;
    getCurrentBoundingBox(canvas, box);
    if (box.isEmpty())
        return;
    // The offset is added before the matrix is applied. Callers therefore pass a pending move or a
    // matrix that already contains it, not the same distance in both.
    box = G3D::Rect2D::xyxy(box.x0() + offset.x, box.y0() + offset.y, box.x1() + offset.x, box.y1() + offset.y);
    const unsigned cw = unsigned(canvas->width()), ch = unsigned(canvas->height());
    auto onScreen = [&](float x, float y) {
        G3D::Vector2 p = matrix * G3D::Vector2(x, y);
        settings.canvasSpaceToViewportSpace(cw, ch, p);
        return p;
    };
    // The first corner is repeated at the end to close the frame.
    const G3D::Vector2 outline[5] = {onScreen(box.x0(), box.y0()), onScreen(box.x0(), box.y1()),
                                     onScreen(box.x1(), box.y1()), onScreen(box.x1(), box.y0()),
                                     onScreen(box.x0(), box.y0())};
    G3D::Array<G3D::Vector2> points;
    G3D::Array<float> lengths;
    float run = 0.0f;
    // Each point carries the distance run so far, which lets the dashes continue round the
    // corners. A frame 100 wide and 50 high gives 0, 50, 150, 200 and 300. The lengths use the
    // exact points; only the drawn ones are rounded down.
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            run += (outline[i] - outline[i - 1]).length();
        lengths.append(run);
        points.append(G3D::Vector2(std::floor(outline[i].x), std::floor(outline[i].y)));
    }
    QOpenGLFunctions_3_3_Core* gl = device->gl();
    const bool doublePixel = QBaseGLWidget::pixelRatio() > 1.5f;
    // The dashes replace the pixels below them without mixing. The usual alpha blending is set
    // again straight after, because the translucent handles need it.
    if (gl)
        gl->glBlendFunc(GL_ONE, GL_ZERO);
    m_toolsOverlay->drawDashedLines(device, points, lengths, doublePixel);
    if (gl)
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The move tool has no handles to grab, so the frame is all it needs.
    if (tool == CanvasToolTranslate)
        return;
    Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    const float s = QBaseGLWidget::pixelRatio() * (prefs && prefs->canvas() ? prefs->canvas()->toolHandleScale() : 1.0f);
    auto handle = [&](const G3D::Vector2& p) {
        // Squares of 10 units about the point: 20 pixels wide at a display ratio of 2 and handle
        // scale 1.
        const G3D::Rect2D r = G3D::Rect2D::xyxy(std::floor(p.x - 5 * s), std::floor(p.y - 5 * s),
                                                std::floor(p.x + 5 * s), std::floor(p.y + 5 * s));
        rectDrawer()->drawFill(device, r, 0.0f, G3D::Color4(1, 1, 1, 0.7f), nullptr);
        rectDrawer()->drawPoly(device, r, 0.0f, G3D::Color4(0, 0, 0, 1), 1.0f, true);
    };
    const G3D::Vector2 c00 = onScreen(box.x0(), box.y0()), c10 = onScreen(box.x1(), box.y0()),
                       c11 = onScreen(box.x1(), box.y1()), c01 = onScreen(box.x0(), box.y1());
    // Text cannot be distorted by its corners, so those handles are not shown; distortPressEvent
    // skips the same ones.
    if (!(tool == CanvasToolDistort && layer->type() == LayerType::Text))
        for (const G3D::Vector2& c : {c00, c10, c11, c01})
            handle(c);
    // Halfway between the corners on screen, which is where distortPressEvent looks for them.
    for (const G3D::Vector2& e : {(c00 + c10) * 0.5f, (c01 + c11) * 0.5f, (c00 + c01) * 0.5f, (c10 + c11) * 0.5f})
        handle(e);
}

void QCanvasGLWidget::paintSelectionToolMarchingAntsOverlay(CanvasGLSettings& settings) {
    CanvasToolsSettings* t = tools();
    G3D::Core::RenderDevice* device = renderDevice();
    if (!t || !device)
        return;
    G3D::Array<G3D::Vector2> points;
    // The rectangle is outlined only while the button is down, and not when the drag is moving an
    // existing selection.
    if (t->currentTool() == CanvasToolSelectRectangle && input()->mouseLeft() && !m_maskTranslationActive) {
        const G3D::Vector2 a = input()->pressMousePos(), b = input()->curentMousePos();
        points.append(G3D::Vector2(std::floor(a.x), std::floor(a.y)));
        points.append(G3D::Vector2(std::floor(b.x), std::floor(a.y)));
        points.append(G3D::Vector2(std::floor(b.x), std::floor(b.y)));
        points.append(G3D::Vector2(std::floor(a.x), std::floor(b.y)));
    } else if (t->currentTool() == CanvasToolSelectLasso) {
        for (const G3D::Vector2& p : m_lassoPoints)
            points.append(p);
    }
    // A single point gives no line, and an empty list would have no first point to close with.
    if (points.size() < 2)
        return;
    const G3D::Vector2 viewOffset(float(settings.viewOffsetX()), float(settings.viewOffsetY()));
    // The pointer positions include the view's offset, which is taken out here before drawing.
    for (G3D::Vector2& p : points)
        p = p - viewOffset;
    // Closes the outline. For a lasso in progress this shows the line that would join its last
    // point to the first.
    points.append(points[0]);
    G3D::Array<float> lengths;
    // The dashes run along the outline and shift with the ants timer.
    float run = m_antsPhase;
    for (int i = 0; i < points.size(); ++i) {
        if (i > 0)
            run += (points[i] - points[i - 1]).length();
        lengths.append(run);
    }
    m_toolsOverlay->drawDashedLines(device, points, lengths, QBaseGLWidget::pixelRatio() > 1.5f);
}
