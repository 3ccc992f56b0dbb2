#pragma once
// The five effect dialogs. Each shows its values as a slider and a spin box
// kept in step on one scale (a spin box value moves the slider to its
// integer part), has a "Live Preview" box that starts unticked, and builds a
// fresh effect from all its values for each preview. The opener reads the
// values (from the spin boxes) once the dialog is accepted and runs the
// matching command.

#include "UI/Dialogs/QEffectDialog.h"

#include <memory>

class Ui_EffectBrightnessContrastDialog;
class Ui_EffectHueSaturationDialog;
class Ui_EffectGaussianBlurDialog;
class Ui_EffectMotionBlurDialog;
class Ui_EffectRadialBlurDialog;

class QEffectBrightnessContrastDialog : public QEffectDialog {
    Q_OBJECT
public:
    explicit QEffectBrightnessContrastDialog(QWidget* parent);
    ~QEffectBrightnessContrastDialog() override;
    float brightness() const;
    float contrast() const;

public slots:
    void setBrightnessDoubleSpinBox(double value);
    void setBrightnessHorizontalSlider(int value);
    void setContrastDoubleSpinBox(double value);
    void setContrastHorizontalSlider(int value);
    void setLivePreviewCheckBox(bool on);

private:
    void updatePreview();
    std::unique_ptr<Ui_EffectBrightnessContrastDialog> m_ui;
};

class QEffectHueSaturationDialog : public QEffectDialog {
    Q_OBJECT
public:
    explicit QEffectHueSaturationDialog(QWidget* parent);
    ~QEffectHueSaturationDialog() override;
    float hue() const;
    float saturation() const;
    float lightness() const;

public slots:
    void setHueDoubleSpinBox(double value);
    void setHueHorizontalSlider(int value);
    void setSaturationDoubleSpinBox(double value);
    void setSaturationHorizontalSlider(int value);
    void setLightnessDoubleSpinBox(double value);
    void setLightnessHorizontalSlider(int value);
    void setLivePreviewCheckBox(bool on);

private:
    void updatePreview();
    std::unique_ptr<Ui_EffectHueSaturationDialog> m_ui;
};

class QEffectGaussianBlurDialog : public QEffectDialog {
    Q_OBJECT
public:
    explicit QEffectGaussianBlurDialog(QWidget* parent);
    ~QEffectGaussianBlurDialog() override;
    float radius() const;

public slots:
    void setRadiusDoubleSpinBox(double value);
    void setRadiusHorizontalSlider(int value);
    void setLivePreviewCheckBox(bool on);

private:
    void updatePreview();
    std::unique_ptr<Ui_EffectGaussianBlurDialog> m_ui;
};

class QEffectMotionBlurDialog : public QEffectDialog {
    Q_OBJECT
public:
    explicit QEffectMotionBlurDialog(QWidget* parent);
    ~QEffectMotionBlurDialog() override;
    float radius() const;
    float angle() const;

public slots:
    void setRadiusDoubleSpinBox(double value);
    void setRadiusHorizontalSlider(int value);
    void setAngleDoubleSpinBox(double value);
    void setAngleHorizontalSlider(int value);
    void setLivePreviewCheckBox(bool on);

private:
    void updatePreview();
    std::unique_ptr<Ui_EffectMotionBlurDialog> m_ui;
};

class QEffectRadialBlurDialog : public QEffectDialog {
    Q_OBJECT
public:
    explicit QEffectRadialBlurDialog(QWidget* parent);
    ~QEffectRadialBlurDialog() override;
    float zoom() const;
    float rotation() const;
    float offsetX() const;
    float offsetY() const;

public slots:
    void setZoomDoubleSpinBox(double value);
    void setZoomHorizontalSlider(int value);
    void setRotationDoubleSpinBox(double value);
    void setRotationHorizontalSlider(int value);
    void setOffsetXDoubleSpinBox(double value);
    void setOffsetYDoubleSpinBox(double value);
    void setLivePreviewCheckBox(bool on);

private:
    void updatePreview();
    std::unique_ptr<Ui_EffectRadialBlurDialog> m_ui;
};
