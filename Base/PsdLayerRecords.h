#pragma once
// The layer records of a PSD file and their channel data, read into plain
// records: what the layer import builds its layers from. Runs in the
// picture reader (Base/PsdLayersAnswer.h), which also reads a text layer's
// type tool block into the trees its text layer is built from.

#include "Base/PsdFile.h"
#include "Base/PsdTypeTool.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace G3D {
namespace PsdLayerRecords {

inline constexpr int kMaxChannels = 10;
// Section divider types of the 'lsct' block.
inline constexpr int32_t kSectionNone = 0;
inline constexpr int32_t kSectionOpenFolder = 1;
inline constexpr int32_t kSectionClosedFolder = 2;
inline constexpr int32_t kSectionBoundingDivider = 3;
// Tile columns and rows hold 16 bits, so corners stay within reach of them.
inline constexpr int32_t kMaxCoordinate = 32767 * 128;
// A type tool block longer than this is left out (the layer stays a pixel
// layer): real ones are a few kilobytes.
inline constexpr uint64_t kMaxTextBlockBytes = uint64_t(4) << 20;
// The name of the one layer a file without layer records becomes.
inline constexpr const char* kFlattenedImageLabel = "Background";

struct Record {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int32_t width = 0, height = 0;
    uint16_t channelCount = 0;
    int16_t channelIds[kMaxChannels] = {};
    uint32_t channelLengths[kMaxChannels] = {};
    uint32_t blendKey = 0;
    uint8_t opacity = 0;
    uint8_t clipping = 0;
    bool visible = false;
    bool transparencyProtected = false;
    std::string name;
    // The 'luni' name, as its UTF-16 units, which replaces name when given.
    bool unicodeNameGiven = false;
    std::u16string unicodeName;
    int32_t sectionDividerType = kSectionNone;
    // The record carries a solid colour fill ('SoCo').
    bool fill = false;
    uint32_t layerId = 0;
    // The 'TySh' block's bytes, until read makes them text; empty when
    // there is none.
    std::vector<uint8_t> textBlock;
    // What the type tool block gives a text layer; none for other layers.
    std::optional<PsdTypeTool::Text> text;
    int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    int32_t maskWidth = 0, maskHeight = 0;
    // width x height RGBA pixels, rows top first, once the data are read;
    // a channel the record lacks is 255.
    std::vector<uint8_t> pixels;
};

// The file's layers, bottom-most first as the file keeps them.
struct Layers {
    PsdFile::Header header;
    float resolution = 72.0f;
    std::vector<Record> records;
};

// One record's header. False with its message appended to errors; log
// gets the fields read. Throws PsdFile::Input::EndOfData when the data end.
bool readRecord(PsdFile::Input& input, Record& record, std::string& errors, std::string& log);
// The record's channel data into its pixels, in the file's channel order.
bool readImageData(PsdFile::Input& input, Record& record, std::string& errors, std::string& log);

// The whole file: header, sections, records and their data; a file
// without records gives its merged picture as one record. The pixels of
// all records together are at most maxPixels; the text trees of all
// records at most PsdTypeTool::kMaxNodes nodes. False, with the reason
// appended to errors (lines ending in "\n", as the layer import shows
// them), when no layer can be made.
bool read(PsdFile::Source& file, unsigned long long maxPixels, Layers& layers, std::string& errors, std::string& log);

} // namespace PsdLayerRecords
} // namespace G3D
