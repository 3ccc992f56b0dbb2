#pragma once
// The object attributes page of an orthographic camera: camera light,
// display scale, view width and clip planes, written straight into the
// camera after a capture undo point. A view width that is not positive is
// refused: it gives no projection.

#include <QWidget>

#include <memory>

class StageEntryCamera;
class Ui_StageObjectAttributesCameraOrthographicWidget;

class QStageObjectAttributesCameraOrthographicWidget : public QWidget {
    Q_OBJECT
public:
    explicit QStageObjectAttributesCameraOrthographicWidget(QWidget* parent);
    ~QStageObjectAttributesCameraOrthographicWidget() override;

    virtual void initTooltips();
    // Sets every field from the camera with its signals blocked; nothing
    // while the page's own notification runs.
    void updateUI(std::shared_ptr<StageEntryCamera> camera);

public slots:
    void setDisplayScaleDoubleSpinBox(double value);
    void setCameraOrthoViewWidthDoubleSpinBox(double value);
    void setCameraLightOrthoCheckBox(bool);
    void setCameraOrthoNearClipDoubleSpinBox(double value);
    void setCameraOrthoFarClipDoubleSpinBox(double value);

private:
    void setValue(float StageEntryCamera::*field, double value, const char* editType);

    std::unique_ptr<Ui_StageObjectAttributesCameraOrthographicWidget> m_ui;
    bool m_updating = false;
};
