// Loading every panel of a storyboard once through the panel manager, canvas
// only, and unloading it after, as the export's image loop does: at 2,000 and
// at 20,000 panels. Every panel file is as small as the other, so the time
// per panel stays the same in both unless finding a panel grows with the
// storyboard (per_panel_us in the two rows).

#include "App/App/ProjectPanelManager.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "tests/Support/TestPanelManager.h"
#include "tests/Support/TestWorkspace.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PanelLoadBenchCases {

namespace {
namespace fs = std::filesystem;

constexpr int kWidth = 64;
constexpr int kHeight = 36;
// Panels saved in one go: their files are synced together.
constexpr size_t kSaveBatch = 1000;

// A project of count panels, each saved to its own file and then held
// header-only, as an opened project holds them.
struct Storyboard {
    fs::path folder;
    TestWorkspace workspace;
    std::unique_ptr<Project> project;
    std::unique_ptr<TestPanelManager> manager;
    std::vector<std::string> uuids;

    explicit Storyboard(int count) {
        folder = fs::temp_directory_path() / ("PanelLoadBench_" + std::to_string(count));
        fs::remove_all(folder);
        fs::create_directories(folder / "Panels");
        project = std::make_unique<Project>(kWidth, kHeight);
        project->setCurrentFilePath((folder / "Story.zqz").string());
        std::vector<std::shared_ptr<Panel>> batch;
        std::string errors;
        auto saveBatch = [&] {
            if (!Panel::saveAll(batch, errors, false, nullptr))
                errors += "not saved\n";
            for (const std::shared_ptr<Panel>& saved : batch) {
                auto panel = std::make_shared<Panel>();
                panel->setCurrentFilePath(saved->currentFilePath());
                // A panel saved without a preview says so; that is no failure.
                std::string remarks;
                if (!panel->loadHeader(remarks))
                    errors += remarks;
                uuids.push_back(panel->uuid());
                project->panels().push_back(panel);
            }
            batch.clear();
        };
        for (int i = 0; i < count; ++i) {
            auto panel = std::make_shared<Panel>("P" + std::to_string(i), kWidth, kHeight, project->defaults());
            panel->setCurrentFilePath((folder / "Panels" / (panel->name() + ".zqn")).string());
            batch.push_back(panel);
            if (batch.size() == kSaveBatch)
                saveBatch();
        }
        saveBatch();
        manager = std::make_unique<TestPanelManager>(project.get(), nullptr, &workspace);
        problem = errors.substr(0, errors.find('\n'));
        ok = errors.empty() && int(project->panelCount()) == count;
    }
    ~Storyboard() {
        manager.reset();
        project.reset();
        fs::remove_all(folder);
    }

    bool ok = false;
    // The first line of what went wrong while the files were made.
    std::string problem;
};

void BM_LoadEveryPanelOnce(benchmark::State& state) {
    const int count = int(state.range(0));
    Storyboard storyboard(count);
    if (!storyboard.ok) {
        state.SkipWithError(("the panel files could not be written: " + storyboard.problem).c_str());
        return;
    }
    size_t loaded = 0;
    for (auto _ : state) {
        for (const std::string& uuid : storyboard.uuids) {
            std::string errors;
            std::shared_ptr<Panel> panel = storyboard.manager->loadPanel(uuid, true, false, errors);
            if (panel && panel->canvasLoaded())
                ++loaded;
            storyboard.manager->unloadPanel(uuid);
        }
    }
    if (loaded != size_t(count) * size_t(state.iterations()))
        state.SkipWithError("a panel did not load");
    state.counters["panels"] = double(count);
    state.counters["per_panel_us"] =
        benchmark::Counter(double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadEveryPanelOnce)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

} // namespace PanelLoadBenchCases
