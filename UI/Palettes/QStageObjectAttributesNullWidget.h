#pragma once
// The object attributes page of a null: its display size and its type
// (group or locator), each change taken into a capture undo point first so
// that a run of edits in one field is one step. An unchanged value does
// nothing at all.

#include <QWidget>

#include <memory>

class StageEntryNull;
class Ui_StageObjectAttributesNullWidget;

class QStageObjectAttributesNullWidget : public QWidget {
    Q_OBJECT
public:
    explicit QStageObjectAttributesNullWidget(QWidget* parent);
    ~QStageObjectAttributesNullWidget() override;

    virtual void initTooltips();
    // Sets both fields from the null with signals blocked; nothing while the
    // page's own notification runs.
    void updateUI(std::shared_ptr<StageEntryNull> null);

public slots:
    void setNullDisplaySizeDoubleSpinBox(double value);
    void setNullTypeComboBox(int index);

private:
    std::unique_ptr<Ui_StageObjectAttributesNullWidget> m_ui;
    bool m_updating = false;
};
