#pragma once
// The dialog that resizes every panel of the open project to a new
// resolution (a preset or a custom size), and the job that does it: each
// panel whose size differs is loaded, stretched to the new size, given a new
// preview and saved; then the size becomes the project's default and the
// project is saved. There is no undo, so the dialog asks first.

#include "UI/Dialogs/QProgressBarThread.h"

#include <QDialog>

#include <memory>

class Panel;
class Project;
class QWorkspaceWidget;
class Ui_ProjectPanelResizeDialog;

class QProjectPanelResizeDialog : public QDialog {
    Q_OBJECT
public:
    QProjectPanelResizeDialog(QWidget* parent, Project* project);
    ~QProjectPanelResizeDialog() override;

    // The fields read as decimal integers; 0 when not a number.
    int width() const;
    int height() const;

    // Refuses, with a message and the dialog staying open, a size that is
    // not a whole number within the canvas limits.
    void accept() override;
    // Asks for confirmation and runs the job; called by the opener after OK.
    void resizeProject();

public slots:
    void setResolutionComboBox(int index);
    void setHelpRequested();

private:
    std::unique_ptr<Ui_ProjectPanelResizeDialog> m_ui;
    // Not owned.
    Project* m_project = nullptr;
};

class QProjectPanelResizeProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QProjectPanelResizeProgressBarThread(QWorkspaceWidget* workspace, Project* project, int width, int height);
    ~QProjectPanelResizeProgressBarThread() override;

    // On the job's thread. The project folder is asked for once, before any
    // panel is touched: a refusal resizes nothing, changes nothing and says
    // so in the errors.
    void exec() override;

    // The progress after n of count panels: n x (100 / count) in single
    // precision, truncated.
    static int progressAfter(int n, int count);

    // Whether the job wrote the project file: the interface thread then
    // records it among the recent projects.
    bool projectWritten() const { return m_projectWritten; }

signals:
    // Blocking queued to the workspace's preview slot, which releases one
    // unit of its request semaphore when the preview is made.
    void generatePanelPreview(std::shared_ptr<Panel>* panel);

private:
    // Both not owned; the progress sheet keeps the user out while it runs.
    QWorkspaceWidget* m_workspace;
    Project* m_project;
    int m_width;
    int m_height;
    bool m_projectWritten = false;
};
