#pragma once
// What a program run left on disk, read back as the program reads it.

#include <string>

namespace SavedPanels {

// The pixels with alpha in the bitmap layers of the named panel's saved
// canvas, or of the project's only panel when name is empty; -1 when the
// project or the panel does not load.
long paintedPixels(const std::string& projectFile, const std::string& name, std::string& errors);

} // namespace SavedPanels
