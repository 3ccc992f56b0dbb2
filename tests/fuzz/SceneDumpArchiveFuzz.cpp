// A scene dump's zipped data folder: the input is the archive, unpacked into
// a fresh folder each run that already holds a link to a folder beside it,
// as an unpacked or cloned dump may, a file of an earlier import, and what
// a killed unpacking leaves (one of its temporary files, and a link of that
// form to a file beside the folder); nothing may be written outside the
// folder, by name or through a link, the earlier file is kept as it was, the
// leftover is gone after an unpacking that succeeds, and no temporary file
// of the unpacking's own stays.
#include "UI/Workspaces/SceneDumpArchive.h"
#include "tests/fuzz/CoreFilesFuzz.h"

#include <zip.h>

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
    const std::string leftover = ".unpacking-0123456789abcdef";
    std::ofstream((folder / leftover).string()) << "partial";
    const std::string victim = "not to be touched";
    std::ofstream((outside / "victim").string()) << victim;
    std::filesystem::create_symlink("../elsewhere/victim", folder / ".unpacking-00000000000000ff", error);
    std::string errors;
    std::string notes;
    const bool extracted = SceneDumpArchive::extract(archive, folder.string(), errors, notes);
    // Only the folder itself may have been written beside the archive.
    for (const auto& entry : std::filesystem::directory_iterator(fuzzFolder()))
        if (entry.path().filename() != "scene.zip" && entry.path().filename() != "unpacked" &&
            entry.path().filename() != "Panels")
            std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(unpacked))
        if (entry.path().filename() != "scene" && entry.path().filename() != "elsewhere")
            std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(outside))
        if (entry.path().filename() != "victim")
            std::abort();
    std::ifstream untouched((outside / "victim").string());
    if (std::string(std::istreambuf_iterator<char>(untouched), {}) != victim)
        std::abort();
    // The archive's own names may take the temporary files' form.
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, nullptr);
    const auto archived = [&](const std::filesystem::path& path) {
        const std::string name = std::filesystem::relative(path, folder, error).generic_string();
        return zip &&
               (zip_name_locate(zip, name.c_str(), 0) >= 0 || zip_name_locate(zip, ("./" + name).c_str(), 0) >= 0);
    };
    // The leftover goes when the unpacking succeeds.
    if (extracted && std::filesystem::exists(std::filesystem::symlink_status(folder / leftover)) &&
        !archived(folder / leftover))
        std::abort();
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        if (name.rfind(".unpacking-", 0) == 0 && name.size() == leftover.size() && name != leftover &&
            !it->is_symlink(error) && it->is_regular_file(error) && !archived(it->path()))
            std::abort();
    }
    if (zip)
        zip_discard(zip);
    return 0;
}
