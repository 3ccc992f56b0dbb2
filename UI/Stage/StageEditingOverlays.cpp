// The editing overlays of the stage renderer: the parent view's transform
// manipulator and the magic transform's target cross.

#include "UI/Stage/StageLumbrelApp.h"

#include "App/App/Application.h"
#include "Base/GL/StageRenderDevice.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageToolsSettings.h"
#include "UI/Stage/MagicTransformUtils.h"
#include "UI/Stage/StageRenderView.h"
#include "UI/Stage/TransformManipulator.h"

void StageLumbrelApp::renderEditingOverlays(G3D::RenderDevice* rd, Stage* stage, int canvasWidth, int canvasHeight,
                                            float colourExponent, float pixelScale) {
    if (!rd || !stage || !m_camera || !m_parentWidget)
        return;
    if (std::shared_ptr<TransformManipulator> manipulator = m_parentWidget->transformManipulator()) {
        if (!stage->stageEntriesSelected().empty() && !stage->stageEntrySelected(m_camera->uuid())) {
            rd->pushState();
            setupCameraProjection(rd, m_camera, canvasWidth, canvasHeight, false);
            manipulator->render(rd, m_camera, colourExponent, pixelScale, true);
            rd->popState();
        }
    }
    Application* app = Application::current();
    StageToolsSettings* tools = app ? app->stageToolsSettings().get() : nullptr;
    std::shared_ptr<MagicTransformUtils> magic = m_parentWidget->magicTransformUtils();
    if (tools && magic && tools->currentTool() == StageToolModeMagicTransform && tools->magicTransformActive() &&
        magic->hit() && tools->magicTransformShowLine()) {
        rd->pushState();
        setupCameraProjection(rd, m_camera, canvasWidth, canvasHeight, false);
        magic->drawLine(rd, m_camera, m_lines1, pixelScale);
        rd->popState();
    }
}
