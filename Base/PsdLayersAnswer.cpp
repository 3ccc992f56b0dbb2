/*
 * Turns the outcome of a layer read into one run of bytes and back again. The functions write and
 * read mirror each other field by field, so a change of order or width in one must be made in the
 * other. A magic number, the success flag, the errors and the log come first, the header and
 * records follow on success, and an end mark closes the run. The reading side holds counts,
 * rectangles and pixel sizes against fixed limits and the bytes left, and returns pixels as
 * pointers beside the records.
 */
#include "Base/PsdLayersAnswer.h"

#include "Base/AnswerStream.h"
#include "Base/PsdTypeTool.h"

#include <algorithm>

namespace G3D {
namespace PsdLayersAnswer {

namespace {

constexpr uint32_t kMagic = 0x31414C51; // "QLA1"
constexpr uint32_t kEnd = 0x444E4551;   // "QEND"

using AnswerStream::Reader;
using AnswerStream::Writer;

bool inReach(int32_t v) { return v >= -PsdLayerRecords::kMaxCoordinate && v <= PsdLayerRecords::kMaxCoordinate; }

// The least bytes a dictionary entry takes (its key's length and the
// value's kind) and an array element (its kind).
constexpr size_t kMinEntryBytes = 5;
constexpr size_t kMinElementBytes = 1;

// A node: its kind, then its string, or its entries (key, node) in key
// order, or its elements.
void writeNode(Writer& out, const PTValue& node) {
    out.u8(uint8_t(node.kind));
    // Kinds without contents are complete with their kind byte. An array of two strings goes out
    // as its kind, the count 2, then a kind and a text for each.
    switch (node.kind) {
    case PTValue::String: out.text(node.string, kMaxTreeStringBytes); break;
    case PTValue::Dictionary:
        out.u32(uint32_t(node.dictionary.size()));
        for (const auto& [key, child] : node.dictionary) {
            out.text(key, kMaxTreeStringBytes);
            writeNode(out, child);
        }
        break;
    case PTValue::Array:
        out.u32(uint32_t(node.array.size()));
        for (const PTValue& child : node.array)
            writeNode(out, child);
        break;
    default: break;
    }
}

// nodes counts down what the answer's trees may still hold.
bool readNode(Reader& in, PTValue& node, int depth, uint64_t& nodes) {
    uint8_t kind = 0;
    uint32_t count = 0;
    // The budget is tested before it is decremented, so it cannot wrap below 0. The depth limit
    // bounds the recursion and with it the stack; a tree's root has depth 0. Array is the highest
    // kind accepted.
    if (depth > kMaxTreeDepth || nodes == 0 || !in.u8(kind) || kind > PTValue::Array)
        return false;
    --nodes;
    node.kind = kind;
    switch (kind) {
    case PTValue::String: return in.text(node.string, kMaxTreeStringBytes);
    case PTValue::Dictionary:
        if (!in.count(count, kMinEntryBytes))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            std::string key;
            PTValue child;
            // A key that occurs twice fails the whole tree, as emplace then reports that nothing
            // was inserted. writeNode goes through a dictionary with unique keys and does not
            // produce one.
            if (!in.text(key, kMaxTreeStringBytes) || !readNode(in, child, depth + 1, nodes) ||
                !node.dictionary.emplace(std::move(key), std::move(child)).second)
                return false;
        }
        return true;
    case PTValue::Array:
        if (!in.count(count, kMinElementBytes))
            return false;
        node.array.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // The element is placed first and filled in place. The reference stays valid during
            // the recursion, which adds only to the child's own containers.
            node.array.emplace_back();
            if (!readNode(in, node.array.back(), depth + 1, nodes))
                return false;
        }
        return true;
    default: return true;
    }
}

// A text layer's transform and its trees, each after a flag saying
// whether it is given.
void writeText(Writer& out, const PsdTypeTool::Text& text) {
    // No count is written for the transform; both sides depend on the array's fixed size.
    for (double v : text.transform)
        out.f64(v);
    out.u8(text.resourcesGiven ? 1 : 0);
    if (text.resourcesGiven)
        writeNode(out, text.resources);
    out.u8(text.engineGiven ? 1 : 0);
    if (text.engineGiven)
        writeNode(out, text.engine);
}

// nodes is passed through from the caller, so both trees of this text and those of the other
// records draw on the same budget.
bool readText(Reader& in, PsdTypeTool::Text& text, uint64_t& nodes) {
    for (double& v : text.transform)
        if (!in.f64(v))
            return false;
    if (!in.flag(text.resourcesGiven) || (text.resourcesGiven && !readNode(in, text.resources, 0, nodes)))
        return false;
    return in.flag(text.engineGiven) && (!text.engineGiven || readNode(in, text.engine, 0, nodes));
}

} // namespace

bool write(bool read, const PsdLayerRecords::Layers& layers, const std::string& errors, const std::string& log,
           const Sink& sink) {
    Writer out(sink);
    out.u32(kMagic);
    out.u8(read ? 1 : 0);
    out.text(errors, kMaxTextBytes);
    out.text(log, kMaxTextBytes);
    // After a failed read nothing but the errors and log is sent; records that layers may still
    // hold from before the failure are left out.
    if (read) {
        const PsdFile::Header& h = layers.header;
        out.u16(h.version);
        out.u16(h.channels);
        out.u32(h.height);
        out.u32(h.width);
        out.u16(h.depth);
        out.u16(h.mode);
        // The resolution, like the UTF-16 units below, goes out as it lies in memory, so both ends
        // need the same byte order and float layout.
        out.bytes(&layers.resolution, sizeof layers.resolution);
        out.u32(uint32_t(layers.records.size()));
        for (const PsdLayerRecords::Record& r : layers.records) {
            out.text(r.name, kMaxNameBytes);
            out.u8(r.unicodeNameGiven ? 1 : 0);
            // The limit is in bytes and a unit takes two, hence the half; read refuses a higher
            // number of units.
            const uint32_t units = uint32_t(std::min<size_t>(r.unicodeName.size(), kMaxNameBytes / 2));
            out.u32(units);
            out.bytes(r.unicodeName.data(), size_t(units) * 2);
            // Only the corners are sent. Width and height are worked out from them again in read,
            // so the two cannot disagree.
            out.i32(r.top);
            out.i32(r.left);
            out.i32(r.bottom);
            out.i32(r.right);
            out.u32(r.blendKey);
            out.u8(r.opacity);
            out.u8(r.clipping);
            out.u8(r.visible ? 1 : 0);
            out.u8(r.transparencyProtected ? 1 : 0);
            out.i32(r.sectionDividerType);
            out.u8(r.fill ? 1 : 0);
            out.u32(r.layerId);
            out.u8(r.text ? 1 : 0);
            if (r.text)
                writeText(out, *r.text);
            out.u64(r.pixels.size());
            out.bytes(r.pixels.data(), r.pixels.size());
        }
    }
    out.u32(kEnd);
    return out.ok();
}

// The pixel pointers handed out lead into data, so that buffer has to outlive the answer's use. A
// false can leave out partly filled.
bool read(const uint8_t* data, size_t size, unsigned long long maxPixels, Answer& out) {
    Reader in(data, size);
    uint32_t magic = 0, end = 0;
    // Emptied first so that a reused answer keeps nothing old; records and pixels must stay in
    // step, index by index.
    out.records.clear();
    out.pixels.clear();
    if (!in.u32(magic) || magic != kMagic || !in.flag(out.read) || !in.text(out.errors, kMaxTextBytes) ||
        !in.text(out.log, kMaxTextBytes))
        return false;
    if (out.read) {
        PsdFile::Header& h = out.header;
        uint32_t count = 0;
        // A count of 0 is refused because a successful layer read gives at least one record, even
        // for a flattened file.
        if (!in.u16(h.version) || !in.u16(h.channels) || !in.u32(h.height) || !in.u32(h.width) || !in.u16(h.depth) ||
            !in.u16(h.mode) || !in.bytes(&out.resolution, sizeof out.resolution) || !in.u32(count) ||
            h.width == 0 || h.height == 0 || h.width > PsdFile::kMaxSide || h.height > PsdFile::kMaxSide ||
            count == 0 || count > kMaxRecords)
            return false;
        unsigned long long pixels = 0;
        uint64_t nodes = PsdTypeTool::kMaxNodes;
        // The count is not enough to reserve by: 10000 claimed records with 6400 bytes left set
        // aside room for 100. The vector still grows if more do arrive.
        out.records.reserve(std::min<size_t>(count, in.remaining() / 64));
        for (uint32_t i = 0; i < count; ++i) {
            PsdLayerRecords::Record r;
            uint32_t units = 0;
            uint64_t pixelBytes = 0;
            bool textGiven = false;
            const uint8_t* pixelData = nullptr;
            // The units are held against the bytes left before the resize, so a false number
            // allocates nothing.
            if (!in.text(r.name, kMaxNameBytes) || !in.flag(r.unicodeNameGiven) || !in.u32(units) ||
                units > kMaxNameBytes / 2 || size_t(units) * 2 > in.remaining())
                return false;
            r.unicodeName.resize(units);
            if (!in.bytes(r.unicodeName.data(), size_t(units) * 2) || !in.i32(r.top) || !in.i32(r.left) ||
                !in.i32(r.bottom) || !in.i32(r.right) || !in.u32(r.blendKey) || !in.u8(r.opacity) ||
                !in.u8(r.clipping) || !in.flag(r.visible) || !in.flag(r.transparencyProtected) ||
                !in.i32(r.sectionDividerType) || !in.flag(r.fill) || !in.u32(r.layerId) || !in.flag(textGiven))
                return false;
            // emplace makes the text present just when the flag was set; other records keep an
            // empty optional.
            if (textGiven && !readText(in, r.text.emplace(), nodes))
                return false;
            // With both corners in reach and in order, the subtractions below cannot overflow or
            // go negative.
            if (!inReach(r.top) || !inReach(r.left) || !inReach(r.bottom) || !inReach(r.right) || r.right < r.left ||
                r.bottom < r.top || r.sectionDividerType < PsdLayerRecords::kSectionNone ||
                r.sectionDividerType > PsdLayerRecords::kSectionBoundingDivider)
                return false;
            r.width = r.right - r.left;
            r.height = r.bottom - r.top;
            const unsigned long long area = (unsigned long long)(r.width) * (unsigned long long)(r.height);
            pixels += area;
            // The pixel bytes must match the rectangle exactly, four for each pixel: 10 x 20 needs
            // 800. The running total is tested before the view is taken.
            if (!in.u64(pixelBytes) || pixels > maxPixels ||
                pixelBytes != area * 4 || !in.view(size_t(pixelBytes), pixelData))
                return false;
            out.records.push_back(std::move(r));
            out.pixels.push_back(pixelData);
        }
    }
    // Both the end mark and an exact end are required, so an answer that was cut short or has
    // bytes after it is refused.
    return in.u32(end) && end == kEnd && in.remaining() == 0;
}

} // namespace PsdLayersAnswer
} // namespace G3D
