// Panel files: header, data block, canvas block and stage block.
#include "Core/Panel.h"
#include "tests/fuzz/CoreFilesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeFuzzFile("panel.zqn", data, size);
    Panel panel;
    panel.setCurrentFilePath(path);
    std::string errors;
    if (panel.loadHeader(errors)) {
        panel.loadCanvas(errors);
        panel.loadStage(errors);
    }
    return 0;
}
