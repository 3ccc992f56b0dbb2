#pragma once
// One text overlay stamped on a panel (its name, time code, focal length,
// action, camera or dialogue): prefix, size, colours, alignment and offset.

#include "Base/Color4.h"

#include <cstdint>
#include <string>

namespace G3D {
class BinaryInput;
class BinaryOutput;
}

class OverlayText {
public:
    // Layout version of the record; stored, and ignored when read.
    static constexpr uint32_t fileVersion = 1;

    OverlayText() = default;
    OverlayText(const OverlayText&) = default;
    OverlayText& operator=(const OverlayText&) = default;
    bool operator==(const OverlayText&) const = default;

    // The 16-bit fields are written from the low 16 bits and read back
    // sign-extended. A truncated record appends a line to errors, answers
    // false and leaves the record unchanged.
    bool streamOut(G3D::BinaryOutput& output, std::string& errors) const;
    bool streamIn(G3D::BinaryInput& input, std::string& errors);

    std::string prefix;
    float textSize = 2.3f;
    // 0 pixels, 1 points, 2 percent of the image height.
    int32_t textSizeUnits = 2;
    G3D::Color4 textColor = G3D::Color4(1, 1, 1, 1);
    G3D::Color4 backgroundColor = G3D::Color4(0, 0, 0, 0.4f);
    // 0 left, 1 centre, 2 right.
    int32_t horizontalAlignment = 0;
    // 0 top, 1 centre, 2 bottom.
    int32_t verticalAlignment = 0;
    float horizontalOffset = 10.0f;
    float verticalOffset = 10.0f;
    // 0 pixels, 1 percent of the image width.
    int32_t horizontalOffsetUnits = 1;
    // 0 pixels, 2 percent of the image height.
    int32_t verticalOffsetUnits = 2;
};
