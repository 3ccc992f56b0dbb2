/*
 * Asks for one canvas size and scales the project's panels to it. The dialog offers presets or
 * typed numbers and accepts only what the size limits allow; resizeProject then reads the fields,
 * asks for confirmation and runs the job behind a progress bar. The job loads, resizes, previews
 * and saves one panel after another, handing the preview to the workspace's thread and waiting for
 * it. At the end it stores the new default size, saves the project and leaves its errors for
 * resizeProject to show.
 */
#include "UI/Dialogs/QProjectPanelResizeDialog.h"
#include "ui_QProjectPanelResizeDialog.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/PanelResolutionDefaults.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Base/StringUtils.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Dialogs/CanvasSizeLimits.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/ThreadSanitizerHints.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace {
constexpr const char* kQuestion = "This operation is not undoable.\nDo you wish to continue?";
constexpr const char* kErrorsHeading = "The Following issues occurred during Resizing:";

// Null without an application; the callers then count 0 presets and offer just "Custom".
const PanelResolutionDefaults* presets() {
    return g_customApplication ? &g_customApplication->panelResolutionDefaults() : nullptr;
}
} // namespace

QProjectPanelResizeDialog::QProjectPanelResizeDialog(QWidget* parent, Project* project)
    : QDialog(parent), m_ui(std::make_unique<Ui_ProjectPanelResizeDialog>()), m_project(project) {
    Ui_ProjectPanelResizeDialog& ui = *m_ui;
    ui.setupUi(this);
    ui.resolutionComboBox->clear();
    const PanelResolutionDefaults* list = presets();
    const int count = list ? list->size() : 0;
    for (int i = 0; i < count; ++i) {
        const PanelResolutionDefaults::Resolution& r = (*list)[i];
        ui.resolutionComboBox->addItem(
            QString::fromStdString(G3D::format("%dx%d - %s", int(r.width), int(r.height), r.label.c_str())));
    }
    // "Custom" must stay last, so that its index equals the number of presets: with 5 presets, 0
    // to 4 are sizes and 5 is "Custom". The selection below and setResolutionComboBox both rely on
    // this.
    ui.resolutionComboBox->addItem(tr("Custom"));
    const int width = m_project ? m_project->defaultCanvasWidth() : 0;
    const int height = m_project ? m_project->defaultCanvasheight() : 0;
    ui.resolutionXLineEdit->setText(QString::number(width));
    ui.resolutionYLineEdit->setText(QString::number(height));
    // A negative index means that no preset has the project's size; "Custom" is then selected and
    // the fields can be edited.
    const int found = list ? list->defaultIdx(width, height) : -1;
    ui.resolutionComboBox->setCurrentIndex(found >= 0 ? found : count);
    ui.resolutionLabel->setEnabled(found < 0);
    ui.resolutionXLineEdit->setEnabled(found < 0);
    ui.resolutionYLineEdit->setEnabled(found < 0);
    DialogPictures::setHeaderPicture(ui.label_2, QCustomApplication::devicePixelRatio(this));

    // Connected after the list is filled, so that clearing it, adding entries and choosing the
    // first selection do not run the slot.
    connect(ui.resolutionComboBox, &QComboBox::currentIndexChanged, this,
            &QProjectPanelResizeDialog::setResolutionComboBox);
    connect(ui.buttonBox, &QDialogButtonBox::helpRequested, this, &QProjectPanelResizeDialog::setHelpRequested);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QProjectPanelResizeDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QProjectPanelResizeDialog::~QProjectPanelResizeDialog() = default;

// Inside this class width() and height() hide QWidget's methods of the same name and mean the
// typed canvas size, not the window's. Text that is not a number gives 0.
int QProjectPanelResizeDialog::width() const { return m_ui->resolutionXLineEdit->text().toInt(); }

int QProjectPanelResizeDialog::height() const { return m_ui->resolutionYLineEdit->text().toInt(); }

void QProjectPanelResizeDialog::setResolutionComboBox(int index) {
    Ui_ProjectPanelResizeDialog& ui = *m_ui;
    const PanelResolutionDefaults* list = presets();
    const int count = list ? list->size() : 0;
    // Covers "Custom" and the -1 of an empty selection, and with no preset list every index, so
    // the list is not dereferenced below. The fields keep their numbers, which makes the last
    // preset a starting point for typing.
    if (index >= count || index < 0) {
        ui.resolutionLabel->setEnabled(true);
        ui.resolutionXLineEdit->setEnabled(true);
        ui.resolutionYLineEdit->setEnabled(true);
        return;
    }
    ui.resolutionXLineEdit->setText(QString::number((*list)[index].width));
    ui.resolutionYLineEdit->setText(QString::number((*list)[index].height));
    ui.resolutionLabel->setEnabled(false);
    ui.resolutionXLineEdit->setEnabled(false);
    ui.resolutionYLineEdit->setEnabled(false);
}

void QProjectPanelResizeDialog::setHelpRequested() {
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Project_Panel_Resolution_Resize")));
}

void QProjectPanelResizeDialog::accept() {
    // Every panel would be scaled to the size and saved with no undo: a size
    // the canvas cannot hold is refused here.
    if (!CanvasSizeLimits::accepts(m_ui->resolutionXLineEdit->text(), m_ui->resolutionYLineEdit->text())) {
        const QString refusal = CanvasSizeLimits::refusal();
        if (QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr)
            workspace->showMsgBox(WorkspaceMsgBoxInformation, "", refusal.toStdString());
        else
            QMessageBox::information(this, QString(), refusal, QMessageBox::Ok);
        // Returning without QDialog::accept keeps the dialog open with the text as typed.
        return;
    }
    QDialog::accept();
}

void QProjectPanelResizeDialog::resizeProject() {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace || !m_project)
        return;
    QMessageBox question(QMessageBox::Question, QString(), QString::fromUtf8(kQuestion),
                         QMessageBox::Yes | QMessageBox::No);
    question.setDefaultButton(QMessageBox::Yes);
    // The result is compared with the Yes button itself, so leaving the box in another way counts
    // as a refusal.
    if (workspace->runMessageBox(question) != question.button(QMessageBox::Yes))
        return;
    // A project never written has no folder for the resized panels: it is
    // saved where the user says first, or nothing is resized.
    if (m_project->projectFolder().empty() && !workspace->saveAllAs())
        return;
    QProjectPanelResizeProgressBarThread job(workspace, m_project, width(), height());
    // The blocking connection holds the emitting thread until the workspace's slot has returned.
    // The signal must therefore come from a thread other than the workspace's, or it would
    // deadlock.
    connect(&job, &QProjectPanelResizeProgressBarThread::generatePanelPreview, workspace,
            &QWorkspaceWidget::generatePanelPreviewSlot, Qt::BlockingQueuedConnection);
    {
        // The inner scope destroys the progress dialog before the job's results are read and its
        // errors shown.
        QProgressBarDialog progress(g_customApplication->currentWorkSpaceWindow(), &job, tr("Resize Panels..."));
        progress.exec();
    }
    if (job.projectWritten())
        QWorkspaceWidget::addToRecentLoadedProjects(m_project->currentFilePath());
    job.showErrorDialog(QString::fromUtf8(kErrorsHeading));
    // Refreshed after a failed job too, since some panels may have been resized before it failed.
    g_customApplication->updateUI_panelChanged();
    g_customApplication->updateUI_projectChanged();
}

QProjectPanelResizeProgressBarThread::QProjectPanelResizeProgressBarThread(QWorkspaceWidget* workspace,
                                                                           Project* project, int width, int height)
    : m_workspace(workspace), m_project(project), m_width(width), m_height(height) {}

QProjectPanelResizeProgressBarThread::~QProjectPanelResizeProgressBarThread() = default;

// Turns finished panels into a whole percentage, rounded down. With 8 panels a step is 12.5, so 1
// gives 12, 3 give 37 and 8 give 100. A count of 0 returns early and avoids the division.
int QProjectPanelResizeProgressBarThread::progressAfter(int n, int count) {
    if (count <= 0)
        return 0;
    const float step = 100.0f / float(count);
    return int(float(n) * step);
}

void QProjectPanelResizeProgressBarThread::exec() {
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    if (!m_project || !manager || !m_workspace) {
        setSucess(false);
        appendError("No project is open: no panel was resized.\n");
        return;
    }
    const ApplicationPreferences* preferences = g_customApplication->preferences();
    const bool validate = preferences && preferences->validateSavedFiles();
    // Asked once before the first panel: a refusal halfway would leave some
    // panels resized and the default size as it was.
    const std::string folder = G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(m_project->currentFilePath()));
    FileAccessUtils* access = g_customApplication->fileAccess();
    if (access && !access->allowFolder(folder, "", false)) {
        setSucess(false);
        appendError("Access to the project folder \"" + folder + "\" was refused: no panel was resized.\n");
        return;
    }
    // A copy of the list, so the loop is not disturbed if the project's list changes, and the
    // shared pointers keep the panels alive.
    const std::deque<std::shared_ptr<Panel>> panels = m_project->panels();
    const int count = int(panels.size());
    int n = 0;
    for (std::shared_ptr<Panel> panel : panels) {
        // Null panels and panels already at the size are not loaded or saved, but still count
        // towards the progress.
        if (panel && (panel->canvasWidth() != m_width || panel->canvasHeight() != m_height)) {
            std::string loadErrors;
            if (std::shared_ptr<Panel> loaded = manager->loadPanel(panel->uuid(), true, false, loadErrors))
                panel = loaded;
            appendError(loadErrors);
            // Set before the preview request and the save, so that both work on the resized panel.
            panel->setImageSize(m_width, m_height);
            // One request at a time: the slot releases the unit taken here,
            // and the second acquire waits for that.
            m_workspace->mainThreadSemaphore.acquire();
            threadSanitizerRelease(&m_workspace->mainThreadSemaphore);
            // Passes the address of the loop's local pointer, which is valid because the blocking
            // connection returns after the slot has run. A plain queued connection would not
            // guarantee that.
            emit generatePanelPreview(&panel);
            m_workspace->mainThreadSemaphore.acquire();
            threadSanitizerAcquire(&m_workspace->mainThreadSemaphore);
            // Gives the unit back for the next panel. Starting from 1, the count goes to 0, to 1
            // in the slot, to 0 and to 1 again.
            m_workspace->mainThreadSemaphore.release();
            std::string saveErrors;
            // A failed save marks the whole job as failed, but the loop goes on and gathers the
            // errors of later panels.
            if (!manager->savePanel(panel, validate, true, saveErrors)) {
                appendError(saveErrors);
                setSucess(false);
            }
        }
        ++n;
        emit updateProgress(progressAfter(n, count));
    }
    m_project->setDefaultCanvasWidth(m_width);
    m_project->setDefaultCanvasheight(m_height);
    std::string projectErrors;
    // Read before saving, because the mark may be gone afterwards. The project counts as written
    // when it had changes and the save succeeded, and resizeProject then adds it to the recent
    // projects.
    const bool changed = m_project->changedSinceSave();
    if (!m_workspace->saveProject(projectErrors, false)) {
        // A failure without a text gets a general one, so the error report is not left empty.
        appendError(projectErrors.empty() ? std::string("The project could not be saved.\n") : projectErrors);
        setSucess(false);
    } else {
        m_projectWritten = changed;
    }
}
