#include "UI/CurrentApplication.h"

#include "Core/Project.h"
#include "UI/QProjectPanelManager.h"

QProjectPanelManager* qManager() {
    return g_customApplication ? dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager())
                               : nullptr;
}

Project* openProjectWithSettings() {
    Project* project = openProject();
    return project && project->settings() ? project : nullptr;
}
