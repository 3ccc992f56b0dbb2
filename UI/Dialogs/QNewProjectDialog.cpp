/*
 * Asks for the parent folder, name, canvas size and preview resolution of a new project, and
 * closes as accepted only when all of them pass. The parent folder lives in m_parentDirectoryPath
 * and is mirrored in a line edit and a button text; accept() brings these together, then tests
 * access, name, folder and sizes in turn. A failed test returns with the dialog still open, so the
 * user can correct the entry. The project folder is only checked here, not created.
 */
#include "UI/Dialogs/QNewProjectDialog.h"
#include "ui_QNewProjectDialog.h"

#include "App/App/Application.h"
#include "App/App/FileAccessUtils.h"
#include "App/App/PanelResolutionDefaults.h"
#include "App/App/Workspace.h"
#include "Base/FileSystem.h"
#include "Base/MacUtils.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/CanvasSizeLimits.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/QProjectDefaultsDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QIntValidator>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace {

const char* const kSelectParentFolder = "Select Parent Folder";

// True only when a folder was really picked; callers keep their old path otherwise. With no
// file-access object nothing can be picked, whereas allowFolder() then lets every folder pass.
bool chooseFolder(const std::string& start, std::string& chosen, const std::string& message, bool showDirsOnly) {
    FileAccessUtils* access = fileAccess();
    return access && access->openFolder(start, chosen, message, showDirsOnly) && !chosen.empty();
}

// Without a file-access object nothing is restricted.
bool allowFolder(const std::string& folder, const std::string& message) {
    FileAccessUtils* access = fileAccess();
    return !access || access->allowFolder(folder, message, false);
}

} // namespace

QNewProjectDialog::QNewProjectDialog(QWidget* parent, Project* project)
    : QDialog(parent), m_ui(std::make_unique<Ui_NewProjectDialog>()), m_project(project) {
    m_ui->setupUi(this);
    QtUtils::keepInsideScreen(this);
    m_ui->setProjectDefaultsPushButton->setStyleSheet("font-size: 11px; font-weight: bold;");

    // The documents folder serves only while no parent folder has been saved in the settings, and
    // is empty without the application object.
    const QString documents = g_customApplication ? g_customApplication->defaultDocumentFilePath() : QString();
    m_parentDirectoryPath = QSettings().value(kParentDirectoryKey, documents).toString().toStdString();
    m_ui->parentDirectoryLineEdit->setText(QString::fromStdString(m_parentDirectoryPath));
    m_ui->parentDirectorySelectPushButton->setText(folderButtonText(m_parentDirectoryPath));

    m_ui->detailsWidget->hide();
    m_ui->detailsToolButton->setText("+");
    // Qt raises the height of 0 to the dialog's minimum, so the window shrinks to what the visible
    // widgets need.
    resize(width(), 0);

    m_ui->resolutionComboBox->clear();
    if (Application* app = Application::current()) {
        // Items are added in the order of the presets, so an item's index is also its preset's
        // index. setResolutionComboBox() relies on this, and on "Custom" coming after them all.
        for (const PanelResolutionDefaults::Resolution& r : app->panelResolutionDefaults().resolutions())
            m_ui->resolutionComboBox->addItem(QString::asprintf("%dx%d - %s", r.width, r.height, r.label.c_str()));
    }
    m_ui->resolutionComboBox->addItem(tr("Custom"));
    m_ui->resolutionComboBox->setCurrentIndex(3);
    // Digits only while typing; accept() checks the range and says it.
    m_ui->resolutionXLineEdit->setValidator(new QIntValidator(0, 99999, m_ui->resolutionXLineEdit));
    m_ui->resolutionYLineEdit->setValidator(new QIntValidator(0, 99999, m_ui->resolutionYLineEdit));

    // accept() takes the typed path only if this widget is showing; while it is hidden, the folder
    // comes from the select button.
    m_ui->parentDirectoryLineEditWidget->hide();

    const float ratio = QCustomApplication::devicePixelRatio(this);
    DialogPictures::setHeaderPicture(m_ui->label_2, ratio);
    DialogPictures::setIcon(m_ui->parentDirectorySelectPushButton, ":/WorkspaceIcons/workspaceFolderDark", ratio);
    DialogPictures::setIcon(m_ui->parentDirectoryToolButton, ":/WorkspaceIcons/workspaceFolderDark", ratio);
    DialogPictures::setIcon(m_ui->setProjectDefaultsPushButton, ":/WorkspaceIcons/workspaceMorePaletteDark", ratio);

    connect(m_ui->parentDirectorySelectPushButton, &QPushButton::released, this,
            &QNewProjectDialog::setParentDirectorySelectPushButton);
    connect(m_ui->parentDirectoryToolButton, &QToolButton::released, this,
            &QNewProjectDialog::setParentDirectoryToolButton);
    connect(m_ui->detailsToolButton, &QToolButton::released, this, &QNewProjectDialog::setDetailsToolButton);
    connect(m_ui->resolutionComboBox, &QComboBox::currentIndexChanged, this, &QNewProjectDialog::setResolutionComboBox);
    connect(m_ui->setProjectDefaultsPushButton, &QPushButton::released, this,
            &QNewProjectDialog::setSetProjectDefaultsToolButton);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QNewProjectDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui->buttonBox, &QDialogButtonBox::helpRequested, this, &QNewProjectDialog::setHelpRequested);
}

QNewProjectDialog::~QNewProjectDialog() = default;

std::string QNewProjectDialog::projectFolderPath(const std::string& parent, const std::string& name) {
    return parent + "/" + name;
}

// Works on the text of the path alone, without touching the disk. For parent "/a/b" and name "c"
// the folder is "/a/b/c": its parent with a slash added is "/a/b/", equal to base, and its last
// part is "c", so it passes. An empty name would pass as well, which is why accept() turns that
// away first.
bool QNewProjectDialog::nameStaysInParent(const std::string& parent, const std::string& name) {
    // A slash would make more than one path level, and a NUL would end the path early once it is
    // handed to the system as a C string.
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos || name == "." || name == "..")
        return false;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(projectFolderPath(parent, name)).lexically_normal();
    // Appending an empty part ends the path in a slash, so "/a/b" and "/a/b/" compare as the same
    // parent.
    const fs::path base = (fs::path(parent) / "").lexically_normal();
    return folder.parent_path() / "" == base && folder.filename() == fs::path(name);
}

// Prefers the folder name as the system displays it in the user's language, and takes the name
// from the path when there is none.
QString QNewProjectDialog::folderButtonText(const std::string& folder) {
    std::string display = MacUtils::getLocalizedFolderName(folder);
    if (display.empty())
        display = G3D::FilePath::base(folder);
    return tr("Selected Folder") + ": '" + QString::fromStdString(display) + "'";
}

// The workspace shows the message if there is one; the plain message box covers the case where no
// workspace exists yet.
void QNewProjectDialog::showInformation(const QString& text) {
    if (Workspace* workspace = CurrentWorkspace()) {
        workspace->showMsgBox(WorkspaceMsgBoxInformation, "", text.toStdString());
        return;
    }
    QMessageBox::information(this, QString(), text, QMessageBox::Ok);
}

// Stores the chosen folder at once, unlike the tool button, which changes just the line edit and
// leaves it to accept() to read. After a cancel the same path is written back to both widgets.
void QNewProjectDialog::setParentDirectorySelectPushButton() {
    std::string chosen;
    if (chooseFolder(m_parentDirectoryPath, chosen, tr(kSelectParentFolder).toStdString(), true))
        m_parentDirectoryPath = chosen;
    m_ui->parentDirectoryLineEdit->setText(QString::fromStdString(m_parentDirectoryPath));
    m_ui->parentDirectorySelectPushButton->setText(folderButtonText(m_parentDirectoryPath));
}

void QNewProjectDialog::setParentDirectoryToolButton() {
    std::string chosen;
    if (chooseFolder(m_ui->parentDirectoryLineEdit->text().toStdString(), chosen, tr(kSelectParentFolder).toStdString(),
                     true))
        m_ui->parentDirectoryLineEdit->setText(QString::fromStdString(chosen));
}

void QNewProjectDialog::setDetailsToolButton() {
    if (m_ui->detailsWidget->isHidden()) {
        m_ui->detailsWidget->show();
        m_ui->detailsToolButton->setText("-");
    } else {
        m_ui->detailsWidget->hide();
        m_ui->detailsToolButton->setText("+");
    }
    // Lets the layout take in the shown or hidden details first; otherwise the resize would be
    // held to the old minimum height.
    QCoreApplication::processEvents();
    resize(width(), 0);
}

// A preset fills both fields and locks them; "Custom" unlocks them and leaves the last numbers as
// a starting point.
void QNewProjectDialog::setResolutionComboBox(int index) {
    const PanelResolutionDefaults* presets =
        Application::current() ? &Application::current()->panelResolutionDefaults() : nullptr;
    const unsigned count = presets ? unsigned(presets->size()) : 0u;
    // The cast covers both ends in one test. With three presets, 0 to 2 are presets and 3 is
    // "Custom"; an index of -1, meaning no selection, turns into a huge number and is treated like
    // "Custom".
    if (unsigned(index) < count) {
        const PanelResolutionDefaults::Resolution& r = (*presets)[index];
        m_ui->resolutionXLineEdit->setText(QString::number(r.width));
        m_ui->resolutionYLineEdit->setText(QString::number(r.height));
        m_ui->resolutionLabel->setEnabled(false);
        m_ui->resolutionXLineEdit->setEnabled(false);
        m_ui->resolutionYLineEdit->setEnabled(false);
    } else {
        m_ui->resolutionLabel->setEnabled(true);
        m_ui->resolutionXLineEdit->setEnabled(true);
        m_ui->resolutionYLineEdit->setEnabled(true);
    }
}

void QNewProjectDialog::setSetProjectDefaultsToolButton() {
    QProjectDefaultsDialog dialog(nullptr, m_project);
    dialog.setWindowTitle(tr("Set Project Defaults"));
    dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
    // Results are taken over only after OK, and the project pointer may be null, in which case the
    // answers are dropped.
    if (dialog.exec() == QDialog::Accepted && m_project)
        dialog.setResults(m_project->defaults());
}

void QNewProjectDialog::setHelpRequested() {
    QDesktopServices::openUrl(QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("New_Project")));
}

void QNewProjectDialog::accept() {
    if (!m_ui->parentDirectoryLineEditWidget->isHidden())
        m_parentDirectoryPath = m_ui->parentDirectoryLineEdit->text().toStdString();
    // A folder inside the application's own sandbox makes the dialog ask once more for a location.
    // If nothing is picked, the old path stays and the checks go on with it.
    if (MacUtils::isPathInSandbox(m_parentDirectoryPath)) {
        std::string chosen;
        if (chooseFolder(m_parentDirectoryPath, chosen,
                         tr("Comfirm 'Project Folder Location' to Create First 'New Project':").toStdString(), false))
            m_parentDirectoryPath = chosen;
    }
    // Saved before the checks below, so the folder is remembered for next time even if the name or
    // size is then refused.
    QSettings().setValue(kParentDirectoryKey, QString::fromStdString(m_parentDirectoryPath));
    m_ui->parentDirectoryLineEdit->setText(QString::fromStdString(m_parentDirectoryPath));
    if (!allowFolder(m_parentDirectoryPath,
                     tr("Comfirm 'Project Folder Location' to Create New Project:").toStdString()))
        return;

    const std::string name = m_ui->projectNameLineEdit->text().toStdString();
    if (name.empty()) {
        showInformation(tr("No Project Name Specified."));
        return;
    }
    const std::string parent = m_ui->parentDirectoryLineEdit->text().toStdString();
    // The name becomes a folder inside the chosen one and must not lead out
    // of it.
    if (!nameStaysInParent(parent, name)) {
        showInformation(tr("The Project Name cannot hold \"/\", nor be \".\" or \"..\"."));
        return;
    }
    std::error_code error;
    // The overload with an error code does not throw. If the path cannot be examined it returns
    // false, and the checks continue as though the folder were absent.
    if (std::filesystem::exists(std::filesystem::path(projectFolderPath(parent, name)), error)) {
        showInformation(tr("'Project Folder' Name Exists in this parent Directory already."));
        return;
    }
    // A size the canvas road cannot hold would take the whole memory while
    // the first panel preview is made.
    int width = 0, height = 0;
    // Each call also stores the parsed side, so width and height are both set once this test is
    // passed. Fields locked by a preset are read in the same way as typed ones.
    if (!CanvasSizeLimits::acceptsSide(m_ui->resolutionXLineEdit->text(), &width) ||
        !CanvasSizeLimits::acceptsSide(m_ui->resolutionYLineEdit->text(), &height)) {
        showInformation(CanvasSizeLimits::refusal());
        return;
    }
    int previewWidth = 0, previewHeight = 0;
    WorkspaceGL::previewDimensions(width, height, float(m_ui->previewResolutionDoubleSpinBox->value()),
                                   m_ui->previewResolutionUnitTypeComboBox->currentIndex() == 0 ? 0 : 1, previewWidth,
                                   previewHeight);
    // Testing the longer side is enough, since the shorter one cannot exceed it. A canvas that
    // passed above can still be refused here, because the preview size also depends on the chosen
    // resolution value and unit.
    if (!CanvasSizeLimits::acceptsPreviewSide(std::max(previewWidth, previewHeight))) {
        showInformation(CanvasSizeLimits::previewRefusal());
        return;
    }
    // The base class is called by name, since a bare accept() would call this method again.
    QDialog::accept();
}
