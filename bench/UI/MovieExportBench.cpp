// The movie export's road, MovieUtils::exportVideoFile, on N panels of 12
// frames at 1920 x 1080 H.264 (libx264, 5000 kbit/s, gop 12, the default
// preset, yuv420p, no audio stream). Reference, in the same run: the ffmpeg
// program encoding the same rendered frames, fed as raw RGB through a pipe
// with the same settings. The figure is the export's time over the
// reference's. Needs ffmpeg on the PATH; runs offscreen.

#include "App/App/Workspace.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/MovieUtils.h"
#include "Viewport/CanvasBaseSettings.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFramesPerPanel = 12, kBitRateKbps = 5000;

void ensureApplication() {
    if (QGuiApplication::instance())
        return;
    static int argc = 3;
    static char arg0[] = "QuarvelQtBench";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    new QGuiApplication(argc, argv);
}

// n panels of differing colours and blocks, so that each panel's first
// frame is a real change for the encoder.
std::unique_ptr<Project> makeProject(int panels) {
    auto project = std::make_unique<Project>(kWidth, kHeight);
    project->settings()->setFramesPerSecond(25);
    project->settings()->setPlaybackType(ProjectPlaybackTypeFixed);
    project->settings()->setFixedPlaybackFrameInterval(kFramesPerPanel);
    for (int i = 0; i < panels; ++i) {
        auto panel = std::make_shared<Panel>("P" + std::to_string(i + 1), kWidth, kHeight, project->defaults());
        std::shared_ptr<Layer> layer = panel->canvas(false)->getLayerViaLabel("Layer 1");
        layer->fillColorLayer(0, 0, kWidth, kHeight, uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5), 255);
        for (int b = 0; b < 8; ++b) {
            const int x = (i * 131 + b * 223) % (kWidth - 200), y = (i * 71 + b * 127) % (kHeight - 200);
            layer->fillColorLayer(x, y, x + 200, y + 150, uint8_t(b * 30), uint8_t(i * 3), uint8_t(200 - b * 20), 255);
        }
        layer->generateBoundingBox();
        project->panels().push_back(panel);
    }
    project->settings()->updateTimingPanelDurationsList();
    return project;
}

CanvasBaseSettings renderSettings() {
    CanvasBaseSettings render;
    render.setWidth(kWidth);
    render.setHeight(kHeight);
    return render;
}

void BM_ExportVideoFileH264(benchmark::State& state) {
    ensureApplication();
    const int panels = int(state.range(0));
    std::unique_ptr<Project> project = makeProject(panels);
    QTemporaryDir folder;
    MovieExportSettings settings;
    settings.path = folder.filePath("bench.mp4").toStdString();
    settings.videoBitRateKbps = kBitRateKbps;
    const CanvasBaseSettings render = renderSettings();
    for (auto _ : state) {
        MovieUtils writer(project.get(), nullptr, settings);
        std::string errors;
        if (!writer.exportVideoFile(render, errors, nullptr, MovieUtilsBase::VideoTypeH264,
                                    MovieUtilsBase::AudioTypeNone)) {
            state.SkipWithError(errors.c_str());
            return;
        }
    }
    state.counters["frames"] = double(panels * kFramesPerPanel);
    state.SetItemsProcessed(state.iterations() * panels * kFramesPerPanel);
}

void BM_FfmpegPipeH264Reference(benchmark::State& state) {
    ensureApplication();
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("ffmpeg is not on the PATH");
        return;
    }
    const int panels = int(state.range(0));
    std::unique_ptr<Project> project = makeProject(panels);
    const CanvasBaseSettings render = renderSettings();
    // The same frames, rendered before the clock starts.
    std::vector<std::shared_ptr<SimpleImage>> images;
    for (std::shared_ptr<Panel>& panel : project->panels())
        images.push_back(Workspace::generatePanelImage(render, project.get(), panel));
    QTemporaryDir folder;
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(kWidth) + "x" +
                                std::to_string(kHeight) + " -r 25 -i pipe: -c:v libx264 -b:v " +
                                std::to_string(kBitRateKbps) + "k -g 12 -pix_fmt yuv420p '" +
                                folder.filePath("reference.mp4").toStdString() + "'";
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "w");
        if (!pipe) {
            state.SkipWithError("could not start ffmpeg");
            return;
        }
        for (const std::shared_ptr<SimpleImage>& image : images)
            for (int f = 0; f < kFramesPerPanel; ++f)
                fwrite(image->data, 1, image->size, pipe);
        if (pclose(pipe) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.counters["frames"] = double(panels * kFramesPerPanel);
    state.SetItemsProcessed(state.iterations() * panels * kFramesPerPanel);
}

} // namespace

BENCHMARK(BM_ExportVideoFileH264)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FfmpegPipeH264Reference)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
