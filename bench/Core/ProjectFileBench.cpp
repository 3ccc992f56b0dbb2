// Saving and loading a project of 200 panels, each a panel file with a
// 1920 x 1080 canvas of three layers holding a filled area, beside the packed
// project file; and, for reference in the same run, zlib at level 6 in one
// call on one thread over the same raw canvas streams, and the loads' floor:
// the same panel files read and their compressed blocks inflated by
// libdeflate, on all cores, into buffers each thread reuses, into fresh
// memory kept until all are read, and into kept memory touched before.
// The loads report the CPU time of all threads, which a shared machine
// disturbs less than their wall time, and their page faults.

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include "Base/BinaryOutput.h"
#include "Base/Dispatch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <libdeflate.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

namespace ProjectFileBenchCases {

namespace {
namespace fs = std::filesystem;

constexpr int kPanelCount = 200;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLayerCount = 3;

// Minor page faults of the whole process so far: each is a fresh page the
// kernel zeroed and mapped, the first-touch cost a load pays for its memory.
double minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

fs::path benchFolder()
{
    const fs::path folder = fs::temp_directory_path() / "ProjectFileBench";
    fs::remove_all(folder);
    fs::create_directories(folder / "Panels");
    return folder;
}

// A panel whose three layers each hold a 512 x 512 filled area.
std::shared_ptr<Panel> filledPanel(int index)
{
    auto panel = std::make_shared<Panel>("P" + std::to_string(index), kWidth, kHeight, nullptr);
    Canvas* canvas = panel->canvas();
    for (int i = 1; i < kLayerCount; ++i)
        canvas->addLayer(std::make_shared<Layer>("Layer " + std::to_string(i + 1)), "", false, false);
    for (int i = 0; i < kLayerCount; ++i)
        canvas->getLayer(i)->fillColorLayer(100 * i, 50 * i, 100 * i + 512, 50 * i + 512, uint8_t(40 * i), 90,
                                            200, 255);
    return panel;
}

void fillProject(Project& project, const fs::path& folder)
{
    project.setCurrentFilePath((folder / "bench.zqz").string());
    for (int i = 0; i < kPanelCount; ++i) {
        auto panel = filledPanel(i);
        panel->setCurrentFilePath((folder / "Panels" / (panel->name() + ".zqn")).string());
        project.panelPushBack(panel);
    }
}

// All panels saved together, as a save of the whole project does, then the
// project file.
void BM_SaveProjectOf200Panels(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    Project project(kWidth, kHeight);
    fillProject(project, folder);
    const std::vector<std::shared_ptr<Panel>> panels(project.panels().begin(), project.panels().end());
    for (auto _ : state) {
        std::string errors;
        benchmark::DoNotOptimize(Panel::saveAll(panels, errors, false, nullptr));
        benchmark::DoNotOptimize(project.save(errors, false, true));
    }
    fs::remove_all(folder);
}

// The same panels saved one after the other on this thread.
void BM_SaveProjectOf200PanelsOneByOne(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    Project project(kWidth, kHeight);
    fillProject(project, folder);
    for (auto _ : state) {
        std::string errors;
        for (const auto& panel : project.panels())
            benchmark::DoNotOptimize(panel->save(errors, false));
        benchmark::DoNotOptimize(project.save(errors, false, true));
    }
    fs::remove_all(folder);
}

// The reference: the raw canvas streams of the same 200 panels, each
// compressed by zlib at level 6 in one call, all on one thread.
void BM_Zlib6OneCallOf200PanelsRaw(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> raw;
    for (int i = 0; i < kPanelCount; ++i) {
        G3D::BinaryOutput stream;
        std::string errors;
        filledPanel(i)->canvas()->streamOut(stream, errors);
        raw.push_back(stream.buffer());
    }
    int64_t bytes = 0;
    for (const auto& r : raw)
        bytes += int64_t(r.size());
    std::vector<uint8_t> packed(compressBound(uLong(raw.front().size())) + 1024);
    for (auto _ : state) {
        for (const auto& r : raw) {
            uLongf length = uLongf(packed.size());
            benchmark::DoNotOptimize(compress2(packed.data(), &length, r.data(), uLong(r.size()), 6));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// A project of 200 saved panels whose canvases are closed.
std::string savedProject(const fs::path& folder)
{
    const std::string path = (folder / "bench.zqz").string();
    Project project(kWidth, kHeight);
    project.setCurrentFilePath(path);
    std::string errors;
    for (int i = 0; i < kPanelCount; ++i) {
        auto panel = filledPanel(i);
        panel->saveAs(errors, panel->name(), (folder / "Panels" / (panel->name() + ".zqn")).string(), false);
        panel->closeCanvas();
        project.panelPushBack(panel);
    }
    project.save(errors, false, true);
    return path;
}

// Opens the project at the path with every panel's canvas and stage, and
// when asked saves it whole before it closes.
void openWhole(const std::string& path, bool resave = false)
{
    Project project(kWidth, kHeight);
    project.setCurrentFilePath(path);
    std::string errors;
    benchmark::DoNotOptimize(project.load(errors, nullptr));
    const std::vector<std::shared_ptr<Panel>> panels(project.panels().begin(), project.panels().end());
    benchmark::DoNotOptimize(Panel::loadAll(panels, errors, nullptr));
    if (resave) {
        benchmark::DoNotOptimize(Panel::saveAll(panels, errors, false, nullptr));
        benchmark::DoNotOptimize(project.save(errors, false, true));
    }
}

// The project, then every panel's canvas and stage asked for at once.
void BM_LoadProjectOf200PanelsWithCanvases(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    const std::string path = savedProject(folder);
    const double faults = minorFaults();
    for (auto _ : state)
        openWhole(path);
    state.counters["faults"] = benchmark::Counter(minorFaults() - faults, benchmark::Counter::kAvgIterations);
    fs::remove_all(folder);
}

// The same project opened again in the same process, as a second and later
// open: one untimed open before the loop leaves behind what a closed
// project gives back.
void BM_ReopenProjectOf200PanelsWithCanvases(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    const std::string path = savedProject(folder);
    openWhole(path);
    const double faults = minorFaults();
    for (auto _ : state)
        openWhole(path);
    state.counters["faults"] = benchmark::Counter(minorFaults() - faults, benchmark::Counter::kAvgIterations);
    fs::remove_all(folder);
}

// The same project opened right after it was opened, saved whole and
// closed: a later open that follows a save.
void BM_ReopenProjectOf200PanelsAfterResave(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    const std::string path = savedProject(folder);
    openWhole(path);
    double faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openWhole(path, true);
        const double before = minorFaults();
        state.ResumeTiming();
        openWhole(path);
        faults += minorFaults() - before;
    }
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    fs::remove_all(folder);
}

// Closing the project opened as above: its panels, canvases and stages
// dropped on this thread, their expanded blocks given back for the next
// open. The open is not timed.
void BM_CloseProjectOf200PanelsWithCanvases(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    const std::string path = savedProject(folder);
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Project>(kWidth, kHeight);
        project->setCurrentFilePath(path);
        std::string errors;
        benchmark::DoNotOptimize(project->load(errors, nullptr));
        {
            const std::vector<std::shared_ptr<Panel>> panels(project->panels().begin(), project->panels().end());
            benchmark::DoNotOptimize(Panel::loadAll(panels, errors, nullptr));
        }
        state.ResumeTiming();
        project.reset();
    }
    fs::remove_all(folder);
}

// The same with the canvases read one after the other on this thread.
void BM_LoadProjectOf200PanelsWithCanvasesOneByOne(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    const std::string path = savedProject(folder);
    const double faults = minorFaults();
    for (auto _ : state) {
        Project project(kWidth, kHeight);
        project.setCurrentFilePath(path);
        std::string errors;
        benchmark::DoNotOptimize(project.load(errors, nullptr));
        for (const auto& panel : project.panels()) {
            benchmark::DoNotOptimize(panel->loadCanvas(errors));
            benchmark::DoNotOptimize(panel->loadStage(errors));
        }
    }
    state.counters["faults"] = benchmark::Counter(minorFaults() - faults, benchmark::Counter::kAvgIterations);
    fs::remove_all(folder);
}

// A compressed block as the streams write it: its expanded size in four
// little-endian bytes, then a zlib stream. Where it lies in its file, or in
// the expanded bytes of the block before it in the list (nested blocks).
struct PackedBlock {
    int parent = -1;
    size_t offset = 0;
    size_t packed = 0;
    size_t size = 0;
};

// Every block in the bytes, found by trying each place that starts like a
// zlib stream; one that inflates to exactly the announced size (which checks
// its Adler-32 too) is a block, and its own bytes are searched in turn.
void findBlocks(libdeflate_decompressor* inflater, const std::vector<uint8_t>& bytes, int parent,
                std::vector<PackedBlock>& blocks, std::vector<std::vector<uint8_t>>& expanded)
{
    size_t at = 0;
    while (at + 6 <= bytes.size()) {
        const size_t size = size_t(bytes[at]) | size_t(bytes[at + 1]) << 8 | size_t(bytes[at + 2]) << 16 |
                            size_t(bytes[at + 3]) << 24;
        const uint8_t cmf = bytes[at + 4];
        const uint8_t flg = bytes[at + 5];
        if (size == 0 || size > (size_t(1) << 30) || cmf != 0x78 || (cmf * 256 + flg) % 31 != 0) {
            ++at;
            continue;
        }
        std::vector<uint8_t> out(size);
        size_t consumed = 0;
        size_t produced = 0;
        if (libdeflate_zlib_decompress_ex(inflater, bytes.data() + at + 4, bytes.size() - at - 4, out.data(), size,
                                          &consumed, &produced) != LIBDEFLATE_SUCCESS ||
            produced != size) {
            ++at;
            continue;
        }
        blocks.push_back({parent, at + 4, consumed, size});
        expanded.push_back(std::move(out));
        const int self = int(blocks.size()) - 1;
        const std::vector<uint8_t> inner = expanded.back();
        findBlocks(inflater, inner, self, blocks, expanded);
        at += 4 + consumed;
    }
}

std::vector<uint8_t> readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(size_t(fs::file_size(path)));
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// The files of a saved project (the project file first, then its panels)
// and where each one's packed blocks are; with keepExpanded each block's
// expanded bytes stay in expanded, touched once.
struct FloorFiles {
    std::vector<std::string> paths;
    std::vector<std::vector<PackedBlock>> blocks;
    std::vector<std::vector<std::vector<uint8_t>>> expanded;
    int64_t bytes = 0;
};

FloorFiles floorFiles(const fs::path& folder, bool keepExpanded)
{
    FloorFiles files;
    files.paths.push_back(savedProject(folder));
    for (const auto& entry : fs::directory_iterator(folder / "Panels"))
        if (entry.is_regular_file() && entry.path().extension() == ".zqn")
            files.paths.push_back(entry.path().string());
    files.blocks.resize(files.paths.size());
    files.expanded.resize(files.paths.size());
    libdeflate_decompressor* finder = libdeflate_alloc_decompressor();
    for (size_t i = 0; i < files.paths.size(); ++i) {
        const std::vector<uint8_t> file = readWhole(files.paths[i]);
        findBlocks(finder, file, -1, files.blocks[i], files.expanded[i]);
        if (!keepExpanded)
            files.expanded[i].clear();
        files.bytes += int64_t(file.size());
    }
    libdeflate_free_decompressor(finder);
    return files;
}

// The floor of BM_LoadProjectOf200PanelsWithCanvases: the project file and
// every panel file read whole, one task per file on all cores, and each
// block in them inflated by libdeflate in one call, nested blocks from their
// parent's expanded bytes. Nothing is parsed or built.
void BM_ReadAndInflateOf200PanelFiles(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    const FloorFiles files = floorFiles(folder, false);
    const std::vector<std::string>& paths = files.paths;
    const std::vector<std::vector<PackedBlock>>& blocks = files.blocks;
    const int64_t bytes = files.bytes;
    size_t blockCount = 0;
    for (const auto& b : blocks)
        blockCount += b.size();
    if (blockCount < size_t(kPanelCount)) {
        state.SkipWithError("the panel files hold fewer compressed blocks than panels");
        fs::remove_all(folder);
        return;
    }
    const double faults = minorFaults();
    for (auto _ : state) {
        Dispatch::apply(paths.size(), [&](size_t i) {
            libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
            const std::vector<uint8_t> file = readWhole(paths[i]);
            std::vector<std::vector<uint8_t>> expanded(blocks[i].size());
            for (size_t b = 0; b < blocks[i].size(); ++b) {
                const PackedBlock& block = blocks[i][b];
                const uint8_t* from = block.parent < 0 ? file.data() : expanded[size_t(block.parent)].data();
                expanded[b].resize(block.size);
                benchmark::DoNotOptimize(libdeflate_zlib_decompress(inflater, from + block.offset, block.packed,
                                                                    expanded[b].data(), block.size, nullptr));
            }
            libdeflate_free_decompressor(inflater);
        });
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["blocks"] = double(blockCount);
    state.counters["faults"] = benchmark::Counter(minorFaults() - faults, benchmark::Counter::kAvgIterations);
    fs::remove_all(folder);
}

// The floor with what a load must do besides: every expanded block kept
// until all files are read, in memory of its own from malloc, then freed, as
// a load holds its canvases until the project is dropped. Its memory comes
// fresh from the kernel, which clears each page on its first touch.
void BM_ReadAndInflateOf200PanelFilesKept(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    const FloorFiles files = floorFiles(folder, false);
    const std::vector<std::string>& paths = files.paths;
    const std::vector<std::vector<PackedBlock>>& blocks = files.blocks;
    using Expanded = std::unique_ptr<uint8_t, decltype(&std::free)>;
    const double faults = minorFaults();
    for (auto _ : state) {
        std::vector<std::vector<Expanded>> kept(paths.size());
        Dispatch::apply(paths.size(), [&](size_t i) {
            libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
            const std::vector<uint8_t> file = readWhole(paths[i]);
            for (size_t b = 0; b < blocks[i].size(); ++b) {
                const PackedBlock& block = blocks[i][b];
                const uint8_t* from = block.parent < 0 ? file.data() : kept[i][size_t(block.parent)].get();
                kept[i].emplace_back(static_cast<uint8_t*>(std::malloc(block.size)), &std::free);
                benchmark::DoNotOptimize(libdeflate_zlib_decompress(inflater, from + block.offset, block.packed,
                                                                    kept[i].back().get(), block.size, nullptr));
            }
            libdeflate_free_decompressor(inflater);
        });
    }
    state.counters["faults"] = benchmark::Counter(minorFaults() - faults, benchmark::Counter::kAvgIterations);
    fs::remove_all(folder);
}

// The floor once more, each block inflated into a buffer of its own that
// was allocated and touched before the loop: what a load that keeps its
// canvases pays at least once no page is fresh, the inflating and the
// writing of every expanded byte to memory.
void BM_ReadAndInflateOf200PanelFilesIntoTouchedMemory(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    FloorFiles files = floorFiles(folder, true);
    const std::vector<std::string>& paths = files.paths;
    const std::vector<std::vector<PackedBlock>>& blocks = files.blocks;
    std::vector<std::vector<std::vector<uint8_t>>>& kept = files.expanded;
    const double faults = minorFaults();
    for (auto _ : state) {
        Dispatch::apply(paths.size(), [&](size_t i) {
            libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
            const std::vector<uint8_t> file = readWhole(paths[i]);
            for (size_t b = 0; b < blocks[i].size(); ++b) {
                const PackedBlock& block = blocks[i][b];
                const uint8_t* from = block.parent < 0 ? file.data() : kept[i][size_t(block.parent)].data();
                benchmark::DoNotOptimize(libdeflate_zlib_decompress(inflater, from + block.offset, block.packed,
                                                                    kept[i][b].data(), block.size, nullptr));
            }
            libdeflate_free_decompressor(inflater);
        });
    }
    state.counters["faults"] = benchmark::Counter(minorFaults() - faults, benchmark::Counter::kAvgIterations);
    fs::remove_all(folder);
}

BENCHMARK(BM_SaveProjectOf200Panels)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SaveProjectOf200PanelsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Zlib6OneCallOf200PanelsRaw)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LoadProjectOf200PanelsWithCanvases)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ReopenProjectOf200PanelsWithCanvases)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ReopenProjectOf200PanelsAfterResave)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_CloseProjectOf200PanelsWithCanvases)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LoadProjectOf200PanelsWithCanvasesOneByOne)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ReadAndInflateOf200PanelFiles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ReadAndInflateOf200PanelFilesKept)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ReadAndInflateOf200PanelFilesIntoTouchedMemory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

} // namespace ProjectFileBenchCases
