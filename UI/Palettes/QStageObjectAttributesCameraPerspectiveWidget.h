#pragma once
// The object attributes page of a perspective camera: look-at point, camera
// light, display scale, lens (focal length or angle of view), film aperture,
// aspect ratio and clip planes. Every change goes straight into the camera
// after a capture undo point, so a run of edits in one field is one step.
// Values that give no projection (a zero or negative angle, aperture or
// aspect ratio, an angle of 180 degrees or more) are refused.

#include <QWidget>

#include <memory>

class StageEntryCamera;
class Ui_StageObjectAttributesCameraPerspectiveWidget;

class QStageObjectAttributesCameraPerspectiveWidget : public QWidget {
    Q_OBJECT
public:
    explicit QStageObjectAttributesCameraPerspectiveWidget(QWidget* parent);
    ~QStageObjectAttributesCameraPerspectiveWidget() override;

    virtual void initTooltips();
    // Sets every field from the camera with its signals blocked; nothing
    // while the page's own notification runs.
    void updateUI(std::shared_ptr<StageEntryCamera> camera);

public slots:
    void setCameraLookAtPointXDoubleSpinBox(double value);
    void setCameraLookAtPointYDoubleSpinBox(double value);
    void setCameraLookAtPointZDoubleSpinBox(double value);
    void setDisplayScaleDoubleSpinBox(double value);
    void setCameraAngleOfViewDoubleSpinBox(double degrees);
    void setCameraFocalLengthDoubleSpinBox(double value);
    void setCameraApertureInchXDoubleSpinBox(double inches);
    void setCameraApertureInchYDoubleSpinBox(double inches);
    void setCameraAspectRatioDoubleSpinBox(double value);
    void setCameraLightCheckBox(bool);
    void setCameraNearClipDoubleSpinBox(double value);
    void setCameraFarClipDoubleSpinBox(double value);

private:
    void setLookAt(int axis, double value, const char* editType);
    void setAperture(int axis, double inches, const char* editType);
    void setClip(float StageEntryCamera::*field, double value, const char* editType);

    std::unique_ptr<Ui_StageObjectAttributesCameraPerspectiveWidget> m_ui;
    bool m_updating = false;
};
