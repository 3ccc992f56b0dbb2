// The cost of reading OBJ files in the reader program: the primitive cube
// read with the importer in this process (as every read was before the
// reader) and through the reader; and 50 distinct OBJ models read as a
// stage's references are when a project opens (one task each, in
// parallel), both ways. The in-process road builds and reads the same
// answer the reader sends, which costs microseconds over the import alone.
// Then the slowest files the count admits, each at a bound of the count,
// read as an Add reads them: the count, then the reader.

#include "Base/ArticulatedModel.h"
#include "Base/Dispatch.h"
#include "Base/ModelFileCounts.h"
#include "Base/ModelReader.h"
#include "tests/Support/HostileModelFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <sstream>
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

namespace {

std::string repeatedLines(size_t count, const std::string& line) {
    std::string out;
    out.reserve(count * (line.size() + 1));
    for (size_t i = 0; i < count; ++i)
        out += line + "\n";
    return out;
}

// The largest n whose text the count admits, by halving.
size_t largestAdmitted(size_t low, size_t high, const std::function<bool(size_t)>& admitted) {
    while (low < high) {
        const size_t middle = low + (high - low + 1) / 2;
        if (admitted(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

G3D::ModelFileCounts countOf(const std::string& text) {
    std::istringstream in(text);
    return G3D::countObj(in, "", "bench.obj");
}

// n faces of a run of 64 digits after one triangle: the importer reads a
// run anew from every other digit, a polygon of 32 corners.
std::string digitRun(size_t n) {
    return "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n" + repeatedLines(n, "f " + std::string(64, '1'));
}

// 2,000 groups, then n objects named as the last group: each is looked up
// among all the groups.
std::string lookups(size_t n) {
    std::string out = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int k = 0; k < 2000; ++k)
        out += "g g" + std::to_string(k) + "\nf 1 2 3\n";
    return out + repeatedLines(n, "o g1999");
}

// Arg 0: a band of 2,000 corners, at the polygon bound; 1: a run of digits
// at the bound of indices read again; 2: names looked up at the bound of
// comparisons; 3: the band and the names at once (a run of digits weighs
// as a polygon too, so no file reaches both bounds); 4: a 3DS mesh of 65,535 faces placed
// by as many keyframe nodes as the file's budget admits; 5: a convex
// polygon of 15,811 corners, at the polygon bound; 6: kind 4 in a file of
// 3.5 MB; 7: objects named by 1,000 characters alike but for their last
// seven; 8: materials named so by 4,000 characters, switched between the
// last two; 9: a 3DS of keyframe nodes named so by 10,000 characters. Kinds
// 7-9 are at the bound of comparisons weighed by the bytes compared.
const std::string& slowestAdmitted(int kind) {
    static std::map<int, std::string> paths;
    auto& path = paths[kind];
    if (!path.empty())
        return path;
    using AM = G3D::ArticulatedModel;
    const std::string band = HostileModelFiles::objPolygonBand(2000);
    const std::string digits = kind != 1 ? std::string() : digitRun(largestAdmitted(1, 1000000, [](size_t n) {
        const G3D::ModelFileCounts counts = countOf(digitRun(n));
        return counts.indexDigits <= AM::kMaxObjIndexRescans && counts.polygonWork <= AM::kMaxObjPolygonWork;
    }));
    // The band's vertices come after the names' own.
    std::string bandAfter = "o band\n" + band.substr(0, band.find('f')) + "f";
    for (size_t i = 0; i < 2000; ++i)
        bandAfter += " " + std::to_string(-int(2000 - i));
    bandAfter += "\n";
    const std::string tail = kind == 3 ? bandAfter : std::string();
    const std::string names =
        kind != 2 && kind != 3 ? std::string() : lookups(largestAdmitted(1, 1000000, [&](size_t n) {
            const G3D::ModelFileCounts counts = countOf(lookups(n) + tail);
            return counts.nameComparisons <= AM::kMaxNameComparisons && counts.polygonWork <= AM::kMaxObjPolygonWork;
        }));
    std::string text;
    std::string name = "bench.obj";
    if (kind >= 7 && kind <= 9) {
        const size_t length = kind == 7 ? 1000 : kind == 8 ? 4000 : 10000;
        const auto alike = [&](size_t i) {
            char digits[24];
            std::snprintf(digits, sizeof digits, "%07zu", i);
            return std::string(length - 7, 'a') + digits;
        };
        const std::function<std::string(size_t)> make = [&](size_t n) {
            if (kind == 9) {
                using namespace ThreeDsFile;
                std::string nodes;
                for (size_t i = 0; i < n; ++i)
                    nodes += chunk(0xB002, chunk(0xB030, u16(uint16_t(i))) +
                                               chunk(0xB010, alike(i) + '\0' + u16(0) + u16(0) + u16(0xffff)));
                return chunk(0x4D4D, chunk(0xB000, nodes));
            }
            std::string out = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
            const std::string word = kind == 7 ? "o " : "usemtl ";
            for (size_t i = 0; i < n; ++i)
                out += word + alike(i) + "\nf 1 2 3\n";
            if (kind == 8)
                for (size_t j = 0; j < n; ++j)
                    out += word + alike(n - 1 - (j & 1)) + "\nf 1 2 3\n";
            return out;
        };
        const size_t n = largestAdmitted(1, kind == 9 ? 65535 : 100000, [&](size_t k) {
            const std::string bytes = make(k);
            std::istringstream in(bytes);
            const G3D::ModelFileCounts counts =
                kind == 9 ? G3D::count3ds(in, bytes.size()) : G3D::countObj(in, "", "bench.obj");
            return counts.nameComparisons <= AM::kMaxNameComparisons;
        });
        text = make(n);
        if (kind == 9)
            name = "bench.3ds";
    } else if (kind == 0) {
        text = band;
    } else if (kind == 1) {
        text = digits;
    } else if (kind == 2) {
        text = names;
    } else if (kind == 3) {
        text = names + tail;
    } else if (kind == 5) {
        // A convex polygon at the bound: the square of its corners.
        const size_t n = 15811;
        char line[96];
        for (size_t i = 0; i < n; ++i) {
            const double angle = 2 * M_PI * double(i) / double(n);
            std::snprintf(line, sizeof line, "v %.9f %.9f 0\n", std::cos(angle), std::sin(angle));
            text += line;
        }
        text += "f";
        for (size_t i = 1; i <= n; ++i)
            text += " " + std::to_string(i);
        text += "\n";
    } else {
        name = "bench.3ds";
        // Kind 6 pads the file to 3.5 MB with a chunk the importer skips:
        // the budget grows with the file.
        const std::string padding = kind == 6 ? ThreeDsFile::chunk(0x1234, std::string(size_t(3) << 20, 'x')) : "";
        const size_t nodes = largestAdmitted(1, 4096, [&](size_t k) {
            const std::string bytes = HostileModelFiles::threeDsNodeInstances(k, 65535) + padding;
            std::istringstream in(bytes);
            return G3D::placedBytes(G3D::count3ds(in, bytes.size())) <= G3D::placedGeometryBudget(bytes.size());
        });
        text = HostileModelFiles::threeDsNodeInstances(nodes, 65535) + padding;
    }
    const fs::path folder = fs::temp_directory_path() / ("quarvel-reader-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    path = (folder / (std::to_string(kind) + "-" + name)).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

static void BM_SlowestAdmittedRead(benchmark::State& state) {
    const std::string& path = slowestAdmitted(int(state.range(0)));
    state.counters["file KB"] = double(fs::file_size(path)) / 1024.0;
    // The importer may refuse a file after its work (an index past the
    // vertices): the wait is the same.
    double read = 0;
    for (auto _ : state) {
        // As a stage's entry reads its file.
        G3D::ArticulatedModel::Specification specs;
        specs.filename = path;
        specs.cleanGeometry = false;
        std::string errors;
        read = G3D::ArticulatedModel::create(specs, "model", errors) ? 1 : 0;
        if (errors.find("it was not read") != std::string::npos)
            state.SkipWithError(errors.c_str());
    }
    state.counters["read"] = read;
}
BENCHMARK(BM_SlowestAdmittedRead)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace ModelReaderBenchCases
