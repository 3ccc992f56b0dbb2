#pragma once
// Small layer fixtures for the pixel tests of transforms and effects.

#include "Core/Layer.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

using Pixel = std::array<uint8_t, 4>;

inline std::string pixelText(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

// Found by GoogleTest's printers only where this header comes before
// gtest.h; a message streams pixelText() instead, which works in any order.
inline std::ostream& operator<<(std::ostream& os, const Pixel& p) { return os << pixelText(p); }

// Sets every pixel of the rectangle, making and marking tiles as needed.
inline void fillRect(Layer& layer, int x, int y, int w, int h, const Pixel& p) {
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px) {
            uint8_t* q = layer.getPixel(px, py, true, true);
            for (int k = 0; k < 4; ++k)
                q[k] = p[k];
        }
}

inline void setPixel(Layer& layer, int x, int y, const Pixel& p) { fillRect(layer, x, y, 1, 1, p); }

// The pixel's bytes; a missing tile reads as zeros.
inline Pixel pixelAt(const Layer& layer, int x, int y) {
    const uint8_t* q = layer.getPixel(x, y);
    if (!q)
        return Pixel{0, 0, 0, 0};
    return Pixel{q[0], q[1], q[2], q[3]};
}
