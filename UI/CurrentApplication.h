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

inline QWorkspaceWidget* currentWorkspace() {
    return g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
}

inline CanvasToolsSettings* toolSettings() {
    return g_customApplication ? g_customApplication->canvasToolsSettings().get() : nullptr;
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

// Our strings are UTF-8.
inline QString toQ(const std::string& text) { return QString::fromStdString(text); }
