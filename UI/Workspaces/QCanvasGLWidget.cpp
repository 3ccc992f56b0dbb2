/*
 * Draws the canvas view of a workspace: one panel's canvas, its stored preview during playback or
 * before loading, or a grid of several panels. Changes reach the screen through requestFrame,
 * whose zero-delay timer gathers requests into one paintGL call; that call makes the context
 * current, lets paintCoreGL choose the picture and swaps the buffers. The renderers, tile
 * generators and view settings belong to the WorkspaceGL hub, while the overlay drawers and the
 * split cells' buffers belong to the view. A paint compares the settings with those of the last
 * frame to decide on a full redraw. GL objects are created, resized and deleted with the context
 * current.
 */
#include "UI/Workspaces/QCanvasGLWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/Drawing/DrawSkiaCanvasLayerText.h"
#include "App/Tools/CanvasBrushInterpolation.h"
#include "App/Viewport/ViewportInputBase.h"
#include "App/Viewport/CanvasGL.h"
#include "App/Viewport/CanvasPreviewGL.h"
#include "Base/GL/RenderDevice.h"
#include "Commands/Tools/CanvasTextTool.h"
#include "Base/GL/Texture.h"
#include "Base/MacUtils.h"
#include "Core/BrushPreset.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/CanvasPlaybackFrames.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/CanvasGLLayersSettings.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/DrawGLCanvasBrush.h"
#include "Viewport/DrawGLCanvasGrids.h"
#include "Viewport/DrawGLCanvasGuides.h"
#include "Viewport/DrawGLCanvasInfoOverlays.h"
#include "Viewport/DrawGLCanvasMask.h"
#include "Viewport/DrawGLCanvasOverlays.h"
#include "Viewport/DrawGLCanvasPreview.h"
#include "Viewport/DrawGLCanvasRulers.h"
#include "Viewport/DrawGLCanvasToolsOverlay.h"
#include "Viewport/DrawGLFastLine.h"
#include "Viewport/DrawGLFastRect2D.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The preference is read again at each call, so a new colour shows at the next clear. Dark grey
// stands in while there are no canvas preferences.
G3D::Color3 exteriorColour() {
    const CanvasPreferences* p = appCanvasPreferences();
    return p ? p->exteriorColor() : G3D::Color3(0.2f, 0.2f, 0.2f);
}

} // namespace

// The per-cell lists get 16 entries here and are not resized afterwards. paintSplitGrid indexes
// them by cell number, so a layout with more than 16 cells needs larger lists.
QCanvasGLWidget::QCanvasGLWidget(QGLContextPlus* context, std::shared_ptr<G3D::Core::RenderDevice>, QWidget* parent,
                                 QWorkspaceWidget* workspace)
    : QBaseGLWidget(context, parent, workspace, nullptr) {
    // An empty uuid with version -1 stands for a cell that has shown nothing yet, so the first
    // comparison in paintSplitGrid finds a difference and paints the cell.
    m_splitCellPreviews.assign(16, std::make_pair(std::string(), -1));
    // The loop makes a separate mask drawer for each cell. Filling the list with copies of one
    // pair would make all the cells share one drawer through the shared pointer.
    for (int i = 0; i < 16; ++i)
        m_splitCellMasks.emplace_back(std::string(), std::make_shared<DrawGLCanvasMask>());
    m_lineDrawer = std::make_unique<DrawGLFastLine>();
    m_maskDrawer = std::make_unique<DrawGLCanvasMask>();
    m_previewDrawer = std::make_unique<DrawGLCanvasPreview>();
    m_guidesDrawer = std::make_unique<DrawGLCanvasGuides>();
    m_infoOverlays = std::make_unique<DrawGLCanvasInfoOverlays>();
    m_textOverlays = std::make_unique<DrawGLCanvasOverlays>();
    m_gridsDrawer = std::make_unique<DrawGLCanvasGrids>();
    m_toolsOverlay = std::make_unique<DrawGLCanvasToolsOverlay>();
    m_brushDrawer = std::make_unique<DrawGLCanvasBrush>();
    m_rulersDrawer = std::make_unique<DrawGLCanvasRulers>();
    setObjectName(QStringLiteral("QCanvasGLWidget"));
    m_frameTimer = new QTimer(this);
    // With single shot and no delay the timer fires when the event loop next gets control, so
    // several requests made in one go end in one paint.
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(0);
    // Both conditions are tested again at the timeout because a hold may have begun after the
    // timer was started. The request then stays in m_frameWanted, and the last releaseFrames
    // starts the timer anew.
    connect(m_frameTimer, &QTimer::timeout, this, [this] {
        if (m_frameWanted && m_frameHolds == 0)
            paintGL();
    });
}

// Defaulted in the source file, where the drawer types are complete, as std::unique_ptr needs in
// order to destroy them.
QCanvasGLWidget::~QCanvasGLWidget() = default;

// Null when there is no application object. The same holds for the project and tools lookups
// below, so callers test the result before using it.
Workspace* QCanvasGLWidget::ws() {
    Application* app = Application::current();
    return app ? app->currentWorkspace() : nullptr;
}

Project* QCanvasGLWidget::project() {
    Application* app = Application::current();
    return app ? app->project() : nullptr;
}

CanvasToolsSettings* QCanvasGLWidget::tools() {
    Application* app = Application::current();
    return app ? app->canvasToolsSettings().get() : nullptr;
}

WorkspaceGL* QCanvasGLWidget::hub() const {
    return m_hub;
}

// The settings are looked up in the hub by the current workspace UI, so the answer can be another
// object after a layout switch. Ask again rather than keep the pointer.
CanvasGLSettings* QCanvasGLWidget::viewSettings() const {
    WorkspaceGL* h = hub();
    return h ? &h->glWidgetCanvasGLSettings(currentWorkspaceUI()) : nullptr;
}

// The workspace's canvas comes first, and without a workspace the active panel's canvas if that is
// loaded. The plain pointer does not keep the panel alive, so use it at once and do not store it.
Canvas* QCanvasGLWidget::workspaceCanvas() const {
    if (workspace())
        return workspace()->canvas();
    std::shared_ptr<Panel> panel = activePanel();
    return panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
}

// In device pixels, as set by resizeGL, not in the logical units of geometry(). Without a render
// device the answer is -1, which a caller must not take for a size.
int QCanvasGLWidget::width() const {
    return renderDevice() ? m_viewWidth : -1;
}

int QCanvasGLWidget::height() const {
    return renderDevice() ? m_viewHeight : -1;
}

// The workspace widget whose undoable panel changes the view uses: the one
// the view was made for, else the application's current one.
QWorkspaceWidget* QCanvasGLWidget::panelWorkspace() const {
    // The cast gives null when the application has no current workspace or has one of another
    // type. Callers then take a path without undo.
    return workspace() ? workspace() : dynamic_cast<QWorkspaceWidget*>(ws());
}

// The selection and current panel become as given, as an undoable step of
// the workspace widget; a view without one changes the project directly.
void QCanvasGLWidget::selectPanels(Project* p, const std::vector<std::string>& uuids, const std::string& current,
                                   bool deferFullView) {
    if (!p)
        return;
    // The undoable step does the whole change by itself. The direct route below must also mark the
    // selection and tell the application that the panel changed.
    if (QWorkspaceWidget* w = panelWorkspace()) {
        w->setPanelsUndoable(uuids, current, true, false, true, deferFullView);
        return;
    }
    p->setCurrentPanelUuid(current, false, true);
    for (const std::string& u : uuids)
        p->currentSelectedPanelsUuids()[u] = true;
    if (Application* app = Application::current())
        app->updateUI_panelChanged();
}

// ---- Target panels and layers ---------------------------------------------

std::shared_ptr<Panel> QCanvasGLWidget::activePanel() const {
    // The project's current panel wins over the one held by the workspace, which serves when there
    // is no project or no current panel. The result can still be null.
    Project* p = project();
    if (p) {
        if (std::shared_ptr<Panel> current = p->currentPanel())
            return current;
    }
    return workspace() ? workspace()->panel() : nullptr;
}

// Lists the panels a tool acts on. Several are possible only in a split layout with a target mode
// other than the current panel; otherwise the list holds the active panel alone.
void QCanvasGLWidget::activePanels(std::deque<std::shared_ptr<Panel>>& out, bool onlyVisible) const {
    out.clear();
    Project* p = project();
    CanvasToolsSettings* t = tools();
    if (p && t && CanvasSplitGrid::isSplit(m_layoutMode) && t->targetPanelsMode() != CanvasToolTargetCurrentPanel) {
        const int first = m_splitOffset, count = layoutModePanelCount();
        for (const std::shared_ptr<Panel>& panel : p->selectedPanels()) {
            if (!panel)
                continue;
            // Visible means inside the window of cells that starts at m_splitOffset. With offset 4
            // and four cells, panel indexes 4 to 7 pass and 8 is dropped.
            if (onlyVisible) {
                const int idx = p->panelIdx(panel->uuid());
                if (idx < first || idx >= first + count)
                    continue;
            }
            out.push_back(panel);
        }
        return;
    }
    // This entry is null when there is no active panel, so the list having one element does not
    // prove there is a panel.
    out.push_back(activePanel());
}

// Writes layerUuid only when a layer is found and leaves it alone otherwise. A caller should pass
// an empty string and read an empty result as no target, as paintCanvas does.
void QCanvasGLWidget::currentLayer(const std::string& panelUuid, std::string& layerUuid) const {
    Project* p = project();
    std::shared_ptr<Panel> active = activePanel();
    CanvasToolsSettings* t = tools();
    if (!p || !active || !t)
        return;
    Canvas* activeCanvas = active->canvasLoaded() ? active->canvas() : nullptr;
    // In these modes the answer is the current layer of the active canvas, and panelUuid plays no
    // part.
    if (t->targetPanelsMode() == CanvasToolTargetCurrentPanel ||
        t->targetPanelsLayersMode() == CanvasToolTargetSelectedLayers) {
        if (activeCanvas)
            layerUuid = activeCanvas->getCurrentLayerUuid();
        return;
    }
    // Selected panels, current layer: the layer of the same label in that panel.
    std::shared_ptr<Layer> activeLayer = activeCanvas ? activeCanvas->getCurrentLayer() : nullptr;
    std::shared_ptr<Panel> panel = p->panel(panelUuid);
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
    if (!activeLayer || !canvas)
        return;
    // Layer uuids differ between canvases, so the label is the link from one panel to the next. A
    // matching layer that is hidden or locked gives no target.
    std::shared_ptr<Layer> layer = canvas->getLayerViaLabel(activeLayer->label());
    if (layer && layer->worldVisible() && layer->worldEditable())
        layerUuid = layer->uuid();
}

// ---- Layouts ----------------------------------------------------------------

void QCanvasGLWidget::setLayoutMode(CanvasGLWidgetLayoutMode mode) {
    Project* p = project();
    // The offset is clamped to the existing panels. In an empty project the clamp gives -1, which
    // updateLayoutVisiblePanels raises to 0 before its loop, so the loop runs over nothing.
    if (mode >= CanvasGLWidgetLayoutSplit2x2 && p)
        updateLayoutVisiblePanels(std::min(std::max(m_splitOffset, 0), int(p->panels().size()) - 1));
    m_layoutMode = mode;
}

// This stores the offset and asks for no frame. The new panels appear at the next paint, when
// paintSplitGrid brings the renderers into line with it.
void QCanvasGLWidget::setSplitPanelOffsetIdx(int index) {
    logStream() << "QCanvasGLWidget::setSplitPanelOffsetIdx " << index << "\n";
    m_splitOffset = index;
}

// Keeps one renderer and one tile generator for each loaded panel in the grid, keyed by canvas
// uuid. Pairs still needed move over with their GL state, new ones are made, and what is left over
// is deleted.
void QCanvasGLWidget::updateLayoutVisiblePanels(int firstIndex) {
    WorkspaceGL* h = hub();
    Project* p = project();
    if (!h)
        return;
    // These are copies, as auto drops the reference. The shared pointers in them keep the old
    // objects alive while the hub's own maps are emptied and refilled.
    auto renderers = h->canvasSplitGLRenderer();
    auto generators = h->generateSplitGLCanvasTileTextures();
    h->canvasSplitGLRenderer().clear();
    h->generateSplitGLCanvasTileTextures().clear();
    // When the layout is not split, or the first index lies past the last panel, nothing is
    // carried over and all the old pairs are deleted below.
    if (p && firstIndex < int(p->panels().size()) && CanvasSplitGrid::isSplit(m_layoutMode)) {
        // The end is cut at the panel count: from index 6 with four cells and eight panels, the
        // loop visits 6 and 7.
        const int last = std::min(firstIndex + layoutModePanelCount(), int(p->panels().size()));
        for (int i = std::max(0, firstIndex); i < last; ++i) {
            std::shared_ptr<Panel> panel = p->panel(size_t(i));
            if (!panel || !panel->canvasLoaded())
                continue;
            const std::string& uuid = panel->canvas()->uuid();
            auto r = renderers.find(uuid);
            auto g = generators.find(uuid);
            // A pair is reused only when both halves exist. A half found alone stays in the old
            // map, is deleted below, and a new pair takes its place.
            if (r != renderers.end() && g != generators.end()) {
                h->canvasSplitGLRenderer()[uuid] = r->second;
                h->generateSplitGLCanvasTileTextures()[uuid] = g->second;
                renderers.erase(r);
                generators.erase(g);
            } else {
                h->canvasSplitGLRenderer()[uuid] = std::make_shared<DrawGLCanvas>();
                h->generateSplitGLCanvasTileTextures()[uuid] =
                    std::make_shared<GenerateGLCanvasTileTextures>(kCanvasCompositorCapacity);
            }
        }
    }
    // paintSplitGrid comes through here at every paint, and mostly nothing is left over. Leaving
    // now spares those paints a context switch.
    if (renderers.empty() && generators.empty())
        return;
    // Deleting GL objects needs a current context. The scope is declared out here so that it lasts
    // until both loops have ended.
    std::unique_ptr<WorkspaceGLContextScope> scope;
    if (!h->makeCanvasCurrent(scope))
        return;
    for (auto& r : renderers)
        r.second->deleteGL();
    for (auto& g : generators)
        g.second->deleteGL();
}

// Gives each cell a buffer of the cell's size. It needs a current context and must run before
// paintSplitGrid draws, since that binds the buffers by cell index.
void QCanvasGLWidget::updateSplitFramebuffers() {
    const CanvasSplitGrid::Geometry g = CanvasSplitGrid::geometry(m_layoutMode, m_viewWidth, m_viewHeight);
    if (g.cellWidth <= 0 || g.cellHeight <= 0)
        return;
    const size_t cells = size_t(layoutModePanelCount());
    // All the buffers are made together with one size, so the first one speaks for the rest. Both
    // the number and the size must match, or the whole set is made again.
    if (m_splitFramebuffers.size() == cells && m_splitFramebuffers.front() &&
        m_splitFramebuffers.front()->width() == g.cellWidth && m_splitFramebuffers.front()->height() == g.cellHeight)
        return;
    for (auto& b : m_splitFramebuffers)
        if (b && !b->empty())
            b->remove();
    m_splitFramebuffers.clear();
    for (size_t i = 0; i < cells; ++i) {
        logStream() << "Create splitFramebuffers " << i << " " << g.cellWidth << " " << g.cellHeight << "\n";
        auto buffer = std::make_shared<OpenGLOffscreenTextureBuffer>();
        buffer->create(g.cellWidth, g.cellHeight, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::RGBA8,
                       true);
        m_splitFramebuffers.push_back(buffer);
    }
}

// ---- Switches -------------------------------------------------------------

void QCanvasGLWidget::setPreview(bool on) {
    logStream() << "QCanvasGLWidget::setPreview " << on << "\n";
    // Without a project there is nothing to preview, so the flag stays off whatever the caller
    // asks. The loading flag follows the same rule.
    m_previewOn = project() ? on : false;
}

void QCanvasGLWidget::setLoading(bool on) {
    logStream() << "QCanvasGLWidget::setLoading " << on << "\n";
    m_loadingOn = project() ? on : false;
}

// Turning playback on only sets the flags and holds auto-save. Turning it off, or having no
// project, clears them, forgets the shown panel and starts auto-save again.
void QCanvasGLWidget::setPlayback(bool on, bool selectShownPanel) {
    logStream() << "QCanvasGLWidget::setPlayback " << on << " " << selectShownPanel << " " << m_playbackPanelIdx
                << "\n";
    Project* p = project();
    if (!p) {
        m_previewOn = m_playbackOn = false;
        logStream() << "Set playbackCurrentPanelIdx F " << -1 << "\n";
        m_playbackPanelIdx = -1;
    } else if (on) {
        // The workspace's clock moves the frame and asks for each repaint.
        m_previewOn = m_playbackOn = true;
        if (workspace())
            workspace()->pauseAutoSaveTimer();
        // Leaving here skips the restart at the end of the method, so auto-save stays paused until
        // playback is turned off.
        return;
    } else {
        // The flags fall before the selection step, so code run by that step already sees playback
        // as ended.
        m_previewOn = m_playbackOn = false;
        // An index of -1 means that no panel was shown in this run, and then the current panel
        // stays as it is.
        if (m_playbackPanelIdx != -1 && selectShownPanel) {
            std::shared_ptr<Panel> shown = p->panel(size_t(m_playbackPanelIdx));
            // When the shown panel is already current, no step is made, so the undo history gains
            // no entry without effect.
            if (shown && shown->uuid() != p->currentPanelUuid()) {
                // The panel the run stopped on becomes current as a step of
                // its own, yet a user who only watched has nothing to save.
                const bool changed = p->changedSinceSave();
                QWorkspaceWidget* w = panelWorkspace();
                if (w)
                    w->setPanelUndoable(shown->uuid(), false, true, false, false);
                else
                    selectPanels(p, {shown->uuid()}, shown->uuid(), false);
                if (!changed) {
                    p->setChangedSinceSave(false);
                    if (w)
                        w->updateWindowTitle();
                }
            }
        }
        logStream() << "Set playbackCurrentPanelIdx E " << -1 << "\n";
        m_playbackPanelIdx = -1;
    }
    if (workspace())
        workspace()->startAutoSaveTimer();
}

// Works out which panel the run ended on from the current frame. It must come before
// setPlayback(false), which clears m_playbackOn and then selects the panel with this index; once
// playback is off it does nothing.
void QCanvasGLWidget::settlePlaybackPanel() {
    Project* p = project();
    if (!p || !p->settings() || !m_playbackOn)
        return;
    m_playbackPanelIdx = CanvasPlaybackFrames::endedOn(CanvasPlaybackFrames::timingOf(*p), p->settings()->currentFrame(),
                                                       m_playbackPanelIdx);
}

void QCanvasGLWidget::setDrawOverlaysDirty(bool dirty) {
    m_infoOverlays->setDrawOverlaysDirty(dirty);
    m_textOverlays->setDrawOverlaysDirty(dirty);
}

// The main mask is marked whichever panel is named. Among the split cells only those showing that
// panel are marked, or all of them when the uuid is empty.
void QCanvasGLWidget::setCanvasMaskNeedsRebuild(const std::string& panelUuid) {
    m_maskDrawer->setNeedsRebuild();
    for (auto& cell : m_splitCellMasks)
        if (panelUuid.empty() || cell.first == panelUuid)
            cell.second->setNeedsRebuild();
}

// Marks the renderer of the single-canvas layout only. The split renderers need no call from here,
// because paintSplitGrid marks them at every paint.
void QCanvasGLWidget::refreshRenderer() {
    if (WorkspaceGL* h = hub())
        if (h->canvasGLRenderer())
            h->canvasGLRenderer()->setNeedsRefresh();
}

// ---- Timers ---------------------------------------------------------------

void QCanvasGLWidget::setAntsTimer() {
    Canvas* canvas = workspaceCanvas();
    CanvasGLSettings* s = viewSettings();
    // paintCanvas draws no ants while the quick mask itself is shown or without a selection, so no
    // frame is asked for and an idle view stays idle.
    if (!canvas || canvas->selectionMode() != CanvasSelectionMode::QuickMask || !s || s->showQuickMask())
        return;
    // The step grows with the pixel ratio: 0.5 at ratio 1 and 1.0 at ratio 2, so the stripes move
    // at a like speed on dense screens.
    m_antsPhase += 0.5f * QBaseGLWidget::pixelRatio();
    requestFrame();
}

void QCanvasGLWidget::setTextCursorTimer() {
    Canvas* canvas = workspaceCanvas();
    CanvasToolsSettings* t = tools();
    if (!canvas || !t || t->currentTool() != CanvasToolText)
        return;
    std::shared_ptr<Layer> layer = canvas->getCurrentLayer();
    if (!layer || layer->type() != LayerType::Text)
        return;
    // One call toggles the cursor, so with the 450 ms timer a full blink takes 900 ms. Frames are
    // asked for only while the text tool is on a text layer.
    m_textCursorVisible = !m_textCursorVisible;
    requestFrame();
}

// Makes the panel and layer previews that were put off during painting, for the panels gathered in
// m_previewUpdatePanels, and then retires the delay timer.
void QCanvasGLWidget::setBrushUpdateDelayTimer() {
    logStream() << "QCanvasGLWidget::setBrushUpdateDelayTimer\n";
    WorkspaceGL* h = hub();
    Project* p = project();
    if (h && p) {
        const std::shared_ptr<Panel> active = activePanel();
        for (const std::string& uuid : m_previewUpdatePanels) {
            // The active panel can come from the workspace instead of the project, so it is
            // compared first and the project is searched only for the others.
            std::shared_ptr<Panel> panel = active && active->uuid() == uuid ? active : p->panel(uuid);
            if (!panel)
                continue;
            h->generatePanelPreview(panel, false);
            if (panel->canvasLoaded()) {
                std::shared_ptr<Layer> layer = panel->canvas()->getCurrentLayer();
                if (layer && ws())
                    ws()->generateLayerPreview(layer);
            }
        }
        // The list is emptied only after the previews were made. Without a hub or a project it is
        // kept for a later call.
        m_previewUpdatePanels.clear();
    }
    if (m_brushUpdateDelayTimer) {
        // deleteLater waits for the event loop, so a timer whose own timeout is just being
        // delivered is not destroyed in the middle of it.
        m_brushUpdateDelayTimer->deleteLater();
        m_brushUpdateDelayTimer = nullptr;
    }
    if (Application* app = Application::current())
        app->updateUI_panelChanged();
}

// ---- Cursor, stylus, enter and leave ----------------------------------------

void QCanvasGLWidget::updateToolCursor() {
    CanvasToolsSettings* t = tools();
    if (!t || !g_customApplication)
        return;
    CustomCursors& c = g_customApplication->cursors();
    switch (t->currentTool()) {
    case CanvasToolZoom:
        c.setZoomCursor();
        break;
    case CanvasToolHand:
        c.setHandOpenCursor();
        break;
    case CanvasToolPaint:
        // With the pen's eraser end down, the paint tool works with the eraser brush, so that is
        // the brush which must exist. Without one the cursor stays as it was.
        if (m_stylusEraser ? bool(t->eraseBrush()) : bool(t->paintBrush()))
            c.setBrushCursor();
        break;
    case CanvasToolEraser:
        if (t->eraseBrush())
            c.setBrushCursor();
        break;
    case CanvasToolFill:
    case CanvasToolEyedropper:
    case CanvasToolSelectRectangle:
    case CanvasToolSelectLasso:
    case CanvasToolSelectMagicWand:
        c.setCrossHairCursor();
        break;
    case CanvasToolTranslate: {
        std::shared_ptr<Layer> layer;
        // The call also fills in layer, and the second half relies on that, so the order matters.
        // A layer that cannot be painted on may still be moved if it is visible and editable.
        if (currentLayerPaintable(&layer) || (layer && layer->worldVisible() && layer->worldEditable()))
            c.setTranslateCursor();
        break;
    }
    default:
        break;
    }
}

// Only a change of pen end has an effect, so repeated reports of the same type cost nothing. The
// flag set here makes paintCanvas erase even while the paint tool is current.
void QCanvasGLWidget::setStylusType(StylusType type) {
    CanvasToolsSettings* t = tools();
    if (type == StylusPen && m_stylusEraser) {
        logStream() << "StylusType Pen\n";
        if (t && t->paintBrush() && g_customApplication)
            g_customApplication->cursors().setBrushCursor();
        m_stylusEraser = false;
    } else if (type == StylusEraser && !m_stylusEraser) {
        logStream() << "StylusType Eraser\n";
        if (t && t->eraseBrush() && g_customApplication)
            g_customApplication->cursors().setBrushCursor();
        m_stylusEraser = true;
    }
}

void QCanvasGLWidget::enterEvent() {
    logStream() << "QCanvasGLWidget::enterEvent\n";
    m_mouseInside = true;
    updateToolCursor();
    refreshRenderer();
    requestFrame();
}

void QCanvasGLWidget::leaveEvent() {
    logStream() << "QCanvasGLWidget::leaveEvent " << input()->mouseLeft() << "\n";
    m_mouseInside = false;
    // While the left button is held, a drag may run past the edge of the view, so the tool's
    // cursor is kept until then and not swapped for the default one.
    if (!input()->mouseLeft() && g_customApplication)
        g_customApplication->cursors().setDefaultCursor();
    refreshRenderer();
    requestFrame();
}

void QCanvasGLWidget::exposeEvent(QExposeEvent* event) {
    QGLWindow::exposeEvent(event);
    // Qt sends an expose event also when the window stops being visible, and then there is nothing
    // to paint.
    if (!isExposed())
        return;
    // What covered the view (a window closed over it) left nothing the
    // partial refresh of moved overlays would redraw: paint it all.
    if (WorkspaceGL* h = hub()) {
        // The single and the split renderers are both marked, as either set may be in use;
        // refreshRenderer would cover only the first.
        if (h->canvasGLRenderer())
            h->canvasGLRenderer()->setNeedsRefresh();
        for (auto& s : h->canvasSplitGLRenderer())
            s.second->setNeedsRefresh();
    }
    requestFrame();
}

void QCanvasGLWidget::showEvent(QShowEvent* event) {
    // Timers left from an earlier show are removed first. A second show without a hide between
    // them would otherwise leave two sets running, with ants and cursor moving too fast.
    for (QTimer** t : {&m_antsTimer, &m_textCursorTimer}) {
        if (*t) {
            (*t)->disconnect();
            delete *t;
            *t = nullptr;
        }
    }
    m_antsTimer = new QTimer(this);
    connect(m_antsTimer, &QTimer::timeout, this, &QCanvasGLWidget::setAntsTimer);
    m_antsTimer->start(150);
    m_textCursorTimer = new QTimer(this);
    connect(m_textCursorTimer, &QTimer::timeout, this, &QCanvasGLWidget::setTextCursorTimer);
    m_textCursorTimer->start(450);
    setCanvasMaskNeedsRebuild(std::string());
    refreshRenderer();
    // A show can come without a change of size, so the resize is made by hand. geometry() is in
    // logical units, and resizeGL turns them into device pixels.
    resizeGL(geometry().width(), geometry().height());
    QBaseGLWidget::showEvent(event);
}

void QCanvasGLWidget::hideEvent(QHideEvent* event) {
    // Without these timers a hidden view asks for no animation frames. showEvent makes new ones.
    for (QTimer** t : {&m_antsTimer, &m_textCursorTimer}) {
        if (*t) {
            (*t)->disconnect();
            delete *t;
            *t = nullptr;
        }
    }
    QBaseGLWidget::hideEvent(event);
}

// ---- GL set-up ----------------------------------------------------------------

void QCanvasGLWidget::initializeGL() {
    // resizeGL and paintGL both call this, so whichever comes first does the set-up and later
    // calls return here. deleteGL clears the flag, which lets the view be set up again.
    if (m_glInitialized)
        return;
    m_glInitialized = true;
    logStream() << "QCanvasGLWidget initializeGL-\n";
    initializeGLCore();
    if (!makeContextCurrent())
        return;
    const QSurfaceFormat f = context()->format();
    logStream() << "makeCurrent " << context()->isValid() << " " << context()->isOpenGLES() << " format "
                << f.majorVersion() << " " << f.minorVersion() << " surface\n";
    if (!renderDevice()->initialized())
        renderDevice()->initGL();
    if (QOpenGLFunctions_3_3_Core* gl = renderDevice()->gl()) {
        gl->glEnable(GL_MULTISAMPLE);
        GLint maxSamples = 0;
        gl->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        logStream() << "Anti Aliasing: " << f.samples() << "x/" << maxSamples << "x\n";
        const std::string pixmaps = MacUtils::getResourcePath() + "/Pixmaps/overlays/";
        loadTextureCore(pixmaps + "checkboxTick.png", m_checkboxTexture);
        loadTextureCore(pixmaps + "checkboxTick@2x.png", m_checkboxTexture2x);
        loadTextureCore(pixmaps + "LoadingOverlay.png", m_loadingOverlayTexture);
        loadTextureCore(pixmaps + "LoadingOverlay@2x.png", m_loadingOverlayTexture2x);
        gl->glEnable(GL_BLEND);
        // Plain alpha blending: a source alpha of 0.25 gives a quarter of the new colour and three
        // quarters of what was there.
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    doneContextCurrent();
}

// Releases the view's GL objects while the context is current, and only then the base classes'
// share. The drawer objects themselves remain, so a later initializeGL can bring the view back.
void QCanvasGLWidget::deleteGL() {
    logStream() << "QCanvasGLWidget::deleteGL \n";
    m_glInitialized = false;
    if (makeContextCurrent()) {
        rectDrawer()->deleteGL();
        m_lineDrawer->deleteGL();
        m_maskDrawer->deleteGL();
        m_previewDrawer->deleteGL();
        m_guidesDrawer->deleteGL();
        m_infoOverlays->deleteGL();
        m_textOverlays->deleteGL();
        m_gridsDrawer->deleteGL();
        m_toolsOverlay->deleteGL();
        m_brushDrawer->deleteGL();
        m_rulersDrawer->deleteGL();
        for (auto& cell : m_splitCellMasks)
            cell.second->deleteGL();
        for (auto& b : m_splitFramebuffers)
            if (b && !b->empty())
                b->remove();
        m_splitFramebuffers.clear();
        if (QOpenGLFunctions_3_3_Core* gl = renderDevice()->gl()) {
            // A name of 0 means that no texture is loaded. Setting it after the delete keeps a
            // second call from deleting a name that GL may have given out again.
            for (unsigned* t :
                 {&m_checkboxTexture, &m_checkboxTexture2x, &m_loadingOverlayTexture, &m_loadingOverlayTexture2x}) {
                if (*t)
                    gl->glDeleteTextures(1, t);
                *t = 0;
            }
        }
        doneContextCurrent();
    }
    deleteGLCore();
    QGLWindow::deleteGL();
}

void QCanvasGLWidget::resizeGL(int width, int height) {
    const float r = QBaseGLWidget::pixelRatio();
    logStream() << "QCanvasGLWidget::resizeGLAdjusted " << width << " " << height << " " << scaleFactor() << "\n";
    // A hidden view ignores the new size. showEvent calls this method with the current geometry,
    // so the size is caught up then.
    if (!isVisible())
        return;
    initializeGL();
    WorkspaceGL* h = hub();
    if (!h)
        return;
    if (!makeContextCurrent())
        return;
    // Rounded up so that the last partial pixel is covered: 333 units at ratio 1.5 are 499.5
    // pixels, which gives 500.
    m_viewWidth = int(std::ceil(float(width) * r));
    m_viewHeight = int(std::ceil(float(height) * r));
    if (CanvasGLSettings* s = viewSettings()) {
        // For the whole view the drawing area and the framebuffer have the same size, so both
        // pairs get the same values. The cells of a split grid set their own.
        s->setWidth(m_viewWidth);
        s->setHeight(m_viewHeight);
        s->setViewSizeX(m_viewWidth);
        s->setViewSizeY(m_viewHeight);
    }
    setCanvasMaskNeedsRebuild(std::string());
    if (h->canvasGLRenderer()) {
        h->canvasGLRenderer()->setNeedsRefresh();
        for (auto& s : h->canvasSplitGLRenderer())
            s.second->setNeedsRefresh();
    }
    logStream() << "    " << m_viewWidth << " " << m_viewHeight << "\n";
    doneContextCurrent();
    // The resizes of one layout pass make one paint, after them.
    logStream() << "QBaseGLWidget::resizeGL " << width << " " << height << "\n";
    requestFrame();
}

// ---- Painting --------------------------------------------------------------------

void QCanvasGLWidget::requestFrame() {
    // The wish is noted even during a hold, which is how releaseFrames knows that a paint is due.
    // A timer already running is left alone.
    m_frameWanted = true;
    if (m_frameHolds == 0 && !m_frameTimer->isActive())
        m_frameTimer->start();
}

void QCanvasGLWidget::holdFrames() {
    // Holds are counted, so they may nest, and each needs its own releaseFrames. A hold keeps back
    // the timer's paints, not a direct call of paintGL.
    ++m_frameHolds;
}

void QCanvasGLWidget::releaseFrames() {
    // The order of the tests matters: the count is lowered only when above zero, so a surplus
    // release changes nothing. After two holds the first release goes from 2 to 1 and does
    // nothing; the second reaches 0 and starts the timer.
    if (m_frameHolds > 0 && --m_frameHolds == 0 && m_frameWanted && !m_frameTimer->isActive())
        m_frameTimer->start();
}

void QCanvasGLWidget::paintGL() {
    // A paint now draws what was asked for until now.
    m_frameWanted = false;
    // A direct call makes the waiting timer needless, so it is stopped. As the flag was cleared
    // before drawing, a request made during this paint starts the timer again and gets a frame of
    // its own.
    m_frameTimer->stop();
    initializeGL();
    if (makeContextCurrent()) {
        paintCoreGL();
        if (canPaint())
            context()->swapBuffers(this);
        doneContextCurrent();
    }
    ++m_paintedFrames;
    if (!isVisible())
        return;
    // Counts the paints within one turn of the event loop. The first one queues the reset, so a
    // logged number above 1 shows that the view was painted more than once in that turn.
    if (m_turnPaints++ == 0)
        QTimer::singleShot(0, this, [this] { m_turnPaints = 0; });
    logStream() << "QCanvasGLWidget::paintGL " << m_turnPaints << "\n";
}

// Clears whichever framebuffer is bound, the window or a cell's buffer. glClear is not limited by
// the viewport, so the exterior fills it to the edges.
void QCanvasGLWidget::clearToExterior() {
    QOpenGLFunctions_3_3_Core* gl = renderDevice()->gl();
    const G3D::Color3 e = exteriorColour();
    gl->glClearColor(e.r, e.g, e.b, 0.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Expects the context to be current, as paintGL makes it. It brings the settings up to date first,
// then decides how much to redraw, and then paints the grid, the playback preview, the canvas or
// the stored preview.
void QCanvasGLWidget::paintCoreGL() {
    if (!isVisible() || !renderDevice())
        return;
    if (!renderDevice()->initialized() && !renderDevice()->initGL())
        return;
    QOpenGLFunctions_3_3_Core* gl = renderDevice()->gl();
    if (paintEmpty()) {
        paintEmptyGLCore();
        return;
    }
    Project* p = project();
    std::shared_ptr<Panel> panel = activePanel();
    CanvasGLSettings* settings = viewSettings();
    if (!p || !panel || !settings)
        return;
    // Frames never wait for vertical sync.
    applyCurrentContextSwapInterval(context(), 0);

    // The project's display switches are copied in at each paint, before the comparison with the
    // last frame. A switch flipped in the project thus counts as changed settings and redraws the
    // canvas.
    const ProjectSettings& ps = *p->settings();
    settings->setShowCanvasOrigin(ps.showCanvasOrigin());
    settings->setShowActionSafeRegion(ps.showActionSafeRegion());
    settings->setShowTitleSafeRegion(ps.showTitleSafeRegion());
    settings->setShowPanelName(ps.showPanelName());
    settings->setShowPanelTimeCode(ps.showPanelTimeCode());
    settings->setShowPanelFocalLength(ps.showPanelFocalLength());
    settings->setShowPanelDialogue(ps.showPanelDialogue());
    settings->setShowPanelAction(ps.showPanelAction());
    settings->setShowPanelCamera(ps.showPanelCamera());
    settings->setShowPanelTagColor(ps.showPanelTagColor());
    // The tiles hold the onion and light-box looks: a new look composites them again.
    if (applyCanvasPreferences(*settings)) {
        if (WorkspaceGL* h = hub()) {
            if (h->generateGLCanvasTileTextures())
                h->generateGLCanvasTileTextures()->setNeedsRebuild();
            for (auto& split : h->generateSplitGLCanvasTileTextures())
                if (split.second)
                    split.second->setNeedsRebuild();
        }
    }
    // The settings of a layout not shown before get their size from a
    // resize of the view; a layout switch that keeps the view's geometry
    // (a copy of the layout it leaves) brings none, and the fit would be
    // made for an empty view.
    if ((settings->width() <= 0 || settings->height() <= 0) && m_viewWidth > 0 && m_viewHeight > 0) {
        settings->setWidth(m_viewWidth);
        settings->setHeight(m_viewHeight);
        settings->setViewSizeX(m_viewWidth);
        settings->setViewSizeY(m_viewHeight);
    }
    const bool loaded = panel->canvasLoaded();
    // A loaded canvas gives its own size; otherwise the panel's recorded size is used, so the fit
    // is right before the canvas arrives.
    const int cw = loaded ? panel->canvas()->width() : panel->canvasWidth();
    const int ch = loaded ? panel->canvas()->height() : panel->canvasHeight();
    const float zoomBefore = settings->zoom();
    // Negative sizes become 0 before the conversion, since -1 as a 32-bit unsigned value would be
    // 4294967295 and ruin the fit.
    settings->updateFitView(unsigned(std::max(cw, 0)), unsigned(std::max(ch, 0)));
    if (settings->zoom() != zoomBefore)
        emit fitZoomChanged();
    // The settings are compared twice: as they are, and through the cast as CanvasBaseSettings, so
    // a difference in the base part counts as well.
    const bool changed = *settings != m_lastCanvasGLSettings ||
                         static_cast<const CanvasBaseSettings&>(*settings) != m_lastCanvasGLSettings;

    // A moved or zoomed view redraws the whole canvas, and so do rulers or a
    // loading label that come or go.
    const CanvasPreferences* prefs = appCanvasPreferences();
    const bool rulers = prefs && prefs->showRulers() && !CanvasSplitGrid::isSplit(m_layoutMode);
    if (changed || rulers != m_rulersShown || m_loadingOn != m_loadingShown)
        refreshRenderer();
    // Set before the painting below, because paintCanvas reads m_rulersShown to decide whether to
    // draw the rulers.
    m_rulersShown = rulers;
    m_loadingShown = m_loadingOn;
    gl->glViewport(0, 0, m_viewWidth, m_viewHeight);
    if (CanvasSplitGrid::isSplit(m_layoutMode)) {
        // The split grid ends the paint here. It stores the last settings itself and puts loading
        // labels in its cells, so the code below serves the single view only.
        paintSplitGrid(*settings, changed);
        return;
    }
    if (m_previewOn) {
        paintPlaybackPreview(*settings);
    } else if (loaded && !panel->canvasLoading() && !panel->canvasLoadFailed()) {
        // A canvas still loading, or one that failed to load, counts as absent here, and the
        // panel's preview is drawn in its place.
        paintCanvas(*settings, panel, true, false);
    } else {
        logStream() << "   No canvas, show preview\n";
        clearToExterior();
        paintPanelPreview(*settings, panel);
    }
    if (m_loadingOn) {
        G3D::Core::RenderDevice* device = renderDevice();
        // The canvas and preview painters have finished their own 2D set-up by now, so the label
        // opens a new one. It comes last so that it lies over the picture.
        device->push2D(G3D::Rect2D::xywh(0, 0, float(settings->width()), float(settings->height())),
                       settings->height());
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        paintLoadingOverlay(0, settings->height(), 1.0f);
        device->pop2D();
    }
    // Stored after painting, because painting writes to the settings too, such as the draw layer
    // mode. An earlier copy could differ at the next frame with nothing moved.
    m_lastCanvasGLSettings = *settings;
}

void QCanvasGLWidget::paintPanelPreview(CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel) {
    G3D::Core::RenderDevice* device = renderDevice();
    CanvasPreviewGL::paintGL(device, m_previewDrawer.get(), m_guidesDrawer.get(), m_textOverlays.get(),
                             m_gridsDrawer.get(), settings, project(), panel);
}

void QCanvasGLWidget::paintPlaybackPreview(CanvasGLSettings& settings) {
    logStream() << "   We are playing the project Preview\n";
    Project* p = project();
    const ProjectSettings& ps = *p->settings();
    const CanvasPlaybackFrames::Timing timing = CanvasPlaybackFrames::timingOf(*p);
    int frame = ps.currentFrame();
    // The choice may also correct the frame, so it is compared with the project's frame afterwards
    // and written back only when it has moved.
    const CanvasPlaybackFrames::Choice choice = CanvasPlaybackFrames::choose(timing, frame, m_playbackPanelIdx);
    if (frame != ps.currentFrame())
        p->settings()->setCurrentFrame(frame);
    // With a workspace widget the end of playback is queued, so its panel change runs after this
    // paint and not inside it. This frame draws nothing more.
    if (choice.stopPlayback) {
        // The clock must end with the view, or it would keep moving frames.
        if (QWorkspaceWidget* w = panelWorkspace())
            QMetaObject::invokeMethod(w, [w]() { w->endPlayback(); }, Qt::QueuedConnection);
        else
            setPlayback(false, true);
        return;
    }
    logStream() << "Paint Panel Preview: " << m_previewOn << " " << m_loadingOn << " " << choice.paintIndex << "\n";
    // Recorded before the test below, so it also tells when the frame had no panel to paint.
    m_playbackPaintedPanelIdx = choice.paintIndex;
    if (choice.paintIndex < 0)
        return;
    clearToExterior();
    paintPanelPreview(settings, p->panel(size_t(choice.paintIndex)));
}

// Draws one loaded canvas with its overlays. A targeted panel also gets the overlays of the
// current tool. A split cell finds its renderer by canvas uuid and goes without the main mask, the
// rulers and the transform overlay.
void QCanvasGLWidget::paintCanvas(CanvasGLSettings& settings, std::shared_ptr<Panel>& panel, bool targeted,
                                  bool splitCell) {
    Project* p = project();
    if (!p || !activePanel() || !panel || !panel->canvasLoaded())
        return;
    Canvas* canvas = panel->canvas();
    WorkspaceGL* h = hub();
    CanvasToolsSettings* t = tools();
    G3D::Core::RenderDevice* device = renderDevice();
    QOpenGLFunctions_3_3_Core* gl = device->gl();
    const int offsetX = settings.viewOffsetX(), offsetY = settings.viewOffsetY();
    // A cell is drawn from the corner of its own buffer, so the offsets are zero while drawing.
    // They are put back at the end, and a return added between would leave the caller's settings
    // changed.
    settings.setViewOffsetX(0);
    settings.setViewOffsetY(0);

    // How the live stroke enters compositing.
    settings.setDrawLayerMode(CanvasGLSettings::DrawLayerNone);
    settings.setCurrentLayerTranslationActive(false);
    settings.setCurrentLayerTransformActive(false);
    if (t) {
        // The eraser is tested first because a pen turned to its eraser end erases whatever tool
        // is chosen, the paint tool included.
        if (t->currentTool() == CanvasToolEraser || m_stylusEraser)
            settings.setDrawLayerMode(CanvasGLSettings::DrawLayerErase);
        else if (t->currentTool() == CanvasToolPaint)
            settings.setDrawLayerMode(t->paintBrush() && t->paintBrush()->behind() ? CanvasGLSettings::DrawLayerBehind
                                                                                   : CanvasGLSettings::DrawLayerOver);
    }
    // Only the single view's mask is built here. paintSplitGrid builds a cell's mask before it
    // calls this method.
    if (!settings.showQuickMask() && !splitCell)
        m_maskDrawer->rebuild(device, settings, canvas, canvas->getQuickMaskLayer(), false);

    // The stroke shows on the target layer; a panel without one shows it nowhere.
    std::string target;
    if (t && (t->currentTool() == CanvasToolPaint || t->currentTool() == CanvasToolEraser) &&
        t->targetPanelsMode() == CanvasToolTargetSelectedPanels &&
        t->targetPanelsLayersMode() == CanvasToolTargetCurrentLayer) {
        currentLayer(panel->uuid(), target);
        // In the other modes the target stays empty, so an empty string cannot also mean that this
        // panel has no matching layer. A marker that is not empty tells the two apart.
        if (target.empty())
            target = "SKIP";
    }

    layOutTextLayers(panel, canvas);

    // Overlays that moved since the last frame leave nothing behind.
    const bool brushTargeted = targeted && !splitCell;
    G3D::Rect2D refreshArea;
    if (brushTargeted)
        refreshArea = brushOutlineRefreshArea(settings);

    std::shared_ptr<DrawGLCanvas> renderer;
    std::shared_ptr<GenerateGLCanvasTileTextures> generator;
    if (h) {
        if (splitCell) {
            // find is used because the index operator would put a null entry into the hub's map.
            // If either half is missing, the canvas itself is not painted.
            auto r = h->canvasSplitGLRenderer().find(canvas->uuid());
            auto g = h->generateSplitGLCanvasTileTextures().find(canvas->uuid());
            if (r != h->canvasSplitGLRenderer().end() && g != h->generateSplitGLCanvasTileTextures().end()) {
                renderer = r->second;
                generator = g->second;
            }
        } else {
            renderer = h->canvasGLRenderer();
            generator = h->generateGLCanvasTileTextures();
        }
    }
    if (renderer && generator) {
        // The swap leaves the back buffer undefined on a double-buffered surface: repaint last frame's area too.
        const bool doubleBuffered = context()->format().swapBehavior() == QSurfaceFormat::DoubleBuffer;
        Application* app = Application::current();
        // The painted area is kept for the next frame. A surface that is not double-buffered still
        // holds the last picture, so it gets an empty area instead.
        m_lastPaintRect =
            CanvasGL::paintGL(device, renderer, generator, m_guidesDrawer.get(), m_textOverlays.get(),
                              m_gridsDrawer.get(), h->layerDrawer(), rectDrawer().get(), settings, true, target,
                              refreshArea, doubleBuffered ? m_lastPaintRect : G3D::Rect2D(),
                              app ? app->canvasToolsSettings() : nullptr, app ? app->preferences() : nullptr, p, panel);
    }

    // Overlays over the canvas.
    device->push2D(G3D::Rect2D::xywh(0, 0, float(settings.width()), float(settings.height())), settings.height());
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A ratio of 2 counts as high density, while 1.5 itself does not.
    const bool highDensity = QBaseGLWidget::pixelRatio() > 1.5f;
    // The striped outline of a line, rectangle or circle stroke, and the
    // gradient's line, follow the drag until the release stamps them.
    if (Application* app = Application::current()) {
        const std::shared_ptr<CanvasToolsSettings> tools = app->canvasToolsSettings();
        const ViewportInputBase& in = *input();
        // The button and the pressure must both agree, so a pen that barely touches, at a pressure
        // of 0.05 for instance, shows no outline.
        if (tools && in.mouseLeft() && in.tabletPressure() > 0.1f) {
            const bool shift = g_customApplication ? g_customApplication->shiftModifier()
                                                   : bool(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
            const CanvasToolMode tool = tools->currentTool();
            // A freeform stroke needs no outline of this kind, so only the other brush shapes draw
            // one.
            if ((tool == CanvasToolPaint || tool == CanvasToolEraser) &&
                DrawGLCanvasToolsOverlay::brushShape(*tools) != CanvasToolBrushFreeform)
                m_toolsOverlay->drawBrushTool(device, tools, in.pressMousePos(), in.curentMousePos(), shift,
                                              highDensity);
            else if (tool == CanvasToolGradient)
                m_toolsOverlay->drawGradientTool(device, in.pressMousePos(), in.curentMousePos(), shift, highDensity);
        }
    }
    // Without a held selection there is no edge to outline: the full-view
    // ants pass is left out.
    const bool selectionHeld =
        canvas->selectionMode() == CanvasSelectionMode::QuickMask && canvas->getQuickMaskLayer() != nullptr;
    // While the quick mask itself is shown, it already makes the selection visible and the ants
    // are left out.
    if (!settings.showQuickMask() && selectionHeld) {
        if (splitCell) {
            for (auto& cell : m_splitCellMasks)
                if (cell.first == panel->uuid())
                    cell.second->drawMarchingAnts(device, settings, m_antsPhase, highDensity);
        } else {
            m_maskDrawer->drawMarchingAnts(device, settings, m_antsPhase, highDensity);
        }
    }
    if (targeted && !splitCell) {
        auto live = m_transformMatrices.find(panel->uuid());
        // A zero matrix stands for no transform in progress. Used as it is, it would collapse the
        // outline to a point, so the identity takes its place.
        const G3D::Matrix2D matrix = live == m_transformMatrices.end() || live->second == G3D::Matrix2D::zero()
                                         ? G3D::Matrix2D::identity()
                                         : live->second;
        paintLayerBoundaryTransformOverlay(settings, panel, canvas->getCurrentLayer(), m_translateOffset, matrix);
        if (!m_playbackOn)
            paintSelectionToolMarchingAntsOverlay(settings);
    }
    if (targeted)
        paintTextCursor(settings, canvas);
    // Split cells are drawn whole every frame: their outline needs no refresh area.
    if (brushTargeted) {
        paintBrushOutline(settings, input()->curentMousePos());
    } else if (targeted && splitCell) {
        G3D::Vector2 inCell;
        if (splitCellPointer(inCell))
            paintBrushOutline(settings, inCell);
    }
    if (m_dropHighlight && targeted) {
        const QColor c = g_customApplication ? g_customApplication->highlightColor() : QColor(48, 140, 198);
        G3D::Rect2D r;
        // The right and bottom edges are inclusive, so left equal to right + 1 is a rectangle
        // without width. An empty one, such as 0, 0, -1, -1, means the whole view, drawn 10 pixels
        // in from its edges.
        if (m_dropHighlightRect[0] == m_dropHighlightRect[2] + 1 &&
            m_dropHighlightRect[1] == m_dropHighlightRect[3] + 1)
            r = G3D::Rect2D::xyxy(10.0f, 10.0f, float(settings.width() - 10), float(settings.height() - 10));
        else
            r = G3D::Rect2D::xyxy(float(m_dropHighlightRect[0]), float(m_dropHighlightRect[1]),
                                  float(m_dropHighlightRect[2] + 1), float(m_dropHighlightRect[3] + 1));
        rectDrawer()->drawFill(device, r, 0.0f, G3D::Color4(c.redF(), c.greenF(), c.blueF(), 0.7f), nullptr);
        // The highlight moves with the pointer: the canvas under it is redrawn next frame.
        if (renderer)
            renderer->setNeedsRefresh();
    }
    if (!splitCell && m_rulersShown) {
        const ViewportInputBase& in = *input();
        m_rulersDrawer->draw(device, settings, QBaseGLWidget::pixelRatio(), canvas->width(), canvas->height(),
                             in.curentMousePos().x, in.curentMousePos().y);
    }
    device->pop2D();
    settings.setViewOffsetX(offsetX);
    settings.setViewOffsetY(offsetY);
}

// Paints in two passes: each cell into its own buffer, then the buffers onto the window. A cell
// that has not changed can therefore be shown again without being drawn again.
void QCanvasGLWidget::paintSplitGrid(CanvasGLSettings& settings, bool settingsChanged) {
    Project* p = project();
    G3D::Core::RenderDevice* device = renderDevice();
    QOpenGLFunctions_3_3_Core* gl = device->gl();
    const int panelCount = int(p->panels().size());
    const int first = CanvasSplitGrid::firstPanel(m_splitOffset, panelCount);
    const CanvasSplitGrid::Geometry g = CanvasSplitGrid::geometry(m_layoutMode, m_viewWidth, m_viewHeight);
    // Both updates come before the first cell is drawn. The pass below binds the buffers by cell
    // index, and paintCanvas looks up the renderers by canvas uuid.
    updateSplitFramebuffers();
    updateLayoutVisiblePanels(first);
    WorkspaceGL* h = hub();
    gl->glViewport(0, 0, m_viewWidth, m_viewHeight);
    clearToExterior();
    for (auto& r : h->canvasSplitGLRenderer())
        r.second->setNeedsRefresh();
    CanvasToolsSettings* t = tools();
    const std::vector<std::string> selected = p->selectedPanelsUuids();
    auto isSelected = [&](const std::string& uuid) {
        return std::find(selected.begin(), selected.end(), uuid) != selected.end();
    };
    const int cells = layoutModePanelCount();
    // First pass: each cell's picture into its buffer, when it may have changed.
    for (int cell = 0; cell < cells; ++cell) {
        const int pIndex = first + cell;
        // Cells past the last panel have no picture. In a grid of four that starts at panel 4 of
        // 6, cells 0 and 1 show panels 4 and 5, and cells 2 and 3 are passed over.
        if (size_t(cell) >= m_splitFramebuffers.size() || pIndex >= panelCount)
            continue;
        std::shared_ptr<Panel> panel = p->panel(size_t(pIndex));
        if (!panel)
            continue;
        const std::pair<std::string, int> version(panel->uuid(), panel->previewImageVersion());
        // A loaded canvas may change at any time and is painted every frame. A panel that is not
        // loaded shows its preview image, so it is painted again only for another panel, a new
        // image version or changed settings.
        const bool repaint = panel->canvasLoaded() || settingsChanged || m_splitCellPreviews[size_t(cell)] != version;
        m_splitCellPreviews[size_t(cell)] = version;
        // The cell's buffer still holds the earlier picture, and the second pass draws that.
        if (!repaint)
            continue;
        const bool targeted =
            t && ((t->targetPanelsMode() == CanvasToolTargetSelectedPanels && isSelected(panel->uuid())) ||
                  (t->targetPanelsMode() == CanvasToolTargetCurrentPanel && panel->uuid() == p->currentPanelUuid()));
        // Cells fill the grid row by row: with three columns, cell 5 is in column 2 of row 1,
        // counted from 0.
        const int column = cell % g.columns, row = cell / g.columns;
        // Each cell works on a copy, so its size and its zoom do not reach the view's settings or
        // the next cell.
        CanvasGLSettings cellSettings = settings;
        cellSettings.setViewOffsetX(column * g.cellWidth);
        cellSettings.setViewOffsetY(row * g.cellHeight);
        cellSettings.setWidth(g.cellWidth);
        cellSettings.setHeight(g.cellHeight);
        // The cell is drawn into its own buffer: that buffer is the whole framebuffer.
        cellSettings.setViewSizeX(g.cellWidth);
        cellSettings.setViewSizeY(g.cellHeight);
        // The fit is worked out per panel, because canvases in one grid may differ in size.
        cellSettings.setFitView(true);
        const int cw = panel->canvasLoaded() ? panel->canvas()->width() : panel->canvasWidth();
        const int chh = panel->canvasLoaded() ? panel->canvas()->height() : panel->canvasHeight();
        cellSettings.updateFitView(unsigned(std::max(cw, 0)), unsigned(std::max(chh, 0)));
        auto& mask = m_splitCellMasks[size_t(cell)];
        // After scrolling, a cell may show another panel. Its mask drawer still holds the former
        // panel's mask and must build it anew.
        if (mask.first != panel->uuid()) {
            mask.first = panel->uuid();
            mask.second->setNeedsRebuild();
        }
        OpenGLOffscreenTextureBuffer& buffer = *m_splitFramebuffers[size_t(cell)];
        // From here to the unbind all drawing goes into the cell's buffer, so the viewport must
        // have the cell's size. Leaving the loop body between the two would send later drawing to
        // the wrong place.
        buffer.bind(OpenGLOffscreenBuffer::ReadDraw);
        gl->glViewport(0, 0, g.cellWidth, g.cellHeight);
        if (!cellSettings.showQuickMask() && panel->canvasLoaded() && panel->canvas()->getQuickMaskLayer())
            mask.second->rebuild(device, cellSettings, panel->canvas(), panel->canvas()->getQuickMaskLayer(), false);
        if (!m_previewOn && panel->canvasLoaded()) {
            // The count test keeps the index operator from adding a null renderer for a canvas
            // that has none.
            if (h->canvasSplitGLRenderer().count(panel->canvas()->uuid()))
                h->canvasSplitGLRenderer()[panel->canvas()->uuid()]->setNeedsRefresh();
            paintCanvas(cellSettings, panel, targeted, true);
        } else {
            clearToExterior();
            paintPanelPreview(cellSettings, panel);
            // The panel's caption over its preview; a press on it picks the
            // panel, a double click renames it.
            const float ratio = QBaseGLWidget::pixelRatio();
            const G3D::Color3 e = exteriorColour();
            device->push2D(G3D::Rect2D::xywh(0, 0, float(g.cellWidth), float(g.cellHeight)), g.cellHeight);
            m_infoOverlays->drawOverlays(device, cellSettings, panel, G3D::Color4(e.r, e.g, e.b, 1.0f),
                                         G3D::Color4(0, 0, 0, 1), int(13 * ratio),
                                         G3D::Vector2int32(int(15 * ratio), int(2 * ratio)));
            // In preview mode a loaded panel comes through this branch too, so the label is
            // limited to panels whose canvas is not there yet.
            if (!panel->canvasLoaded())
                paintLoadingOverlay(0, g.cellHeight, 1.0f);
            device->pop2D();
        }
        buffer.unbind();
    }
    // Second pass: the cells onto the window with borders and marks.
    gl->glViewport(0, 0, m_viewWidth, m_viewHeight);
    device->push2D(G3D::Rect2D::xywh(0, 0, float(m_viewWidth), float(m_viewHeight)), m_viewHeight);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const std::shared_ptr<Panel> active = activePanel();
    for (const CanvasSplitGrid::CellDraw& c :
         CanvasSplitGrid::compositeCells(m_layoutMode, m_splitOffset, panelCount, int(m_splitFramebuffers.size()))) {
        const CanvasSplitGrid::CellRect cr = g.viewRect(c.column, c.row);
        const G3D::Rect2D rect = G3D::Rect2D::xywh(float(cr.x), float(cr.y), float(cr.w), float(cr.h));
        // Gives the cell's rectangle drawn in by d on all sides. The black line at 1 and the white
        // line at 2 keep the border visible on both light and dark pictures.
        auto inset = [&](float d) {
            return G3D::Rect2D::xyxy(rect.x0() + d, rect.y0() + d, rect.x1() - d, rect.y1() - d);
        };
        // This cell offers a new panel and has no picture, so it gets its border and the plus sign
        // and skips the buffer below.
        if (c.kind == CanvasSplitGrid::CellDraw::PlusCell) {
            logStream() << "Special " << c.panelIndex << " " << panelCount << "\n";
            rectDrawer()->drawPoly(device, inset(1), 0.0f, G3D::Color4(0, 0, 0, 0.3f), 1.0f, true);
            rectDrawer()->drawPoly(device, inset(2), 0.0f, G3D::Color4(1, 1, 1, 0.3f), 1.0f, true);
            const CanvasSplitGrid::PlusSign s = CanvasSplitGrid::plusSign(cr);
            for (const CanvasSplitGrid::CellRect& bar : {s.vertical, s.horizontal})
                rectDrawer()->drawFill(device,
                                       G3D::Rect2D::xywh(float(bar.x), float(bar.y), float(bar.w), float(bar.h)), 0.0f,
                                       G3D::Color4(0.6f, 0.6f, 0.6f, 1.0f), nullptr);
            continue;
        }
        const std::shared_ptr<OpenGLOffscreenTextureBuffer>& buffer = m_splitFramebuffers[size_t(c.cellIndex)];
        if (!buffer)
            continue;
        std::shared_ptr<Panel> panel = p->panel(size_t(c.panelIndex));
        auto texture =
            G3D::Core::Texture::fromGLTexture("splitCell", buffer->colorTexture(),
                                              G3D::Core::Texture::Dimension::DIM_2D, G3D::Core::Texture::Format::RGBA8);
        // The buffer's rows run bottom first: the cell is drawn mirrored about its middle row.
        const G3D::Matrix4 savedObject = device->objectToWorldMatrix();
        // The scale is applied first and then the shift, so y becomes y0 + y1 - y. In a cell from
        // 100 to 300, row 100 lands on 300 and row 300 on 100.
        device->setObjectToWorldMatrix(G3D::Matrix4::translation(0.0f, rect.y0() + rect.y1(), 0.0f) *
                                       G3D::Matrix4::scale(G3D::Vector3(1.0f, -1.0f, 1.0f)));
        rectDrawer()->drawFill(device, rect, 0.0f, G3D::Color4(1, 1, 1, 1), texture);
        // Restored before the borders and the checkbox, which would otherwise be drawn mirrored as
        // well.
        device->setObjectToWorldMatrix(savedObject);
        // The active panel gets a thicker and darker border. Being selected is a separate state,
        // shown by the checkbox.
        const bool isActive = panel && active && panel->uuid() == active->uuid();
        rectDrawer()->drawPoly(device, inset(1), 0.0f, G3D::Color4(0, 0, 0, isActive ? 0.6f : 0.3f),
                               isActive ? 3.0f : 1.0f, true);
        rectDrawer()->drawPoly(device, inset(2), 0.0f, G3D::Color4(1, 1, 1, 0.3f), isActive ? 3.0f : 1.0f, true);
        paintCheckboxOverlay(cr.x + 1, cr.y + 4, 1.0f, panel && isSelected(panel->uuid()));
    }
    device->pop2D();
    // The settings are left describing the whole view again, with no offset, as other code reads
    // them between paints.
    settings.setViewOffsetX(0);
    settings.setViewOffsetY(0);
    settings.setWidth(m_viewWidth);
    settings.setHeight(m_viewHeight);
    settings.setFitView(true);
    // paintCoreGL returns straight after this method, so the copy for the next comparison is made
    // here. Without it, settingsChanged would stay true and the unloaded cells would be painted
    // every frame.
    m_lastCanvasGLSettings = settings;
}
