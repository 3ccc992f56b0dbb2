#pragma once
// Reads a scene dump (SceneDump) into a panel's stage: the "Default Decal
// Material", one stage material per dump material, one entry per model,
// decal, light and null, the parent links, and an external asset library
// of the project for the dump's data folder, through which the entries name
// their files. Everything is parsed before the stage is touched.

#include <memory>
#include <string>
#include <vector>

class Panel;
class Project;
class Stage;
class StageEntryModel;
class QWorkspaceWidget;

namespace SceneDumpImport {

// The data folder beside a scene file, named like it: "a/b/scene.any" gives
// "a/b/scene".
std::string libraryFolder(const std::string& scenePath);

// False, with the stage and project as they were and errors holding
// "Scene dump failed to load:\n" and the lines naming file and line, for a
// dump that does not read; also false when the file is not there (then the
// library is registered, as the menu's users expect, and nothing else
// happens). On success the panel and the project are marked changed, so the
// next save keeps the import.
//
// The model entries are made without their models: models holds each with
// the dump's file it is to be read from (unit scale 1), for the caller to
// read off the interface thread; the stage binds each entry's material to
// its model when the entry enters the engine scene.
struct ModelFile {
    std::shared_ptr<StageEntryModel> model;
    std::string path;
};
bool importInto(Project& project, Panel& panel, Stage& stage, const std::string& scenePath, std::string& errors,
                std::vector<ModelFile>& models);

// Reads the models of an import on the workspace's stage-model sheet, the
// window answering, then updates the panel's stage elements, which adds
// them to the engine scene. False when cancelled: the entries not read stay
// empty, not read again by that update but by the next show of the stage.
bool loadModels(QWorkspaceWidget& workspace, const std::shared_ptr<Panel>& panel,
                const std::vector<ModelFile>& models);

} // namespace SceneDumpImport
