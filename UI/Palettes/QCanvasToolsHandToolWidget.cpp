/*
 * Lets the user choose between panning and rotating the canvas view, with the choice kept in the
 * shared tool settings. updateUI copies the stored mode to the two buttons, and a toggle of either
 * button runs its slot, which writes the mode and then sets both buttons to match. Signals stay
 * live throughout, so one change can run both slots. The chain ends because setChecked emits
 * toggled only when the state really changes.
 */
#include "UI/Palettes/QCanvasToolsHandToolWidget.h"
#include "ui_QCanvasToolsHandToolWidget.h"

#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

QCanvasToolsHandToolWidget::QCanvasToolsHandToolWidget(QWidget* parent) : QCanvasToolsOptionPage(parent) {
    m_ui = std::make_unique<Ui_CanvasToolsHandToolWidget>();
    m_ui->setupUi(this);
    m_ui->modePanToolButton->setStyleSheet(
        QStringLiteral("border-top-right-radius: 0px; border-bottom-right-radius: 0px;"));
    m_ui->modeRotateToolButton->setStyleSheet(
        QStringLiteral("border-top-left-radius: 0px; border-bottom-left-radius: 0px;"));
    PaletteIcons::setIcon(m_ui->modePanToolButton, this, QStringLiteral(":/ToolIcons/ToolTranslate"));
    PaletteIcons::setIcon(m_ui->modeRotateToolButton, this, QStringLiteral(":/ToolIcons/ToolRotate"));

    connect(m_ui->modePanToolButton, &QToolButton::toggled, this, &QCanvasToolsHandToolWidget::setModePanToolButton);
    connect(m_ui->modeRotateToolButton, &QToolButton::toggled, this,
            &QCanvasToolsHandToolWidget::setModeRotateToolButton);
}

// Defaulted here, where the Ui class is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
QCanvasToolsHandToolWidget::~QCanvasToolsHandToolWidget() = default;

void QCanvasToolsHandToolWidget::updateUI() {
    if (!isVisible())
        return;
    CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return;
    const int mode = tools->handMode();
    if (mode != CanvasToolHandPan && mode != CanvasToolHandRotate)
        return;
    // With rotate stored and pan still checked, this unchecks pan, whose slot stores rotate again
    // and checks the other button, so the next line finds nothing to change.
    m_ui->modePanToolButton->setChecked(mode == CanvasToolHandPan);
    m_ui->modeRotateToolButton->setChecked(mode == CanvasToolHandRotate);
}

void QCanvasToolsHandToolWidget::initTooltips() {
    logStream() << "QCanvasToolsHandToolWidget::initTooltips" << std::endl;
    // The palette's hand button carries the help; the page's own text is
    // composed for the help system but shown on no control.
    QString text;
    QtUtils::composeToolTip(text, tr("Pan Canvas"), tr("Drag in Canvas Viewport to Pan the Canvas View."),
                            QStringLiteral("Canvas_Navigation_Tools"));
}

void QCanvasToolsHandToolWidget::setModePanToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setHandMode(on ? CanvasToolHandPan : CanvasToolHandRotate);
    // Re-enters setModeRotateToolButton, which stores the same mode again.
    m_ui->modePanToolButton->setChecked(on);
    m_ui->modeRotateToolButton->setChecked(!on);
}

void QCanvasToolsHandToolWidget::setModeRotateToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setHandMode(on ? CanvasToolHandRotate : CanvasToolHandPan);
    // With on true this unchecks pan, whose slot then runs with false and stores rotate, the mode
    // already written above.
    m_ui->modePanToolButton->setChecked(!on);
    m_ui->modeRotateToolButton->setChecked(on);
}
