/*
 * Inverts a layer's colours or a selection, tile by tile. Whether m_rect is empty decides the
 * target setup in init, the tile list in adjustedTiles and the area in processTile, so these three
 * tests must agree. m_maskMode then chooses which bytes are inverted.
 */
#include "Core/EffectInvert.h"

#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Tile.h"

EffectInvert::EffectInvert(std::shared_ptr<Layer> source, std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask,
                           const G3D::Rect2D& rect, bool maskMode)
    : Effect(std::move(source), std::move(target), std::move(mask)), m_rect(rect), m_maskMode(maskMode) {}

void EffectInvert::init() {
    logStream() << "EffectInvert::init" << std::endl;
    initTargetTiles(m_rect.isEmpty());
}

void EffectInvert::adjustedTiles(std::unordered_set<int>& keys) {
    if (m_rect.isEmpty())
        layerTiles(keys, m_source, 0);
    else if (m_source)
        m_source->getRectTiles(keys, m_rect);
}

void EffectInvert::processTile(int x, int y) {
    if (!m_target || !m_source)
        return;
    std::shared_ptr<Tile> tile = m_target->getTile(x, y);
    if (!tile || !tile->pixels)
        return;
    std::shared_ptr<Tile> sourceTile = m_source->getTile(x, y);
    // Without a rectangle, a tile with no source pixels has nothing to invert. With one, it goes
    // on, since mask mode must still fill it.
    if ((!sourceTile || !sourceTile->pixels) && m_rect.isEmpty())
        return;
    TileArea area;
    if (!tileArea(m_rect.isEmpty() ? effectRegion() : m_rect, x, y, area))
        return;

    const bool haveSource = sourceTile && sourceTile->pixels;
    for (int Y = area.y0; Y < area.y1; ++Y) {
        uint8_t* out = tile->pixels + Tile::pixelOffset(area.x0, Y);
        // Stays null for the whole tile when there is no source, and the loop below then never
        // advances it.
        const uint8_t* in = haveSource ? sourceTile->pixels + Tile::pixelOffset(area.x0, Y) : nullptr;
        for (int X = area.x0; X < area.x1; ++X, out += 4) {
            if (!in) {
                // No selection tile here: the place becomes fully selected.
                if (m_maskMode) {
                    out[0] = 255;
                    out[3] = 255;
                }
                continue;
            }
            // Green and blue are left alone here. An unselected 0 becomes 255, which matches the
            // fill used for missing tiles.
            if (m_maskMode) {
                out[0] = static_cast<uint8_t>(255 - in[0]);
                out[3] = static_cast<uint8_t>(255 - in[3]);
            } else if (in[3] != 0) {
                out[0] = static_cast<uint8_t>(255 - in[0]);
                out[1] = static_cast<uint8_t>(255 - in[1]);
                out[2] = static_cast<uint8_t>(255 - in[2]);
                out[3] = in[3];
            }
            in += 4;
        }
    }
    applyMask(x, y);
}
