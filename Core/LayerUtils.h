#pragma once
// Layer utilities of the fill tool: the queue-based scanline flood fill.

#include "Base/Color3.h"
#include "Base/Rect2D.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class Layer;
class Tile;

namespace LayerUtils {

// Paints every pixel 4-connected to a seed whose premultiplied colour and
// alpha in a sampled layer lie within a tolerance of the seed's, writing the
// fill colour into a target layer (weighted by a mask layer when one is
// given), inside a bounding rectangle. One object serves many fills; all of
// its state is rebuilt by each floodFill call. Runs on the calling thread;
// nobody else may change the layers meanwhile.
class FloodFill {
public:
    // A painted span still to be looked above and below, relative to the
    // bounds' corner.
    struct FloodFillRange {
        int32_t startX;
        int32_t endX;
        int32_t y;
    };

    FloodFill() = default;

    // Fills from the seed (x, y), in canvas pixels. mask may be null; a seed
    // outside the bounds, or a null sample or target, fills nothing.
    void floodFill(std::shared_ptr<Layer> sample, std::shared_ptr<Layer> mask, std::shared_ptr<Layer> target,
                   const G3D::Rect2D& bounds, float tolerance, const G3D::Color3& colour, int x, int y);
    // Paints the span through (x, y) (relative to the bounds' corner) and
    // queues it; the pixel given is painted without being tested.
    void linearFill(std::shared_ptr<Layer> sample, std::shared_ptr<Layer> mask, std::shared_ptr<Layer> target, int& x,
                    int& y);

private:
    bool matches(const Layer& sample, int x, int y);
    const uint8_t* samplePixel(const Layer& sample, int x, int y);
    void paint(const Layer* mask, Layer& target, int x, int y);
    uint8_t& visited(int x, int y) { return m_visited[static_cast<size_t>(y) * m_width + x]; }

    // The truncation of tolerance x 255.
    uint8_t m_tolerance = 0;
    // The truncated corners of the bounds; width and height are x1 - x0, y1 - y0.
    int32_t m_x0 = 0;
    int32_t m_y0 = 0;
    int32_t m_x1 = 0;
    int32_t m_y1 = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // 1 for every painted pixel, row-major from (x0, y0).
    std::vector<uint8_t> m_visited;
    uint8_t m_fillColour[3] = {0, 0, 0};
    // The seed pixel with its colour premultiplied by its alpha.
    int m_seedColour[4] = {0, 0, 0, 0};
    std::deque<FloodFillRange> m_ranges;
    // The sample tile of the last lookup (null: none there), kept for the
    // whole fill. A tile that painting makes later in the same layer, when
    // sample and target are one, holds zeros at every pixel not yet visited,
    // which is what a missing tile reads as, so the cached answer stays exact.
    bool m_sampleTileValid = false;
    int32_t m_sampleTileKey = 0;
    const Tile* m_sampleTile = nullptr;
};

} // namespace LayerUtils
