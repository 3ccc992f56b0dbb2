#include "UI/FinalCutPro7SequenceStages.h"

#include "Base/Dispatch.h"
#include "Base/Image.h"
#include "Base/PsdMergedImage.h"
#include "Base/StringUtils.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"
#include "Core/Tile.h"
#include "UI/AssetLibraryScan.h"
#include "UI/FinalCutPro7Import.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <FreeImagePlus.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace FinalCutPro7Sequence {

const unsigned long long kMaxStillPixels = SimpleImage::kMaxDecodedBytes / 4;

std::string stillRefusal(const std::string& path) {
    return G3D::Image::isReadableImageFile(path) ? G3D::Image::refusalWithin(path, kMaxStillPixels) : std::string();
}

// ---------------------------------------------------------------- budget

CanvasBudget::CanvasBudget(size_t maxBytes, size_t maxPanels) : m_maxBytes(maxBytes), m_maxPanels(maxPanels) {}

void CanvasBudget::take(size_t bytes, size_t panels, const std::atomic<bool>& stopped) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_roomMade.wait(lock, [&] {
        return stopped || (m_bytes == 0 && m_panels == 0) ||
               (m_bytes + bytes <= m_maxBytes && m_panels + panels <= m_maxPanels);
    });
    m_bytes += bytes;
    m_panels += panels;
}

void CanvasBudget::release(size_t bytes, size_t panels) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bytes -= std::min(bytes, m_bytes);
        m_panels -= std::min(panels, m_panels);
    }
    m_roomMade.notify_all();
}

size_t CanvasBudget::heldBytes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bytes;
}

size_t CanvasBudget::heldPanels() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_panels;
}

// ---------------------------------------------------------------- decoding

size_t stillDecodeBytes(const std::string& path) {
    unsigned long long w = 0;
    unsigned long long h = 0;
    unsigned long long pixels = kMaxStillPixels;
    if ((G3D::Image::declaredSize(path, w, h) || G3D::PsdMergedImage::declaredSize(path, w, h)) && w > 0 && h > 0 &&
        w <= kMaxStillPixels && h <= kMaxStillPixels)
        pixels = std::min(w * h, kMaxStillPixels);
    return size_t(pixels) * kStillDecodeBytesPerPixel + kStillDecodeFixedBytes;
}

bool loadStill(fipImage& image, const std::string& path, std::string& error) {
    G3D::Image::initFreeImage();
    StillDecodeBudget& decoding = StillDecodeBudget::shared();
    const size_t bytes = stillDecodeBytes(path);
    decoding.take(bytes);
    const bool read = G3D::Image::loadWithin(image, path, kMaxStillPixels, error);
    decoding.release(bytes);
    return read;
}

StillDecodeBudget& StillDecodeBudget::shared() {
    static StillDecodeBudget budget(kStillDecodeBytes);
    return budget;
}

// ---------------------------------------------------------------- still sizes

namespace {

size_t tilesAcross(long long pixels) { return size_t((std::max(pixels, 1LL) + Tile::kSize - 1) / Tile::kSize); }

} // namespace

StillCanvasBytes::StillCanvasBytes(int canvasWidth, int canvasHeight)
    : m_width(canvasWidth), m_height(canvasHeight),
      m_canvasTiles(tilesAcross(canvasWidth) * tilesAcross(canvasHeight)) {}

size_t StillCanvasBytes::operator()(const std::string& path, const QString& scale) {
    const auto key = std::make_pair(path, scale);
    const auto known = m_known.find(key);
    if (known != m_known.end())
        return known->second;
    // The layer keeps the whole still, on the canvas or beyond it.
    bool scaled = false;
    const double factor = scale.isEmpty() ? 1.0 : std::clamp(scale.toDouble(&scaled) / 100.0, 0.0, 1e4);
    unsigned long long w = 0;
    unsigned long long h = 0;
    size_t tiles = m_canvasTiles;
    if ((scale.isEmpty() || scaled) && factor > 0.0 &&
        (G3D::Image::declaredSize(path, w, h) || G3D::PsdMergedImage::declaredSize(path, w, h)) && w > 0 && h > 0) {
        const auto across = [&](unsigned long long pixels) {
            const double extent = std::min(double(pixels) * factor, double(INT_MAX));
            return tilesAcross(static_cast<long long>(std::ceil(extent))) + 1;
        };
        tiles = across(w) * across(h);
        if (!scale.isEmpty())
            tiles = std::max(tiles, m_canvasTiles);
    } else if (!scale.isEmpty()) {
        tiles = m_canvasTiles;
    }
    return m_known[key] = tiles * Tile::kBytes;
}

// ---------------------------------------------------------------- a batch

namespace {

// A still that several clips of the batch show is read once.
struct StillRead {
    std::string path;
    // The line that refused the still before its decode; empty otherwise.
    std::string refused;
    std::unique_ptr<fipImage> image;
    // Why a still was not read as its name says; empty otherwise.
    std::string notAsNamed;
    // The decoder's line for a still it could not read.
    std::string unreadable;
    // The clips that show it.
    std::vector<size_t> clips;
};

// A layered still (the edits the program exports hold PSD stills): its
// merged picture, the one the layers make, by the engine's own reader in the
// picture reader, made straight into a 32-bit picture. FreeImage's PSD
// decoder writes past its buffers on damaged files, and the program's
// layered-image reader takes the layers, not the merged picture. Null with
// the reason in why, without a line end.
std::unique_ptr<fipImage> mergedLayeredImage(const std::string& path, std::string& why) {
    auto image = std::make_unique<fipImage>(FIT_BITMAP);
    std::string error;
    if (G3D::Image::loadLayeredWithin(*image, path, kMaxStillPixels, error))
        return image;
    while (!error.empty() && error.back() == '\n')
        error.pop_back();
    why = error;
    return nullptr;
}

// Decodes one still within the shared decode budget.
void readStill(StillRead& read) {
    read.refused = stillRefusal(read.path);
    if (!read.refused.empty())
        return;
    if (AssetLibraryScan::typeForPath(read.path) == AssetEntryTypeLayeredImage) {
        read.image = mergedLayeredImage(read.path, read.notAsNamed);
        return;
    }
    auto image = std::make_unique<fipImage>(FIT_BITMAP);
    if (G3D::Image::loadWithin(*image, read.path, kMaxStillPixels, read.unreadable) && image->convertTo32Bits())
        read.image = std::move(image);
    else
        read.notAsNamed = G3D::Image::pictureRefusal(read.path);
}

// The clip's panel made with its still, or left plain with its issue.
void makeImagePanel(PendingPanel& pending, const StillRead& read, const CanvasSetup& canvas, CanvasBudget& budget) {
    auto plain = [&](std::string issue) {
        budget.release(pending.bytes, 1);
        pending.image = false;
        pending.issue = std::move(issue);
        pending.panel = std::make_shared<Panel>(pending.name, canvas.width, canvas.height, canvas.defaults);
    };
    if (!read.refused.empty())
        return plain(read.refused + "\n");
    if (!read.image && !read.notAsNamed.empty())
        return plain(read.notAsNamed + "\n");
    if (!read.image)
        return plain("Image not in recognisable format: \"" + pending.name + "\"\n\"" + pending.pathurl +
                     "\" -> \"" + pending.imagePath + "\".\n" + read.unreadable);
    pending.panel = std::make_shared<Panel>(pending.name, canvas.width, canvas.height, canvas.defaults);
    pending.panel->setUuid("{" + G3D::toLower(pending.uuid) + "}");
    // Already 32 bits: placing only reads it.
    FinalCutPro7Import::placeImage(*pending.panel, *read.image, pending.scale);
    Canvas* drawn = pending.panel->canvas();
    if (std::shared_ptr<Layer> layer = drawn ? drawn->getLayer(0) : nullptr)
        QWorkspaceWidget::generateLayerPreview(layer, canvas.pixelRatio);
}

// The batch's stills, decoded in parallel, each held within the shared
// decode budget from before its decoding until its clips' panels are made
// and its picture is let go; readIndex gets each image clip's read.
void readAndPlaceStills(std::vector<PendingPanel>& clips, std::vector<size_t>& readIndex, const CanvasSetup& canvas,
                        CanvasBudget& budget, StillDecodeBudget& decoding) {
    G3D::Image::initFreeImage();
    std::vector<StillRead> reads;
    std::map<std::string, size_t> readOf;
    readIndex.assign(clips.size(), 0);
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i].image)
            continue;
        const auto [found, added] = readOf.try_emplace(clips[i].imagePath, reads.size());
        if (added)
            reads.push_back({clips[i].imagePath, {}, nullptr, {}, {}, {}});
        reads[found->second].clips.push_back(i);
        readIndex[i] = found->second;
    }
    Dispatch::apply(reads.size(), [&](size_t r) {
        StillRead& read = reads[r];
        const size_t bytes = stillDecodeBytes(read.path);
        decoding.take(bytes);
        readStill(read);
        for (size_t i : read.clips)
            makeImagePanel(clips[i], read, canvas, budget);
        read.image.reset();
        decoding.release(bytes);
    });
}

// A still alone on its canvas is previewed on the CPU as the canvas road
// draws it; any other canvas is left to the GUI thread's GL road. Clips of
// one still at one scale make the same canvas, so the same preview: drawn
// once for them all, the compressed image shared (a panel's preview is
// replaced, never changed in place).
void drawPreviews(std::vector<PendingPanel>& clips, const std::vector<size_t>& readIndex, const CanvasSetup& canvas) {
    std::map<std::pair<size_t, QString>, std::vector<size_t>> looks;
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].image)
            looks[{readIndex[i], clips[i].scale}].push_back(i);
    std::vector<const std::vector<size_t>*> groups;
    groups.reserve(looks.size());
    for (const auto& [look, members] : looks)
        groups.push_back(&members);
    Dispatch::apply(groups.size(), [&](size_t g) {
        const std::vector<size_t>& members = *groups[g];
        Canvas* drawn = clips[members.front()].panel->canvas();
        std::shared_ptr<SimpleImage> preview =
            drawn ? WorkspaceGL::plainCanvasPreview(*drawn, canvas.background, canvas.previewSize, canvas.previewUnits)
                  : nullptr;
        std::shared_ptr<SimpleImage> jpeg = preview ? preview->compressJPEG(WorkspaceGL::kPreviewJPEGQuality) : nullptr;
        if (!jpeg || !jpeg->data || jpeg->size <= 0)
            return;
        for (size_t i : members) {
            clips[i].panel->setPreviewImageCompressed(jpeg);
            clips[i].previewed = true;
        }
    });
}

} // namespace

void prepareBatch(std::vector<PendingPanel>& clips, const CanvasSetup& canvas, CanvasBudget& budget,
                  QProjectPanelManager& manager) {
    prepareBatch(clips, canvas, budget, StillDecodeBudget::shared(), manager);
}

void prepareBatch(std::vector<PendingPanel>& clips, const CanvasSetup& canvas, CanvasBudget& budget,
                  StillDecodeBudget& decoding, QProjectPanelManager& manager) {
    std::vector<size_t> readIndex;
    readAndPlaceStills(clips, readIndex, canvas, budget, decoding);
    drawPreviews(clips, readIndex, canvas);
    for (PendingPanel& pending : clips)
        if (pending.image && pending.panel->currentFilePath().empty()) {
            pending.panel->setCurrentFilePath(manager.panelFilePathForName(pending.name));
            logStream() << "Generate new filename: " << pending.panel->currentFilePath() << "\n";
        }
}

// ---------------------------------------------------------------- writers

PanelWriterPool::PanelWriterPool(size_t writers, Steps steps) : m_steps(std::move(steps)) {
    m_writers.reserve(writers);
    for (size_t t = 0; t < writers; ++t)
        m_writers.emplace_back([this] { work(); });
}

PanelWriterPool::~PanelWriterPool() { finish(); }

void PanelWriterPool::write(Batch& batch, const std::vector<size_t>& files) {
    batch.unwritten = files.size();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (size_t file : files)
            m_queue.push_back({&batch, file, false});
    }
    m_work.notify_all();
}

void PanelWriterPool::finish() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_ending = true;
    }
    m_work.notify_all();
    for (std::thread& writer : m_writers)
        if (writer.joinable())
            writer.join();
    m_writers.clear();
}

// The syncs of a written batch go first, so that its canvases close and its
// files are in place soon, and run on all writers at once.
void PanelWriterPool::queueSyncs(Batch& written) {
    const std::vector<size_t> files = m_steps.toSync(written);
    if (files.empty())
        return m_steps.finish(written);
    written.unsynced = files.size();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto at = files.rbegin(); at != files.rend(); ++at)
            m_queue.push_front({&written, *at, true});
    }
    m_work.notify_all();
}

void PanelWriterPool::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_work.wait(lock, [&] { return !m_queue.empty() || (m_ending && m_running == 0); });
            if (m_queue.empty())
                return;
            job = m_queue.front();
            m_queue.pop_front();
            ++m_running;
        }
        Batch& batch = *job.batch;
        if (job.sync) {
            m_steps.sync(batch, job.file);
            if (batch.unsynced.fetch_sub(1, std::memory_order_acq_rel) == 1)
                m_steps.finish(batch);
        } else {
            m_steps.write(batch, job.file);
            if (batch.unwritten.fetch_sub(1, std::memory_order_acq_rel) == 1)
                queueSyncs(batch);
        }
        bool idle = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            idle = --m_running == 0 && m_ending;
        }
        if (idle)
            m_work.notify_all();
    }
}

// ---------------------------------------------------------------- presenter

BatchPresenter::BatchPresenter(std::function<void(Batch&)> present) : m_present(std::move(present)) {}

BatchPresenter::~BatchPresenter() { wait(); }

void BatchPresenter::present(Batch& batch) {
    wait();
    m_thread = std::thread([this, &batch] { m_present(batch); });
}

void BatchPresenter::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace FinalCutPro7Sequence
