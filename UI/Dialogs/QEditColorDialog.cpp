/*
 * Holds the colour and label in members and mirrors them in the widgets: the setters touch the
 * members only, updateUI() copies them to the widgets, and picking or typing writes back at once.
 */
#include "UI/Dialogs/QEditColorDialog.h"
#include "ui_QEditColorDialog.h"

#include "UI/Dialogs/SettingsSwatch.h"

QEditColorDialog::QEditColorDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_editColorDialog>()) {
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui->pushButton, &QPushButton::released, this, &QEditColorDialog::setPushButton);
    // textEdited fires for typing only, not for setText(), so filling the field in updateUI() does
    // not come back here as an edit.
    connect(m_ui->lineEdit, &QLineEdit::textEdited, this, &QEditColorDialog::setLineEdit);
}

// Defined here because the unique_ptr must see the complete Ui_editColorDialog, which the header
// only declares.
QEditColorDialog::~QEditColorDialog() = default;

QString QEditColorDialog::buttonStyleSheet(const G3D::Color3& color) {
    // An invalid QColor names itself "#000000".
    return QStringLiteral("QPushButton { border: 1px solid #444; border-radius: 0px; background-color : %1; } "
                          "QPushButton:hover { border: 1px solid QLinearGradient( x1: 0, y1: 0, x2: 0, y2: 1, "
                          "stop: 0 #ffa02f, stop: 1 #d7801a); }")
        .arg(SettingsSwatch::colourOf(color).name());
}

void QEditColorDialog::updateUI() {
    m_ui->lineEdit->setText(QString::fromUtf8(m_label.data(), qsizetype(m_label.size())));
    m_ui->pushButton->setStyleSheet(buttonStyleSheet(m_color));
}

void QEditColorDialog::setPushButton() {
    // The label was stored on every edit, so the refresh shows it again.
    if (SettingsSwatch::pick(this, m_color))
        updateUI();
}

void QEditColorDialog::setLineEdit(const QString& text) { m_label = text.toUtf8().toStdString(); }
