/*
 * Offers the two outline modes of the lasso and keeps the chosen one in the shared tool settings.
 * A toggle runs the slot of its button, which stores a mode and gives the partner the opposite
 * state; updateUI goes the other way, from the stored mode to the buttons. With no tool settings
 * the slots still keep the pair in step but store nothing.
 */
#include "UI/Palettes/QCanvasToolsLassoSelectionToolWidget.h"
#include "ui_QCanvasToolsLassoSelectionToolWidget.h"

#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

QCanvasToolsLassoSelectionToolWidget::QCanvasToolsLassoSelectionToolWidget(QWidget* parent)
    : QCanvasToolsOptionPage(parent) {
    m_ui = std::make_unique<Ui_CanvasToolsLassoSelectionToolWidget>();
    m_ui->setupUi(this);
    // The facing corners are squared so that the two buttons look like one joined control.
    m_ui->freeformToolButton->setStyleSheet(
        QStringLiteral("border-top-right-radius: 0px; border-bottom-right-radius: 0px;"));
    m_ui->polygonalToolButton->setStyleSheet(
        QStringLiteral("border-top-left-radius: 0px; border-bottom-left-radius: 0px;"));
    PaletteIcons::setIcon(m_ui->freeformToolButton, this, QStringLiteral(":/WorkspaceIcons/workspaceLassoFreeform"));
    PaletteIcons::setIcon(m_ui->polygonalToolButton, this, QStringLiteral(":/WorkspaceIcons/workspaceLassoPolygonal"));

    // toggled reports setChecked calls as well as clicks, so the refresh in updateUI also passes
    // through these slots.
    connect(m_ui->freeformToolButton, &QToolButton::toggled, this,
            &QCanvasToolsLassoSelectionToolWidget::setFreeformToolButton);
    connect(m_ui->polygonalToolButton, &QToolButton::toggled, this,
            &QCanvasToolsLassoSelectionToolWidget::setPolygonalToolButton);
}

QCanvasToolsLassoSelectionToolWidget::~QCanvasToolsLassoSelectionToolWidget() = default;

void QCanvasToolsLassoSelectionToolWidget::updateUI() {
    if (!isVisible())
        return;
    CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return;
    const int mode = tools->lassoSettings();
    if (mode != CanvasToolLassoFreeform && mode != CanvasToolLassoPolygonal)
        return;
    // Not blocked: the slots write the same mode back.
    m_ui->freeformToolButton->setChecked(mode == CanvasToolLassoFreeform);
    m_ui->polygonalToolButton->setChecked(mode == CanvasToolLassoPolygonal);
}

void QCanvasToolsLassoSelectionToolWidget::initTooltips() {
    logStream() << "QCanvasToolsLassoSelectionToolWidget::initTooltips" << std::endl;
    // One string serves both buttons in turn, since setWhatsThis keeps its own copy of the text.
    QString help;
    QtUtils::composeToolTip(help, tr("Freeform Mode"),
                            tr("Click and drag mouse cursor over the Canvas view will produce a continues boundary for "
                               "the new selection area."),
                            QStringLiteral("Canvas_Tools#Freeform_3"));
    m_ui->freeformToolButton->setWhatsThis(help);
    QtUtils::composeToolTip(help, tr("Polygonal Mode"),
                            tr("Click multiple points on the canvas view in sequence will produce a selection boundary "
                               "constructed from lines connecting the points. The 'Enter' or 'Return' Key can be used "
                               "to force completion of the selection."),
                            QStringLiteral("Canvas_Tools#Freeform_3"));
    m_ui->polygonalToolButton->setWhatsThis(help);
}

// Unchecking is a choice too: on false stores polygonal and checks the polygonal button. Should
// the partner's slot run as a result, it gets true and stores polygonal again, so the order of the
// two slots cannot change the outcome.
void QCanvasToolsLassoSelectionToolWidget::setFreeformToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setLassoSettings(on ? CanvasToolLassoFreeform : CanvasToolLassoPolygonal);
    QtUtils::set(m_ui->polygonalToolButton, !on, true);
}

// The mirror of the freeform slot; both must map the same pair of states to the same mode, or a
// refresh could overwrite the stored choice.
void QCanvasToolsLassoSelectionToolWidget::setPolygonalToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setLassoSettings(on ? CanvasToolLassoPolygonal : CanvasToolLassoFreeform);
    QtUtils::set(m_ui->freeformToolButton, !on, true);
}
