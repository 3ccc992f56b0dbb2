#pragma once
// The one object through which the rest of the system loads, creates, saves,
// renames, removes and restores the panels of the open project.
//
// Loaded panels (canvas or stage in memory) are kept in a most-recently-used
// list bounded by maximumLoadedPanels(); the least recently used beyond the
// bound are unloaded, never one with unsaved changes, one in the in-use set,
// or one a loadPanel call is about to hand back. Loads run on the calling
// thread or as jobs on the manager's loader pool.
//
// Lock order: the manager's lock before a panel's canvas or stage lock;
// nothing takes them the other way round. The naming operations are left to
// the interface, so the class is abstract.

#include "App/App/ProjectPanelManagerUtils.h"
#include "Core/Panel.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Project;
class ThreadPool;
class WastePanel;
class Workspace;

// 0 on the calling thread, 1 queued right behind the head of the loader
// queue, 2 queued at the back.
enum PanelLoadPriority : int {
    PanelLoadPriorityNow = 0,
    PanelLoadPriorityUrgent = 1,
    PanelLoadPriorityBackground = 2,
};

class ProjectPanelManager {
public:
    static constexpr int kDefaultMaximumLoadedPanels = 10;
    // Panel file names are bounded to one file system name with extension.
    static constexpr size_t kMaxPanelFileNameBytes = 255;
    static constexpr const char* kPanelFileExtension = ".zqn";

    ProjectPanelManager(Workspace* workspace, Project* project);
    ProjectPanelManager(const ProjectPanelManager&) = delete;
    ProjectPanelManager& operator=(const ProjectPanelManager&) = delete;
    // Drains the loader pool before anything else goes.
    virtual ~ProjectPanelManager();

    // Planned by the interface (renaming dialogs and automatic renaming).
    virtual bool renamePanelName(const std::string& uuid, const std::string& newName, PanelIncrement increment,
                                 bool keepPrefixSuffix) = 0;
    virtual bool advancePanelNames(const std::string& uuid, int count, PanelIncrement increment, bool reserve,
                                   bool keepPrefixSuffix) = 0;
    virtual bool reorderPanelsNames(const std::string& uuid, const std::vector<std::string>& uuids,
                                    bool keepPrefixSuffix) = 0;

    Project* project() { return m_project; }
    const Project* project() const { return m_project; }
    ProjectPanelManagerUtils* utils() const { return m_utils; }
    Workspace* workspace() const { return m_workspace; }

    // The open-panel list (most recent first) and map; read on the main
    // thread. copyOpenPanels takes the lock, for other threads.
    std::deque<std::shared_ptr<Panel>>& openPanels() { return m_openPanels; }
    const std::deque<std::shared_ptr<Panel>>& openPanels() const { return m_openPanels; }
    std::map<std::string, std::shared_ptr<Panel>>& openPanelsMap() { return m_openPanelsMap; }
    const std::map<std::string, std::shared_ptr<Panel>>& openPanelsMap() const { return m_openPanelsMap; }
    std::deque<std::shared_ptr<Panel>> copyOpenPanels() const;

    // ---- Loading and the open-panel cache ----
    std::shared_ptr<Panel> loadPanel(const std::string& uuid, bool canvas, bool stage, std::string& errors);
    std::shared_ptr<Panel> loadPanel(const std::string& uuid, bool canvas, bool stage, PanelLoadPriority priority,
                                     std::string& errors);
    // The body of a load job.
    void loadPanelAsync(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<Panel> panel, bool canvas,
                        bool stage);
    // Unloads panels beyond the maximum, at most the maximum in one call.
    void updateLoadedPanels();
    bool recordPanelLoaded(std::shared_ptr<Panel>& panel);
    bool recordPanelClosed(const std::shared_ptr<Panel>& panel);
    // Closes canvas and stage without looking at changes or the in-use set.
    bool unloadPanel(const std::string& uuid);
    void setMaximumLoadedPanels(int maximum);
    int maximumLoadedPanels() const;
    void rebuildLoadedPanels(bool trim);
    bool setPanelInUse(const std::string& uuid, bool inUse);
    void setPanelsInUse(const std::set<std::string>& uuids);
    void recordPanelCloseAll();
    // Waits until every queued load job has run.
    void waitForLoads();
    // A pinned panel is never trimmed from the loaded list; pins count, so
    // each pinPanel needs its own unpinPanel. An export pins the panels it
    // renders ahead of the one it writes.
    void pinPanel(const std::string& uuid);
    void unpinPanel(const std::string& uuid);

    // The template of new panels, "DefaultPanel.zqn" beside the project file.
    bool loadDefaultPanel(bool force);
    void setDefaultPanel(std::shared_ptr<Panel>& panel);
    std::shared_ptr<Panel> defaultPanel() const { return m_defaultPanel; }

    // ---- Creating, duplicating, adding, renaming and saving ----
    std::string newPanel(const std::string& afterUuid, PanelIncrement increment, const std::string& uuid,
                         bool useDefaultPanel);
    std::string duplicatePanel(const std::string& uuid, PanelIncrement increment);
    bool duplicatePanels(std::vector<std::string>& newUuids, std::vector<std::string>& uuids,
                         PanelIncrement increment);
    std::string addPanel(std::shared_ptr<Panel>& panel, const std::string& afterUuid);
    bool renamePanel(const std::string& uuid, const std::string& newName, std::string& errors);
    bool savePanel(const std::string& uuid, bool validate, std::string& errors);
    bool savePanels(const std::vector<std::string>& uuids, bool validate, std::string& errors);
    bool savePanel(std::shared_ptr<Panel>& panel, bool validate, bool record, std::string& errors);
    // savePanel's first step for a save finished with others' by
    // Panel::finishStaged: the file written beside its target, unsynced.
    bool stagePanel(std::shared_ptr<Panel>& panel, bool validate, bool record, Panel::StagedSave& save,
                    std::string& errors);
    // savePanel for a panel just made, whose save must take no turn of the
    // interface: its bytes are taken here and its file is written on the
    // writer thread (the waste bin's list's, in the order asked). The
    // panel stays changed until the written file is taken in (by the next
    // call here or settlePanelWrites), and stays so after a failed write,
    // to be written by its next save. A failure is logged and kept for
    // takePanelWriteFailures. False, with the reason, when the panel cannot
    // be written at all.
    bool writePanelLater(std::shared_ptr<Panel>& panel, bool validate, std::string& errors);
    // Blocks until every file given to the writer is written and takes the
    // written ones in. Every operation on a panel's file calls it first,
    // so none meets a file still being written.
    void settlePanelWrites();
    // Appends the writer's failures not yet reported, after waiting for
    // every queued file with wait (only those finished without); false when
    // there were some.
    bool takePanelWriteFailures(std::string& errors, bool wait);
    // Takes in the files the writer has finished, waiting for none.
    void takeWrittenPanelFiles();
    // Called on the writer thread after each file writePanelLater gave it,
    // written or not: an interface takes the written files in on its own
    // thread and shows their panels saved. Set before the first write.
    void setPanelFileWrittenListener(std::function<void()> listener);

    // The path of the panel file for a panel name in the project's panel
    // folder; the file name is at most kMaxPanelFileNameBytes with extension.
    // Empty, as the folders below are, for a project without a file.
    std::string panelFilePathForName(const std::string& name) const;
    // True, with the reason appended, when the project has no panel folder
    // (it has no file yet): no panel of it may be written anywhere.
    bool refusedWithoutPanelFolder(const Panel& panel, std::string& errors) const;
    std::string projectFolder() const;
    std::string panelFolder() const;
    std::string wasteBinFolder() const;

    // ---- Waste bin ----
    // Blocks until the waste bin's restore information asked for so far is
    // written; false when a write failed since the last report.
    bool waitForWasteBinInfo();
    bool removePanel(const std::string& uuid, std::string& wasteUuid, bool saveInfo, std::string& errors);
    bool removePanels(const std::vector<std::string>& uuids, std::vector<std::string>& wasteUuids, bool saveInfo,
                      std::string& errors);
    bool restorePanel(const std::string& wasteUuid, bool saveInfo, std::string& errors);
    bool restorePanels(const std::vector<std::string>& wasteUuids, bool saveInfo, std::string& errors);
    bool restorePanel(const std::string& wasteUuid, const std::string& beforeUuid, bool saveInfo,
                      std::string& errors);
    bool restorePanels(const std::vector<std::string>& wasteUuids, const std::string& beforeUuid, bool saveInfo,
                       std::string& errors);
    std::shared_ptr<Panel> restorePanel(std::shared_ptr<WastePanel> record, std::string& errors);
    // The removals no undo can take back any more: their entries let go of
    // the panels, which a restore reads back from the waste-bin files. While
    // an undo can still come, older steps in the history point at the very
    // panel objects, so those stay.
    void releaseWastePanels(const std::vector<std::string>& wasteUuids);
    bool deletePanel(std::shared_ptr<Panel>& panel, std::string& errors);
    bool deletePanels(const std::vector<std::string>& uuids, std::string& errors);

    // ---- Planning renamings ----
    bool renamePanelName(std::vector<std::string>& uuids, std::vector<std::string>& newNames,
                         const std::string& uuid, const std::string& newName, PanelIncrement increment);
    bool advancePanelNames(std::vector<std::string>& uuids, std::vector<std::string>& newNames,
                           const std::string& afterUuid, int count, PanelIncrement increment, bool reserve) const;
    bool removePanelNames(std::vector<std::string>& uuids, std::vector<std::string>& newNames,
                          const std::vector<std::string>& removedUuids, bool markRemoved) const;
    void copyBackOriginalPrefixSuffix(const std::vector<std::string>& uuids,
                                      std::vector<std::string>& newNames) const;
    std::pair<std::vector<std::string>, std::vector<std::string>>
    advancePanelNamesClean(const std::string& afterUuid, int count, PanelIncrement increment, bool reserve) const;
    std::pair<std::vector<std::string>, std::vector<std::string>>
    removePanelNamesClean(const std::vector<std::string>& removedUuids, bool markRemoved) const;
    std::pair<std::vector<std::string>, std::vector<std::string>>
    advancePanelNamesAdjust(const std::vector<std::string>& uuids, const std::vector<std::string>& newNames,
                            const std::string& afterUuid, int count, PanelIncrement increment, bool reserve) const;
    std::pair<std::vector<std::string>, std::vector<std::string>>
    removePanelNamesAdjust(const std::vector<std::string>& uuids, const std::vector<std::string>& newNames,
                           const std::vector<std::string>& removedUuids, bool markRemoved) const;

private:
    // What every save of a panel does first: its file path when it has
    // none, the asset libraries its stage uses, and with record its place
    // in the list of loaded panels.
    void prepareSave(std::shared_ptr<Panel>& panel, bool record);
    // Drops the panel from the list and the map; the lock is held.
    bool dropRecordLocked(const std::string& uuid);
    void insertPanelAt(std::shared_ptr<Panel>& panel, int index);
    bool movePanelFileToWasteBin(std::shared_ptr<Panel>& panel, WastePanel& record, std::string& errors);
    // Writes the restore information on the writer thread, in
    // the order asked: an fsync of a busy disk takes no click's turn. A
    // failed write is logged and reported by the next call.
    bool saveWasteBinInfo(std::string& errors);
    // Takes in the panel files the writer has written, waiting for those
    // still queued with wait, and, given failures, appends those not yet
    // reported; false when it appended some.
    bool collectPanelWrites(bool wait, std::string* failures);

    ProjectPanelManagerUtils* m_utils;
    Workspace* m_workspace;
    Project* m_project;
    std::shared_ptr<Panel> m_defaultPanel;
    // Full last-write time (file clock ticks) of the default panel file when
    // it was last read without force; 0 until then.
    int64_t m_defaultPanelFileTime = 0;
    std::shared_ptr<ThreadPool> m_loaderPool;
    // One thread writes the waste bin's list and the new panels' files.
    std::shared_ptr<ThreadPool> m_writer;
    struct PanelWrites;
    std::shared_ptr<PanelWrites> m_panelWrites;
    std::function<void()> m_panelFileWritten;
    std::shared_ptr<std::atomic<bool>> m_wasteBinWriteFailed = std::make_shared<std::atomic<bool>>(false);

    // Guards the open-panel list and map, the in-use set, the pinned panels
    // and the pending load errors. Not recursive.
    mutable std::mutex m_lock;
    std::string m_pendingLoadErrors;
    std::deque<std::shared_ptr<Panel>> m_openPanels;
    std::map<std::string, std::shared_ptr<Panel>> m_openPanelsMap;
    std::set<std::string> m_inUse;
    // Panels a loadPanel call on some thread is handing back: never trimmed.
    std::multiset<std::string> m_pinned;
    int m_maximumLoadedPanels = kDefaultMaximumLoadedPanels;
};
