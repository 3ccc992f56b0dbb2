// The scene dump import's unpacking of a zipped data folder 900 folders
// deep, holding 300 or 5,000 files in its deepest folder (written by
// Python's zipfile, an outside writer): into an empty folder ("first"), and
// again into the folder the first one filled ("again"), where every file is
// found and kept. The reference is the first unpacking of the same archive:
// "again" looks at each folder once and writes nothing, so it should take
// no longer; before, it looked at every folder on the way to every file.

#include "UI/Workspaces/SceneDumpArchive.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace SceneDumpArchiveBenchCases {

namespace {

namespace fs = std::filesystem;

constexpr int kDepth = 900;

fs::path benchFolder() {
    return fs::temp_directory_path() / ("quarvel_scene_dump_bench_" + std::to_string(::getpid()));
}

// The archive of files entries, made once per count.
std::string archive(int files) {
    const fs::path path = benchFolder() / ("deep-" + std::to_string(files) + ".zip");
    if (!fs::exists(path)) {
        fs::create_directories(path.parent_path());
        const std::string command = "/usr/bin/python3 -c \"import sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                    "deep = '/'.join(['d'] * int(sys.argv[2]))\n"
                                    "for i in range(int(sys.argv[3])):\n"
                                    "    z.writestr(deep + '/f%d' % i, 'file %d' % i)\n"
                                    "z.close()\" '" +
                                    path.string() + "' " + std::to_string(kDepth) + " " + std::to_string(files);
        if (std::system(command.c_str()) != 0)
            return std::string();
    }
    return path.string();
}

void unpack(benchmark::State& state, bool again) {
    const int files = int(state.range(0));
    const std::string zip = archive(files);
    if (zip.empty()) {
        state.SkipWithError("python3 could not write the archive");
        return;
    }
    const std::string folder = (benchFolder() / ("unpacked-" + std::to_string(files))).string();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    std::string errors, notes;
    if (again && !SceneDumpArchive::extract(zip, folder, errors, notes)) {
        state.SkipWithError(errors.c_str());
        return;
    }
    for (auto _ : state) {
        if (!again) {
            state.PauseTiming();
            fs::remove_all(folder, ignored);
            state.ResumeTiming();
        }
        errors.clear();
        notes.clear();
        if (!SceneDumpArchive::extract(zip, folder, errors, notes)) {
            state.SkipWithError(errors.c_str());
            break;
        }
    }
    state.counters["files"] = files;
    fs::remove_all(folder, ignored);
}

void BM_SceneDumpUnpackFirst(benchmark::State& state) { unpack(state, false); }
void BM_SceneDumpUnpackAgain(benchmark::State& state) { unpack(state, true); }

BENCHMARK(BM_SceneDumpUnpackFirst)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneDumpUnpackAgain)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace SceneDumpArchiveBenchCases
