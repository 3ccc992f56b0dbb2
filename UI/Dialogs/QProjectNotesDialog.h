#pragma once
// The project notes editor: the notes text and whether it greets the user
// when the project is opened, written into the project on OK.

#include <QDialog>

#include <memory>

class Project;
class Ui_ProjectNotesDialog;

class QProjectNotesDialog : public QDialog {
    Q_OBJECT
public:
    // The project may be null; it must outlive the dialog. Reading its
    // notes for editing marks it changed.
    QProjectNotesDialog(QWidget* parent, Project* project);
    ~QProjectNotesDialog() override;

    // Writes the text and the setting (even when unchanged), then closes.
    void accept() override;

private:
    std::unique_ptr<Ui_ProjectNotesDialog> m_ui;
    Project* m_project = nullptr;
};
