#pragma once
// The preferences and project settings the workspace's views, toolbars and
// menus read, each null when there is no application or no open project.

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"

class CanvasPreferences;
class ProjectPanelManager;
class ProjectSettings;
class StagePreferences;
class StageToolsSettings;

// Slots of a canvas compositor's layer buffers, the single view's and each
// split cell's alike.
constexpr int kCanvasCompositorCapacity = 1028;

// Through the application layer, as the GL views read them while they draw.
inline const CanvasPreferences* appCanvasPreferences() {
    Application* app = Application::current();
    const ApplicationPreferences* p = app ? app->preferences() : nullptr;
    return p ? p->canvas().get() : nullptr;
}

inline StageToolsSettings* appStageTools() {
    Application* app = Application::current();
    return app ? app->stageToolsSettings().get() : nullptr;
}

// The interface application's, for the controls that change them.
inline CanvasPreferences* canvasPreferences() {
    ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    return prefs ? prefs->canvas().get() : nullptr;
}

inline StagePreferences* stagePreferences() {
    ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    return prefs ? prefs->stage().get() : nullptr;
}

inline ProjectSettings* projectSettings() {
    Project* project = openProject();
    return project ? project->settings().get() : nullptr;
}

inline ProjectPanelManager* panelManager() {
    return g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
}

// The workspace layout the application shows, "Canvas" without one.
inline std::string currentWorkspaceUI() {
    return g_customApplication ? g_customApplication->currentWorkspaceUI() : std::string("Canvas");
}
