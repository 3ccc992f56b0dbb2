#pragma once
// The file jobs of the open project: saving panels, renaming panels with
// their files, and (see below) opening and saving the project. Each runs on
// its own thread under a progress sheet; everything that touches widgets, the
// undo queue or the project's panel list is handed to the GUI thread through
// QWorkspaceWidget::runOnMainThread, one request at a time.

#include "UI/Dialogs/QProgressBarThread.h"

#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Panel;
class Project;
class QWorkspaceWidget;

// Copies a folder tree into destination (made when missing). Symbolic links
// are skipped and nothing outside the source tree is read, so a crafted
// project folder cannot pull other files into the copy; existing files are
// not overwritten. False when something could not be copied.
bool copyPath(const QString& source, const QString& destination);

// Reads a project file on the job's thread and hands it to the workspace's
// openProjectSlot, which takes it over (or reports the error).
class QOpenProjectProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QOpenProjectProgressBarThread(QWorkspaceWidget* workspace, const std::string& path);
    void exec() override;
    // The load result as the workspace slot left it.
    bool loaded() const { return m_loaded; }

private:
    QWorkspaceWidget* m_workspace;
    std::string m_path;
    bool m_loaded = true;
};

// Saves the project file and every changed panel (panels in parallel, each
// with a fresh preview). A refused project folder fails the job.
class QSaveAllProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    explicit QSaveAllProgressBarThread(QWorkspaceWidget* workspace);
    void exec() override;

    static constexpr const char* kFolderRefused = "The Project Folder may not be written: ";

private:
    QWorkspaceWidget* m_workspace;
    std::mutex m_mutex;
};

// Saves the whole project under parentFolder/projectName: the project file,
// every panel, and copies of the waste bin, the default panel and the local
// assets. The new folder is checked and made before the project is changed;
// when that fails the project keeps its path and nothing is written. The
// project moves to the new path only once everything is written: after a
// failure it is where it was, every panel keeps its file, and what was
// made of the copy is removed.
class QSaveAllAsProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QSaveAllAsProgressBarThread(QWorkspaceWidget* workspace, const QString& parentFolder, const QString& projectName);
    void exec() override;

    // The new project folder cannot be made or written; the folder and the
    // reason follow on the same line.
    static constexpr const char* kFolderNotWritten = "The folder could not be written: ";
    static constexpr const char* kAccessRefused = "access was refused";

private:
    QWorkspaceWidget* m_workspace;
    QString m_parentFolder;
    QString m_projectName;
};

// Saves the listed panels that have unsaved changes, in parallel; each gets a
// fresh preview first. A failed panel clears the success flag and adds its
// errors; the others are still saved.
class QSavePanelsProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QSavePanelsProgressBarThread(QWorkspaceWidget* workspace, const std::vector<std::string>& uuids);
    void exec() override;

private:
    QWorkspaceWidget* m_workspace;
    std::vector<std::string> m_uuids;
    // Guards the success flag, the errors and the counter during the loop.
    std::mutex m_mutex;
};

// Appends the panels of another, already loaded project to the open one,
// each under a name no open panel has (reported in the collected text), with
// a new uuid and file, and saves them. The open project's panel list is
// changed on the GUI thread only.
class QSaveMergePanelsProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QSaveMergePanelsProgressBarThread(QWorkspaceWidget* workspace, Project* other);
    void exec() override;
    // What had to be renamed, and other remarks.
    const std::string& collected() const { return m_collected; }

private:
    QWorkspaceWidget* m_workspace;
    Project* m_other;
    std::string m_collected;
};

// Reads panel files and adds each after the project's last panel (named by
// the naming scheme), merging the asset libraries its stage uses, then saves
// it. Stops at the first file that fails to load or save. The project and
// the libraries are changed on the GUI thread only.
class QImportPanelsProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QImportPanelsProgressBarThread(QWorkspaceWidget* workspace, const std::vector<std::string>& paths);
    void exec() override;
    const std::deque<std::shared_ptr<Panel>>& panels() const { return m_panels; }

private:
    QWorkspaceWidget* m_workspace;
    std::vector<std::string> m_paths;
    std::deque<std::shared_ptr<Panel>> m_panels;
};

// Makes one new panel per image file, in the order of the paths (each after
// the previous new one, the first after the current panel): the panel keeps
// only its stage layer and gets the image as layers (a PSD file layer by
// layer), then a preview and its file. A file that does not decode adds no
// panel and an error line naming it; the loop goes on. Decoding and saving
// run on the job's thread; the panel list, the undo queue and the previews
// are reached on the GUI thread only, one request at a time.
class QImportImagesAsPanelsProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QImportImagesAsPanelsProgressBarThread(QWorkspaceWidget* workspace, const std::vector<std::string>& paths);
    void exec() override;
    const std::vector<std::string>& paths() const { return m_paths; }
    // The new panels in creation order.
    const std::deque<std::shared_ptr<Panel>>& panels() const { return m_panels; }

    static constexpr const char* kImageFailed = "Image file failed to load: ";

private:
    QWorkspaceWidget* m_workspace;
    std::vector<std::string> m_paths;
    std::deque<std::shared_ptr<Panel>> m_panels;
};

// Renames panels with their files in two passes (every name first with
// "_temp" appended, then the final name), so names can be exchanged among
// the listed panels without a rename meeting a file that still has its target
// name. The renames themselves run on the GUI thread, which owns the names
// the views read.
class QRenameFastPanelsProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QRenameFastPanelsProgressBarThread(QWorkspaceWidget* workspace, const std::vector<std::string>& uuids,
                                       const std::vector<std::string>& names);
    void exec() override;

    static constexpr const char* kTemporarySuffix = "_temp";

private:
    QWorkspaceWidget* m_workspace;
    std::vector<std::string> m_uuids;
    std::vector<std::string> m_names;
};
