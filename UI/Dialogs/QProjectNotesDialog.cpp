/*
 * Loads the project's notes and their display mode into the controls when made, and copies both
 * back on OK. Rejecting closes the window without that write, and with no project OK just closes
 * it.
 */
#include "UI/Dialogs/QProjectNotesDialog.h"
#include "ui_QProjectNotesDialog.h"

#include "Core/Project.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/QCustomApplication.h"

QProjectNotesDialog::QProjectNotesDialog(QWidget* parent, Project* project)
    : QDialog(parent), m_ui(std::make_unique<Ui_ProjectNotesDialog>()), m_project(project) {
    m_ui->setupUi(this);
    if (m_project) {
        m_ui->plainTextEdit->setPlainText(QString::fromStdString(m_project->projectNotes()));
        m_ui->modeComboBox->setCurrentIndex(int(m_project->projectNotesType()));
    }
    DialogPictures::setHeaderPicture(m_ui->label_2, QCustomApplication::devicePixelRatio(this));
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QProjectNotesDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QProjectNotesDialog::~QProjectNotesDialog() = default;

void QProjectNotesDialog::accept() {
    if (m_project) {
        // The accessor returns a reference, so the assignment replaces the project's own text.
        m_project->projectNotes() = m_ui->plainTextEdit->toPlainText().toStdString();
        const int mode = m_ui->modeComboBox->currentIndex();
        // A combo box with nothing selected reports -1; an index outside 0 to 2 leaves the stored
        // mode as it was.
        if (mode >= 0 && mode <= 2)
            m_project->setProjectNotesType(ProjectNotesType(mode));
    }
    QDialog::accept();
}
