#pragma once
// Edits the stage defaults of one project: a unit scale preset, the
// project's stage grid size and ambient occlusion radius, and the camera,
// light and locator values new stage objects take; exports them to and
// imports them from project defaults files. The controls are filled from
// and written to the project's own records; the dialog keeps no copy.

#include <QDialog>

#include <memory>

class Project;
class ProjectDefaults;

class Ui_ProjectDefaultsDialog;

// The form (Ui_ProjectDefaultsDialog) is private to the library; its widgets are found by
// their object names (findChild), as the openers read them.
class QProjectDefaultsDialog : public QDialog {
    Q_OBJECT
public:
    // Rows of presetComboBox.
    enum Preset : int { PresetMillimeter = 0, PresetCentimeter = 1, PresetMeter = 2 };

    // The project must outlive the dialog.
    QProjectDefaultsDialog(QWidget* parent, Project* project);
    ~QProjectDefaultsDialog() override;

    void updateUI();
    // The controls into the record and, while the Stage Settings section is
    // part of the dialog, the two stage settings into the project.
    void setResults(std::shared_ptr<ProjectDefaults> defaults);

public slots:
    void setPresetComboBox(int index);
    void setImportPushButton();
    void setExportPushButton();
    void setHelpRequested();

private:
    std::unique_ptr<Ui_ProjectDefaultsDialog> m_ui;
    Project* m_project = nullptr;
};
