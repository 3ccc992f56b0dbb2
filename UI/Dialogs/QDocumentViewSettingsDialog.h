#pragma once
// The modeless window that edits the open project's view settings live: the
// canvas preview resolution, the canvas and stage backgrounds, the stage
// grid, camera, lights, ambient occlusion and bloom, and how the canvas
// stage layer shows in the stage view; and three buttons that regenerate
// the canvas stage layers of panels. It keeps no values of its own: every
// control is read from the project by updateUI and written back by its slot.
// Most stage edits are undoable through the workspace's view-settings undo
// point. The background colours and the preview resolution record no step;
// the grid size records one, but the snapshot does not hold the size.
//
// One per run, made by the application object; closing only hides it.

#include <QDialog>
#include <QString>

#include <memory>

class ProjectSettings;
class QAbstractButton;
class QSlider;
class Ui_DocumentViewSettingsDialog;

namespace G3D {
class Color3;
}

class QDocumentViewSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit QDocumentViewSettingsDialog(QWidget* parent);
    ~QDocumentViewSettingsDialog() override;

    // Sets every control from the open project with its signals blocked, so
    // a refresh never writes back; without a project the controls stay.
    void updateUI();

    // The swatch style sheet of a colour: each channel times 255, truncated;
    // a channel outside 0..255 after that shows black.
    static QString swatchStyleSheet(const G3D::Color3& colour);
    // The grid slider's step for a grid size, and the size a step asks for.
    static int gridSizeStep(double size);
    static double gridSizeOfStep(int step);

public slots:
    void setCanvasPreviewResolutionDoubleSpinBox(double value);
    void setCanvasPreviewResolutionUnitTypeComboBox(int index);
    void setCanvasBackgroundColourToolButton();
    void setStageBackgroundColourToolButton();
    void setRegenerateAllStageLayersPushButton();
    void setRegenerateSelectedStageLayersPushButton();
    void setrRegenerateCurrentStageLayersPushButton();
    void setStageGridSizeDoubleSpinBox(double value);
    void setStageGridSizeHorizontalSlider(int value);
    void setStageGammaCorrectionDoubleSpinBox(double value);
    void setStageGammaCorrectionHorizontalSlider(int value);
    void setStageSensitivityDoubleSpinBox(double value);
    void setStageSensitivityHorizontalSlider(int value);
    void setStageCameraLightColorDoubleSpinBox(double value);
    void setStageCameraLightColorHorizontalSlider(int value);
    void setStageCameraLightColorToolButton();
    void setStageEnvironmentLightDoubleSpinBox(double value);
    void setStageEnvironmentLightHorizontalSlider(int value);
    void setStageAmbientOcclusionIntensityDoubleSpinBox(double value);
    void setStageAmbientOcclusionIntensityHorizontalSlider(int value);
    void setStageAmbientOcclusionRadiusDoubleSpinBox(double value);
    void setStageAmbientOcclusionRadiusHorizontalSlider(int value);
    void setStageAmbientOcclusionBiasDoubleSpinBox(double value);
    void setStageAmbientOcclusionBiasHorizontalSlider(int value);
    void setStageBloomDoubleSpinBox(double value);
    void setStageBloomHorizontalSlider(int value);
    void setStageLayerPreviewCheckBox(bool checked);
    void setStageLayerBrightnessDoubleSpinBox(double value);
    void setStageLayerBrightnessHorizontalSlider(int value);
    void setStageLayerContrastDoubleSpinBox(double value);
    void setStageLayerContrastHorizontalSlider(int value);

private:
    // The form's own maximum of the preview size, in either unit.
    static constexpr double kPreviewFormMaximum = 10000.0;
    // Holds the preview size field to what the canvas road can make for the
    // project's panel size in the unit.
    void limitPreviewSize(int unit);
    void connectControls();
    // The spin box side of a slider pair: mirror the slider (signals
    // blocked), then, with a workspace, record the undo point and write the
    // value when a project is open, and redraw the views either way.
    void writeStageValue(QSlider* slider, int sliderValue, const char* undoLabel,
                         void (ProjectSettings::*setter)(float), float value);
    // Runs the colour dialog on initial; true with chosen set when accepted.
    bool chooseColour(const G3D::Color3& initial, G3D::Color3& chosen, QAbstractButton* swatch);

    std::unique_ptr<Ui_DocumentViewSettingsDialog> m_ui;
};
