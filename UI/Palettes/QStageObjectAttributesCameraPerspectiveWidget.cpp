/*
 * Shows a perspective camera's settings and writes each edit back to the selected camera,
 * converting between the units on screen and those stored: degrees to radians and inches to
 * millimetres. Each slot finds the camera, checks the value where a projection depends on it,
 * records an undo point, writes and then notifies. While a spin box edit notifies, m_updating
 * makes updateUI return early, so the focal length and angle of view slots update each other's box
 * by hand. Those two also pass the focal length on to the panel when the camera is the stage's
 * own.
 */
#include "UI/Palettes/QStageObjectAttributesCameraPerspectiveWidget.h"
#include "ui_QStageObjectAttributesCameraPerspectiveWidget.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/StageObjectAttributePages.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

using namespace StageObjectAttributePages;

namespace {

constexpr const char* kCameraPerspectiveContext = "QStageObjectAttributesCameraPerspectiveWidget";
// Apertures are stored in millimetres and edited in inches; updateUI divides by this and
// setAperture multiplies by it.
constexpr double kMillimetresPerInch = 25.4;

// The decimal a stored float stands for (its shortest round-trip form), so
// that a length typed or computed as 17.9959 mm converts as that number and
// shows 0.709 inches rather than the 0.708 of the float just below it.
double asDecimal(float value) {
    // The shortest form of a float takes at most about 15 characters, such as -1.1754944e-38, so
    // the conversion cannot run out of room.
    char text[32];
    // to_chars writes no terminator, so one byte is held back for the one strtod needs.
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    // Parsing as double is the point of the detour: 17.9959 / 25.4 is 0.7085, right on the
    // rounding edge at three decimals, and the float's small error would tip it down.
    return std::strtod(text, nullptr);
}

// Converts for display only; 1.5707964 radians shows as 90.
float degrees(float radians) { return radians * 180.0f / 3.1415927f; }

// A length, ratio or angle that gives a finite, non-degenerate projection.
bool positive(double value) { return std::isfinite(value) && value > 0.0; }

// When the camera edited is the stage's own panel camera, the panel keeps
// its focal length too, and the views' overlays show it.
void followPanelCamera(QWorkspaceWidget* widget, const std::shared_ptr<StageEntryCamera>& camera) {
    // The comparison is by identity: editing another camera leaves the panel's focal length alone,
    // even if both cameras have equal settings.
    std::shared_ptr<Panel> panel = widget->panel();
    Stage* stage = widget->stage();
    if (!panel || !stage || stage->panelCamera() != camera)
        return;
    // The panel holds its own copy, so this must run after the camera has its new focal length;
    // both callers write the camera first.
    panel->setStageCameraFocalLength(camera->cameraFocalLength);
    if (WorkspaceGL* gl = widget->gl())
        gl->setDrawOverlaysDirty(true);
}

} // namespace

// The slots are connected after the form is filled, so its initial values are not taken for edits.
QStageObjectAttributesCameraPerspectiveWidget::QStageObjectAttributesCameraPerspectiveWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_StageObjectAttributesCameraPerspectiveWidget>()) {
    m_ui->setupUi(this);
    m_ui->cameraFilmGateComboBox->addItem(tr("Custom"));
    m_ui->cameraFilmGateComboBox->setEnabled(false);
    using Page = QStageObjectAttributesCameraPerspectiveWidget;
    // Ties a spin box to a slot taking a double. The check box is connected separately because its
    // signal carries a bool.
    const auto link = [this](QDoubleSpinBox* box, void (Page::*slot)(double)) {
        connect(box, &QDoubleSpinBox::valueChanged, this, slot);
    };
    link(m_ui->cameraLookAtPointXDoubleSpinBox, &Page::setCameraLookAtPointXDoubleSpinBox);
    link(m_ui->cameraLookAtPointYDoubleSpinBox, &Page::setCameraLookAtPointYDoubleSpinBox);
    link(m_ui->cameraLookAtPointZDoubleSpinBox, &Page::setCameraLookAtPointZDoubleSpinBox);
    link(m_ui->displayScaleDoubleSpinBox, &Page::setDisplayScaleDoubleSpinBox);
    link(m_ui->cameraAngleOfViewDoubleSpinBox, &Page::setCameraAngleOfViewDoubleSpinBox);
    link(m_ui->cameraFocalLengthDoubleSpinBox, &Page::setCameraFocalLengthDoubleSpinBox);
    link(m_ui->cameraApertureInchXDoubleSpinBox, &Page::setCameraApertureInchXDoubleSpinBox);
    link(m_ui->cameraApertureInchYDoubleSpinBox, &Page::setCameraApertureInchYDoubleSpinBox);
    link(m_ui->cameraAspectRatioDoubleSpinBox, &Page::setCameraAspectRatioDoubleSpinBox);
    connect(m_ui->cameraLightCheckBox, &QCheckBox::toggled, this, &Page::setCameraLightCheckBox);
    link(m_ui->cameraNearClipDoubleSpinBox, &Page::setCameraNearClipDoubleSpinBox);
    link(m_ui->cameraFarClipDoubleSpinBox, &Page::setCameraFarClipDoubleSpinBox);
}

// Defined where the Ui_ class is complete, as unique_ptr needs in order to delete it.
QStageObjectAttributesCameraPerspectiveWidget::~QStageObjectAttributesCameraPerspectiveWidget() = default;

void QStageObjectAttributesCameraPerspectiveWidget::initTooltips() {
    logStream() << "QStageObjectAttributesCameraPerspectiveWidget::initTooltips" << std::endl;
    setHelp(kCameraPerspectiveContext,
            "Display Size: Multiplier of preview display object shown in Stage Viewport Preview.",
            {m_ui->displayScaleLabel, m_ui->displayScaleDoubleSpinBox});
    setHelp(kCameraPerspectiveContext, "Focal Length: In millimetres, adjusts the lens 'Zoom' amount.",
            {m_ui->cameraFocalLengthLabel, m_ui->cameraFocalLengthDoubleSpinBox});
    setHelp(kCameraPerspectiveContext, "Angle of View: In degrees, the extent visible from in the camera's view.",
            {m_ui->cameraAngleOfViewLabel, m_ui->cameraAngleOfViewDoubleSpinBox});
    setHelp(kCameraPerspectiveContext, "Film Gate: Preset menu of Camera types.",
            {m_ui->cameraFilmGateLabel, m_ui->cameraFilmGateComboBox});
    // One text serves the label and both aperture boxes, since width and height are edited side by
    // side.
    setHelp(kCameraPerspectiveContext,
            "Film Aperture: In Inches, adjusts the film gate size which affects the Angle of View.",
            {m_ui->cameraApertureInchLabel, m_ui->cameraApertureInchXDoubleSpinBox,
             m_ui->cameraApertureInchYDoubleSpinBox});
    setHelp(kCameraPerspectiveContext, "Aspect Ratio: Ratio of the Camera's width to it's height.",
            {m_ui->cameraAspectRatioLabel, m_ui->cameraAspectRatioDoubleSpinBox});
    setHelp(kCameraPerspectiveContext, "Camera Light: The default Stage light is emited from the Camera.",
            {m_ui->cameraLightLabel, m_ui->cameraLightCheckBox});
    setHelp(kCameraPerspectiveContext,
            "Near Clip Plane: Distance from Camera Objects will begin to be visible in stage Viewport.",
            {m_ui->cameraNearClipLabel, m_ui->cameraNearClipDoubleSpinBox});
    setHelp(kCameraPerspectiveContext,
            "Far Clip Plane: Distance from Camera Objects will no longer be visible in stage Viewport.",
            {m_ui->cameraFarClipLabel, m_ui->cameraFarClipDoubleSpinBox});
}

// Copies the camera into the form with signals blocked, so that showing a camera neither runs the
// slots nor records undo points. It returns at once during the page's own notification, which
// protects the box being typed in.
void QStageObjectAttributesCameraPerspectiveWidget::updateUI(std::shared_ptr<StageEntryCamera> camera) {
    if (m_updating || !camera)
        return;
    const G3D::Vector3& lookAt = camera->cameraLookAtPos();
    showValue(m_ui->cameraLookAtPointXDoubleSpinBox, lookAt.x);
    showValue(m_ui->cameraLookAtPointYDoubleSpinBox, lookAt.y);
    showValue(m_ui->cameraLookAtPointZDoubleSpinBox, lookAt.z);
    showValue(m_ui->displayScaleDoubleSpinBox, camera->cameraDisplayScale);
    // The camera gives the angle in radians, while the box shows and accepts degrees.
    showValue(m_ui->cameraAngleOfViewDoubleSpinBox, degrees(camera->cameraAngleOfView()));
    showValue(m_ui->cameraFocalLengthDoubleSpinBox, camera->cameraFocalLength);
    // The stored float goes through asDecimal before the division, so the inches shown round as
    // the typed millimetre value would.
    showValue(m_ui->cameraApertureInchXDoubleSpinBox, asDecimal(camera->cameraAperture.x) / kMillimetresPerInch);
    showValue(m_ui->cameraApertureInchYDoubleSpinBox, asDecimal(camera->cameraAperture.y) / kMillimetresPerInch);
    showValue(m_ui->cameraAspectRatioDoubleSpinBox, camera->cameraAspectRatio());
    QtUtils::set(m_ui->cameraLightCheckBox, camera->cameraLight, true);
    showValue(m_ui->cameraNearClipDoubleSpinBox, camera->cameraNearClip);
    showValue(m_ui->cameraFarClipDoubleSpinBox, camera->cameraFarClip);
}

// Common path of the three look-at boxes; axis is 0 for X, 1 for Y and 2 for Z, and indexes the
// vector directly.
void QStageObjectAttributesCameraPerspectiveWidget::setLookAt(int axis, double value, const char* editType) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    if (!camera)
        return;
    widget->addSetStageCameraValueUndoPoint(editType);
    // Works on a copy of the whole point, so that the two other coordinates go back to the camera
    // unchanged.
    G3D::Vector3 point = camera->cameraLookAtPos();
    point[axis] = float(value);
    camera->setCameraLookAtPos(point, true, true, G3D::Vector3::unitY());
    // Either pointer can be null, in which case there is no manipulator to update and the edit
    // still goes on.
    if (WorkspaceGL* gl = widget->gl())
        if (QStageViewWidget* views = gl->stageViewWidget())
            views->updateTransformMaipulator(false);
    // Done before the notification, so that whatever redraws in response finds the children's
    // transforms current.
    camera->updateChildrenDisplayTransforms();
    notifyStageChanged(&m_updating);
}

void QStageObjectAttributesCameraPerspectiveWidget::setCameraLookAtPointXDoubleSpinBox(double value) {
    setLookAt(0, value, "CameraLookAtPointX");
}

void QStageObjectAttributesCameraPerspectiveWidget::setCameraLookAtPointYDoubleSpinBox(double value) {
    setLookAt(1, value, "CameraLookAtPointY");
}

void QStageObjectAttributesCameraPerspectiveWidget::setCameraLookAtPointZDoubleSpinBox(double value) {
    setLookAt(2, value, "CameraLookAtPointZ");
}

void QStageObjectAttributesCameraPerspectiveWidget::setDisplayScaleDoubleSpinBox(double value) {
    setCameraDisplayScale(value, &m_updating);
}

// Accepts angles strictly between 0 and 180 degrees. At 180 the half angle is 90, whose tangent is
// unbounded, so the focal length would shrink to zero. A refused angle records no undo point.
void QStageObjectAttributesCameraPerspectiveWidget::setCameraAngleOfViewDoubleSpinBox(double degreesValue) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    if (!camera || !positive(degreesValue) || degreesValue >= 180.0)
        return;
    widget->addSetStageCameraValueUndoPoint("CameraAngleOfView");
    // The box gives degrees and the camera takes radians: 90 becomes about 1.5708.
    camera->setCameraAngleOfView(float(degreesValue * 3.1415926535898 / 180.0));
    // Setting the angle changes the focal length, and the page's own refresh is held off during
    // the notification, so the other box is updated here. Its signals are blocked, or its slot
    // would run and record a second undo point for one edit.
    QtUtils::set(m_ui->cameraFocalLengthDoubleSpinBox, camera->cameraFocalLength, true);
    followPanelCamera(widget, camera);
    notifyStageChanged(&m_updating);
}

// The counterpart of the angle slot: it writes the focal length and shows the angle that follows
// from it.
void QStageObjectAttributesCameraPerspectiveWidget::setCameraFocalLengthDoubleSpinBox(double value) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    if (!camera || !positive(value))
        return;
    widget->addSetStageCameraValueUndoPoint("CameraFocalLength");
    camera->cameraFocalLength = float(value);
    // Must follow the write, because the camera works out the angle from its current focal length.
    QtUtils::set(m_ui->cameraAngleOfViewDoubleSpinBox, degrees(camera->cameraAngleOfView()), true);
    // Comes before the notification, so that the panel's copy already agrees with the camera when
    // others refresh.
    followPanelCamera(widget, camera);
    notifyStageChanged(&m_updating);
}

// Common path of the two aperture boxes; axis 0 is the width and any other value the height. Zero,
// negative and non-finite sizes are refused before the undo point is made.
void QStageObjectAttributesCameraPerspectiveWidget::setAperture(int axis, double inches, const char* editType) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    if (!camera || !positive(inches))
        return;
    widget->addSetStageCameraValueUndoPoint(editType);
    // Only one component of the copy is replaced: 0.709 inches typed for X stores 18.0086 mm and
    // leaves Y as it was.
    G3D::Vector2 aperture = camera->cameraAperture;
    (axis == 0 ? aperture.x : aperture.y) = float(inches * kMillimetresPerInch);
    camera->cameraAperture = aperture;
    notifyStageChanged(&m_updating);
}

void QStageObjectAttributesCameraPerspectiveWidget::setCameraApertureInchXDoubleSpinBox(double inches) {
    setAperture(0, inches, "CameraApertureInchX");
}

void QStageObjectAttributesCameraPerspectiveWidget::setCameraApertureInchYDoubleSpinBox(double inches) {
    setAperture(1, inches, "CameraApertureInchY");
}

void QStageObjectAttributesCameraPerspectiveWidget::setCameraAspectRatioDoubleSpinBox(double value) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    if (!camera || !positive(value))
        return;
    widget->addSetStageCameraValueUndoPoint("CameraAspectRatio");
    // Goes through the camera's setter, as the ratio is not a plain field here; the test above
    // keeps out zero, negative and non-finite ratios.
    camera->setCameraAspectRatio(float(value));
    notifyStageChanged(&m_updating);
}

void QStageObjectAttributesCameraPerspectiveWidget::setCameraLightCheckBox(bool) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    if (!camera)
        return;
    widget->addSetStageCameraValueUndoPoint("CameraLight");
    // Reads the box, which already has its new state when toggled is emitted, and so ignores the
    // argument.
    camera->cameraLight = m_ui->cameraLightCheckBox->isChecked();
    // Without a flag the page may be refreshed during the notification. That is harmless for a
    // check box, which has no half-typed text to lose.
    notifyStageChanged(nullptr);
}

// Common path of both clip plane boxes; the member pointer chooses the distance to write, and
// editType names the edit for the undo point.
void QStageObjectAttributesCameraPerspectiveWidget::setClip(float StageEntryCamera::*field, double value,
                                                            const char* editType) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    if (!camera)
        return;
    // Taken before the assignment, so that undoing brings back the previous distance.
    widget->addSetStageCameraValueUndoPoint(editType);
    (*camera).*field = float(value);
    notifyStageChanged(&m_updating);
}

void QStageObjectAttributesCameraPerspectiveWidget::setCameraNearClipDoubleSpinBox(double value) {
    setClip(&StageEntryCamera::cameraNearClip, value, "CameraNearClip");
}

// Writes the same field as the far clip box of the orthographic page, under its own edit name.
void QStageObjectAttributesCameraPerspectiveWidget::setCameraFarClipDoubleSpinBox(double value) {
    setClip(&StageEntryCamera::cameraFarClip, value, "CameraFarClip");
}
