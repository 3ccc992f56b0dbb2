/*
 * Builds five dialogs on QEffectDialog that differ in their values and in the effect they make. A
 * change in a slider or spin box runs its slot, which first brings the partner widget, if there is
 * one, in line through follow() and then calls the class's own updatePreview(). That one stops
 * there unless Live Preview is ticked; otherwise it reads the getters, builds an effect and hands
 * it to QEffectDialog::updatePreview(), which ends the running preview. The spin boxes hold the
 * values that count, the sliders a whole-number view of them.
 */
#include "UI/Dialogs/QEffectDialogs.h"

#include "ui_QEffectBrightnessContrastDialog.h"
#include "ui_QEffectGaussianBlurDialog.h"
#include "ui_QEffectHueSaturationDialog.h"
#include "ui_QEffectMotionBlurDialog.h"
#include "ui_QEffectRadialBlurDialog.h"

#include "Core/EffectBrightnessContrast.h"
#include "Core/EffectGaussianBlur.h"
#include "Core/EffectHueSaturation.h"
#include "Core/EffectMotionBlur.h"
#include "Core/EffectRadialBlur.h"
#include "UI/QtUtils.h"

namespace {

// The partner of a changed value, set with its signals blocked so that one
// change makes one preview. The slider takes the value truncated toward zero.
void follow(QSlider* slider, double value) { QtUtils::set(slider, int(value), true); }
// A slider at 35 gives 35.0. The other way loses the fraction on the slider only: a spin box at
// 35.7 puts the slider on 35, and since the slider's signal is blocked, 35.7 stays in the spin
// box.
void follow(QDoubleSpinBox* spin, int value) { QtUtils::set(spin, double(value), true); }

// The radius pairs start at 20 and never reach 0 on the spin box.
void radiusStart(QSlider* slider, QDoubleSpinBox* spin) {
    // Comes before any value is set, since the spin box clamps to its minimum: a slider moved to 0
    // later leaves the spin box at 0.1, and the blur gets 0.1.
    spin->setMinimum(0.1);
    spin->setValue(20.0);
    // Set by hand because the slots that pair the two are not connected yet.
    slider->setValue(20);
}

} // namespace

// ---- Brightness and contrast --------------------------------------------------------

QEffectBrightnessContrastDialog::QEffectBrightnessContrastDialog(QWidget* parent)
    : QEffectDialog(parent), m_ui(std::make_unique<Ui_EffectBrightnessContrastDialog>()) {
    // Creates the widgets, so it must come before any use of the pointers in m_ui.
    m_ui->setupUi(this);
    // Unticked before its signal is connected, so building the dialog starts no preview.
    m_ui->livePreviewCheckBox->setChecked(false);
    connect(m_ui->brightnessDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectBrightnessContrastDialog::setBrightnessDoubleSpinBox);
    connect(m_ui->brightnessHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectBrightnessContrastDialog::setBrightnessHorizontalSlider);
    connect(m_ui->contrastDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectBrightnessContrastDialog::setContrastDoubleSpinBox);
    connect(m_ui->contrastHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectBrightnessContrastDialog::setContrastHorizontalSlider);
    connect(m_ui->livePreviewCheckBox, &QCheckBox::toggled, this,
            &QEffectBrightnessContrastDialog::setLivePreviewCheckBox);
    // accept() and reject() both end in done(), which QEffectDialog overrides to remove the
    // preview.
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
// Defined where the Ui_ class is complete, as the unique_ptr needs. m_ui goes before the base
// destructor stops the thread; that works because the effect is built from plain values, not from
// widgets.
QEffectBrightnessContrastDialog::~QEffectBrightnessContrastDialog() = default;
// Read from the spin box, so a fraction survives: 12.5 is returned while the slider stands at 12.
float QEffectBrightnessContrastDialog::brightness() const { return float(m_ui->brightnessDoubleSpinBox->value()); }
float QEffectBrightnessContrastDialog::contrast() const { return float(m_ui->contrastDoubleSpinBox->value()); }
// Without the blocked signal in follow(), the slider's own slot would run next and write the
// truncated value back, turning 12.5 into 12.0.
void QEffectBrightnessContrastDialog::setBrightnessDoubleSpinBox(double value) {
    follow(m_ui->brightnessHorizontalSlider, value);
    updatePreview();
}
// The spin box must follow before the preview: brightness() reads it and would otherwise return
// the value from before the move.
void QEffectBrightnessContrastDialog::setBrightnessHorizontalSlider(int value) {
    follow(m_ui->brightnessDoubleSpinBox, value);
    updatePreview();
}
void QEffectBrightnessContrastDialog::setContrastDoubleSpinBox(double value) {
    // A step from 20.3 to 20.8 leaves the slider at 20, yet the preview is still asked for,
    // because this slot does it and not the slider's.
    follow(m_ui->contrastHorizontalSlider, value);
    updatePreview();
}
void QEffectBrightnessContrastDialog::setContrastHorizontalSlider(int value) {
    follow(m_ui->contrastDoubleSpinBox, value);
    updatePreview();
}
// Ticking previews the values as they stand; unticking also redraws the canvas, since the view
// would otherwise go on showing the preview after the replace layers are emptied.
void QEffectBrightnessContrastDialog::setLivePreviewCheckBox(bool on) {
    if (on)
        updatePreview();
    else
        cancelPreview(true);
}
// Hides the base class's updatePreview(effect), so the base call below needs its class name.
void QEffectBrightnessContrastDialog::updatePreview() {
    if (!m_ui->livePreviewCheckBox->isChecked())
        return;
    // The effect is given no layers here; QEffectThread::run() sets source, target and mask for
    // each layer in turn. A new object is made each time, so the values of a running preview do
    // not change under it.
    QEffectDialog::updatePreview(
        std::make_shared<EffectBrightnessContrast>(brightness(), contrast(), nullptr, nullptr, nullptr));
}

// ---- Hue and saturation -------------------------------------------------------------

QEffectHueSaturationDialog::QEffectHueSaturationDialog(QWidget* parent)
    : QEffectDialog(parent), m_ui(std::make_unique<Ui_EffectHueSaturationDialog>()) {
    m_ui->setupUi(this);
    m_ui->livePreviewCheckBox->setChecked(false);
    // Three pairs, six connections: each widget needs its own slot, as either side of a pair may
    // be the one the user moves.
    connect(m_ui->hueDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectHueSaturationDialog::setHueDoubleSpinBox);
    connect(m_ui->hueHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectHueSaturationDialog::setHueHorizontalSlider);
    connect(m_ui->saturationDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectHueSaturationDialog::setSaturationDoubleSpinBox);
    connect(m_ui->saturationHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectHueSaturationDialog::setSaturationHorizontalSlider);
    connect(m_ui->lightnessDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectHueSaturationDialog::setLightnessDoubleSpinBox);
    connect(m_ui->lightnessHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectHueSaturationDialog::setLightnessHorizontalSlider);
    connect(m_ui->livePreviewCheckBox, &QCheckBox::toggled, this, &QEffectHueSaturationDialog::setLivePreviewCheckBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
QEffectHueSaturationDialog::~QEffectHueSaturationDialog() = default;
float QEffectHueSaturationDialog::hue() const { return float(m_ui->hueDoubleSpinBox->value()); }
float QEffectHueSaturationDialog::saturation() const { return float(m_ui->saturationDoubleSpinBox->value()); }
float QEffectHueSaturationDialog::lightness() const { return float(m_ui->lightnessDoubleSpinBox->value()); }
// With keyboard tracking, which is on by default in Qt, each digit typed is a change: typing 120
// can start previews for 1, 12 and 120, each ending the one before.
void QEffectHueSaturationDialog::setHueDoubleSpinBox(double value) {
    follow(m_ui->hueHorizontalSlider, value);
    updatePreview();
}
void QEffectHueSaturationDialog::setHueHorizontalSlider(int value) {
    follow(m_ui->hueDoubleSpinBox, value);
    updatePreview();
}
void QEffectHueSaturationDialog::setSaturationDoubleSpinBox(double value) {
    follow(m_ui->saturationHorizontalSlider, value);
    updatePreview();
}
void QEffectHueSaturationDialog::setSaturationHorizontalSlider(int value) {
    follow(m_ui->saturationDoubleSpinBox, value);
    updatePreview();
}
// Only the lightness pair is touched, but the preview is rebuilt from hue and saturation as well,
// so all three stay combined.
void QEffectHueSaturationDialog::setLightnessDoubleSpinBox(double value) {
    follow(m_ui->lightnessHorizontalSlider, value);
    updatePreview();
}
void QEffectHueSaturationDialog::setLightnessHorizontalSlider(int value) {
    follow(m_ui->lightnessDoubleSpinBox, value);
    updatePreview();
}
// Cancelling leaves the widgets alone, so ticking the box again previews the same values.
void QEffectHueSaturationDialog::setLivePreviewCheckBox(bool on) {
    if (on)
        updatePreview();
    else
        cancelPreview(true);
}
void QEffectHueSaturationDialog::updatePreview() {
    // The value slots call this on each change whether or not the box is ticked; this test is what
    // keeps them from starting a preview.
    if (!m_ui->livePreviewCheckBox->isChecked())
        return;
    QEffectDialog::updatePreview(
        std::make_shared<EffectHueSaturation>(hue(), saturation(), lightness(), nullptr, nullptr, nullptr));
}

// ---- Gaussian blur ------------------------------------------------------------------

QEffectGaussianBlurDialog::QEffectGaussianBlurDialog(QWidget* parent)
    : QEffectDialog(parent), m_ui(std::make_unique<Ui_EffectGaussianBlurDialog>()) {
    m_ui->setupUi(this);
    m_ui->livePreviewCheckBox->setChecked(false);
    // Runs before the connections, so giving both widgets their 20 calls no slot; ticking Live
    // Preview at once blurs with 20.0.
    radiusStart(m_ui->radiusHorizontalSlider, m_ui->radiusDoubleSpinBox);
    connect(m_ui->radiusDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectGaussianBlurDialog::setRadiusDoubleSpinBox);
    connect(m_ui->radiusHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectGaussianBlurDialog::setRadiusHorizontalSlider);
    connect(m_ui->livePreviewCheckBox, &QCheckBox::toggled, this, &QEffectGaussianBlurDialog::setLivePreviewCheckBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
QEffectGaussianBlurDialog::~QEffectGaussianBlurDialog() = default;
float QEffectGaussianBlurDialog::radius() const { return float(m_ui->radiusDoubleSpinBox->value()); }
void QEffectGaussianBlurDialog::setRadiusDoubleSpinBox(double value) {
    follow(m_ui->radiusHorizontalSlider, value);
    updatePreview();
}
// Called only when the slider's value changes: with 20.7 in the spin box and the slider at 20,
// pressing the slider where it stands leaves 20.7.
void QEffectGaussianBlurDialog::setRadiusHorizontalSlider(int value) {
    follow(m_ui->radiusDoubleSpinBox, value);
    updatePreview();
}
void QEffectGaussianBlurDialog::setLivePreviewCheckBox(bool on) {
    if (on)
        updatePreview();
    else
        cancelPreview(true);
}
void QEffectGaussianBlurDialog::updatePreview() {
    if (!m_ui->livePreviewCheckBox->isChecked())
        return;
    QEffectDialog::updatePreview(std::make_shared<EffectGaussianBlur>(radius(), nullptr, nullptr, nullptr));
}

// ---- Motion blur --------------------------------------------------------------------

QEffectMotionBlurDialog::QEffectMotionBlurDialog(QWidget* parent)
    : QEffectDialog(parent), m_ui(std::make_unique<Ui_EffectMotionBlurDialog>()) {
    m_ui->setupUi(this);
    m_ui->livePreviewCheckBox->setChecked(false);
    radiusStart(m_ui->radiusHorizontalSlider, m_ui->radiusDoubleSpinBox);
    connect(m_ui->radiusDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectMotionBlurDialog::setRadiusDoubleSpinBox);
    connect(m_ui->radiusHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectMotionBlurDialog::setRadiusHorizontalSlider);
    connect(m_ui->angleDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectMotionBlurDialog::setAngleDoubleSpinBox);
    connect(m_ui->angleHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectMotionBlurDialog::setAngleHorizontalSlider);
    connect(m_ui->livePreviewCheckBox, &QCheckBox::toggled, this, &QEffectMotionBlurDialog::setLivePreviewCheckBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
QEffectMotionBlurDialog::~QEffectMotionBlurDialog() = default;
float QEffectMotionBlurDialog::radius() const { return float(m_ui->radiusDoubleSpinBox->value()); }
float QEffectMotionBlurDialog::angle() const { return float(m_ui->angleDoubleSpinBox->value()); }
void QEffectMotionBlurDialog::setRadiusDoubleSpinBox(double value) {
    follow(m_ui->radiusHorizontalSlider, value);
    updatePreview();
}
void QEffectMotionBlurDialog::setRadiusHorizontalSlider(int value) {
    follow(m_ui->radiusDoubleSpinBox, value);
    updatePreview();
}
// A negative angle, where the form allows one, loses its fraction toward zero too: -12.7 puts the
// slider on -12, not -13.
void QEffectMotionBlurDialog::setAngleDoubleSpinBox(double value) {
    follow(m_ui->angleHorizontalSlider, value);
    updatePreview();
}
void QEffectMotionBlurDialog::setAngleHorizontalSlider(int value) {
    follow(m_ui->angleDoubleSpinBox, value);
    updatePreview();
}
void QEffectMotionBlurDialog::setLivePreviewCheckBox(bool on) {
    if (on)
        updatePreview();
    else
        cancelPreview(true);
}
void QEffectMotionBlurDialog::updatePreview() {
    if (!m_ui->livePreviewCheckBox->isChecked())
        return;
    QEffectDialog::updatePreview(std::make_shared<EffectMotionBlur>(radius(), angle(), nullptr, nullptr, nullptr));
}

// ---- Radial blur --------------------------------------------------------------------

QEffectRadialBlurDialog::QEffectRadialBlurDialog(QWidget* parent)
    : QEffectDialog(parent), m_ui(std::make_unique<Ui_EffectRadialBlurDialog>()) {
    m_ui->setupUi(this);
    m_ui->livePreviewCheckBox->setChecked(false);
    connect(m_ui->zoomDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectRadialBlurDialog::setZoomDoubleSpinBox);
    connect(m_ui->zoomHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectRadialBlurDialog::setZoomHorizontalSlider);
    connect(m_ui->rotationDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectRadialBlurDialog::setRotationDoubleSpinBox);
    connect(m_ui->rotationHorizontalSlider, &QSlider::valueChanged, this,
            &QEffectRadialBlurDialog::setRotationHorizontalSlider);
    // The offsets have a spin box but no slider, so one connection each is enough.
    connect(m_ui->offsetXDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectRadialBlurDialog::setOffsetXDoubleSpinBox);
    connect(m_ui->offsetYDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QEffectRadialBlurDialog::setOffsetYDoubleSpinBox);
    connect(m_ui->livePreviewCheckBox, &QCheckBox::toggled, this, &QEffectRadialBlurDialog::setLivePreviewCheckBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
QEffectRadialBlurDialog::~QEffectRadialBlurDialog() = default;
float QEffectRadialBlurDialog::zoom() const { return float(m_ui->zoomDoubleSpinBox->value()); }
float QEffectRadialBlurDialog::rotation() const { return float(m_ui->rotationDoubleSpinBox->value()); }
float QEffectRadialBlurDialog::offsetX() const { return float(m_ui->offsetXDoubleSpinBox->value()); }
float QEffectRadialBlurDialog::offsetY() const { return float(m_ui->offsetYDoubleSpinBox->value()); }
void QEffectRadialBlurDialog::setZoomDoubleSpinBox(double value) {
    follow(m_ui->zoomHorizontalSlider, value);
    updatePreview();
}
void QEffectRadialBlurDialog::setZoomHorizontalSlider(int value) {
    follow(m_ui->zoomDoubleSpinBox, value);
    updatePreview();
}
void QEffectRadialBlurDialog::setRotationDoubleSpinBox(double value) {
    follow(m_ui->rotationHorizontalSlider, value);
    updatePreview();
}
void QEffectRadialBlurDialog::setRotationHorizontalSlider(int value) {
    follow(m_ui->rotationDoubleSpinBox, value);
    updatePreview();
}
// There is no partner to bring in line, and the new value is not passed on because offsetX() reads
// it from the spin box.
void QEffectRadialBlurDialog::setOffsetXDoubleSpinBox(double) { updatePreview(); }
void QEffectRadialBlurDialog::setOffsetYDoubleSpinBox(double) { updatePreview(); }
void QEffectRadialBlurDialog::setLivePreviewCheckBox(bool on) {
    if (on)
        updatePreview();
    else
        cancelPreview(true);
}
void QEffectRadialBlurDialog::updatePreview() {
    if (!m_ui->livePreviewCheckBox->isChecked())
        return;
    // The argument order matters: all four values are floats, so swapped ones would still compile.
    QEffectDialog::updatePreview(
        std::make_shared<EffectRadialBlur>(zoom(), rotation(), offsetX(), offsetY(), nullptr, nullptr, nullptr));
}
