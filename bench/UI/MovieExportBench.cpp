// The movie export's road, MovieUtils::exportVideoFile, on N textured panels
// of 12 frames at 1920 x 1080, no audio stream: H.264 (libx264, 5000 kbit/s,
// gop 12, the default preset, yuv420p) and ProRes (prores_ks, profile 2,
// yuv422p10le), both converted with BT.709 into the video range. Reference,
// in the same run: the ffmpeg program encoding the same rendered frames, fed
// as raw RGB through a pipe with the same settings. The figure is the
// export's time over the reference's; "kbit/s" is the file's rate. Needs
// ffmpeg on the PATH; runs offscreen.

#include "App/App/Workspace.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/MovieUtils.h"
#include "Viewport/CanvasBaseSettings.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace MovieExportBenchCases {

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

// n textured panels: a different grid of 24 x 24 blocks of varied colours
// on each, so that the encoder has detail to code (flat panels leave it
// nothing to do and flatter the comparison).
std::unique_ptr<Project> makeProject(int panels) {
    auto project = std::make_unique<Project>(kWidth, kHeight);
    project->settings()->setFramesPerSecond(25);
    project->settings()->setPlaybackType(ProjectPlaybackTypeFixed);
    project->settings()->setFixedPlaybackFrameInterval(kFramesPerPanel);
    constexpr int kBlock = 24;
    for (int i = 0; i < panels; ++i) {
        auto panel = std::make_shared<Panel>("P" + std::to_string(i + 1), kWidth, kHeight, project->defaults());
        std::shared_ptr<Layer> layer = panel->canvas(false)->getLayerViaLabel("Layer 1");
        uint32_t seed = 2654435761u * uint32_t(i + 1);
        for (int y = 0; y < kHeight; y += kBlock)
            for (int x = 0; x < kWidth; x += kBlock) {
                seed = seed * 1664525u + 1013904223u;
                layer->fillColorLayer(x, y, std::min(x + kBlock, kWidth), std::min(y + kBlock, kHeight),
                                      uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), 255);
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

// The movie writer's road for one video type, without audio.
void exportRoad(benchmark::State& state, MovieUtilsBase::VideoType type, const char* file) {
    ensureApplication();
    const int panels = int(state.range(0));
    std::unique_ptr<Project> project = makeProject(panels);
    QTemporaryDir folder;
    MovieExportSettings settings;
    settings.path = folder.filePath(file).toStdString();
    settings.videoBitRateKbps = kBitRateKbps;
    const CanvasBaseSettings render = renderSettings();
    for (auto _ : state) {
        MovieUtils writer(project.get(), nullptr, settings);
        std::string errors;
        if (!writer.exportVideoFile(render, errors, nullptr, type, MovieUtilsBase::AudioTypeNone)) {
            state.SkipWithError(errors.c_str());
            return;
        }
    }
    state.counters["frames"] = double(panels * kFramesPerPanel);
    state.counters["kbit/s"] = double(QFileInfo(QString::fromStdString(settings.path)).size()) * 8.0 / 1000.0 /
                               (double(panels * kFramesPerPanel) / 25.0);
    state.SetItemsProcessed(state.iterations() * panels * kFramesPerPanel);
}

// The ffmpeg program encoding the same rendered frames, fed as raw RGB
// through a pipe, with the given output options.
void ffmpegReference(benchmark::State& state, const std::string& outputOptions, const char* file) {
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
    for (std::shared_ptr<Panel> panel : project->panels())
        images.push_back(Workspace::generatePanelImage(render, project.get(), panel));
    QTemporaryDir folder;
    const std::string path = folder.filePath(file).toStdString();
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(kWidth) + "x" +
                                std::to_string(kHeight) + " -r 25 -i pipe: " + outputOptions + " '" + path + "'";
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
    state.counters["kbit/s"] = double(QFileInfo(QString::fromStdString(path)).size()) * 8.0 / 1000.0 /
                               (double(panels * kFramesPerPanel) / 25.0);
    state.SetItemsProcessed(state.iterations() * panels * kFramesPerPanel);
}

// Both convert with BT.709 into the video range, as the writer declares.
const std::string kBT709 = " -vf scale=out_color_matrix=bt709:out_range=tv -color_primaries bt709 -color_trc bt709 "
                           "-colorspace bt709 -color_range tv ";

void BM_ExportVideoFileH264(benchmark::State& state) {
    exportRoad(state, MovieUtilsBase::VideoTypeH264, "bench.mp4");
}

void BM_FfmpegPipeH264Reference(benchmark::State& state) {
    ffmpegReference(state, kBT709 + "-c:v libx264 -b:v " + std::to_string(kBitRateKbps) + "k -g 12 -pix_fmt yuv420p",
                    "reference.mp4");
}

void BM_ExportVideoFileProRes(benchmark::State& state) {
    exportRoad(state, MovieUtilsBase::VideoTypeProRes422, "bench.mov");
}

// prores_ks with the writer's profile 2 (standard 4:2:2, 10 bits).
void BM_FfmpegPipeProResReference(benchmark::State& state) {
    ffmpegReference(state, kBT709 + "-c:v prores_ks -profile:v 2 -g 12 -pix_fmt yuv422p10le", "reference.mov");
}

} // namespace

BENCHMARK(BM_ExportVideoFileH264)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FfmpegPipeH264Reference)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ExportVideoFileProRes)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FfmpegPipeProResReference)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace MovieExportBenchCases
