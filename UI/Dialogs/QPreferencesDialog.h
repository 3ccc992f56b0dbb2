#pragma once
// The application preferences dialog: six tabs over ApplicationPreferences
// and its canvas and stage records, with the keyboard shortcut editor on
// its own tab. It never writes the model while open: updateUI copies the
// model into the controls and setResults copies them back, which only the
// caller runs, after OK.

#include "Base/Color3.h"

#include <QDialog>

#include <memory>

class ApplicationPreferences;
class QPushButton;
class QShortcutEditorWidget;
class Ui_PreferencesDialog;

class QPreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit QPreferencesDialog(QWidget* parent = nullptr);
    ~QPreferencesDialog() override;

    // Rebuilds the shortcut editor and sets every control, signals blocked.
    void updateUI(const ApplicationPreferences& preferences);
    // Stores the pending shortcuts, then every control into the record.
    void setResults(ApplicationPreferences& preferences);

    QShortcutEditorWidget* shortcutEditor() const { return m_shortcutEditor; }

    // Status codes of the tablet event source the dialog shows.
    static int tabletStatusCode(int tabletDriverSupport);

public slots:
    void setTabletActiveDisplay(int code);
    void setCanvasExteriorColourToolButton();
    void setCanvasExteriorOpacityDoubleSpinBox(double value);
    void setCanvasExteriorOpacityHorizontalSlider(int value);
    void setCanvasToolHandleScaleDoubleSpinBox(double value);
    void setCanvasToolHandleScaleHorizontalSlider(int value);
    void setStageExteriorColourToolButton();
    void setStageExteriorOpacityDoubleSpinBox(double value);
    void setStageExteriorOpacityHorizontalSlider(int value);
    void setDevelopmentFeaturesComboBox(int row);
    void setDebugTextOuputComboBox(int row);
    void setResetAllSettingsPushButton();
    void setHelpRequested();

private:
    std::unique_ptr<Ui_PreferencesDialog> m_ui;
    G3D::Color3 m_canvasExteriorColour;
    G3D::Color3 m_stageExteriorColour;
    QShortcutEditorWidget* m_shortcutEditor = nullptr;
    QPushButton* m_resetButton = nullptr;
};
