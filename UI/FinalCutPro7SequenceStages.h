#pragma once
// The stages of the Edit XML sequence import's job, each apart so that it
// can be read and tested by itself. The job gathers clips into batches;
// prepareBatch decodes a batch's stills and draws their previews; a
// BatchPresenter has the GUI thread add each batch's panels on a thread of
// its own; a PanelWriterPool writes the presented panels' files and makes
// them durable. The three overlap, so that no batch waits for the slowest
// file of the one before, and a CanvasBudget bounds the canvases they hold
// open between them.

#include "Base/Color3.h"
#include "Base/SharedBudget.h"
#include "Core/Panel.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ProjectDefaults;
class fipImage;
class QProjectPanelManager;

namespace FinalCutPro7Sequence {

// Stills declaring more pixels than the canvas import takes are not decoded:
// a header may declare any size, and the decoder allocates all of it first.
extern const unsigned long long kMaxStillPixels;
// The line that refuses a still before a pixel is decoded (its size past
// what the canvas takes, a file that cannot hold its pixels), ending with
// its path; empty when it passes. Files that are no image pass: the decoder
// reports them.
std::string stillRefusal(const std::string& path);

// The stills of a batch are decoded at once, all of them together within
// kStillDecodeBytes, which is more than the peak of one still of
// kMaxStillPixels (about 1.36 GB): each still holds its decode's peak,
// estimated from its header (a still of kMaxStillPixels when the header
// does not say), from before its decoding until its panels are made and its
// picture is let go. A still waits while others hold the rest, and goes
// alone when nothing is held. Both Edit XML imports share the one budget.
constexpr size_t kStillDecodeBytes = size_t(2) << 30;
constexpr size_t kStillDecodeBytesPerPixel = 5;
constexpr size_t kStillDecodeFixedBytes = size_t(16) << 20;
size_t stillDecodeBytes(const std::string& path);

// A still decoded by itself (the timing import's) within the shared budget:
// loadWithin at kMaxStillPixels; false with its line.
bool loadStill(fipImage& image, const std::string& path, std::string& error);

// The stills' decodes share one budget.
class StillDecodeBudget : public G3D::SharedBudget {
public:
    using SharedBudget::SharedBudget;
    // The one the imports use.
    static StillDecodeBudget& shared();
};

// Image canvases stay open from their decoding until they are saved: at
// most about kOpenCanvasBytes of them at once, counted as the tiles each
// clip's still covers on its canvas (read from the still's header), so
// small stills on large canvases still make full batches; a batch is at
// most kBatchClips clips and a third of those bytes. Each open image panel
// holds its file open from its writing to its batch's sync: at most
// kOpenImagePanels, two batches, of them.
constexpr size_t kBatchClips = 256;
constexpr size_t kOpenCanvasBytes = size_t(128) << 20;
constexpr size_t kOpenImagePanels = 2 * kBatchClips;
constexpr size_t kBatchBytes = kOpenCanvasBytes / 3;
// A clip without a still opens no canvas; its panel is counted small.
constexpr size_t kPlainPanelBytes = size_t(64) << 10;
// Saving is mostly waiting for the disk: more writers than cores.
constexpr size_t kWriters = 32;

// The new project's canvas and preview settings, read once on the GUI
// thread before the first batch.
struct CanvasSetup {
    int width = 0;
    int height = 0;
    std::shared_ptr<ProjectDefaults> defaults;
    G3D::Color3 background;
    float previewSize = 0.0f;
    int previewUnits = 0;
    float pixelRatio = 1.0f;
};

// One panel of the import on its way into the project.
struct PendingPanel {
    std::shared_ptr<Panel> panel;
    int frames = 0;
    // Made from imagePath: decoded, previewed, saved and closed.
    bool image = false;
    // The preview is drawn already.
    bool previewed = false;
    // The canvas bytes counted open for the image until it is closed.
    size_t bytes = 0;
    std::string name;
    std::string imagePath;
    QString scale;
    std::string uuid;
    std::string pathurl;
    // The image was not found; reported before the batch's decoding issues.
    std::string missing;
    std::string issue;
};

// Panels presented to the project together, in clip order. Its issues are
// reported after the last batch, in batch order: missing images, decoding
// issues, a refused folder, then save issues.
struct Batch {
    std::vector<PendingPanel> clips;
    std::string issues;
    std::vector<std::string> saveErrors;
    std::vector<Panel::StagedSave> staged;
    // The batch's files not yet written, then not yet synced: the writer
    // that brings the first to zero queues the syncs, the one that brings
    // the second to zero finishes the batch.
    std::atomic<size_t> unwritten{0};
    std::atomic<size_t> unsynced{0};
};

// The canvas bytes and image panels held open between decoding and the
// end of their batch's saving. Shared by the job's thread, which takes
// room for each batch, and the presenter and writers, which give it back.
class CanvasBudget {
public:
    CanvasBudget(size_t maxBytes, size_t maxPanels);
    // Waits until bytes and panels fit beside those held (always when none
    // are held), or until stopped, and holds them.
    void take(size_t bytes, size_t panels, const std::atomic<bool>& stopped);
    void release(size_t bytes, size_t panels);
    size_t heldBytes() const;
    size_t heldPanels() const;

private:
    const size_t m_maxBytes;
    const size_t m_maxPanels;
    // Guards the two counts; roomMade is told at every release.
    mutable std::mutex m_lock;
    std::condition_variable m_roomMade;
    size_t m_bytes = 0;
    size_t m_panels = 0;
};

// The canvas bytes a clip's still keeps open: the tiles its layer holds,
// the whole still (at its scale) whether or not it lies on the canvas, one
// more each way as it straddles tile edges; a scaled still counts at least
// the whole canvas, and a still whose header does not say its size counts
// the canvas. Each still's header is read once for each scale. Used by the
// job's thread only.
class StillCanvasBytes {
public:
    StillCanvasBytes(int canvasWidth, int canvasHeight);
    size_t operator()(const std::string& path, const QString& scale);

private:
    int m_width;
    int m_height;
    size_t m_canvasTiles;
    std::map<std::pair<std::string, QString>, size_t> m_known;
};

// Decodes the stills of a batch's image clips (each still once), puts each
// on its own panel's canvas with its layer's thumbnail, draws the canvas
// previews (once for clips of one still at one scale) and names the new
// panel files. A still that is refused or cannot be read leaves its clip a
// plain panel with the issue, and its room in budget is given back. Runs
// on the job's thread before any other thread sees the panels.
void prepareBatch(std::vector<PendingPanel>& clips, const CanvasSetup& canvas, CanvasBudget& budget,
                  QProjectPanelManager& manager);
// The same, the stills decoded within decoding (the import passes the
// shared budget).
void prepareBatch(std::vector<PendingPanel>& clips, const CanvasSetup& canvas, CanvasBudget& budget,
                  StillDecodeBudget& decoding, QProjectPanelManager& manager);

// Writers, the same for the whole import, that write each presented
// batch's files, taking them in order as they come; once all of a batch's
// files are written, its syncs go to the front of the queue and run on
// every writer at once, and the writer of the last sync finishes the batch
// (renames, one folder sync, canvases closed).
class PanelWriterPool {
public:
    // What the writers do: write one of a batch's files; list the files
    // written that are to be synced; sync one; finish a synced batch (also
    // at once when none is to be synced). Called on the writers' threads.
    struct Steps {
        std::function<void(Batch&, size_t)> write;
        std::function<std::vector<size_t>(Batch&)> toSync;
        std::function<void(Batch&, size_t)> sync;
        std::function<void(Batch&)> finish;
    };
    PanelWriterPool(size_t writers, Steps steps);
    // Waits for every job queued.
    ~PanelWriterPool();
    // Queues the writing of batch's files (its clip positions); batch must
    // live until the pool is finished.
    void write(Batch& batch, const std::vector<size_t>& files);
    // Waits until every job queued, and each job it queued, has run, then
    // ends the writers.
    void finish();

private:
    struct Job {
        Batch* batch = nullptr;
        size_t file = 0;
        // The file's sync, else its writing.
        bool sync = false;
    };
    void work();
    void queueSyncs(Batch& written);

    Steps m_steps;
    // Guards the queue and the two fields below; work is told of every
    // job queued and of the end.
    std::mutex m_lock;
    std::condition_variable m_work;
    std::deque<Job> m_queue;
    // Jobs taken and not yet done: a writing job may queue syncs, so the
    // writers end only once none runs.
    size_t m_running = 0;
    bool m_ending = false;
    std::vector<std::thread> m_writers;
};

// Presents one batch at a time on a thread of its own, so that the job's
// thread prepares the next batch meanwhile; a batch is presented only once
// the one before it is done.
class BatchPresenter {
public:
    explicit BatchPresenter(std::function<void(Batch&)> present);
    // Waits for the batch being presented.
    ~BatchPresenter();
    // Waits for the batch being presented, then starts on batch (which
    // must live until it is done).
    void present(Batch& batch);
    void wait();

private:
    std::function<void(Batch&)> m_present;
    std::thread m_thread;
};

} // namespace FinalCutPro7Sequence
