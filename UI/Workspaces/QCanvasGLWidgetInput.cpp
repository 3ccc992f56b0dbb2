// QCanvasGLWidget: pointer, wheel, key and drop input, and brush strokes.

#include "UI/Workspaces/QCanvasGLWidget.h"

#include "App/App/Application.h"
#include "Base/Image.h"
#include "Base/PsdFile.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/Tools/CanvasBrushInterpolation.h"
#include "Base/FileSystem.h"
#include "Commands-Qt/LassoSelectionCommand.h"
#include "Commands/Canvas/ApplyBrushStrokeCommand.h"
#include "Commands/Command.h"
#include "Commands/Tools/CanvasBrushTool.h"
#include "Commands/Tools/CanvasFillTool.h"
#include "Commands/Tools/CanvasGradientTool.h"
#include "Commands/Tools/CanvasTextTool.h"
#include "Commands/Canvas/FillLayerCommands.h"
#include "Commands/Canvas/LayerImportCommands.h"
#include "Commands/Canvas/SelectionMaskCommands.h"
#include "Core/AssetEntry.h"
#include "Core/BrushPreset.h"
#include "Core/BrushRendering.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Base/StringUtils.h"
#include "UI/AssetLibraryScan.h"
#include "UI/Dialogs/QRenamePanelDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/DrawGLCanvasInfoOverlays.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include <QDrag>
#include <QDropEvent>
#include <QGestureEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QFileInfo>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

namespace {

// Turns window events into changes of the view, of the current tool's state and of panel layers.
// Handlers for the split grid first point the shared view settings at one grid cell, so that
// viewport-to-canvas conversions answer for that panel, and the main press, move and release paths
// put the full view back at the end. A brush stroke gathers dabs in a per-panel overlay layer
// during press and move, and the release records the undo step, merges the overlay into the layer
// or the quick mask and then clears it. Dropped files and library assets are checked, counted
// against the layer limit and run as one undoable import. Most paths end by asking for a frame
// rather than drawing at once.
const char* const kAssetImageMime = "application/x-quarvel-asset-image";
const char* const kAssetLayeredImageMime = "application/x-quarvel-asset-layeredimage";

// Halves away from zero.
int nearest(double v) {
    return int(std::round(v));
}

// The import command for one image file (layered: one layer per layer of the file).
std::shared_ptr<Command> imageFileCommand(const std::string& panelUuid, const std::string& path, bool layered, int x,
                                          int y) {
    if (layered)
        return std::make_shared<NewLayersFromLayeredImageFileCommand>(panelUuid, path, true, false, x, y, true, true);
    return std::make_shared<NewLayerFromImageFileCommand>(panelUuid, path, true, false, x, y);
}

} // namespace

// ---- Helpers -------------------------------------------------------------------

float QCanvasGLWidget::clampWheelZoom(float zoom) {
    // Holds a zoom within 0.04 to 16. The zoom tool relies on the lower bound as well: a drag of
    // more than 1000 pixels to the left computes a zoom below zero, which becomes 0.04 here.
    zoom = std::min(zoom, 16.0f);
    return zoom <= 0.04f ? 0.04f : zoom;
}

// Tells whether a stroke merged into the quick mask goes behind what the mask already holds.
// Without a preset the answer is false, so the stroke goes on top.
bool QCanvasGLWidget::quickMaskCompositeBehind(const std::shared_ptr<BrushPreset>& paintPreset) {
    return paintPreset ? paintPreset->behind() : false;
}

// Decides whether a press or a move may lay dabs: the current layer must be a bitmap whose world
// visibility and world editability both hold. When layerOut is given it receives the current layer
// even if the answer is false, and null when there is no canvas, so a caller has to test the
// result and not the pointer.
bool QCanvasGLWidget::currentLayerPaintable(std::shared_ptr<Layer>* layerOut) const {
    Canvas* canvas = workspaceCanvas();
    std::shared_ptr<Layer> layer = canvas ? canvas->getCurrentLayer() : nullptr;
    if (layerOut)
        *layerOut = layer;
    return layer && layer->worldVisible() && layer->worldEditable() && layer->type() == LayerType::Bitmap;
}

// Aims the shared view settings at one cell of the split grid. With cells of 400 by 300, column 2
// of row 1 gives the offset (800, 300) and a view size of 400 by 300. Conversions between viewport
// and canvas then answer for that cell until restoreView runs, so a caller that goes on to other
// work has to restore. With fit the zoom is also fitted to the panel shown in that cell.
void QCanvasGLWidget::pointViewAtCell(int column, int row, bool fit) {
    CanvasGLSettings* s = viewSettings();
    if (!s)
        return;
    const CanvasSplitGrid::Geometry g = CanvasSplitGrid::geometry(m_layoutMode, m_viewWidth, m_viewHeight);
    s->setViewOffsetX(column * g.cellWidth);
    s->setViewOffsetY(row * g.cellHeight);
    s->setWidth(g.cellWidth);
    s->setHeight(g.cellHeight);
    s->setViewSizeX(m_viewWidth);
    s->setViewSizeY(m_viewHeight);
    if (!fit)
        return;
    Project* p = project();
    // Cells are numbered row by row from the first visible panel: with a first panel of 4 and
    // three columns, row 1 and column 2 give 4 + 3 + 2 = 9. mousePressEvent computes its index the
    // same way, and the two must stay in step or the view would be fitted to another panel than
    // the one pressed.
    const int index =
        CanvasSplitGrid::firstPanel(m_splitOffset, p ? int(p->panels().size()) : 0) + row * g.columns + column;
    std::shared_ptr<Panel> panel = p ? p->panel(size_t(index)) : nullptr;
    if (!panel)
        return;
    // A panel whose canvas is not loaded still has a stored size, so the fit works before loading.
    // The lower bound of 0 matters because of the unsigned cast, which would turn -1 into a huge
    // width.
    const int w = panel->canvasLoaded() ? panel->canvas()->width() : panel->canvasWidth();
    const int h = panel->canvasLoaded() ? panel->canvas()->height() : panel->canvasHeight();
    s->updateFitView(unsigned(std::max(w, 0)), unsigned(std::max(h, 0)));
}

// Undoes the offset and size that pointViewAtCell set, so that the settings cover the whole view
// again. Zoom, pan and fit are left alone: a fit made for a cell outlives this call.
void QCanvasGLWidget::restoreView() {
    CanvasGLSettings* s = viewSettings();
    if (!s)
        return;
    s->setViewOffsetX(0);
    s->setViewOffsetY(0);
    s->setWidth(m_viewWidth);
    s->setHeight(m_viewHeight);
}

// ---- Wheel -----------------------------------------------------------------------

namespace {
// The zoom factor of one angle unit of the wheel scrolled down (a notch is 120).
constexpr double kWheelZoomPerAngleUnit = 0.999;
} // namespace

// Scrolls, pans or zooms according to the preferences. The split and the single layout have
// separate modes: 1 zooms, 2 pans, and in the split layout 3 steps through the panels. A single
// view with mode 0 ignores the wheel. Without preferences a single view zooms and a split one
// steps.
void QCanvasGLWidget::wheelEvent(QWheelEvent* event) {
    const CanvasPreferences* prefs = appCanvasPreferences();
    CanvasGLSettings* s = viewSettings();
    const bool single = !CanvasSplitGrid::isSplit(m_layoutMode);
    const int singleMode = prefs ? int(prefs->singleScrollWheelMode()) : 1;
    const int splitMode = prefs ? int(prefs->splitScrollWheelMode()) : 3;
    if (!s || (single && singleMode == 0))
        return;
    // The wheel is ignored while a button is held, since a drag in progress measures from the pan
    // or zoom it stored at the press.
    if (input()->mouseAnyButton())
        return;
    const QPoint at(nearest(event->position().x()), nearest(event->position().y()));
    if (!QRect(QPoint(0, 0), geometry().size()).contains(at))
        return;
    const int mode = single ? singleMode : splitMode;
    const float zoom = s->zoom();
    const QPoint pixel = event->pixelDelta(), angle = event->angleDelta();
    int dy = 0;
    bool zoomed = false, moved = false;
    float newZoom = zoom;
    // The canvas point under the pointer stays under it through a zoom.
    const float r = QBaseGLWidget::pixelRatio();
    // Qt reports the position in logical pixels while the view settings work in device pixels,
    // hence the factor. At a ratio of 2 the position (100, 50) becomes (200, 100).
    G3D::Vector2 pointer(float(event->position().x()) * r, float(event->position().y()) * r);
    Canvas* canvas = workspaceCanvas();
    // Without a canvas a size of 1 by 1 stands in, so the conversions below still have something
    // to work with.
    const unsigned cw = canvas ? unsigned(canvas->width()) : 1u, ch = canvas ? unsigned(canvas->height()) : 1u;
    G3D::Vector2 anchor = pointer;
    // The anchor has to be taken before the zoom changes. The same pointer is converted again
    // after the change, and the difference between the two is what the pan must make up.
    s->viewportSpaceToCanvasSpace(cw, ch, anchor);
    // Devices that report pixel deltas, such as many touchpads, are handled in pixels. The others
    // give angles in eighths of a degree and go through the branch below.
    if (pixel.x() != 0 || pixel.y() != 0) {
        if (mode == 2) {
            s->setFitView(false);
            // Dividing by the zoom turns screen pixels into canvas units: a scroll of 30 pixels at
            // zoom 2 moves the pan by 15.
            s->setPan(s->pan() + G3D::Vector2(float(pixel.x()), float(pixel.y())) * (1.0f / zoom));
            moved = true;
        } else if (mode == 1) {
            s->setFitView(false);
            // The change is proportional to the present zoom, 0.1% for each pixel: 50 pixels take
            // a zoom of 2 to 2.1.
            newZoom = zoom + float(pixel.y()) * zoom * 0.001f;
            zoomed = true;
        }
    } else {
        // Eighths of a degree become whole degrees with the sign turned round: an angle of 120
        // gives -15. An angle smaller than 4 units rounds to 0, and if both axes do, the event
        // neither pans nor zooms.
        const int dx = nearest(-angle.x() / 8.0);
        dy = nearest(-angle.y() / 8.0);
        if (dx != 0 || dy != 0) {
            // Fifteen degrees make one notch, so -15 becomes -1. A turn of less than 7.5 degrees
            // rounds to 0 notches and pans by nothing, though it still zooms in mode 1, which uses
            // the raw angle.
            const int sx = nearest(dx / 15.0), sy = nearest(dy / 15.0);
            if (mode == 2) {
                s->setFitView(false);
                s->setPan(s->pan() + G3D::Vector2(float(sx), float(sy)) * (1.0f / zoom));
                moved = true;
            } else if (mode == 1) {
                s->setFitView(false);
                // 0.1% per angle unit, not per notch: a notch of 120 units
                // zooms about 11%, wheel-up zooming in, and a notch up then
                // down comes back to the same zoom.
                newZoom = zoom * float(std::pow(kWheelZoomPerAngleUnit, -double(angle.y())));
                zoomed = true;
            }
        }
    }
    if (zoomed) {
        s->setZoom(clampWheelZoom(newZoom), true);
        // Pan so that the anchor maps back to the pointer.
        G3D::Vector2 after = pointer;
        s->viewportSpaceToCanvasSpace(cw, ch, after);
        // The conversion is repeated with the new zoom already set. If the pointer was over canvas
        // x 100 and is now over x 90, the pan grows by 10. Doing this before setZoom would give a
        // difference of zero and the picture would slide away from the pointer.
        s->setPan(s->pan() + (anchor - after));
        setCanvasMaskNeedsRebuild(std::string());
    }
    if (zoomed || moved)
        refreshRenderer();
    if (!single && splitMode == 3) {
        int t = 0;
        if (pixel.y() != 0)
            t = pixel.y();
        else if (pixel.x() == 0)
            t = dy;
        Project* p = project();
        if (t != 0 && p) {
            logStream() << "scrollY " << t << "\n";
            // The grid moves by one panel per event, however large the delta is. The clamp keeps
            // the offset on an existing panel, and with no panels at all the upper bound of -1 is
            // raised to 0.
            int index = m_splitOffset + (t > 0 ? -1 : 1);
            index = std::max(0, std::min(index, int(p->panels().size()) - 1));
            setSplitPanelOffsetIdx(index);
            // The workspace loads the panels now in the grid and refreshes the views.
            if (workspace())
                workspace()->setPanel(workspace()->panel(), false, true, true, false);
            else
                updateLayoutVisiblePanels(index);
            event->accept();
            return;
        }
    }
    requestFrame();
    if (ws())
        ws()->updateViewportUI();
    CanvasToolsSettings* tl = tools();
    // The brush cursor is set again after a zoom because its size on the screen depends on the
    // zoom.
    if (zoomed && tl && (tl->currentTool() == CanvasToolPaint || tl->currentTool() == CanvasToolEraser) &&
        g_customApplication)
        g_customApplication->cursors().setBrushCursor();
    event->accept();
}

// ---- Press, move, release ------------------------------------------------------

void QCanvasGLWidget::mousePressEvent() {
    const G3D::Vector2 pos = input()->curentMousePos();
    logStream() << "QCanvasGLWidget::mousePressEvent\n";
    logStream() << "mousePressEvent " << geometry().width() << " " << pos.x << " " << m_viewWidth << "\n";
    if (pos.x >= float(m_viewWidth) || pos.y >= float(m_viewHeight))
        return;
    // Saving is held off while a button is down. mouseReleaseEvent starts the timer again, so the
    // two calls belong together.
    if (workspace())
        workspace()->pauseAutoSaveTimer();
    Project* p = project();
    if (CanvasSplitGrid::isSplit(m_layoutMode) && p) {
        const int n = int(p->panels().size());
        const CanvasSplitGrid::Geometry g = CanvasSplitGrid::geometry(m_layoutMode, m_viewWidth, m_viewHeight);
        int column = 0, row = 0;
        if (g.cellAt(int(pos.x), int(pos.y), column, row)) {
            // The index may go past the last panel: i equal to n is the plus cell, and a larger i
            // is an empty cell. Both leave the panel pointer null.
            const int i = CanvasSplitGrid::firstPanel(m_splitOffset, n) + row * g.columns + column;
            bool handled = false;
            std::shared_ptr<Panel> panel = i < n ? p->panel(size_t(i)) : nullptr;
            const std::vector<std::string> selected = p->selectedPanelsUuids();
            const bool isSelected =
                panel && std::find(selected.begin(), selected.end(), panel->uuid()) != selected.end();
            const CanvasSplitGrid::CellRect cell = g.viewRect(column, row);
            if (i == n) {
                // The plus cell after the last panel makes a new one there.
                auto* manager = dynamic_cast<QProjectPanelManager*>(
                    Application::current() ? Application::current()->projectPanelManager() : nullptr);
                if (manager && n > 0)
                    manager->newPanel(p->panel(size_t(n - 1)), PanelIncrementPanel, true, true, true);
                handled = true;
            }
            if (panel) {
                // A square of 17 logical pixels in the cell's top left corner works as the
                // selection mark. It is scaled by the pixel ratio because the pointer position is
                // in device pixels.
                const float mark = 17.0f * QBaseGLWidget::pixelRatio();
                if (pos.x - float(cell.x) < mark && pos.y - float(cell.y) < mark) {
                    std::vector<std::string> uuids = selected;
                    std::string current = p->currentPanelUuid();
                    // The mark toggles the panel in the selection. A panel that is the sole one
                    // selected is not taken out, so the selection never becomes empty this way,
                    // though the press still counts as handled. When the current panel is the one
                    // removed, the first remaining one becomes current: with A and B selected and
                    // B current, a press on B's mark leaves A selected and current.
                    if (!isSelected) {
                        uuids.push_back(panel->uuid());
                    } else if (uuids.size() >= 2) {
                        uuids.erase(std::find(uuids.begin(), uuids.end(), panel->uuid()));
                        if (current == panel->uuid())
                            current = uuids.front();
                    }
                    if (uuids != selected) {
                        // The last argument of selectPanels is true when at least one panel of the
                        // new selection has no loaded canvas yet. A uuid that no longer resolves
                        // to a panel does not affect the result.
                        bool allLoaded = true;
                        for (const std::string& u : uuids)
                            if (std::shared_ptr<Panel> sp = p->panel(u))
                                allLoaded = allLoaded && sp->canvasLoaded();
                        selectPanels(p, uuids, current, !allLoaded);
                    }
                    handled = true;
                }
                // The caption makes the panel the only selected and current one.
                if (!handled && infoOverlayHit(cell, pos)) {
                    selectPanels(p, {panel->uuid()}, panel->uuid(), !panel->canvasLoaded());
                    handled = true;
                }
            }
            // The cell is remembered so that the move and release handlers keep working in it,
            // even when the drag leaves the cell. -1 in either field means that no cell has been
            // pressed.
            m_pressedSplitColumn = column;
            m_pressedSplitRow = row;
            pointViewAtCell(column, row, i < n);
            if (i >= n || handled)
                return;
            // The tool's pending work is completed before the current panel changes, otherwise it
            // would be completed against the newly chosen panel. The change itself is not yet an
            // undo step: m_pressActive tells mouseReleaseEvent to record it.
            if (panel && (!isSelected || panel->uuid() != p->currentPanelUuid())) {
                if (ws())
                    ws()->completeTool(true);
                m_pressActive = true;
                p->setCurrentPanelUuid(panel->uuid(), false, !isSelected);
            }
        }
    }
    // With no panel or no loaded canvas there is nothing for a tool to act on, but the view may
    // already point at a cell and has to be put back.
    if (!activePanel() || !workspaceCanvas()) {
        restoreView();
        return;
    }
    CanvasToolsSettings* t = tools();
    CanvasGLSettings* s = viewSettings();
    const CanvasPreferences* prefs = appCanvasPreferences();
    const bool asMask = prefs && prefs->quickMaskShowAsMask();
    // Tools that are not listed, fill among them, do nothing at the press. Fill works on release,
    // and gradient on the move and the release.
    switch (t ? t->currentTool() : CanvasToolNone) {
    case CanvasToolPaint:
        // The stroke counts as active even when the layer cannot be painted on. Each later step
        // tests the layer again, and completeBrushTool clears both flags.
        m_strokeNotMoved = m_strokeActive = true;
        if (currentLayerPaintable()) {
            // The last stroke's delayed update is called off so that it does not fire in the
            // middle of this stroke. Its panels stay listed in m_previewUpdatePanels, and the end
            // of this stroke starts a new timer.
            if (m_brushUpdateDelayTimer) {
                logStream() << "-----  Cancel timer (Press) -----  " << m_brushUpdateDelayTimer->remainingTime()
                            << "\n";
                m_brushUpdateDelayTimer->stop();
                delete m_brushUpdateDelayTimer;
                m_brushUpdateDelayTimer = nullptr;
            }
            // Freeform strokes lay their first dab at the press, so a click without a move leaves
            // a mark. Lines, rectangles and circles depend on where the drag ends and are rendered
            // in completeBrushTool.
            if (t->paintBrushMode() == CanvasToolBrushFreeform) {
                if (s && s->showQuickMask()) {
                    // With the quick mask shown, the stroke is drawn in red, or in its complement
                    // when the mask is shown as a mask. The canvas switches to quick mask
                    // selection at once, so the mask is in force before the stroke is merged.
                    paintBrushEvaluation(asMask);
                    workspaceCanvas()->setSelectionMode(CanvasSelectionMode::QuickMask);
                } else if (m_stylusEraser) {
                    eraserBrushEvaluation(false);
                } else {
                    paintBrushEvaluation(false);
                }
            }
            requestFrame();
        }
        break;
    case CanvasToolEraser:
        m_strokeNotMoved = m_strokeActive = true;
        if (currentLayerPaintable()) {
            if (t->eraseBrushMode() == CanvasToolBrushFreeform) {
                if (s && s->showQuickMask()) {
                    eraserBrushEvaluation(asMask);
                    workspaceCanvas()->setSelectionMode(CanvasSelectionMode::QuickMask);
                } else {
                    eraserBrushEvaluation(false);
                }
            }
            requestFrame();
        }
        break;
    case CanvasToolHand:
        if (g_customApplication)
            g_customApplication->cursors().setHandCloseCursor();
        // The pan at the press is stored, and the move handler works from it and from the press
        // position. Rounding therefore does not build up over a long drag.
        if (s)
            m_handOffsetAtPress = s->pan();
        break;
    case CanvasToolZoom:
        if (s)
            m_zoomAtPress = s->zoom();
        break;
    case CanvasToolEyedropper:
        pickEyedropperColour();
        break;
    case CanvasToolSelectRectangle:
    case CanvasToolSelectLasso:
    case CanvasToolSelectMagicWand:
        selectionPressEvent();
        break;
    case CanvasToolTranslate:
        translatePressEvent();
        break;
    case CanvasToolTransform:
        transformPressEvent();
        break;
    case CanvasToolDistort:
        distortPressEvent();
        break;
    case CanvasToolText:
        // The text tool is made at the first press. The move, release and double click handlers
        // test the pointer for that reason.
        if (!m_textTool)
            m_textTool = std::make_unique<CanvasTextTool>();
        if (s)
            m_textTool->mousePressEvent(input(), *s, activePanel());
        requestFrame();
        break;
    default:
        break;
    }
    restoreView();
}

// Takes the colour under the pointer into the current tool. The pixel comes either from all
// visible layers together or from the current layer alone, and may be blended over the canvas
// background. When there is nothing to pick, because the layer is hidden or the spot is
// transparent with no blending asked for, the tool's colour stays as it was.
void QCanvasGLWidget::pickEyedropperColour() {
    Canvas* canvas = workspaceCanvas();
    CanvasGLSettings* s = viewSettings();
    CanvasToolsSettings* t = tools();
    Project* p = project();
    if (!canvas || !s || !t || !p)
        return;
    G3D::Vector2 at = input()->curentMousePos();
    s->viewportSpaceToCanvasSpace(unsigned(canvas->width()), unsigned(canvas->height()), at);
    const int x = int(at.x), y = int(at.y);
    uint8_t pixel[4] = {0, 0, 0, 0};
    bool present = false;
    // Stays 1 when all visible layers are read. The current layer's own world opacity is applied
    // when that layer is read alone, so that the blended colour allows for it.
    float layerOpacity = 1.0f;
    if (t->eyedropperAllVisibleLayers()) {
        canvas->getPixel(x, y, pixel);
        present = true;
    } else {
        std::shared_ptr<Layer> layer = canvas->getCurrentLayer();
        if (!layer || !layer->worldVisible())
            return;
        // A null result means that the layer holds no pixel there. It is treated like a fully
        // transparent one: the background is picked when blending is on, otherwise nothing.
        if (const uint8_t* q = layer->getPixel(x, y)) {
            std::copy(q, q + 4, pixel);
            present = true;
        }
        layerOpacity = layer->worldOpacity();
    }
    const G3D::Color3 bg = p->settings()->canvasBackgroundColor();
    const bool composite = t->eyedropperCompositeBackgroundColor();
    float rgb[3];
    if (present && pixel[3] > 0) {
        if (!composite) {
            for (int c = 0; c < 3; ++c)
                rgb[c] = float(pixel[c]);
        } else {
            // Pixel alpha and layer opacity multiply into one coverage. An opaque black pixel on a
            // layer of opacity 0.5 over a white background gives 255 * 1 * 0.5 + 0 * 0.5 = 127.5,
            // which is a mid grey of 0.5 after the division below.
            const float a = float(pixel[3]) / 255.0f * layerOpacity;
            const float b[3] = {bg.r, bg.g, bg.b};
            for (int c = 0; c < 3; ++c)
                rgb[c] = 255.0f * b[c] * (1.0f - a) + float(pixel[c]) * a;
        }
    } else if (composite) {
        rgb[0] = 255.0f * bg.r;
        rgb[1] = 255.0f * bg.g;
        rgb[2] = 255.0f * bg.b;
    } else {
        return;
    }
    t->setCurrentToolColorRGB(G3D::Color3(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f));
    if (Application* app = Application::current())
        app->updateUI_toolsChanged();
}

// Follows the pointer for the tool in use and works out entering and leaving from the position. In
// the split layout the view is pointed at the cell that was pressed, not the one now under the
// pointer, so a drag that crosses a cell border keeps its coordinates.
void QCanvasGLWidget::mouseMoveEvent() {
    const bool split = CanvasSplitGrid::isSplit(m_layoutMode);
    if (split && m_pressedSplitColumn != -1 && m_pressedSplitRow != -1)
        pointViewAtCell(m_pressedSplitColumn, m_pressedSplitRow, true);
    // Compared at the end of the method: if no frame was painted or asked for meanwhile, the
    // rulers ask for one.
    const uint64_t framesBefore = m_paintedFrames;
    CanvasToolsSettings* t = tools();
    const CanvasToolMode tool = t ? t->currentTool() : CanvasToolNone;
    // The interval is cleared first so that a brush's stabilisation does not stay in force after
    // another tool is chosen.
    setMinInterval(0);
    if (tool == CanvasToolPaint && t->paintBrush())
        setMinInterval(t->paintBrush()->stabilisation());
    else if (tool == CanvasToolEraser && t->eraseBrush())
        setMinInterval(t->eraseBrush()->stabilisation());

    const G3D::Vector2 pos = input()->curentMousePos();
    const bool inside =
        pos.x >= 0 && pos.y >= 0 && pos.x < float(std::max(width(), 0)) && pos.y < float(std::max(height(), 0));
    if (!m_mouseInside && inside) {
        m_mouseInside = true;
        logStream() << "QCanvasGLWidget::mouseMoveEvent  ENTER!\n";
        enterEvent();
    }
    if (m_mouseInside && !inside) {
        m_mouseInside = false;
        logStream() << "QCanvasGLWidget::mouseMoveEvent  LEAVE!\n";
        leaveEvent();
    }
    std::shared_ptr<Panel> panel = activePanel();
    CanvasGLSettings* s = viewSettings();
    const CanvasPreferences* prefs = appCanvasPreferences();
    const bool asMask = prefs && prefs->quickMaskShowAsMask();
    if (panel && panel->canvasLoaded() && s) {
        const ViewportInputBase& in = *input();
        switch (tool) {
        case CanvasToolZoom:
            if (in.mouseLeft()) {
                // A drag of 1000 pixels is worth a factor of one, measured from the zoom at the
                // press and not from the last move, so the steps do not compound. From a zoom of
                // 1, 250 pixels to the right give 1.25 and 250 to the left give 0.75.
                const float dt = std::fabs(pos.x - in.pressMousePos().x) / 1000.0f;
                const float zoom = clampWheelZoom(pos.x < in.pressMousePos().x ? m_zoomAtPress * (1.0f - dt)
                                                                               : m_zoomAtPress * (1.0f + dt));
                if (zoom != m_zoomAtPress) {
                    s->setZoom(zoom, true);
                    s->setFitView(false);
                    setCanvasMaskNeedsRebuild(panel->uuid());
                    refreshRenderer();
                    restoreView();
                    requestFrame();
                    if (ws())
                        ws()->updateViewportUI();
                }
            }
            break;
        case CanvasToolHand:
            if (in.mouseLeft()) {
                if (t->handMode() == CanvasToolHandPan) {
                    s->setFitView(false);
                    // The whole distance from the press is divided by the zoom, so the canvas
                    // keeps pace with the pointer: 100 pixels at zoom 2 change the pan by 50.
                    s->setPan(m_handOffsetAtPress - (pos - in.pressMousePos()) * (1.0f / s->zoom()));
                } else {
                    const G3D::Vector2 c(float(width()) * 0.5f, float(height()) * 0.5f);
                    // The turn is the difference between the pointer's direction from the view
                    // centre now and at the previous position. Unlike panning, rotation adds up
                    // from move to move, so it needs the previous position and not the press
                    // position.
                    const float a = (pos - c).angle() - (in.prevMousePos() - c).angle();
                    if (a != 0.0f) {
                        s->setRotation(s->rotation() + a);
                        const G3D::Vector2 o = s->pan();
                        // The pan is turned by the same angle as the view: a quarter turn takes a
                        // pan of (10, 0) to (0, 10).
                        s->setPan(
                            G3D::Vector2(std::cos(a) * o.x - std::sin(a) * o.y, std::sin(a) * o.x + std::cos(a) * o.y));
                    }
                }
                setCanvasMaskNeedsRebuild(panel->uuid());
                refreshRenderer();
                restoreView();
                requestFrame();
                if (ws())
                    ws()->updateViewportUI();
            }
            break;
        case CanvasToolPaint:
            if (currentLayerPaintable()) {
                // A shape is not stamped while it is dragged. The renderer is refreshed and a
                // frame is asked for, and the overlay layer gets its dabs at the release.
                if (t->paintBrushMode() != CanvasToolBrushFreeform) {
                    refreshRenderer();
                    restoreView();
                    requestFrame();
                } else if (!m_strokeActive) {
                    restoreView();
                    requestFrame();
                } else {
                    m_strokeNotMoved = false;
                    bool changed;
                    // The choice mirrors the one made at the press, so that all dabs of a stroke
                    // have the same colour and erase setting. Changing one place means changing
                    // the other.
                    if (s->showQuickMask() && asMask)
                        changed = paintBrushEvaluation(true);
                    else if (m_stylusEraser)
                        changed = eraserBrushEvaluation(false);
                    else
                        changed = paintBrushEvaluation(false);
                    // A frame is asked for when the dabs touched at least one tile. Moves too
                    // short for a new dab cost no redraw here.
                    if (changed) {
                        restoreView();
                        requestFrame();
                    }
                }
            }
            break;
        case CanvasToolEraser:
            if (currentLayerPaintable()) {
                if (t->eraseBrushMode() != CanvasToolBrushFreeform) {
                    refreshRenderer();
                } else if (m_strokeActive) {
                    m_strokeNotMoved = false;
                    eraserBrushEvaluation(s->showQuickMask() && asMask);
                }
                restoreView();
                requestFrame();
            }
            break;
        case CanvasToolSelectRectangle:
        case CanvasToolSelectLasso:
        case CanvasToolSelectMagicWand:
            selectionMoveEvent();
            break;
        case CanvasToolTranslate:
            translateMoveEvent(in.mouseLeft());
            break;
        case CanvasToolTransform:
            transformMoveEvent(in.mouseLeft());
            break;
        case CanvasToolDistort:
            distortMoveEvent(in.mouseLeft());
            break;
        case CanvasToolText:
            if (m_textTool && in.mouseLeft()) {
                m_textTool->mouseMoveEvent(input(), *s, panel);
                requestFrame();
            }
            break;
        case CanvasToolGradient:
            // The gradient's preview follows the drag; the tools hold no state.
            if (in.mouseLeft())
                CanvasGradientTool().mouseMoveEvent(input(), *s, panel);
            break;
        default:
            break;
        }
    }
    // The rulers' pointer marks follow the pointer: a frame already asked
    // for draws them.
    if (m_paintedFrames == framesBefore && !m_frameWanted && !split && prefs && prefs->showRulers())
        requestFrame();
    restoreView();
}

// Ends what the press began: the panel change becomes undoable, autosaving resumes and the tool
// finishes its work. The panel step comes first, so it lies before the tool's own step in the undo
// history.
void QCanvasGLWidget::mouseReleaseEvent() {
    Project* p = project();
    if (m_pressActive) {
        m_pressActive = false;
        // The panel the press made current becomes one undoable step.
        if (p) {
            if (QWorkspaceWidget* w = panelWorkspace())
                w->setPanelsUndoable(p->selectedPanelsUuids(), p->currentPanelUuid(), true, false, true, false);
            else if (Application::current())
                Application::current()->updateUI_panelChanged();
        }
    }
    if (workspace())
        workspace()->continueAutoSaveTimer();
    // While a button is held the pointer may leave the view with the tool's cursor still on. If
    // the release happens outside, the default cursor is put back here.
    if (!m_mouseInside && g_customApplication)
        g_customApplication->cursors().setDefaultCursor();
    if (CanvasSplitGrid::isSplit(m_layoutMode) && m_pressedSplitColumn != -1 && m_pressedSplitRow != -1)
        pointViewAtCell(m_pressedSplitColumn, m_pressedSplitRow, true);
    std::shared_ptr<Panel> panel = activePanel();
    CanvasToolsSettings* t = tools();
    if (panel && panel->canvasLoaded() && t) {
        switch (t->currentTool()) {
        case CanvasToolPaint:
        case CanvasToolEraser:
            completeBrushTool();
            break;
        case CanvasToolSelectRectangle:
        case CanvasToolSelectLasso:
        case CanvasToolSelectMagicWand:
            // The mask is marked for rebuilding before the selection code runs on the release.
            setCanvasMaskNeedsRebuild(panel->uuid());
            selectionReleaseEvent();
            break;
        case CanvasToolTranslate:
            translateReleaseEvent();
            break;
        case CanvasToolTransform:
            // The release position is applied as one last move, since no move event need have
            // arrived for it. The distort tool does the same and then shares the transform tool's
            // release.
            transformMoveEvent(true);
            transformReleaseEvent();
            break;
        case CanvasToolDistort:
            distortMoveEvent(true);
            transformReleaseEvent();
            break;
        case CanvasToolText:
            if (m_textTool && viewSettings()) {
                m_textTool->mouseReleaseEvent(input(), *viewSettings(), panel);
                requestFrame();
            }
            break;
        case CanvasToolFill:
            if (viewSettings()) {
                CanvasFillTool().mouseReleaseEvent(input(), *viewSettings(), panel);
                requestFrame();
            }
            break;
        case CanvasToolGradient:
            if (viewSettings()) {
                CanvasGradientTool().mouseReleaseEvent(input(), *viewSettings(), panel);
                requestFrame();
            }
            break;
        default:
            break;
        }
    }
    restoreView();
}

// Tests whether a point lies on a cell's caption. The overlay gives the caption's rectangle
// relative to a cell, so it is shifted by the cell's origin before the test. A caption without a
// size, or with an empty one, is never hit.
bool QCanvasGLWidget::infoOverlayHit(const CanvasSplitGrid::CellRect& cell, const G3D::Vector2& pos) const {
    G3D::Rect2D caption;
    if (!m_infoOverlays->getOverlaySize(caption) || caption.width() <= 0.0f || caption.height() <= 0.0f)
        return false;
    return (caption + G3D::Vector2(float(cell.x), float(cell.y))).contains(pos);
}

// Renames the panel when its caption is double clicked in the split layout, and otherwise lets the
// tool finish or begin something. The rename goes to the active panel, which the first press on
// the caption has made current.
void QCanvasGLWidget::mouseDoubleClickEvent() {
    Project* p = project();
    if (CanvasSplitGrid::isSplit(m_layoutMode) && p) {
        const G3D::Vector2 pos = input()->curentMousePos();
        const CanvasSplitGrid::Geometry g = CanvasSplitGrid::geometry(m_layoutMode, m_viewWidth, m_viewHeight);
        int column = 0, row = 0;
        std::shared_ptr<Panel> active = activePanel();
        if (g.cellAt(int(pos.x), int(pos.y), column, row) && active && infoOverlayHit(g.viewRect(column, row), pos)) {
            logStream() << "Panel Rename Title " << active->name() << "\n";
            auto* manager = dynamic_cast<QProjectPanelManager*>(
                Application::current() ? Application::current()->projectPanelManager() : nullptr);
            if (!manager)
                return;
            QRenamePanelDialog dialog(nullptr, QString::fromStdString(active->name()));
            QWorkspaceWidget* w = panelWorkspace();
            // The dialog goes through the workspace when there is one and runs by itself
            // otherwise. The name is taken over on acceptance and nothing changes on cancelling.
            if ((w ? w->runDialog(dialog) : dialog.exec()) == QDialog::Accepted) {
                QString name;
                dialog.panelName(name);
                manager->renamePanel(active->uuid(), name.toStdString(), false);
            }
            // The view is pointed at the cell again, because a dialog runs its own event loop in
            // which other handlers may have changed the view settings.
            pointViewAtCell(column, row, true);
        }
    }
    CanvasToolsSettings* t = tools();
    std::shared_ptr<Panel> panel = activePanel();
    if (panel && panel->canvasLoaded() && t) {
        switch (t->currentTool()) {
        case CanvasToolText:
            if (m_textTool && viewSettings()) {
                m_textTool->mouseDoubleClickEvent(input(), *viewSettings(), panel);
                requestFrame();
            }
            break;
        case CanvasToolSelectLasso:
            completeSelectionTool();
            break;
        case CanvasToolTransform:
        case CanvasToolDistort:
            completeTransformTool(false);
            break;
        default:
            // Qt sends a double click in place of the second press. Passing it on as a press lets
            // two quick clicks with a brush make two strokes instead of losing the second.
            mousePressEvent();
            break;
        }
    }
    restoreView();
}

// ---- Brush strokes -----------------------------------------------------------

void QCanvasGLWidget::allocateBrushInterpolation() {
    std::deque<std::shared_ptr<Panel>> panels;
    activePanels(panels, false);
    std::map<std::string, std::shared_ptr<CanvasBrushInterpolation>> kept;
    for (const std::shared_ptr<Panel>& panel : panels) {
        if (!panel)
            continue;
        auto it = m_brushInterpolations.find(panel->uuid());
        kept[panel->uuid()] =
            it != m_brushInterpolations.end() ? it->second : std::make_shared<CanvasBrushInterpolation>();
    }
    m_brushInterpolations.swap(kept);
}

// Evaluates the brush on each active panel, so one stroke can paint several selected panels. The
// interpolation states are allocated first because the per-panel version looks its state up and
// gives up when there is none. The loop does not stop at the first success: all panels need their
// dabs.
bool QCanvasGLWidget::brushEvaluation(std::shared_ptr<BrushPreset> preset, CanvasToolBrushMode mode, bool erase,
                                      const G3D::Color3& colour) {
    allocateBrushInterpolation();
    std::deque<std::shared_ptr<Panel>> panels;
    activePanels(panels, false);
    bool any = false;
    for (std::shared_ptr<Panel>& panel : panels)
        if (panel && brushEvaluation(panel, preset, mode, erase, colour))
            any = true;
    return any;
}

// Turns the pointer's input into dabs on one panel's overlay layer. The interpolation yields
// points spaced by the preset, the renderer stamps them, and the tiles it touched are queued for
// upload. The layer itself is not changed until completeBrushTool merges the overlay. The result
// is true when at least one tile was touched.
bool QCanvasGLWidget::brushEvaluation(std::shared_ptr<Panel>& panel, std::shared_ptr<BrushPreset> preset,
                                      CanvasToolBrushMode mode, bool erase, const G3D::Color3& colour) {
    Project* p = project();
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
    auto interpolation = panel ? m_brushInterpolations.find(panel->uuid()) : m_brushInterpolations.end();
    CanvasGLSettings* s = viewSettings();
    if (!p || !canvas || !preset || !s || interpolation == m_brushInterpolations.end())
        return false;
    const float step = CanvasBrushTool::dabSpacing(*preset);
    const ViewportInputBase& in = *input();
    std::vector<G3D::Vector2> points, tilts;
    std::vector<float> pressures;
    // The modifier state comes from the application object when there is one and from Qt
    // otherwise. It is passed to the three shape modes, while freeform ignores it.
    const bool shift = g_customApplication ? g_customApplication->shiftModifier()
                                           : bool(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    switch (mode) {
    case CanvasToolBrushFreeform:
        // A freeform sample counts while the left button is down. The shapes have no such test
        // because they are evaluated during the release.
        if (in.mouseLeft())
            interpolation->second->brushFreeformInterpolation(canvas, *s, in, points, pressures, tilts, true, true,
                                                              preset->smoothing(), step, in.curentMousePos(),
                                                              in.tabletPressure(), in.tabletTilt());
        break;
    case CanvasToolBrushLine:
        interpolation->second->brushLineInterpolation(canvas, *s, in, points, step, shift);
        break;
    case CanvasToolBrushRectangle:
        interpolation->second->brushRectangleInterpolation(canvas, *s, in, points, step, shift);
        break;
    case CanvasToolBrushCircle:
        interpolation->second->brushCircleInterpolation(canvas, *s, in, points, step, shift);
        break;
    default:
        break;
    }
    if (points.empty())
        return false;
    // A shape has no pen samples along it, and it is stamped after the
    // release, when the pen's pressure is 0: it is drawn at full pressure
    // with the pen upright, else a preset whose size or flow follows the
    // pressure would leave nothing.
    pressures.resize(points.size(), 1.0f);
    tilts.resize(points.size(), G3D::Vector2(0.0f, 0.0f));
    // Where dabs may land: the selection, or the layer's own pixels.
    std::shared_ptr<Layer> limit;
    if (canvas->selectionMode() == CanvasSelectionMode::QuickMask && !s->showQuickMask())
        limit = canvas->getQuickMaskLayer();
    // The renderer takes a single limiting layer. The current layer is looked up by its uuid for
    // this panel, since each panel of a stroke over several has its own.
    if (preset->lockTransparency()) {
        std::string layerUuid;
        currentLayer(panel->uuid(), layerUuid);
        limit = canvas->getLayer(layerUuid);
    }
    // The previous pointer position is passed in canvas coordinates, like the dab points, so it
    // goes through the same conversion with this canvas's size.
    G3D::Vector2 previous = in.prevMousePos();
    s->viewportSpaceToCanvasSpace(unsigned(canvas->width()), unsigned(canvas->height()), previous);
    std::shared_ptr<Layer>& overlay = p->getDrawOverlayLayer(panel->uuid(), true);
    std::unordered_set<int> keys;
    BrushRendering::brushRender(overlay, keys, points, pressures, tilts, previous, in.pressMouseDir(), limit, erase,
                                colour, G3D::Color3(0, 0, 0), preset, -1);
    // The preset's opacity is kept on the overlay. completeBrushTool reads it back from there for
    // the merge, so the preset need not be asked again at that time.
    overlay->setOpacity(preset->opacity());
    if (WorkspaceGL* h = hub()) {
        // The same tiles are queued for the main view and for this canvas's entry in the split
        // view, which may not exist. Both draw from textures of their own.
        if (h->generateGLCanvasTileTextures())
            h->generateGLCanvasTileTextures()->addToQueue(keys);
        auto split = h->generateSplitGLCanvasTileTextures().find(canvas->uuid());
        if (split != h->generateSplitGLCanvasTileTextures().end())
            split->second->addToQueue(keys);
    }
    // Keys gather over the whole stroke, because the merge at the end changes the same tiles again
    // and queues them a second time.
    m_changedTileKeys.insert(keys.begin(), keys.end());
    return !keys.empty();
}

// Paints with the current colour, or with red when the quick mask is shown. Inverting takes each
// channel from 1, so the red (1, 0, 0) becomes (0, 1, 1). Without a paint preset nothing is drawn
// and the result is false.
bool QCanvasGLWidget::paintBrushEvaluation(bool invert) {
    CanvasToolsSettings* t = tools();
    if (!t || !t->paintBrush())
        return false;
    G3D::Color3 colour = t->currentToolColorRGB();
    CanvasGLSettings* s = viewSettings();
    if (s && s->showQuickMask())
        colour = G3D::Color3(1, 0, 0);
    if (invert)
        colour = G3D::Color3(1.0f - colour.r, 1.0f - colour.g, 1.0f - colour.b);
    return brushEvaluation(t->paintBrush(), t->paintBrushMode(), false, colour);
}

// Lays dabs with the erase flag set, using the eraser's own preset and mode. The overlay colour is
// white, or black when inverted. Without an eraser preset nothing is drawn.
bool QCanvasGLWidget::eraserBrushEvaluation(bool invert) {
    CanvasToolsSettings* t = tools();
    if (!t || !t->eraseBrush())
        return false;
    return brushEvaluation(t->eraseBrush(), t->eraseBrushMode(), true,
                           invert ? G3D::Color3(0, 0, 0) : G3D::Color3(1, 1, 1));
}

// Paint and eraser strokes share one map of interpolation states, so this ends the running
// interpolation for both. Without it the next stroke would carry on from where the last one
// stopped.
void QCanvasGLWidget::paintBrushEvaluationReset() {
    for (auto& i : m_brushInterpolations)
        i.second->reset();
}

void QCanvasGLWidget::eraserBrushEvaluationReset() {
    for (auto& i : m_brushInterpolations)
        i.second->reset();
}

// Finishes a stroke in a fixed order: render a shape, record the undo step, merge each overlay
// into its target, clear the overlays and start the delayed update. The overlays hold the stroke
// through all of this and must not be cleared earlier. A second call, or one without an active
// stroke, returns at once.
void QCanvasGLWidget::completeBrushTool() {
    CanvasToolsSettings* t = tools();
    Project* p = project();
    if (!m_strokeActive || !t)
        return;
    const CanvasToolMode tool = t->currentTool();
    if (tool != CanvasToolPaint && tool != CanvasToolEraser)
        return;
    m_strokeNotMoved = m_strokeActive = false;
    std::deque<std::shared_ptr<Panel>> panels;
    activePanels(panels, false);
    CanvasGLSettings* s = viewSettings();
    const CanvasPreferences* prefs = appCanvasPreferences();
    const bool quickMask = s && s->showQuickMask();
    const bool asMask = prefs && prefs->quickMaskShowAsMask();

    // Shape strokes are rendered once, now.
    if (!panels.empty() && panels.front()) {
        std::string layerUuid;
        currentLayer(panels.front()->uuid(), layerUuid);
        Canvas* canvas = panels.front()->canvasLoaded() ? panels.front()->canvas() : nullptr;
        std::shared_ptr<Layer> layer = canvas ? canvas->getLayer(layerUuid) : nullptr;
        // Shape rendering is decided by the first active panel's layer. The per-panel loop below
        // then tests each panel's own layer before it becomes a target.
        if (layer && layer->worldVisible() && layer->worldEditable()) {
            if (tool == CanvasToolPaint && t->paintBrushMode() != CanvasToolBrushFreeform) {
                if ((quickMask && asMask) || m_stylusEraser)
                    eraserBrushEvaluation(false);
                else
                    paintBrushEvaluation(false);
            } else if (tool == CanvasToolEraser && t->eraseBrushMode() != CanvasToolBrushFreeform) {
                if (quickMask && asMask)
                    paintBrushEvaluation(false);
                else
                    eraserBrushEvaluation(false);
            }
            requestFrame();
        }
    }
    if (!p)
        return;

    // Pairs a panel with the layer found for it, so that the merge below works on exactly those
    // layers for which a command was made.
    struct Target {
        std::shared_ptr<Panel> panel;
        std::shared_ptr<Layer> layer;
    };
    std::vector<Target> targets;
    std::deque<std::shared_ptr<Command>> commands;
    for (std::shared_ptr<Panel>& panel : panels) {
        if (!panel)
            continue;
        Canvas* canvas = panel->canvas(true);
        if (!canvas)
            continue;
        std::string layerUuid;
        currentLayer(panel->uuid(), layerUuid);
        std::shared_ptr<Layer> layer = canvas->getLayer(layerUuid);
        if (!layer || !layer->worldVisible() || !layer->worldEditable())
            continue;
        // Both flags are set before the command is built and before the layer is changed. Panels
        // with a hidden or locked layer were skipped above and stay unmarked.
        panel->setChangedSinceSave(true);
        panel->setCanvasPreviewChanged(true);
        commands.push_back(std::make_shared<ApplyBrushStrokeCommand>(
            panel->uuid(), layerUuid, p->getDrawOverlayLayer(panel->uuid(), true), tool));
        targets.push_back(Target{panel, layer});
    }
    // A stroke whose target layers are all locked or hidden changes nothing: no undo step.
    if (!commands.empty() && ws()) {
        // One compound holds the commands of all panels, so a stroke over three panels is undone
        // in one step. It runs before the merge below, while the layers still hold their pixels
        // from before the stroke.
        auto compound = std::make_shared<CompoundCommand>(
            commands, tool == CanvasToolPaint ? "Paint Brush Stroke" : "Eraser Brush Stroke", false);
        ws()->execAndAddUndoPoint(std::shared_ptr<Command>(compound), "");
    }

    const std::shared_ptr<BrushPreset> paintPreset = t->paintBrush();
    for (const Target& target : targets) {
        Canvas* canvas = target.panel->canvas();
        std::shared_ptr<Layer>& overlay = p->getDrawOverlayLayer(target.panel->uuid(), true);
        std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
        const float opacity = overlay->opacity();
        // Merges the overlay into the quick mask instead of the layer. Whether that adds or
        // removes depends on the tool and on how the mask is shown: painting removes when it is
        // shown as a mask and adds otherwise, and the eraser does the opposite. Without a mask
        // layer nothing happens.
        auto onMask = [&](bool erase) {
            if (!mask)
                return;
            if (erase) {
                eraserBrushEvaluationReset();
                mask->eraseLayer(overlay, opacity);
            } else {
                paintBrushEvaluationReset();
                // The bounding box is worked out again from the finished stroke before the overlay
                // is composited, and likewise for the merge into a layer below.
                overlay->generateBoundingBox();
                mask->compositeLayer(overlay, quickMaskCompositeBehind(paintPreset), opacity, LayerBlendType::Normal);
            }
            canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
        };
        if (tool == CanvasToolPaint && quickMask) {
            onMask(asMask);
        } else if (tool == CanvasToolPaint && m_stylusEraser) {
            paintBrushEvaluationReset();
            target.layer->eraseLayer(overlay, opacity);
        } else if (tool == CanvasToolPaint) {
            paintBrushEvaluationReset();
            if (paintPreset) {
                overlay->generateBoundingBox();
                target.layer->compositeLayer(overlay, paintPreset->behind(), opacity, LayerBlendType::Normal);
            }
        } else if (quickMask) {
            onMask(!asMask);
        } else {
            paintBrushEvaluationReset();
            target.layer->eraseLayer(overlay, opacity);
        }
        if (WorkspaceGL* h = hub()) {
            if (h->generateGLCanvasTileTextures())
                h->generateGLCanvasTileTextures()->addToQueue(m_changedTileKeys);
            auto split = h->generateSplitGLCanvasTileTextures().find(canvas->uuid());
            if (split != h->generateSplitGLCanvasTileTextures().end())
                split->second->addToQueue(m_changedTileKeys);
        }
        m_changedTileKeys.clear();
    }
    // Clearing runs over all active panels and not just the targets, because a panel whose layer
    // was skipped may also have an overlay. A remnant left there would show up in the next stroke.
    for (std::shared_ptr<Panel>& panel : panels)
        if (panel)
            if (std::shared_ptr<Layer>& overlay = p->getDrawOverlayLayer(panel->uuid(), true))
                overlay->clearLayer();

    // A running timer is dropped before a new one is made, so one timer is pending at most and it
    // counts from the latest stroke.
    if (m_brushUpdateDelayTimer) {
        logStream() << "-----  Cancel timer (Release) -----  " << m_brushUpdateDelayTimer->remainingTime() << "\n";
        m_brushUpdateDelayTimer->stop();
        delete m_brushUpdateDelayTimer;
        m_brushUpdateDelayTimer = nullptr;
    }
    logStream() << "+++++ Start timer +++++\n";
    for (std::shared_ptr<Panel>& panel : panels)
        if (panel)
            m_previewUpdatePanels.push_back(panel->uuid());
    // The follow-up work waits one second after the stroke. Strokes in quick succession push it
    // back each time, while their panels collect in m_previewUpdatePanels.
    m_brushUpdateDelayTimer = new QTimer(this);
    m_brushUpdateDelayTimer->setSingleShot(true);
    m_brushUpdateDelayTimer->setInterval(1000);
    connect(m_brushUpdateDelayTimer, &QTimer::timeout, this, &QCanvasGLWidget::setBrushUpdateDelayTimer);
    m_brushUpdateDelayTimer->start();
    requestFrame();
}

// ---- Keys ---------------------------------------------------------------------

void QCanvasGLWidget::keyPressEvent(QKeyEvent* event) {
    logStream() << "QCanvasGLWidget::keyPressEvent\n";
    // Text typing, nudges, the menu's single-key shortcuts, selection and
    // transform keys belong to the text, move, selection and transform tools
    // and to the menu bar; the window handles the rest.
    CanvasToolsSettings* t = tools();
    if (t && t->currentTool() == CanvasToolText) {
        // The event is marked as ignored first so that its accepted flag can serve as
        // textKeyPress's answer: it is accepted afterwards when the text tool used the key. A key
        // that was not used goes on to the handlers below.
        event->ignore();
        textKeyPress(event);
        if (event->isAccepted())
            return;
        // Escape ends the edit; like any cancellation of the tool it keeps
        // what was typed.
        if (event->key() == Qt::Key_Escape) {
            cancelTextTool();
            if (Application* app = Application::current())
                app->updateUI_toolsChanged();
            requestFrame();
            event->accept();
            return;
        }
    }
    nudgeKeyPress(*event);
    // The view is a window of its own: its single-key canvas shortcuts are
    // offered to the menu bar here (5 before 4, as the menu lists them).
    if (QWorkspaceWidget* w = panelWorkspace())
        if (QWorkspaceMenuBar* bar = w->workspaceMenuBar()) {
            // The keypad flag is removed because a key sequence is compared together with its
            // modifiers. A digit typed on the keypad then matches the same shortcut as one from
            // the main row.
            const QKeySequence keys(
                QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
            for (int i = QWorkspaceSpecialShortcutCanvasHand; i <= QWorkspaceSpecialShortcutCanvasLast; ++i)
                bar->specialCheckAndExec(keys, QWorkspaceSpecialShortcut(i == 4 ? 5 : i == 5 ? 4 : i));
        }
    selectionKeyPress(*event);
    // Return commits a pending free transform or distortion.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        completeTransformTool(false);
        requestFrame();
    }
    QGLWindow::keyPressEvent(event);
}

// Moves the layer by one unit for an arrow key while the move, transform or distort tool is in
// use. The result says whether the key is an arrow at all: it is true even when the tool or a
// locked layer means that nothing moves.
bool QCanvasGLWidget::nudgeKeyPress(const QKeyEvent& event) {
    G3D::Vector2 offset;
    switch (event.key()) {
    case Qt::Key_Left:
        offset = G3D::Vector2(-1, 0);
        break;
    case Qt::Key_Up:
        offset = G3D::Vector2(0, -1);
        break;
    case Qt::Key_Right:
        offset = G3D::Vector2(1, 0);
        break;
    case Qt::Key_Down:
        offset = G3D::Vector2(0, 1);
        break;
    default:
        return false;
    }
    CanvasToolsSettings* t = tools();
    const CanvasToolMode tool = t ? t->currentTool() : CanvasToolMode(0);
    if (tool != CanvasToolTranslate && tool != CanvasToolTransform && tool != CanvasToolDistort)
        return true;
    std::shared_ptr<Panel> panel = activePanel();
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
    std::shared_ptr<Layer> layer = canvas ? canvas->getCurrentLayer() : nullptr;
    if (!layer || !layer->worldVisible() || !layer->worldEditable())
        return true;
    if (tool == CanvasToolTranslate) {
        // A key starts a move as a press would; later keys add to it.
        if (!m_translateActive)
            translatePressEvent();
        m_translateOffset += offset;
        // The start offset follows along, so a drag begun after some nudges continues from there.
        // Three presses of Right from rest leave both at (3, 0).
        m_translateStartOffset = m_translateOffset;
        m_translateActive = true;
    } else {
        // With no transform begun, the tool's press handler is run to set one up, just as the
        // pointer would. The state is read again afterwards because that handler may have changed
        // it.
        if (m_transformToolState == TransformNone) {
            if (tool == CanvasToolTransform)
                transformPressEvent();
            else
                distortPressEvent();
        }
        if (m_transformToolState == TransformAffine || m_transformToolState == TransformDistortion) {
            G3D::Matrix2D& matrix = m_transformMatrices[panel->uuid()];
            // operator[] makes an entry for a panel that has none. A zero matrix counts as not yet
            // set and becomes the identity, because a translation multiplied by zero would stay
            // zero and the nudge would be lost.
            if (matrix == G3D::Matrix2D::zero())
                matrix = G3D::Matrix2D::identity();
            // The translation stands on the left, so it acts after the existing transform. A nudge
            // therefore moves by one whole unit even when the layer is scaled or turned.
            matrix = G3D::Matrix2D(1, 0, offset.x, 0, 1, offset.y, 0, 0, 1) * matrix;
            m_translateStartOffset = m_translateOffset;
        } else {
            m_translateOffset += offset;
            m_translateStartOffset = m_translateOffset;
            m_transformToolState = TransformTranslation;
        }
    }
    updateTransformPreview();
    requestFrame();
    return true;
}

// Handles the keys that clear, drop or commit a selection or a pending transform. Several blocks
// can apply in turn, each testing key and tool for itself, and a frame is asked for at the end for
// whatever key came in.
void QCanvasGLWidget::selectionKeyPress(const QKeyEvent& event) {
    CanvasToolsSettings* t = tools();
    Project* p = project();
    Workspace* w = ws();
    if (!t || !w)
        return;
    const CanvasToolMode tool = t->currentTool();
    std::shared_ptr<Panel> panel = p ? p->currentPanel() : nullptr;
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
    const int key = event.key();
    // The tool is completed first, and the current panel is then read afresh from the project, so
    // the command addresses the panel that is current after completion.
    const auto deselect = [&] {
        w->completeTool(true);
        if (p && p->currentPanel())
            w->execAndAddUndoPoint(std::make_shared<DeselectSelectionCommand>(p->currentPanel()->uuid()), "");
    };
    // Deleting needs a quick mask selection with its mask layer, and a current layer that is
    // visible and editable. The command is given all the selected layers that the canvas lists,
    // not just the current one.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && canvas &&
        canvas->selectionMode() == CanvasSelectionMode::QuickMask && canvas->getQuickMaskLayer()) {
        std::shared_ptr<Layer> layer = canvas->getCurrentLayer();
        if (layer && layer->worldEditable() && layer->worldVisible()) {
            std::deque<std::string> listed;
            canvas->currentSelectedtLayerUuids(listed, true, Canvas::SelectLayerChildrenModeSelected, false);
            const std::vector<std::string> layers(listed.begin(), listed.end());
            w->execAndAddUndoPoint(std::make_shared<ClearLayerMaskedAreaCommand>(panel->uuid(), layers, nullptr, false),
                                   "");
        }
    }
    if (key == Qt::Key_Escape && tool == CanvasToolSelectLasso) {
        if (m_lassoPoints.empty()) {
            deselect();
        } else {
            // The lasso being drawn is dropped and the selection it hid,
            // if any, is held again.
            m_lassoPoints.clear();
            if (canvas) {
                restoreHiddenSelection(canvas);
                std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
                canvas->setSelectionMode(mask && !mask->boundingBox().isEmpty() ? CanvasSelectionMode::QuickMask
                                                                                 : CanvasSelectionMode::None);
            }
        }
    }
    if (key == Qt::Key_Escape && (tool == CanvasToolSelectRectangle || tool == CanvasToolSelectMagicWand))
        deselect();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && tool == CanvasToolSelectLasso && !m_maskTranslationActive &&
        t->lassoSettings() == CanvasToolLassoPolygonal && canvas) {
        // The selection that drawing had hidden is put back before the command runs, since Add and
        // Subtract work against the existing selection. With nothing saved, the canvas goes to no
        // selection.
        if (m_savedQuickMaskLayer)
            restoreHiddenSelection(canvas);
        else
            canvas->setSelectionMode(CanvasSelectionMode::None);
        // The last point follows the pointer; three corners make the least
        // lasso, and one smaller than five view pixels both ways is dropped.
        if (m_lassoPoints.size() >= 4) {
            m_lassoPoints.pop_back();
            float x0 = m_lassoPoints[0].x, x1 = x0, y0 = m_lassoPoints[0].y, y1 = y0;
            for (const G3D::Vector2& q : m_lassoPoints) {
                x0 = std::min(x0, q.x);
                x1 = std::max(x1, q.x);
                y0 = std::min(y0, q.y);
                y1 = std::max(y1, q.y);
            }
            // The limit is scaled to device pixels: at a ratio of 2 it is 10. The lasso is kept
            // when either side reaches it, so a long thin outline passes.
            const float least = 5.0f * pixelRatio();
            const Qt::KeyboardModifiers keys = event.modifiers();
            // Alt is tested first, so with Alt and Shift both held the lasso subtracts.
            const auto mode = keys & Qt::AltModifier     ? LassoSelectionCommand::Subtract
                              : keys & Qt::ShiftModifier ? LassoSelectionCommand::Add
                                                         : LassoSelectionCommand::Replace;
            if (p && (x1 - x0 >= least || y1 - y0 >= least))
                w->execAndAddUndoPoint(
                    std::make_shared<LassoSelectionCommand>(panel->uuid(), m_lassoPoints, mode, viewSettings()), "");
            m_lassoPoints.clear();
        }
    }
    if (key == Qt::Key_Escape && (tool == CanvasToolTransform || tool == CanvasToolDistort)) {
        // The pending transform and its preview are dropped.
        m_translateStartOffset = m_translateOffset = G3D::Vector2(0, 0);
        m_transformStartMatrices.clear();
        m_transformMatrices.clear();
        m_transformToolMode = 0;
        m_transformToolState = TransformNone;
        if (p)
            p->clearAllTempReplaceLayers();
        if (Application* app = Application::current())
            app->updateUI_panelChanged();
    }
    requestFrame();
}

// Tells the ShortcutOverride handler whether a key is typing. That needs the text tool and an edit
// in progress, where a cursor position and a selection end of -1 together mean that there is none.
bool QCanvasGLWidget::textToolTakesKey(const QKeyEvent& event) const {
    CanvasToolsSettings* t = tools();
    if (!t || t->currentTool() != CanvasToolText || (t->textCursorPos() == -1 && t->textSelectionEnd() == -1))
        return false;
    // Combinations with Control, Alt or Meta stay shortcuts. Shift is not in the list, since
    // capitals need it.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    const QString text = event.text();
    // What is left counts as typing when it yields a printable character. Up, Down and the
    // function keys carry no text, and Escape carries a control character, so they are refused.
    return !text.isEmpty() && text.at(0).isPrint();
}

void QCanvasGLWidget::keyReleaseEvent(QKeyEvent* event) {
    QGLWindow::keyReleaseEvent(event);
}

// Lends the hand tool while the space bar is held and changes the brush radius with the bracket
// keys. The result is true when the key was used here. event() calls it for all events, hence the
// type test before the cast to a key event.
bool QCanvasGLWidget::handleSpaceAndBracketKeys(QEvent* e) {
    CanvasToolsSettings* t = tools();
    if (!t || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease))
        return false;
    QKeyEvent* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Space) {
        // Space borrows the hand tool when no text is being edited, the left button is up and the
        // loan is not already running. The last test keeps repeated presses from storing the hand
        // itself as the tool to return to.
        if (e->type() == QEvent::KeyPress && t->currentTool() != CanvasToolText && !input()->mouseLeft() &&
            !m_spaceHandActive) {
            // A repeat that arrives before the loan began is swallowed: it is marked as ignored
            // and reported as handled, and event() then stops it.
            if (key->isAutoRepeat()) {
                e->ignore();
                return true;
            }
            logStream() << "KeyPress Space Press\n";
            e->accept();
            m_spaceHandActive = true;
            if (g_customApplication)
                g_customApplication->cursors().setHandOpenCursor();
            m_spaceHandPreviousTool = t->currentTool();
            t->setCurrentTool(CanvasToolHand);
            return true;
        }
        if (e->type() == QEvent::KeyRelease && t->currentTool() != CanvasToolText && m_spaceHandActive) {
            if (key->isAutoRepeat()) {
                e->ignore();
                return true;
            }
            logStream() << "KeyRelease Space Release\n";
            e->accept();
            // The tool that was in use before the press is put back first, so the enter or leave
            // handling that follows already sees it.
            t->setCurrentTool(m_spaceHandPreviousTool);
            const G3D::Vector2 at = input()->curentMousePos();
            const QPoint p(int(at.x), int(at.y));
            if (geometry().contains(p)) {
                m_mouseInside = true;
                logStream() << "QCanvasGLWidget::mouseMoveEvent  ENTER!\n";
                enterEvent();
            }
            if (!geometry().contains(p)) {
                m_mouseInside = false;
                logStream() << "QCanvasGLWidget::mouseMoveEvent  LEAVE!\n";
                leaveEvent();
            }
            m_spaceHandActive = false;
            return true;
        }
        return false;
    }
    const CanvasToolMode tool = t->currentTool();
    // Brackets act on a press, with the paint or eraser tool in use, and not during a stroke or
    // while space is held. A change of radius in the middle of a stroke would alter its remaining
    // dabs.
    if (e->type() != QEvent::KeyPress || (tool != CanvasToolPaint && tool != CanvasToolEraser) ||
        input()->mouseLeft() || m_spaceHandActive)
        return false;
    // The typed text is compared and not the key code, so the brackets work wherever the keyboard
    // layout places them, also behind a modifier.
    if (key->text() == QStringLiteral("]")) {
        logStream() << "KeyPress ]\n";
        tool == CanvasToolPaint ? t->paintRadiusIncrease() : t->eraseRadiusIncrease();
    } else if (key->text() == QStringLiteral("[")) {
        logStream() << "KeyPress [\n";
        tool == CanvasToolPaint ? t->paintRadiusDecrease() : t->eraseRadiusDecrease();
    } else {
        return false;
    }
    if (ws())
        ws()->updateViewport(false);
    if (Application* app = Application::current())
        app->updateUI_toolsChanged();
    if (g_customApplication && CustomCursors::currentCursorType() == 23)
        g_customApplication->cursors().setBrushCursor();
    return true;
}

// ---- Drops and view events -------------------------------------------------------

bool QCanvasGLWidget::isImageFileExtension(const std::string& ext) {
    // "X.PNG" from the file manager is as much an image as "x.png".
    const AssetEntryType type = AssetLibraryScan::typeForExtension(G3D::toLower(ext));
    return type == AssetEntryTypeImage || type == AssetEntryTypeLayeredImage;
}

// Collects the library assets named in a drag. The result is false just when the asset list cannot
// be read, and the uuids found so far are then dropped too, so a damaged payload imports no part
// of itself. Entries of other types are counted in ignored for the caller to report. Both outputs
// are reset at the start.
bool QCanvasGLWidget::dropAssetUuids(const QMimeData* data, bool fromThisApplication, std::vector<std::string>& uuids,
                                     int& ignored) {
    uuids.clear();
    ignored = 0;
    // The libraries' own formats are trusted only from a drag this application started.
    if (!data || !fromThisApplication)
        return true;
    for (const char* mime : {kAssetImageMime, kAssetLayeredImageMime}) {
        if (data->hasFormat(QLatin1String(mime))) {
            const std::string uuid = QString::fromUtf8(data->data(QLatin1String(mime))).toStdString();
            // An empty or overlong value is passed over without a message, and the remaining
            // formats are still read.
            if (!uuid.empty() && uuid.size() <= CanvasAssetsPayload::kMaxPathLength)
                uuids.push_back(uuid);
        }
    }
    if (data->hasFormat(QLatin1String(CanvasAssetsPayload::kMimeType))) {
        std::vector<CanvasAssetsPayload::Entry> entries;
        if (!CanvasAssetsPayload::read(data->data(QLatin1String(CanvasAssetsPayload::kMimeType)), entries)) {
            uuids.clear();
            return false;
        }
        for (const CanvasAssetsPayload::Entry& e : entries) {
            const AssetEntryType type = AssetEntry::stringToType(e.typeName);
            if (type == AssetEntryTypeImage || type == AssetEntryTypeLayeredImage)
                uuids.push_back(e.path);
            else
                ++ignored;
        }
    }
    return true;
}

// Counts the layers a drop would add, so the limit can be tested before anything is imported. A
// layered file counts with the number of layers it declares and any other item as one: a layered
// file declaring 12 and two pictures make 14. An asset that is not found also counts as one.
int QCanvasGLWidget::dropLayerCount(const std::vector<std::string>& assetUuids, const std::vector<std::string>& files) {
    int count = 0;
    Application* app = Application::current();
    for (const std::string& uuid : assetUuids) {
        std::shared_ptr<AssetEntry> entry;
        if (app) {
            auto it = app->assets().find(uuid);
            if (it != app->assets().end())
                entry = it->second;
        }
        if (entry && entry->type == AssetEntryTypeLayeredImage) {
            std::string folder, path;
            app->getAssetFilePath(entry->libraryId, entry->relativePath, folder, path);
            count += G3D::PsdFile::declaredLayerCount(path);
        } else {
            count += 1;
        }
    }
    for (const std::string& file : files)
        count += AssetLibraryScan::typeForPath(file) == AssetEntryTypeLayeredImage ? G3D::PsdFile::declaredLayerCount(file) : 1;
    return count;
}

// Ends the highlight and resets its rectangle to the corners (0, 0) and (-1, -1). The corners are
// inclusive, so this is an empty rectangle, and importDrop recognises it by that form.
void QCanvasGLWidget::clearDropHighlight() {
    m_dropHighlight = false;
    m_dropHighlightRect[0] = m_dropHighlightRect[1] = 0;
    m_dropHighlightRect[2] = m_dropHighlightRect[3] = -1;
    refreshRenderer();
    requestFrame();
}

namespace {

// The dropped local files that can become layers. With `refused`, each
// other local file gets a line naming it and why it is left out.
std::vector<std::string> droppedImageFiles(const QMimeData* data, QStringList* refused = nullptr) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    // Links that are not local files are passed over without being named as refused. For the rest
    // the cheap tests come first: existence, then extension, and the contents last.
    for (const QUrl& url : data->urls()) {
        if (!url.isValid() || !url.isLocalFile())
            continue;
        const std::string path = url.toLocalFile().toStdString();
        const QString name = QFileInfo(url.toLocalFile()).fileName();
        if (!G3D::FileSystem::exists(path)) {
            if (refused)
                refused->append(name + QStringLiteral(": the file does not exist."));
            continue;
        }
        logStream() << "  " << path << "\n";
        if (!QCanvasGLWidget::isImageFileExtension(G3D::FilePath::ext(path))) {
            if (refused)
                refused->append(name + QStringLiteral(": not an image file type."));
            continue;
        }
        // Only the drop itself reads the contents; entering and moving stay cheap.
        // A layered image goes to its own reader; a picture is read only as
        // its name says.
        if (refused) {
            const std::string refusal = AssetLibraryScan::typeForPath(path) == AssetEntryTypeLayeredImage
                                            ? G3D::PsdFile::notRegularRefusal(path)
                                            : G3D::Image::pictureRefusal(path);
            if (!refusal.empty()) {
                refused->append(QString::fromStdString(refusal));
                continue;
            }
        }
        files.push_back(path);
    }
    return files;
}

} // namespace

// Lists the importable files with the full check of their contents. Reasons are appended to
// refused, which is not cleared, so a caller can gather several lists in one.
std::vector<std::string> QCanvasGLWidget::importableImageFiles(const QMimeData* data, QStringList& refused) {
    return droppedImageFiles(data, &refused);
}

// Shows all refusals in one message, one per line. An empty list shows nothing. The text goes to
// the log even when there is no workspace to show it.
void QCanvasGLWidget::reportRefusedFiles(Workspace* workspace, const QStringList& refused) {
    if (refused.isEmpty())
        return;
    const QString text = QStringLiteral("These files were not imported:\n\n") + refused.join(QLatin1Char('\n'));
    logStream() << "Import refused: " << text.toStdString() << "\n";
    if (workspace)
        workspace->showMsgBox(WorkspaceMsgBoxWarning, "Warning", text.toStdString());
}

// Picks the layered or the plain import from the path's type and places the result at (0, 0).
// importDrop uses it for files dropped from outside, while library assets get the drop position
// there.
std::shared_ptr<Command> QCanvasGLWidget::imageFileImportCommand(const std::string& panelUuid,
                                                                 const std::string& path) {
    return imageFileCommand(panelUuid, path, AssetLibraryScan::typeForPath(path) == AssetEntryTypeLayeredImage, 0, 0);
}

// Prepares the widget for a drop and hands the data to importDrop. A pending tool is completed
// before the import, so that its result goes in ahead of the new layers and has its own undo step.
bool QCanvasGLWidget::handleDrop(QDropEvent* event) {
    logStream() << "XQdropEvent\n";
    std::shared_ptr<Panel> panel = activePanel();
    if (!panel) {
        clearDropHighlight();
        return QGLWindow::event(event);
    }
    if (ws())
        ws()->completeTool(true);
    Canvas* canvas = workspaceCanvas();
    if (!canvas) {
        clearDropHighlight();
        return false;
    }
    // Accepting the proposed action also sets the drop action, so the move action has to be set
    // afterwards to remain in force.
    event->acceptProposedAction();
    event->setDropAction(Qt::MoveAction);
    // Qt gives a source object for drags that began in this same application and null for those
    // from outside. That decides whether the library formats are read at all.
    if (!importDrop(event->mimeData(), event->source() != nullptr, event->position()))
        return false;
    return QGLWindow::event(event);
}

// Runs a drop in stages: read the assets, check every file, test the layer limit, and only then
// build and run commands. Nothing is changed on the canvas before the limit has been passed. All
// ways out clear the highlight. The result is true even when every file was refused, and false
// when there is no canvas, the payload is malformed or the limit is exceeded.
bool QCanvasGLWidget::importDrop(const QMimeData* data, bool fromThisApplication, const QPointF& position) {
    std::shared_ptr<Panel> panel = activePanel();
    Canvas* canvas = workspaceCanvas();
    if (!panel || !canvas) {
        clearDropHighlight();
        return false;
    }
    std::vector<std::string> uuids;
    int ignored = 0;
    if (!dropAssetUuids(data, fromThisApplication, uuids, ignored)) {
        logStream() << "Drop refused: malformed " << CanvasAssetsPayload::kMimeType << " payload\n";
        clearDropHighlight();
        return false;
    }
    if (ignored > 0)
        QMessageBox::warning(nullptr, QStringLiteral("Warning"),
                             QString::number(ignored) +
                                 QStringLiteral(" Assets ignored.\n\nUnsupported type for destination."));
    QStringList refused;
    const std::vector<std::string> files = droppedImageFiles(data, &refused);
    // The library assets dropped: their files, each picture checked as one
    // from outside is, so that a file of no picture format runs no command.
    Application* app = Application::current();
    // Two lists grow side by side: admitted holds the uuids for counting layers, and assetFiles
    // the paths for building commands. An asset has to enter both or neither, or the count would
    // not match the import.
    std::vector<std::string> admitted;
    std::vector<std::pair<std::string, bool>> assetFiles;
    for (const std::string& uuid : uuids) {
        if (!app)
            break;
        auto it = app->assets().find(uuid);
        if (it == app->assets().end() || !it->second)
            continue;
        std::string folder, path;
        app->getAssetFilePath(it->second->libraryId, it->second->relativePath, folder, path);
        // An asset whose file is gone is left out without a message, as is a uuid the library does
        // not know.
        if (path.empty() || !G3D::FileSystem::exists(path))
            continue;
        const bool layered = it->second->type == AssetEntryTypeLayeredImage;
        if (!layered) {
            const std::string refusal = G3D::Image::pictureRefusal(path);
            if (!refusal.empty()) {
                refused.append(QString::fromStdString(refusal));
                continue;
            }
        }
        admitted.push_back(uuid);
        assetFiles.emplace_back(path, layered);
    }
    const CanvasPreferences* prefs = appCanvasPreferences();
    const int maxLayers = prefs ? prefs->maxLayers() : 128;
    // Every layer the drop would add counts, a layered file's own layers included.
    if (canvas->layerCount() + dropLayerCount(admitted, files) > maxLayers) {
        // Every refused file is named once, whether or not the others import.
        reportRefusedFiles(ws(), refused);
        QMessageBox::critical(nullptr, QStringLiteral("Error"),
                              QStringLiteral("Panel Maximum Total Layers ") + QString::number(maxLayers) +
                                  QStringLiteral("."));
        clearDropHighlight();
        return false;
    }
    std::deque<std::shared_ptr<Command>> commands;
    // Recognises the empty rectangle that clearDropHighlight leaves: 0 equals -1 + 1 on both axes.
    // In that case the drop position is not used and the import goes to (0, 0).
    const bool resetRect =
        m_dropHighlightRect[0] == m_dropHighlightRect[2] + 1 && m_dropHighlightRect[1] == m_dropHighlightRect[3] + 1;
    int x = 0, y = 0;
    if (!resetRect) {
        if (CanvasGLSettings* s = viewSettings()) {
            const float r = QBaseGLWidget::pixelRatio();
            // The drop position comes in logical pixels and is scaled to device pixels before the
            // conversion, as in wheelEvent.
            G3D::Vector2 at(float(position.x()) * r, float(position.y()) * r);
            s->viewportSpaceToCanvasSpace(unsigned(canvas->width()), unsigned(canvas->height()), at);
            x = int(at.x);
            y = int(at.y);
        }
    }
    for (const auto& [path, layered] : assetFiles)
        if (auto c = imageFileCommand(panel->uuid(), path, layered, x, y))
            commands.push_back(c);
    for (const std::string& file : files)
        if (auto c = imageFileImportCommand(panel->uuid(), file))
            commands.push_back(c);
    // A drop that imports nothing is no step of the undo history. A file
    // that fails to decode is named with the refused ones, in one list; a
    // lone command of a drop that refused nothing says it in its own report.
    if (ws() && commands.size() == 1 && refused.isEmpty()) {
        ws()->execAndAddUndoPoint(commands.front(), "");
    } else if (ws() && !commands.empty()) {
        ws()->execAndAddUndoPoint(std::make_shared<CompoundCommand>(commands, "Import Image Assets", true), "");
        for (const std::shared_ptr<Command>& command : commands)
            if (command && !command->successExec()) {
                std::string message;
                command->msgExec(message);
                // Trailing line breaks are cut off because the list is joined with line breaks,
                // and they would leave blank lines in the message.
                while (!message.empty() && message.back() == '\n')
                    message.pop_back();
                refused.append(QString::fromStdString(message));
            }
        reportRefusedFiles(ws(), refused);
    } else {
        reportRefusedFiles(ws(), refused);
    }
    clearDropHighlight();
    return true;
}

// Applies one step of a pinch. The angle is the total since the start and is added to the rotation
// stored then, while the scale is the factor of this step and multiplies the present zoom. The
// first step must therefore come with started set, or the rotation would be measured from an older
// pinch. Nothing happens when touch gestures are switched off in the preferences.
void QCanvasGLWidget::applyPinch(bool started, double angleDegrees, double scaleFactor) {
    Application* app = Application::current();
    CanvasGLSettings* s = viewSettings();
    if (!s || !app || !app->preferences() || !app->preferences()->touchGestures())
        return;
    if (started)
        m_rotationAtPinchStart = s->rotation();
    // A step either turns or zooms. Below 3 degrees the turn is taken for an unsteady hand and the
    // step zooms: 2 degrees leave the rotation alone, while 90 degrees set it to the start plus
    // about 1.571 radians.
    if (std::fabs(angleDegrees) >= 3.0)
        s->setRotation(m_rotationAtPinchStart + float(angleDegrees * 3.1415926535898 / 180.0));
    else
        s->setZoom(std::max(0.01f, std::min(8.0f, s->zoom() * float(scaleFactor))), true);
    setCanvasMaskNeedsRebuild(std::string());
    refreshRenderer();
    requestFrame();
    if (ws())
        ws()->updateViewportUI();
}

// Sorts out the events that need treatment before the base class sees them: shortcuts during text
// editing, drags and drops, and gestures. Drops and native pinch steps return from here, and the
// rest goes on to the space and bracket keys and then to the base class.
bool QCanvasGLWidget::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // While text is edited, letters and editing keys are typing, not
        // the menus' single-key shortcuts.
        if (textToolTakesKey(*static_cast<QKeyEvent*>(e))) {
            // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary press
            // instead of triggering a shortcut.
            e->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        logStream() << "   QEvent::KeyPress ==============\n";
        break;
    case QEvent::DragEnter: {
        logStream() << "XQdragEnterEvent\n";
        QDragEnterEvent* drag = static_cast<QDragEnterEvent*>(e);
        const QMimeData* data = drag->mimeData();
        // The library formats count when the drag has a source in this application, in keeping
        // with dropAssetUuids. Files are accepted from anywhere, provided at least one exists and
        // has an image extension.
        if (drag->source()) {
            for (const char* mime : {kAssetImageMime, kAssetLayeredImageMime, CanvasAssetsPayload::kMimeType}) {
                if (data->hasFormat(QLatin1String(mime))) {
                    drag->acceptProposedAction();
                    m_dropHighlight = true;
                    break;
                }
            }
        }
        if (!droppedImageFiles(data).empty()) {
            drag->acceptProposedAction();
            m_dropHighlight = true;
        }
        break;
    }
    case QEvent::DragLeave:
        logStream() << "XQdragLeaveEvent\n";
        clearDropHighlight();
        break;
    case QEvent::DragMove:
        // Moves are answered when the enter event found something usable. Otherwise the drag stays
        // unaccepted.
        if (m_dropHighlight) {
            logStream() << "XQdragMoveEvent\n";
            QDragMoveEvent* drag = static_cast<QDragMoveEvent*>(e);
            const QMimeData* data = drag->mimeData();
            QByteArray payload;
            if (drag->source()) {
                if (data->hasFormat(QLatin1String(kAssetImageMime)))
                    payload = data->data(QLatin1String(kAssetImageMime));
                if (data->hasFormat(QLatin1String(kAssetLayeredImageMime)))
                    payload = data->data(QLatin1String(kAssetLayeredImageMime));
            }
            m_dropHighlightRect[0] = m_dropHighlightRect[1] = 0;
            m_dropHighlightRect[2] = m_dropHighlightRect[3] = -1;
            // The footprint needs the asset's preview size, which the asset
            // libraries provide; until then the whole view is highlighted.
            (void)payload;
            refreshRenderer();
            requestFrame();
            drag->acceptProposedAction();
            drag->setDropAction(Qt::MoveAction);
        }
        break;
    case QEvent::Drop:
        // handleDrop passes the event on to the window class itself where needed, so the code
        // after the switch is skipped.
        return handleDrop(static_cast<QDropEvent*>(e));
    case QEvent::Gesture: {
        QGestureEvent* gesture = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(gesture->gesture(Qt::PinchGesture)))
            applyPinch(pinch->state() == Qt::GestureStarted, pinch->rotationAngle(), pinch->scaleFactor());
        break;
    }
    case QEvent::NativeGesture:
        // The view is a window, which gets no gesture recognisers: a
        // touchpad's pinch arrives from the window system as separate zoom
        // and rotate steps between a begin and an end, and is read as the
        // pinch above, its rotate steps summed into the pinch's angle.
        switch (static_cast<QNativeGestureEvent*>(e)->gestureType()) {
        case Qt::BeginNativeGesture:
        case Qt::EndNativeGesture:
            // Both the begin and the end prepare the next pinch. Steps that arrive without a begin
            // after an earlier end thus still start from a fresh angle.
            m_nativePinchStarting = true;
            m_nativePinchAngle = 0.0;
            return true;
        case Qt::ZoomNativeGesture:
        case Qt::RotateNativeGesture: {
            const auto* native = static_cast<QNativeGestureEvent*>(e);
            const bool zoom = native->gestureType() == Qt::ZoomNativeGesture;
            if (!zoom)
                m_nativePinchAngle += native->value();
            // A native zoom value is a change and not a factor, so 0.02 becomes 1.02, and a rotate
            // step passes 1 to leave the zoom alone. The summed angle goes along with zoom steps
            // too: once it has passed 3 degrees, applyPinch keeps treating the pinch as a
            // rotation.
            applyPinch(m_nativePinchStarting, m_nativePinchAngle, zoom ? 1.0 + native->value() : 1.0);
            m_nativePinchStarting = false;
            return true;
        }
        default:
            break;
        }
        break;
    default:
        break;
    }
    // The swallowed repeats of the space bar end here, since they are marked as ignored. A key
    // that was used and is still accepted goes on to the base class like any other event.
    if (handleSpaceAndBracketKeys(e) && !e->isAccepted())
        return true;
    return QBaseGLWidget::event(e);
}
