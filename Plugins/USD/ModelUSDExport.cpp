/*
 * Exports stage entries, or the stages of chosen project panels, as one USD text file. Both save
 * methods build the whole text in memory through a UsdaWriter and pass it to writeInPlace, so
 * nothing reaches the target path before the scene is complete. The panel version goes through its
 * panels twice: first to collect their frame ranges, which the header needs before any stage is
 * written, then to load, write and unload each stage. Its errors go to the progress indicator,
 * while the entry version has only the log.
 */
#include "Plugins/USD/ModelUSDExport.h"

#include "App/App/Application.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Base/SaveFile.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/ProgressIndicator.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "Plugins/USD/UsdaWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace {

UsdaWriteOptions optionsOf(const ModelExportBaseSettings& settings) {
    UsdaWriteOptions options;
    // Settings of another export type leave the defaults of UsdaWriteOptions in force.
    if (const auto* usd = dynamic_cast<const ModelUSDExportSettings*>(&settings)) {
        options.panelCamera = usd->exportPanelCamera;
        options.stageObjects = usd->exportStageObjects;
        options.visibilityAsZeroScale = usd->visibilityAsZeroScale;
    }
    return options;
}

// Written beside the target first, so that a failed export leaves the
// previous file whole.
bool writeInPlace(const std::string& path, const std::string& text, std::string& errors) {
    G3D::SaveFile file(path);
    file.write(text.data(), G3D::int64(text.size()));
    if (file.commit() != G3D::SaveFile::Result::Saved) {
        errors += "Could not write the USD file \"" + path + "\"" +
                  (file.failureReason().empty() ? std::string() : ": " + file.failureReason()) + ".\n";
        return false;
    }
    return true;
}

// Copies a material's texture beside the scene file, named after the scene
// so that it takes no other file's place; the name, or empty.
UsdaWriter::TexturePlacer texturesBeside(const std::string& scenePath, std::set<std::string>& copied,
                                         ProgressIndicator* progress) {
    // The set is held by reference, so it must outlive the writer that keeps this function; the
    // scene path is copied in.
    return [scenePath, &copied, progress](const std::string& library, const std::string& file) -> std::string {
        Application* app = Application::current();
        std::string libraryPath, fullPath;
        if (!app || !app->getAssetFilePath(library, file, libraryPath, fullPath) || !G3D::FileSystem::exists(fullPath))
            return std::string();
        // For the scene "/out/shot.usda" and the texture "/lib/wood.png" the name is
        // "shot_wood.png", placed in "/out".
        const std::string name =
            G3D::FilePath::makeLegalFilename(G3D::FilePath::base(scenePath) + "_" + G3D::FilePath::baseExt(fullPath));
        const std::string target = G3D::FilePath::concat(G3D::FilePath::parent(scenePath), name);
        if (copied.count(name))
            return name;
        if (!G3D::FileSystem::copyFile(fullPath, target)) {
            if (progress)
                progress->appendError("Could not copy the texture \"" + fullPath + "\" beside the 3D scene.\n");
            return std::string();
        }
        // Recorded only after a successful copy, so a texture that failed is tried again when it
        // is next asked for.
        copied.insert(name);
        return name;
    };
}

} // namespace

void ModelUSDExport::save(const std::string& path, const std::vector<std::shared_ptr<StageEntry>>& entries,
                          const ModelExportBaseSettings& settings) {
    std::ostringstream text;
    UsdaWriter writer(text);
    Application* app = Application::current();
    const Project* project = app ? app->project() : nullptr;
    writer.writeHeader(project && project->settings() ? project->settings()->framesPerSecond() : 24);
    writer.writeEntries("Stage", entries, optionsOf(settings));
    writer.finish();
    std::string errors;
    if (!writeInPlace(path, text.str(), errors))
        logStream() << errors;
}

void ModelUSDExport::save(const std::string& path, const std::map<std::string, std::string>& items,
                          const ModelExportBaseSettings& settings, ProgressIndicator* progress) {
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    ProjectPanelManager* manager = app ? app->projectPanelManager() : nullptr;
    // Marks the job as failed but does not stop it: the caller decides whether to return. Without
    // a progress indicator the message is dropped.
    auto fail = [&](const std::string& text) {
        if (progress) {
            progress->setSucess(false);
            progress->appendError(text);
        }
    };
    if (!project) {
        fail("No project is open: the 3D scene was not written.\n");
        return;
    }
    std::shared_ptr<ProjectSettings> projectSettings = project->settings();
    // Project order, so that time runs forward through the file; the
    // frames of every panel first, for the scene's range.
    std::vector<std::pair<std::shared_ptr<Panel>, UsdaPanelTime>> exported;
    // Stays empty when no panel matches, and the header then gets no range.
    std::optional<UsdaPanelTime> sceneTime;
    for (const std::shared_ptr<Panel>& panel : project->panels()) {
        // The items are keyed by panel uuid; a key that no panel of the project has is passed
        // over.
        if (!panel || !items.count(panel->uuid()))
            continue;
        UsdaPanelTime time;
        if (projectSettings) {
            const auto& order = projectSettings->timingPanelOrderMap();
            const auto& ends = projectSettings->timingPanelDurationsList();
            auto at = order.find(panel->uuid());
            if (at != order.end() && at->second < ends.size()) {
                // The list holds running end frames, so a panel starts where the one before it
                // ends. With ends 24, 24, 60 the panels get 0 to 24, 24 to 24 (empty) and 24 to
                // 60.
                time.start = at->second > 0 ? int(ends[at->second - 1]) : 0;
                // A panel that lasts no frames keeps an empty range: it is
                // never shown and its pose is never keyed.
                time.end = std::max(time.start, int(ends[at->second]));
            }
        }
        exported.emplace_back(panel, time);
        // The first panel seeds the range, so an export that begins at frame 24 is not stretched
        // back by default values.
        if (!sceneTime)
            sceneTime = time;
        sceneTime->start = std::min(sceneTime->start, time.start);
        sceneTime->end = std::max(sceneTime->end, time.end);
    }

    std::ostringstream text;
    // Declared before the writer, whose texture function refers to it, and therefore destroyed
    // after it.
    std::set<std::string> textures;
    UsdaWriter writer(text, texturesBeside(path, textures, progress));
    writer.writeHeader(projectSettings ? projectSettings->framesPerSecond() : 24, sceneTime);
    const UsdaWriteOptions options = optionsOf(settings);
    const auto* usd = dynamic_cast<const ModelUSDExportSettings*>(&settings);
    for (const auto& [panel, time] : exported) {
        const std::string uuid = panel->uuid();
        const std::string& name = items.at(uuid);
        // Must be read before the stage is requested below, since afterwards a panel loaded here
        // looks the same as one that was already open.
        const bool wasLoaded = panel->stage() != nullptr;
        preloadModelReferences(panel);
        // An unreadable stage fails the job, yet the loop goes on and the other panels are still
        // written.
        if (Stage* stage = panel->stage(true))
            writer.writeStage(name, *stage, options, time);
        else
            fail("The stage of the panel \"" + name + "\" could not be read.\n");
        // Unloads only what this loop loaded; the current panel and any with unsaved changes stay
        // in memory.
        if (manager && !wasLoaded && !panel->changedSinceSave() && uuid != project->currentPanelUuid())
            manager->unloadPanel(uuid);
        // The job counts one step per exported panel.
        if (progress)
            progress->setValue(progress->value() + 1);
    }
    // Runs once all stages have been handed over. Settings of another type count as having step
    // keyframes on.
    writer.writeAnimation(!usd || usd->addStepKeyframes);
    writer.finish();
    std::string errors;
    if (!writeInPlace(path, text.str(), errors))
        fail(errors);
}
