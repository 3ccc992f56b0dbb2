#include "UI/Palettes/QStageObjectAttributesDecalWidget.h"
#include "ui_QStageObjectAttributesDecalWidget.h"

#include "Commands-Qt/Stage/StageMaterialCommands.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/StageObjectAttributePages.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

using namespace StageObjectAttributePages;

namespace {
constexpr const char* kDecalContext = "QStageObjectAttributesDecalWidget";
}

QStageObjectAttributesDecalWidget::QStageObjectAttributesDecalWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_StageObjectAttributesDecalWidget>()) {
    m_ui->setupUi(this);
    connect(m_ui->materialComboBox, &QComboBox::currentIndexChanged, this,
            &QStageObjectAttributesDecalWidget::setMaterialComboBox);
    connect(m_ui->uvOffsetStartXDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QStageObjectAttributesDecalWidget::setUvOffsetStartXDoubleSpinBox);
    connect(m_ui->uvOffsetStartYDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QStageObjectAttributesDecalWidget::setUvOffsetStartYDoubleSpinBox);
    connect(m_ui->uvOffsetEndXDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QStageObjectAttributesDecalWidget::setUvOffsetEndXDoubleSpinBox);
    connect(m_ui->uvOffsetEndYDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QStageObjectAttributesDecalWidget::setUvOffsetEndYDoubleSpinBox);
}

QStageObjectAttributesDecalWidget::~QStageObjectAttributesDecalWidget() = default;

void QStageObjectAttributesDecalWidget::initTooltips() {
    logStream() << "QStageObjectAttributesDecalWidget::initTooltips" << std::endl;
    setHelp(kDecalContext, "Material: Current Material used to display Object in Stage Viewport.",
            {m_ui->materialLabel, m_ui->materialComboBox});
    setHelp(kDecalContext,
            "UV Clamp Start: Value in texture UV space to start crop of textures displayed on Decal Object.",
            {m_ui->uvOffsetStartLabel, m_ui->uvOffsetStartXDoubleSpinBox, m_ui->uvOffsetStartYDoubleSpinBox});
    setHelp(kDecalContext, "UV Clamp End: Value in texture UV space to end crop of textures displayed on Decal Object.",
            {m_ui->uvOffsetEndLabel, m_ui->uvOffsetEndXDoubleSpinBox, m_ui->uvOffsetEndYDoubleSpinBox});
}

void QStageObjectAttributesDecalWidget::updateUI(std::shared_ptr<StageEntryDecal> decal) {
    if (m_updating || !decal)
        return;
    QWorkspaceWidget* widget = currentWorkspace();
    fillMaterials(m_ui->materialComboBox, widget ? widget->stage() : nullptr, decal->decalMaterial);
    showValue(m_ui->uvOffsetStartXDoubleSpinBox, decal->decalUvOffsetStart().x);
    showValue(m_ui->uvOffsetStartYDoubleSpinBox, decal->decalUvOffsetStart().y);
    showValue(m_ui->uvOffsetEndXDoubleSpinBox, decal->decalUvOffsetEnd().x);
    showValue(m_ui->uvOffsetEndYDoubleSpinBox, decal->decalUvOffsetEnd().y);
}

void QStageObjectAttributesDecalWidget::setMaterialComboBox(int index) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryDecal> decal = selected<StageEntryDecal>(widget);
    if (!decal || !widget->panel() || index < 0)
        return;
    const std::string uuid = m_ui->materialComboBox->itemData(index).toString().toUtf8().toStdString();
    if (uuid.empty() || uuid == decal->decalMaterial)
        return;
    widget->execAndAddUndoPoint(new AssignStageMaterialCommand(widget->panel()->uuid(), uuid, decal->uuid()), "");
}

void QStageObjectAttributesDecalWidget::setUvOffset(bool end, int component, double value) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryDecal> decal = selected<StageEntryDecal>(widget);
    if (!decal)
        return;
    G3D::Vector2 uv = end ? decal->decalUvOffsetEnd() : decal->decalUvOffsetStart();
    float& field = component == 0 ? uv.x : uv.y;
    if (value == double(field))
        return;
    field = float(value);
    if (end)
        decal->setUvOffsetEnd(uv);
    else
        decal->setUvOffsetStart(uv);
    if (Stage* stage = widget->stage())
        stage->updateDecal(decal);
    // No undo step is kept for the crop, but the next save must write it.
    if (widget->panel())
        widget->panel()->setChangedSinceSave(true);
    notifyStageChanged(&m_updating);
}

void QStageObjectAttributesDecalWidget::setUvOffsetStartXDoubleSpinBox(double value) { setUvOffset(false, 0, value); }
void QStageObjectAttributesDecalWidget::setUvOffsetStartYDoubleSpinBox(double value) { setUvOffset(false, 1, value); }
void QStageObjectAttributesDecalWidget::setUvOffsetEndXDoubleSpinBox(double value) { setUvOffset(true, 0, value); }
void QStageObjectAttributesDecalWidget::setUvOffsetEndYDoubleSpinBox(double value) { setUvOffset(true, 1, value); }
