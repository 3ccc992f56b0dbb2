#pragma once
// Writes a panel's stage as a scene dump that SceneDumpImport reads back:
// the scene file as Any text at the chosen path, and beside it a data
// folder named like it holding one Wavefront OBJ file per model entry, one
// material file (Any text, ".lbu") per stage material and a copy of every
// texture file the materials name. Model and material names become file
// names through FilePath::makeLegalFilename, so none can point outside the
// data folder. Files are written through ".temp" files moved into place.

#include <string>

class Stage;

namespace SceneDumpExport {

// False, with "\n"-ended lines appended to errors, when the data folder or
// a file could not be written; missing texture files are not copied.
bool exportStage(const Stage& stage, const std::string& path, std::string& errors);

} // namespace SceneDumpExport
