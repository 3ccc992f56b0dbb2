#pragma once
// The modal dialog that edits how the canvas draws onion skins: for the
// previous and the next panels, the compositing mode, the starting opacity,
// the opacity reduction and the colourisation colour with its amount. The
// caller loads the canvas preferences with setValues and writes them back
// with updatePrefs only after OK. How many panels and which layers are
// skinned belong to the onion skin quick menu and are left alone here.

#include "Base/Color3.h"

#include <QDialog>

#include <memory>

class CanvasOnionskinPreferences;
class CanvasPreferences;
class QAbstractButton;
class QDoubleSpinBox;
class QSlider;
class Ui_OnionSkinSettingsDialog;

class QOnionSkinSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit QOnionSkinSettingsDialog(QWidget* parent = nullptr);
    ~QOnionSkinSettingsDialog() override;

    void setValues(const CanvasPreferences& record);
    void updatePrefs(CanvasPreferences& record) const;

public slots:
    void setPrevSkinningOpacityStartingHorizontalSlider(int value);
    void setPrevSkinningOpacityStartingDoubleSpinBox(double value);
    void setPrevSkinningOpacityReductionHorizontalSlider(int value);
    void setPrevSkinningOpacityReductionDoubleSpinBox(double value);
    void setPrevSkinningColorizationAmountHorizontalSlider(int value);
    void setPrevSkinningColorizationAmountDoubleSpinBox(double value);
    void setNextSkinningOpacityStartingHorizontalSlider(int value);
    void setNextSkinningOpacityStartingDoubleSpinBox(double value);
    void setNextSkinningOpacityReductionHorizontalSlider(int value);
    void setNextSkinningOpacityReductionDoubleSpinBox(double value);
    void setNextSkinningColorizationAmountHorizontalSlider(int value);
    void setNextSkinningColorizationAmountDoubleSpinBox(double value);
    void setPrevColorToolButton();
    void setNextColorToolButton();
    void setButtonBox(QAbstractButton* button);

private:
    // The controls of one side, previous or next.
    struct Side {
        class QComboBox* mode = nullptr;
        QSlider* sliders[3] = {};
        QDoubleSpinBox* spinBoxes[3] = {};
        QAbstractButton* swatch = nullptr;
    };
    void loadSide(const CanvasOnionskinPreferences& record, const Side& side, G3D::Color3& colour);
    void storeSide(CanvasOnionskinPreferences& record, const Side& side, const G3D::Color3& colour) const;

    std::unique_ptr<Ui_OnionSkinSettingsDialog> m_ui;
    Side m_prev;
    Side m_next;
    G3D::Color3 m_prevColor;
    G3D::Color3 m_nextColor;
};
