// The PDF storyboard's road, PDFUtils::exportPDF, on 200 panels of 640 x 360
// at 300 dpi in each layout; the figure is pages per second. Reference, in
// the same run and per layout: QPdfWriter drawing the same panel images
// (rendered and scaled to the layout's size before the clock starts), as
// many to a page, with no header, frame or text. Runs offscreen.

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

namespace PDFExportBenchCases {

namespace {

// Every case here works on one shared storyboard, built on first use and kept until the process
// ends. The export case runs the whole of exportPDF, the reference draws images made ahead of its
// clock, and the third case times rendering and scaling alone. All of them turn panels into pages
// through pagesOf, so their pages per second compare directly. kPanels sets both the storyboard's
// length and those page counts.
constexpr int kPanels = 200, kWidth = 640, kHeight = 360;

// A process may hold one Qt application object, so an existing one is kept. Otherwise one is made
// on the offscreen platform, which needs no display.
void ensureApplication() {
    if (QGuiApplication::instance())
        return;
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, and may
    // remove the arguments it recognises, so these are static and writable. The count of 3 leaves
    // out the closing nullptr.
    static int argc = 3;
    static char arg0[] = "QuarvelQtBench";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    new QGuiApplication(argc, argv);
}

// The uuids are in panel order and go to the export as its list of panels to write.
struct Storyboard {
    std::unique_ptr<Project> project;
    std::vector<std::string> uuids;
};

// Built by the first caller and shared after that. Callers fetch it before their timed loop, so
// building it is never part of a figure.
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
            // The colour tells the panels apart: panel 0 gets 0, 255, 90 and panel 199 gets 199,
            // 56, 90. The casts lose nothing while kPanels stays at 256 or below.
            layer->fillColorLayer(0, 0, kWidth, kHeight, uint8_t(i), uint8_t(255 - i), 90, 255);
            // With i below 200 the modulo changes nothing yet: the first argument runs from 0 to
            // 199 and the third from 200 to 399, within the width of 640.
            layer->fillColorLayer(i % 300, 40, i % 300 + 200, 240, 30, 30, uint8_t(i), 255);
            layer->generateBoundingBox();
            panel->setDialogueText("Line " + std::to_string(i));
            made->project->panels().push_back(panel);
            // Durations cycle from 10 to 29: panel 19 gets 29 and panel 20 starts again at 10.
            made->project->settings()->setCustomTimingPanelDuration(panel->uuid(), 10 + i % 20);
            made->uuids.push_back(panel->uuid());
        }
        // Called once after the loop, when every panel has its duration.
        made->project->settings()->updateTimingPanelDurationsList();
        return made;
    }();
    return *board;
}

// Rounds up, so a part-filled last page counts. In the grid 200 panels give 208 / 9 = 23 pages,
// the last with 2 panels; three to a page gives 202 / 3 = 67. The divisors must agree with
// perPageOf.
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
    // The argument is the layout's enum value, as registered with Arg below.
    const auto layout = PdfExportSettings::Layout(state.range(0));
    QTemporaryDir folder;
    PdfExportSettings settings;
    settings.path = folder.filePath("board.pdf").toStdString();
    settings.layout = layout;
    // The reference takes its resolution from dpiForRow(3); change both together or the two stop
    // being comparable.
    settings.dpiRow = 3;
    settings.panelUuids = board.uuids;
    for (auto _ : state) {
        // Made inside the loop, so constructing the exporter counts in the time.
        PDFUtils writer(board.project.get(), nullptr, settings);
        std::string errors;
        if (!writer.exportPDF(CanvasBaseSettings(), errors, nullptr)) {
            // Leaves before the counter is set, so a failed export reports an error and no rate.
            state.SkipWithError(errors.c_str());
            return;
        }
    }
    // kIsRate divides the total by the elapsed time: two iterations of the grid count 46 pages.
    state.counters["pages/s"] =
        benchmark::Counter(double(pagesOf(layout)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

int perPageOf(PdfExportSettings::Layout layout) {
    switch (layout) {
    case PdfExportSettings::LayoutGrid:
        return 9;
    case PdfExportSettings::LayoutPortraitDetailed:
        return 3;
    default:
        return 1;
    }
}

// The bare writer: QPdfWriter on the same pages at the same resolution,
// drawing the same panel images, already scaled to the size the layout
// shows them at (before the clock starts), as many to a page as the
// layout puts there, with no header, frame or text.
void BM_QPdfWriterPreScaledReference(benchmark::State& state) {
    Storyboard& board = storyboard();
    const auto layout = PdfExportSettings::Layout(state.range(0));
    const bool portrait = layout == PdfExportSettings::LayoutPortraitDetailed;
    QTemporaryDir folder;
    // Shared by the measuring writer and the timed one, so the image size worked out on the first
    // fits the pages of the second.
    auto setup = [&](QPdfWriter& writer) {
        writer.setResolution(PDFUtils::dpiForRow(3));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
    };
    std::vector<QImage> images;
    {
        // Only gives layoutInfo a page to measure; nothing is drawn on it.
        QPdfWriter sizer(folder.filePath("sizer.pdf"));
        setup(sizer);
        const QSize size =
            PDFUtils::panelImageSize(PDFUtils::panelDrawnSize(PDFUtils::layoutInfo(sizer, layout), kWidth, kHeight));
        PDFPageImage scaler;
        for (std::shared_ptr<Panel> panel : board.project->panels()) {
            std::shared_ptr<SimpleImage> image =
                Workspace::generatePanelImage(CanvasBaseSettings(), board.project.get(), panel);
            // copy() gives each image its own pixels, so none depends on the scaler, which is gone
            // at the end of this block.
            images.push_back(scaler.scaled(*image, size).copy());
        }
    }
    const int perPage = perPageOf(layout);
    for (auto _ : state) {
        QPdfWriter writer(folder.filePath("reference.pdf"));
        setup(writer);
        QPainter painter(&writer);
        for (size_t i = 0; i < images.size(); ++i) {
            const int slot = int(i) % perPage;
            // A new writer already has its first page, so image 0 must not ask for one. In the
            // grid, image 9 is the first to open another.
            if (i > 0 && slot == 0)
                writer.newPage();
            // The grid fills row by row: slot 5 is column 2, row 1. The portrait layout stacks its
            // three slots in one column, and a full page has only slot 0.
            const int column = layout == PdfExportSettings::LayoutGrid ? slot % 3 : 0;
            const int row = layout == PdfExportSettings::LayoutGrid ? slot / 3 : slot;
            painter.drawImage(QPoint(column * (images[i].width() + 20), row * (images[i].height() + 20)), images[i]);
        }
        // Finishing the document is part of the timed work, and must happen while the writer still
        // exists.
        painter.end();
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(pagesOf(layout)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// What the export does besides writing: rendering each panel and scaling it
// to the grid's size, with no PDF.
void BM_RenderAndScalePanelsOnly(benchmark::State& state) {
    Storyboard& board = storyboard();
    QTemporaryDir folder;
    QPdfWriter sizer(folder.filePath("sizer.pdf"));
    sizer.setResolution(PDFUtils::dpiForRow(3));
    // The same page and resolution as the reference's grid case, so the panels are scaled to the
    // same size.
    sizer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                    QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
    const QSize size = PDFUtils::panelImageSize(
        PDFUtils::panelDrawnSize(PDFUtils::layoutInfo(sizer, PdfExportSettings::LayoutGrid), kWidth, kHeight));
    PDFPageImage scaler;
    for (auto _ : state) {
        for (std::shared_ptr<Panel> panel : board.project->panels()) {
            std::shared_ptr<SimpleImage> image =
                Workspace::generatePanelImage(CanvasBaseSettings(), board.project.get(), panel);
            // Keeps the compiler from dropping a result nothing else reads.
            benchmark::DoNotOptimize(scaler.scaled(*image, size).constBits());
        }
    }
    // Counted in grid pages though none is written: each iteration prepares the panels of 23
    // pages.
    state.counters["pages/s"] = benchmark::Counter(double(pagesOf(PdfExportSettings::LayoutGrid)) *
                                                       double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_RenderAndScalePanelsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ExportPDF)
    ->Arg(PdfExportSettings::LayoutGrid)
    ->Arg(PdfExportSettings::LayoutPortraitDetailed)
    ->Arg(PdfExportSettings::LayoutFullPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_QPdfWriterPreScaledReference)
    ->Arg(PdfExportSettings::LayoutGrid)
    ->Arg(PdfExportSettings::LayoutPortraitDetailed)
    ->Arg(PdfExportSettings::LayoutFullPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace PDFExportBenchCases
