#pragma once
// The open project's panel manager as the interface sees it: new, duplicate,
// save, remove, restore, delete and rename panels as undo steps or progress
// jobs, with the questions that go with them and the automatic renaming of
// the following panels that the preferences ask for. One per open project,
// installed by the workspace with Application::setProjectPanelManager.
// Main thread only.

#include "App/App/ProjectPanelManager.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ApplicationPreferences;
class Command;
class Panel;
class QWorkspaceWidget;

class QProjectPanelManager : public ProjectPanelManager {
public:
    QProjectPanelManager(QWorkspaceWidget* workspace, Project* project);
    ~QProjectPanelManager() override;

    using ProjectPanelManager::advancePanelNames;
    using ProjectPanelManager::deletePanels;
    using ProjectPanelManager::removePanels;
    using ProjectPanelManager::renamePanel;
    using ProjectPanelManager::renamePanelName;
    using ProjectPanelManager::restorePanels;
    using ProjectPanelManager::savePanel;
    using ProjectPanelManager::savePanels;

    QWorkspaceWidget* workspaceWidget() const { return m_workspaceWidget; }

    // ---- New, duplicate, save ----
    std::shared_ptr<Panel> newPanel(const std::shared_ptr<Panel>& anchor, PanelIncrement increment,
                                    bool generatePreview, bool makeCurrent, bool saveAtOnce);
    // Adds further commands to the duplicate's undo step, given the copies'
    // uuids before it runs.
    using DuplicateExtension = std::function<void(const std::vector<std::string>& newUuids,
                                                  std::deque<Command*>& commands)>;
    std::shared_ptr<Panel> duplicatePanel(const std::shared_ptr<Panel>& panel, PanelIncrement increment,
                                          bool makeCurrent, bool unused, const DuplicateExtension& extend = {});
    // The uuids must name consecutive panels in the given order.
    bool duplicatePanels(std::vector<std::string>& newUuids, const std::vector<std::string>& uuids,
                         PanelIncrement increment, bool makeCurrent, bool saveAtOnce,
                         const DuplicateExtension& extend = {});
    bool duplicatePanels(const std::vector<std::string>& uuids, PanelIncrement increment, bool makeCurrent,
                         bool saveAtOnce);
    // True when the caller may go on: saved, nothing to save, or discarded.
    bool savePanel(const std::string& uuid, bool ask);
    // True when every changed panel was saved (or there was none); false
    // when the user cancelled or a save failed.
    bool savePanels(const std::vector<std::string>& uuids, bool ask);

    // ---- Waste bin, delete, rename ----
    void removePanel(const std::string& uuid, bool saveFirst, bool writeRestoreInfo);
    void removePanels(const std::vector<std::string>& uuids, bool saveFirst, bool writeRestoreInfo);
    void restorePanel(const std::string& wasteUuid, bool select, bool load);
    void restorePanels(const std::vector<std::string>& wasteUuids, bool select, bool load);
    // Placing form: the restored panels go before beforeUuid.
    void restorePanel(const std::string& wasteUuid, const std::string& beforeUuid, bool select, bool load);
    void restorePanels(const std::vector<std::string>& wasteUuids, const std::string& beforeUuid, bool select,
                       bool load);
    void deletePanel(const std::string& uuid, bool dontAsk);
    void deletePanels(const std::vector<std::string>& uuids, bool dontAsk);
    void renamePanel(const std::string& uuid, const std::string& newName, bool dontAsk);

    // ---- Renaming the following panels ----
    bool renamePanelName(const std::string& uuid, const std::string& newName, PanelIncrement increment,
                         bool keepPrefixSuffix) override;
    bool advancePanelNames(const std::string& uuid, int count, PanelIncrement increment, bool reserve,
                           bool keepPrefixSuffix) override;
    bool reorderPanelsNames(const std::string& uuid, const std::vector<std::string>& uuids,
                            bool keepPrefixSuffix) override;

    // The selection after the panels are removed: the surviving selected
    // panels, else the panel before the first removed one, else the first
    // surviving panel; current stays when it survives.
    static void selectionAfterRemoval(const Project& project, const std::vector<std::string>& removed,
                                      std::vector<std::string>& selection, std::string& current);

    static constexpr const char* kWasteBinInfoKey = "UI/DontShowDialog/WasteBinInfo";
    // From this many listed panels on, a box moves the list into its
    // detailed text.
    static constexpr size_t kDetailedListFrom = 20;

private:
    enum class PlanKind { Delete, Advance, Reorder, Rename };
    // Validate, confirm, save the planned panels, then rename as one undo
    // step. False when the plan was refused, cancelled or not saved.
    bool applyPlan(std::vector<std::string>& uuids, std::vector<std::string>& names, PlanKind kind, bool compound);
    bool confirmPlan(const std::vector<std::string>& uuids, const std::vector<std::string>& names);
    void showInconsistency(PlanKind kind);
    bool autoRenaming(bool (ApplicationPreferences::*action)() const) const;

    QWorkspaceWidget* m_workspaceWidget;
    // Lives as long as the manager: a taking-in posted by the writer after
    // the manager has gone does nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
