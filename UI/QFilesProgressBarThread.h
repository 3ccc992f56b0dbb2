#pragma once
// The file jobs of the open project: saving panels, renaming panels with
// their files, and (see below) opening and saving the project. Each runs on
// its own thread under a progress sheet; everything that touches widgets, the
// undo queue or the project's panel list is handed to the GUI thread through
// QWorkspaceWidget::runOnMainThread, one request at a time.

#include "UI/Dialogs/QProgressBarThread.h"

#include <mutex>
#include <string>
#include <vector>

class QWorkspaceWidget;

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
