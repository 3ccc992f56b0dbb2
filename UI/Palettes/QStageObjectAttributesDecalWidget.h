#pragma once
// The object attributes page of a decal entry: its material, given through
// an undoable command, and the crop of its textures in UV space, written
// straight into the decal without undo.

#include <QWidget>

#include <memory>

class StageEntryDecal;
class Ui_StageObjectAttributesDecalWidget;

class QStageObjectAttributesDecalWidget : public QWidget {
    Q_OBJECT
public:
    explicit QStageObjectAttributesDecalWidget(QWidget* parent);
    ~QStageObjectAttributesDecalWidget() override;

    virtual void initTooltips();
    // Fills the page from the decal with signals blocked; nothing while the
    // page's own notification runs.
    void updateUI(std::shared_ptr<StageEntryDecal> decal);

public slots:
    void setMaterialComboBox(int index);
    void setUvOffsetStartXDoubleSpinBox(double value);
    void setUvOffsetStartYDoubleSpinBox(double value);
    void setUvOffsetEndXDoubleSpinBox(double value);
    void setUvOffsetEndYDoubleSpinBox(double value);

private:
    // One component (0 x, 1 y) of the start or the end offset.
    void setUvOffset(bool end, int component, double value);

    std::unique_ptr<Ui_StageObjectAttributesDecalWidget> m_ui;
    bool m_updating = false;
};
