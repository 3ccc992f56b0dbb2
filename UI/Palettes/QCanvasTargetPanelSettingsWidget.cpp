/*
 * Binds two pairs of toggle buttons to two values in the shared tool settings. A toggle writes the
 * setting first and then calls updateUI, which reads both values back and sets all four buttons,
 * so the buttons follow the settings and not the click. Because that refresh blocks signals, it
 * does not come back into the slots. Without tool settings a toggle changes nothing and the
 * refresh returns early.
 */
#include "UI/Palettes/QCanvasTargetPanelSettingsWidget.h"
#include "ui_QCanvasTargetPanelSettingsWidget.h"

#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

namespace {

// Each pair of buttons touches in the middle, so the left one loses its right corners and the
// right one its left corners.
const char* const kLeftHalfStyle = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
const char* const kRightHalfStyle = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";

} // namespace

QCanvasTargetPanelSettingsWidget::QCanvasTargetPanelSettingsWidget(QWidget* parent) : QWidget(parent) {
    m_ui = std::make_unique<Ui_CanvasTargetPanelSettingsWidget>();
    m_ui->setupUi(this);
    m_ui->targetPanelsPanelCurrentToolButton->setStyleSheet(QLatin1String(kLeftHalfStyle));
    m_ui->targetPanelsLayerCurrentToolButton->setStyleSheet(QLatin1String(kLeftHalfStyle));
    m_ui->targetPanelsPanelSelectedToolButton->setStyleSheet(QLatin1String(kRightHalfStyle));
    m_ui->targetPanelsLayerSelectedToolButton->setStyleSheet(QLatin1String(kRightHalfStyle));
    PaletteIcons::setIcon(m_ui->targetPanelsPanelCurrentToolButton, this, QStringLiteral(":/PaletteIcons/palettePanel"));
    PaletteIcons::setIcon(m_ui->targetPanelsPanelSelectedToolButton, this, QStringLiteral(":/PaletteIcons/palettePanels"));
    PaletteIcons::setIcon(m_ui->targetPanelsLayerCurrentToolButton, this, QStringLiteral(":/PaletteIcons/paletteLayer"));
    PaletteIcons::setIcon(m_ui->targetPanelsLayerSelectedToolButton, this, QStringLiteral(":/PaletteIcons/paletteLayers"));

    // toggled also fires when code changes a button, not just on a click. That is why updateUI has
    // to set the buttons with signals blocked: otherwise each refresh would write the settings
    // again and start another refresh.
    connect(m_ui->targetPanelsPanelCurrentToolButton, &QToolButton::toggled, this,
            &QCanvasTargetPanelSettingsWidget::setTargetPanelsPanelCurrentToolButton);
    connect(m_ui->targetPanelsPanelSelectedToolButton, &QToolButton::toggled, this,
            &QCanvasTargetPanelSettingsWidget::setTargetPanelsPanelSelectedToolButton);
    connect(m_ui->targetPanelsLayerCurrentToolButton, &QToolButton::toggled, this,
            &QCanvasTargetPanelSettingsWidget::setTargetPanelsLayerCurrentToolButton);
    connect(m_ui->targetPanelsLayerSelectedToolButton, &QToolButton::toggled, this,
            &QCanvasTargetPanelSettingsWidget::setTargetPanelsLayerSelectedToolButton);
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
QCanvasTargetPanelSettingsWidget::~QCanvasTargetPanelSettingsWidget() = default;

void QCanvasTargetPanelSettingsWidget::updateUI() {
    CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return;
    const int panels = tools->targetPanelsMode();
    const int layers = tools->targetPanelsLayersMode();
    // Both buttons of a pair are derived from one value, so at most one of them ends up checked.
    QtUtils::set(m_ui->targetPanelsPanelCurrentToolButton, panels == CanvasToolTargetCurrentPanel, true);
    QtUtils::set(m_ui->targetPanelsPanelSelectedToolButton, panels == CanvasToolTargetSelectedPanels, true);
    // The layer choice matters only when several panels are targeted. The row is just disabled, so
    // its stored value survives a switch to the current panel and back.
    m_ui->targetPanelsLayerWidget->setEnabled(panels == CanvasToolTargetSelectedPanels);
    QtUtils::set(m_ui->targetPanelsLayerCurrentToolButton, layers == CanvasToolTargetCurrentLayer, true);
    QtUtils::set(m_ui->targetPanelsLayerSelectedToolButton, layers == CanvasToolTargetSelectedLayers, true);
}

// Switching a button off selects its partner, so a pair is not left without a choice. With the
// current panel in force, a click on this button arrives as on = false, stores
// CanvasToolTargetSelectedPanels, and updateUI then checks the other button and enables the layer
// row.
void QCanvasTargetPanelSettingsWidget::setTargetPanelsPanelCurrentToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTargetPanelsMode(on ? CanvasToolTargetCurrentPanel : CanvasToolTargetSelectedPanels);
    updateUI();
}

void QCanvasTargetPanelSettingsWidget::setTargetPanelsPanelSelectedToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTargetPanelsMode(on ? CanvasToolTargetSelectedPanels : CanvasToolTargetCurrentPanel);
    updateUI();
}

// Same scheme as the panel pair, but on the layers mode; the panels mode is left untouched.
void QCanvasTargetPanelSettingsWidget::setTargetPanelsLayerCurrentToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTargetPanelsLayersMode(on ? CanvasToolTargetCurrentLayer : CanvasToolTargetSelectedLayers);
    updateUI();
}

void QCanvasTargetPanelSettingsWidget::setTargetPanelsLayerSelectedToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTargetPanelsLayersMode(on ? CanvasToolTargetSelectedLayers : CanvasToolTargetCurrentLayer);
    updateUI();
}

void QCanvasTargetPanelSettingsWidget::initTooltips() {
    logStream() << "QCanvasTargetPanelSettingsWidget::initTooltips" << std::endl;
    const QString topic = QStringLiteral("Canvas_Tools");
    // One row per widget. A widget added to the form gets its help by adding a row here.
    const struct {
        QWidget* widget;
        const char* title;
        const char* text;
    } tips[] = {
        {m_ui->labelLabel, "Target Panels",
         "Which Panels will be simultaneously affected, the single 'Current' Panel or all multiple 'Selected' Panels."},
        {m_ui->targetPanelsPanelCurrentToolButton, "Target 'Current' Panel", "Only the 'Current' Panel will be affected by the Tool"},
        {m_ui->targetPanelsPanelSelectedToolButton, "Target Panels",
         "All the 'Selected' Panels will be affected by the Tool simultaneously"},
        {m_ui->labelLabel_2, "Target Panel Layers", "Which Layers will be targeted when multiple selected Panels are effected."},
        {m_ui->targetPanelsLayerCurrentToolButton, "Target 'Current' Panel",
         "The Selected Layers in the 'Current Panel' that are also present in the other Selected Panels will be effected on"},
        {m_ui->targetPanelsLayerSelectedToolButton, "Target 'Selected' Panels",
         "The Selected Layers in each Selected Panels will be effected on"},
    };
    for (const auto& tip : tips) {
        QString help;
        QtUtils::composeToolTip(help, tr(tip.title), tr(tip.text), topic);
        // The composed text is set as the What's This help, not as the widget's tool tip.
        tip.widget->setWhatsThis(help);
    }
}
