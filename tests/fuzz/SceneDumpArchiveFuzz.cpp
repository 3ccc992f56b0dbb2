// A scene dump's zipped data folder: the input is the archive, unpacked into
// a fresh folder each run that already holds a link to a folder beside it,
// as an unpacked or cloned dump may; nothing may be written outside the
// folder, by name or through the link.
#include "UI/Workspaces/SceneDumpArchive.h"
#include "tests/fuzz/CoreFilesFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archive = writeFuzzFile("scene.zip", data, size);
    const std::filesystem::path unpacked = fuzzFolder() / "unpacked";
    const std::filesystem::path folder = unpacked / "scene";
    const std::filesystem::path outside = unpacked / "elsewhere";
    std::error_code error;
    std::filesystem::remove_all(unpacked, error);
    std::filesystem::create_directories(folder, error);
    std::filesystem::create_directories(outside, error);
    std::filesystem::create_directory_symlink("../elsewhere", folder / "Textures", error);
    std::string errors;
    std::string notes;
    SceneDumpArchive::extract(archive, folder.string(), errors, notes);
    // Only the folder itself may have been written beside the archive.
    for (const auto& entry : std::filesystem::directory_iterator(fuzzFolder()))
        if (entry.path().filename() != "scene.zip" && entry.path().filename() != "unpacked" &&
            entry.path().filename() != "Panels")
            std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(unpacked))
        if (entry.path().filename() != "scene" && entry.path().filename() != "elsewhere")
            std::abort();
    if (!std::filesystem::is_empty(outside, error))
        std::abort();
    return 0;
}
