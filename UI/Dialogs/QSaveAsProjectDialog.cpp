/*
 * Collects a project name and a parent folder and closes with OK only when both pass the checks in
 * accept. The parent's path is held in a line edit: the constructor presets it, both folder slots
 * replace it and accept reads it. The checks run in order (empty name, folder already there,
 * access to the parent), and the first to fail returns with the dialog still open.
 */
#include "UI/Dialogs/QSaveAsProjectDialog.h"
#include "ui_QSaveAsProjectDialog.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/Workspace.h"
#include "Base/FileSystem.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/QNewProjectDialog.h"
#include "UI/QCustomApplication.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include <filesystem>

namespace {

// True only when a folder was really chosen. With no file access object, a failed openFolder or an
// empty result it is false, and the callers then leave their fields alone.
bool chooseParentFolder(const std::string& start, std::string& chosen) {
    FileAccessUtils* access = fileAccess();
    return access &&
           access->openFolder(start, chosen, QSaveAsProjectDialog::tr("Select Parent Folder").toStdString(), true) &&
           !chosen.empty();
}

// The error_code overload reports a failed lookup by returning false instead of throwing, so a
// path that cannot be examined counts as absent.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error);
}

} // namespace

QSaveAsProjectDialog::QSaveAsProjectDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_SaveAsProjectDialog>()) {
    m_ui->setupUi(this);
    m_ui->parentDirectoryLineEditWidget->hide();

    const QString documents = g_customApplication ? g_customApplication->defaultDocumentFilePath() : QString();
    // The documents folder serves only until a parent has been stored under the key; without an
    // application object that fallback is empty.
    const QString folder = QSettings().value(kParentDirectoryKey, documents).toString();
    m_ui->parentDirectoryLineEdit->setText(folder);
    m_ui->parentDirectorySelectPushButton->setText(QNewProjectDialog::folderButtonText(folder.toStdString()));
    // A height of 0 asks for the smallest the form allows, now that one of its widgets is hidden.
    resize(width(), 0);

    const float ratio = QCustomApplication::devicePixelRatio(this);
    DialogPictures::setHeaderPicture(m_ui->label_2, ratio);
    DialogPictures::setIcon(m_ui->parentDirectorySelectPushButton, ":/WorkspaceIcons/workspaceFolderDark", ratio);
    DialogPictures::setIcon(m_ui->parentDirectoryToolButton, ":/WorkspaceIcons/workspaceFolderDark", ratio);

    connect(m_ui->parentDirectorySelectPushButton, &QPushButton::released, this,
            &QSaveAsProjectDialog::setParentDirectorySelectPushButton);
    connect(m_ui->parentDirectoryToolButton, &QToolButton::released, this,
            &QSaveAsProjectDialog::setParentDirectoryToolButton);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QSaveAsProjectDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QSaveAsProjectDialog::~QSaveAsProjectDialog() = default;

// The limit of 251 leaves room for the four characters of ".zqz": 251 + 4 = 255, the usual longest
// file name.
std::string QSaveAsProjectDialog::legalProjectName(const std::string& name) {
    return G3D::FilePath::makeLegalFilename(name, 251);
}

// Goes through the workspace's message box when there is a workspace, and otherwise shows a plain
// Qt box over this dialog.
void QSaveAsProjectDialog::showInformation(const QString& text) {
    if (Workspace* workspace = CurrentWorkspace()) {
        workspace->showMsgBox(WorkspaceMsgBoxInformation, "", text.toStdString());
        return;
    }
    QMessageBox::information(this, QString(), text, QMessageBox::Ok);
}

// The chooser opens at the folder now in the field; when nothing is chosen, the path and the
// button's text both stay as they were.
void QSaveAsProjectDialog::setParentDirectorySelectPushButton() {
    std::string chosen;
    if (!chooseParentFolder(m_ui->parentDirectoryLineEdit->text().toStdString(), chosen))
        return;
    m_ui->parentDirectoryLineEdit->setText(QString::fromStdString(chosen));
    m_ui->parentDirectorySelectPushButton->setText(QNewProjectDialog::folderButtonText(chosen));
}

void QSaveAsProjectDialog::setParentDirectoryToolButton() {
    std::string chosen;
    if (chooseParentFolder(m_ui->parentDirectoryLineEdit->text().toStdString(), chosen))
        m_ui->parentDirectoryLineEdit->setText(QString::fromStdString(chosen));
}

void QSaveAsProjectDialog::accept() {
    const std::string name = m_ui->projectNameLineEdit->text().toStdString();
    if (name.empty()) {
        showInformation(tr("No Project Name Specified."));
        return;
    }
    const std::string parent = m_ui->parentDirectoryLineEdit->text().toStdString();
    // The copy is written under the legal form of the name: a folder there
    // would be written into, so it counts as taken too.
    if (exists(parent + "/" + name) || exists(parent + "/" + legalProjectName(name))) {
        showInformation(tr("'Project Folder' Name Exists in this parent Folder already."));
        return;
    }
    // Access is asked for last, so a refused name never brings up the request. Without a file
    // access object the step is skipped; a refusal returns with no message from here.
    FileAccessUtils* access = fileAccess();
    if (access && !access->allowFolder(parent, "", false))
        return;
    // Stored before the base accept ends the dialog, so the next form made starts from this
    // parent.
    QSettings().setValue(kParentDirectoryKey, QString::fromStdString(parent));
    QDialog::accept();
}
