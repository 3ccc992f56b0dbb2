/*
 * Gives palettes one place to reach the running application and its current workspace, with a
 * fallback where these are absent.
 */
#include "UI/Palettes/PaletteContext.h"

#include "App/App/Application.h"
#include "App/Drawing/DrawSkiaStyle.h"
#include "Commands/Command.h"
#include "UI/CurrentApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QSettings>

namespace PaletteContext {

const DrawSkiaStyle& drawingStyle() {
    // Static, because the function returns a reference that must stay valid after it ends.
    static const DrawSkiaStyle fallback;
    const DrawSkiaStyle* style = g_customApplication ? g_customApplication->drawSkiaStyle() : nullptr;
    return style ? *style : fallback;
}

std::shared_ptr<BrushPresets> brushPresets() {
    return g_customApplication ? g_customApplication->brushPresets() : nullptr;
}

std::shared_ptr<AssetEntry> assetEntry(const std::string& key) {
    Application* app = Application::current();
    if (!app)
        return nullptr;
    // Looked up with find, which adds no entry for an unknown key.
    auto found = app->assets().find(key);
    return found == app->assets().end() ? nullptr : found->second;
}

std::string currentUI() {
    return g_customApplication ? g_customApplication->currentWorkspaceUI() : std::string("Canvas");
}

QString startFolder(const char* key) {
    const QString fallback = g_customApplication ? g_customApplication->defaultDocumentFilePath() : QString();
    return QSettings().value(QLatin1String(key), fallback).toString();
}

void notifyToolsChanged() {
    if (Application* app = Application::current())
        app->updateUI_toolsChanged();
}

// Callers give up the pointer: it goes to the workspace or is deleted here, so it must come from
// new and must not be used after the call.
void run(Command* command) {
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->execAndAddUndoPoint(command, "");
    else
        delete command;
}

} // namespace PaletteContext
