#pragma once
// The reader processes the test process started, by their program's name.

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ReaderChildren {

// The children of this process whose name (as the kernel keeps it, cut to
// 15 bytes) starts with prefix.
inline std::vector<pid_t> named(const std::string& prefix) {
    std::vector<pid_t> out;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        long pid = 0;
        while (children >> pid) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            comm >> name;
            if (name.rfind(prefix, 0) == 0)
                out.push_back(pid_t(pid));
        }
    }
    return out;
}

} // namespace ReaderChildren
