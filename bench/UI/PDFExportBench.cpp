// The PDF storyboard's road, PDFUtils::exportPDF, on 200 panels of 640 x 360
// at 300 dpi in each layout; the figure is pages per second. Reference, in
// the same run: QPdfWriter drawing the same panel images (rendered before the
// clock starts) one to a page at the same size, with no layout, header or text.
// Runs offscreen.

#include "App/App/Workspace.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/PDFUtils.h"
#include "Viewport/CanvasBaseSettings.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPanels = 200, kWidth = 640, kHeight = 360;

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

struct Storyboard {
    std::unique_ptr<Project> project;
    std::vector<std::string> uuids;
};

Storyboard& storyboard() {
    static Storyboard* board = [] {
        ensureApplication();
        auto* made = new Storyboard();
        made->project = std::make_unique<Project>(kWidth, kHeight);
        made->project->settings()->setPlaybackType(ProjectPlaybackTypeCustom);
        for (int i = 0; i < kPanels; ++i) {
            auto panel = std::make_shared<Panel>("Shot " + std::to_string(i + 1), kWidth, kHeight,
                                                 made->project->defaults());
            std::shared_ptr<Layer> layer = panel->canvas(false)->getLayerViaLabel("Layer 1");
            layer->fillColorLayer(0, 0, kWidth, kHeight, uint8_t(i), uint8_t(255 - i), 90, 255);
            layer->fillColorLayer(i % 300, 40, i % 300 + 200, 240, 30, 30, uint8_t(i), 255);
            layer->generateBoundingBox();
            panel->setDialogueText("Line " + std::to_string(i));
            made->project->panels().push_back(panel);
            made->project->settings()->setCustomTimingPanelDuration(panel->uuid(), 10 + i % 20);
            made->uuids.push_back(panel->uuid());
        }
        made->project->settings()->updateTimingPanelDurationsList();
        return made;
    }();
    return *board;
}

int pagesOf(PdfExportSettings::Layout layout) {
    switch (layout) {
    case PdfExportSettings::LayoutGrid:
        return (kPanels + 8) / 9;
    case PdfExportSettings::LayoutPortraitDetailed:
        return (kPanels + 2) / 3;
    default:
        return kPanels;
    }
}

void BM_ExportPDF(benchmark::State& state) {
    Storyboard& board = storyboard();
    const auto layout = PdfExportSettings::Layout(state.range(0));
    QTemporaryDir folder;
    PdfExportSettings settings;
    settings.path = folder.filePath("board.pdf").toStdString();
    settings.layout = layout;
    settings.dpiRow = 3;
    settings.panelUuids = board.uuids;
    for (auto _ : state) {
        PDFUtils writer(board.project.get(), nullptr, settings);
        std::string errors;
        if (!writer.exportPDF(CanvasBaseSettings(), errors, nullptr)) {
            state.SkipWithError(errors.c_str());
            return;
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(pagesOf(layout)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QPdfWriterOnePanelAPageReference(benchmark::State& state) {
    Storyboard& board = storyboard();
    std::vector<QImage> images;
    for (std::shared_ptr<Panel>& panel : board.project->panels()) {
        std::shared_ptr<SimpleImage> image =
            Workspace::generatePanelImage(CanvasBaseSettings(), board.project.get(), panel);
        images.push_back(
            QImage(image->data, image->width, image->height, image->width * 3, QImage::Format_RGB888).copy());
    }
    QTemporaryDir folder;
    for (auto _ : state) {
        QPdfWriter writer(folder.filePath("reference.pdf"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        const QSize box(int(writer.width() * 0.9), int(writer.height() * 0.9));
        for (size_t i = 0; i < images.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawImage(QPoint(0, 0),
                              images[i].scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        painter.end();
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(kPanels) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ExportPDF)
    ->Arg(PdfExportSettings::LayoutGrid)
    ->Arg(PdfExportSettings::LayoutPortraitDetailed)
    ->Arg(PdfExportSettings::LayoutFullPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_QPdfWriterOnePanelAPageReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
