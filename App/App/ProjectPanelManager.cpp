/*
 * Loads, creates, renames, saves, bins, restores and deletes the panels of a project, and limits
 * how many stay in memory. Loaded panels sit in a deque, most recent first, with a map by uuid
 * beside it; m_lock guards both along with the pins, the in-use set and the load errors, since
 * loader jobs touch them too. Queued file writes go through a second pool, and their results wait
 * in PanelWrites until a manager call adopts them. Methods that save, rename, bin or delete a
 * panel's file directly settle those writes first.
 */
#include "App/App/ProjectPanelManager.h"

#include "App/App/Workspace.h"
#include "Base/FileSystem.h"
#include "Base/System.h"
#include "Core/AssetsDirectory.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/PanelWasteBin.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "Core/ThreadPool.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <system_error>

namespace {

// A panel counts as loaded while its canvas or its stage is in memory.
bool panelLoaded(const Panel& panel)
{
    return panel.canvasLoaded() || panel.stageLoaded();
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The full last-write time in the file clock's ticks; 0 when it cannot be read.
int64_t fileWriteTime(const std::string& path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return 0;
    return static_cast<int64_t>(time.time_since_epoch().count());
}

// True when path, once resolved, lies directly inside folder. Names read from
// the restore information must not lead anywhere else.
bool liesDirectlyInside(const std::string& folder, const std::string& path)
{
    std::error_code error;
    // weakly_canonical resolves links and ".." for the part of the path that exists and accepts a
    // missing tail, which the restore target needs because it must not exist yet. For the folder
    // /p/bin, /p/bin/../a resolves to /p/a, whose parent is /p, so it is refused, as is
    // /p/bin/sub/a.
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    return resolved.parent_path() == base;
}

// The next name tried when a file name is taken in the waste bin:
// "name-3.ext" becomes "name-4.ext", any other "name.ext" "name-1.ext".
std::string nextUniqueFileName(const std::string& fileName)
{
    const std::string ext = G3D::FilePath::ext(fileName);
    // The extension is held without its dot, so one more character goes: "shot-9.abc" has 10
    // characters, and taking off 3 and 1 leaves "shot-9".
    const std::string base = ext.empty() ? fileName : fileName.substr(0, fileName.size() - ext.size() - 1);
    const std::string dotExt = ext.empty() ? std::string() : "." + ext;
    const size_t dash = base.rfind('-');
    if (dash != std::string::npos && dash + 1 < base.size()) {
        const std::string digits = base.substr(dash + 1);
        // isdigit needs an unsigned char, as a negative value is undefined. At most nine digits
        // are taken as a counter, which stoll and the added 1 cannot overflow; a longer run gets
        // "-1" appended. Leading zeros are lost: "shot-007" becomes "shot-8".
        if (std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) &&
            digits.size() < 10)
            return base.substr(0, dash) + "-" + std::to_string(std::stoll(digits) + 1) + dotExt;
    }
    return base + "-1" + dotExt;
}

} // namespace

// Loads and writes get separate pools, so waiting for the writer does not wait for panels being
// read. PanelWrites is shared with the queued jobs, which keep it alive on their own.
ProjectPanelManager::ProjectPanelManager(Workspace* workspace, Project* project)
    : m_utils(new ProjectPanelManagerUtils(project))
    , m_workspace(workspace)
    , m_project(project)
    , m_loaderPool(std::make_shared<ThreadPool>(-1))
    , m_writer(std::make_shared<ThreadPool>(1))
    , m_panelWrites(std::make_shared<PanelWrites>())
{
}

// Writer jobs hold shared pointers and copies, while loader jobs hold a bare this and touch m_lock
// and the lists, so the loader pool has to be finished before the members are destroyed.
ProjectPanelManager::~ProjectPanelManager()
{
    // What the waste bin's list and the new panels' files were asked to
    // hold is on disk first.
    if (m_writer) {
        m_writer->JoinAll(true);
        m_writer.reset();
    }
    // No load job may run against a manager that is going away.
    if (m_loaderPool) {
        m_loaderPool->JoinAll(true);
        m_loaderPool.reset();
    }
    delete m_utils;
    m_utils = nullptr;
}

// Returns a copy made under the lock, so the caller can walk it while loader jobs reorder the
// original. The panels themselves are shared, and the copy keeps them alive.
std::deque<std::shared_ptr<Panel>> ProjectPanelManager::copyOpenPanels() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_openPanels;
}

// ---------------------------------------------------------------- loading

std::shared_ptr<Panel> ProjectPanelManager::loadPanel(const std::string& uuid, bool canvas, bool stage,
                                                      std::string& errors)
{
    return loadPanel(uuid, canvas, stage, PanelLoadPriorityNow, errors);
}

// Finds the panel, then loads it on this thread (Now) or queues a job, at the front for Urgent and
// at the back for Background. Any other priority returns the panel as it is. The queued cases
// return at once, so parts may still be missing, and their errors reach the caller of a later
// loadPanel. An unknown uuid gives null.
std::shared_ptr<Panel> ProjectPanelManager::loadPanel(const std::string& uuid, bool canvas, bool stage,
                                                      PanelLoadPriority priority, std::string& errors)
{
    // Trims before the load because queued jobs record their panel without trimming; the surplus
    // they left is taken back here.
    updateLoadedPanels();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Handed over once: errors of finished jobs go to whichever caller comes next, even if it
        // asks for another panel.
        errors += m_pendingLoadErrors;
        m_pendingLoadErrors.clear();
    }
    if (!m_project)
        return {};
    std::shared_ptr<Panel> panel = m_project->panel(uuid);
    if (!panel)
        return {};

    if (priority == PanelLoadPriorityNow) {
        // Pinned until handed back, so that no trim (this call's or another
        // thread's) unloads it in between.
        pinPanel(uuid);
        if (canvas && !panel->needCanvas())
            panel->loadCanvas(errors);
        if (stage && !panel->needStage())
            panel->loadStage(errors);
        // Recorded while still pinned, so the trim below counts this panel but skips it and
        // unloads others.
        recordPanelLoaded(panel);
        updateLoadedPanels();
        unpinPanel(uuid);
        return panel;
    }
    if (priority != PanelLoadPriorityUrgent && priority != PanelLoadPriorityBackground)
        return panel;

    // A part that was not asked for counts as under way, so a job is queued only if a wanted part
    // is not yet being read. With canvas true, stage false and the canvas loading, both are true
    // and no second job starts.
    const bool canvasUnderWay = !canvas || panel->canvasLoading();
    const bool stageUnderWay = !stage || panel->stageLoading();
    if (canvasUnderWay && stageUnderWay)
        return panel;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> job = [this, done, panel, canvas, stage]() { loadPanelAsync(done, panel, canvas, stage); };
    if (priority == PanelLoadPriorityUrgent)
        m_loaderPool->AddJobFront(std::move(job));
    else
        m_loaderPool->AddJob(std::move(job));
    return panel;
}

// Runs on a loader thread. Errors are gathered in a local string and appended under the lock at
// the end, so m_lock is not held while the files are read.
void ProjectPanelManager::loadPanelAsync(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<Panel> panel,
                                         bool canvas, bool stage)
{
    std::string errors;
    if (panel) {
        if (canvas && !panel->needCanvas())
            panel->loadCanvas(errors);
        if (stage && !panel->needStage())
            panel->loadStage(errors);
        recordPanelLoaded(panel);
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pendingLoadErrors += errors;
    }
    // Set last: whoever sees true also finds the panel recorded and its errors stored.
    if (done)
        done->store(true, std::memory_order_seq_cst);
}

void ProjectPanelManager::waitForLoads()
{
    if (m_loaderPool)
        m_loaderPool->WaitAll();
}

void ProjectPanelManager::pinPanel(const std::string& uuid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pinned.insert(uuid);
}

void ProjectPanelManager::unpinPanel(const std::string& uuid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_pinned.find(uuid);
    if (found != m_pinned.end())
        m_pinned.erase(found);
}

// Brings the list down towards the maximum by unloading from the back, the least recently recorded
// end. Panels in use, pinned, changed or being read are skipped, so the count may stay above the
// limit. With 5 open and a maximum of 3, toUnload is 2 and the two rearmost panels that qualify
// go. A maximum of 0 or less means no limit.
void ProjectPanelManager::updateLoadedPanels()
{
    std::unique_lock<std::mutex> lock(m_lock);
    const int maximum = m_maximumLoadedPanels;
    const int count = static_cast<int>(m_openPanels.size());
    if (maximum <= 0 || count <= maximum)
        return;
    int toUnload = count - maximum;
    const int wanted = toUnload;
    // The number of passes is capped at the maximum as well: with 10 open and a maximum of 3, one
    // call unloads up to 3, and later calls go on from there.
    for (int pass = 0; pass < m_maximumLoadedPanels && toUnload > 0; ++pass) {
        // Each pass unloads at most one panel and walks the list afresh.
        int considered = 0;
        for (int i = static_cast<int>(m_openPanels.size()) - 1; i >= 0 && considered < count - 1; --i, ++considered) {
            std::shared_ptr<Panel> panel = m_openPanels[static_cast<size_t>(i)];
            if (m_inUse.count(panel->uuid()) || m_pinned.count(panel->uuid()) || panel->changedSinceSave())
                continue;
            // A part being read on a loader thread is wanted soon; closing it
            // would also wait here, under the manager's lock, for the read.
            if (panel->canvasLoading() || panel->stageLoading())
                continue;
            panel->closeCanvas();
            panel->closeStage();
            // Dropped under the same hold of the lock as the close, so a load
            // job that brings the panel back records it after this drop and
            // no loaded panel is left out of the list.
            const bool closed = dropRecordLocked(panel->uuid());
            logStream() << "CLOSE: " << panel->name() << " " << (closed ? 1 : 0) << " " << toUnload << "\n";
            --toUnload;
            break;
        }
    }
    lock.unlock();
    // The canvases' tiles went back to the heap, which keeps them resident.
    if (toUnload < wanted)
        G3D::System::returnFreedMemory();
}

// Moves the panel to the front, the end trimmed last, and returns whether it was on the list
// already. Map and deque must change together: a uuid missing from the map would put its panel in
// the deque twice.
bool ProjectPanelManager::recordPanelLoaded(std::shared_ptr<Panel>& panel)
{
    if (!panel)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string& uuid = panel->uuid();
    if (m_openPanelsMap.count(uuid)) {
        auto found = std::find(m_openPanels.begin(), m_openPanels.end(), panel);
        if (found != m_openPanels.end())
            m_openPanels.erase(found);
        m_openPanels.push_front(panel);
        return true;
    }
    m_openPanelsMap[uuid] = panel;
    m_openPanels.push_front(panel);
    return false;
}

bool ProjectPanelManager::recordPanelClosed(const std::shared_ptr<Panel>& panel)
{
    if (!panel)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    return dropRecordLocked(panel->uuid());
}

// The caller holds m_lock, which is not recursive, so this takes no lock itself. Every deque entry
// with the uuid goes, and the map entry follows only if one was found there.
bool ProjectPanelManager::dropRecordLocked(const std::string& uuid)
{
    auto mapped = m_openPanelsMap.find(uuid);
    if (mapped == m_openPanelsMap.end())
        return false;
    bool removed = false;
    for (auto it = m_openPanels.begin(); it != m_openPanels.end();) {
        if ((*it)->uuid() == uuid) {
            logStream() << "Remove: " << uuid << "\n";
            it = m_openPanels.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        m_openPanelsMap.erase(mapped);
    return removed;
}

// Unloads one panel on request and returns whether it was on the loaded list. In-use marks, pins
// and unsaved edits are not looked at, unlike in updateLoadedPanels, so the caller has to decide
// that the panel may go.
bool ProjectPanelManager::unloadPanel(const std::string& uuid)
{
    if (!m_project)
        return false;
    std::shared_ptr<Panel> panel = m_project->panel(uuid);
    if (!panel)
        return false;
    // What is let go of is read back from the file, which must be there.
    settlePanelWrites();
    if (m_workspace)
        m_workspace->settlePanelStageLayer(panel);
    panel->closeCanvas();
    panel->closeStage();
    return recordPanelClosed(panel);
}

void ProjectPanelManager::setMaximumLoadedPanels(int maximum)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_maximumLoadedPanels = maximum;
}

int ProjectPanelManager::maximumLoadedPanels() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_maximumLoadedPanels;
}

// Picks up panels that were loaded without going through the manager. Each is pushed to the front,
// so the last loaded panel in project order ends up first. Entries are added or moved, and only
// the trim removes some.
void ProjectPanelManager::rebuildLoadedPanels(bool trim)
{
    if (m_project) {
        for (std::shared_ptr<Panel> panel : m_project->panels()) {
            if (panel && panelLoaded(*panel))
                recordPanelLoaded(panel);
        }
    }
    if (trim)
        updateLoadedPanels();
}

bool ProjectPanelManager::setPanelInUse(const std::string& uuid, bool inUse)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const bool was = m_inUse.count(uuid) > 0;
    if (inUse)
        m_inUse.insert(uuid);
    else
        m_inUse.erase(uuid);
    return was;
}

void ProjectPanelManager::setPanelsInUse(const std::set<std::string>& uuids)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_inUse = uuids;
}

void ProjectPanelManager::recordPanelCloseAll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const std::shared_ptr<Panel>& panel : m_openPanels) {
        panel->closeCanvas();
        panel->closeStage();
    }
    m_openPanels.clear();
    m_openPanelsMap.clear();
}

// Returns true only when the template was read anew. False covers a failure as well as an
// unchanged cached template, so newPanel tests m_defaultPanel and not this result.
bool ProjectPanelManager::loadDefaultPanel(bool force)
{
    if (!m_project)
        return false;
    // A project without a folder has no template beside it.
    if (projectFolder().empty()) {
        m_defaultPanel.reset();
        return false;
    }
    const std::string path = G3D::FilePath::concat(projectFolder(), m_project->defaultPanelFilePath());
    if (!G3D::FileSystem::isFile(path)) {
        m_defaultPanel.reset();
        return false;
    }
    // The full modification time, so that a rewrite within the same second
    // is seen.
    const int64_t time = fileWriteTime(path);
    if (!force && m_defaultPanel && time == m_defaultPanelFileTime)
        return false;

    auto panel = std::make_shared<Panel>();
    panel->setCurrentFilePath(path);
    logStream() << "LOAD DEFAULT PANEL: " << path << "\n";
    std::string errors;
    // Read into a fresh panel first: if a part fails, the former template and its time stay in
    // place.
    if (!(panel->loadHeader(errors) && panel->loadCanvas(errors) && panel->loadStage(errors)))
        return false;
    m_defaultPanel = panel;
    m_defaultPanelFileTime = time;
    return true;
}

void ProjectPanelManager::setDefaultPanel(std::shared_ptr<Panel>& panel)
{
    m_defaultPanel = panel;
}

// ---------------------------------------------------------------- paths

std::string ProjectPanelManager::projectFolder() const
{
    if (!m_project)
        return {};
    return m_project->projectFolder();
}

// A project without a file has no folder, and so no panel folder, waste bin
// or panel file names: every one of them is empty, never a name relative to
// the process's current folder.
std::string ProjectPanelManager::panelFolder() const
{
    const std::string folder = projectFolder();
    if (folder.empty())
        return {};
    return G3D::FilePath::concat(folder, m_project->panelFilePath());
}

std::string ProjectPanelManager::wasteBinFolder() const
{
    const std::string folder = panelFolder();
    if (folder.empty())
        return {};
    return G3D::FilePath::concat(folder, m_project->wasteBinFilePath());
}

std::string ProjectPanelManager::panelFilePathForName(const std::string& name) const
{
    const std::string folder = panelFolder();
    if (folder.empty())
        return {};
    // The limit covers the whole file name, so the extension's length is taken off before the name
    // is made legal: with a limit of 100 and an extension of 6 bytes, 94 would be left for the
    // name.
    const size_t extension = std::char_traits<char>::length(kPanelFileExtension);
    return G3D::FilePath::concat(folder, G3D::FilePath::makeLegalFilename(name, kMaxPanelFileNameBytes - extension) +
                                             kPanelFileExtension);
}

// Returns true when the save must stop, having added the reason to errors. The sense is the
// reverse of the save methods, where true means success.
bool ProjectPanelManager::refusedWithoutPanelFolder(const Panel& panel, std::string& errors) const
{
    if (!panelFolder().empty())
        return false;
    errors += Project::panelNotSavedWithoutFolderText(panel.name());
    return true;
}

// ---------------------------------------------------------------- creating

void ProjectPanelManager::insertPanelAt(std::shared_ptr<Panel>& panel, int index)
{
    PanelSequence& panels = m_project->panels();
    // Out of range means append: with 3 panels, index 1 makes the panel the second one, while -1
    // and 3 both put it last.
    if (index < 0 || static_cast<size_t>(index) >= panels.size())
        panels.push_back(panel);
    else
        panels.insert(panels.begin() + index, panel);
}

// Names the panel after its reference, builds it from the template or the project defaults,
// inserts it and records it as loaded. An unknown afterUuid falls back to the last panel; in an
// empty project the first-panel name is used and index stays -1, which appends. Returns the new
// uuid, or an empty string without a project.
std::string ProjectPanelManager::newPanel(const std::string& afterUuid, PanelIncrement increment,
                                          const std::string& uuid, bool useDefaultPanel)
{
    if (!m_project)
        return {};
    std::shared_ptr<Panel> reference = m_project->panel(afterUuid);
    if (!reference && m_project->panelCount() > 0)
        reference = m_project->panels().back();

    std::string name;
    int index = -1;
    if (!reference)
        m_utils->firstPanelName(name);
    else if (increment == PanelIncrementPanel)
        index = m_utils->nextPanelName(reference->uuid(), name);
    else if (increment == PanelIncrementShot)
        index = m_utils->nextShotName(reference->uuid(), name);
    else
        index = m_utils->nextSceneName(reference->uuid(), name);

    if (useDefaultPanel)
        loadDefaultPanel(false);
    std::shared_ptr<Panel> panel;
    if (useDefaultPanel && m_defaultPanel) {
        panel = std::make_shared<Panel>(*m_defaultPanel, false);
        // The copy must be told apart from the template: it gets its own uuid, and an empty path
        // so that the next save makes a new file name instead of writing over the template.
        panel->generateNewUuid();
        panel->setName(name);
        panel->setCurrentFilePath("");
    } else {
        panel = std::make_shared<Panel>(name, m_project->defaultCanvasWidth(), m_project->defaultCanvasheight(),
                                        m_project->defaults());
    }
    // A new panel has no file yet: it must be written by the next save.
    panel->setChangedSinceSave(true);
    if (!uuid.empty())
        panel->setUuid(uuid);

    insertPanelAt(panel, index);
    if (auto settings = m_project->settings())
        settings->updateTimingPanelDurationsList();
    m_project->setChangedSinceSave(true);
    recordPanelLoaded(panel);
    return panel->uuid();
}

std::string ProjectPanelManager::duplicatePanel(const std::string& uuid, PanelIncrement increment)
{
    std::vector<std::string> newUuids;
    std::vector<std::string> uuids{uuid};
    if (!duplicatePanels(newUuids, uuids, increment) || newUuids.empty())
        return {};
    return newUuids.front();
}

// newUuids works both ways. If filled on entry, its uuids are given to the copies in order; if
// empty, the copies' uuids are appended. With 3 sources and 2 uuids given, the third copy keeps
// its own uuid and is not reported.
bool ProjectPanelManager::duplicatePanels(std::vector<std::string>& newUuids, std::vector<std::string>& uuids,
                                          PanelIncrement increment)
{
    if (!m_project || uuids.empty())
        return false;
    const bool uuidsGiven = !newUuids.empty();
    // The first copy is named after the last source listed; reference then moves on to each new
    // copy, so every further one continues from the copy before it.
    std::string reference = uuids.back();
    std::shared_ptr<ProjectSettings> settings = m_project->settings();
    for (size_t i = 0; i < uuids.size(); ++i) {
        std::shared_ptr<Panel> source = m_project->panel(uuids[i]);
        if (!source)
            return false;
        if (!m_project->panel(reference))
            reference = source->uuid();
        std::string name;
        int index;
        // Only the first copy opens a new shot or scene; the rest are named as panels following
        // it.
        if (i == 0 && increment == PanelIncrementShot)
            index = m_utils->nextShotName(reference, name);
        else if (i == 0 && increment != PanelIncrementPanel)
            index = m_utils->nextSceneName(reference, name);
        else
            index = m_utils->nextPanelName(reference, name);

        auto copy = std::make_shared<Panel>(*source, false);
        copy->setName(name);
        copy->setCurrentFilePath("");
        copy->setChangedSinceSave(true);
        if (uuidsGiven && i < newUuids.size())
            copy->setUuid(newUuids[i]);
        insertPanelAt(copy, index);
        if (settings) {
            // A custom duration is held by the settings under the panel's uuid, so copying the
            // panel does not bring it along. Zero or less is treated as none.
            const int duration = settings->customTimingPanelDuration(source->uuid());
            if (duration > 0)
                settings->setCustomTimingPanelDuration(copy->uuid(), duration);
        }
        reference = copy->uuid();
        if (!uuidsGiven)
            newUuids.push_back(copy->uuid());
    }
    if (settings)
        settings->updateTimingPanelDurationsList();
    m_project->setChangedSinceSave(true);
    return true;
}

// Puts an existing panel into the project under a new name, behind the reference or, if that is
// unknown, the last panel. In an empty project index 0 is already past the end, so insertPanelAt
// appends. The loaded list is not touched; rebuildLoadedPanels can add the panel there.
std::string ProjectPanelManager::addPanel(std::shared_ptr<Panel>& panel, const std::string& afterUuid)
{
    if (!panel || !m_project)
        return {};
    std::string name;
    int index = 0;
    std::shared_ptr<Panel> reference = m_project->panel(afterUuid);
    if (!reference && m_project->panelCount() > 0)
        reference = m_project->panels().back();
    if (reference)
        index = m_utils->nextPanelName(reference->uuid(), name);
    else
        m_utils->firstPanelName(name);
    panel->setName(name);
    insertPanelAt(panel, index);
    if (auto settings = m_project->settings())
        settings->updateTimingPanelDurationsList();
    m_project->setChangedSinceSave(true);
    return panel->uuid();
}

// Takes one of three ways: without a file only the name changes; for a new file name Panel::rename
// writes to the target; if only the letter case differs, the file is rewritten in place and then
// renamed. An unknown panel or an unchanged name gives false without an error text.
bool ProjectPanelManager::renamePanel(const std::string& uuid, const std::string& newName, std::string& errors)
{
    if (!m_project)
        return false;
    std::shared_ptr<Panel> panel = m_project->panel(uuid);
    if (!panel || newName == panel->name())
        return false;
    // A queued write could otherwise bring the old file back after the rename.
    settlePanelWrites();
    const std::string target = panelFilePathForName(newName);
    const std::string current = panel->currentFilePath();

    if (current.empty() || !G3D::FileSystem::isFile(current)) {
        // Nothing on disk yet: the name goes into the file at the next save.
        if (G3D::FileSystem::exists(target)) {
            errors += "Panel file already exists " + quoted(target) + ".\n";
            return false;
        }
        panel->setName(newName);
        panel->setChangedSinceSave(true);
        return true;
    }

    std::error_code error;
    // equivalent asks whether both paths name one file, which is how a change of case shows on a
    // file system that ignores case: "Shot.x" and "shot.x" are the same file there. Elsewhere they
    // are two, and an existing target is refused.
    const bool sameFile = G3D::FileSystem::exists(target) && std::filesystem::equivalent(target, current, error);
    if (G3D::FileSystem::exists(target) && !sameFile) {
        errors += "Panel file already exists " + quoted(target) + ".\n";
        return false;
    }
    if (target == current || !sameFile) {
        // A new file name no other file holds, or the same file name: the
        // panel file writer moves the rewritten file into place.
        return panel->rename(errors, newName, target);
    }

    // Only the letter case differs and the file system sees one file: rewrite
    // in place, then change the name's case in one rename, so the file is
    // never removed as "the old one".
    const std::string oldName = panel->name();
    if (!panel->rename(errors, newName, current))
        return false;
    std::filesystem::rename(current, target, error);
    if (error) {
        errors += "Error occurred renaming Panel file to disk.\n";
        std::string restoreErrors;
        // Undoes the first step, so that the panel's name agrees again with the file name that
        // stayed.
        panel->rename(restoreErrors, oldName, current);
        return false;
    }
    panel->setCurrentFilePath(target);
    return true;
}

bool ProjectPanelManager::savePanel(const std::string& uuid, bool validate, std::string& errors)
{
    if (uuid.empty()) {
        errors += "Could not save Panel with missing ID.\n";
        return false;
    }
    return savePanels({uuid}, validate, errors);
}

// Saves those of the panels that have changes; unknown uuids and unchanged panels are skipped
// without an error. After the first failure ok is false and nothing more is written, though later
// panels still get their file name and preview.
bool ProjectPanelManager::savePanels(const std::vector<std::string>& uuids, bool validate, std::string& errors)
{
    if (!m_project)
        return false;
    bool ok = true;
    for (const std::string& uuid : uuids) {
        std::shared_ptr<Panel> panel = m_project->panel(uuid);
        if (!panel || !panel->changedSinceSave())
            continue;
        if (panel->currentFilePath().empty() && !panelFolder().empty()) {
            panel->setCurrentFilePath(panelFilePathForName(panel->name()));
            logStream() << "Save Panel - Generate new filename: " << panel->currentFilePath() << "\n";
        }
        if (m_workspace)
            m_workspace->generatePanelPreview(panel, false);
        if (ok && !savePanel(panel, validate, true, errors))
            ok = false;
    }
    // Writing a panel takes and frees buffers of its whole canvas.
    if (!uuids.empty())
        G3D::System::returnFreedMemory();
    return ok;
}

// Writes on the calling thread and is done when it returns. A queued write of the same panel has
// to finish first, or its older content could land on top of this one.
bool ProjectPanelManager::savePanel(std::shared_ptr<Panel>& panel, bool validate, bool record, std::string& errors)
{
    if (!panel)
        return true;
    settlePanelWrites();
    if (refusedWithoutPanelFolder(*panel, errors))
        return false;
    prepareSave(panel, record);
    return panel->save(errors, validate);
}

// The panel files the writer has finished, to be taken in by the manager's
// thread, and the failures not yet reported.
struct ProjectPanelManager::PanelWrites {
    std::mutex lock;
    std::vector<std::pair<std::shared_ptr<Panel>, std::shared_ptr<Panel::EncodedSave>>> written;
    std::string failures;
};

// Splits a save in two: the panel is prepared and encoded here, and only the disk write goes to
// the writer, which works on the encoded data. True means queued, not written; a failed write
// shows up later in takePanelWriteFailures.
bool ProjectPanelManager::writePanelLater(std::shared_ptr<Panel>& panel, bool validate, std::string& errors)
{
    collectPanelWrites(false, nullptr);
    if (!panel)
        return true;
    if (refusedWithoutPanelFolder(*panel, errors))
        return false;
    prepareSave(panel, true);
    std::shared_ptr<Panel::EncodedSave> save = panel->encodeSave(errors);
    if (!save)
        return false;
    std::shared_ptr<PanelWrites> writes = m_panelWrites;
    // Captures no this. The listener is copied in now, so replacing it later does not affect jobs
    // already queued.
    m_writer->AddJob([panel, save, validate, writes, written = m_panelFileWritten] {
        const auto start = std::chrono::steady_clock::now();
        std::string failure;
        const bool saved = save->write(failure, validate);
        logStream() << "ProjectPanelManager::writePanelLater " << (saved ? "written" : "NOT written") << " "
                    << save->target() << " in "
                    << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
                    << " ms\n";
        {
            std::lock_guard<std::mutex> lock(writes->lock);
            if (saved)
                writes->written.emplace_back(panel, save);
            else
                writes->failures += failure;
        }
        // Called on the writer's thread, after the result is stored and with the lock released, so
        // the result is there for whoever the listener wakes. The listener must not wait for the
        // writer, as it runs inside one of the writer's jobs.
        if (written)
            written();
    });
    return true;
}

// Takes in what the writer has finished, after waiting for all of it if asked. With a null
// failures the messages stay stored for a later call and the result is true; with a string they
// are moved out, so each failure is reported once, and false means there were some.
bool ProjectPanelManager::collectPanelWrites(bool wait, std::string* failures)
{
    if (wait && m_writer)
        m_writer->WaitAll();
    std::vector<std::pair<std::shared_ptr<Panel>, std::shared_ptr<Panel::EncodedSave>>> written;
    std::string failed;
    {
        std::lock_guard<std::mutex> lock(m_panelWrites->lock);
        // Swapped out so that the lock is held only briefly; adoptEncoded then runs without it, on
        // the caller's thread instead of the writer's.
        written.swap(m_panelWrites->written);
        if (failures)
            failed.swap(m_panelWrites->failures);
    }
    for (auto& [panel, save] : written)
        panel->adoptEncoded(*save);
    if (failures)
        *failures += failed;
    return failed.empty();
}

// Waits for the writer and adopts its results, but leaves failures for takePanelWriteFailures. The
// wait covers waste bin writes too, as they use the same writer.
void ProjectPanelManager::settlePanelWrites()
{
    collectPanelWrites(true, nullptr);
}

bool ProjectPanelManager::takePanelWriteFailures(std::string& errors, bool wait)
{
    return collectPanelWrites(wait, &errors);
}

void ProjectPanelManager::takeWrittenPanelFiles()
{
    collectPanelWrites(false, nullptr);
}

void ProjectPanelManager::setPanelFileWrittenListener(std::function<void()> listener)
{
    m_panelFileWritten = std::move(listener);
}

bool ProjectPanelManager::stagePanel(std::shared_ptr<Panel>& panel, bool validate, bool record,
                                     Panel::StagedSave& save, std::string& errors)
{
    if (!panel)
        return true;
    settlePanelWrites();
    if (refusedWithoutPanelFolder(*panel, errors))
        return false;
    prepareSave(panel, record);
    return panel->stageSave(errors, validate, save);
}

// The steps that savePanel, writePanelLater and stagePanel share. It has to come after their
// folder check: without a panel folder the generated path would be empty.
void ProjectPanelManager::prepareSave(std::shared_ptr<Panel>& panel, bool record)
{
    // The file gets the stage layer the panel was left with.
    if (m_workspace)
        m_workspace->settlePanelStageLayer(panel);
    if (panel->currentFilePath().empty()) {
        panel->setCurrentFilePath(panelFilePathForName(panel->name()));
        logStream() << "Generate new filename: " << panel->currentFilePath() << "\n";
    }
    if (panel->stageLoaded() && m_project) {
        // Held only for this block: recordPanelLoaded below takes the same mutex and would
        // deadlock inside it.
        std::lock_guard<std::mutex> lock(m_lock);
        const std::deque<std::shared_ptr<AssetsDirectory>>& directories = m_project->externalAssetsFilePathsConst();
        std::map<std::string, std::shared_ptr<AssetsDirectory>> found;
        if (Stage* stage = panel->stage()) {
            for (const auto& entry : stage->stageEntries()) {
                auto model = std::dynamic_pointer_cast<StageEntryModel>(entry.second);
                if (!model || found.count(model->referenceLibrary))
                    continue;
                for (const std::shared_ptr<AssetsDirectory>& directory : directories) {
                    if (directory && directory->uuid == model->referenceLibrary) {
                        found[model->referenceLibrary] = directory;
                        break;
                    }
                }
            }
        }
        std::deque<std::shared_ptr<AssetsDirectory>>& used = panel->stageUsedexternalAssetsFilePaths();
        // Rebuilt from nothing, so libraries the stage no longer uses drop out. The panel gets
        // copies, so later edits to the project's directory objects do not reach them; the map
        // puts them in uuid order.
        used.clear();
        for (const auto& library : found)
            used.push_back(std::make_shared<AssetsDirectory>(*library.second));
        if (!found.empty()) {
            logStream() << "Save used reference assets directories: " << found.size() << "/" << directories.size()
                        << "\n";
            for (const auto& directory : used)
                logStream() << "  " << directory->label << " | " << directory->path << "\n";
        }
    }
    if (record && panelLoaded(*panel))
        recordPanelLoaded(panel);
}

// ---------------------------------------------------------------- waste bin

bool ProjectPanelManager::removePanel(const std::string& uuid, std::string& wasteUuid, bool saveInfo,
                                      std::string& errors)
{
    if (uuid.empty()) {
        errors += "Could not remove Panel with ID.\n";
        return false;
    }
    std::vector<std::string> wasteUuids;
    const bool ok = removePanels({uuid}, wasteUuids, saveInfo, errors);
    if (!wasteUuids.empty())
        wasteUuid = wasteUuids.front();
    return ok;
}

// Moves the file and notes its new name in record. A panel without a file, or whose file is
// missing, still counts as moved, so that it can leave the project; the missing file adds a
// message to errors. Only a failed move returns false.
bool ProjectPanelManager::movePanelFileToWasteBin(std::shared_ptr<Panel>& panel, WastePanel& record,
                                                  std::string& errors)
{
    settlePanelWrites();
    const std::string path = panel->currentFilePath();
    if (path.empty())
        return true;
    if (!G3D::FileSystem::isFile(path)) {
        errors += "Remove Panel - File Not Found: " + quoted(path) + ".\n";
        return true;
    }
    const std::string folder = wasteBinFolder();
    std::string fileName = G3D::FilePath::baseExt(path);
    // The bin may hold a file of the same name from an earlier removal. With "a.x" and "a-1.x"
    // taken, the loop tries both and settles on "a-2.x".
    while (G3D::FileSystem::exists(G3D::FilePath::concat(folder, fileName)))
        fileName = nextUniqueFileName(fileName);
    const std::string target = G3D::FilePath::concat(folder, fileName);
    if (!G3D::FileSystem::moveFile(path, target)) {
        errors += "Remove Panel - Could not move " + quoted(path) + " to " + quoted(target) + ".\n";
        return false;
    }
    panel->setCurrentFilePath(target);
    record.filenameInWasteBin = fileName;
    return true;
}

// Each panel is saved if needed, moved, closed and recorded with its neighbours. One that cannot
// be saved or moved stays in the project and makes the result false, while the others go on.
// wasteUuids gets the records' own uuids, not the panels'.
bool ProjectPanelManager::removePanels(const std::vector<std::string>& uuids, std::vector<std::string>& wasteUuids,
                                       bool saveInfo, std::string& errors)
{
    if (!m_project || !m_workspace) {
        errors += "Remove Panels: Invalid Project/Workspace.\n";
        return false;
    }
    if (uuids.empty())
        return true;
    const std::string folder = wasteBinFolder();
    if (folder.empty()) {
        errors += std::string("Remove Panels: ") + Project::kNoFolderText;
        return false;
    }
    if (!G3D::FileSystem::isDirectory(folder) && !G3D::FileSystem::createDirectory(folder)) {
        errors += "Remove Panels: Could not create folder " + quoted(folder) + ".\n";
        return false;
    }
    std::shared_ptr<PanelWasteBin> wasteBin = m_project->panelWasteBin();
    if (!wasteBin) {
        errors += "Remove Panels: Invalid Project/Workspace.\n";
        return false;
    }

    bool ok = true;
    std::set<std::string> removed;
    const PanelSequence& panels = m_project->panels();
    for (const std::string& uuid : uuids) {
        // The sequence is not changed until the loop ends, so neighbours are those of the original
        // order, even when they are being removed too. Removing A and B from A, B, C records B as
        // the next of A and C as the next of B, from which restorePanels can rebuild the run.
        const int index = m_project->panelIdx(uuid);
        if (index < 0 || removed.count(uuid))
            continue;
        std::shared_ptr<Panel> panel = panels[static_cast<size_t>(index)];
        std::shared_ptr<Panel> previous = index > 0 ? panels[static_cast<size_t>(index) - 1] : nullptr;
        std::shared_ptr<Panel> next =
            static_cast<size_t>(index) + 1 < panels.size() ? panels[static_cast<size_t>(index) + 1] : nullptr;

        // Unsaved edits go into the waste bin with the panel: it is written
        // first, and stays in the project when that fails. The stage
        // picture it still waits for is not drawn for a panel going away.
        if (m_workspace)
            m_workspace->dropPanelStageLayer(panel);
        // A changed panel with nothing in memory and a file path of its own is moved as it is. The
        // save passes record as false, as the panel is about to be closed.
        if (panel->changedSinceSave() && (panelLoaded(*panel) || panel->currentFilePath().empty())) {
            std::string saveErrors;
            if (!savePanel(panel, false, false, saveErrors)) {
                errors += "Remove Panel - Could not save " + quoted(panel->name()) + ":\n" + saveErrors;
                ok = false;
                continue;
            }
        }

        auto record = std::make_shared<WastePanel>();
        // Taken before the move, which changes the panel's path to one in the bin, perhaps under
        // another name.
        record->filenameInPanels = G3D::FilePath::baseExt(panel->currentFilePath());
        if (!movePanelFileToWasteBin(panel, *record, errors)) {
            ok = false;
            continue;
        }
        panel->closeCanvas();
        panel->closeStage();
        recordPanelClosed(panel);

        record->panelUuid = panel->uuid();
        record->panelName = panel->name();
        record->dateTime = nowSeconds();
        if (previous) {
            record->prevUuid = previous->uuid();
            record->prevName = previous->name();
        }
        if (next) {
            record->nextUuid = next->uuid();
            record->nextName = next->name();
        }
        // Keeps the panel object alive so that a restore gets the same object back;
        // releaseWastePanels lets go of it.
        record->panel = panel;
        wasteBin->wastePanels().push_back(record);
        wasteUuids.push_back(record->uuid);
        removed.insert(uuid);
    }

    PanelSequence& order = m_project->panels();
    order.eraseIf([&removed](const std::shared_ptr<Panel>& p) { return removed.count(p->uuid()) > 0; });
    if (saveInfo && !saveWasteBinInfo(errors))
        ok = false;
    if (auto settings = m_project->settings())
        settings->updateTimingPanelDurationsList();
    m_project->setChangedSinceSave(true);
    return ok;
}

// Queues the write of the list and returns before it is done. False can also mean that an earlier
// write failed: the flag is shared with the jobs and reported by the next call here or to
// waitForWasteBinInfo, whichever comes first.
bool ProjectPanelManager::saveWasteBinInfo(std::string& errors)
{
    const std::string folder = wasteBinFolder();
    if (folder.empty()) {
        errors += std::string("Waste bin not saved: ") + Project::kNoFolderText;
        return false;
    }
    if (!G3D::FileSystem::isDirectory(folder) && !G3D::FileSystem::createDirectory(folder)) {
        errors += "Could not create folder " + quoted(folder) + ".\n";
        return false;
    }
    const std::string path = G3D::FilePath::concat(folder, PanelWasteBin::kRestoreInfoFileName);
    if (!m_project->panelWasteBin()) {
        errors += "Could not write " + quoted(path) + ".\n";
        return false;
    }
    // An earlier write that failed is reported now; this one writes the
    // whole list again.
    const bool earlierFailed = m_wasteBinWriteFailed->exchange(false);
    if (earlierFailed)
        errors += "Could not write " + quoted(path) + ".\n";
    // Encoded on this thread, so the job works on its own data and the bin can change meanwhile.
    std::shared_ptr<const PanelWasteBin::Encoded> encoded = m_project->panelWasteBin()->encode();
    std::shared_ptr<std::atomic<bool>> failed = m_wasteBinWriteFailed;
    m_writer->AddJob([path, encoded, failed] {
        const auto start = std::chrono::steady_clock::now();
        const bool saved = PanelWasteBin::write(path, *encoded);
        logStream() << "ProjectPanelManager::saveWasteBinInfo " << (saved ? "written" : "NOT written") << " in "
                    << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
                    << " ms\n";
        if (!saved)
            failed->store(true);
    });
    return !earlierFailed;
}

bool ProjectPanelManager::waitForWasteBinInfo()
{
    if (m_writer)
        m_writer->WaitAll();
    return !m_wasteBinWriteFailed->exchange(false);
}

// Moves the file back and returns the panel, but neither inserts it nor drops its record; the
// restorePanels methods do that. When a name is refused or the move fails it returns null with a
// message in errors.
std::shared_ptr<Panel> ProjectPanelManager::restorePanel(std::shared_ptr<WastePanel> record, std::string& errors)
{
    if (!record || !m_project)
        return {};
    std::shared_ptr<Panel> panel = record->panel ? record->panel : std::make_shared<Panel>();
    const std::string wasteFolder = wasteBinFolder();
    const std::string panelsFolder = panelFolder();
    const std::string wastePath = G3D::FilePath::concat(wasteFolder, record->filenameInWasteBin);
    const std::string panelPath = G3D::FilePath::concat(panelsFolder, record->filenameInPanels);

    // The names come from the restore information on disk: each must be a
    // bare file name that stays inside its folder.
    if (!G3D::FilePath::isSingleName(record->filenameInWasteBin) || !liesDirectlyInside(wasteFolder, wastePath) ||
        !G3D::FileSystem::isFile(wastePath)) {
        errors += "Waste Panel File Not Found: '" + record->filenameInWasteBin + "'.\n";
        return {};
    }
    // Unlike on the way into the bin, a taken name is not changed: the restore is refused rather
    // than overwrite another file.
    if (!G3D::FilePath::isSingleName(record->filenameInPanels) || !liesDirectlyInside(panelsFolder, panelPath) ||
        G3D::FileSystem::exists(panelPath)) {
        errors += "Panel File Name Already Exits In Project: '" + record->filenameInPanels + "'.\n";
        return {};
    }
    if (!G3D::FileSystem::moveFile(wastePath, panelPath)) {
        errors += "Waste Panel File could not be moved back: '" + record->filenameInWasteBin + "'.\n";
        return {};
    }
    panel->setCurrentFilePath(panelPath);
    panel->setChangedSinceSave(false);
    // Without a kept object the Panel is new, and only the header is read from the moved file;
    // canvas and stage are left for a later load. A header that cannot be read adds an error, but
    // the panel is still returned.
    if (!record->panel) {
        std::string headerErrors;
        if (!panel->loadHeader(headerErrors))
            errors += headerErrors + "\n";
    }
    return panel;
}

// Drops the panel objects but keeps the records, so a later restore builds a new Panel and reads
// its header.
void ProjectPanelManager::releaseWastePanels(const std::vector<std::string>& wasteUuids)
{
    const std::shared_ptr<PanelWasteBin> wasteBin = m_project ? m_project->panelWasteBin() : nullptr;
    if (!wasteBin)
        return;
    for (const std::string& wasteUuid : wasteUuids)
        if (const std::shared_ptr<WastePanel> record = wasteBin->wastePanel(wasteUuid))
            record->panel.reset();
}

bool ProjectPanelManager::restorePanel(const std::string& wasteUuid, bool saveInfo, std::string& errors)
{
    if (wasteUuid.empty()) {
        errors += "Could not Restore Panel with missing ID.\n";
        return false;
    }
    return restorePanels(std::vector<std::string>{wasteUuid}, saveInfo, errors);
}

bool ProjectPanelManager::restorePanel(const std::string& wasteUuid, const std::string& beforeUuid, bool saveInfo,
                                       std::string& errors)
{
    if (wasteUuid.empty()) {
        errors += "Could not Restore Panel with missing ID.\n";
        return false;
    }
    return restorePanels(std::vector<std::string>{wasteUuid}, beforeUuid, saveInfo, errors);
}

namespace {

struct PendingRestore {
    std::shared_ptr<WastePanel> record;
    // Position in the waste bin's list when the restore began. It holds until records are erased,
    // which is why that is left to dropRestoredRecords at the end.
    size_t index = 0;
};

std::vector<PendingRestore> pendingRestores(PanelWasteBin& wasteBin, const std::vector<std::string>& wasteUuids)
{
    std::vector<PendingRestore> pending;
    const auto& records = wasteBin.wastePanels();
    for (const std::string& wasteUuid : wasteUuids) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i] && records[i]->uuid == wasteUuid) {
                pending.push_back({records[i], i});
                break;
            }
        }
    }
    return pending;
}

// Erases from the highest index down, so that the lower ones still fit: for 1 and 3, erasing 1
// first would move record 3 to 2. Repeated indices are removed beforehand, or a second erase would
// hit the record that moved up.
void dropRestoredRecords(PanelWasteBin& wasteBin, std::vector<size_t> restored)
{
    std::sort(restored.begin(), restored.end());
    restored.erase(std::unique(restored.begin(), restored.end()), restored.end());
    auto& records = wasteBin.wastePanels();
    for (auto it = restored.rbegin(); it != restored.rend(); ++it) {
        logStream() << "REMOVE WASTE PANEL: " << *it << "\n";
        if (*it < records.size())
            records.erase(records.begin() + static_cast<long>(*it));
    }
}

} // namespace

// Puts panels back beside their recorded neighbours. Rounds try the previous neighbour and then
// the next, and one placing can supply the neighbour another record waits for. After A and B were
// removed from A, B, C, neither finds a previous panel; B goes in front of C, then A in front of
// B. What finds no neighbour goes behind the current panel; if there is none, it stays in the bin.
bool ProjectPanelManager::restorePanels(const std::vector<std::string>& wasteUuids, bool saveInfo,
                                        std::string& errors)
{
    if (!m_project || !m_workspace || !m_project->panelWasteBin())
        return false;
    if (wasteUuids.empty())
        return true;
    PanelWasteBin& wasteBin = *m_project->panelWasteBin();
    std::vector<PendingRestore> pending = pendingRestores(wasteBin, wasteUuids);
    std::vector<size_t> restored;

    // Restores the record and puts its panel at index; a failed restore
    // leaves the pending list and stays in the waste bin.
    auto place = [&](size_t pendingIndex, int index) {
        PendingRestore entry = pending[pendingIndex];
        // Taken off before the restore is tried, so each placing shortens the list even when it
        // fails, and the outer loop is bound to end.
        pending.erase(pending.begin() + static_cast<long>(pendingIndex));
        std::shared_ptr<Panel> panel = restorePanel(entry.record, errors);
        if (!panel)
            return;
        insertPanelAt(panel, index);
        recordPanelLoaded(panel);
        entry.record->panel = panel;
        restored.push_back(entry.index);
    };
    auto afterIndex = [this](int found) { return found + 1; };

    while (!pending.empty()) {
        bool placed = false;
        bool placedByUuid = false;
        // After the previous panel, found by uuid, then by name.
        for (size_t i = 0; i < pending.size(); ++i) {
            const int found = pending[i].record->prevUuid.empty() ? -1 : m_project->panelIdx(pending[i].record->prevUuid);
            if (found >= 0) {
                place(i, afterIndex(found));
                placed = placedByUuid = true;
                break;
            }
        }
        for (size_t i = 0; i < pending.size();) {
            // place erases the entry at i and the next one moves into its position, so i only
            // advances when the size did not change.
            const size_t before = pending.size();
            const int found =
                pending[i].record->prevName.empty() ? -1 : m_project->panelNameIdx(pending[i].record->prevName);
            if (found >= 0) {
                place(i, afterIndex(found));
                placed = true;
            }
            if (placedByUuid)
                break;
            if (pending.size() == before)
                ++i;
        }
        if (placed)
            continue;
        // In front of the next panel, found by uuid, then by name.
        for (size_t i = 0; i < pending.size(); ++i) {
            const int found = pending[i].record->nextUuid.empty() ? -1 : m_project->panelIdx(pending[i].record->nextUuid);
            if (found >= 0) {
                place(i, found);
                placed = placedByUuid = true;
                break;
            }
        }
        for (size_t i = 0; i < pending.size();) {
            const size_t before = pending.size();
            const int found =
                pending[i].record->nextName.empty() ? -1 : m_project->panelNameIdx(pending[i].record->nextName);
            if (found >= 0) {
                place(i, found);
                placed = true;
            }
            if (placedByUuid)
                break;
            if (pending.size() == before)
                ++i;
        }
        if (!placed)
            break;
    }

    if (!pending.empty()) {
        std::sort(pending.begin(), pending.end(),
                  [](const PendingRestore& a, const PendingRestore& b) { return a.index < b.index; });
        for (const PendingRestore& entry : pending)
            logStream() << "FAIL TO RESTORE: " << entry.record->filenameInWasteBin << "\n";
        errors += "The Following " + std::to_string(pending.size()) +
                  " Panels could not be restored to there previous positions.\n" +
                  "These Panels have been Current Active Panel\n\n";
        for (const PendingRestore& entry : pending)
            errors += entry.record->panelName + "\n";
        const std::string current = m_project->currentPanelUuid();
        if (!current.empty() && m_project->panelIdx(current) >= 0) {
            for (const PendingRestore& entry : pending) {
                std::shared_ptr<Panel> panel = restorePanel(entry.record, errors);
                if (!panel)
                    continue;
                insertPanelAt(panel, m_project->panelIdx(current) + 1);
                entry.record->panel = panel;
                restored.push_back(entry.index);
            }
        }
    }

    const bool any = !restored.empty();
    // Records are erased only now, as the indices in restored refer to the unchanged list. This
    // has to come before saveWasteBinInfo, or the file would still list the restored panels.
    dropRestoredRecords(wasteBin, restored);
    bool ok = true;
    if (saveInfo && !saveWasteBinInfo(errors))
        ok = false;
    if (auto settings = m_project->settings())
        settings->updateTimingPanelDurationsList();
    if (any)
        m_project->setChangedSinceSave(true);
    return ok;
}

bool ProjectPanelManager::restorePanels(const std::vector<std::string>& wasteUuids, const std::string& beforeUuid,
                                        bool saveInfo, std::string& errors)
{
    if (!m_project || !m_workspace || !m_project->panelWasteBin())
        return false;
    if (wasteUuids.empty())
        return true;
    PanelWasteBin& wasteBin = *m_project->panelWasteBin();
    std::vector<PendingRestore> pending = pendingRestores(wasteBin, wasteUuids);
    // Taken once: inserting the last asked first at this index leaves the
    // panels in front of beforeUuid in the order asked.
    const int at = m_project->panelIdx(beforeUuid);
    if (at < 0) {
        errors += "Project Panel Location was not valid.";
        return false;
    }
    std::vector<size_t> restored;
    // With at 4 and X, Y asked for, Y goes in at 4; then X goes in at 4, which moves Y to 5 and
    // the panel beforeUuid to 6.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        logStream() << "TRY RESTORE BB " << it->index << " " << it->record->panelName << "\n";
        std::shared_ptr<Panel> panel = restorePanel(it->record, errors);
        if (!panel)
            continue;
        insertPanelAt(panel, at);
        recordPanelLoaded(panel);
        it->record->panel = panel;
        restored.push_back(it->index);
    }
    const bool any = !restored.empty();
    dropRestoredRecords(wasteBin, restored);
    bool ok = true;
    if (saveInfo && !saveWasteBinInfo(errors))
        ok = false;
    if (auto settings = m_project->settings())
        settings->updateTimingPanelDurationsList();
    if (any)
        m_project->setChangedSinceSave(true);
    return ok;
}

bool ProjectPanelManager::deletePanel(std::shared_ptr<Panel>& panel, std::string& errors)
{
    if (!panel)
        return false;
    return deletePanels({panel->uuid()}, errors);
}

// Deletes for good, without the waste bin. A missing file makes the result false, but the panel
// still leaves the project; a file that cannot be removed keeps its panel there.
bool ProjectPanelManager::deletePanels(const std::vector<std::string>& uuids, std::string& errors)
{
    if (!m_project)
        return false;
    // A write still queued could recreate a file after it was removed.
    settlePanelWrites();
    const std::set<std::string> wanted(uuids.begin(), uuids.end());
    std::vector<size_t> indices;
    // Collected in project order, which gives ascending indices without repeats whatever order
    // uuids has; the loop below can then erase from the back without shifting the ones still to
    // do.
    for (size_t i = 0; i < m_project->panelCount(); ++i) {
        if (wanted.count(m_project->panels()[i]->uuid()))
            indices.push_back(i);
    }
    bool ok = true;
    PanelSequence& panels = m_project->panels();
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        std::shared_ptr<Panel> panel = panels[*it];
        const std::string path = panel->currentFilePath();
        if (!path.empty()) {
            if (!G3D::FileSystem::isFile(path)) {
                errors += "Panel " + quoted(panel->name()) + ".\n\nCould not find Panel on disk:\n" + quoted(path) +
                          "\n";
                ok = false;
            } else if (!G3D::FileSystem::removeFile(path)) {
                // The file is still there: the panel stays in the project.
                errors += "Panel " + quoted(panel->name()) + ".\n\nCould not remove Panel from disk:\n" +
                          quoted(path) + "\n";
                ok = false;
                continue;
            }
        }
        recordPanelClosed(panel);
        panels.erase(panels.begin() + static_cast<long>(*it));
    }
    if (auto settings = m_project->settings())
        settings->updateTimingPanelDurationsList();
    m_project->setChangedSinceSave(true);
    return ok;
}
