#pragma once
// A text layer's type tool block ('TySh'): its transform, its text and warp
// descriptors and the text engine data the text descriptor carries, read
// into the two trees a text layer is built from. Runs in the picture
// reader; the program takes the trees from its answer
// (Base/PsdLayersAnswer.h) and parses no block itself.

#include "Base/PSDTextEngine.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace G3D {
namespace PsdTypeTool {

// The most tree nodes the text layers of one file hold together: a real
// text layer has a few thousand.
inline constexpr uint64_t kMaxNodes = uint64_t(1) << 19;

struct Text {
    // xx, xy, yx, yy, tx, ty, as the block keeps them.
    double transform[6] = {};
    // The engine data's "ResourceDict" and "EngineDict", when given.
    bool resourcesGiven = false;
    PTValue resources;
    bool engineGiven = false;
    PTValue engine;
};

// The block's bytes into text; true when they make a text layer. A block
// the reader cannot take appends its message to errors; one without engine
// data, or with engine data that does not parse, is no text layer and says
// nothing. The fields read and the parsed trees go to log.
bool read(const uint8_t* data, size_t size, Text& text, std::string& errors, std::ostream& log);

// The nodes of a tree, its root included.
uint64_t nodeCount(const PTValue& value);

} // namespace PsdTypeTool
} // namespace G3D
