#include "Core/LayerUtils.h"

#include "Core/Layer.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace LayerUtils {

namespace {

// The pixel with its colour premultiplied by its alpha; (0, 0, 0, 0) for none.
void premultiplied(const uint8_t* pixel, int out[4]) {
    if (!pixel) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const int alpha = pixel[3];
    for (int c = 0; c < 3; ++c)
        out[c] = pixel[c] * alpha / 255;
    out[3] = alpha;
}

uint8_t colourByte(float channel) {
    return static_cast<uint8_t>(std::clamp(std::floor(channel * 255.0f), 0.0f, 255.0f));
}

// Bounds corners are truncated; these keep the conversion defined and the
// visited map addressable.
constexpr float kCoordinateLimit = 1.0e9f;

// The largest region one fill takes on (a 32768 x 32768 square): its
// visited map is one byte a pixel.
constexpr size_t kMaxFillArea = size_t(1) << 30;

int32_t truncated(float value) { return static_cast<int32_t>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)); }

} // namespace

void FloodFill::floodFill(std::shared_ptr<Layer> sample, std::shared_ptr<Layer> mask, std::shared_ptr<Layer> target,
                          const G3D::Rect2D& bounds, float tolerance, const G3D::Color3& colour, int x, int y) {
    m_ranges.clear();
    m_visited.clear();
    if (!sample || !target || !bounds.isFinite())
        return;

    m_fillColour[0] = colourByte(colour.r);
    m_fillColour[1] = colourByte(colour.g);
    m_fillColour[2] = colourByte(colour.b);
    m_tolerance = static_cast<uint8_t>(std::clamp(tolerance, 0.0f, 1.0f) * 255.0f);

    m_x0 = truncated(bounds.x0());
    m_y0 = truncated(bounds.y0());
    m_x1 = truncated(bounds.x1());
    m_y1 = truncated(bounds.y1());
    m_width = m_x1 - m_x0;
    m_height = m_y1 - m_y0;
    if (m_width <= 0 || m_height <= 0 || x < m_x0 || x >= m_x1 || y < m_y0 || y >= m_y1)
        return;
    const size_t area = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (area > kMaxFillArea)
        return;
    try {
        m_visited.assign(area, 0);
    } catch (const std::exception&) {
        m_visited.clear();
        return;
    }

    m_sampleTileValid = false;
    premultiplied(sample->getPixel(x, y), m_seedColour);

    int startX = x - m_x0;
    int startY = y - m_y0;
    linearFill(sample, mask, target, startX, startY);
    while (!m_ranges.empty()) {
        const FloodFillRange range = m_ranges.front();
        m_ranges.pop_front();
        for (int c = range.startX; c <= range.endX; ++c) {
            int row = range.y - 1;
            if (range.y > 0 && !visited(c, row) && matches(*sample, c, row)) {
                int column = c;
                linearFill(sample, mask, target, column, row);
            }
            row = range.y + 1;
            if (range.y < m_height - 1 && !visited(c, row) && matches(*sample, c, row)) {
                int column = c;
                linearFill(sample, mask, target, column, row);
            }
        }
    }

    m_visited.clear();
    m_visited.shrink_to_fit();
    m_sampleTileValid = false;
    m_sampleTile = nullptr;
}

void FloodFill::linearFill(std::shared_ptr<Layer> sample, std::shared_ptr<Layer> mask, std::shared_ptr<Layer> target,
                           int& x, int& y) {
    if (!sample || !target || x < 0 || x >= m_width || y < 0 || y >= m_height || m_visited.empty())
        return;
    int left = x;
    while (true) {
        paint(mask.get(), *target, left, y);
        visited(left, y) = 1;
        if (left <= 0 || visited(left - 1, y) || !matches(*sample, left - 1, y))
            break;
        --left;
    }
    int right = x;
    while (right + 1 < m_width && !visited(right + 1, y) && matches(*sample, right + 1, y)) {
        ++right;
        paint(mask.get(), *target, right, y);
        visited(right, y) = 1;
    }
    m_ranges.push_back({left, right, y});
}

const uint8_t* FloodFill::samplePixel(const Layer& sample, int x, int y) {
    const int32_t key = Tile::key(x >> Tile::kShift, y >> Tile::kShift);
    if (!m_sampleTileValid || key != m_sampleTileKey) {
        const auto found = sample.tiles().find(key);
        m_sampleTile =
            found != sample.tiles().end() && found->second && found->second->pixels ? found->second.get() : nullptr;
        m_sampleTileKey = key;
        m_sampleTileValid = true;
    }
    if (!m_sampleTile)
        return nullptr;
    return m_sampleTile->pixels + Tile::pixelOffset(x, y);
}

bool FloodFill::matches(const Layer& sample, int x, int y) {
    int candidate[4];
    premultiplied(samplePixel(sample, x + m_x0, y + m_y0), candidate);
    for (int c = 0; c < 4; ++c) {
        if (candidate[c] < m_seedColour[c] - m_tolerance || candidate[c] > m_seedColour[c] + m_tolerance)
            return false;
    }
    return true;
}

void FloodFill::paint(const Layer* mask, Layer& target, int x, int y) {
    uint8_t* pixel = target.getPixel(x + m_x0, y + m_y0, true, true);
    if (!pixel)
        return;
    if (!mask) {
        pixel[0] = m_fillColour[0];
        pixel[1] = m_fillColour[1];
        pixel[2] = m_fillColour[2];
        pixel[3] = 255;
        return;
    }
    const uint8_t* coverage = mask->getPixel(x + m_x0, y + m_y0);
    if (!coverage || coverage[3] == 0)
        return;
    const float fa = coverage[3] / 255.0f;
    const float fb = (1.0f - fa) * (pixel[3] / 255.0f);
    const float fc = fa + fb;
    for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<uint8_t>((m_fillColour[c] * fa + pixel[c] * fb) / fc);
    const float alpha = fc * 255.0f;
    pixel[3] = alpha > 254.0f ? 255 : static_cast<uint8_t>(alpha);
}

} // namespace LayerUtils
