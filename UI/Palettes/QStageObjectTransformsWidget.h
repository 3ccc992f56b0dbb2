#pragma once
// The transform section of the object attributes palette: position,
// rotation order, rotation (shown in degrees, kept in radians) and scale of
// the selected stage entry, and a foldable section of its pivots and their
// translations. Every edit records a transform undo point first, then writes
// straight into the entry; the views, the manipulator and the entry's
// children follow at once. Keeps no copy of the model: the palette refreshes
// it with the entry it shows.

#include <QWidget>

#include <memory>
#include <string>

namespace G3D {
class Vector3;
}
class StageEntry;
class Ui_StageObjectTransformsWidget;

class QStageObjectTransformsWidget : public QWidget {
    Q_OBJECT
public:
    explicit QStageObjectTransformsWidget(QWidget* parent);
    ~QStageObjectTransformsWidget() override;

    // Rotation as the fields show it and as the entry keeps it.
    static float degreesFromRadians(float radians);
    static float radiansFromDegrees(double degrees);

    void updateUI(std::shared_ptr<StageEntry> entry);
    bool showPivotsSettings() const { return m_showPivotsSettings; }
    void setShowPivotsSettings(bool show) { m_showPivotsSettings = show; }
    // After an edit: the manipulator, the children's frames and the stage
    // notification. With keepFields the fields are left as the user typed.
    void updateWorkspaceUI(std::shared_ptr<StageEntry>& entry, bool keepFields);
    virtual void initTooltips();

public slots:
    void setPositionXDoubleSpinBox(double v) { setField(Field::Position, 0, v, "positionX"); }
    void setPositionYDoubleSpinBox(double v) { setField(Field::Position, 1, v, "positionY"); }
    void setPositionZDoubleSpinBox(double v) { setField(Field::Position, 2, v, "positionZ"); }
    void setPositionResetToolButton() { resetField(Field::Position, "positionReset"); }
    void setRotationOrderComboBox(int index);
    void setRotationXDoubleSpinBox(double v) { setField(Field::Rotation, 0, v, "RotationX"); }
    void setRotationYDoubleSpinBox(double v) { setField(Field::Rotation, 1, v, "RotationY"); }
    void setRotationZDoubleSpinBox(double v) { setField(Field::Rotation, 2, v, "RotationZ"); }
    void setRotationResetToolButton() { resetField(Field::Rotation, "rotationReset"); }
    void setScaleXDoubleSpinBox(double v) { setField(Field::Scale, 0, v, "ScaleX"); }
    void setScaleYDoubleSpinBox(double v) { setField(Field::Scale, 1, v, "ScaleY"); }
    void setScaleZDoubleSpinBox(double v) { setField(Field::Scale, 2, v, "ScaleZ"); }
    void setScaleResetToolButton() { resetField(Field::Scale, "scaleReset"); }
    void setPivotsVisibilityToolButton();
    void setRotatePivotXDoubleSpinBox(double v) { setField(Field::RotatePivot, 0, v, "rotatePivotX"); }
    void setRotatePivotYDoubleSpinBox(double v) { setField(Field::RotatePivot, 1, v, "rotatePivotY"); }
    void setRotatePivotZDoubleSpinBox(double v) { setField(Field::RotatePivot, 2, v, "rotatePivotZ"); }
    void setRotatePivotResetToolButton() { resetField(Field::RotatePivot, "rotatePivotReset"); }
    void setScalePivotXDoubleSpinBox(double v) { setField(Field::ScalePivot, 0, v, "scalePivotX"); }
    void setScalePivotYDoubleSpinBox(double v) { setField(Field::ScalePivot, 1, v, "scalePivotY"); }
    void setScalePivotZDoubleSpinBox(double v) { setField(Field::ScalePivot, 2, v, "scalePivotZ"); }
    void setScalePivotResetToolButton() { resetField(Field::ScalePivot, "scalePivotReset"); }
    void setRotatePivotTranslateXDoubleSpinBox(double v)
    {
        setField(Field::RotatePivotTranslate, 0, v, "rotatePivotTranslateX");
    }
    void setRotatePivotTranslateYDoubleSpinBox(double v)
    {
        setField(Field::RotatePivotTranslate, 1, v, "rotatePivotTranslateY");
    }
    void setRotatePivotTranslateZDoubleSpinBox(double v)
    {
        setField(Field::RotatePivotTranslate, 2, v, "rotatePivotTranslateZ");
    }
    void setRotatePivotTranslateResetToolButton()
    {
        resetField(Field::RotatePivotTranslate, "rotatePivotTranslateReset");
    }
    void setScalePivotTranslateXDoubleSpinBox(double v)
    {
        setField(Field::ScalePivotTranslate, 0, v, "scalePivotTranslateX");
    }
    void setScalePivotTranslateYDoubleSpinBox(double v)
    {
        setField(Field::ScalePivotTranslate, 1, v, "scalePivotTranslateY");
    }
    void setScalePivotTranslateZDoubleSpinBox(double v)
    {
        setField(Field::ScalePivotTranslate, 2, v, "scalePivotTranslateZ");
    }
    void setScalePivotTranslateResetToolButton()
    {
        resetField(Field::ScalePivotTranslate, "scalePivotTranslateReset");
    }

private:
    enum class Field { Position, Rotation, Scale, RotatePivot, ScalePivot, RotatePivotTranslate, ScalePivotTranslate };
    static G3D::Vector3 read(const StageEntry& entry, Field field);
    static void write(StageEntry& entry, Field field, const G3D::Vector3& value);
    void setField(Field field, int axis, double value, const char* editType);
    void resetField(Field field, const char* editType);

    std::unique_ptr<Ui_StageObjectTransformsWidget> m_ui;
    bool m_showPivotsSettings = false;
    // Set only while a field's own edit sends the stage notification, so that
    // the refresh it causes leaves the field the user is typing in alone.
    bool m_updating = false;
};
