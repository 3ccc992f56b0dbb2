#pragma once
// Reads a scene dump (SceneDump) into a panel's stage: the "Default Decal
// Material", one stage material per dump material, one entry per model,
// decal, light and null, the parent links, and an external asset library
// of the project for the dump's data folder, through which the entries name
// their files. Everything is parsed before the stage is touched.

#include <string>

class Panel;
class Project;
class Stage;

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
bool importInto(Project& project, Panel& panel, Stage& stage, const std::string& scenePath, std::string& errors);

} // namespace SceneDumpImport
