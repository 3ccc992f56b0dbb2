#pragma once
// The object attributes page of a light: display size, active, type,
// square, intensity, colour, cone, penumbra, attenuation and shadow. Every
// change goes straight into the light after a capture undo point (a run of
// edits in one field is one step), then rebuilds the engine light or the
// panel's stage elements; an unchanged value does nothing at all.

#include <QWidget>

#include <memory>

class QWorkspaceWidget;
class StageEntryLight;
class Ui_StageObjectAttributesLightWidget;

class QStageObjectAttributesLightWidget : public QWidget {
    Q_OBJECT
public:
    // Shadow map sizes of the resolution entries: 128 x 2^entry.
    static constexpr int kShadowResolutionCount = 6;
    static int shadowResolution(int entry) { return 128 << entry; }

    explicit QStageObjectAttributesLightWidget(QWidget* parent);
    ~QStageObjectAttributesLightWidget() override;

    virtual void initTooltips();
    // Sets every control from the light with its signals blocked; nothing
    // while the page's own notification runs.
    void updateUI(std::shared_ptr<StageEntryLight> light);

public slots:
    void setLightDisplaySizeDoubleSpinBox(double value);
    void setLightActiveCheckBox(bool value);
    void setLightTypeComboBox(int index);
    void setLightSquareCheckBox(bool value);
    void setLightIntensityDoubleSpinBox(double value);
    void setLightColorToolButton();
    void setLightAngleDoubleSpinBox(double degrees);
    void setLightPrenumbraDoubleSpinBox(double percent);
    void setLightAttenuationXDoubleSpinBox(double value);
    void setLightAttenuationYDoubleSpinBox(double value);
    void setLightAttenuationZDoubleSpinBox(double value);
    void setLightShadowCheckBox(bool value);
    void setLightShadowResolutionComboBox(int index);
    void setLightNearClipDoubleSpinBox(double value);
    void setLightFarClipDoubleSpinBox(double value);

private:
    // How a change reaches the engine.
    enum class Rebuild { None, Light, StageElements };
    // The common road of the number and flag fields: compare, point, write,
    // rebuild, notify (with the refresh guard when guarded).
    void editNumber(float StageEntryLight::*field, double value, const char* editType, Rebuild rebuild);
    void editFlag(bool StageEntryLight::*field, bool value, const char* editType, Rebuild rebuild);
    void setAttenuation(int axis, double value, const char* editType);
    void finish(QWorkspaceWidget* widget, StageEntryLight& light, Rebuild rebuild, bool guarded);

    std::unique_ptr<Ui_StageObjectAttributesLightWidget> m_ui;
    bool m_updating = false;
};
