// Project files: header, packed body, panel references and timeline.
#include "Core/Project.h"
#include "tests/fuzz/CoreFilesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeFuzzFile("story.zqz", data, size);
    Project project(64, 32);
    project.setCurrentFilePath(path);
    std::string errors;
    project.load(errors, nullptr);
    return 0;
}
