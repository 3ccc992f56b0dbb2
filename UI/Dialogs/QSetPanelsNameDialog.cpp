/*
 * Turns the button presses of a small tool window into renaming calls on the current workspace.
 * The constructor loads the form, fills the sequence start from the open project and connects each
 * button to its own slot. Nine of these slots pass one fixed choice to adjust or setNumber; the
 * tenth starts the sequential numbering itself. The project and the workspace are looked up again
 * at every press, so the window may stay open while either changes, and a press does nothing while
 * one of them is absent.
 */
#include "UI/Dialogs/QSetPanelsNameDialog.h"
#include "ui_QSetPanelsNameDialog.h"

#include "App/App/ProjectPanelManagerUtils.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/ToolWindowSettings.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QEvent>

#include <map>

namespace {

// A copy: the renaming may change the project's selection while it runs.
std::map<std::string, bool> selectionOf(const Project& project) { return project.currentSelectedPanelsUuids(); }

} // namespace

QSetPanelsNameDialog::QSetPanelsNameDialog(QWidget* parent)
    : QToolWindowDialog(parent, "QSetPanelsNameDialog", kSettingsName), m_ui(std::make_unique<Ui_SetPanelsNameDialog>()) {
    m_ui->setupUi(this);
    ToolWindowSettings::applyLook(this, true);
    PaletteIcons::setIcon(m_ui->panelIncrementPNToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconAdd"));
    PaletteIcons::setIcon(m_ui->panelDecrementPNToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconMinus"));
    // Filled from the project only now: afterwards the field keeps what the
    // user typed, across projects.
    if (Project* project = openProject())
        m_ui->sequenceStartSpinBox->setValue(project->numSchemeStart());
    // Comes after the form and its look are in place, so that the size is worked out from the
    // final contents.
    adjustSize();

    // Pairs each button with its slot, so that the loop below makes all the connections. A button
    // added to the form does nothing until it has a row here.
    const std::pair<QToolButton*, void (QSetPanelsNameDialog::*)()> buttons[] = {
        {m_ui->panelIncrementPNToolButton, &QSetPanelsNameDialog::setPanelIncrementPNToolButton},
        {m_ui->panelIncrementSHToolButton, &QSetPanelsNameDialog::setPanelIncrementSHToolButton},
        {m_ui->panelIncrementSCToolButton, &QSetPanelsNameDialog::setPanelIncrementSCToolButton},
        {m_ui->panelDecrementPNToolButton, &QSetPanelsNameDialog::setPanelDecrementPNToolButton},
        {m_ui->panelDecrementSHToolButton, &QSetPanelsNameDialog::setPanelDecrementSHToolButton},
        {m_ui->panelDecrementSCToolButton, &QSetPanelsNameDialog::setPanelDecrementSCToolButton},
        {m_ui->setPanelSHToolButton, &QSetPanelsNameDialog::setSetPanelSHToolButton},
        {m_ui->setPanelSCToolButton, &QSetPanelsNameDialog::setSetPanelSCToolButton},
        {m_ui->setPanelEPToolButton, &QSetPanelsNameDialog::setSetPanelEPToolButton},
        {m_ui->sequenceSincrementalToolButton, &QSetPanelsNameDialog::setSequenceSincrementalToolButton},
    };
    for (const auto& [button, slot] : buttons)
        connect(button, &QToolButton::released, this, slot);
}

// Defined here and not in the header, because the unique_ptr can delete the form class only where
// its full definition is known.
QSetPanelsNameDialog::~QSetPanelsNameDialog() = default;

// Moves one number of the names up or down. For example, the shot minus button arrives as
// PanelIncrementShot with raise false. The int is cast back to PanelIncrement, so callers must
// pass values of that enum only.
void QSetPanelsNameDialog::adjust(int part, bool raise) {
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!project || !workspace)
        return;
    workspace->adjustNamePanels(selectionOf(*project), PanelIncrement(part), raise);
}

// Sets one number to the value in the shared spin box, which serves shot, scene and episode alike.
// Here part is a PanelNumberingType, a different enum from the one adjust takes, so the two sets
// of constants must not be mixed.
void QSetPanelsNameDialog::setNumber(int part) {
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!project || !workspace)
        return;
    workspace->setPanelsName(selectionOf(*project), PanelNumberingType(part),
                             unsigned(m_ui->setValueSpinBox->value()));
}

void QSetPanelsNameDialog::setPanelIncrementPNToolButton() { adjust(PanelIncrementPanel, true); }
void QSetPanelsNameDialog::setPanelIncrementSHToolButton() { adjust(PanelIncrementShot, true); }
void QSetPanelsNameDialog::setPanelIncrementSCToolButton() { adjust(PanelIncrementScene, true); }
void QSetPanelsNameDialog::setPanelDecrementPNToolButton() { adjust(PanelIncrementPanel, false); }
void QSetPanelsNameDialog::setPanelDecrementSHToolButton() { adjust(PanelIncrementShot, false); }
void QSetPanelsNameDialog::setPanelDecrementSCToolButton() { adjust(PanelIncrementScene, false); }
void QSetPanelsNameDialog::setSetPanelSHToolButton() { setNumber(PanelNumberingTypeShot); }
void QSetPanelsNameDialog::setSetPanelSCToolButton() { setNumber(PanelNumberingTypeScene); }
void QSetPanelsNameDialog::setSetPanelEPToolButton() { setNumber(PanelNumberingTypeEpisode); }

void QSetPanelsNameDialog::setSequenceSincrementalToolButton() {
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!project || !workspace)
        return;
    // The start value is read from the field at each press and is not written back to the project
    // here, so a second press begins at the same number again.
    workspace->setPanelsNameIncremental(selectionOf(*project),
                                        unsigned(m_ui->sequenceStartSpinBox->value()),
                                        m_ui->perShotCheckBox->isChecked());
}
