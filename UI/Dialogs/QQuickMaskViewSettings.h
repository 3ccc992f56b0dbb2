#pragma once
// The modal dialog that edits how the canvas shows the quick mask: the
// overlay's colour and opacity, and whether it marks the selected or the
// masked area. It keeps the three values as working members that its slots
// update at once; the caller writes them into the canvas preferences with
// updatePrefs only after OK.

#include "Base/Color3.h"

#include <QDialog>

#include <memory>

class CanvasPreferences;
class Ui_quickMaskViewSettingsDialog;

class QQuickMaskViewSettings : public QDialog {
    Q_OBJECT
public:
    explicit QQuickMaskViewSettings(QWidget* parent);
    ~QQuickMaskViewSettings() override;

    void setValues(const CanvasPreferences& record);
    void updateUI();
    void updatePrefs(CanvasPreferences& record) const;

public slots:
    void setToolButton();
    void setComboBox(int row);
    void setDoubleSpinBox(double value);

private:
    std::unique_ptr<Ui_quickMaskViewSettingsDialog> m_ui;
    G3D::Color3 m_colour;
    float m_opacity = 0.0f;
    bool m_showAsMask = false;
};
