#include "UI/PDFUtils.h"

#include "App/App/ProjectPanelManager.h"
#include "App/App/Workspace.h"
#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/Image.h"
#include "Base/SaveFile.h"
#include "Base/StringUtils.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/ProgressIndicator.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/ThreadPool.h"
#include "UI/CurrentApplication.h"
#include "UI/ExportSettings.h"
#include "UI/FreshFile.h"
#include "UI/MovieUtils.h"
#include "Viewport/CanvasBaseSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The eight constant fields of a layout, in centimetres.
struct LayoutConstants {
    float rowSpacing, columnSpacing, imageWidth, imageHeight, marginLeft, marginRight, marginTop, marginBottom;
};
const LayoutConstants kGridLayout = {0.9f, 1.0f, 8.4f, 5.0f, 0.4f, 0.4f, 1.0f, 1.0f};
const LayoutConstants kPortraitLayout = {2.2f, 0.4f, 11.25f, 6.5f, 0.4f, 0.4f, 1.7f, 1.7f};

constexpr int kGridColumns = 3;
constexpr int kGridRows = 3;
constexpr int kPortraitRows = 3;
constexpr const char* kNewPageLog = "NEW PAGE! -----\n";
// The panel pictures rendered ahead of the page being written hold at most
// about this many bytes (two at least, however large the page).
constexpr double kAheadBytes = 256.0 * 1024.0 * 1024.0;
// Enough to keep ahead of the writer while a panel renders in less time
// than its picture takes to compress; more would only take turns from the
// writer on a loaded machine, where the scheduler shares a program's time
// among all its running threads.
constexpr int kMostWorkers = 4;

// The panel's picture at (x, y), already at the size the page shows it,
// and its frame; a panel that could not be rendered keeps its empty frame
// so the page layout holds.
void drawPanelImage(QPainter& painter, const PDFUtils::LayoutInfo& info, const QImage& picture, int x, int y,
                    float w, float h) {
    if (!picture.isNull())
        painter.drawImage(QPoint(x, y), picture);
    QPen pen(Qt::black);
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(int(0.025f * info.pixelsPerCmX));
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(x, y), QPoint(x + int(w) - 1, y + int(h) - 1)));
    painter.restore();
}

} // namespace

const QImage& PDFPageImage::scaled(const SimpleImage& image, QSize size) {
    const int channels = image.channels();
    if (!image.data || image.width <= 0 || image.height <= 0 || (channels != 3 && channels != 4) ||
        size.width() <= 0 || size.height() <= 0)
        return m_none;
    const QSize source(image.width, image.height);
    if (m_source.size() != source)
        m_source = QImage(source, QImage::Format_RGB32);
    if (m_source.isNull())
        return m_none;
    for (int y = 0; y < image.height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_source.scanLine(y));
        const uint8_t* pixel = image.data + size_t(y) * size_t(image.width) * size_t(channels);
        for (int x = 0; x < image.width; ++x, pixel += channels)
            row[x] = qRgb(pixel[0], pixel[1], pixel[2]);
    }
    if (size == source)
        return m_source;
    if (size.width() < source.width() || size.height() < source.height()) {
        // Qt's smooth scaler averages every source pixel under a smaller one.
        m_page = m_source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return m_page;
    }
    // Enlarged (a small canvas on a large page): interpolated into the kept
    // buffer, which Qt's scaler would allocate afresh for every panel.
    if (m_page.size() != size || m_page.format() != QImage::Format_RGB32)
        m_page = QImage(size, QImage::Format_RGB32);
    if (m_page.isNull())
        return m_none;
    QPainter painter(&m_page);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // A strip of rows at a time, the same pixels as one draw: a strip is
    // filled on this thread, where a whole page would be handed to Qt's
    // own pool, whose threads then compete with the PDF writer's.
    constexpr int kStripRows = 48;
    for (int y = 0; y < size.height(); y += kStripRows) {
        painter.setClipRect(QRect(0, y, size.width(), kStripRows));
        painter.drawImage(QRect(QPoint(0, 0), size), m_source);
    }
    painter.end();
    return m_page;
}

PDFUtils::LayoutInfo PDFUtils::layoutInfo(const QPdfWriter& writer, PdfExportSettings::Layout layout) {
    LayoutInfo info;
    info.pixelsPerCmX = float(writer.logicalDpiX()) / 2.54f;
    info.pixelsPerCmY = float(writer.logicalDpiY()) / 2.54f;
    const QRectF printable = writer.pageLayout().paintRect(QPageLayout::Millimeter);
    info.pageWidth = info.pixelsPerCmX * float(printable.width()) * 0.1f;
    info.pageHeight = info.pixelsPerCmY * float(printable.height()) * 0.1f;
    LayoutConstants constants = layout == PdfExportSettings::LayoutPortraitDetailed ? kPortraitLayout : kGridLayout;
    if (layout == PdfExportSettings::LayoutFullPage) {
        constants.imageWidth = float(printable.width()) * 0.1f - 0.8f;
        constants.imageHeight = float(printable.height()) * 0.1f - 2.0f;
    }
    info.rowSpacing = constants.rowSpacing;
    info.columnSpacing = constants.columnSpacing;
    info.imageWidth = constants.imageWidth;
    info.imageHeight = constants.imageHeight;
    info.marginLeft = constants.marginLeft;
    info.marginRight = constants.marginRight;
    info.marginTop = constants.marginTop;
    info.marginBottom = constants.marginBottom;
    return info;
}

QSizeF PDFUtils::panelDrawnSize(const LayoutInfo& info, int canvasWidth, int canvasHeight) {
    const float a = canvasHeight > 0 ? float(canvasWidth) / float(canvasHeight) : 1.0f;
    const float b = info.imageWidth / info.imageHeight;
    float drawnWidth, drawnHeight;
    if (a <= b) {
        drawnHeight = info.imageHeight;
        drawnWidth = info.imageHeight * a;
    } else {
        drawnWidth = info.imageWidth;
        drawnHeight = info.imageWidth / a;
    }
    return QSizeF(drawnWidth * info.pixelsPerCmX, drawnHeight * info.pixelsPerCmY);
}

QSize PDFUtils::panelImageSize(const QSizeF& drawn) {
    return QSize(int(std::floor(drawn.width())), int(std::floor(drawn.height())));
}

PDFUtils::PDFUtils(Project* project, ProjectPanelManager* manager, const PdfExportSettings& settings)
    : m_project(project), m_manager(manager), m_settings(settings) {
    if (!m_settings.logoPath.empty()) {
        // A user's picture: decoded by the picture reader as every outside
        // picture is, within the bound of Qt's own 256 MB allocation limit.
        constexpr unsigned long long kMaxLogoPixels = 8192ull * 8192ull;
        std::vector<unsigned char> rgba;
        unsigned width = 0, height = 0;
        std::string refused;
        if (G3D::Image::loadRGBA(m_settings.logoPath, kMaxLogoPixels, rgba, width, height, refused))
            m_logo = QImage(rgba.data(), int(width), int(height), int(width) * 4, QImage::Format_RGBA8888).copy();
        else
            logStream() << refused;
    }
    // An unreadable logo would leave the header without a height to scale by.
    if (m_logo.isNull() || m_logo.height() <= 0)
        m_logo.load(kBuiltInLogo);
}

PdfExportSettings PDFUtils::settingsFor(const ExportSettings& exportSettings,
                                       const std::vector<std::string>& panelUuids) {
    PdfExportSettings settings;
    settings.path = ExportPanels::filePath(exportSettings.parentDirectory, exportSettings.directoryName,
                                           exportSettings.fileNamePrefix, exportSettings.pdfFileName, ".pdf");
    settings.layout = exportSettings.pdfLandscapeGrid      ? PdfExportSettings::LayoutGrid
                      : exportSettings.pdfPortraitDetailed ? PdfExportSettings::LayoutPortraitDetailed
                      : exportSettings.pdfFullPage         ? PdfExportSettings::LayoutFullPage
                                                           : PdfExportSettings::LayoutNone;
    settings.dpiRow = exportSettings.pdfDPI;
    settings.logoPath = exportSettings.pdfLogoFilePath;
    settings.panelUuids = panelUuids;
    return settings;
}

int PDFUtils::dpiForRow(int row) {
    switch (row) {
    case 1:
        return 96;
    case 2:
        return 150;
    case 3:
        return 300;
    case 4:
        return 600;
    default:
        return 72;
    }
}

std::string PDFUtils::durationText(const Project& project, const std::string& uuid) {
    const ProjectSettings& settings = *project.settings();
    const auto found = settings.timingPanelOrderMap().find(uuid);
    const std::deque<int32_t>& ends = settings.timingPanelDurationsList();
    if (found == settings.timingPanelOrderMap().end() || found->second >= ends.size())
        return "-";
    const uint64_t p = found->second;
    const int32_t frames = p == 0 ? ends[0] : ends[p] - ends[p - 1];
    return std::to_string(frames);
}

std::string PDFUtils::focalLengthText(float focalLength) {
    if (focalLength < -10000.0f || focalLength > 10000.0f || (focalLength > -0.01f && focalLength < 0.01f))
        return " -- mm";
    return G3D::format("%.2fmm", focalLength);
}

std::string PDFUtils::pageText(int pageIndex, int pageCount) {
    return std::to_string(pageIndex + 1) + "/" + std::to_string(pageCount);
}

void PDFUtils::setupWriter(QPdfWriter& writer, bool portrait) const {
    writer.setResolution(dpiForRow(m_settings.dpiRow));
    writer.setTitle(kDocumentTitle);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
}

void PDFUtils::drawHeaderFooter(QPainter& painter, QFont& font, const LayoutInfo& info, const QImage& scaledLogo,
                                const std::string& projectName, int pageIndex, int pageCount) const {
    const float logoHeight = 0.8f * info.pixelsPerCmY;
    float logoWidth = 0;
    if (!m_logo.isNull() && m_logo.height() > 0) {
        logoWidth = float(m_logo.width()) / float(m_logo.height()) * logoHeight;
        painter.drawImage(QPoint(int(info.pageWidth - info.marginRight * info.pixelsPerCmX - logoWidth), 0),
                          scaledLogo);
    }

    const int left = int(std::floor(info.marginRight * info.pixelsPerCmX));
    font.setPixelSize(std::max(1, int(0.7f * info.pixelsPerCmY)));
    painter.setFont(font);
    painter.drawText(QRect(left, 0,
                           int(info.pageWidth - logoWidth - std::floor(info.marginRight * info.pixelsPerCmX) -
                               std::floor(info.marginLeft * info.pixelsPerCmX)),
                           int(0.8f * info.pixelsPerCmY)),
                     Qt::AlignLeft | Qt::AlignBottom, toQ(projectName));

    font.setPixelSize(std::max(1, int(0.4f * info.pixelsPerCmY)));
    painter.setFont(font);
    painter.drawText(QRect(int(std::floor(info.marginLeft * info.pixelsPerCmX)),
                           int(info.pageHeight - info.pixelsPerCmY), int(info.pageWidth), int(info.pixelsPerCmY)),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom, toQ(pageText(pageIndex, pageCount)));
}

void PDFUtils::drawNameBand(QPainter& painter, QFont& font, const LayoutInfo& info, const Panel& panel, int x,
                            int y, float w, float h, float bandHeightCm) const {
    const QRect band(x, int(y + h), int(w), int(bandHeightCm * info.pixelsPerCmY));
    font.setPixelSize(std::max(1, int(0.4f * info.pixelsPerCmY)));
    painter.setFont(font);
    painter.drawText(band, Qt::AlignLeft | Qt::AlignBottom, toQ(panel.name()));
    font.setPixelSize(std::max(1, int(0.3f * info.pixelsPerCmY)));
    painter.setFont(font);
    painter.drawText(band, Qt::AlignRight | Qt::AlignBottom, toQ(durationText(*m_project, panel.uuid())));
    font.setPixelSize(std::max(1, int(0.25f * info.pixelsPerCmY)));
    painter.setFont(font);
    const QRect narrowed(band.x(), band.y(), int(w - 0.8f * info.pixelsPerCmX), band.height());
    painter.drawText(narrowed, Qt::AlignRight | Qt::AlignBottom, toQ(focalLengthText(panel.stageCameraFocalLength())));
}

void PDFUtils::drawSections(QPainter& painter, QFont& font, const LayoutInfo& info, const Panel& panel, int x,
                            int y) const {
    const float columnLeft = x + (info.imageWidth + info.columnSpacing) * info.pixelsPerCmX;
    const int left = int(columnLeft);
    const int width = int(info.pageWidth - columnLeft);
    const QString titles[4] = {QObject::tr("Action:"), QObject::tr("Dialogue:"), QObject::tr("Camera:"),
                               QObject::tr("Notes:")};
    const std::string* texts[4] = {&panel.actionText(), &panel.dialogueText(), &panel.cameraText(),
                                   &panel.notesText()};
    for (int k = 0; k < 4; ++k) {
        const float top = y + k * 1.85f * info.pixelsPerCmY;
        font.setPixelSize(std::max(1, int(0.4f * info.pixelsPerCmY)));
        painter.setFont(font);
        painter.drawText(QRect(left, int(top), width, int(0.5f * info.pixelsPerCmY)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, titles[k]);
        font.setPixelSize(std::max(1, int(0.3f * info.pixelsPerCmY)));
        painter.setFont(font);
        painter.drawText(QRect(left, int(top + 0.5f * info.pixelsPerCmY), width, int(1.15f * info.pixelsPerCmY)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, toQ(*texts[k]));
    }
}

bool PDFUtils::exportPDF(const CanvasBaseSettings& canvasSettings, std::string& errors,
                         ProgressIndicator* progress) {
    if (progress)
        progress->setText(QObject::tr("Exporting PDF File...").toStdString());
    if (m_settings.layout != PdfExportSettings::LayoutGrid &&
        m_settings.layout != PdfExportSettings::LayoutPortraitDetailed &&
        m_settings.layout != PdfExportSettings::LayoutFullPage) {
        errors += "No PDF layout was chosen\n";
        return false;
    }
    if (!m_project || m_settings.path.empty()) {
        errors += "Could not create the PDF file '" + m_settings.path + "'\n";
        return false;
    }
    return exportLayout(canvasSettings, errors, progress);
}

bool PDFUtils::exportLayout(const CanvasBaseSettings& canvasSettings, std::string& errors,
                            ProgressIndicator* progress) {
    const PdfExportSettings::Layout layout = m_settings.layout;
    const bool portrait = layout == PdfExportSettings::LayoutPortraitDetailed;
    const QString tempPath = toQ(m_settings.path + G3D::SaveFile::kTempSuffix);
    std::string failure;
    QFile file;
    if (!openFreshFile(file, tempPath.toStdString(), failure)) {
        errors += "Could not create the PDF file '" + m_settings.path + "': " + failure + "\n";
        return false;
    }

    auto writer = std::make_unique<QPdfWriter>(&file);
    setupWriter(*writer, portrait);

    const LayoutInfo info = layoutInfo(*writer, layout);

    QPainter painter;
    if (!painter.begin(writer.get())) {
        errors += "Could not create the PDF file '" + m_settings.path + "'\n";
        writer.reset();
        file.close();
        QFile::remove(tempPath);
        return false;
    }
    QFont font("Arial");
    font.setItalic(false);
    font.setStyleStrategy(QFont::PreferAntialias);

    const std::string projectName = G3D::FilePath::base(m_project->currentFilePath());
    const std::string currentUuid = m_project->currentPanelUuid();
    const std::vector<std::string>& uuids = m_settings.panelUuids;
    const int n = int(uuids.size());
    const int perPage = layout == PdfExportSettings::LayoutGrid ? kGridColumns * kGridRows
                        : portrait                               ? kPortraitRows
                                                                 : 1;
    const int pageCount = (n + perPage - 1) / perPage;

    CanvasBaseSettings imageSettings;
    if (layout == PdfExportSettings::LayoutFullPage) {
        imageSettings = canvasSettings;
        imageSettings.setShowActionSafeRegion(false);
        imageSettings.setShowTitleSafeRegion(false);
        imageSettings.setShowCanvasOrigin(false);
        imageSettings.setShowPanelTimeCode(false);
        imageSettings.setShowPanelName(true);
        imageSettings.setShowPanelFocalLength(true);
        imageSettings.setShowPanelDialogue(true);
        imageSettings.setShowPanelAction(true);
        imageSettings.setShowPanelCamera(true);
    }
    imageSettings.setTransparentBackground(false);

    // One picture for every page's logo: the writer stores an image it has
    // seen once and refers to it from each page.
    const QImage scaledLogo = m_logo.isNull() || m_logo.height() <= 0
                                  ? QImage()
                                  : m_logo.scaledToHeight(int(0.8f * info.pixelsPerCmY), Qt::SmoothTransformation);

    // Panels are rendered and scaled on workers, a bounded number ahead of
    // the one being written, so the writer's own compression sets the pace.
    // Each slot keeps its buffers for the next panel it takes; a slot is
    // handed on only once the writer has drawn its picture (the writer
    // encodes an image as it is drawn).
    struct Ahead {
        PDFPageImage scaler;
        std::shared_ptr<Panel> panel;
        QSizeF drawn;
        const QImage* picture = nullptr;
        std::string errors;
        bool ready = false; // guarded by readyMutex
    };
    std::mutex readyMutex;
    std::condition_variable readyChanged;
    const double boxBytes = std::max(1.0, double(info.imageWidth * info.pixelsPerCmX) *
                                              double(info.imageHeight * info.pixelsPerCmY) * 4.0);
    const int workerCount = std::min(kMostWorkers, int(ThreadPool::workerCountFor(std::thread::hardware_concurrency())));
    // Three slots a worker: handed out in batches, they still leave each
    // worker a panel to render while the writer catches up.
    const int byMemory = int(std::min(kAheadBytes / boxBytes, 1e6));
    std::vector<Ahead> aheads(size_t(std::min(n, std::max(2, std::min(3 * workerCount, byMemory)))));
    // Set while the writer waits for a picture: a worker wakes it only then.
    bool writerWaiting = false; // guarded by readyMutex
    // How many slots hold each panel, so a panel listed twice is not
    // released while a later slot still renders it.
    std::map<std::string, int> holding;
    // Last of the locals the jobs use, so that it is gone, every job run,
    // before any of them.
    ThreadPool workers(workerCount);

    auto startRendering = [&](int i) {
        Ahead& slot = aheads[size_t(i) % aheads.size()];
        slot.panel = m_project->panel(uuids[size_t(i)]);
        slot.picture = nullptr;
        slot.errors.clear();
        {
            // No job holds the slot now; a missing panel has nothing to render.
            std::lock_guard<std::mutex> lock(readyMutex);
            slot.ready = !slot.panel;
        }
        if (!slot.panel)
            return;
        const std::string& uuid = slot.panel->uuid();
        if (m_manager)
            m_manager->pinPanel(uuid);
        ++holding[uuid];
        int canvasWidth = slot.panel->canvasWidth();
        int canvasHeight = slot.panel->canvasHeight();
        if (imageSettings.width() > 0 && imageSettings.height() > 0) {
            canvasWidth = imageSettings.width();
            canvasHeight = imageSettings.height();
        }
        slot.drawn = panelDrawnSize(info, canvasWidth, canvasHeight);
        workers.AddJob([&, i] {
            Ahead& job = aheads[size_t(i) % aheads.size()];
            const Dispatch::SerialScope oneThread;
            // At the writer's own priority: on a busy machine other programs'
            // threads outweigh lowered workers, which then fall behind and
            // leave the writer waiting for its next picture.
            try {
                ExportPanels::awaitCanvas(m_manager, job.panel, job.errors);
                std::shared_ptr<SimpleImage> image = Workspace::generatePanelImage(imageSettings, m_project, job.panel);
                if (image)
                    job.picture = &job.scaler.scaled(*image, panelImageSize(job.drawn));
            } catch (const std::exception&) {
                // Out of memory on a huge canvas: the frame stays empty.
                job.picture = nullptr;
            }
            bool wake = false;
            {
                std::lock_guard<std::mutex> lock(readyMutex);
                job.ready = true;
                wake = writerWaiting;
            }
            if (wake)
                readyChanged.notify_one();
        });
    };
    // Slots are handed out again in batches, once half of them are free,
    // so that workers take several panels a wake-up.
    int started = 0;
    auto refill = [&](int written) {
        const int slotCount = int(aheads.size());
        if (started - written > slotCount / 2)
            return;
        for (; started < n && started < written + slotCount; ++started)
            startRendering(started);
    };
    refill(0);

    int page = -1;
    for (int i = 0; i < n; ++i) {
        const int slot = i % perPage;
        if (slot == 0) {
            ++page;
            if (page > 0) {
                logStream() << kNewPageLog;
                writer->newPage();
            }
            if (progress)
                progress->setText(QObject::tr("Exporting PDF File, Page ").toStdString() + pageText(page, pageCount) +
                                  "...");
            drawHeaderFooter(painter, font, info, scaledLogo, projectName, page, pageCount);
        }
        Ahead& ahead = aheads[size_t(i) % aheads.size()];
        {
            std::unique_lock<std::mutex> lock(readyMutex);
            writerWaiting = true;
            readyChanged.wait(lock, [&] { return ahead.ready; });
            writerWaiting = false;
        }
        const std::shared_ptr<Panel> panel = ahead.panel;
        if (!panel) {
            // A panel removed since the list was made: its place stays empty.
            if (progress)
                progress->setValue(progress->value() + 1);
            refill(i + 1);
            continue;
        }
        errors += ahead.errors;
        const float w = float(ahead.drawn.width()), h = float(ahead.drawn.height());

        int x = 0, y = 0;
        if (layout == PdfExportSettings::LayoutGrid) {
            const int column = slot % kGridColumns;
            const int row = slot / kGridColumns;
            x = int(std::floor((info.marginLeft + (info.imageWidth + info.columnSpacing) * column) * info.pixelsPerCmX));
            y = int(std::floor((info.marginTop + (info.imageHeight + info.rowSpacing) * row) * info.pixelsPerCmY));
        } else if (portrait) {
            x = int(std::floor(info.marginLeft * info.pixelsPerCmX));
            y = int(std::floor((info.marginTop + (info.imageHeight + info.rowSpacing) * slot) * info.pixelsPerCmY));
        } else {
            x = int(std::floor(info.marginLeft * info.pixelsPerCmX));
            y = int(std::floor((info.marginTop + 1.0f) * info.pixelsPerCmY));
        }
        const bool rendered = ahead.picture != nullptr;
        drawPanelImage(painter, info, rendered ? *ahead.picture : QImage(), x, y, w, h);
        if (layout == PdfExportSettings::LayoutGrid) {
            drawNameBand(painter, font, info, *panel, x, y, w, h, 0.5f);
        } else if (portrait) {
            drawSections(painter, font, info, *panel, x, y);
            drawNameBand(painter, font, info, *panel, x, y, w, h, 0.7f);
        } else {
            logStream() << kNewPageLog;
        }
        if (!rendered) {
            // Named so the user knows which frame stands empty.
            errors += "Could not render panel \"" + panel->name() + "\"; its frame in the PDF is empty\n";
            if (layout == PdfExportSettings::LayoutFullPage) {
                font.setPixelSize(std::max(1, int(0.4f * info.pixelsPerCmY)));
                painter.setFont(font);
                painter.drawText(QRect(x, int(y + h), int(w), int(0.5f * info.pixelsPerCmY)),
                                 Qt::AlignLeft | Qt::AlignBottom, toQ(panel->name()));
            }
        }
        if (--holding[panel->uuid()] == 0)
            ExportPanels::releaseCanvas(m_manager, panel, currentUuid);
        if (m_manager)
            m_manager->unpinPanel(panel->uuid());
        if (progress)
            progress->setValue(progress->value() + 1);
        refill(i + 1);
    }
    workers.WaitAll();

    const bool ended = painter.end();
    writer.reset();
    const bool flushed = file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    const QFileInfo written(tempPath);
    if (!ended || !flushed || !written.exists() || written.size() == 0) {
        errors += "Could not write the PDF file '" + m_settings.path + "'\n";
        QFile::remove(tempPath);
        return false;
    }
    // One rename replaces the old storyboard, so it is never lost on the way.
    std::error_code renamed;
    std::filesystem::rename(m_settings.path + ".temp", m_settings.path, renamed);
    if (renamed) {
        errors += "Could not move the PDF file into place at '" + m_settings.path + "': " + renamed.message() + "\n";
        QFile::remove(tempPath);
        return false;
    }
    return true;
}
