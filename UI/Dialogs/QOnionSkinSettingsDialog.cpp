/*
 * Edits the onion skin settings of the previous and next panels through two identical groups of
 * controls, so one pair of helpers loads and stores both. setValues copies a preferences record
 * into the controls and the two colour members, and updatePrefs copies them back; between the two
 * calls the record is not touched. Sliders and spin boxes keep each other in step through their
 * connected slots, while the spin boxes hold the values that get stored. The colours live in
 * members because the swatch buttons only display them.
 */
#include "UI/Dialogs/QOnionSkinSettingsDialog.h"
#include "ui_QOnionSkinSettingsDialog.h"

#include "App/App/Preferences/CanvasPreferences.h"
#include "UI/Dialogs/SettingsSwatch.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QtUtils.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// The mode of each combo box row.
constexpr int kModes[4] = {0, 1, 10, 11};

// A fraction as the whole percent the dialog opens on.
int wholePercent(float fraction) { return int(fraction * 100.0f); }

} // namespace

QOnionSkinSettingsDialog::QOnionSkinSettingsDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_OnionSkinSettingsDialog>()) {
    Ui_OnionSkinSettingsDialog& ui = *m_ui;
    ui.setupUi(this);
    setWindowTitle(tr("Onion Skin View Settings:"));
    // The order inside both arrays is starting opacity, opacity reduction, colourisation amount.
    // loadSide, storeSide and the slots address the controls by these indices, so a reordering has
    // to be made in all of them.
    m_prev = {ui.prevSkinningModeComboBox,
              {ui.prevSkinningOpacityStartingHorizontalSlider, ui.prevSkinningOpacityReductionHorizontalSlider,
               ui.prevSkinningColorizationAmountHorizontalSlider},
              {ui.prevSkinningOpacityStartingDoubleSpinBox, ui.prevSkinningOpacityReductionDoubleSpinBox,
               ui.prevSkinningColorizationAmountDoubleSpinBox},
              ui.prevSkinningColorizationColorToolButton};
    m_next = {ui.nextSkinningModeComboBox,
              {ui.nextSkinningOpacityStartingHorizontalSlider, ui.nextSkinningOpacityReductionHorizontalSlider,
               ui.nextSkinningColorizationAmountHorizontalSlider},
              {ui.nextSkinningOpacityStartingDoubleSpinBox, ui.nextSkinningOpacityReductionDoubleSpinBox,
               ui.nextSkinningColorizationAmountDoubleSpinBox},
              ui.nextSkinningColorizationColorToolButton};

    using D = QOnionSkinSettingsDialog;
    using SliderSlot = void (D::*)(int);
    using SpinSlot = void (D::*)(double);
    // Entries 0 to 2 serve the previous side and 3 to 5 the next, in the control order of Side. In
    // the loop below, i = 4 takes m_next and control 1, which is its opacity reduction.
    const SliderSlot sliderSlots[6] = {
        &D::setPrevSkinningOpacityStartingHorizontalSlider, &D::setPrevSkinningOpacityReductionHorizontalSlider,
        &D::setPrevSkinningColorizationAmountHorizontalSlider, &D::setNextSkinningOpacityStartingHorizontalSlider,
        &D::setNextSkinningOpacityReductionHorizontalSlider, &D::setNextSkinningColorizationAmountHorizontalSlider};
    const SpinSlot spinSlots[6] = {
        &D::setPrevSkinningOpacityStartingDoubleSpinBox, &D::setPrevSkinningOpacityReductionDoubleSpinBox,
        &D::setPrevSkinningColorizationAmountDoubleSpinBox, &D::setNextSkinningOpacityStartingDoubleSpinBox,
        &D::setNextSkinningOpacityReductionDoubleSpinBox, &D::setNextSkinningColorizationAmountDoubleSpinBox};
    // Runs after m_prev and m_next are filled, because connect needs the real control pointers.
    for (int i = 0; i < 6; ++i) {
        const Side& side = i < 3 ? m_prev : m_next;
        connect(side.sliders[i % 3], &QSlider::valueChanged, this, sliderSlots[i]);
        connect(side.spinBoxes[i % 3], &QDoubleSpinBox::valueChanged, this, spinSlots[i]);
    }
    connect(m_prev.swatch, &QAbstractButton::released, this, &D::setPrevColorToolButton);
    connect(m_next.swatch, &QAbstractButton::released, this, &D::setNextColorToolButton);
    // The clicked signal passes the button itself, so one slot can tell Restore Defaults from
    // Help.
    connect(ui.buttonBox, &QDialogButtonBox::clicked, this, &D::setButtonBox);
}

// Defined here, where the included form header makes Ui_OnionSkinSettingsDialog a complete type,
// which unique_ptr needs in order to delete it.
QOnionSkinSettingsDialog::~QOnionSkinSettingsDialog() = default;

void QOnionSkinSettingsDialog::loadSide(const CanvasOnionskinPreferences& record, const Side& side,
                                        G3D::Color3& colour) {
    // A mode that is not in kModes matches no row and leaves the combo as it was.
    for (int row = 0; row < 4; ++row)
        if (record.mode == kModes[row])
            side.mode->setCurrentIndex(row);
    // The alpha of the colourisation colour carries the amount; its other three channels are the
    // colour shown on the swatch.
    const float fractions[3] = {record.opacityStarting, record.opacityReduction, record.colorisation.a};
    for (int i = 0; i < 3; ++i) {
        // Signals stay connected: the slider's change already sets its spin
        // box, and both end on the whole percent.
        const int v = wholePercent(fractions[i]);
        side.sliders[i]->setValue(v);
        // Still needed after the slider's own update: with the slider already at 50 and the spin
        // box at 50.5, loading 0.5 moves no slider and sends no signal, so only this line brings
        // the spin box to 50.
        side.spinBoxes[i]->setValue(v);
    }
    colour = record.colorisation.rgb();
    SettingsSwatch::paint(side.swatch, colour);
}

void QOnionSkinSettingsDialog::storeSide(CanvasOnionskinPreferences& record, const Side& side,
                                         const G3D::Color3& colour) const {
    // The index is -1 when the combo has no selection; row 0, and so mode 0, is stored then.
    const int row = side.mode->currentIndex();
    record.mode = kModes[row >= 0 && row < 4 ? row : 0];
    // The spin boxes, not the sliders: a typed fraction of a percent survives.
    record.opacityStarting = float(side.spinBoxes[0]->value() / 100.0);
    record.opacityReduction = float(side.spinBoxes[1]->value() / 100.0);
    // Puts the colour and the amount back into one value, the reverse of the split in loadSide.
    record.colorisation = G3D::Color4(colour, float(side.spinBoxes[2]->value() / 100.0));
}

void QOnionSkinSettingsDialog::setValues(const CanvasPreferences& record) {
    loadSide(record.onionskinPrev(), m_prev, m_prevColor);
    loadSide(record.onionskinNext(), m_next, m_nextColor);
}

// Writes the mode, the two opacities and the colourisation of both sides, and sets nothing else in
// the record.
void QOnionSkinSettingsDialog::updatePrefs(CanvasPreferences& record) const {
    storeSide(record.onionskinPrev(), m_prev, m_prevColor);
    storeSide(record.onionskinNext(), m_next, m_nextColor);
}

// A slider sets its spin box; a spin box sets its slider truncated, and when
// that moves the slider the spin box follows it to the whole percent.
void QOnionSkinSettingsDialog::setPrevSkinningOpacityStartingHorizontalSlider(int value) {
    m_prev.spinBoxes[0]->setValue(value);
}
void QOnionSkinSettingsDialog::setPrevSkinningOpacityStartingDoubleSpinBox(double value) {
    // With the slider at 37, a spin box value of 37.5 truncates to 37, the slider stays and the
    // fraction is kept. With the slider at 20 it moves to 37, and its slot then sets the spin box
    // to 37. The exchange ends there because setting an unchanged value emits no signal.
    m_prev.sliders[0]->setValue(int(value));
}
void QOnionSkinSettingsDialog::setPrevSkinningOpacityReductionHorizontalSlider(int value) {
    m_prev.spinBoxes[1]->setValue(value);
}
void QOnionSkinSettingsDialog::setPrevSkinningOpacityReductionDoubleSpinBox(double value) {
    m_prev.sliders[1]->setValue(int(value));
}
void QOnionSkinSettingsDialog::setPrevSkinningColorizationAmountHorizontalSlider(int value) {
    m_prev.spinBoxes[2]->setValue(value);
}
void QOnionSkinSettingsDialog::setPrevSkinningColorizationAmountDoubleSpinBox(double value) {
    m_prev.sliders[2]->setValue(int(value));
}
void QOnionSkinSettingsDialog::setNextSkinningOpacityStartingHorizontalSlider(int value) {
    m_next.spinBoxes[0]->setValue(value);
}
void QOnionSkinSettingsDialog::setNextSkinningOpacityStartingDoubleSpinBox(double value) {
    m_next.sliders[0]->setValue(int(value));
}
void QOnionSkinSettingsDialog::setNextSkinningOpacityReductionHorizontalSlider(int value) {
    m_next.spinBoxes[1]->setValue(value);
}
void QOnionSkinSettingsDialog::setNextSkinningOpacityReductionDoubleSpinBox(double value) {
    m_next.sliders[1]->setValue(int(value));
}
void QOnionSkinSettingsDialog::setNextSkinningColorizationAmountHorizontalSlider(int value) {
    m_next.spinBoxes[2]->setValue(value);
}
void QOnionSkinSettingsDialog::setNextSkinningColorizationAmountDoubleSpinBox(double value) {
    m_next.sliders[2]->setValue(int(value));
}

void QOnionSkinSettingsDialog::setPrevColorToolButton() {
    // The swatch is repainted only when pick returns true; storeSide later reads the member, not
    // the button.
    if (SettingsSwatch::pick(this, m_prevColor))
        SettingsSwatch::paint(m_prev.swatch, m_prevColor);
}

void QOnionSkinSettingsDialog::setNextColorToolButton() {
    if (SettingsSwatch::pick(this, m_nextColor))
        SettingsSwatch::paint(m_next.swatch, m_nextColor);
}

void QOnionSkinSettingsDialog::setButtonBox(QAbstractButton* button) {
    const QDialogButtonBox::StandardButton which = m_ui->buttonBox->standardButton(button);
    // Refills the controls from a default-constructed record. The caller's preferences change only
    // when updatePrefs runs, so the defaults can still be abandoned.
    if (which == QDialogButtonBox::RestoreDefaults)
        setValues(QCanvasPreferences());
    else if (which == QDialogButtonBox::Help)
        QDesktopServices::openUrl(
            QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("CanvasOnionSkin")));
}
