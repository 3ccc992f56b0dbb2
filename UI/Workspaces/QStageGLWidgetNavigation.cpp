// The camera hooks of a stage view: camera choice, framing and navigation.

#include "UI/Workspaces/QStageGLWidget.h"

#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QWheelEvent>

std::shared_ptr<StageEntryCamera> QStageGLWidget::activeCamera() const {
    if (!m_workspace)
        return nullptr;
    std::shared_ptr<Panel> panel = m_workspace->panel();
    if (!panel || !panel->stageLoaded())
        return nullptr;
    const Stage* stage = panel->stage();
    switch (m_cameraType) {
    case StageCameraPanel:
        return stage->panelCamera();
    case StageCameraEdit:
        return stage->editCamera();
    case StageCameraLeft:
        return stage->leftCamera();
    case StageCameraTop:
        return stage->topCamera();
    case StageCameraFront:
        return stage->frontCamera();
    default:
        return nullptr;
    }
}

void QStageGLWidget::setActiveCameraType(StageCamera type) {
    m_cameraType = type;
    if (m_renderer)
        m_renderer->setCamera(activeCamera());
}

// Framing and navigation come with the camera navigation of the views.
void QStageGLWidget::cameraHomeView() {}
void QStageGLWidget::cameraRemoveRoll() {}
void QStageGLWidget::cameraLookAt(const G3D::AABox&) {}
void QStageGLWidget::cameraFrame(const G3D::AABox&) {}
void QStageGLWidget::cameraFit(const G3D::AABox&) {}
void QStageGLWidget::cameraLookAllView(CameraLookMode) {}
void QStageGLWidget::cameraLookSelectedView(CameraLookMode) {}
bool QStageGLWidget::mousePressOverlay() { return false; }
void QStageGLWidget::mouseMoveOverlay() {}
bool QStageGLWidget::mouseReleaseOverlay() { return false; }
void QStageGLWidget::updateCameraUndoState() {}
void QStageGLWidget::cameraMouseMove() {}
void QStageGLWidget::wheelEvent(QWheelEvent* event) { event->accept(); }
