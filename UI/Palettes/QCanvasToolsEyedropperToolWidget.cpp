/*
 * Keeps the eyedropper's two sampling options in step with their check boxes. A refresh reads the
 * settings into the boxes, and a toggle writes the box's state back through its slot. Without tool
 * settings, a refresh changes nothing and a toggle is not stored.
 */
#include "UI/Palettes/QCanvasToolsEyedropperToolWidget.h"
#include "ui_QCanvasToolsEyedropperToolWidget.h"

#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

QCanvasToolsEyedropperToolWidget::QCanvasToolsEyedropperToolWidget(QWidget* parent) : QCanvasToolsOptionPage(parent) {
    m_ui = std::make_unique<Ui_CanvasToolsEyedropperToolWidget>();
    m_ui->setupUi(this);
    // toggled also fires for changes made in code, so updateUI reaches these slots as well as the
    // user.
    connect(m_ui->eyedropperVisibleLayersCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsEyedropperToolWidget::setEyedropperVisibleLayersCheckBox);
    connect(m_ui->eyedropperCompositeBackgroundColorCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsEyedropperToolWidget::setEyedropperCompositeBackgroundColorCheckBox);
}

QCanvasToolsEyedropperToolWidget::~QCanvasToolsEyedropperToolWidget() = default;

void QCanvasToolsEyedropperToolWidget::updateUI() {
    if (!isVisible())
        return;
    CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return;
    // Not blocked: the slots store the same values back.
    m_ui->eyedropperVisibleLayersCheckBox->setChecked(tools->eyedropperAllVisibleLayers());
    m_ui->eyedropperCompositeBackgroundColorCheckBox->setChecked(tools->eyedropperCompositeBackgroundColor());
}

void QCanvasToolsEyedropperToolWidget::initTooltips() {
    logStream() << "QCanvasToolsEyedropperToolWidget::initTooltips" << std::endl;
    QString help;
    // composeToolTip fills help in place, so it must run before the text is given to the check
    // box.
    QtUtils::composeToolTip(help, tr("Visible Layers Setting"),
                            tr("Pixel colour sampling will be restricted to current layer when deactive."),
                            QStringLiteral("Canvas_Tools#Sample_All_Visible_Layers"));
    m_ui->eyedropperVisibleLayersCheckBox->setWhatsThis(help);
}

void QCanvasToolsEyedropperToolWidget::setEyedropperVisibleLayersCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setEyedropperAllVisibleLayers(on);
}

void QCanvasToolsEyedropperToolWidget::setEyedropperCompositeBackgroundColorCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setEyedropperCompositeBackgroundColor(on);
}
