#pragma once
// The picture reader's answer to a request for a PSD file's layers, in a
// form of our own: the header fields, the records as the layer import
// takes them (names, bounds, opacity, blend key, visibility, clipping,
// section dividers, fills, and for a text layer the transform and the
// trees of its text engine data, read from its type tool block here) and
// their RGBA pixels, which the program takes straight from the shared
// memory. The program reads the
// answer as outside input: every count and length is checked against what
// remains and against the request's bound.

#include "Base/AnswerStream.h"
#include "Base/PSDTextEngine.h"
#include "Base/PsdLayerRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace G3D {
namespace PsdLayersAnswer {

// The most records a file's signed 16-bit count can give.
inline constexpr uint32_t kMaxRecords = 32768;
// The longest name, message text or log an answer carries.
inline constexpr uint32_t kMaxNameBytes = 1 << 16;
inline constexpr uint32_t kMaxTextBytes = 1 << 20;
// The longest key or string of a text tree: its UTF-16 units, at most
// three UTF-8 bytes for every two bytes of the block, stay within this.
inline constexpr uint32_t kMaxTreeStringBytes = uint32_t(PsdLayerRecords::kMaxTextBlockBytes * 2);
// A text tree nests no deeper than the engine data's parser lets it.
inline constexpr int kMaxTreeDepth = FMPSDTextEngineParser::kMaxNestingDepth + 1;

using Sink = AnswerStream::Sink;

// What the reader read: layers, or no layers and errors saying why (with
// the log either way). False when the sink refused a write.
bool write(bool read, const PsdLayerRecords::Layers& layers, const std::string& errors, const std::string& log,
           const Sink& sink);

struct Answer {
    bool read = false;
    PsdFile::Header header;
    float resolution = 72.0f;
    // The reader's messages: why nothing was read, or what it passed over.
    std::string errors;
    std::string log;
    // Every field but the pixels, which stay in the answer's bytes.
    std::vector<PsdLayerRecords::Record> records;
    std::vector<const uint8_t*> pixels;
};

// Reads the answer's bytes, which must outlive out's pixels. False when
// they are no answer, when the records hold more than maxPixels pixels, or
// their text trees more than PsdTypeTool::kMaxNodes nodes.
bool read(const uint8_t* data, size_t size, unsigned long long maxPixels, Answer& out);

} // namespace PsdLayersAnswer
} // namespace G3D
