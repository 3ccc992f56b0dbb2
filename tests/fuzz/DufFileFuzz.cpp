// DAZ scene and asset files, plain or gzip compressed.
#include "Core/ModelDufParser.h"
#include "tests/fuzz/CoreFilesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeFuzzFile("scene.duf", data, size);
    std::string errors;
    ModelDufParser().load(fuzzFolder().string(), path, errors);
    return 0;
}
