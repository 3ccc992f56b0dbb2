// OBJ and 3DS model files: counted as the importer would read them, then
// read through the importer when the counts are within the model's bounds.
// The first byte chooses the kind (even: OBJ, odd: 3DS); the file is the
// rest. The importer (assimp) is not instrumented: its own faults show as
// crashes only.
#include "Base/ArticulatedModel.h"
#include "Base/ModelFileCounts.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool obj = data[0] % 2 == 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::istringstream in(bytes);
    // No folder: the count reads no material file.
    if (obj)
        G3D::countObj(in, "", "fuzz.obj");
    else
        G3D::count3ds(in, bytes.size());
    // The importer's road, material files and all, in a folder of its own;
    // QUARVEL_FUZZ_COUNT_ONLY leaves it out, for many more inputs a second.
    static const bool countOnly = std::getenv("QUARVEL_FUZZ_COUNT_ONLY") != nullptr;
    if (countOnly)
        return 0;
    static const std::string folder = [] {
        char name[] = "/tmp/quarvel-model-fuzz-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    const std::string path = folder + (obj ? "/model.obj" : "/model.3ds");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    G3D::ArticulatedModel::Specification specs;
    specs.filename = path;
    specs.cleanGeometry = false;
    std::string errors;
    G3D::ArticulatedModel::create(specs, "fuzz", errors);
    return 0;
}
