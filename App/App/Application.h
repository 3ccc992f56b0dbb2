#pragma once
// The process-wide application object as the libraries below the interface
// see it. The interface derives its application object from this class and
// implements the pure operations; the model side reaches the workspace, the
// preferences and the change notifications only through them.
//
// All members are changed on the main thread; there is no lock.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

class ApplicationData;
class ApplicationPreferences;
class AssetEntry;
class BrushPresets;
class BrushTextures;
class CanvasToolsSettings;
class ColorSwatch;
class ColorSwatches;
class PanelResolutionDefaults;
class Project;
class ProjectPanelManager;
class StageToolsSettings;
class Workspace;

class Application {
public:
    Application();
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one instance; null before its constructor ends and after its
    // destructor.
    static Application* current();

    // Null until the interface has built the main window.
    virtual Workspace* currentWorkspace() = 0;

    // Each tells the interface that the named part of the model changed and
    // must be shown again.
    virtual void updateUI_projectChanged() = 0;
    virtual void updateUI_assetsChanged() = 0;
    virtual void updateUI_panelChanged() = 0;
    virtual void updateUI_canvasChanged() = 0;
    virtual void updateUI_stageChanged() = 0;
    virtual void updateUI_stageSelectionChanged() = 0;
    virtual void updateUI_currentColorChanged() = 0;
    virtual void updateUI_toolsChanged() = 0;

    virtual ApplicationPreferences* preferences() = 0;
    virtual const ApplicationPreferences* preferences() const = 0;

    // The implementing interface object, for the interface's own use.
    virtual void* getQtPtr() = 0;

    // The open project, through the panel manager; null without one.
    Project* project() const;

    ProjectPanelManager* projectPanelManager();
    const ProjectPanelManager* projectPanelManager() const;
    // Installs the manager of a newly opened project (null on close); with
    // deleteOld the previous manager, when it is another object, is deleted.
    void setProjectPanelManager(ProjectPanelManager* manager, bool deleteOld);

    std::shared_ptr<CanvasToolsSettings>& canvasToolsSettings();
    std::shared_ptr<StageToolsSettings>& stageToolsSettings();
    std::shared_ptr<ColorSwatch>& currentColorSwatch();
    void setCurrentColorSwatch(std::shared_ptr<ColorSwatch> swatch);
    std::shared_ptr<ColorSwatches>& quickColorSwatches();
    std::shared_ptr<ColorSwatches>& colorSwatches();
    std::shared_ptr<BrushPresets>& quickBrushPresets();
    std::shared_ptr<BrushPresets>& brushPresets();
    std::shared_ptr<BrushTextures>& brushTextures();

    const PanelResolutionDefaults& panelResolutionDefaults() const;
    std::deque<std::pair<std::string, std::string>>& recentProjects();

    void setAssetRoot(std::shared_ptr<AssetEntry> root);
    std::shared_ptr<AssetEntry> assetRoot() const;
    std::map<std::string, std::shared_ptr<AssetEntry>>& assets();

    // Refill the lists in place with the built-in defaults.
    void resetQuickColorSwatches();
    void resetColorSwatches();
    void resetBrushPresets();
    void resetQuickBrushPresets();
    // Moves a freshly loaded library's textures into the application's
    // store and makes the library use it, as the built-in libraries do.
    void shareBrushTextures(BrushPresets& presets);

    // The primitive library folder, ending in "/".
    void primitiveAssetsFilePath(std::string& out) const;
    // The DAZ library folder from the preferences; empty without them.
    void dazAssetsFilePath(std::string& out) const;
    // Resolves an asset reference (library name, path inside the library)
    // into the library folder and the full path. Relative paths come from
    // project and panel files: one that is absolute, has a ".." part or
    // resolves outside the library folder (through a link, say) is refused,
    // and then fullPath comes back empty. Returns false when refused.
    bool getAssetFilePath(const std::string& library, const std::string& relativePath,
                          std::string& libraryPath, std::string& fullPath);

private:
    static Application* self;
    ApplicationData* m_data = nullptr;
};

// Application::current().
Application* CurrentApp();
// The current application's workspace; null without an application.
Workspace* CurrentWorkspace();
