#pragma once
// The read-only window that greets the user with the project's notes when
// the project has been opened; for notes shown until dismissed it offers
// "Don't Show Again", which the opener remembers.

#include <QDialog>

#include <memory>

class Project;
class Ui_ProjectNotesWelcomeDialog;

class QProjectNotesWelcomeDialog : public QDialog {
    Q_OBJECT
public:
    // The project may be null (an empty window); it is only read.
    QProjectNotesWelcomeDialog(QWidget* parent, const Project* project);
    ~QProjectNotesWelcomeDialog() override;

    bool dontShowAgain() const;

private:
    std::unique_ptr<Ui_ProjectNotesWelcomeDialog> m_ui;
};
