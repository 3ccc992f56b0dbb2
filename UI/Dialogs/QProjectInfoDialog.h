#pragma once
// The read-only statistics of the open project: panel, shot and scene
// counts, the default panel resolution and the running time in both timing
// modes. Computed once when the dialog is made; reading them changes
// nothing in the project.

#include <QDialog>
#include <QString>

#include <memory>

class Project;
class Ui_ProjectInfoDialog;

class QProjectInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit QProjectInfoDialog(QWidget* parent);
    ~QProjectInfoDialog() override;

    // frames " frames /\n" minutes " min " seconds " sec "; with no frame
    // rate only the frame count, since no time can be computed.
    static QString durationText(long long frames, int framesPerSecond);
    // Distinct (episode, scene, shot) and (episode, scene) among the panel
    // names read with the project's naming scheme.
    static void countShotsAndScenes(const Project& project, int& shots, int& scenes);
    // The running time in frames of every panel at its own custom duration.
    static long long customFrames(const Project& project);

public slots:
    void setHelpRequested();

private:
    std::unique_ptr<Ui_ProjectInfoDialog> m_ui;
};
