/*
 * Edits a ViewGridsPreferences record through a form. setValues() loads a record into the controls
 * and updatePrefs() writes them to the record it is given; in between, changes live only in the
 * dialog. Each grid colour is split in two: the RGB part sits in a member shown as a swatch, and
 * the alpha in a percentage spin box.
 */
#include "UI/Dialogs/QProjectGridsDialog.h"
#include "ui_QProjectGridsDialog.h"

#include "App/App/Preferences/ViewGridsPreferences.h"
#include "UI/Dialogs/SettingsSwatch.h"
#include "UI/QtUtils.h"

#include <QDesktopServices>
#include <QUrl>

QProjectGridsDialog::QProjectGridsDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_ProjectGridsDialog>()) {
    m_ui->setupUi(this);
    setWindowTitle(tr("Grids View Settings:"));
    connect(m_ui->subdivisionsColorToolButton, &QAbstractButton::released, this,
            &QProjectGridsDialog::setSubdivisionsColorToolButton);
    connect(m_ui->measuredColorToolButton, &QAbstractButton::released, this,
            &QProjectGridsDialog::setMeasuredColorToolButton);
    connect(m_ui->buttonBox, &QDialogButtonBox::clicked, this, &QProjectGridsDialog::setButtonBox);
}

QProjectGridsDialog::~QProjectGridsDialog() = default;

// With stageGrids set, the fill mode controls are hidden, and no later call shows them again. They
// are still filled from the record, so updatePrefs() can read them back while they are out of
// sight.
void QProjectGridsDialog::setValues(const ViewGridsPreferences& record, bool stageGrids) {
    Ui_ProjectGridsDialog& ui = *m_ui;
    if (stageGrids) {
        // The subdivision row widget stays, empty, so the group keeps its shape.
        ui.subdivisionsFillModeComboBox->hide();
        ui.subdivisionsFillModeLabel->hide();
        ui.measuredFillModeWidget->hide();
    }
    QtUtils::set(ui.subdivisionsXSpinBox, record.xSubdivisions, true);
    QtUtils::set(ui.subdivisionsYSpinBox, record.ySubdivisions, true);
    m_subdivisionsColor = record.colorSubdivision.rgb();
    SettingsSwatch::paint(ui.subdivisionsColorToolButton, m_subdivisionsColor);
    // Alpha 0.25 shows as 25. The fill mode that follows is stored as 1 or 2 but sits in rows 0
    // and 1, hence the subtraction.
    QtUtils::set(ui.subdivisionsOpacityDoubleSpinBox, double(record.colorSubdivision.a * 100.0f), true);
    // A fill mode the subdivision grid does not offer leaves the row.
    if (record.fillModeSubdivisions == 1 || record.fillModeSubdivisions == 2)
        QtUtils::set(ui.subdivisionsFillModeComboBox, record.fillModeSubdivisions - 1, true);

    QtUtils::set(ui.measuredXSpinBox, record.xSizeMeasured, true);
    QtUtils::set(ui.measuredYSpinBox, record.ySizeMeasured, true);
    m_measuredColor = record.colorMeasured.rgb();
    SettingsSwatch::paint(ui.measuredColorToolButton, m_measuredColor);
    QtUtils::set(ui.measuredOpacityDoubleSpinBox, double(record.colorMeasured.a * 100.0f), true);
    // Unlike the subdivision mode, this one equals its row, 0 to 2. A value outside that range
    // leaves the current row selected.
    if (record.fillModeMeasured >= 0 && record.fillModeMeasured <= 2)
        QtUtils::set(ui.measuredFillModeComboBox, record.fillModeMeasured, true);
}

// The inverse of setValues(), which has to run first: the colour members and the hidden controls
// are written out as they stand.
void QProjectGridsDialog::updatePrefs(ViewGridsPreferences& record) const {
    const Ui_ProjectGridsDialog& ui = *m_ui;
    record.xSubdivisions = ui.subdivisionsXSpinBox->value();
    record.ySubdivisions = ui.subdivisionsYSpinBox->value();
    record.colorSubdivision =
        G3D::Color4(m_subdivisionsColor, float(ui.subdivisionsOpacityDoubleSpinBox->value() / 100.0));
    // Undoes the shift made when loading: row 0 is stored as mode 1 and row 1 as mode 2.
    record.fillModeSubdivisions = ui.subdivisionsFillModeComboBox->currentIndex() + 1;
    record.xSizeMeasured = ui.measuredXSpinBox->value();
    record.ySizeMeasured = ui.measuredYSpinBox->value();
    record.colorMeasured = G3D::Color4(m_measuredColor, float(ui.measuredOpacityDoubleSpinBox->value() / 100.0));
    record.fillModeMeasured = ui.measuredFillModeComboBox->currentIndex();
}

// The swatch is repainted only when pick() reports a choice. The opacity box is left alone, since
// the picked colour carries no alpha here.
void QProjectGridsDialog::setSubdivisionsColorToolButton() {
    if (SettingsSwatch::pick(this, m_subdivisionsColor))
        SettingsSwatch::paint(m_ui->subdivisionsColorToolButton, m_subdivisionsColor);
}

void QProjectGridsDialog::setMeasuredColorToolButton() {
    if (SettingsSwatch::pick(this, m_measuredColor))
        SettingsSwatch::paint(m_ui->measuredColorToolButton, m_measuredColor);
}

// Receives every click in the button box but acts on two buttons only; any other falls through
// without effect here.
void QProjectGridsDialog::setButtonBox(QAbstractButton* button) {
    const QDialogButtonBox::StandardButton which = m_ui->buttonBox->standardButton(button);
    // Loads a default-constructed record into the controls only, so the caller's record keeps its
    // values until updatePrefs() runs. Passing false does not bring back fill mode controls hidden
    // earlier, so a stage grid dialog keeps its layout.
    if (which == QDialogButtonBox::RestoreDefaults)
        setValues(ViewGridsPreferences(), false);
    else if (which == QDialogButtonBox::Help)
        QDesktopServices::openUrl(QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("CanvasGrids")));
}
