#include "UI/FinalCutPro7SequenceStages.h"

#include "Base/Dispatch.h"
#include "Base/Image.h"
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
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace FinalCutPro7Sequence {

const unsigned long long kMaxStillPixels = SimpleImage::kMaxDecodedBytes / 4;

bool stillSizeAllowed(const std::string& path) {
    return !G3D::Image::isReadableImageFile(path) || G3D::Image::declaredSizeWithin(path, kMaxStillPixels);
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

// ---------------------------------------------------------------- still sizes

namespace {

size_t tilesAcross(long long pixels) { return size_t((std::max(pixels, 1LL) + Tile::kSize - 1) / Tile::kSize); }

} // namespace

StillCanvasBytes::StillCanvasBytes(int canvasWidth, int canvasHeight)
    : m_width(canvasWidth), m_height(canvasHeight),
      m_canvasTiles(tilesAcross(canvasWidth) * tilesAcross(canvasHeight)) {}

size_t StillCanvasBytes::operator()(const std::string& path, const QString& scale) {
    if (!scale.isEmpty())
        return m_canvasTiles * Tile::kBytes;
    const auto known = m_known.find(path);
    if (known != m_known.end())
        return known->second;
    unsigned long long w = 0;
    unsigned long long h = 0;
    size_t tiles = m_canvasTiles;
    if (G3D::Image::declaredSize(path, w, h) && w > 0 && h > 0) {
        const auto across = [](unsigned long long pixels) {
            return tilesAcross(static_cast<long long>(std::min<unsigned long long>(pixels, INT_MAX))) + 1;
        };
        tiles = std::min(std::min(across(w), tilesAcross(m_width)) * std::min(across(h), tilesAcross(m_height)),
                         m_canvasTiles);
    }
    return m_known[path] = tiles * Tile::kBytes;
}

// ---------------------------------------------------------------- a batch

namespace {

// A still that several clips of the batch show is read once.
struct StillRead {
    std::string path;
    bool refused = false;
    std::unique_ptr<fipImage> image;
    // Why a still was not read as its name says; empty otherwise.
    std::string notAsNamed;
};

// The PSD depth and colour modes whose merged picture is read.
constexpr unsigned kPsdDepth = 8;
constexpr unsigned kPsdModeGrey = 1;
constexpr unsigned kPsdModeRGB = 3;
constexpr unsigned kPsdMaxChannels = 56;
constexpr unsigned kPsdMaxSide = 30000;

// A layered still (the edits the program exports hold PSD stills): its
// merged picture, the one the layers make, read by our own code with every
// length checked against the file, as a 32-bit picture. FreeImage's PSD
// decoder writes past its buffers on damaged files, and the program's
// layered-image reader takes the layers, not the merged picture. 8-bit RGB
// and grey pictures are read, a fourth (or second) channel as alpha;
// others give nothing.
std::unique_ptr<fipImage> mergedLayeredImage(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t at = 0;
    auto has = [&](size_t count) { return count <= bytes.size() - std::min(at, bytes.size()) && at <= bytes.size(); };
    auto be = [&](size_t count) {
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = (value << 8) | bytes[at + i];
        at += count;
        return value;
    };
    if (!has(26) || std::memcmp(bytes.data(), "8BPS", 4) != 0)
        return nullptr;
    at = 4;
    const uint64_t version = be(2);
    at += 6;
    const uint64_t channels = be(2);
    const uint64_t height = be(4);
    const uint64_t width = be(4);
    const uint64_t depth = be(2);
    const uint64_t mode = be(2);
    const uint64_t colourChannels = mode == kPsdModeRGB ? 3 : 1;
    if (version != 1 || depth != kPsdDepth || (mode != kPsdModeRGB && mode != kPsdModeGrey) ||
        channels < colourChannels || channels > kPsdMaxChannels || width == 0 || height == 0 ||
        width > kPsdMaxSide || height > kPsdMaxSide || width * height > kMaxStillPixels)
        return nullptr;
    // The colour mode data, the image resources and the layers, each led by its length.
    for (int section = 0; section < 3; ++section) {
        if (!has(4))
            return nullptr;
        const uint64_t length = be(4);
        if (!has(size_t(length)))
            return nullptr;
        at += size_t(length);
    }
    if (!has(2))
        return nullptr;
    const uint64_t compression = be(2);
    const bool alpha = channels > colourChannels;
    const size_t planes = size_t(colourChannels) + (alpha ? 1 : 0);
    const size_t w = size_t(width);
    const size_t h = size_t(height);
    std::vector<unsigned char> pixels(planes * w * h);
    if (compression == 0) {
        if (!has(planes * w * h))
            return nullptr;
        std::memcpy(pixels.data(), bytes.data() + at, pixels.size());
    } else if (compression == 1) {
        // Each row of each channel: its byte count, then its PackBits runs.
        const size_t counts = at;
        if (!has(size_t(channels) * h * 2))
            return nullptr;
        at += size_t(channels) * h * 2;
        for (size_t row = 0; row < planes * h; ++row) {
            const size_t count = (size_t(bytes[counts + 2 * row]) << 8) | bytes[counts + 2 * row + 1];
            if (!has(count))
                return nullptr;
            const size_t end = at + count;
            unsigned char* out = pixels.data() + row * w;
            size_t made = 0;
            while (at < end && made < w) {
                const int header = int(int8_t(bytes[at++]));
                if (header >= 0) {
                    const size_t run = size_t(header) + 1;
                    if (run > end - at || run > w - made)
                        return nullptr;
                    std::memcpy(out + made, bytes.data() + at, run);
                    at += run;
                    made += run;
                } else if (header != -128) {
                    const size_t run = size_t(1 - header);
                    if (at >= end || run > w - made)
                        return nullptr;
                    std::memset(out + made, bytes[at++], run);
                    made += run;
                }
            }
            if (made != w)
                return nullptr;
            at = end;
        }
    } else {
        return nullptr;
    }
    auto image = std::make_unique<fipImage>(FIT_BITMAP, unsigned(w), unsigned(h), 32);
    if (!image->isValid())
        return nullptr;
    const size_t plane = w * h;
    for (size_t y = 0; y < h; ++y) {
        BYTE* line = image->getScanLine(unsigned(h - 1 - y));
        for (size_t x = 0; x < w; ++x) {
            const size_t i = y * w + x;
            const unsigned char red = pixels[i];
            line[4 * x + FI_RGBA_RED] = red;
            line[4 * x + FI_RGBA_GREEN] = colourChannels == 3 ? pixels[plane + i] : red;
            line[4 * x + FI_RGBA_BLUE] = colourChannels == 3 ? pixels[2 * plane + i] : red;
            line[4 * x + FI_RGBA_ALPHA] = alpha ? pixels[colourChannels * plane + i] : 255;
        }
    }
    return image;
}

// The batch's stills, decoded in parallel; readIndex gets each image clip's
// read.
std::vector<StillRead> readStills(const std::vector<PendingPanel>& clips, std::vector<size_t>& readIndex) {
    G3D::Image::initFreeImage();
    std::vector<StillRead> reads;
    std::map<std::string, size_t> readOf;
    readIndex.assign(clips.size(), 0);
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i].image)
            continue;
        const auto [found, added] = readOf.try_emplace(clips[i].imagePath, reads.size());
        if (added)
            reads.push_back({clips[i].imagePath, false, nullptr, {}});
        readIndex[i] = found->second;
    }
    Dispatch::apply(reads.size(), [&](size_t r) {
        StillRead& read = reads[r];
        if (!stillSizeAllowed(read.path)) {
            read.refused = true;
            return;
        }
        if (AssetLibraryScan::typeForPath(read.path) == AssetEntryTypeLayeredImage) {
            read.image = mergedLayeredImage(read.path);
            return;
        }
        auto image = std::make_unique<fipImage>(FIT_BITMAP);
        std::string unreadable;
        if (G3D::Image::loadWithin(*image, read.path, kMaxStillPixels, unreadable) && image->convertTo32Bits())
            read.image = std::move(image);
        else
            read.notAsNamed = G3D::Image::pictureRefusal(read.path);
    });
    return reads;
}

// Each image clip's panel made with its still, or left plain with its issue.
void makeImagePanels(std::vector<PendingPanel>& clips, const std::vector<StillRead>& reads,
                     const std::vector<size_t>& readIndex, const CanvasSetup& canvas, CanvasBudget& budget) {
    Dispatch::apply(clips.size(), [&](size_t i) {
        PendingPanel& pending = clips[i];
        if (!pending.image)
            return;
        auto plain = [&](std::string issue) {
            budget.release(pending.bytes, 1);
            pending.image = false;
            pending.issue = std::move(issue);
            pending.panel = std::make_shared<Panel>(pending.name, canvas.width, canvas.height, canvas.defaults);
        };
        const StillRead& read = reads[readIndex[i]];
        if (read.refused)
            return plain(std::string(SimpleImage::kUnsupportedSizeText) + pending.imagePath + "\n");
        if (!read.image && !read.notAsNamed.empty())
            return plain(read.notAsNamed + "\n");
        if (!read.image)
            return plain("Image not in recognisable format: \"" + pending.name + "\"\n\"" + pending.pathurl +
                         "\" -> \"" + pending.imagePath + "\".\n");
        fipImage image(*read.image);
        pending.panel = std::make_shared<Panel>(pending.name, canvas.width, canvas.height, canvas.defaults);
        pending.panel->setUuid("{" + G3D::toLower(pending.uuid) + "}");
        FinalCutPro7Import::placeImage(*pending.panel, image, pending.scale);
        Canvas* drawn = pending.panel->canvas();
        if (std::shared_ptr<Layer> layer = drawn ? drawn->getLayer(0) : nullptr)
            QWorkspaceWidget::generateLayerPreview(layer, canvas.pixelRatio);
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
    std::vector<size_t> readIndex;
    const std::vector<StillRead> reads = readStills(clips, readIndex);
    makeImagePanels(clips, reads, readIndex, canvas, budget);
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
