/*
 * Collects the settings for interpolating one object across the selected panels and runs the job
 * that does it. The constructor sets the default ticks, connects the slots and offers the labels
 * common to the panels; the slots then enable or tick options to suit the object and the rotation
 * mode. tweenObject asks for consent if told to, copies the options into a
 * QTweenObjectProgressBarThread and keeps a progress dialog open while it runs. Errors are shown
 * and the workspace is refreshed only once that dialog has closed.
 */
#include "UI/Dialogs/QStageObjectTweenDialog.h"
#include "ui_QStageObjectTweenDialog.h"

#include "App/App/Application.h"
#include "Core/Panel.h"
#include "Core/StageEntryCamera.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/Dialogs/QTweenObjectProgressBarThread.h"
#include "UI/Dialogs/StageObjectPanels.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QDesktopServices>
#include <QUrl>

QStageObjectTweenDialog::QStageObjectTweenDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_StageObjectTweenDialog>()) {
    Ui_StageObjectTweenDialog& ui = *m_ui;
    ui.setupUi(this);
    DialogPictures::setHeaderPicture(ui.label_2, QCustomApplication::devicePixelRatio(this));

    // The defaults are set before the slots are connected, so none of them runs while the form is
    // half prepared.
    ui.translateCheckBox->setChecked(true);
    ui.rotateCheckBox->setChecked(true);
    ui.scaleCheckBox->setChecked(true);
    ui.cameraAttributesCheckBox->setChecked(true);
    ui.cameraRetainLookAtOffsetCheckBox->setChecked(true);
    ui.rotationModeComboBox->addItem(tr("Default"));
    // Legacy must stay the second entry: setRotationModeComboBox and tweenObject both recognise it
    // by index 1, not by its text. The first entry added becomes the current one, so the list
    // starts on Default.
    ui.rotationModeComboBox->addItem(tr("Legacy"));

    connect(ui.objectComboBox, &QComboBox::currentIndexChanged, this, &QStageObjectTweenDialog::setObjectComboBox);
    connect(ui.rotationModeComboBox, &QComboBox::currentIndexChanged, this,
            &QStageObjectTweenDialog::setRotationModeComboBox);
    connect(ui.rotateCheckBox, &QCheckBox::toggled, this, &QStageObjectTweenDialog::setRotateCheckBox);
    connect(ui.buttonBox, &QDialogButtonBox::clicked, this, &QStageObjectTweenDialog::setButtonBox);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Application* application = Application::current();
    // Needed before the object list is filled, because that list's slot reads m_selectedPanels to
    // find out what kind of object was chosen.
    m_selectedPanels = StageObjectPanels::selectedPanels(application ? application->project() : nullptr,
                                                         application ? application->projectPanelManager() : nullptr,
                                                         false);
    ui.objectComboBox->setCurrentIndex(StageObjectPanels::fillObjectLists(
        StageObjectPanels::commonLabelPaths(m_selectedPanels), {ui.objectComboBox}));
}

QStageObjectTweenDialog::~QStageObjectTweenDialog() = default;

// The first panel stands for all of them, since only common labels are listed. The two camera
// options are merely enabled or greyed and keep their ticks, while the roll option has its tick
// set afresh at every change of object: on for a camera, off for anything else or when nothing is
// found.
void QStageObjectTweenDialog::setObjectComboBox(int) {
    Stage* stage = m_selectedPanels.empty() || !m_selectedPanels.front() ? nullptr : m_selectedPanels.front()->stage();
    const bool camera = std::dynamic_pointer_cast<StageEntryCamera>(StageObjectPanels::findObject(
                            stage, m_ui->objectComboBox->currentText().toStdString())) != nullptr;
    m_ui->cameraAttributesCheckBox->setEnabled(camera);
    m_ui->cameraRetainLookAtOffsetCheckBox->setEnabled(camera);
    m_ui->removeRollCheckBox->setChecked(camera);
}

// Index 1 is Legacy, the one mode in which the roll option is greyed.
void QStageObjectTweenDialog::setRotationModeComboBox(int index) { m_ui->removeRollCheckBox->setEnabled(index != 1); }

void QStageObjectTweenDialog::setRotateCheckBox(bool checked) {
    // Greying leaves the chosen mode as it is, so ticking rotation again brings it back.
    m_ui->label_3->setEnabled(checked);
    m_ui->rotationModeComboBox->setEnabled(checked);
    m_ui->removeRollCheckBox->setEnabled(checked);
}

// OK and Cancel also arrive here but are handled by the accepted and rejected connections; only
// the help role opens a page.
void QStageObjectTweenDialog::setButtonBox(QAbstractButton* button) {
    if (m_ui->buttonBox->buttonRole(button) == QDialogButtonBox::HelpRole)
        QDesktopServices::openUrl(
            QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Tween_Object")));
}

void QStageObjectTweenDialog::tweenObject(QWorkspaceWidget* workspace, bool confirm) {
    // A tween needs a panel at either end. The test also protects the subtraction of 2 below,
    // which is unsigned and would wrap round for a single panel.
    if (!workspace || m_selectedPanels.size() < 2)
        return;
    if (confirm) {
        const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
        // Two less than the selection: 5 selected panels are announced as 3, and 2 as 0.
        const std::string text = "Tween will modify " + std::to_string(m_selectedPanels.size() - 2) +
                                 " Panels permanently.\nDo you wish to continue.";
        if (workspace->showMsgBox(WorkspaceMsgBoxContinueCancel, (app + QStringLiteral(": Tween Objects:")).toStdString(),
                                  text, std::string(), "These actions are not undoable.\n") != 1)
            return;
    }
    QTweenObjectProgressBarThread job(workspace);
    const Ui_StageObjectTweenDialog& ui = *m_ui;
    job.tweenTranslation = ui.translateCheckBox->isChecked();
    // An unticked rotation box wins over the mode list: with Legacy chosen but rotation off, the
    // job gets RotationNone. With it ticked, index 1 gives RotationLegacy and any other index
    // RotationDefault.
    job.tweenRotationMode = !ui.rotateCheckBox->isChecked()                ? QTweenObjectProgressBarThread::RotationNone
                            : ui.rotationModeComboBox->currentIndex() == 1 ? QTweenObjectProgressBarThread::RotationLegacy
                                                                           : QTweenObjectProgressBarThread::RotationDefault;
    job.tweenScale = ui.scaleCheckBox->isChecked();
    job.removeRoll = ui.removeRollCheckBox->isChecked();
    job.retainLookAtOffset = ui.cameraRetainLookAtOffsetCheckBox->isChecked();
    job.tweenCameraAttributes = ui.cameraAttributesCheckBox->isChecked();
    job.objectLabel = ui.objectComboBox->currentText().toStdString();
    // The job gets its own list of shared pointers, which keeps the panels alive while it works.
    job.selectedPanels = m_selectedPanels;
    // Connected before the progress dialog runs, so that no request is lost. The job stops at each
    // request until the workspace's thread has handled it, and that thread can do so because exec
    // below keeps its events going.
    connect(&job, &QTweenObjectProgressBarThread::generatePanelStageLayer, workspace,
            &QWorkspaceWidget::generatePanelStageLayerSlot, Qt::BlockingQueuedConnection);
    {
        QProgressBarDialog progress(g_customApplication->currentWorkSpaceWindow(), &job, tr("Stage Object Tween..."));
        progress.exec();
    }
    // The job is a local object and still exists here, so it can report the errors it gathered
    // after its progress dialog is gone.
    job.showErrorDialog(tr("The following issues occurred during Stage Object Tween:"));
    workspace->updateUI();
}
