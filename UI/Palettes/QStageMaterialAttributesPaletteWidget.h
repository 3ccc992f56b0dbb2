#pragma once
// The "Stage Material Attributes" palette: shows the selected stage
// material of the current panel and edits its label, amounts, diffuse
// colour and the library and file name of its three maps, each edit applied
// at once and recorded as a material value undo point; Get and Assign pick
// up and hand out materials as the materials palette does. It keeps no
// model state: every refresh reads the material again.

#include "UI/Palettes/QPaletteWidget.h"

#include <memory>
#include <string>

class QComboBox;
class QLineEdit;
class StageMaterial;
class Ui_StageMaterialAttributesPaletteWidget;

class QStageMaterialAttributesPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QStageMaterialAttributesPaletteWidget(QWidget* parent);
    ~QStageMaterialAttributesPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Stage Material Attributes"); }
    QString paletteNameShort() const override { return QStringLiteral("Stage Mat Attr"); }
    QString paletteNameTiny() const override { return QStringLiteral("St Mat Attr"); }
    QString paletteInfo() const override {
        return QStringLiteral("Adjust the attribute properties of the currently selected Stage Material.");
    }
    // 220 x 355 while the current panel's stage has its selected material,
    // 220 x 80 otherwise.
    QSize minSize() const override;
    QSize maxSize() const override { return QSize(500, minSize().height()); }
    QSize defaultSize() const override { return QSize(220, minSize().height()); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }

    void updateUI_projectChanged() override { updateUI_panelChanged(); }
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override { updateUI(); }
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override { updateUI(); }
    void updateUI_stageSelectionChanged() override { updateUI(); }
    void updateUI_toolsChanged() override {}
    void updateUI() override;
    void initTooltips() override;

    // "Absolute Path" (""), separator, "Primitive" ("primitive"), separator,
    // "Local" ("local"), then the project's libraries by uuid; the row of
    // library is current, "Absolute Path" when no row has it.
    static void fillSourceComboBox(QComboBox* combo, const std::string& library);

public slots:
    void setLabelLineEdit();
    void setDiffuseAmountDoubleSpinBox(double value);
    void setDiffuseColorToolButton();
    void setDiffuseSourceComboBox(int index);
    void setDiffusePathLineEdit();
    void setSpecularAmountDoubleSpinBox(double value);
    void setSpecularRoughnessDoubleSpinBox(double value);
    void setSpecularSharpnessDoubleSpinBox(double value);
    void setSpecularSourceComboBox(int index);
    void setSpecularPathLineEdit();
    void setReflectAmountDoubleSpinBox(double value);
    void setNormalSourceComboBox(int index);
    void setNormalPathLineEdit();
    void setNormalAmountDoubleSpinBox(double value);
    void setAssignToolButton();
    void setGetToolButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class MapKind { Diffuse, Specular, Normal };
    void setAmount(const char* editType, void (StageMaterial::*setter)(float), double value);
    void setMapSource(MapKind map);
    void setMapPath(MapKind map);
    void showMaterial(const StageMaterial& material);

    std::unique_ptr<Ui_StageMaterialAttributesPaletteWidget> m_ui;
    // Set by the amount slots around their own notification, so that a spin
    // box being typed in is not rewritten by the refresh it causes.
    bool m_editGuard = false;
};
