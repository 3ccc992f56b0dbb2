/*
 * Collects the settings for making one object follow another across the selected panels and runs
 * the job that does it. The constructor fills both object lists with the labels common to the
 * panels, and small slots keep the roll option in step with the mode and the chosen object.
 * trackObject then copies the choices into a QTrackObjectProgressBarThread and shows a progress
 * dialog while it works. The job asks for stage layers through a signal that the workspace answers
 * on its own thread.
 */
#include "UI/Dialogs/QStageObjectTrackDialog.h"
#include "ui_QStageObjectTrackDialog.h"

#include "App/App/Application.h"
#include "Core/Panel.h"
#include "Core/StageEntryCamera.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/Dialogs/QTrackObjectProgressBarThread.h"
#include "UI/Dialogs/StageObjectPanels.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QDesktopServices>
#include <QUrl>

QStageObjectTrackDialog::QStageObjectTrackDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_StageObjectTrackDialog>()) {
    Ui_StageObjectTrackDialog& ui = *m_ui;
    ui.setupUi(this);
    DialogPictures::setHeaderPicture(ui.label_2, QCustomApplication::devicePixelRatio(this));

    connect(ui.rotateRadioButton, &QRadioButton::toggled, this, &QStageObjectTrackDialog::setModeCheckBox);
    connect(ui.translateRadioButton, &QRadioButton::toggled, this, &QStageObjectTrackDialog::setModeCheckBox);
    connect(ui.rotateTranslateRadioButton, &QRadioButton::toggled, this, &QStageObjectTrackDialog::setModeCheckBox);
    connect(ui.objectComboBox, &QComboBox::currentIndexChanged, this, &QStageObjectTrackDialog::setObjectComboBox);
    connect(ui.buttonBox, &QDialogButtonBox::clicked, this, &QStageObjectTrackDialog::setButtonBox);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    ui.rotateRadioButton->setChecked(true);
    ui.removeRollCheckBox->setChecked(true);

    Application* application = Application::current();
    // Comes before the lists are filled: the object list is already connected, and its slot looks
    // into m_selectedPanels whenever the current entry changes.
    m_selectedPanels = StageObjectPanels::selectedPanels(application ? application->project() : nullptr,
                                                         application ? application->projectPanelManager() : nullptr,
                                                         true);
    const int panelCamera = StageObjectPanels::fillObjectLists(StageObjectPanels::commonLabelPaths(m_selectedPanels),
                                                               {ui.objectComboBox, ui.targetObjectComboBox});
    ui.objectComboBox->setCurrentIndex(panelCamera);
    ui.targetObjectComboBox->setCurrentIndex(0);
}

QStageObjectTrackDialog::~QStageObjectTrackDialog() = default;

// Changing the mode toggles two radio buttons, so this can run twice per click. It reads the
// buttons and not the argument, which makes the order of the two calls unimportant. Only the
// enabled state changes, so the tick is still there when the user leaves translate mode.
void QStageObjectTrackDialog::setModeCheckBox(bool) {
    m_ui->removeRollCheckBox->setEnabled(!m_ui->translateRadioButton->isChecked());
}

// Looking in the first panel is enough, because the list holds only labels common to all of them.
// The tick is set for a camera and cleared for anything else, including an object that is not
// found, so each change of object replaces what the user had chosen.
void QStageObjectTrackDialog::setObjectComboBox(int) {
    Stage* stage = m_selectedPanels.empty() || !m_selectedPanels.front() ? nullptr : m_selectedPanels.front()->stage();
    const std::shared_ptr<StageEntry> entry =
        StageObjectPanels::findObject(stage, m_ui->objectComboBox->currentText().toStdString());
    m_ui->removeRollCheckBox->setChecked(std::dynamic_pointer_cast<StageEntryCamera>(entry) != nullptr);
}

// Runs for every button of the box; only the help button acts here, and it leaves the dialog open.
void QStageObjectTrackDialog::setButtonBox(QAbstractButton* button) {
    if (m_ui->buttonBox->buttonRole(button) == QDialogButtonBox::HelpRole)
        QDesktopServices::openUrl(
            QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Track_Object")));
}

void QStageObjectTrackDialog::trackObject(QWorkspaceWidget* workspace, bool confirm) {
    if (!workspace || m_selectedPanels.empty())
        return;
    if (confirm) {
        const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
        // One less than the selection: 4 selected panels are announced as 3. The early return on
        // an empty list keeps this unsigned subtraction from wrapping round.
        const std::string text = "Track will modify " + std::to_string(m_selectedPanels.size() - 1) +
                                 " Panels permanently.\nDo you wish to continue.";
        // Only the answer 1 goes on; any other result leaves the panels untouched.
        if (workspace->showMsgBox(WorkspaceMsgBoxContinueCancel, (app + QStringLiteral(": Track Objects:")).toStdString(),
                                  text, std::string(), "These actions are not undoable.\n") != 1)
            return;
    }
    QTrackObjectProgressBarThread job(workspace);
    const Ui_StageObjectTrackDialog& ui = *m_ui;
    // Rotate is the fallback when neither of the other two buttons is checked.
    job.trackMode = ui.translateRadioButton->isChecked()          ? QTrackObjectProgressBarThread::TrackTranslate
                    : ui.rotateTranslateRadioButton->isChecked() ? QTrackObjectProgressBarThread::TrackRotateTranslate
                                                                 : QTrackObjectProgressBarThread::TrackRotate;
    job.removeRoll = ui.removeRollCheckBox->isChecked();
    job.objectLabel = ui.objectComboBox->currentText().toStdString();
    job.targetLabel = ui.targetObjectComboBox->currentText().toStdString();
    job.selectedPanels = m_selectedPanels;
    // The blocking connection makes the job wait until the workspace has finished each stage
    // layer. It needs the workspace's thread to be running an event loop, which progress.exec
    // provides, and a signal sent from that same thread would deadlock.
    connect(&job, &QTrackObjectProgressBarThread::generatePanelStageLayer, workspace,
            &QWorkspaceWidget::generatePanelStageLayerSlot, Qt::BlockingQueuedConnection);
    {
        // The inner block destroys the progress dialog before the error box opens.
        QProgressBarDialog progress(g_customApplication->currentWorkSpaceWindow(), &job, tr("Stage Object Track..."));
        progress.exec();
    }
    job.showErrorDialog(tr("The following issues occurred during Stage Object Track:"));
    workspace->updateUI();
}
