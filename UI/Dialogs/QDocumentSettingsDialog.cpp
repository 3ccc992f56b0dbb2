/*
 * Shows the project's naming scheme and numbering rules, and turns the chosen list rows back into
 * values. updateUI maps stored values to rows and the getters map rows to values, using the same
 * two tables for the first number and the increment. accept closes the dialog only with a scheme
 * that schemeRefusal lets through. The project is only read here, so the caller has to fetch the
 * values from the getters after acceptance.
 */
#include "UI/Dialogs/QDocumentSettingsDialog.h"
#include "ui_QDocumentSettingsDialog.h"

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Core/Project.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace {
// The position in each table is the row in its list box, so the order here must match the form's
// entries: row 2 is 10 for the first number and 100 for the increment.
constexpr int kStarts[] = {0, 1, 10};
constexpr int kIncrements[] = {1, 10, 100};

// Gives the row of a stored value, or -1 if the table lacks it: 10 is row 2 of the starts but row
// 1 of the increments, and 5 is in neither.
int indexOf(const int (&values)[3], int value) {
    for (int i = 0; i < 3; ++i)
        if (values[i] == value)
            return i;
    return -1;
}
} // namespace

QDocumentSettingsDialog::QDocumentSettingsDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_DocumentSettingsDialog>()) {
    Ui_DocumentSettingsDialog& ui = *m_ui;
    ui.setupUi(this);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDocumentSettingsDialog::accept);
    // An exec ended by hiding returns rejected.
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateUI();
    DialogPictures::setHeaderPicture(ui.label_2, QCustomApplication::devicePixelRatio(this));
    // After the load, so loading triggers no slot.
    connect(ui.panelNamingPresetComboBox, &QComboBox::currentIndexChanged, this,
            &QDocumentSettingsDialog::setPanelNamingPresetComboBox);
    connect(ui.buttonBox, &QDialogButtonBox::helpRequested, this, &QDocumentSettingsDialog::setHelpRequested);
}

QDocumentSettingsDialog::~QDocumentSettingsDialog() = default;

void QDocumentSettingsDialog::nameingScheme(std::string& out) const {
    // Converted as UTF-8, like the load in updateUI, so a scheme with non-ASCII letters comes back
    // unchanged.
    out = m_ui->panelNamingCustomLineEdit->text().toUtf8().toStdString();
}

int QDocumentSettingsDialog::numSchemeStart() const {
    const int index = m_ui->panelNumberingStartingComboBox->currentIndex();
    // A list box without a selection reports row -1, so the range check also protects the table
    // read.
    return index >= 0 && index < 3 ? kStarts[index] : -1;
}

int QDocumentSettingsDialog::numSchemeIncreament() const {
    const int index = m_ui->panelNumberingIncreamentComboBox->currentIndex();
    return index >= 0 && index < 3 ? kIncrements[index] : 1;
}

bool QDocumentSettingsDialog::numSchemeInbetweenIncreament() const {
    return m_ui->dynamicInBetweenIncrementsCheckBox->isChecked();
}

int QDocumentSettingsDialog::numSchemePadding() const {
    // Rows count from 0 and digits from 1: row 2 means 3 digits.
    return m_ui->panelNumberingPaddingComboBox->currentIndex() + 1;
}

void QDocumentSettingsDialog::updateUI() {
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!project)
        return;
    Ui_DocumentSettingsDialog& ui = *m_ui;
    const QString scheme = QString::fromUtf8(project->namingScheme().c_str());
    ui.panelNamingCustomLineEdit->setText(scheme);
    if (scheme == QLatin1String(kPresetScheme)) {
        // Called directly, since during the constructor's load the list's signal is not connected
        // yet. It writes the same preset text again and disables the custom field.
        setPanelNamingPresetComboBox(0);
    } else {
        ui.panelNamingPresetComboBox->setCurrentIndex(1);
        ui.label_3->setEnabled(true);
        ui.panelNamingCustomLineEdit->setEnabled(true);
    }
    // A stored number that the list does not offer leaves the selected row as it was.
    const int start = indexOf(kStarts, project->numSchemeStart());
    if (start >= 0)
        ui.panelNumberingStartingComboBox->setCurrentIndex(start);
    const int increment = indexOf(kIncrements, project->numSchemeIncreament());
    // Row 0 is an increment of 1. A stored increment outside the table gives -1 and passes both
    // branches, leaving the list and the in-between controls untouched.
    if (increment == 0) {
        // In-between numbers need a step above 1.
        ui.panelNumberingIncreamentComboBox->setCurrentIndex(0);
        ui.dynamicInBetweenIncrementsLabel->setEnabled(false);
        ui.dynamicInBetweenIncrementsCheckBox->setEnabled(false);
        ui.dynamicInBetweenIncrementsCheckBox->setChecked(false);
    } else if (increment > 0) {
        ui.panelNumberingIncreamentComboBox->setCurrentIndex(increment);
        ui.dynamicInBetweenIncrementsLabel->setEnabled(true);
        ui.dynamicInBetweenIncrementsCheckBox->setEnabled(true);
        ui.dynamicInBetweenIncrementsCheckBox->setChecked(project->numSchemeInbetweenIncreament());
    }
    const int padding = project->numSchemePadding() - 1;
    if (padding >= 0 && padding < ui.panelNumberingPaddingComboBox->count())
        ui.panelNumberingPaddingComboBox->setCurrentIndex(padding);
}

void QDocumentSettingsDialog::setPanelNamingPresetComboBox(int index) {
    Ui_DocumentSettingsDialog& ui = *m_ui;
    // Row 0 replaces whatever was typed with the preset, while row 1 keeps the present text as the
    // start for editing.
    if (index == 0)
        ui.panelNamingCustomLineEdit->setText(QLatin1String(kPresetScheme));
    ui.label_3->setEnabled(index == 1);
    ui.panelNamingCustomLineEdit->setEnabled(index == 1);
}

void QDocumentSettingsDialog::setHelpRequested() {
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Project_Panel_Naming")));
}

// The search is case-sensitive and accepts the code at any position: "SH%sh_PN%pn" passes, "SH%sh"
// and "SH%sh_%PN" are refused.
QString QDocumentSettingsDialog::schemeRefusal(const QString& scheme) {
    if (scheme.isEmpty())
        return tr("The panel naming scheme is empty. Enter a scheme that holds %pn, the panel number.");
    if (!scheme.contains(QLatin1String(kPanelNumberCode)))
        return tr("The panel naming scheme must hold %pn, the panel number: without it every new panel gets the "
                  "same name.");
    return QString();
}

void QDocumentSettingsDialog::accept() {
    const QString refusal = schemeRefusal(m_ui->panelNamingCustomLineEdit->text());
    if (!refusal.isEmpty()) {
        if (Workspace* workspace = CurrentWorkspace())
            workspace->showMsgBox(WorkspaceMsgBoxInformation, "", refusal.toStdString());
        else
            QMessageBox::information(this, QString(), refusal, QMessageBox::Ok);
        // Returning before QDialog::accept keeps the dialog open with the typed text still in the
        // field.
        return;
    }
    QDialog::accept();
}
