/*
 * Answers questions about the running application by following its pointers; a missing link gives
 * null, false or, for folder access, true.
 */
#include "UI/CurrentApplication.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/FileSystem.h"
#include "Core/Project.h"
#include "UI/QProjectPanelManager.h"

QProjectPanelManager* qManager() {
    return g_customApplication ? dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager())
                               : nullptr;
}

bool validateSaves() {
    const ApplicationPreferences* preferences = g_customApplication ? g_customApplication->preferences() : nullptr;
    return preferences && preferences->validateSavedFiles();
}

bool allowProjectFolder(const Project& project) {
    FileAccessUtils* access = fileAccess();
    // The guard is asked about the folder that holds the project file, named without a trailing
    // slash.
    const std::string folder = G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(project.currentFilePath()));
    return !access || access->allowFolder(folder, "", false);
}

Project* openProjectWithSettings() {
    // A project still without settings counts as none here.
    Project* project = openProject();
    return project && project->settings() ? project : nullptr;
}
