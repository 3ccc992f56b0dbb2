#include "UI/Palettes/QStageObjectAttributesLightWidget.h"
#include "ui_QStageObjectAttributesLightWidget.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/StageEntryLight.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/StageColorName.h"
#include "UI/Palettes/StageObjectAttributePages.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QColor>

using namespace StageObjectAttributePages;

namespace {

constexpr const char* kLightContext = "QStageObjectAttributesLightWidget";

float radians(double degrees) { return float(degrees * 3.1415926535898 / 180.0); }

} // namespace

QStageObjectAttributesLightWidget::QStageObjectAttributesLightWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_StageObjectAttributesLightWidget>()) {
    m_ui->setupUi(this);
    for (const char* type : {"Spot", "Point", "Directional"})
        m_ui->lightTypeComboBox->addItem(QCoreApplication::translate(kLightContext, type));
    for (int entry = 0; entry < kShadowResolutionCount; ++entry)
        m_ui->lightShadowResolutionComboBox->addItem(QString::number(shadowResolution(entry)));

    using Page = QStageObjectAttributesLightWidget;
    const auto link = [this](QDoubleSpinBox* box, void (Page::*slot)(double)) {
        connect(box, &QDoubleSpinBox::valueChanged, this, slot);
    };
    link(m_ui->lightDisplaySizeDoubleSpinBox, &Page::setLightDisplaySizeDoubleSpinBox);
    connect(m_ui->lightVisibilityCheckBox, &QCheckBox::toggled, this, &Page::setLightActiveCheckBox);
    connect(m_ui->lightTypeComboBox, &QComboBox::currentIndexChanged, this, &Page::setLightTypeComboBox);
    connect(m_ui->lightSquareCheckBox, &QCheckBox::toggled, this, &Page::setLightSquareCheckBox);
    link(m_ui->lightIntensityDoubleSpinBox, &Page::setLightIntensityDoubleSpinBox);
    connect(m_ui->lightColorToolButton, &QToolButton::released, this, &Page::setLightColorToolButton);
    link(m_ui->lightAngleDoubleSpinBox, &Page::setLightAngleDoubleSpinBox);
    link(m_ui->lightPrenumbraDoubleSpinBox, &Page::setLightPrenumbraDoubleSpinBox);
    link(m_ui->lightAttenuationXDoubleSpinBox, &Page::setLightAttenuationXDoubleSpinBox);
    link(m_ui->lightAttenuationYDoubleSpinBox, &Page::setLightAttenuationYDoubleSpinBox);
    link(m_ui->lightAttenuationZDoubleSpinBox, &Page::setLightAttenuationZDoubleSpinBox);
    connect(m_ui->lightShadowCheckBox, &QCheckBox::toggled, this, &Page::setLightShadowCheckBox);
    connect(m_ui->lightShadowResolutionComboBox, &QComboBox::currentIndexChanged, this,
            &Page::setLightShadowResolutionComboBox);
    link(m_ui->lightNearClipDoubleSpinBox, &Page::setLightNearClipDoubleSpinBox);
    link(m_ui->lightFarClipDoubleSpinBox, &Page::setLightFarClipDoubleSpinBox);
}

QStageObjectAttributesLightWidget::~QStageObjectAttributesLightWidget() = default;

void QStageObjectAttributesLightWidget::initTooltips() {
    logStream() << "QStageObjectAttributesLightWidget::initTooltips" << std::endl;
    setHelp(kLightContext, "Display Size: Multiplier of preview display object shown in Stage Viewport Previews.",
            {m_ui->lightDisplaySizeLabel, m_ui->lightDisplaySizeDoubleSpinBox});
    setHelp(kLightContext, "Light Active: Toggle emiting light to illuminate Objects in Stage Viewports.",
            {m_ui->lightVisibilityLabel, m_ui->lightVisibilityCheckBox});
    setHelp(kLightContext, "Light Type: Method of how light is emited from object.",
            {m_ui->lightTypeLabel, m_ui->lightTypeComboBox});
    setHelp(kLightContext, "Light Square: Emit Square area from light instead of Circle (Spot Light Type Only).",
            {m_ui->lightSquareLabel, m_ui->lightSquareCheckBox});
    setHelp(kLightContext, "Light Intensity: Multiplier of light emission brightness.",
            {m_ui->lightIntensityLabel, m_ui->lightIntensityDoubleSpinBox});
    setHelp(kLightContext, "Light Colour: Colour multiplier of light emission brightness.",
            {m_ui->lightColorLabel, m_ui->lightColorToolButton});
    setHelp(kLightContext, "Light Angle: Cone angle of light emitied from Object (Spot Light Type Only).",
            {m_ui->lightAngleLabel, m_ui->lightAngleDoubleSpinBox});
    setHelp(kLightContext, "Light Penumbra: Percentage of light cone edge brightness fade (Spot Light Type Only).",
            {m_ui->lightPrenumbraLabel, m_ui->lightPrenumbraDoubleSpinBox});
    setHelp(kLightContext,
            "Light Attenuation: Brightness attenuation Multiplier per stage unit from light object [Linear, "
            "Quadratic, Cubic] (Spot Light Type Only).",
            {m_ui->lightAttenuationLabel, m_ui->lightAttenuationXDoubleSpinBox, m_ui->lightAttenuationYDoubleSpinBox,
             m_ui->lightAttenuationZDoubleSpinBox});
    setHelp(kLightContext,
            "Shadow Active: Depth Map Shadow is generated and displayed in Stage Viewport (Spot Light Type Only).",
            {m_ui->lightShadowLabel, m_ui->lightShadowCheckBox});
    setHelp(kLightContext, "Shadow Resolution: Depth Map Shadow Texture Resolution (Spot Light Type Only).",
            {m_ui->lightShadowResolutionLabel, m_ui->lightShadowResolutionComboBox});
    setHelp(kLightContext,
            "Light Near Clip: Depth Map Shadow Generation Camera Near Clip distance (Spot Light Type Only).",
            {m_ui->lightNearClipLabel, m_ui->lightNearClipDoubleSpinBox});
    setHelp(kLightContext,
            "Light Far Clip: Depth Map Shadow Generation Camera Far Clip distance (Spot Light Type Only).",
            {m_ui->lightFarClipLabel, m_ui->lightFarClipDoubleSpinBox});
}

void QStageObjectAttributesLightWidget::updateUI(std::shared_ptr<StageEntryLight> light) {
    if (m_updating || !light)
        return;
    showValue(m_ui->lightDisplaySizeDoubleSpinBox, light->lightDisplaySize);
    QtUtils::set(m_ui->lightVisibilityCheckBox, light->lightActive, true);
    QtUtils::set(m_ui->lightTypeComboBox, int(light->lightType), true);
    QtUtils::set(m_ui->lightSquareCheckBox, light->lightSquare, true);
    showValue(m_ui->lightIntensityDoubleSpinBox, light->lightIntensity);
    m_ui->lightColorToolButton->setStyleSheet(
        StageColorName::buttonStyleSheet(StageColorName::name(light->lightColor)));
    showValue(m_ui->lightAngleDoubleSpinBox, light->lightAngle * 180.0f / 3.1415927f);
    showValue(m_ui->lightPrenumbraDoubleSpinBox, light->lightPenumbra * 100.0f);
    showValue(m_ui->lightAttenuationXDoubleSpinBox, light->lightAttenuation.x);
    showValue(m_ui->lightAttenuationYDoubleSpinBox, light->lightAttenuation.y);
    showValue(m_ui->lightAttenuationZDoubleSpinBox, light->lightAttenuation.z);
    QtUtils::set(m_ui->lightShadowCheckBox, light->lightShadow, true);
    for (int entry = 0; entry < kShadowResolutionCount; ++entry)
        if (shadowResolution(entry) == light->lightShadowResolution)
            QtUtils::set(m_ui->lightShadowResolutionComboBox, entry, true);
    showValue(m_ui->lightNearClipDoubleSpinBox, light->lightShadowNearClip);
    showValue(m_ui->lightFarClipDoubleSpinBox, light->lightShadowFarClip);
}

void QStageObjectAttributesLightWidget::finish(QWorkspaceWidget* widget, StageEntryLight& light, Rebuild rebuild,
                                               bool guarded) {
    if (rebuild == Rebuild::Light)
        light.updateLight();
    else if (rebuild == Rebuild::StageElements)
        widget->updateStageElements(widget->panel(), true);
    notifyStageChanged(guarded ? &m_updating : nullptr);
}

void QStageObjectAttributesLightWidget::editNumber(float StageEntryLight::*field, double value, const char* editType,
                                                   Rebuild rebuild) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryLight> light = selected<StageEntryLight>(widget);
    if (!light || value == double((*light).*field))
        return;
    widget->addSetStageLightValueUndoPoint(editType);
    (*light).*field = float(value);
    finish(widget, *light, rebuild, true);
}

void QStageObjectAttributesLightWidget::editFlag(bool StageEntryLight::*field, bool value, const char* editType,
                                                 Rebuild rebuild) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryLight> light = selected<StageEntryLight>(widget);
    if (!light || value == (*light).*field)
        return;
    widget->addSetStageLightValueUndoPoint(editType);
    (*light).*field = value;
    finish(widget, *light, rebuild, false);
}

void QStageObjectAttributesLightWidget::setLightDisplaySizeDoubleSpinBox(double value) {
    editNumber(&StageEntryLight::lightDisplaySize, value, "setLightDisplaySizeDoubleSpinBox", Rebuild::None);
}

void QStageObjectAttributesLightWidget::setLightActiveCheckBox(bool value) {
    editFlag(&StageEntryLight::lightActive, value, "setLightActiveCheckBox", Rebuild::Light);
}

void QStageObjectAttributesLightWidget::setLightTypeComboBox(int index) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryLight> light = selected<StageEntryLight>(widget);
    if (!light || index < 0 || index == light->lightType)
        return;
    widget->addSetStageLightValueUndoPoint("setLightTypeComboBox");
    light->lightType = index;
    finish(widget, *light, Rebuild::Light, false);
}

void QStageObjectAttributesLightWidget::setLightSquareCheckBox(bool value) {
    editFlag(&StageEntryLight::lightSquare, value, "setLightSquareCheckBox", Rebuild::Light);
}

void QStageObjectAttributesLightWidget::setLightIntensityDoubleSpinBox(double value) {
    editNumber(&StageEntryLight::lightIntensity, value, "setLightIntensityDoubleSpinBox", Rebuild::Light);
}

void QStageObjectAttributesLightWidget::setLightAngleDoubleSpinBox(double degrees) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryLight> light = selected<StageEntryLight>(widget);
    const float angle = radians(degrees);
    if (!light || angle == light->lightAngle)
        return;
    widget->addSetStageLightValueUndoPoint("setLightAngleDoubleSpinBox");
    light->lightAngle = angle;
    finish(widget, *light, Rebuild::Light, true);
}

void QStageObjectAttributesLightWidget::setLightPrenumbraDoubleSpinBox(double percent) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryLight> light = selected<StageEntryLight>(widget);
    const float penumbra = float(percent / 100.0);
    if (!light || penumbra == light->lightPenumbra)
        return;
    widget->addSetStageLightValueUndoPoint("setLightPrenumbraDoubleSpinBox");
    light->lightPenumbra = penumbra;
    finish(widget, *light, Rebuild::Light, true);
}

void QStageObjectAttributesLightWidget::setAttenuation(int axis, double value, const char* editType) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryLight> light = selected<StageEntryLight>(widget);
    if (!light || value == double(light->lightAttenuation[axis]))
        return;
    widget->addSetStageLightValueUndoPoint(editType);
    light->lightAttenuation[axis] = float(value);
    finish(widget, *light, Rebuild::Light, true);
}

void QStageObjectAttributesLightWidget::setLightAttenuationXDoubleSpinBox(double value) {
    setAttenuation(0, value, "setLightAttenuationXDoubleSpinBox");
}

void QStageObjectAttributesLightWidget::setLightAttenuationYDoubleSpinBox(double value) {
    setAttenuation(1, value, "setLightAttenuationYDoubleSpinBox");
}

void QStageObjectAttributesLightWidget::setLightAttenuationZDoubleSpinBox(double value) {
    setAttenuation(2, value, "setLightAttenuationZDoubleSpinBox");
}

void QStageObjectAttributesLightWidget::setLightShadowCheckBox(bool value) {
    editFlag(&StageEntryLight::lightShadow, value, "setLightShadowCheckBox", Rebuild::StageElements);
}

void QStageObjectAttributesLightWidget::setLightShadowResolutionComboBox(int index) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryLight> light = selected<StageEntryLight>(widget);
    if (!light)
        return;
    widget->addSetStageLightValueUndoPoint("setLightShadowResolutionComboBox");
    if (index >= 0 && index < kShadowResolutionCount)
        light->lightShadowResolution = shadowResolution(index);
    finish(widget, *light, Rebuild::StageElements, false);
}

void QStageObjectAttributesLightWidget::setLightNearClipDoubleSpinBox(double value) {
    editNumber(&StageEntryLight::lightShadowNearClip, value, "setLightNearClipDoubleSpinBox", Rebuild::StageElements);
}

void QStageObjectAttributesLightWidget::setLightFarClipDoubleSpinBox(double value) {
    editNumber(&StageEntryLight::lightShadowFarClip, value, "setLightFarClipDoubleSpinBox", Rebuild::StageElements);
}

void QStageObjectAttributesLightWidget::setLightColorToolButton() {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryLight> light = selected<StageEntryLight>(widget);
    if (!light)
        return;
    const std::shared_ptr<Panel> panel = widget->panel();
    QColor chosen;
    if (!StageColorName::choose(this, StageColorName::initialColor(light->lightColor), chosen))
        return;
    // The dialog runs its own event loop: the panel or the selection may
    // have changed meanwhile, and then the colour belongs to nothing shown.
    widget = currentWorkspace();
    if (!widget || widget->panel() != panel || selected<StageEntryLight>(widget) != light)
        return;
    m_ui->lightColorToolButton->setStyleSheet(StageColorName::buttonStyleSheet(chosen.name()));
    widget->addSetStageLightValueUndoPoint("setLightColorToolButton");
    light->lightColor =
        G3D::Color3(float(chosen.red()) / 255.0f, float(chosen.green()) / 255.0f, float(chosen.blue()) / 255.0f);
    finish(widget, *light, Rebuild::Light, false);
}
