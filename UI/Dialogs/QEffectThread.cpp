/*
 * Processes each layer's tile list away from the GUI thread, one layer after another because the
 * one effect object is pointed at a single source, target and mask at a time. For each layer run()
 * starts a helper that spreads the tiles through Dispatch::apply, and meanwhile polls the shared
 * EffectThreadTiles record. Finished tiles go to m_finished, which takeFinished() empties from the
 * other side, and updateGL announces each batch.
 */
#include "UI/Dialogs/QEffectThread.h"

#include "Base/Dispatch.h"
#include "Core/Effect.h"
#include "Core/Layer.h"
#include "Core/Tile.h"
#include "Core/TileUtils.h"

#include <chrono>
#include <thread>

void updateEffectTileAsync(std::shared_ptr<Effect>& effect, EffectThreadTiles& tiles) {
    Dispatch::apply(tiles.keys.size(), [&effect, &tiles](size_t i) {
        int32_t key = 0;
        {
            // Held just for the check and the key; holding it during processTile() would make the
            // tiles run one at a time. After running turns false, the remaining calls return here,
            // while tiles already begun are finished.
            std::lock_guard<std::mutex> guard(tiles.mutex);
            if (!tiles.running)
                return;
            key = tiles.keys[i];
        }
        effect->processTile(Tile::keyX(key), Tile::keyY(key));
        std::lock_guard<std::mutex> guard(tiles.mutex);
        tiles.done[i] = true;
    });
}

namespace {

// Under a selection the effect's tile holds the selected part only; what the
// view shows is the layer's own tile with that part mixed in by the mask, as
// the command will leave the layer.
std::shared_ptr<Tile> composedUnderMask(const EffectPreviewLayer& layer, int32_t key, std::shared_ptr<Tile> result) {
    const int x = Tile::keyX(key);
    const int y = Tile::keyY(key);
    std::shared_ptr<Tile> base = layer.source->getTile(x, y);
    // A copy, so that blending leaves the layer's own tile, shared with the document, as it was;
    // where the layer has no tile a new one is the base.
    auto composed = base ? std::make_shared<Tile>(*base) : std::make_shared<Tile>(Tile::kSize, x, y);
    TileUtils::blend(composed, std::move(result), layer.mask->getTile(x, y));
    return composed;
}

} // namespace

QEffectThread::QEffectThread(std::shared_ptr<Effect> effect, std::vector<EffectPreviewLayer> layers)
    : QThread(nullptr), m_effect(std::move(effect)), m_layers(std::move(layers)) {}

QEffectThread::~QEffectThread() { stop(); }

void QEffectThread::stop() {
    if (!isFinished())
        requestInterruption();
    wait();
    // run() holds this lock throughout, so a run() called directly, which wait() does not cover,
    // is waited for too.
    std::lock_guard<std::mutex> done(m_runLock);
}

// Appends to out without clearing what it already holds.
void QEffectThread::takeFinished(std::vector<FinishedTile>& out) {
    std::lock_guard<std::mutex> guard(m_finishedLock);
    for (FinishedTile& tile : m_finished)
        out.push_back(std::move(tile));
    m_finished.clear();
}

void QEffectThread::run() {
    std::lock_guard<std::mutex> running(m_runLock);
    if (!m_effect)
        return;
    for (EffectPreviewLayer& layer : m_layers) {
        if (!layer.source || !layer.target)
            continue;
        EffectThreadTiles record;
        record.keys = layer.keys;
        record.done.assign(record.keys.size(), false);
        record.queued.assign(record.keys.size(), false);
        m_effect->setLayers(layer.source, layer.target);
        m_effect->setMaskLayer(layer.mask);
        m_effect->init();
        // Has its own thread so that this one can pass tiles on and notice an interruption
        // meanwhile. It uses record by reference, so join() below must come before record goes, on
        // a stop as well.
        std::thread task([this, &record] { updateEffectTileAsync(m_effect, record); });
        bool stopped = false;
        for (;;) {
            if (isInterruptionRequested()) {
                {
                    std::lock_guard<std::mutex> guard(record.mutex);
                    record.running = false;
                }
                stopped = true;
                break;
            }
            if (record.keys.empty()) {
                m_effect->cleanup();
                break;
            }
            bool allDone = true;
            bool queuedAny = false;
            for (size_t i = 0; i < record.keys.size(); ++i) {
                bool done = false;
                bool queued = false;
                {
                    std::lock_guard<std::mutex> guard(record.mutex);
                    done = record.done[i];
                    queued = record.queued[i];
                }
                if (!done) {
                    allDone = false;
                    continue;
                }
                if (queued)
                    continue;
                // The task of this tile has returned: the tile is no longer
                // written and can go to the GUI thread.
                const int32_t key = record.keys[i];
                std::shared_ptr<Tile> tile = layer.target->getTile(Tile::keyX(key), Tile::keyY(key));
                if (layer.mask)
                    tile = composedUnderMask(layer, key, std::move(tile));
                {
                    std::lock_guard<std::mutex> guard(m_finishedLock);
                    m_finished.push_back({layer.layerUuid, key, std::move(tile)});
                }
                {
                    std::lock_guard<std::mutex> guard(record.mutex);
                    record.queued[i] = true;
                }
                queuedAny = true;
                // The pass that queues a tile is not the last: with three tiles, the pass queueing
                // the third still signals, and the next one finds all done and queued and leaves.
                allDone = false;
            }
            if (queuedAny)
                emit updateGL();
            if (allDone) {
                m_effect->cleanup();
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(10));
        }
        task.join();
        if (stopped)
            break;
    }
    // The layers hold tiles the GUI thread may now own; drop our share here.
    m_layers.clear();
    m_effect->setLayers(nullptr, nullptr);
    m_effect->setMaskLayer(nullptr);
}
