#include "Commands-Qt/WorkspaceModeCommands.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/Dialogs/QDocumentViewSettingsDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

namespace {

bool g_switching = false;

// The switch makes the panel current again and turns the event loop inside
// itself, and each step asks the canvas for a paint: the canvas paints once,
// in the turn after the switch.
class CanvasFramesHeld {
public:
    explicit CanvasFramesHeld(WorkspaceGL* gl) {
        QCanvasViewWidget* view = gl ? gl->canvasViewWidget() : nullptr;
        m_canvas = view ? view->activeGLWidget() : nullptr;
        if (m_canvas)
            m_canvas->holdFrames();
    }
    ~CanvasFramesHeld() {
        if (m_canvas)
            m_canvas->releaseFrames();
    }
    CanvasFramesHeld(const CanvasFramesHeld&) = delete;
    CanvasFramesHeld& operator=(const CanvasFramesHeld&) = delete;

private:
    QPointer<QCanvasGLWidget> m_canvas;
};

} // namespace

void SwitchToCanvasModeCommand::exec() {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (workspace)
        m_previousMode = workspace->viewportMode();
    setWorkSpaceMode(ViewportModeCanvas);
}

void SwitchToStageModeCommand::exec() {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (workspace)
        m_previousMode = workspace->viewportMode();
    setWorkSpaceMode(ViewportModeStage);
}

void WorkspaceModeCommand::setWorkSpaceMode(ViewportMode mode) {
    QCustomApplication* app = g_customApplication;
    QWorkspaceWidget* workspace = app ? app->currentWorkSpaceWidget() : nullptr;
    if (!workspace || g_switching)
        return;
    g_switching = true;
    m_previousMode = workspace->viewportMode();
    // The views are made by the first switch.
    if (!workspace->gl())
        workspace->setViewportMode(mode);
    CanvasFramesHeld held(workspace->gl());
    workspace->setViewportMode(mode);
    // Coming from the welcome page the layout's own settings are loaded,
    // and they name a mode too: the switch asked for wins.
    if (workspace->viewportMode() != mode)
        workspace->setViewportMode(mode);
    WorkspaceGL* gl = workspace->gl();
    std::shared_ptr<Panel> panel = workspace->panel();
    if (mode == ViewportModeCanvas) {
        QStageViewWidget* stageView = gl ? gl->stageViewWidget() : nullptr;
        if (stageView && stageView->lumbrelApp() && panel && panel->stagePreviewChanged()) {
            Canvas* canvas = panel->canvas(true);
            if (canvas && canvas->getStageLayer())
                gl->generateStageLayer(panel, canvas->getStageLayer());
        }
        if (Stage* stage = workspace->stage(); stage && panel && stage->panelCamera()) {
            const float focalLength = stage->panelCamera()->cameraFocalLength;
            panel->followStageCameraFocalLength(focalLength);
            logStream() << (m_stage ? "C cameraFocalLength " : "D cameraFocalLength ") << focalLength << "\n";
            if (gl)
                gl->setDrawOverlaysDirty(true);
        }
        app->updateUI_toolsChanged();
        app->updateUI_projectChanged();
        workspace->updateViewport(false);
        workspace->updateViewportUI();
        // Whatever waits on the command lock gets its turn while the new
        // view settles; user input stays queued.
        workspace->commandLock.pauseLock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        workspace->commandLock.continueLock();
        if (QDocumentViewSettingsDialog* viewSettings = app->documentViewSettingsDialog())
            viewSettings->updateUI();
    } else if (mode == ViewportModeStage) {
        if (gl)
            gl->updateStageBuffers();
        app->updateUI_toolsChanged();
        app->updateUI_projectChanged();
        if (m_stage)
            workspace->updateViewport(false);
    }
    // Making the panel current again would leave the welcome page for the
    // canvas, so the way back to it stops at the switch.
    if (mode != ViewportModeNone)
        workspace->setPanel(workspace->panel(), true, false, false, false);
    g_switching = false;
}
