/*
 * Shows and edits the distort tool's options, and warns when the tool meets an editable text
 * layer. A refresh through updateUI first gives the warning its chance, then copies the stored
 * options into the controls; the slots carry user changes back to the settings. Two flags govern
 * the warning: one remembers that it was shown for this choice of tool, the other that its box is
 * still open. hideEvent clears the first once the distort tool is no longer current.
 */
#include "UI/Palettes/QCanvasToolsDistortTransformToolWidget.h"
#include "ui_QCanvasToolsDistortTransformToolWidget.h"

#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QCanvasTargetPanelSettingsWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/SettingsSession.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QSettings>

QCanvasToolsDistortTransformToolWidget::QCanvasToolsDistortTransformToolWidget(QPaletteWidget* palette)
    : QCanvasToolsTargetSectionPage(palette, "QCanvasToolsDistortTransformToolWidget") {
    m_ui = std::make_unique<Ui_CanvasToolsDistortTransformToolWidget>();
    m_ui->setupUi(this);
    // setupUi must come first, as it creates the frame passed here. The frame is hidden
    // afterwards, which keeps the section out of sight.
    addTargetPanelWidget(m_ui->targetPanelVisibilityFrame);
    m_ui->targetPanelVisibilityWidget->hide();
    m_ui->targetPanelVisibilityFrame->hide();

    m_ui->transformModeLabel->setStyleSheet(QStringLiteral("color: #dadada;"));
    // The corners where the two buttons meet are squared, right on distort and left on skew, so
    // the pair reads as one control.
    m_ui->modeDistortToolButton->setStyleSheet(
        QStringLiteral("border-top-right-radius: 0px; border-bottom-right-radius: 0px;"));
    m_ui->modeSkewToolButton->setStyleSheet(
        QStringLiteral("border-top-left-radius: 0px; border-bottom-left-radius: 0px;"));
    PaletteIcons::setIcon(m_ui->modeDistortToolButton, this, QStringLiteral(":/ToolIcons/ToolDistortModeDistort"));
    PaletteIcons::setIcon(m_ui->modeSkewToolButton, this, QStringLiteral(":/ToolIcons/ToolDistortModeSkew"));

    // The signals are connected after setupUi, so initial states set by the form do not reach
    // these slots and overwrite stored options.
    connect(m_ui->switchPrevToolCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsDistortTransformToolWidget::setSwitchPrevToolCheckBox);
    connect(m_ui->clearSelectionMaskCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsDistortTransformToolWidget::setClearSelectionMaskCheckBox);
    connect(m_ui->modeDistortToolButton, &QToolButton::toggled, this,
            &QCanvasToolsDistortTransformToolWidget::setModeDistortToolButton);
    connect(m_ui->modeSkewToolButton, &QToolButton::toggled, this,
            &QCanvasToolsDistortTransformToolWidget::setModeSkewToolButton);
    connect(m_ui->targetPanelVisibilityToolButton, &QToolButton::released, this,
            &QCanvasToolsDistortTransformToolWidget::setTargetPanelVisibilityToolButton);
}

// Defined here because the header just forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
QCanvasToolsDistortTransformToolWidget::~QCanvasToolsDistortTransformToolWidget() = default;

// Each step passes a null on to the next, so a missing application, project, panel or layer ends
// in the same empty result. canvasLoaded is asked before canvas(false), so an unloaded canvas
// counts as no text layer.
std::shared_ptr<LayerText> QCanvasToolsDistortTransformToolWidget::currentLayerText() const {
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas(false) : nullptr;
    std::shared_ptr<Layer> layer = canvas ? canvas->getCurrentLayer() : nullptr;
    if (!layer || layer->type() != LayerType::Text)
        return nullptr;
    return layer->layerText();
}

void QCanvasToolsDistortTransformToolWidget::hideEvent(QHideEvent* event) {
    QCanvasToolsTargetSectionPage::hideEvent(event);
    // The palette hides and shows the current page on every refresh; only
    // leaving the tool ends its choice.
    const CanvasToolsSettings* tools = toolSettings();
    // Without settings the flag is cleared too, so the warning may appear again.
    if (!tools || tools->currentTool() != CanvasToolDistort)
        m_textLayerWarned = false;
}

void QCanvasToolsDistortTransformToolWidget::warnAboutTextLayer() {
    // The flags are tested first, which spares the layer lookup and the settings read on later
    // refreshes.
    if (m_textLayerWarned || m_textLayerWarningOpen || !currentLayerText())
        return;
    SessionSettings session;
    QSettings& settings = session.get();
    if (settings.value(QLatin1String(kDontShowTextLayerWarningKey), false).toBool())
        return;
    // Both flags are set before the box opens because its event loop can re-enter updateUI. If the
    // tool changes meanwhile, hideEvent can clear m_textLayerWarned, and then
    // m_textLayerWarningOpen alone blocks a second box.
    m_textLayerWarned = true;
    m_textLayerWarningOpen = true;
    QMessageBox box(QMessageBox::Warning, QString(),
                    tr("Editable Text Layers can only be distorted with edges.\n\nRasterise the Text Layer to "
                       "perform complex distortion.\n"),
                    QMessageBox::Ok);
    auto* dontShow = new QCheckBox(tr("Do not show this warning again."));
    box.setCheckBox(dontShow);
    if (g_customApplication)
        g_customApplication->runMessageBox(box);
    else
        box.exec();
    // The tick is read while the box still exists, because the check box becomes its child and is
    // destroyed with it.
    settings.setValue(QLatin1String(kDontShowTextLayerWarningKey), dontShow->isChecked());
    m_textLayerWarningOpen = false;
}

void QCanvasToolsDistortTransformToolWidget::updateUI() {
    if (!isVisible())
        return;
    // May block in the box's event loop, so the settings are fetched after it and the controls
    // show the values as they stand once the box is closed.
    warnAboutTextLayer();
    const CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return;
    QtUtils::set(m_ui->switchPrevToolCheckBox, tools->transformOnCompleteSwitchToPreviousTool(), false);
    QtUtils::set(m_ui->clearSelectionMaskCheckBox, tools->transformOnCompleteClearSelectionMask(), false);
    // A mode outside the pair leaves both buttons as they are.
    switch (tools->transformDistortMode()) {
    case CanvasToolTransformDistortCorners:
        QtUtils::set(m_ui->modeDistortToolButton, true, true);
        QtUtils::set(m_ui->modeSkewToolButton, false, true);
        break;
    case CanvasToolTransformSkew:
        QtUtils::set(m_ui->modeDistortToolButton, false, true);
        QtUtils::set(m_ui->modeSkewToolButton, true, true);
        break;
    }
}

void QCanvasToolsDistortTransformToolWidget::setSwitchPrevToolCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTransformOnCompleteSwitchToPreviousTool(on);
}

void QCanvasToolsDistortTransformToolWidget::setClearSelectionMaskCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTransformOnCompleteClearSelectionMask(on);
}

// Handles both directions of the toggle. Pressing the checked distort button gives on = false,
// which stores skew, unchecks distort and checks skew. Without settings the buttons still change
// but no mode is stored.
void QCanvasToolsDistortTransformToolWidget::setModeDistortToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTransformDistortMode(on ? CanvasToolTransformDistortCorners : CanvasToolTransformSkew);
    QtUtils::set(m_ui->modeDistortToolButton, on, true);
    QtUtils::set(m_ui->modeSkewToolButton, !on, true);
}

// Mirror of setModeDistortToolButton: on = false stores the corner distort mode and checks the
// distort button.
void QCanvasToolsDistortTransformToolWidget::setModeSkewToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTransformDistortMode(on ? CanvasToolTransformSkew : CanvasToolTransformDistortCorners);
    QtUtils::set(m_ui->modeDistortToolButton, !on, true);
    QtUtils::set(m_ui->modeSkewToolButton, on, true);
}

void QCanvasToolsDistortTransformToolWidget::initTooltips() {
    logStream() << "QCanvasToolsDistortTransformToolWidget::initTooltips" << std::endl;
    // m_targetPanelWidget is dereferenced unchecked, so it must be set before this runs, even
    // though the section is hidden.
    m_targetPanelWidget->initTooltips();
    QString help;
    QtUtils::composeToolTip(help, tr("Target Panels"),
                            tr("Which Panels will be simultaneously affected by 'Distort' Tool."),
                            QStringLiteral("Canvas_Tools"));
    m_ui->targetPanelVisibilityToolButton->setWhatsThis(help);
}
