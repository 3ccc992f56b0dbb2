#pragma once
// The "Colour Picker" palette: edits the canvas tool colour with one of
// three HSV pickers and one set of RGB channel sliders (percentages, 8-bit
// values or two-digit hexadecimal values). Every edit writes the tool colour
// at once and raises the current-colour notification; every refresh reads
// the tool colour back, so a colour chosen elsewhere shows here too.
//
// Re-entry is avoided by blocking the signals of every control and picker a
// refresh or an edit writes back into. GUI thread only.

#include "UI/Palettes/QPaletteWidget.h"

#include "Base/Vector3.h"

#include <memory>

class QColorCubePickerWidget;
class QColorDiscPickerWidget;
class QColorWheelPickerWidget;
class QDoubleSpinBox;
class QLineEdit;
class QSlider;
class QSpinBox;

class Ui_ColorPickerPaletteWidget;

// The form (Ui_ColorPickerPaletteWidget) is private to the library; its widgets are found by
// their object names (findChild), as the openers read them.
class QColorPickerPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    // Rows of pickerComboBox.
    enum PickerType : int { PickerHidden = 0, PickerDisc = 1, PickerWheel = 2, PickerBox = 3 };
    // Rows of sliderComboBox.
    enum SliderType : int { SlidersHidden = 0, SlidersPercentage = 1, Sliders8Bit = 2, SlidersHex = 3 };

    explicit QColorPickerPaletteWidget(QWidget* parent = nullptr);
    ~QColorPickerPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Colour Picker"); }
    QString paletteInfo() const override;
    QSize minSize() const override;
    QSize maxSize() const override;
    QSize defaultSize() const override { return minSize(); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }

    void updateUI_projectChanged() override {}
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override {}
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override {}
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override { updateUI(); }
    void updateUI() override;

    // Keeps this palette's stored types.
    void resetUISettings(const std::string&) override {}
    void loadUISettings(const std::string& ui) override;
    void saveUISettings(const std::string& ui) override;
    void initTooltips() override;

    int pickerType() const { return m_pickerType; }
    int sliderType() const { return m_sliderType; }
    QColorDiscPickerWidget* discPicker() const { return m_discPicker; }
    QColorWheelPickerWidget* wheelPicker() const { return m_wheelPicker; }
    QColorCubePickerWidget* cubePicker() const { return m_cubePicker; }

    // The number a hexadecimal field holds: leading blanks skipped, an
    // optional '+', then digits of either case up to the first other
    // character; 0 when there are none.
    static unsigned hexFieldValue(const QString& text);
    // Upper-case hexadecimal without leading zeros.
    static QString hexText(int value);

public slots:
    void setPickerComboBox(int index);
    void setSliderComboBox(int index);
    void setColorPickerWidget(const G3D::Vector3& hsv);
    void setHueCubePickerWidget(const G3D::Vector3& hsv);
    void setRgbSliderRedDoubleSpinBox(double value);
    void setRgbSliderGreenDoubleSpinBox(double value);
    void setRgbSliderBlueDoubleSpinBox(double value);
    void setRgbSliderRedHorizontalSlider(int value);
    void setRgbSliderGreenHorizontalSlider(int value);
    void setRgbSliderBlueHorizontalSlider(int value);
    void setRgb8bitSliderRedSpinBox(int value);
    void setRgb8bitSliderGreenSpinBox(int value);
    void setRgb8bitSliderBlueSpinBox(int value);
    void setRgb8bitSliderRedHorizontalSlider(int value);
    void setRgb8bitSliderGreenHorizontalSlider(int value);
    void setRgb8bitSliderBlueHorizontalSlider(int value);
    void setRgbHexSliderRedHorizontalSlider(int value);
    void setRgbHexSliderGreenHorizontalSlider(int value);
    void setRgbHexSliderBlueHorizontalSlider(int value);
    void setRgbHexSliderRedLineEdit(const QString& text);
    void setRgbHexSliderGreenLineEdit(const QString& text);
    void setRgbHexSliderBlueLineEdit(const QString& text);

private:
    std::unique_ptr<Ui_ColorPickerPaletteWidget> m_ui;
    // One channel's controls in each slider set, red 0, green 1, blue 2.
    struct Channel {
        QSlider* percentSlider;
        QDoubleSpinBox* percentSpinBox;
        QSlider* bit8Slider;
        QSpinBox* bit8SpinBox;
        QSlider* hexSlider;
        QLineEdit* hexLineEdit;
    };
    Channel channel(int index) const;

    // Replaces one channel of the stored RGB colour.
    void storeChannel(int index, float value);
    void notifyColorChanged();

    void percentSpinBoxChanged(int index, double value);
    void bit8SpinBoxChanged(int index, int value);
    void bit8SliderChanged(int index, int value);
    void hexSliderChanged(int index, int value);
    void hexLineEditChanged(int index);

    bool m_parentRefresh = true;
    int m_pickerType = PickerDisc;
    int m_sliderType = SlidersHidden;
    QColorDiscPickerWidget* m_discPicker = nullptr;
    QColorWheelPickerWidget* m_wheelPicker = nullptr;
    QColorCubePickerWidget* m_cubePicker = nullptr;
};
