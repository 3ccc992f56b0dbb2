#pragma once
// The live preview of an effect dialog, run off the GUI thread. The GUI
// thread prepares everything the preview reads (the replacement layers, the
// visible tile keys, private views of the source and mask layers, a private
// target) before the thread starts; the thread and its tile tasks then touch
// nothing the canvas view draws from. Each finished target tile is handed
// back through takeFinished(), and the GUI thread swaps it into the
// replacement layer before it redraws, so the view never reads a tile that a
// task is writing.

#include <QThread>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Effect;
class Layer;
class Tile;

// Shared by the preview thread and the tile tasks of one target layer.
struct EffectThreadTiles {
    // Guards the four fields below; held only to read or set them.
    std::mutex mutex;
    // Cleared by the preview thread to stop the tasks.
    bool running = true;
    // Column in the high 16 bits, row in the low 16 bits.
    std::vector<int32_t> keys;
    std::vector<bool> done;
    std::vector<bool> queued;
};

// Processes every key of tiles on the dispatch queue; returns when each index
// has run or has seen running cleared.
void updateEffectTileAsync(std::shared_ptr<Effect>& effect, EffectThreadTiles& tiles);

// One target layer of a preview, made on the GUI thread.
struct EffectPreviewLayer {
    std::string layerUuid;
    // The canvas layer's tiles under a layer of the preview's own, so that
    // what the effect records on it (its bounding box) stays private.
    std::shared_ptr<Layer> source;
    // Written by the tile tasks only; its tiles are handed over when done.
    std::shared_ptr<Layer> target;
    // The quick mask seen the same way, or null without a mask.
    std::shared_ptr<Layer> mask;
    // The replacement's tiles that lie in the view and hold pixels.
    std::vector<int32_t> keys;
};

class QEffectThread : public QThread {
    Q_OBJECT
public:
    // A finished tile of layer layerUuid; tile may be null when the effect
    // wrote no tile there.
    struct FinishedTile {
        std::string layerUuid;
        int32_t key = 0;
        std::shared_ptr<Tile> tile;
    };

    QEffectThread(std::shared_ptr<Effect> effect, std::vector<EffectPreviewLayer> layers);
    ~QEffectThread() override;

    // Moves the tiles finished since the last call into out, oldest first.
    void takeFinished(std::vector<FinishedTile>& out);
    // Asks a running preview to stop and returns once run() has returned:
    // after it, nothing of the preview runs or writes any more.
    void stop();

signals:
    // Emitted after newly finished tiles were handed over.
    void updateGL();

protected:
    void run() override;

private:
    // Held for the whole of run(). QThread's own end is signalled inside Qt,
    // where the sanitizer cannot see it; taking this after wait() makes the
    // order of run()'s last writes and what follows plain to every checker.
    std::mutex m_runLock;
    std::shared_ptr<Effect> m_effect;
    std::vector<EffectPreviewLayer> m_layers;
    std::mutex m_finishedLock;
    std::vector<FinishedTile> m_finished;
};
