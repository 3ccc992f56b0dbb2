// The camera hooks of a stage view: camera choice, framing and navigation.
// The maths lives in UI/Stage (StageCameraNavigation, StageCameraFraming);
// this file applies it to the view's camera and turns changes of the panel
// camera into undo steps.

#include "UI/Workspaces/QStageGLWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Base/Camera.h"
#include "Commands-Qt/Stage/GeometryTransformCommands.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectDefaults.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/QCustomApplication.h"
#include "UI/Stage/StageCameraFraming.h"
#include "UI/Stage/StageCameraNavigation.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/StageViewOverlayHighlights.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QWheelEvent>

namespace {

// The panel camera as the press that started the current gesture found it,
// shared by every view: the gesture's undo step goes back to it.
G3D::Vector3 g_panelCameraLookAtPoint;
// Set by mousePressOverlay() when no gesture is running and read back by updateCameraUndoState()
// when one ends. The three parts belong to one pose, so they must be stored and restored together.
G3D::Vector3 g_panelCameraTranslation;
G3D::Matrix3 g_panelCameraRotation;

// Null when there is no application or no preferences, so callers test it: without preferences the
// pads take no press, the wheel does nothing and mouse steps use a factor of 1. The caller doesn't
// own the returned pointer.
const StagePreferences* appStagePreferences() {
    Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    return prefs ? prefs->stage().get() : nullptr;
}

// Marks the panel and its stage layer changed after a camera change.
void markCameraChanged(const std::shared_ptr<Panel>& panel) {
    if (!panel)
        return;
    panel->setChangedSinceSave(true);
    panel->setStagePreviewChanged(true);
}

} // namespace

// Looks the camera up anew at each call from the workspace's panel and m_cameraType, so the view
// keeps no camera pointer that could go stale when the panel changes. The result is null without a
// workspace or panel, while the panel's stage isn't loaded, and for a type outside the five cases;
// callers have to test it.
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

// The type is stored even when there is no renderer yet. With one, the renderer is handed the new
// camera at once, which may be null if no stage is loaded. Nothing is redrawn here.
void QStageGLWidget::setActiveCameraType(StageCamera type) {
    m_cameraType = type;
    if (m_renderer)
        m_renderer->setCamera(activeCamera());
}

namespace {

// What the framing operations work on: the workspace's panel, its stage and
// the view's camera, with the recorder that makes a panel camera change one
// undo step.
struct FramingTarget {
    std::shared_ptr<Panel> panel;
    Stage* stage = nullptr;
    // Set last, after panel and stage are known to exist, so a non-null camera means the other two
    // are usable as well. The framing methods test just this field.
    std::shared_ptr<StageEntryCamera> camera;
    // Left empty for a camera that isn't the panel camera; its changes then make no undo step.
    StageCameraRecorder record;
};

// Fills the target in steps and returns it half empty as soon as something is missing. A null
// camera, as activeCamera() gives for a stage that isn't loaded, returns before stage(true) is
// called.
FramingTarget framingTarget(QWorkspaceWidget* workspace, std::shared_ptr<StageEntryCamera> camera) {
    FramingTarget target;
    if (!workspace || !camera)
        return target;
    target.panel = workspace->panel();
    target.stage = target.panel ? target.panel->stage(true) : nullptr;
    if (!target.stage)
        return target;
    target.camera = std::move(camera);
    // Compares pointers, not types: the recorder is made when the view shows the very camera
    // object that the stage holds as its panel camera.
    if (target.camera == target.stage->panelCamera()) {
        const std::string panelUuid = target.panel->uuid();
        const std::string cameraUuid = target.camera->uuid();
        // Captures uuids instead of the panel and camera pointers, so the recorder keeps neither
        // alive, and the command is built from uuids too. The workspace is captured as a plain
        // pointer, so the recorder must not outlive it.
        target.record = [workspace, panelUuid, cameraUuid](const StageCameraPlacement& p) {
            workspace->execAndAddUndoPoint(
                std::make_shared<PanelCameraTransformCommand>(panelUuid, cameraUuid, p.lookAt, p.translation,
                                                              p.rotation, p.reaim, p.keepRoll,
                                                              G3D::Vector3::unitY()),
                "");
        };
    }
    return target;
}

} // namespace

void QStageGLWidget::cameraHomeView() {
    FramingTarget target = framingTarget(m_workspace, activeCamera());
    if (!target.camera)
        return;
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    // The distance comes from the project's defaults. Without a project or defaults, a
    // default-built StageCameraDefaults supplies the value, so the home view still works.
    const float d = project && project->defaults() ? project->defaults()->cameraPositionOffset
                                                   : StageCameraDefaults().cameraPositionOffset;
    StageCameraFraming::home(*target.camera, StageCamera(m_cameraType), d, target.record);
    markCameraChanged(target.panel);
    updateGLViews();
}

void QStageGLWidget::cameraRemoveRoll() {
    FramingTarget target = framingTarget(m_workspace, activeCamera());
    if (!target.camera)
        return;
    // No result is tested here, unlike in the framing methods below: the panel is marked changed
    // whenever there is a camera.
    StageCameraFraming::removeRoll(*target.camera, target.record);
    markCameraChanged(target.panel);
    updateGLViews();
}

void QStageGLWidget::cameraLookAt(const G3D::AABox& box) {
    FramingTarget target = framingTarget(m_workspace, activeCamera());
    // The camera test has to stay first, since the second operand dereferences it. When lookAt()
    // returns false, the panel isn't marked changed and the views aren't redrawn.
    if (!target.camera || !StageCameraFraming::lookAt(*target.camera, box))
        return;
    markCameraChanged(target.panel);
    updateGLViews();
}

void QStageGLWidget::cameraFrame(const G3D::AABox& box) {
    FramingTarget target = framingTarget(m_workspace, activeCamera());
    // The work happens inside the condition: frame() moves the camera and gets the recorder for
    // the undo step. A false result skips the marking and the redraw, as in cameraLookAt() and
    // cameraFit().
    if (!target.camera || !StageCameraFraming::frame(*target.camera, box, target.record))
        return;
    markCameraChanged(target.panel);
    updateGLViews();
}

void QStageGLWidget::cameraFit(const G3D::AABox& box) {
    FramingTarget target = framingTarget(m_workspace, activeCamera());
    if (!target.camera || !StageCameraFraming::fit(*target.camera, box, target.record))
        return;
    markCameraChanged(target.panel);
    updateGLViews();
}

namespace {

// Each branch calls a method of the view that looks up the active camera again, so the caller
// needs only a stage and a box. A value outside the three modes does nothing.
void dispatchLook(QStageGLWidget& view, QStageGLWidget::CameraLookMode mode, const G3D::AABox& box) {
    switch (mode) {
    case QStageGLWidget::CameraFit:
        view.cameraFit(box);
        break;
    case QStageGLWidget::CameraFrame:
        view.cameraFrame(box);
        break;
    case QStageGLWidget::CameraLookAt:
        view.cameraLookAt(box);
        break;
    }
}

} // namespace

void QStageGLWidget::cameraLookAllView(CameraLookMode mode) {
    logStream() << "QStageGLWidget::cameraLookAllView " << int(mode) << "\n";
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    Stage* stage = panel ? panel->stage(true) : nullptr;
    if (!stage)
        return;
    // The box is taken from the stage, whichever camera the view shows; dispatchLook() then
    // applies it to this view's camera.
    dispatchLook(*this, mode, StageCameraFraming::allEntriesBox(*stage));
}

void QStageGLWidget::cameraLookSelectedView(CameraLookMode mode) {
    logStream() << "QStageGLWidget::cameraLookSelectedView " << int(mode) << "\n";
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    Stage* stage = panel ? panel->stage(true) : nullptr;
    if (!stage)
        return;
    dispatchLook(*this, mode, StageCameraFraming::selectedEntriesBox(*stage));
}

// --- navigation ---

namespace {

// The pads' scale: the screen's ratio, halved with the render size while
// pixel doubling is on, so that the pads are hit where they are drawn.
float padScale(const QStageGLWidget& view) {
    // With a pixel ratio of 2 the scale is 2, and 1 while pixel doubling is on. Press and hover
    // tests both take their scale from here, so they agree on where a pad lies.
    return view.stagePixelRatio() * (view.pixelDoublingActive() ? 0.5f : 1.0f);
}

} // namespace

// Returns true when the press belongs to navigation or a pad, false when the caller may use it for
// something else. The order sets the priority: modifier gestures first, then the translate, rotate
// and navigation pads. The first match wins.
bool QStageGLWidget::mousePressOverlay() {
    if (!m_workspace)
        return false;
    std::shared_ptr<Panel> panel = m_workspace->panel();
    Stage* stage = panel ? panel->stage(true) : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    if (!stage || !camera)
        return false;
    // A press that starts a gesture on the panel camera remembers where the
    // camera was, for the gesture's undo step; a latched gesture keeps it.
    if (camera == stage->panelCamera() && m_navigationOverlayMode == 0 && m_navigationModifierMode == 0) {
        g_panelCameraLookAtPoint = camera->cameraLookAtPos();
        g_panelCameraTranslation = camera->translation();
        camera->rotation(g_panelCameraRotation);
    }
    const StagePreferences* prefs = appStagePreferences();
    const float s = padScale(*this);
    const int W = width();
    const G3D::Vector2 p = mouseCurrentPosition();
    logStream() << "QStageGLWidget::mousePressOverlay " << p.x << " " << p.y << " s " << s << " W " << W << "\n";

    if (g_customApplication) {
        // Needs no preferences, so modifier gestures work even with both overlays hidden.
        const int mode = StageCameraNavigation::modifierMode(
            g_customApplication->altModifier(), g_customApplication->controlModifier(),
            g_customApplication->metaModifier(), g_customApplication->shiftModifier(), input()->mouseLeft(),
            input()->mouseMiddle(), input()->mouseRight());
        if (mode != 0) {
            m_navigationModifierMode = mode;
            logStream() << "QStageGLWidget::mousePressOverlay modifier mode " << mode << "\n";
        }
    }
    // A modifier gesture takes over from a latched pad. The stored start pose isn't refreshed in
    // that case, so the undo step made on release also covers what the latched gesture moved.
    if (m_navigationModifierMode != 0) {
        m_navigationOverlayMode = 0;
        m_navigationLatched = false;
        return true;
    }

    // Cleared before the hit test, so at most one translate flag is set after it.
    m_translateOverlayButtons.fill(false);
    if (prefs && prefs->showTransformOverlay()) {
        const int button = StageCameraNavigation::translateButtonAt(W, s, p);
        // Here 0 is a valid button and a negative value means no hit, whereas navigationButtonAt()
        // below uses 0 for no hit.
        if (button >= 0) {
            m_translateOverlayButtons[size_t(button)] = true;
            m_translateOverlayActive = true;
            return true;
        }
    }
    m_rotateOverlayButtons.fill(false);
    if (prefs && prefs->showTransformOverlay()) {
        const int button = StageCameraNavigation::rotateButtonAt(W, s, p);
        if (button >= 0) {
            m_rotateOverlayButtons[size_t(button)] = true;
            m_rotateOverlayActive = true;
            return true;
        }
    }
    if (prefs && prefs->showNavigationOverlay()) {
        const int button = StageCameraNavigation::navigationButtonAt(W, s, p);
        if (button != 0) {
            // Kept to tell a press on the latched button from one on another. Another button
            // switches the mode, drops the latch and keeps the start pose, so both moves become
            // one undo step. A press beside the buttons leaves mode and latch alone, and the
            // release decides.
            const int old = m_navigationOverlayMode;
            m_navigationOverlayMode = button;
            // A press on the latched button ends the latch and its gesture;
            // the press then goes on to selection.
            if (m_navigationLatched && old == button) {
                m_navigationLatched = false;
                // Also sets m_navigationOverlayMode back to 0, which is why the return below then
                // gives false.
                updateCameraUndoState();
            }
            m_navigationLatched = false;
        }
    }
    return m_navigationOverlayMode != 0;
}

void QStageGLWidget::mouseMoveOverlay() {
    const StagePreferences* prefs = appStagePreferences();
    StageLumbrelApp* renderer = m_renderer.get();
    const float s = padScale(*this);
    const int W = width();
    const G3D::Vector2 p = mouseCurrentPosition();
    if (prefs && prefs->showNavigationOverlay()) {
        // The highlight shown now is the starting point. A running gesture overrides it; otherwise
        // it changes just when the cursor enters or leaves the hover area, so small moves inside
        // the area cause no repaint.
        const int shown = StageViewOverlayHighlights::navigation(renderer);
        int wanted = shown;
        if (m_navigationOverlayMode != 0)
            wanted = m_navigationOverlayMode;
        else if (m_navigationModifierMode != 0)
            wanted = m_navigationModifierMode;
        else if (shown == 0 && StageCameraNavigation::inNavigationHover(W, s, p))
            wanted = StageNavigationOverlayHover;
        else if (shown != 0 && !StageCameraNavigation::inNavigationHover(W, s, p))
            wanted = 0;
        if (StageViewOverlayHighlights::setNavigation(renderer, wanted))
            repaint();
    }
    // While a translate pad is held its highlight is left alone, even if the cursor is dragged off
    // it. The rotate test below does the same, and also needs the cursor inside the view or the
    // view to be active.
    if (!m_translateOverlayActive &&
        StageViewOverlayHighlights::setTranslate(renderer, StageCameraNavigation::inTranslateHover(W, s, p)))
        repaint();
    if (!m_rotateOverlayActive && (m_mouseInside || isActive()) &&
        StageViewOverlayHighlights::setRotate(renderer, StageCameraNavigation::inRotateHover(W, s, p)))
        repaint();
}

// Decides by travelled distance and latch whether the gesture ends here. Letting go of a translate
// or rotate pad doesn't return by itself: the navigation tests still run, and the result is false
// if no navigation mode is set.
bool QStageGLWidget::mouseReleaseOverlay() {
    if (m_translateOverlayActive || m_rotateOverlayActive) {
        // Called while the active flags are still set, before they are cleared below.
        objectMouseOverlayRelease();
        m_translateOverlayActive = false;
        m_rotateOverlayActive = false;
        repaint();
    }
    if (m_navigationOverlayMode != 0) {
        const float d = (mouseCurrentPosition() - mousePressPosition()).length();
        // Up to 4 units counts as a click. A press at (100, 100) released at (103, 102) travelled
        // about 3.6 and is a click; released at (103, 104) it travelled 5 and is a drag.
        if (d > 4.0f) {
            // A drag while latched goes on with the latch; any other drag
            // ends its gesture.
            if (!(m_navigationLatched && m_navigationModifierMode == 0))
                updateCameraUndoState();
            return true;
        }
        // A click while latched ends the gesture, and all drags made since the latch began become
        // one undo step.
        if (m_navigationLatched) {
            m_navigationLatched = false;
            updateCameraUndoState();
            return true;
        }
        // The first click on a button keeps its mode after the release. Since the mode stays
        // non-zero, the next press doesn't overwrite the stored start pose.
        m_navigationLatched = true;
        if (m_navigationModifierMode != 0)
            updateCameraUndoState();
        return true;
    }
    if (m_navigationModifierMode != 0) {
        updateCameraUndoState();
        return true;
    }
    return false;
}

// Ends the current gesture. For the panel camera it turns the whole move into one undo step; for
// other cameras it just resets the navigation state. It must run once per gesture, after the last
// move, because the end pose is read from the camera itself.
void QStageGLWidget::updateCameraUndoState() {
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    Stage* stage = panel ? panel->stage(true) : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    if (stage && camera && camera == stage->panelCamera()) {
        // The end pose has to be copied before the camera is put back, or the command would be
        // given the start pose.
        const G3D::Vector3 lookAt = camera->cameraLookAtPos();
        const G3D::Vector3 translation = camera->translation();
        G3D::Matrix3 rotation;
        camera->rotation(rotation);
        // Back to where the gesture began, so that the command's own run
        // records that as its undo state and applies the new one again.
        camera->setCameraLookAtPos(g_panelCameraLookAtPoint, true, true, G3D::Vector3::unitY());
        // Set after the look-at point, so the stored translation and rotation have the last word
        // over anything that call did to the pose.
        camera->setTranslation(g_panelCameraTranslation, false);
        camera->setRotation(g_panelCameraRotation, false);
        m_workspace->execAndAddUndoPoint(
            std::make_shared<PanelCameraTransformCommand>(panel->uuid(), camera->uuid(), lookAt, translation, rotation,
                                                          false, true, G3D::Vector3::unitY()),
            "");
    }
    // Both modes go to 0 whichever camera is active; otherwise the next press would be taken for
    // part of this gesture and would not store a new start pose.
    m_navigationOverlayMode = 0;
    m_navigationModifierMode = 0;
    StageViewOverlayHighlights::setNavigation(m_renderer.get(), 0);
    if (Application* app = Application::current())
        app->updateUI_stageChanged();
    m_contextMode = 0;
    repaint();
}

// Moves the camera directly and makes no undo step; that is left to updateCameraUndoState() at the
// end of the gesture, so a long drag doesn't fill the undo queue.
void QStageGLWidget::cameraMouseMove() {
    // A latched mode outlives the release, so without this test the camera would follow the cursor
    // with no button held.
    if (m_navigationLatched && !input()->mouseLeft())
        return;
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    if (!panel || !camera)
        return;
    const StagePreferences* prefs = appStagePreferences();
    StageCameraNavigation::MouseStep step;
    step.overlayMode = m_navigationOverlayMode;
    step.modifierMode = m_navigationModifierMode;
    step.current = mouseCurrentPosition();
    step.previous = mousePrevoiusPosition();
    step.width = width();
    step.height = height();
    // Dragging from a navigation button and dragging with modifiers have separate speed settings.
    // The overlay mode decides, and without preferences the factor is 1.
    step.mult = !prefs ? 1.0f
                : m_navigationOverlayMode != 0 ? prefs->cameraMovementOverlayMult()
                                               : prefs->cameraMovementCursorMult();
    if (!StageCameraNavigation::mouseStep(*camera, step))
        return;
    markCameraChanged(panel);
    updateGLViews();
}

void QStageGLWidget::wheelEvent(QWheelEvent* event) {
    // The wheel never reaches the window's default handling.
    event->accept();
    const StagePreferences* prefs = appStagePreferences();
    // The wheel is ignored while a mouse button is down, so it can't move the camera in the middle
    // of a drag.
    if (!prefs || prefs->scrollWheelMode() == StageScrollWheelDisable || input()->mouseAnyButton())
        return;
    const float delta = StageCameraNavigation::wheelDelta(event->pixelDelta().x(), event->pixelDelta().y(),
                                                          event->angleDelta().x(), event->angleDelta().y());
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    Stage* stage = panel ? panel->stage(true) : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    if (!stage || !camera)
        return;
    logStream() << "QStageGLWidget::wheelEvent " << delta << "\n";
    // The undo point has to come before wheelStep(), while the camera still has its old pose.
    // Other cameras scroll without one.
    if (camera == stage->panelCamera())
        m_workspace->addSetStagePanelCameraScrollValueUndoPoint(camera, "wheelEvent");
    StageCameraNavigation::wheelStep(*camera, delta, width(), height());
    markCameraChanged(panel);
    repaint();
}
