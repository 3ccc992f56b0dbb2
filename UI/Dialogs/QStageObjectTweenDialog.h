#pragma once
// The dialog that in-betweens one stage object across the selected panels:
// the object's state in the first and the last selected panel are the keys,
// and the boxes say what is blended (translation, rotation by quaternion or
// by Euler angles, scale, and for cameras the look-at point, its distance
// and the lens). tweenObject asks and runs QTweenObjectProgressBarThread;
// there is no undo.

#include <QDialog>

#include <deque>
#include <memory>

class Panel;
class QAbstractButton;
class QWorkspaceWidget;
class Ui_StageObjectTweenDialog;

class QStageObjectTweenDialog : public QDialog {
    Q_OBJECT
public:
    explicit QStageObjectTweenDialog(QWidget* parent);
    ~QStageObjectTweenDialog() override;

    // With confirm, asks first; then runs the job under a progress sheet
    // and shows its errors. Called by the opener after OK.
    void tweenObject(QWorkspaceWidget* workspace, bool confirm);

    const std::deque<std::shared_ptr<Panel>>& selectedPanels() const { return m_selectedPanels; }

public slots:
    void setObjectComboBox(int index);
    void setRotationModeComboBox(int index);
    void setRotateCheckBox(bool checked);
    void setButtonBox(QAbstractButton* button);

private:
    std::unique_ptr<Ui_StageObjectTweenDialog> m_ui;
    // In project order, stages loaded; copied into the job.
    std::deque<std::shared_ptr<Panel>> m_selectedPanels;
};
