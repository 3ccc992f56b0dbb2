/*
 * Shows an orthographic camera's settings and writes each edit back to the camera selected at that
 * moment. Every edit follows the same order: find the camera, record an undo point, change the
 * value, notify the stage. The spin box edits pass m_updating along with the notification, and
 * updateUI returns early while it is set, so a box being typed in is not rewritten. The page keeps
 * no pointer to the camera between calls.
 */
#include "UI/Palettes/QStageObjectAttributesCameraOrthographicWidget.h"
#include "ui_QStageObjectAttributesCameraOrthographicWidget.h"

#include "Core/Log.h"
#include "Core/StageEntryCamera.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/StageObjectAttributePages.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <cmath>

using namespace StageObjectAttributePages;

namespace {
constexpr const char* kCameraOrthographicContext = "QStageObjectAttributesCameraOrthographicWidget";
}

// The slots are connected after setupUi, so the form's initial values are not taken for edits.
QStageObjectAttributesCameraOrthographicWidget::QStageObjectAttributesCameraOrthographicWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_StageObjectAttributesCameraOrthographicWidget>()) {
    m_ui->setupUi(this);
    using Page = QStageObjectAttributesCameraOrthographicWidget;
    connect(m_ui->displayScaleDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &Page::setDisplayScaleDoubleSpinBox);
    connect(m_ui->cameraOrthoViewWidthDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &Page::setCameraOrthoViewWidthDoubleSpinBox);
    connect(m_ui->cameraLightOrthoCheckBox, &QCheckBox::toggled, this, &Page::setCameraLightOrthoCheckBox);
    connect(m_ui->cameraOrthoNearClipDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &Page::setCameraOrthoNearClipDoubleSpinBox);
    connect(m_ui->cameraOrthoFarClipDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &Page::setCameraOrthoFarClipDoubleSpinBox);
}

// Defined where the Ui_ class is complete, as unique_ptr needs in order to delete it.
QStageObjectAttributesCameraOrthographicWidget::~QStageObjectAttributesCameraOrthographicWidget() = default;

// Each text is given to a label and its editor together, so both explain the same setting.
void QStageObjectAttributesCameraOrthographicWidget::initTooltips() {
    logStream() << "QStageObjectAttributesCameraOrthographicWidget::initTooltips" << std::endl;
    setHelp(kCameraOrthographicContext,
            "Display Size: Multiplier of preview display object shown in Stage Viewport Preview.",
            {m_ui->displayScaleLabel, m_ui->displayScaleDoubleSpinBox});
    setHelp(kCameraOrthographicContext, "Camera Light: The default Stage light is emited from the Camera.",
            {m_ui->cameraLightOrthoLabel, m_ui->cameraLightOrthoCheckBox});
    setHelp(kCameraOrthographicContext,
            "Camera View Width: In Stage units, amount hozizonally visible in Stage Viewport.",
            {m_ui->cameraOrthoViewWidthLabel, m_ui->cameraOrthoViewWidthDoubleSpinBox});
    setHelp(kCameraOrthographicContext,
            "Near Clip Plane: Distance from Camera Objects will begin to be visible in stage Viewport.",
            {m_ui->cameraOrthoNearClipLabel, m_ui->cameraOrthoNearClipDoubleSpinBox});
    setHelp(kCameraOrthographicContext,
            "Far Clip Plane: Distance from Camera Objects will no longer be visible in stage Viewport.",
            {m_ui->cameraOrthoFarClipLabel, m_ui->cameraOrthoFarClipDoubleSpinBox});
}

void QStageObjectAttributesCameraOrthographicWidget::updateUI(std::shared_ptr<StageEntryCamera> camera) {
    if (m_updating || !camera)
        return;
    showValue(m_ui->displayScaleDoubleSpinBox, camera->cameraDisplayScale);
    showValue(m_ui->cameraOrthoViewWidthDoubleSpinBox, camera->cameraOrthographicWidth);
    // The last argument blocks the box's signals. Otherwise merely showing a camera would run the
    // slot and record an undo point for an edit nobody made.
    QtUtils::set(m_ui->cameraLightOrthoCheckBox, camera->cameraLight, true);
    showValue(m_ui->cameraOrthoNearClipDoubleSpinBox, camera->cameraNearClip);
    showValue(m_ui->cameraOrthoFarClipDoubleSpinBox, camera->cameraFarClip);
}

// Common path of the width and clip plane slots; the member pointer picks the float to write, and
// editType names the edit for the undo point.
void QStageObjectAttributesCameraOrthographicWidget::setValue(float StageEntryCamera::*field, double value,
                                                              const char* editType) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    if (!camera)
        return;
    // Must come before the assignment, so that the undo point captures the old value.
    widget->addSetStageCameraValueUndoPoint(editType);
    (*camera).*field = float(value);
    notifyStageChanged(&m_updating);
}

// The display scale is shared by both camera pages, so the common helper does the lookup, the undo
// point and the write; this page lends only its flag.
void QStageObjectAttributesCameraOrthographicWidget::setDisplayScaleDoubleSpinBox(double value) {
    setCameraDisplayScale(value, &m_updating);
}

// The finite test is needed beside the comparison: NaN <= 0.0 is false and infinity is above zero,
// so both would otherwise get through. A refused value leaves the camera and the undo history
// untouched.
void QStageObjectAttributesCameraOrthographicWidget::setCameraOrthoViewWidthDoubleSpinBox(double value) {
    // A width that is not positive gives no projection.
    if (!std::isfinite(value) || value <= 0.0)
        return;
    setValue(&StageEntryCamera::cameraOrthographicWidth, value, "CameraOrthoViewWidth");
}

void QStageObjectAttributesCameraOrthographicWidget::setCameraLightOrthoCheckBox(bool) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    if (!camera)
        return;
    widget->addSetStageCameraValueUndoPoint("CameraLightOrtho");
    // The box already has its new state when toggled is emitted, so it can be read here in place
    // of the argument.
    camera->cameraLight = m_ui->cameraLightOrthoCheckBox->isChecked();
    // No flag is passed, so a refresh may reach this page; it only sets the box to the state it
    // already has, with signals blocked.
    notifyStageChanged(nullptr);
}

// Writes the same field as the near clip box of the perspective page; only the edit name differs.
void QStageObjectAttributesCameraOrthographicWidget::setCameraOrthoNearClipDoubleSpinBox(double value) {
    setValue(&StageEntryCamera::cameraNearClip, value, "CameraOrthoNearClip");
}

void QStageObjectAttributesCameraOrthographicWidget::setCameraOrthoFarClipDoubleSpinBox(double value) {
    setValue(&StageEntryCamera::cameraFarClip, value, "CameraOrthoFar");
}
