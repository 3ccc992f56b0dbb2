// A scene dump's zipped data folder: the input is the archive, unpacked into
// a fresh folder each run that already holds a link to a folder beside it,
// as an unpacked or cloned dump may, and a file of an earlier import;
// nothing may be written outside the folder, by name or through the link,
// the earlier file is kept as it was, and no temporary file stays.
#include "UI/Workspaces/SceneDumpArchive.h"
#include "tests/fuzz/CoreFilesFuzz.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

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
    const std::string earlier = "from an earlier import";
    std::ofstream((folder / "x.temp").string()) << earlier;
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
    std::ifstream kept((folder / "x.temp").string());
    if (std::string(std::istreambuf_iterator<char>(kept), {}) != earlier)
        std::abort();
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (it->path().filename().string().rfind(".unpacking-", 0) == 0)
            std::abort();
    }
    return 0;
}
