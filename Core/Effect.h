#pragma once
// The base of the tile effects: an effect reads a source layer and writes a
// separate target layer tile by tile, optionally keeping the result only
// where a selection mask layer has alpha.
//
// A run is init(), then processTile() for tiles among adjustedTiles() (in any
// order, concurrently), then cleanup(). init() makes every target tile the
// run may write, so no tile map changes while processTile() calls run side by
// side; each call writes only its own target tile. The caller keeps the three
// layers unchanged from init() until the run ends.

#include "Base/Rect2D.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_set>

class Layer;
class Tile;

class Effect {
public:
    Effect(std::shared_ptr<Layer> source, std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask);
    virtual ~Effect();

    // Prepares a run: makes the target tiles and any per-run buffers.
    virtual void init() = 0;
    // Frees the per-run buffers; only after every processTile has returned.
    // Nothing by default.
    virtual void cleanup() {}
    // A whole run: init(), processTiles(), cleanup().
    void process();
    // Computes target tile (x, y) from the source and applies the mask.
    virtual void processTile(int x, int y) = 0;
    virtual bool supportTiled() = 0;
    // Adds the key of every tile the effect may write.
    virtual void adjustedTiles(std::unordered_set<int>& keys) = 0;
    // Adds the layer's non-empty tiles and every tile within radius pixels of
    // them (whole rings of neighbouring tiles, one per 128 pixels).
    virtual void layerTiles(std::unordered_set<int>& keys, std::shared_ptr<Layer> const& layer, int radius);

    void setLayers(std::shared_ptr<Layer> source, std::shared_ptr<Layer> target);
    // An empty pointer removes the mask.
    void setMaskLayer(std::shared_ptr<Layer> mask);
    // processTile for every key of adjustedTiles, in parallel; returns when
    // all are done.
    void processTiles();

    // Intensity of a colour with the BT.601 luma weights in 16-bit fixed
    // point: (19595 R + 38470 G + 7471 B) >> 16.
    static uint8_t getIntensityByte(uint8_t r, uint8_t g, uint8_t b) {
        return static_cast<uint8_t>((19595u * r + 38470u * g + 7471u * b) >> 16);
    }

protected:
    // Parameters beyond this are far past saturating every channel; clamping
    // them keeps the conversions to integer defined.
    static constexpr float kParameterLimit = 100000.0f;
    // A parameter as an integer, truncated toward zero; NaN gives 0.
    static int truncatedParameter(float v) {
        if (std::isnan(v))
            return 0;
        return static_cast<int>(std::fmax(-kParameterLimit, std::fmin(kParameterLimit, v)));
    }

    // The pixels of one tile an effect computes, in canvas coordinates:
    // x0 <= X < x1, y0 <= Y < y1 (possibly none).
    struct TileArea {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
    };

    // The common part of every init: recomputes the region layer's bounding
    // box (when asked) and makes every target tile of adjustedTiles, marked
    // not empty.
    void initTargetTiles(bool recomputeRegion = true);
    // The mask layer's bounding box when a mask is set, else the source's.
    const G3D::Rect2D& effectRegion() const;
    // The part of tile (x, y) inside region. False when the tile lies wholly
    // outside it: then nothing is written and the mask step is skipped.
    static bool tileArea(const G3D::Rect2D& region, int x, int y, TileArea& area);
    // The target and source tiles at (x, y) and the part of the tile inside
    // region. False when either layer or tile is missing or has no pixels,
    // or the tile lies outside region.
    bool pixelTiles(int x, int y, const G3D::Rect2D& region, std::shared_ptr<Tile>& target,
                    std::shared_ptr<Tile>& source, TileArea& area) const;
    // Keeps target tile (x, y) only where the mask has alpha; without a mask
    // tile there the target tile is cleared. Nothing without a mask.
    void applyMask(int x, int y);

    std::shared_ptr<Layer> m_source;
    std::shared_ptr<Layer> m_target;
    // May be empty: no selection.
    std::shared_ptr<Layer> m_mask;
};
