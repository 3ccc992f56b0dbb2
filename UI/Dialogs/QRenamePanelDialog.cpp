/*
 * Fills a line edit with the name it is given and lets the caller read the text back, exactly as
 * typed, for as long as the dialog object lives.
 */
#include "UI/Dialogs/QRenamePanelDialog.h"
#include "ui_QRenamePanelDialog.h"

#include "UI/QCustomApplication.h"

QRenamePanelDialog::QRenamePanelDialog(QWidget* parent, const QString& name)
    : QDialog(parent), m_ui(std::make_unique<Ui_RenamePanelDialog>()) {
    m_ui->setupUi(this);
    // Without an application object the form's own title stays.
    if (g_customApplication)
        setWindowTitle(g_customApplication->appName() + ": Rename Panel");
    m_ui->panelNameLineEdit->setText(name);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QRenamePanelDialog::~QRenamePanelDialog() = default;

void QRenamePanelDialog::panelName(QString& out) const { out = m_ui->panelNameLineEdit->text(); }
