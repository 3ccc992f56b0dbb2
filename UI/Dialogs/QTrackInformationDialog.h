#pragma once
// Shows and edits an audio track's label, enabled (unmuted) and locked
// states. The dialog only shows values; editTrack runs it for a track and
// turns what changed into one undo step "Edit Track Information".

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QWorkspaceWidget;
class Track;
class Ui_TrackInformationDialog;

class QTrackInformationDialog : public QDialog {
    Q_OBJECT
public:
    explicit QTrackInformationDialog(QWidget* parent = nullptr);
    ~QTrackInformationDialog() override;

    // The track's values into the form; a null track changes nothing.
    void updateUI(const std::shared_ptr<Track>& track);

    QLineEdit* labelLineEdit() const;
    QCheckBox* enableCheckBox() const;
    QCheckBox* lockedCheckBox() const;

    // Runs the dialog on the workspace window for the track; when accepted
    // with changes, renames, enables and locks it as one step. True when a
    // step was made.
    static bool editTrack(QWorkspaceWidget& workspace, const std::shared_ptr<Track>& track);

private:
    std::unique_ptr<Ui_TrackInformationDialog> m_ui;
};
