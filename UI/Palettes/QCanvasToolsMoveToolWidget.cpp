/*
 * Edits the move tool's options and hosts the section that chooses target panels. The option slots
 * share one path: store the value in the tool settings, then call optionChanged, which sets the
 * controls from what is now stored and redraws the canvas view. The controls therefore follow the
 * settings rather than each other, and the two buttons of a pair are brought into step by the
 * refresh. The folding section depends on m_showTargetPanel, which also decides the minimum height
 * the page reports.
 */
#include "UI/Palettes/QCanvasToolsMoveToolWidget.h"
#include "ui_QCanvasToolsMoveToolWidget.h"

#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QCanvasTargetPanelSettingsWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

QCanvasToolsMoveToolWidget::QCanvasToolsMoveToolWidget(QPaletteWidget* palette)
    : QCanvasToolsTargetSectionPage(palette, "QCanvasToolsMoveToolWidget") {
    m_ui = std::make_unique<Ui_CanvasToolsMoveToolWidget>();
    m_ui->setupUi(this);
    // Must follow setupUi, which creates the frame that takes the target panel section.
    addTargetPanelWidget(m_ui->targetPanelVisibilityFrame);

    PaletteIcons::setIcon(m_ui->toolModeMoveToolButton, this, QStringLiteral(":/ToolIcons/ToolTranslate"));
    PaletteIcons::setIcon(m_ui->toolModeCloneToolButton, this, QStringLiteral(":/PaletteIcons/paletteClone"));
    PaletteIcons::setIcon(m_ui->cloneModeCurrentLayerToolButton, this, QStringLiteral(":/PaletteIcons/paletteLayer"));
    PaletteIcons::setIcon(m_ui->cloneModeNewLayerToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconAdd"));

    connect(m_ui->showBoundsCheckBox, &QCheckBox::toggled, this, &QCanvasToolsMoveToolWidget::setShowBoundsCheckBox);
    connect(m_ui->selectLayerCheckBox, &QCheckBox::toggled, this, &QCanvasToolsMoveToolWidget::setSelectLayerCheckBox);
    connect(m_ui->toolModeMoveToolButton, &QToolButton::toggled, this,
            &QCanvasToolsMoveToolWidget::setToolModeMoveToolButton);
    connect(m_ui->toolModeCloneToolButton, &QToolButton::toggled, this,
            &QCanvasToolsMoveToolWidget::setToolModeCloneToolButton);
    connect(m_ui->cloneModeCurrentLayerToolButton, &QToolButton::toggled, this,
            &QCanvasToolsMoveToolWidget::setCloneModeCurrentLayerToolButton);
    connect(m_ui->cloneModeNewLayerToolButton, &QToolButton::toggled, this,
            &QCanvasToolsMoveToolWidget::setCloneModeNewLayerToolButton);
    // The fold button acts on release instead of toggled, because the open state is kept in
    // m_showTargetPanel and not in the button.
    connect(m_ui->targetPanelVisibilityToolButton, &QToolButton::released, this,
            &QCanvasToolsMoveToolWidget::setTargetPanelVisibilityToolButton);
}

QCanvasToolsMoveToolWidget::~QCanvasToolsMoveToolWidget() = default;

// The refresh does nothing while the page is hidden, but the redraw is still requested, so an
// option set from code also reaches the canvas view.
void QCanvasToolsMoveToolWidget::optionChanged() {
    updateUI();
    updateCanvasToolsViewport();
}

void QCanvasToolsMoveToolWidget::setShowBoundsCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setShowBoundaries(on);
    optionChanged();
}

// The check box stands for two values of a mode: checked is the layer under the cursor, unchecked
// is off. updateUI shows any other stored mode as unchecked.
void QCanvasToolsMoveToolWidget::setSelectLayerCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setAutoSelectMode(on ? CanvasToolAutoSelectLayerUnderCursor : CanvasToolAutoSelectOff);
    optionChanged();
}

// Pressing this button while move is in force gives on false, so clone is stored; the refresh then
// checks the clone button and leaves this one unchecked.
void QCanvasToolsMoveToolWidget::setToolModeMoveToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setMoveMode(on ? CanvasToolMoveTranslate : CanvasToolMoveClone);
    optionChanged();
}

void QCanvasToolsMoveToolWidget::setToolModeCloneToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setMoveMode(on ? CanvasToolMoveClone : CanvasToolMoveTranslate);
    optionChanged();
}

// The destination is stored whether or not clone is the current move mode, so it can be chosen
// before switching to clone.
void QCanvasToolsMoveToolWidget::setCloneModeCurrentLayerToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setCloneMode(on ? CanvasToolCloneCurrentLayer : CanvasToolCloneNewLayer);
    optionChanged();
}

void QCanvasToolsMoveToolWidget::setCloneModeNewLayerToolButton(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setCloneMode(on ? CanvasToolCloneNewLayer : CanvasToolCloneCurrentLayer);
    optionChanged();
}

void QCanvasToolsMoveToolWidget::updateUI() {
    if (!isVisible())
        return;
    // Without tool settings the option controls keep their state, while the target panel section
    // below is still refreshed.
    if (const CanvasToolsSettings* tools = toolSettings()) {
        QtUtils::set(m_ui->showBoundsCheckBox, tools->showBoundaries(), true);
        QtUtils::set(m_ui->selectLayerCheckBox, tools->autoSelectMode() == CanvasToolAutoSelectLayerUnderCursor, true);
        // A stored value outside either pair leaves both of its buttons as they are.
        if (tools->moveMode() == CanvasToolMoveTranslate || tools->moveMode() == CanvasToolMoveClone) {
            QtUtils::set(m_ui->toolModeMoveToolButton, tools->moveMode() == CanvasToolMoveTranslate, true);
            QtUtils::set(m_ui->toolModeCloneToolButton, tools->moveMode() == CanvasToolMoveClone, true);
        }
        if (tools->cloneMode() == CanvasToolCloneCurrentLayer || tools->cloneMode() == CanvasToolCloneNewLayer) {
            QtUtils::set(m_ui->cloneModeCurrentLayerToolButton, tools->cloneMode() == CanvasToolCloneCurrentLayer,
                         true);
            QtUtils::set(m_ui->cloneModeNewLayerToolButton, tools->cloneMode() == CanvasToolCloneNewLayer, true);
        }
    }
    QtUtils::toggleVisibilityToolButton(this, m_showTargetPanel, m_ui->targetPanelVisibilityToolButton);
    // The frame follows the same flag as minSize: open gives 248 and folded 185, which the palette
    // turns into heights of 341 and 278 by adding 93.
    m_ui->targetPanelVisibilityFrame->setVisible(m_showTargetPanel);
    m_targetPanelWidget->updateUI();
}

void QCanvasToolsMoveToolWidget::initTooltips() {
    logStream() << "QCanvasToolsMoveToolWidget::initTooltips" << std::endl;
    m_targetPanelWidget->initTooltips();
    // Each row gives one text to one or more widgets, so both buttons of a pair show the same
    // help. The table is a local and not a static because it holds the widgets of this page.
    const struct {
        std::initializer_list<QWidget*> widgets;
        const char* title;
        const char* text;
    } tips[] = {
        {{m_ui->showBoundsCheckBox},
         "Show Bounds",
         "Dashed box will encircle the boundary of the currently selected layers."},
        {{m_ui->selectLayerCheckBox},
         "Auto Select Layer",
         "The Layer containing the image element where the cursor is pressed is selected and moved."},
        {{m_ui->toolModeMoveToolButton, m_ui->toolModeCloneToolButton},
         "Move Mode",
         "Normal 'Move' mode will change the position of the selected image area/layer from cursor press position to "
         "release position."},
        {{m_ui->cloneModeCurrentLayerToolButton, m_ui->cloneModeNewLayerToolButton},
         "Clone Mode",
         "When 'Clone' is selected a copy of the 'Moved' image element will be created."},
        {{m_ui->targetPanelVisibilityToolButton},
         "Target Panels",
         "Which Panels will be simultaneously affected by 'Move' Tool."},
    };
    QString help;
    for (const auto& tip : tips) {
        // The text is composed once per row and then set on the row's widgets; all rows lead to
        // the same help topic.
        QtUtils::composeToolTip(help, tr(tip.title), tr(tip.text), QStringLiteral("Canvas_Tools"));
        for (QWidget* w : tip.widgets)
            w->setWhatsThis(help);
    }
}
