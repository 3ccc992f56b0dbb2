#pragma once
// The new-project form: name, parent folder, panel resolution (a preset or
// a custom size), frame rate, and under "Details" the preview size and unit
// and the names of the panel and local-assets folders. It only gathers and
// validates; the opener reads the form's widgets after acceptance and makes
// the project. Its stage defaults go straight into the opener's project
// through the project defaults dialog.

#include <QDialog>

#include <memory>

#include <string>

class Project;

class Ui_NewProjectDialog;

// The form (Ui_NewProjectDialog) is private to the library; its widgets are found by
// their object names (findChild), as the openers read them.
class QNewProjectDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kParentDirectoryKey = "UI/NewProjectDialog/parentDirectoryPath";

    // The project is the opener's and must outlive the dialog.
    QNewProjectDialog(QWidget* parent, Project* project);
    ~QNewProjectDialog() override;

    const std::string& parentDirectoryPath() const { return m_parentDirectoryPath; }

    // Checks the folder and the name; closes with Accepted only when the
    // project folder can be made.
    void accept() override;

    // The project folder the opener makes: the parent, "/", the name.
    static std::string projectFolderPath(const std::string& parent, const std::string& name);
    // Whether that folder is a direct child of the parent: a name holding
    // "/" or being "." or ".." would put it elsewhere.
    static bool nameStaysInParent(const std::string& parent, const std::string& name);
    // "Selected Folder: '<name>'": the localized folder name, else the last
    // path component without its extension.
    static QString folderButtonText(const std::string& folder);

public slots:
    void setParentDirectorySelectPushButton();
    void setParentDirectoryToolButton();
    void setDetailsToolButton();
    void setResolutionComboBox(int index);
    void setSetProjectDefaultsToolButton();
    void setHelpRequested();

private:
    std::unique_ptr<Ui_NewProjectDialog> m_ui;
    void showInformation(const QString& text);

    Project* m_project = nullptr;
    std::string m_parentDirectoryPath;
};
