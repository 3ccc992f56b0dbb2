// Saving and loading a project of 200 panels, each a panel file with a
// 1920 x 1080 canvas of three layers holding a filled area, beside the packed
// project file; and, for reference in the same run, zlib at level 6 in one
// call on one thread over the same raw canvas streams.

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include "Base/BinaryOutput.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

namespace {
namespace fs = std::filesystem;

constexpr int kPanelCount = 200;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLayerCount = 3;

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

// The project, then every panel's canvas and stage asked for at once.
void BM_LoadProjectOf200PanelsWithCanvases(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    const std::string path = savedProject(folder);
    for (auto _ : state) {
        Project project(kWidth, kHeight);
        project.setCurrentFilePath(path);
        std::string errors;
        benchmark::DoNotOptimize(project.load(errors, nullptr));
        const std::vector<std::shared_ptr<Panel>> panels(project.panels().begin(), project.panels().end());
        benchmark::DoNotOptimize(Panel::loadAll(panels, errors, nullptr));
    }
    fs::remove_all(folder);
}

// The same with the canvases read one after the other on this thread.
void BM_LoadProjectOf200PanelsWithCanvasesOneByOne(benchmark::State& state)
{
    const fs::path folder = benchFolder();
    const std::string path = savedProject(folder);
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
    fs::remove_all(folder);
}

BENCHMARK(BM_SaveProjectOf200Panels)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SaveProjectOf200PanelsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Zlib6OneCallOf200PanelsRaw)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LoadProjectOf200PanelsWithCanvases)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LoadProjectOf200PanelsWithCanvasesOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
