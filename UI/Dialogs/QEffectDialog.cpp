/*
 * Keeps at most one preview running and hands its tiles over on the GUI thread. updatePreview()
 * stops the last thread, takes what it finished, lists the tiles to process and starts a new
 * QEffectThread; the thread's updateGL signal then brings control to takeFinishedTiles(), which
 * moves the tiles into the replace layers of the panel named by m_panelUuid. cancelPreview()
 * undoes this in a fixed order: stop, discard finished tiles, clear the replace layers. Both
 * done() and the destructor go through it.
 */
#include "UI/Dialogs/QEffectDialog.h"

#include "App/App/Application.h"
#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Core/Canvas.h"
#include "Core/Effect.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Tile.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QEffectThread.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include <algorithm>
#include <cmath>

namespace {

QCanvasGLWidget* activeWidget(WorkspaceGL* hub) {
    QCanvasViewWidget* view = hub ? hub->canvasViewWidget() : nullptr;
    return view ? view->activeGLWidget() : nullptr;
}

// A layer that shares the tiles of layer but none of its other state: the
// effect may record what it likes on it while the view reads the original.
std::shared_ptr<Layer> tileView(const std::shared_ptr<Layer>& layer) {
    if (!layer)
        return nullptr;
    auto view = std::make_shared<Layer>(layer->label(), layer->type());
    view->tiles() = layer->tiles();
    view->generateBoundingBox();
    return view;
}

// The canvas pixels the view shows, as the smallest rectangle holding the
// view's four corners.
G3D::Rect2D viewRectangle(WorkspaceGL& hub, const Canvas& canvas) {
    const std::string ui = g_customApplication ? g_customApplication->currentWorkspaceUI() : std::string("Canvas");
    CanvasGLSettings& settings = hub.glWidgetCanvasGLSettings(ui);
    const float w = float(settings.width());
    const float h = float(settings.height());
    // The bounds start inside out, so the first corner replaces both: a corner at (30, -10) makes
    // low and high (30, -10). All four are needed because a mapping that turns or mirrors the view
    // can make any of them the outermost.
    G3D::Vector2 low(INFINITY, INFINITY);
    G3D::Vector2 high(-INFINITY, -INFINITY);
    for (G3D::Vector2 corner : {G3D::Vector2(0, 0), G3D::Vector2(w, 0), G3D::Vector2(0, h), G3D::Vector2(w, h)}) {
        settings.viewportSpaceToCanvasSpace(unsigned(canvas.width()), unsigned(canvas.height()), corner);
        low = low.min(corner);
        high = high.max(corner);
    }
    return G3D::Rect2D::xyxy(low, high);
}

void queueTile(WorkspaceGL& hub, const Canvas& canvas, int key) {
    if (hub.canvasGLRenderer())
        if (auto& tiles = hub.generateGLCanvasTileTextures())
            tiles->addToQueue(key);
    auto& split = hub.generateSplitGLCanvasTileTextures();
    if (auto it = split.find(canvas.uuid()); it != split.end() && it->second)
        it->second->addToQueue(key);
}

} // namespace

QEffectDialog::QEffectDialog(QWidget* parent) : QDialog(parent) {}

// Also covers a dialog destroyed without done(): the thread ends and the replace layers are
// emptied before the members go, with no redraw.
QEffectDialog::~QEffectDialog() { cancelPreview(false); }

WorkspaceGL* QEffectDialog::hub() const {
    if (m_hub)
        return m_hub;
    QWorkspaceWidget* w = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return w ? w->gl() : nullptr;
}

bool QEffectDialog::stopThread() {
    if (m_thread)
        m_thread->stop();
    // m_thread stays set after the stop, so tiles it left can still be taken.
    return !m_thread || m_thread->isFinished();
}

void QEffectDialog::updatePreview(std::shared_ptr<Effect> effect) {
    Project* project = projectOfApplication();
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    if (!panel || !effect)
        return;
    Canvas* canvas = panel->canvas(true);
    // stopThread() stands first in the test so that the old preview ends even without a canvas.
    if (!stopThread() || !canvas)
        return;
    // Tiles the stopped preview finished but the view has not taken yet
    // are still its results: they go in before the new preview starts.
    takeFinishedTiles();
    WorkspaceGL* gl = hub();
    QCanvasGLWidget* widget = activeWidget(gl);
    if (!gl || !widget)
        return;

    // Everything the thread reads is made here, on the GUI thread, so that
    // the view never draws from a map or a tile while it is being built.
    widget->allocateTempTransformLayers(panel);
    PanelLayerMap& replacements = project->getTempReplaceLayers(panel->uuid(), true);
    if (replacements.empty())
        return;
    const G3D::Rect2D view = viewRectangle(*gl, *canvas);
    // Outside quick mask mode the mask is null, and the thread then passes on the effect's tiles
    // as they are.
    const std::shared_ptr<Layer> mask =
        canvas->selectionMode() == CanvasSelectionMode::QuickMask ? tileView(canvas->getQuickMaskLayer()) : nullptr;
    std::vector<EffectPreviewLayer> layers;
    for (const auto& [uuid, replacement] : replacements) {
        std::shared_ptr<Layer> source = canvas->getLayer(uuid);
        if (!source || !replacement)
            continue;
        EffectPreviewLayer layer;
        layer.layerUuid = uuid;
        layer.source = tileView(source);
        layer.target = std::make_shared<Layer>();
        layer.mask = mask;
        layer.keys.reserve(replacement->tiles().size());
        for (const auto& [key, tile] : replacement->tiles()) {
            if (!tile || !tile->pixels || tile->empty)
                continue;
            // The key holds a tile column and row: column 2, row 1 covers (2 * kSize, kSize) to (3
            // * kSize, 2 * kSize) in canvas pixels. Tiles outside the view are left out, so the
            // work follows what is visible.
            const float x = float(Tile::keyX(key) * Tile::kSize);
            const float y = float(Tile::keyY(key) * Tile::kSize);
            if (G3D::Rect2D::xyxy(x, y, x + Tile::kSize, y + Tile::kSize).intersects(view, true))
                layer.keys.push_back(key);
        }
        layers.push_back(std::move(layer));
    }

    // Remembered because the current panel may be another one by the time tiles arrive.
    m_panelUuid = panel->uuid();
    m_thread = std::make_shared<QEffectThread>(std::move(effect), std::move(layers));
    // Connected before start() so that no batch goes unannounced; the signal is emitted on the
    // worker, and the queued connection runs the slot on the GUI thread.
    connect(m_thread.get(), &QEffectThread::updateGL, this, &QEffectDialog::takeFinishedTiles, Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
}

void QEffectDialog::takeFinishedTiles() {
    if (!m_thread)
        return;
    std::vector<QEffectThread::FinishedTile> finished;
    // Taking comes before the checks, so tiles whose canvas is gone are dropped rather than kept
    // for a later call.
    m_thread->takeFinished(finished);
    Project* project = projectOfApplication();
    std::shared_ptr<Panel> panel = project ? project->panel(m_panelUuid) : nullptr;
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas() : nullptr;
    WorkspaceGL* gl = hub();
    if (finished.empty() || !canvas)
        return;
    PanelLayerMap& replacements = project->getTempReplaceLayers(m_panelUuid, true);
    for (QEffectThread::FinishedTile& done : finished) {
        // find() rather than operator[]: a layer that has left the map must not be put back by a
        // late tile.
        auto it = replacements.find(done.layerUuid);
        if (it == replacements.end() || !it->second || !done.tile)
            continue;
        it->second->tiles()[done.key] = std::move(done.tile);
        if (gl)
            queueTile(*gl, *canvas, done.key);
    }
    if (QCanvasGLWidget* widget = activeWidget(gl))
        widget->updateGL();
}

void QEffectDialog::cancelPreview(bool refresh) {
    stopThread();
    // What the stopped preview left is of no use now.
    if (m_thread) {
        // An updateGL may still wait in the event queue; with the list emptied, its slot finds
        // nothing and cannot refill the cleared replace layers.
        std::vector<QEffectThread::FinishedTile> dropped;
        m_thread->takeFinished(dropped);
    }
    Project* project = projectOfApplication();
    if (project)
        project->clearAllTempReplaceLayers();
    if (!refresh)
        return;
    WorkspaceGL* gl = hub();
    if (!gl)
        return;
    if (project && project->currentPanel())
        if (auto& tiles = gl->generateGLCanvasTileTextures())
            tiles->setNeedsRebuild();
    if (auto& renderer = gl->canvasGLRenderer())
        renderer->setNeedsRefresh();
    if (QCanvasGLWidget* widget = activeWidget(gl))
        widget->updateGL();
}

void QEffectDialog::done(int result) {
    cancelPreview(result != QDialog::Accepted);
    QDialog::done(result);
}
