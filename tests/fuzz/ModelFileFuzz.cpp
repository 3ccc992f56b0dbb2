// OBJ and 3DS model files: counted as the importer would read them, then,
// when the count is within the model's bounds, read by the reader program's
// own reading function in this process, which must build no more than the
// count said: the scene's nodes, meshes, vertices and materials (the
// importer's stand-in default materials aside), and the vertices its nodes
// place. The first byte chooses the
// kind (even: OBJ, odd: 3DS); the file is the rest. The importer (assimp) is
// not instrumented: its own faults show as crashes only.
#include "Base/ArticulatedModel.h"
#include "Base/ModelFileCounts.h"
#include "Base/ModelReader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The count fell below what the importer built: the next habit of the
// importer the count does not read.
void belowTheImporter(const char* what, uint64_t counted, uint64_t built) {
    std::fprintf(stderr, "The count is below what the importer built: %s counted %llu, built %llu\n", what,
                 (unsigned long long)counted, (unsigned long long)built);
    std::abort();
}

} // namespace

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
    std::string errors;
    G3D::ModelFileCounts counts;
    if (!G3D::modelFileWithinBounds(path, errors, &counts))
        return 0;
    G3D::ModelReader::SceneCounts built;
    G3D::ModelReader::LogLines log;
    std::string answer;
    G3D::ModelReader::importAnswer(path, 1.0f, false, log,
                                   [&](const void* bytes, size_t size) {
                                       answer.append(static_cast<const char*>(bytes), size);
                                       return true;
                                   },
                                   &built);
    // The scene's root is a node the count does not name.
    if (built.nodes > 0 && built.nodes - 1 > counts.objects)
        belowTheImporter("nodes", counts.objects, built.nodes - 1);
    if (built.meshes > counts.meshes)
        belowTheImporter("meshes", counts.meshes, built.meshes);
    if (built.vertices > counts.vertices)
        belowTheImporter("vertices", counts.vertices, built.vertices);
    if (built.materials > counts.materials)
        belowTheImporter("materials", counts.materials, built.materials);
    // The program's reading of the answer.
    G3D::ArticulatedModel model("fuzz");
    std::vector<std::string> lines;
    G3D::ModelReader::readAnswer(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), path, model, lines,
                                 errors);
    // What the nodes place, each placement built apart.
    uint64_t placed = 0;
    for (const auto& geometry : model.geometryArray())
        placed += geometry->vertexArray.size();
    if (placed > counts.placedVertices)
        belowTheImporter("placed vertices", counts.placedVertices, placed);
    return 0;
}
