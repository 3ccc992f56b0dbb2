#pragma once
// The dialog that makes one stage object follow another across the
// selected panels: the object and the target are picked from the objects
// common to every selected panel, and the mode says whether the object
// turns towards the target, moves with it, or both. trackObject asks and
// runs QTrackObjectProgressBarThread; there is no undo.

#include <QDialog>

#include <deque>
#include <memory>

class Panel;
class QAbstractButton;
class QWorkspaceWidget;
class Ui_StageObjectTrackDialog;

class QStageObjectTrackDialog : public QDialog {
    Q_OBJECT
public:
    explicit QStageObjectTrackDialog(QWidget* parent);
    ~QStageObjectTrackDialog() override;

    // With confirm, asks first; then runs the job under a progress sheet
    // and shows its errors. Called by the opener after OK.
    void trackObject(QWorkspaceWidget* workspace, bool confirm);

    const std::deque<std::shared_ptr<Panel>>& selectedPanels() const { return m_selectedPanels; }

public slots:
    void setModeCheckBox(bool checked);
    void setObjectComboBox(int index);
    void setButtonBox(QAbstractButton* button);

private:
    std::unique_ptr<Ui_StageObjectTrackDialog> m_ui;
    // In project order, stages loaded; copied into the job.
    std::deque<std::shared_ptr<Panel>> m_selectedPanels;
};
