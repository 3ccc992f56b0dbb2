// The editing overlays of the stage renderer: the parent view's transform
// manipulator and the magic transform's target cross.

#include "UI/Stage/StageLumbrelApp.h"

#include "App/App/Application.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageTexture.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageToolsSettings.h"
#include "UI/Stage/MagicTransformUtils.h"
#include "UI/Stage/StageRenderView.h"
#include "UI/Stage/TransformManipulator.h"
#include "Viewport/DrawGL2FastRect2D.h"

#include <QOpenGLFunctions_2_1>

// Draws two independent overlays, the manipulator first and the cross line after it. Each sets its
// camera projection inside its own pushState and popState pair, so neither hands its state to the
// other.
void StageLumbrelApp::renderEditingOverlays(G3D::RenderDevice* rd, Stage* stage, int canvasWidth, int canvasHeight,
                                            float colourExponent, float pixelScale, bool sceneDepth) {
    if (!rd || !stage || !m_camera || !m_parentWidget)
        return;
    if (std::shared_ptr<TransformManipulator> manipulator = m_parentWidget->transformManipulator()) {
        // Nothing is drawn while the camera this view looks through is itself selected, even among
        // other entries.
        if (!stage->stageEntriesSelected().empty() && !stage->stageEntrySelected(m_camera->uuid())) {
            // The scene's depth has to be in place before the manipulator is drawn for depth tests
            // to see it.
            if (sceneDepth)
                writeSceneDepth(rd);
            rd->pushState();
            setupCameraProjection(rd, m_camera, canvasWidth, canvasHeight, false);
            manipulator->render(rd, m_camera, colourExponent, pixelScale, true);
            rd->popState();
        }
    }
    Application* app = Application::current();
    StageToolsSettings* tools = app ? app->stageToolsSettings().get() : nullptr;
    std::shared_ptr<MagicTransformUtils> magic = m_parentWidget->magicTransformUtils();
    // The line needs the tool chosen, a transform under way, a hit and the show-line setting, all
    // at once.
    if (tools && magic && tools->currentTool() == StageToolModeMagicTransform && tools->magicTransformActive() &&
        magic->hit() && tools->magicTransformShowLine()) {
        rd->pushState();
        setupCameraProjection(rd, m_camera, canvasWidth, canvasHeight, false);
        magic->drawLine(rd, m_camera, m_lines1, pixelScale);
        rd->popState();
    }
}

// Copies the scene's depth into the current framebuffer by drawing a full-size rectangle that
// writes depth and no colour. Without a GL context, copy shader or depth texture it does nothing.
void StageLumbrelApp::writeSceneDepth(G3D::RenderDevice* rd) {
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    if (!gl || !m_depthCopy || !m_depthTexture)
        return;
    // The depth texture holds 0..1 window depths; sampled as a plain
    // texture, not compared.
    gl->glBindTexture(GL_TEXTURE_2D, m_depthTexture->openGLID());
    // The compare mode belongs to the texture object, so it still holds after the unbind below,
    // when drawFill samples the texture.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // These start at GL's own defaults and are overwritten by the queries; the values read are put
    // back after the draw.
    GLint depthFunc = GL_LESS;
    GLboolean depthMask = GL_TRUE;
    gl->glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    gl->glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const bool depthTest = gl->glIsEnabled(GL_DEPTH_TEST);
    const bool blend = gl->glIsEnabled(GL_BLEND);
    rd->push2D(G3D::Rect2D::xywh(0, 0, float(rd->width()), float(rd->height())), false);
    gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl->glDisable(GL_BLEND);
    // GL writes no depth while the depth test is off, so the test is switched on and set to pass
    // for every pixel.
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_ALWAYS);
    gl->glDepthMask(GL_TRUE);
    // The deferred road drew with the projection flipped: its rows run the
    // other way up.
    m_depthCopy->drawFill(rd, G3D::Rect2D::xywh(0, 0, float(rd->width()), float(rd->height())), 0.0f,
                          G3D::Color4(1, 1, 1, 1), m_depthTexture, !m_projectionFlipped);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glDepthFunc(GLenum(depthFunc));
    gl->glDepthMask(depthMask);
    // Only a state that was off before is switched back, as the test was enabled above; blending
    // is treated the opposite way.
    if (!depthTest)
        gl->glDisable(GL_DEPTH_TEST);
    if (blend)
        gl->glEnable(GL_BLEND);
    rd->pop2D();
}
