#include "UI/QFilesProgressBarThread.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <memory>

namespace {

bool validateSavedFiles()
{
    const ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    return prefs && prefs->validateSavedFiles();
}

std::string projectFolder(const Project& project)
{
    return G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(project.currentFilePath()));
}

bool allowProjectFolder(const Project& project)
{
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    return !access || access->allowFolder(projectFolder(project), "", false);
}

} // namespace

// ---------------------------------------------------------------- save panels

QSavePanelsProgressBarThread::QSavePanelsProgressBarThread(QWorkspaceWidget* workspace,
                                                           const std::vector<std::string>& uuids)
    : m_workspace(workspace), m_uuids(uuids)
{
}

void QSavePanelsProgressBarThread::exec()
{
    logStream() << "QSavePanelsProgressBarThread::exec \n";
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    Project* project = manager ? manager->project() : nullptr;
    if (!project)
        return;
    std::vector<std::shared_ptr<Panel>> panels;
    for (const std::string& uuid : m_uuids) {
        std::shared_ptr<Panel> panel = project->panel(uuid);
        if (panel && panel->changedSinceSave())
            panels.push_back(panel);
    }
    if (panels.empty())
        return;
    const double step = 100.0 / double(panels.size());
    const bool validate = validateSavedFiles();
    int completed = 0;
    Dispatch::apply(panels.size(), [&](size_t i) {
        std::shared_ptr<Panel> panel = panels[i];
        if (panel->currentFilePath().empty()) {
            const std::string path = projectFolder(*project) + "/" + project->panelFilePath() + "/" +
                                     G3D::FilePath::makeLegalFilename(panel->name(), 100000) +
                                     ProjectPanelManager::kPanelFileExtension;
            panel->setCurrentFilePath(path);
            logStream() << "Generate new filename: " << path << "\n";
        }
        m_workspace->runOnMainThread([this, &panel]() { m_workspace->generatePanelPreview(panel, false); });
        if (!allowProjectFolder(*project))
            return;
        std::string errors;
        const bool saved = manager->savePanel(panel, validate, true, errors);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!saved)
            setSucess(false);
        appendError(errors);
        ++completed;
        setValue(int(completed * step));
    });
}

// ---------------------------------------------------------------- fast rename

QRenameFastPanelsProgressBarThread::QRenameFastPanelsProgressBarThread(QWorkspaceWidget* workspace,
                                                                       const std::vector<std::string>& uuids,
                                                                       const std::vector<std::string>& names)
    : m_workspace(workspace), m_uuids(uuids), m_names(names)
{
}

void QRenameFastPanelsProgressBarThread::exec()
{
    logStream() << "QRenameFastPanelsProgressBarThread::exec \n";
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    Project* project = manager ? manager->project() : nullptr;
    if (!project)
        return;
    const size_t count = std::min(m_uuids.size(), m_names.size());
    size_t existing = 0;
    m_workspace->runOnMainThread([&]() {
        for (size_t i = 0; i < count; ++i)
            existing += project->panel(m_uuids[i]) ? 1 : 0;
    });
    if (existing == 0)
        return;
    const double step = 100.0 / double(2 * existing);
    std::string errors;
    size_t attempted = 0;
    for (const char* suffix : {kTemporarySuffix, ""}) {
        for (size_t i = 0; i < count; ++i) {
            bool renamed = true;
            bool present = false;
            m_workspace->runOnMainThread([&]() {
                if (!project->panel(m_uuids[i]))
                    return;
                present = true;
                renamed = manager->renamePanel(m_uuids[i], m_names[i] + suffix, errors);
            });
            if (!present)
                continue;
            setValue(int(double(attempted) * step));
            ++attempted;
            if (!renamed)
                setSucess(false);
        }
    }
    appendError(errors);
}
