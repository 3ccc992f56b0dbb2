/*
 * Shows a project's notes and lets the caller ask afterwards whether the user ticked the checkbox.
 * The dialog itself stores nothing in the project.
 */
#include "UI/Dialogs/QProjectNotesWelcomeDialog.h"
#include "ui_QProjectNotesWelcomeDialog.h"

#include "Core/Project.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/QCustomApplication.h"

QProjectNotesWelcomeDialog::QProjectNotesWelcomeDialog(QWidget* parent, const Project* project)
    : QDialog(parent), m_ui(std::make_unique<Ui_ProjectNotesWelcomeDialog>()) {
    m_ui->setupUi(this);
    if (project) {
        // The project is const here, so the text comes from the const accessor, not the one used
        // for editing.
        m_ui->plainTextEdit->setPlainText(QString::fromStdString(project->projectNotes()));
        // Only notes shown until dismissed can be dismissed.
        m_ui->dontShowCheckBox->setVisible(project->projectNotesType() == ProjectNotesType(0));
    }
    DialogPictures::setHeaderPicture(m_ui->label_2, QCustomApplication::devicePixelRatio(this));
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QProjectNotesWelcomeDialog::~QProjectNotesWelcomeDialog() = default;

// Reads the live checkbox, so the caller must ask before the dialog is destroyed.
bool QProjectNotesWelcomeDialog::dontShowAgain() const { return m_ui->dontShowCheckBox->isChecked(); }
