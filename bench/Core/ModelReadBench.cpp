// Reading models through the model entry's file road: an OBJ file of one
// triangle per group (each group a geometry of its own), and a USD text
// file taking one triangle in through a 4-way diamond of references, 4^n
// meshes from a kilobyte. The time should grow with the meshes kept, not
// with their square. And a USD text mesh of many faces without corners
// taken in by many prims: the read is refused once its work passes what the
// file's size allows, so its time grows with the file, not with faces times
// places.

#include "Core/StageEntryModel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ModelReadBenchCases {

namespace {
namespace fs = std::filesystem;

std::string writeFile(const std::string& name, const std::string& text) {
    const fs::path path =
        fs::temp_directory_path() / ("quarvel-model-bench-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::string objGroups(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        const std::string x = std::to_string(k);
        text += "g t" + x + "\nv " + x + " 0 0\nv " + x + " 1 0\nv " + x + " 0 1\nf " + std::to_string(3 * k + 1) +
                " " + std::to_string(3 * k + 2) + " " + std::to_string(3 * k + 3) + "\n";
    }
    return text;
}

std::string usdaDiamond(int levels) {
    std::string text = "#usda 1.0\ndef Mesh \"M\" {\n point3f[] points = [(0,0,0),(1,0,0),(0,1,0)]\n"
                       " int[] faceVertexCounts = [3]\n int[] faceVertexIndices = [0,1,2]\n}\n";
    std::string below = "/M";
    for (int k = 1; k <= levels; ++k) {
        text += "def Xform \"L" + std::to_string(k) + "\" {\n";
        for (int c = 0; c < 4; ++c)
            text += " def \"c" + std::to_string(c) + "\" (references = <" + below + ">) {}\n";
        text += "}\n";
        below = "/L" + std::to_string(k);
    }
    return text;
}

std::string usdaFaceLoop(int faces, int places) {
    std::string text = "#usda 1.0\ndef Mesh \"M\" {\n int[] faceVertexCounts = [";
    for (int i = 0; i < faces; ++i)
        text += "0,";
    text += "3]\n int[] faceVertexIndices = [0,1,2]\n point3f[] points = [(0,0,0),(1,0,0),(0,1,0)]\n}\n";
    for (int i = 0; i < places; ++i)
        text += "def \"R" + std::to_string(i) + "\" ( references = </M> ) {}\n";
    return text;
}

void read(benchmark::State& state, const std::string& path) {
    size_t meshes = 0;
    for (auto _ : state) {
        std::string errors;
        auto model = StageEntryModel::readModelFile(path, "", 1.0f, errors);
        meshes = model ? model->meshArray().size() : 0;
        benchmark::DoNotOptimize(model);
    }
    state.counters["meshes"] = double(meshes);
    fs::remove(path);
}

void BM_ObjGroups(benchmark::State& state) { read(state, writeFile("groups.obj", objGroups(int(state.range(0))))); }
BENCHMARK(BM_ObjGroups)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_UsdaDiamond(benchmark::State& state) {
    read(state, writeFile("diamond.usda", usdaDiamond(int(state.range(0)))));
}
BENCHMARK(BM_UsdaDiamond)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_UsdaFaceLoop(benchmark::State& state) {
    read(state, writeFile("faces.usda", usdaFaceLoop(int(state.range(0)), int(state.range(1)))));
}
BENCHMARK(BM_UsdaFaceLoop)->Args({100000, 10000})->Args({1000000, 39000})->Unit(benchmark::kMillisecond);

} // namespace

} // namespace ModelReadBenchCases
