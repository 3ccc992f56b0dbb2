#pragma once
// The application-wide data that Application owns: recent projects, the
// open project's panel manager, tool settings, resolution presets, swatches,
// brush libraries and the asset-library index.

#include "App/App/PanelResolutionDefaults.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

class AssetEntry;
class BrushPresets;
class BrushTextures;
class CanvasToolsSettings;
class ColorSwatch;
class ColorSwatches;
class ProjectPanelManager;
class StageToolsSettings;

class ApplicationData {
public:
    ApplicationData();
    ~ApplicationData();

    // (label, path) pairs, filled and saved by the interface.
    std::deque<std::pair<std::string, std::string>> recentProjects;
    // Not owned here; Application::setProjectPanelManager deletes it.
    ProjectPanelManager* projectPanelManager = nullptr;
    std::shared_ptr<CanvasToolsSettings> canvasToolsSettings;
    std::shared_ptr<StageToolsSettings> stageToolsSettings;
    PanelResolutionDefaults panelResolutionDefaults;
    std::shared_ptr<ColorSwatch> currentColorSwatch;
    std::shared_ptr<ColorSwatches> quickColorSwatches;
    std::shared_ptr<ColorSwatches> colorSwatches;
    std::shared_ptr<BrushTextures> brushTextures;
    // Both libraries share brushTextures.
    std::shared_ptr<BrushPresets> quickBrushPresets;
    std::shared_ptr<BrushPresets> brushPresets;
    std::shared_ptr<AssetEntry> assetRoot;
    std::map<std::string, std::shared_ptr<AssetEntry>> assets;
};
