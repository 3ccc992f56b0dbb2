#pragma once
// The running application's current objects, for interface code that is not
// handed them. Each is null before the application exists and in tests that
// run without one, so callers check what they get.

#include "UI/QCustomApplication.h"

#include <QString>

#include <string>

class CanvasToolsSettings;
class FileAccessUtils;
class Project;
class QProjectPanelManager;
class QWorkspaceWidget;

inline Project* openProject() { return g_customApplication ? g_customApplication->project() : nullptr; }

// The open project only once it has its settings, for callers that read
// them without a check.
Project* openProjectWithSettings();

inline QWorkspaceWidget* currentWorkspace() {
    return g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
}

inline CanvasToolsSettings* toolSettings() {
    return g_customApplication ? g_customApplication->canvasToolsSettings().get() : nullptr;
}

// The tool settings of whichever application runs, also one that is not the
// interface's own (the colour palettes work under either).
inline CanvasToolsSettings* applicationToolSettings() {
    Application* app = Application::current();
    return app ? app->canvasToolsSettings().get() : nullptr;
}

inline FileAccessUtils* fileAccess() { return g_customApplication ? g_customApplication->fileAccess() : nullptr; }

// The project of Application::current(), the application object the App
// layer knows, which a test may set up without the interface's own.
inline Project* projectOfApplication() {
    Application* app = Application::current();
    return app ? app->project() : nullptr;
}

// The panel manager as the interface's own, which tests may replace with
// another kind (then null).
QProjectPanelManager* qManager();

// Whether saves check what they wrote, as the preferences say; not without them.
bool validateSaves();

// Whether the project's folder may be written; true where nothing guards file access.
bool allowProjectFolder(const Project& project);

// Our strings are UTF-8.
inline QString toQ(const std::string& text) { return QString::fromStdString(text); }
