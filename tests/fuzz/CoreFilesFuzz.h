#pragma once
// Shared by the file reader fuzz targets: the input is written to a file of
// the reader's own kind in a private folder, as a user's file would be.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

inline std::filesystem::path fuzzFolder() {
    static const std::filesystem::path folder = [] {
        auto made = std::filesystem::temp_directory_path() / ("quarvel-fuzz-" + std::to_string(getpid()));
        // A folder of an earlier process of the same id holds its files: the
        // targets that check what a run wrote beside their input start empty.
        std::error_code error;
        std::filesystem::remove_all(made, error);
        std::filesystem::create_directories(made / "Panels");
        return made;
    }();
    return folder;
}

inline std::string writeFuzzFile(const char* name, const uint8_t* data, size_t size) {
    const std::filesystem::path path = fuzzFolder() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}
