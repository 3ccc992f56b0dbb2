// QWorkspaceWidget: which viewport the main area shows, its layout, and the
// refresh, tool and preview requests routed to the views.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/GuiThread.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/WorkspaceLayoutSettings.h"
#include "UI/TimeLinePlaybackCubeb.h"
#include "UI/Toolbars/QCanvasToolbarWidget.h"
#include "UI/Workspaces/QWindowsToolbarWidget.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QStageToolbarWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWelcomeWidget.h"
#include "UI/Workspaces/QWindowContainerWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceSplitter.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include <QCursor>
#include <QSplitterHandle>
#include <QTimer>

namespace {

// With a window 800 pixels high, the toolbar covers rows 0 to 39, the splitters start at 41, and
// the outer splitter gets the remaining 759.
constexpr int kToolbarHeight = 40;
// The splitters start one pixel below the toolbar.
constexpr int kSplitterTop = kToolbarHeight + 1;
// A handle is 4 pixels wide while the docks can be resized and 1 pixel while their size is locked;
// layoutSplitters chooses between the two on each layout.
constexpr int kSplitterHandleWidth = 4;
constexpr int kLockedSplitterHandleWidth = 1;

} // namespace

// Makes the toolbar strip and the welcome page on first need, both hidden until showViewportMode
// decides which one is seen. Each has its own null check, so repeated calls cost little.
// setViewportMode, showViewportMode and updateViewportUI call this first because the mode code
// uses both pointers without testing them. Both are children of this widget, which deletes them.
void QWorkspaceWidget::ensureViewModeWidgets() {
    if (!m_toolbarWidget) {
        m_toolbarWidget = new QWorkspaceToolbarWidget(this);
        m_toolbarWidget->setObjectName(QStringLiteral("toolBarWidget"));
        m_toolbarWidget->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(255, 255, 255, 0); }"));
        m_toolbarWidget->setCanvasToolbarWidget(new QCanvasToolbarWidget(m_toolbarWidget));
        m_toolbarWidget->setStageToolbarWidget(new QStageToolbarWidget(m_toolbarWidget));
        m_toolbarWidget->hide();
    }
    if (!m_welcomeWidget) {
        m_welcomeWidget = new QWelcomeWidget(this);
        m_welcomeWidget->setObjectName(QStringLiteral("welcomeWidget"));
        m_welcomeWidget->hide();
    }
}

// Stores the wanted mode and has showViewportMode carry it out. A request for the mode already
// shown does no switch, so it neither brings hidden docks back nor saves or loads a layout.
void QWorkspaceWidget::setViewportMode(ViewportMode mode) {
    logStream() << "QWorkspaceWidget::setViewportMode " << int(mode) << " " << int(m_viewportMode) << "\n";
    ensureViewModeWidgets();
    // The GL hub is built only when a canvas or stage is first asked for; the welcome page alone
    // does without it.
    if ((mode == ViewportModeCanvas || mode == ViewportModeStage) && !m_gl)
        buildGLWidgets(centralWidget());
    // Both values are compared because m_viewportMode is the mode asked for and
    // m_shownViewportMode the one last laid out. While they differ, even a request for the current
    // mode goes through the whole switch.
    if (mode == m_viewportMode && mode == m_shownViewportMode) {
        // Not a switch, but the views hidden for want of a panel show now
        // that there is one.
        if (!viewportShown())
            showViewportMode();
        return;
    }
    // A real switch brings hidden docks back.
    if (QApplicationPreferences* preferences = interfacePreferences(); preferences && !preferences->paletteDocksVisible())
        preferences->setPaletteDocksVisible(true);
    applyPaletteDockPreferences();
    // Must be set before the call below, which takes no argument and reads the mode from this
    // field.
    m_viewportMode = mode;
    showViewportMode();
}

// Tells whether the last showViewportMode still fits the present state. In Canvas mode without a
// panel the flag is set but m_panel is null, so the answer is true; once a panel is there it turns
// false, and the next updateViewportUI lays the area out again and clears the flag.
bool QWorkspaceWidget::viewportShown() const {
    return m_shownViewportMode == m_viewportMode && !(m_viewsHiddenForWantOfPanel && m_panel);
}

// Arranges the whole area for m_viewportMode and m_panel. It runs for real switches and also when
// a panel turns up in the same mode; in that second case the previous and new modes are equal, so
// the layout save, the layout load and the redraw on leaving the stage are all passed over.
void QWorkspaceWidget::showViewportMode() {
    ensureViewModeWidgets();
    if ((m_viewportMode == ViewportModeCanvas || m_viewportMode == ViewportModeStage) && !m_gl)
        buildGLWidgets(centralWidget());
    // Kept before the field is overwritten, since the steps below depend on where the switch comes
    // from. A negative value means that no mode has been shown yet.
    const int previousShownMode = m_shownViewportMode;
    m_shownViewportMode = m_viewportMode;
    // The welcome page needs no panel, so the flag is set only for the canvas and stage modes.
    m_viewsHiddenForWantOfPanel = m_viewportMode != ViewportModeNone && !m_panel;
    if (QWorkspaceMenuBar* menuBar = workspaceMenuBar())
        menuBar->setViewportMode(m_viewportMode);
    QCanvasViewWidget* canvasView = m_gl ? m_gl->canvasViewWidget() : nullptr;
    // Both tablet handlers are stopped whatever the mode. Only the view shown with a panel starts
    // its own again at the end, so a hidden view is not left handling the pen.
    if (canvasView)
        canvasView->stopTabletEventHandler();
    QStageViewWidget* stageView = m_gl ? m_gl->stageViewWidget() : nullptr;
    if (stageView)
        stageView->stopTabletEventHandler();

    // The welcome page takes the whole widget, toolbar strip included, and returns before any of
    // the viewport steps below.
    if (m_viewportMode == ViewportModeNone) {
        updateWindowTitle();
        m_toolbarWidget->hide();
        m_welcomeWidget->setGeometry(0, 0, width(), height());
        m_welcomeWidget->show();
        m_welcomeWidget->raise();
        if (canvasView)
            canvasView->hideAll();
        if (stageView)
            stageView->hideAll();
        // Only the stage buffers are let go. The hub and its views stay, so going back to a
        // viewport does not build them again.
        if (m_gl)
            m_gl->releaseStageBuffers();
        setSplittersVisible(false);
        showToolbars(false, false, false);
        // Leaving a viewport keeps its palette windows and docks for the
        // next time one is shown.
        if (g_customApplication && (previousShownMode == ViewportModeCanvas || previousShownMode == ViewportModeStage)) {
            // The layout is saved before the floating windows are closed below, while they are
            // still open. The current workspace's layout is loaded again on the way from the
            // welcome page to a viewport.
            const std::string id = g_customApplication->currentWorkspaceUI();
            g_customApplication->saveUISettings(id);
            WorkspaceLayoutSettings::save(*this, id);
        }
        closeFloatingPaletteWindows();
        if (QWorkspaceWindow* window = workspaceWindow()) {
            window->setMinimumSize(900, 500);
            window->setDefaultWindowSize(false);
        }
        return;
    }

    m_welcomeWidget->hide();
    m_toolbarWidget->show();
    updateWindowTitle();
    // Coming from the welcome page (or the first start) the palette windows
    // of the current layout are made and docked.
    if (g_customApplication && (previousShownMode == ViewportModeNone || previousShownMode < 0))
        g_customApplication->loadUISettings(g_customApplication->currentWorkspaceUI());
    // Without a panel the mode still changes, but the splitters, the three toolbars and both views
    // stay hidden until one is set.
    const bool withPanel = m_panel != nullptr;
    setSplittersVisible(withPanel);
    // At most one of the canvas and stage toolbars is shown; the windows toolbar goes with either
    // of them.
    showToolbars(withPanel && m_viewportMode == ViewportModeCanvas, withPanel && m_viewportMode == ViewportModeStage,
                 withPanel);
    layoutSplitters();

    if (m_viewportMode == ViewportModeCanvas) {
        // Whatever road leads from the stage to the canvas (View Mode, the
        // workspace box, a layout load), the canvas shows the stage as it is
        // now; a stage layer made since the last change is kept.
        if (previousShownMode == ViewportModeStage && withPanel && stageView && stageView->lumbrelApp() &&
            m_panel->stagePreviewChanged()) {
            // A canvas without a stage layer gets none here, as only an existing layer is redrawn.
            // The focal length below is passed on in both cases.
            Canvas* canvas = m_panel->canvas(true);
            if (canvas && canvas->getStageLayer())
                m_gl->generateStageLayer(m_panel, canvas->getStageLayer());
            // The canvas's overlays name the panel camera's focal length.
            if (Stage* shown = stage(); shown && shown->panelCamera()) {
                // The panel takes over the camera's value first, then the overlays are marked
                // dirty so that they are drawn again with it.
                const float focalLength = shown->panelCamera()->cameraFocalLength;
                m_panel->followStageCameraFocalLength(focalLength);
                logStream() << "X cameraFocalLength " << focalLength << "\n";
                m_gl->setDrawOverlaysDirty(true);
            }
        }
        // The canvas views show the panels left in the Stage view as left.
        settlePendingStageLayers();
        // Hiding the stage view and releasing its buffers come after the stage layers above are
        // drawn and settled; keep that order when adding steps.
        if (stageView)
            stageView->hideAll();
        if (m_gl)
            m_gl->releaseStageBuffers();
        if (canvasView) {
            // The view gets its geometry before it is shown, so it does not appear at the size of
            // an earlier layout, and its tablet handler starts only once it is visible.
            if (withPanel) {
                layoutViewsInCentralWidget();
                canvasView->showAll();
                canvasView->startTabletEventHandler();
            } else {
                canvasView->hideAll();
            }
        }
    } else {
        if (canvasView)
            canvasView->hideAll();
        if (stageView) {
            if (withPanel) {
                layoutViewsInCentralWidget();
                stageView->showAll();
                stageView->updateUI();
                stageView->startTabletEventHandler();
            } else {
                stageView->hideAll();
            }
        }
    }
}

// Sets only the toolbars inside the strip. Whether the strip itself is visible is up to
// showViewportMode.
void QWorkspaceWidget::showToolbars(bool canvas, bool stage, bool windows) {
    if (!m_toolbarWidget)
        return;
    if (QWidget* toolbar = m_toolbarWidget->canvasToolbarWidget())
        toolbar->setVisible(canvas);
    if (QWidget* toolbar = m_toolbarWidget->stageToolbarWidget())
        toolbar->setVisible(stage);
    if (QWidget* toolbar = m_toolbarWidget->windowsToolbarWidget())
        toolbar->setVisible(windows);
}

void QWorkspaceWidget::closeFloatingPaletteWindows() {
    if (!g_customApplication)
        return;
    // Docked windows stay in their docks, hidden with the splitters, so the
    // arrangement is there again when a panel is shown.
    std::vector<QPaletteWindow*> floating;
    // The windows are gathered first and closed in a second loop, so a close that changes the
    // window map cannot upset the walk over it.
    for (const auto& [uuid, window] : g_customApplication->paletteWindows())
        if (window && !window->docked())
            floating.push_back(window);
    for (QPaletteWindow* window : floating)
        window->close();
}

// Fits the splitters under the toolbar and applies the size lock to their handles. Without
// preferences the docks count as unlocked.
void QWorkspaceWidget::layoutSplitters() {
    // The height is held at zero for a window shorter than the toolbar: at 30 pixels, 30 - 41
    // would give -11.
    outerSplitter()->setGeometry(0, kSplitterTop, width(), std::max(0, height() - kSplitterTop));
    const QApplicationPreferences* preferences = interfacePreferences();
    const bool locked = preferences && preferences->paletteDocksLockSize();
    for (QWorkspaceSplitter* splitter : {horizontalSplitter(), verticalSplitter()}) {
        splitter->setHandleWidth(locked ? kLockedSplitterHandleWidth : kSplitterHandleWidth);
        // A locked handle is disabled as well as narrowed, since a one-pixel handle could still be
        // dragged.
        for (int i = 0; i < splitter->count(); ++i)
            if (QSplitterHandle* handle = splitter->handle(i))
                handle->setEnabled(!locked);
        splitter->refresh();
    }
}

// Sizes only the view of the current mode to fill the central widget. The other keeps its old
// geometry until its mode is shown, which is why showViewportMode calls this before showAll.
void QWorkspaceWidget::layoutViewsInCentralWidget() {
    if (!m_gl)
        return;
    if (m_viewportMode == ViewportModeCanvas) {
        if (QCanvasViewWidget* canvasView = m_gl->canvasViewWidget())
            canvasView->setGeometry(0, 0, centralWidget()->width(), centralWidget()->height());
    } else if (m_viewportMode == ViewportModeStage) {
        if (QStageViewWidget* stageView = m_gl->stageViewWidget())
            stageView->setGeometry(0, 0, centralWidget()->width(), centralWidget()->height());
    }
}

// Brings layout, title and toolbars up to date with the current size, mode and panel. Off the
// interface thread it does nothing, and the request is not posted for later.
void QWorkspaceWidget::updateViewportUI() {
    if (!onGuiThread())
        return;
    ensureViewModeWidgets();
    // Catches a panel that was set, or a mode that was changed, without a call to setViewportMode.
    if (!viewportShown())
        showViewportMode();
    // The title carries the unsaved marks, which saves and edits change
    // without a mode switch.
    updateWindowTitle();
    const int w = width();
    const int h = height();
    if (m_viewportMode == ViewportModeNone) {
        m_welcomeWidget->setGeometry(0, 0, w, h);
        return;
    }
    if (!m_gl)
        return;
    applyPaletteDockPreferences();
    layoutSplitters();
    // The strip is placed by hand over the full width and raised, as no layout or splitter holds
    // it.
    m_toolbarWidget->setGeometry(0, 0, w, kToolbarHeight);
    m_toolbarWidget->raise();
    if (m_viewportMode == ViewportModeCanvas) {
        if (QCanvasViewWidget* canvasView = m_gl->canvasViewWidget()) {
            m_toolbarWidget->updateUI();
            layoutViewsInCentralWidget();
            canvasView->updateUI();
        }
    } else if (m_viewportMode == ViewportModeStage) {
        if (QStageViewWidget* stageView = m_gl->stageViewWidget()) {
            m_toolbarWidget->updateUI();
            layoutViewsInCentralWidget();
            // viewportShown compares modes and the panel, not the widget's own visibility, so a
            // stage view hidden by other means is brought back here.
            if (m_panel && !stageView->isVisible())
                stageView->showAll();
            stageView->updateUI();
        }
    }
    // Without a panel the mode switch hid the docks; a refresh does not
    // bring them back over an empty area.
    if (m_panel) {
        setSplittersVisible(true);
        if (m_quickStartHintsPending) {
            // Cleared before the timer is started, so further refreshes in the same turn do not
            // queue the hints twice.
            m_quickStartHintsPending = false;
            // Made in a later turn: this runs inside the layout load of an
            // opening project, which keeps the window from answering already.
            QTimer::singleShot(0, this, [] {
                if (g_customApplication)
                    g_customApplication->quickStartHintsGUI(false);
            });
        }
    }
}

// Asks the view of the current mode for a new picture. On the welcome page, or off the interface
// thread, nothing is drawn.
void QWorkspaceWidget::updateGL() {
    if (!m_gl || !onGuiThread())
        return;
    if (m_viewportMode == ViewportModeCanvas) {
        // Drawn in a later turn, as the stage view is: the notifications of
        // one command and its panel change make one paint.
        if (QCanvasViewWidget* canvasView = m_gl->canvasViewWidget())
            canvasView->requestFrame();
    } else if (m_viewportMode == ViewportModeStage) {
        if (QStageViewWidget* stageView = m_gl->stageViewWidget())
            stageView->updateGL();
    }
}

// Marks what the next canvas paint must redo, then asks for that paint. With refreshOnly the
// renderers refresh from the tile textures they have; without it the textures are rebuilt too,
// which costs more. In Stage mode nothing is marked and only the paint is requested.
void QWorkspaceWidget::updateViewport(bool refreshOnly) {
    if (!m_gl)
        return;
    QCanvasViewWidget* canvasView = m_gl->canvasViewWidget();
    QCanvasGLWidget* active = canvasView ? canvasView->activeGLWidget() : nullptr;
    if (active && m_viewportMode == ViewportModeCanvas) {
        active->setCanvasMaskNeedsRebuild(std::string());
        if (auto& renderer = m_gl->canvasGLRenderer())
            renderer->setNeedsRefresh();
        // Split views have their own renderers and tile textures, kept by uuid, so they are marked
        // along with the main ones; an entry may hold no object.
        for (auto& [uuid, renderer] : m_gl->canvasSplitGLRenderer())
            if (renderer)
                renderer->setNeedsRefresh();
        if (!refreshOnly) {
            if (auto& tiles = m_gl->generateGLCanvasTileTextures())
                tiles->setNeedsRebuild();
            for (auto& [uuid, tiles] : m_gl->generateSplitGLCanvasTileTextures())
                if (tiles)
                    tiles->setNeedsRebuild();
        }
    }
    updateGL();
}

// Layout comes first because it may switch the shown mode, then the drawing. Tiles are not rebuilt
// here; changed ones are announced through canvasRendererAddToQueue.
void QWorkspaceWidget::updateUI() {
    updateViewportUI();
    updateViewport(true);
}

// ---------------------------------------------------------------- notifications

void QWorkspaceWidget::updateUI_projectChanged() {
    updateUI();
}

void QWorkspaceWidget::updateUI_panelChanged() {
    updateUI();
}

void QWorkspaceWidget::updateUI_canvasChanged() {
    updateUI();
}

void QWorkspaceWidget::updateUI_stageChanged() {
    updateUI();
}

void QWorkspaceWidget::updateUI_stageSelectionChanged() {
    updateUI();
}

// A colour change touches neither layout nor picture, so the toolbar alone is refreshed.
void QWorkspaceWidget::updateUI_currentColorChanged() {
    if (m_viewportMode == ViewportModeCanvas && m_toolbarWidget)
        m_toolbarWidget->updateUI();
}

void QWorkspaceWidget::updateUI_toolsChanged() {
    if (m_viewportMode != ViewportModeCanvas)
        return;
    if (m_toolbarWidget)
        m_toolbarWidget->updateUI();
    QCanvasViewWidget* canvasView = m_gl ? m_gl->canvasViewWidget() : nullptr;
    QWidget* container = canvasView ? canvasView->containerWidget() : nullptr;
    QCanvasGLWidget* active = canvasView ? canvasView->activeGLWidget() : nullptr;
    // The pointer's global position is mapped into the container's coordinates, and the tool
    // cursor is set only when it lies inside. With the pointer over a palette the cursor is left
    // alone.
    if (active && container && container->isVisible() && container->rect().contains(container->mapFromGlobal(QCursor::pos())))
        active->updateToolCursor();
}

// ---------------------------------------------------------------- render queue

namespace {

// Queues a layer and, for a group, everything below it, parents before children. A group holding
// one plain layer and one group with a single layer makes four entries. Null children are skipped,
// but the layer passed in must not be null.
void queueLayerTree(GenerateGLCanvasTileTextures& tiles, const std::shared_ptr<Layer>& layer) {
    tiles.addToQueue(layer);
    if (layer->type() == LayerType::Group)
        for (const auto& child : layer->children())
            if (child)
                queueLayerTree(tiles, child);
}

} // namespace

// The four overloads share one pattern: the work goes to the main view's tile textures if its
// renderer exists, and to the split view's textures kept under the canvas's uuid. Both may apply,
// so neither excludes the other.
void QWorkspaceWidget::canvasRendererAddToQueue(const Canvas* canvas) {
    if (!canvas || !m_gl)
        return;
    if (m_gl->canvasGLRenderer())
        if (auto& tiles = m_gl->generateGLCanvasTileTextures())
            tiles->addToQueue(canvas, true);
    auto& split = m_gl->generateSplitGLCanvasTileTextures();
    // find is used rather than the index operator, which would add an empty entry for each canvas
    // that has no split view.
    if (auto it = split.find(canvas->uuid()); it != split.end() && it->second)
        it->second->addToQueue(canvas, true);
}

void QWorkspaceWidget::canvasRendererAddToQueue(const Canvas* canvas, std::shared_ptr<Layer> layer) {
    if (!canvas || !m_gl || !layer)
        return;
    // Each queue belongs to its own set of textures, so the layer tree is walked once for each.
    if (m_gl->canvasGLRenderer())
        if (auto& tiles = m_gl->generateGLCanvasTileTextures())
            queueLayerTree(*tiles, layer);
    auto& split = m_gl->generateSplitGLCanvasTileTextures();
    if (auto it = split.find(canvas->uuid()); it != split.end() && it->second)
        queueLayerTree(*it->second, layer);
}

// Here the canvas serves only to find the split view; the keys alone say which tiles to redo.
void QWorkspaceWidget::canvasRendererAddToQueue(const Canvas* canvas, const std::unordered_set<int>& tileKeys) {
    if (!canvas || !m_gl)
        return;
    if (m_gl->canvasGLRenderer())
        if (auto& tiles = m_gl->generateGLCanvasTileTextures())
            tiles->addToQueue(tileKeys);
    auto& split = m_gl->generateSplitGLCanvasTileTextures();
    if (auto it = split.find(canvas->uuid()); it != split.end() && it->second)
        it->second->addToQueue(tileKeys);
}

void QWorkspaceWidget::canvasRendererAddToQueue(const Canvas* canvas, int tileKey) {
    if (!canvas || !m_gl)
        return;
    if (m_gl->canvasGLRenderer())
        if (auto& tiles = m_gl->generateGLCanvasTileTextures())
            tiles->addToQueue(tileKey);
    auto& split = m_gl->generateSplitGLCanvasTileTextures();
    if (auto it = split.find(canvas->uuid()); it != split.end() && it->second)
        it->second->addToQueue(tileKey);
}

// ---------------------------------------------------------------- tools and previews

void QWorkspaceWidget::completeTool(bool stopPlayback) {
    if (!m_gl)
        return;
    QCanvasViewWidget* canvasView = m_gl->canvasViewWidget();
    QCanvasGLWidget* active = canvasView ? canvasView->activeGLWidget() : nullptr;
    if (active) {
        // Open tool work is finished before playback is dealt with further down, so it is
        // completed even when that part returns early.
        active->completeTextTool();
        active->completeBrushTool();
        active->completeSelectionTool();
        active->completeTranslateTool();
        active->completeTransformTool(true);
    }
    if (canvasView)
        canvasView->completeTool();
    if (QStageViewWidget* stageView = m_gl->stageViewWidget())
        stageView->completeTool();
    // The parameter hides the method of the same name, hence the explicit this-> in the call
    // below.
    if (stopPlayback && active) {
        if (active->playback() && onGuiThread()) {
            // The clock, the view's mode, the title and the palettes end the
            // play together, as a pause does.
            this->stopPlayback(true);
            return;
        }
        // Read before setPlayback clears it; afterwards there would be no telling whether a play
        // was cut short and the interface needs to follow.
        const bool playing = active->playback();
        active->setPlayback(false, true);
        if (playing) {
            // Commands complete the tool on their own thread too; the clock,
            // the view mode and the title belong to the interface thread.
            postToThreadOf(this, [this]() {
                // The job runs some time after it was posted. If a new play has begun by then,
                // stopping the clock would end that one instead.
                if (playbackActive())
                    return;
                m_timeLinePlayback->stop();
                // Looked up again rather than captured, as the pointers found on the calling
                // thread may be out of date when this runs.
                QCanvasViewWidget* view = m_gl ? m_gl->canvasViewWidget() : nullptr;
                if (view && view->mode() == QCanvasViewWidgetModePlayback)
                    view->setMode(view->modePrevious(), false);
                m_playbackShownIndex = -1;
                updateWindowTitle();
                if (g_customApplication) {
                    g_customApplication->updateUI_projectChanged();
                    g_customApplication->updateUI_toolsChanged();
                }
                emit playbackActiveChanged();
            });
        }
    }
}

// Drops the unfinished work of four tools. The brush is not among them: completeTool finishes a
// stroke, but nothing here cancels one.
void QWorkspaceWidget::cancelTool() {
    QCanvasViewWidget* canvasView = m_gl ? m_gl->canvasViewWidget() : nullptr;
    if (QCanvasGLWidget* active = canvasView ? canvasView->activeGLWidget() : nullptr) {
        active->cancelTranslateTool();
        active->cancelTextTool();
        active->cancelSelectionTool();
        active->cancelTransformTool();
    }
}

bool QWorkspaceWidget::pendingToolStepLabel(std::string& label) const {
    // Of the tools cancelTool ends, only the move records its step.
    QCanvasViewWidget* canvasView = m_gl ? m_gl->canvasViewWidget() : nullptr;
    QCanvasGLWidget* active = canvasView ? canvasView->activeGLWidget() : nullptr;
    // The label is filled in through the reference; without an active view it stays as it was and
    // the result is false.
    return active && active->pendingTranslateLabel(label);
}

bool QWorkspaceWidget::generatePanelPreview(std::shared_ptr<Panel>& panel, bool flag) {
    if (!m_gl || !onGuiThread())
        return false;
    // The panel's stage layer is settled before the preview is made, so the two calls must keep
    // this order.
    settlePanelStageLayer(panel);
    return m_gl->generatePanelPreview(panel, flag);
}

size_t QWorkspaceWidget::generatePanelPreviews(const std::vector<std::shared_ptr<Panel>>& panels) {
    if (!m_gl || !onGuiThread())
        return 0;
    // The whole list goes to the hub in one call; 0 is returned when there is no hub or the caller
    // is on another thread.
    return m_gl->generatePanelPreviews(panels, false);
}

bool QWorkspaceWidget::generateLayerPreview(std::shared_ptr<Layer>& layer) {
    return generateLayerPreview(layer, QCustomApplication::devicePixelRatio(this));
}

bool QWorkspaceWidget::generateLayerPreview(std::shared_ptr<Layer>& layer, float ratio) {
    // The preview is 50 by 30 logical pixels, scaled to device pixels with fractions cut off: a
    // ratio of 2 gives 100 by 60, and 1.25 gives 62 by 37.
    return Workspace::generateLayerPreview(layer, int(50.0f * ratio), int(30.0f * ratio), ratio);
}

// True only while the stage is the current mode; in Canvas mode the answer is false even if the
// panel's stage preview has changed.
bool QWorkspaceWidget::stageLayerStale(const std::shared_ptr<Panel>& panel) const {
    return panel && m_viewportMode == ViewportModeStage && m_gl && m_gl->stageViewWidget() &&
           panel->stagePreviewChanged();
}

// Redraws the stage layer a panel's canvas already has. It needs both a canvas and a stage, and
// makes no layer where there is none.
void QWorkspaceWidget::generatePanelStageLayer(std::shared_ptr<Panel>& panel) {
    if (!panel || !m_gl || !onGuiThread())
        return;
    if (!panel->canvas(true) || !panel->stage(true))
        return;
    // Models not yet read are read behind their sheet, the layer drawn after.
    updateStageElements(panel, true);
    logStream() << "QWorkspaceWidget::generatePanelStageLayer " << panel->name() << "\n";
    // The canvas is fetched anew after updateStageElements rather than kept from the check above,
    // and tested again before use.
    Canvas* canvas = panel->canvas(false);
    if (canvas && canvas->getStageLayer())
        m_gl->generateStageLayer(panel, canvas->getStageLayer());
}
