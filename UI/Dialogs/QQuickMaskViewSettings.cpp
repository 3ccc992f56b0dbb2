/*
 * Carries three quick mask values between a preferences record and the widgets. setValues loads
 * the working members and then the widgets; the user's changes come back through the slots into
 * the members, and updatePrefs copies the members out. Opacity is a fraction in the members and a
 * percentage in the spin box.
 */
#include "UI/Dialogs/QQuickMaskViewSettings.h"
#include "ui_QQuickMaskViewSettings.h"

#include "App/App/Preferences/CanvasPreferences.h"
#include "UI/Dialogs/SettingsSwatch.h"

QQuickMaskViewSettings::QQuickMaskViewSettings(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_quickMaskViewSettingsDialog>()) {
    m_ui->setupUi(this);
    setWindowTitle(tr("Quick Mask View Settings:"));
    connect(m_ui->toolButton, &QAbstractButton::released, this, &QQuickMaskViewSettings::setToolButton);
    connect(m_ui->comboBox, &QComboBox::currentIndexChanged, this, &QQuickMaskViewSettings::setComboBox);
    connect(m_ui->doubleSpinBox, &QDoubleSpinBox::valueChanged, this, &QQuickMaskViewSettings::setDoubleSpinBox);
}

QQuickMaskViewSettings::~QQuickMaskViewSettings() = default;

// The members are all set before updateUI, because the widgets it changes call the slots, which
// write to the same members.
void QQuickMaskViewSettings::setValues(const CanvasPreferences& record) {
    m_colour = record.quickMaskColor();
    m_opacity = record.quickMaskOpacity();
    m_showAsMask = record.quickMaskShowAsMask();
    updateUI();
}

void QQuickMaskViewSettings::updateUI() {
    SettingsSwatch::paint(m_ui->toolButton, m_colour, 0);
    // Signals stay connected: when the spin box rounds or clamps the value
    // it shows, the working opacity follows what it shows.
    m_ui->doubleSpinBox->setValue(double(m_opacity * 100.0f));
    m_ui->comboBox->setCurrentIndex(m_showAsMask ? 1 : 0);
}

void QQuickMaskViewSettings::updatePrefs(CanvasPreferences& record) const {
    record.setQuickMaskColor(m_colour);
    record.setQuickMaskOpacity(m_opacity);
    record.setQuickMaskShowAsMask(m_showAsMask);
}

void QQuickMaskViewSettings::setToolButton() {
    if (SettingsSwatch::pick(this, m_colour))
        updateUI();
}

// Row 1 is true and any other row false, -1 for no selection included; updateUI maps the other
// way.
void QQuickMaskViewSettings::setComboBox(int row) { m_showAsMask = row == 1; }

// The inverse of the scaling in updateUI: 50 in the box is stored as 0.5.
void QQuickMaskViewSettings::setDoubleSpinBox(double value) { m_opacity = float(value / 100.0); }
