#pragma once
// The Save As form: the name and the parent folder under which the open
// project is written again as a new project folder. It only gathers and
// validates; the opener presets the name, reads both fields after
// acceptance and runs the copy.

#include <QDialog>

#include <memory>
#include <string>

class Ui_SaveAsProjectDialog;

// The form (Ui_SaveAsProjectDialog) is private to the library; the opener
// finds "projectNameLineEdit" and "parentDirectoryLineEdit" by object name.
class QSaveAsProjectDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kParentDirectoryKey = "UI/FileDialogPaths/SaveAs";

    explicit QSaveAsProjectDialog(QWidget* parent);
    ~QSaveAsProjectDialog() override;

    // Refuses an empty name and a project folder that exists already (under
    // the name as typed or as it will be written), then asks for access to
    // the parent folder; remembers the parent folder only when accepted.
    void accept() override;

    // The project's name as one legal file name, short enough that the name
    // followed by ".zqz" still is one: "/" and ":" cannot leave the parent.
    static std::string legalProjectName(const std::string& name);

public slots:
    void setParentDirectorySelectPushButton();
    void setParentDirectoryToolButton();

private:
    void showInformation(const QString& text);

    std::unique_ptr<Ui_SaveAsProjectDialog> m_ui;
};
