// The OBJ count's speed over the text it meets most: quads after four
// positions (the shape of the largest files refused for their vertices),
// and triangles with texture and normal slots. Bytes per second is the
// figure: a file past the vertex bound is refused once the count has read
// about a hundred megabytes of such text. Then that file itself, 2 GB of
// quads (past the bound, a hole that reads as NUL bytes), refused by the
// check every model read makes first: the time from its opening to its
// refusal.

#include "Base/ArticulatedModel.h"
#include "Base/ModelFileCounts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace ModelFileCountsBenchCases {

namespace {

std::string text(const std::string& face, size_t faces) {
    std::string out = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";
    out.reserve(out.size() + face.size() * faces);
    for (size_t i = 0; i < faces; ++i)
        out += face;
    return out;
}

void count(benchmark::State& state, const std::string& face) {
    const std::string obj = text(face, size_t(32) << 20 >> 4);
    for (auto _ : state) {
        std::istringstream in(obj);
        const G3D::ModelFileCounts counts = G3D::countObj(in, "", "bench.obj", nullptr, obj.size());
        benchmark::DoNotOptimize(counts.vertices);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(obj.size()));
}

void BM_CountQuads(benchmark::State& state) { count(state, "f 1 2 3 4\n"); }
BENCHMARK(BM_CountQuads)->Unit(benchmark::kMillisecond);

void BM_CountTrianglesWithSlots(benchmark::State& state) { count(state, "f 1/1/1 2/1/1 3/1/1\n"); }
BENCHMARK(BM_CountTrianglesWithSlots)->Unit(benchmark::kMillisecond);

void BM_RefuseTwoGigabytesOfQuads(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path path = fs::temp_directory_path() / ("quarvel-quads-" + std::to_string(::getpid()) + ".obj");
    {
        std::ofstream out(path, std::ios::binary);
        out << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
        for (uint64_t i = 0; i < G3D::ArticulatedModel::kMaxVertices / 4 + 1; ++i)
            out << "f 1 2 3 4\n";
    }
    fs::resize_file(path, uint64_t(2) << 30);
    for (auto _ : state) {
        std::string errors;
        if (G3D::modelFileWithinBounds(path.string(), errors))
            state.SkipWithError("the 2 GB of quads was not refused");
    }
    fs::remove(path);
}
BENCHMARK(BM_RefuseTwoGigabytesOfQuads)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace ModelFileCountsBenchCases
