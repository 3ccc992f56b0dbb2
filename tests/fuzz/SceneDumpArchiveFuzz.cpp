// A scene dump's zipped data folder: the input is the archive, unpacked into
// a fresh folder each run; nothing may be written outside it.
#include "UI/Workspaces/SceneDumpArchive.h"
#include "tests/fuzz/CoreFilesFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archive = writeFuzzFile("scene.zip", data, size);
    const std::filesystem::path folder = fuzzFolder() / "unpacked" / "scene";
    std::error_code error;
    std::filesystem::remove_all(fuzzFolder() / "unpacked", error);
    std::string errors;
    std::string notes;
    SceneDumpArchive::extract(archive, folder.string(), errors, notes);
    // Only the folder itself may have been written beside the archive.
    for (const auto& entry : std::filesystem::directory_iterator(fuzzFolder()))
        if (entry.path().filename() != "scene.zip" && entry.path().filename() != "unpacked" &&
            entry.path().filename() != "Panels")
            std::abort();
    return 0;
}
