// The cost of reading OBJ files in the reader program: the primitive cube
// read with the importer in this process (as every read was before the
// reader) and through the reader; and 50 distinct OBJ models read as a
// stage's references are when a project opens (one task each, in
// parallel), both ways. The in-process road builds and reads the same
// answer the reader sends, which costs microseconds over the import alone.

#include "Base/ArticulatedModel.h"
#include "Base/Dispatch.h"
#include "Base/ModelReader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ModelReaderBenchCases {

namespace {
namespace fs = std::filesystem;

std::string primitiveCube() {
    return (fs::path(QUARVEL_SOURCE_DIR) / "Resources/Tools/PrimitiveAssetLibrary/Cube.obj").string();
}

std::shared_ptr<G3D::ArticulatedModel> readInProcess(const std::string& path) {
    std::string answer;
    G3D::ModelReader::LogLines log;
    G3D::ModelReader::importAnswer(path, 1.0f, false, log, [&](const void* data, size_t size) {
        answer.append(static_cast<const char*>(data), size);
        return true;
    });
    auto model = G3D::ArticulatedModel::createEmpty("model");
    std::vector<std::string> lines;
    std::string errors;
    if (!G3D::ModelReader::readAnswer(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), path, *model,
                                      lines, errors))
        return nullptr;
    return model;
}

std::shared_ptr<G3D::ArticulatedModel> readThroughReader(const std::string& path) {
    G3D::ArticulatedModel::Specification specs;
    specs.filename = path;
    specs.cleanGeometry = false;
    std::string errors;
    return G3D::ArticulatedModel::create(specs, "model", errors);
}

// 50 distinct models: the primitives, each moved, as separate files.
const std::vector<std::string>& fiftyModels() {
    static const std::vector<std::string> paths = [] {
        const fs::path folder = fs::temp_directory_path() / ("quarvel-reader-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const char* names[] = {"Cube", "Sphere", "Cylinder", "Cone", "Plane"};
        std::vector<std::string> out;
        for (int i = 0; i < 50; ++i) {
            std::ifstream in(fs::path(QUARVEL_SOURCE_DIR) / "Resources/Tools/PrimitiveAssetLibrary" /
                             (std::string(names[i % 5]) + ".obj"));
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            const std::string path = (folder / ("model-" + std::to_string(i) + ".obj")).string();
            std::ofstream(path) << "# model " << i << "\n" << text;
            out.push_back(path);
        }
        return out;
    }();
    return paths;
}

} // namespace

static void BM_PrimitiveCubeInProcess(benchmark::State& state) {
    const std::string path = primitiveCube();
    for (auto _ : state)
        benchmark::DoNotOptimize(readInProcess(path));
}
BENCHMARK(BM_PrimitiveCubeInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PrimitiveCubeThroughTheReader(benchmark::State& state) {
    const std::string path = primitiveCube();
    for (auto _ : state)
        benchmark::DoNotOptimize(readThroughReader(path));
}
BENCHMARK(BM_PrimitiveCubeThroughTheReader)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: in process (before), 1: through the reader (now).
static void BM_FiftyStageModels(benchmark::State& state) {
    const std::vector<std::string>& paths = fiftyModels();
    const bool reader = state.range(0) == 1;
    for (auto _ : state) {
        std::vector<std::shared_ptr<G3D::ArticulatedModel>> models(paths.size());
        Dispatch::apply(paths.size(), [&](size_t i) {
            models[i] = reader ? readThroughReader(paths[i]) : readInProcess(paths[i]);
        });
        for (const auto& model : models)
            if (!model)
                state.SkipWithError("a model did not read");
    }
}
BENCHMARK(BM_FiftyStageModels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace ModelReaderBenchCases
