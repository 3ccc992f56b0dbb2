#pragma once
// Small media files made during the test run with Debian's sox and ffmpeg,
// in a temporary folder that the owner removes.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace AudioFixtures {

inline bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool haveSoxAndFfmpeg() { return haveTool("sox") && haveTool("ffmpeg"); }

// A new empty folder under the system's temporary folder; empty on failure.
inline std::string makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-audio-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Runs a shell command quietly (its own redirections still apply); true
// when it exits with 0.
inline bool run(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0; }

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

} // namespace AudioFixtures
