// The canvas, layer, tile and legacy tile array streams: exact layout,
// round trips, older versions built by a small generator, and damaged or
// hostile data.

#include "Core/Canvas.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/LayerText.h"
#include "Core/Log.h"
#include "Core/TileArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace CanvasStreamTestCases {

namespace {

using Bytes = std::vector<uint8_t>;

// Copies size() bytes from the start of the buffer, wherever the write position stands, so tests
// that rewind with setPosition and overwrite a few bytes still get the whole stream.
Bytes bytesOf(const G3D::BinaryOutput& output) { return Bytes(output.getCArray(), output.getCArray() + output.size()); }

// Reads at most length bytes, so a caller can cut a stream short without copying it. The default
// SIZE_MAX is clamped to the real size by std::min.
bool readCanvas(const Bytes& bytes, Canvas& canvas, std::string& error, size_t length = SIZE_MAX) {
    // The last two arguments say that the data is not compressed and is not to be copied. The
    // input therefore reads straight from bytes, which must outlive it; both end with this call.
    G3D::BinaryInput input(bytes.data(), static_cast<G3D::int64>(std::min(length, bytes.size())),
                           G3D::G3D_LITTLE_ENDIAN, false, false);
    return canvas.streamIn(input, error);
}

bool readLayer(const Bytes& bytes, Layer& layer, std::string& error) {
    G3D::BinaryInput input(bytes.data(), static_cast<G3D::int64>(bytes.size()), G3D::G3D_LITTLE_ENDIAN, false, false);
    return layer.streamIn(input, error);
}

// The expectations here are not fatal: when writing fails the test is marked as failed, but the
// caller still gets whatever bytes were written.
Bytes writeCanvas(const Canvas& canvas) {
    G3D::BinaryOutput output;
    std::string error;
    EXPECT_TRUE(canvas.streamOut(output, error));
    EXPECT_EQ(error, "");
    return bytesOf(output);
}

// A tile whose bytes follow a pattern seeded by seed; alpha is never 0.
std::shared_ptr<Tile> patternTile(int x, int y, int seed) {
    auto tile = std::make_shared<Tile>(Tile::kSize, x, y);
    // The remainder lies in 0 to 250, so the stored bytes run from 1 to 251. Byte 0 of seed 1 is 7
    // + 1 = 8 and of seed 2 is 14 + 1 = 15. As 251 is prime, seeds less than 251 apart differ in
    // every byte, which lets samePixels tell tiles apart.
    for (int i = 0; i < Tile::kSize * Tile::kSize * 4; ++i)
        tile->pixels[i] = static_cast<uint8_t>((i * 31 + seed * 7) % 251 + 1);
    // The pixels are written directly, so the flag has to be cleared by hand. A tile still marked
    // empty is dropped on a round trip, and expectSameLayer would skip it.
    tile->empty = false;
    return tile;
}

// The pixel bytes of a tile one byte at a time, for a tile stream.
void writeTileStream(G3D::BinaryOutput& out, const Tile& tile, uint32_t size = Tile::kSize,
                     uint64_t byteCount = uint64_t(Tile::kSize) * Tile::kSize * 4, bool empty = false) {
    // The fields follow the order the tile reader expects: version, empty flag, edge length, byte
    // count, pixels. Size and byteCount can be given values that do not match the tile, to forge a
    // damaged header.
    out.writeUInt32(Tile::fileVersion);
    out.writeUInt8(empty ? 1 : 0);
    out.writeUInt32(size);
    out.writeUInt64(byteCount);
    // A forged byteCount may exceed the tile's 128 * 128 * 4 = 65536 bytes. The minimum keeps the
    // copy inside the pixel buffer, so a header claiming 67108864 bytes is still followed by just
    // 65536.
    out.writeBytes(tile.pixels, std::min<int64_t>(int64_t(byteCount), int64_t(Tile::kSize) * Tile::kSize * 4));
}

// A layer stream in the layout of the given version, as older writers made
// it: tile map entries from version 3, legacy sections below.
struct OldLayer {
    // The defaults describe a visible, opaque, editable layer of the current version without
    // tiles, so a test sets just the fields it is about.
    uint32_t version = Layer::fileVersion;
    std::string uuid = "{00000000-0000-0000-0000-000000000001}";
    std::string label = "Old";
    bool visible = true;
    float opacity = 1.0f;
    // Kept as a raw number instead of the enum, so that a test can also write values that name no
    // blend type, such as 18.
    uint32_t blend = 0;
    bool editable = true;
    // Version 3 and up: key and tile (null for an entry without data).
    std::vector<std::pair<int32_t, std::shared_ptr<Tile>>> entries;
    // Versions 0 to 2: up to four sections, null for an absent one.
    std::vector<std::shared_ptr<TileArray>> sections;
};

// Writes the fields that the chosen version has: the blend type from version 4, the editable flag
// from version 2, and then either tile entries or the four legacy sections. A field set in the
// struct but absent from that version is silently left out, such as editable in version 1.
void writeOldLayer(G3D::BinaryOutput& out, const OldLayer& layer) {
    out.writeUInt32(layer.version);
    out.writeString(layer.uuid);
    out.writeString(layer.label);
    out.writeUInt8(layer.visible ? 1 : 0);
    out.writeFloat32(layer.opacity);
    if (layer.version >= 4)
        out.writeUInt32(layer.blend);
    if (layer.version >= 2)
        out.writeUInt8(layer.editable ? 1 : 0);
    if (layer.version >= 3) {
        // With no entries these four zero bytes end the layer stream. Tests rely on that when they
        // step back four bytes to forge the count.
        out.writeUInt32(static_cast<uint32_t>(layer.entries.size()));
        for (const auto& [key, tile] : layer.entries) {
            // The cast keeps the bit pattern of the key, so keys that are negative as int32_t pass
            // through unchanged.
            out.writeUInt32(static_cast<uint32_t>(key));
            out.writeUInt8(tile ? 1 : 0);
            if (tile)
                writeTileStream(out, *tile);
        }
        return;
    }
    std::string error;
    // Four presence bytes are written however many sections are given. A layer of version 0 to 2
    // without sections thus ends in four zero bytes, and tests step back over exactly these to
    // forge a section.
    for (size_t s = 0; s < 4; ++s) {
        const bool present = s < layer.sections.size() && layer.sections[s];
        out.writeUInt8(present ? 1 : 0);
        if (present)
            layer.sections[s]->streamOut(out, error);
    }
}

Bytes oldLayerBytes(const OldLayer& layer) {
    G3D::BinaryOutput out;
    writeOldLayer(out, layer);
    return bytesOf(out);
}

// A canvas stream of the given version around the given layer streams.
Bytes oldCanvasBytes(uint32_t version, const std::string& current, const std::vector<OldLayer>& layers,
                     const std::string& stageUuid, const std::vector<std::string>& selected = {}) {
    // The canvas is 100 x 50 in all these streams. The selected list exists from version 3 and the
    // closing stage uuid from version 2, so the selected and stageUuid arguments have no effect on
    // older versions.
    G3D::BinaryOutput out;
    out.writeUInt32(version);
    out.writeUInt32(100);
    out.writeUInt32(50);
    out.writeString(current);
    if (version >= 3) {
        out.writeUInt32(static_cast<uint32_t>(selected.size()));
        for (const auto& uuid : selected) {
            out.writeString(uuid);
            // Each selected uuid is followed by its flag, here set to true.
            out.writeUInt8(1);
        }
    }
    out.writeUInt32(static_cast<uint32_t>(layers.size()));
    for (const auto& layer : layers) {
        // A presence byte stands before each layer. This helper marks all of them as present; a
        // list with absent entries has to be written by hand.
        out.writeUInt8(1);
        writeOldLayer(out, layer);
    }
    if (version >= 2)
        out.writeString(stageUuid);
    return bytesOf(out);
}

bool samePixels(const Tile& a, const Tile& b) {
    // The sizes are compared first, so memcmp runs only when both tiles have the same number of
    // bytes.
    return a.size == b.size && std::memcmp(a.pixels, b.pixels, size_t(a.size) * a.size * 4) == 0;
}

// Every stored attribute, the text and the non-empty tiles, and the children
// to any depth.
void expectSameLayer(const Layer& a, const Layer& b) {
    // The traces nest with the recursion, so a failure deep in the tree prints the labels of all
    // the layers leading to it.
    SCOPED_TRACE(a.label());
    EXPECT_EQ(a.uuid(), b.uuid());
    EXPECT_EQ(a.label(), b.label());
    EXPECT_EQ(a.type(), b.type());
    EXPECT_EQ(a.visible(), b.visible());
    EXPECT_EQ(a.opacity(), b.opacity());
    EXPECT_EQ(a.blendType(), b.blendType());
    EXPECT_EQ(a.editable(), b.editable());
    if (a.type() == LayerType::Group) {
        EXPECT_EQ(a.groupExpand(), b.groupExpand());
    }
    // Fatal, because the text of b is dereferenced below whenever a has one. An ASSERT leaves just
    // this call; a caller higher up in the recursion goes on with its next child.
    ASSERT_EQ(a.layerText() != nullptr, b.layerText() != nullptr);
    if (a.layerText()) {
        EXPECT_TRUE(*a.layerText() == *b.layerText());
    }
    size_t contentTiles = 0;
    for (const auto& [key, tile] : a.tiles()) {
        if (!tile || tile->empty)
            continue;
        ++contentTiles;
        const auto other = b.getTile(Tile::keyX(key), Tile::keyY(key));
        ASSERT_NE(other, nullptr) << "tile " << Tile::keyX(key) << ", " << Tile::keyY(key);
        EXPECT_EQ(other->x, Tile::keyX(key));
        EXPECT_EQ(other->y, Tile::keyY(key));
        EXPECT_FALSE(other->empty);
        EXPECT_TRUE(samePixels(*tile, *other));
    }
    // Each tile with content in a was found in b, so equal counts prove that b holds no extra
    // tiles. An empty tile that came back from the stream would fail here.
    EXPECT_EQ(b.tileCount(), contentTiles);
    ASSERT_EQ(a.children().size(), b.children().size());
    for (size_t i = 0; i < a.children().size(); ++i) {
        expectSameLayer(*a.children()[i], *b.children()[i]);
        // The children list and the parent link are separate, so a reader could fill one and
        // forget the other. The parent of the outermost layer is left to the caller to check.
        EXPECT_EQ(b.children()[i]->parent().lock().get(), &b);
    }
}

// Captures the log for the lifetime of the object.
class LogCapture {
public:
    // Redirects the global log pointer to the local stream. The old pointer is taken in the
    // initialiser, before the body replaces it. Nested captures must end in reverse order, or the
    // pointer is left on a stream that is gone.
    LogCapture() : m_previous(out) { out = &m_stream; }
    // Runs before m_stream is destroyed, so the log never points to a dead stream, even when a
    // failed ASSERT leaves the test early.
    ~LogCapture() { out = m_previous; }
    std::string text() const { return m_stream.str(); }

private:
    std::ostream* m_previous;
    std::ostringstream m_stream;
};

// Appends the new layer as the last child and sets both directions of the link, list and parent.
// The canvas is not told about it; see the order update in richCanvas.
std::shared_ptr<Layer> addChild(const std::shared_ptr<Layer>& parent, const std::string& label,
                                LayerType type = LayerType::Bitmap) {
    auto layer = std::make_shared<Layer>(label, type);
    parent->children().push_back(layer);
    layer->setParent(parent);
    return layer;
}

// A canvas with nested groups (one folded), a text layer, tiles with
// negative keys, an empty tile and layers with every attribute changed.
std::unique_ptr<Canvas> richCanvas() {
    auto canvas = std::make_unique<Canvas>(300, 200);
    const auto root = canvas->getRootLayerGroup();
    auto back = std::make_shared<Layer>("Back", LayerType::Group);
    // Put in front of the layers the new canvas already has, which addChild could not do since it
    // appends.
    root->children().push_front(back);
    back->setParent(root);
    auto sky = addChild(back, "Sky", LayerType::Group);
    sky->setGroupExpand(false);
    auto clouds = addChild(sky, "Clouds");
    clouds->insertTile(0, 0, patternTile(0, 0, 1));
    clouds->insertTile(-1, -2, patternTile(-1, -2, 2));
    clouds->getTileCreateIfNull(3, 3); // empty: comes back as nothing
    // A quarter has an exact binary form, but equality would hold anyway, as opacity is stored as
    // a 32-bit float without rounding.
    clouds->setOpacity(0.25f);
    clouds->setBlendType(LayerBlendType::Multiply);
    clouds->setVisible(false);
    clouds->setEditable(false);
    // The round trip test compares bounding boxes, and tiles are inserted here one by one, so the
    // box is computed once they are all in place.
    clouds->generateBoundingBox();
    auto title = addChild(back, "Title", LayerType::Text);
    title->layerText()->insertText("Hello\rworld\r", 0);
    // The corners of the tile range: 32767 is the highest place and -32768 the lowest. A key that
    // lost a sign or mixed its two halves would bring this tile back elsewhere.
    title->insertTile(32767, -32768, patternTile(32767, -32768, 3));
    title->generateBoundingBox();
    // The groups were hung directly into the tree, so the flat layer order behind getLayer and
    // layerCount is rebuilt from it before the canvas is used.
    canvas->updateLayersOrderFromHierarchy();
    canvas->setCurrentLayer(clouds, false);
    return canvas;
}

} // namespace

// Spells out the bytes field by field instead of using the helpers above. A round trip cannot
// notice a format change made alike in writer and reader; this comparison does.
TEST(CanvasStreamTest, NewCanvasWritesTheDocumentedLayout) {
    Canvas canvas(1920, 1080);
    const auto first = canvas.getLayer(0);
    const auto stage = canvas.getStageLayer();

    G3D::BinaryOutput expected;
    expected.writeUInt32(4);
    expected.writeUInt32(1920);
    expected.writeUInt32(1080);
    expected.writeString(first->uuid());
    // One selected layer: a new canvas has its first layer both current and selected.
    expected.writeUInt32(1);
    expected.writeString(first->uuid());
    expected.writeUInt8(1);
    // Two entries, the first layer and the stage. The root group and the quick mask have none.
    expected.writeUInt32(2);
    // The tuple deduction turns both labels into const char pointers. That gives the two tuples
    // one type, which the braced list needs, although the literals differ in length.
    for (const auto& [layer, label, editable] : {std::tuple{first, "Layer 1", 1}, std::tuple{stage, "Stage", 0}}) {
        expected.writeUInt8(1);
        expected.writeUInt32(4);
        expected.writeString(layer->uuid());
        expected.writeString(label);
        expected.writeUInt8(1);
        expected.writeFloat32(1.0f);
        expected.writeUInt32(0);
        expected.writeUInt8(static_cast<uint8_t>(editable));
        // No tile entries, since nothing has been drawn on either layer.
        expected.writeUInt32(0);
    }
    expected.writeString(stage->uuid());

    EXPECT_EQ(writeCanvas(canvas), bytesOf(expected));
}

TEST(CanvasStreamTest, RoundTripKeepsTreeAttributesTextAndTiles) {
    const auto canvas = richCanvas();
    const Bytes bytes = writeCanvas(*canvas);

    Canvas read;
    std::string error;
    ASSERT_TRUE(readCanvas(bytes, read, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(read.width(), 300);
    EXPECT_EQ(read.height(), 200);
    EXPECT_EQ(read.getCurrentLayerUuid(), canvas->getCurrentLayerUuid());
    EXPECT_EQ(read.currentSelectedtLayerUuids(), canvas->currentSelectedtLayerUuids());
    ASSERT_NE(read.getStageLayer(), nullptr);
    EXPECT_EQ(read.getStageLayer()->uuid(), canvas->getStageLayer()->uuid());
    // Neither the quick mask nor the root group is part of the stream, so these checks show that a
    // canvas still has them after reading.
    ASSERT_NE(read.getQuickMaskLayer(), nullptr);
    EXPECT_EQ(read.getQuickMaskLayer()->label(), "Mask");
    EXPECT_EQ(read.getRootLayerGroup()->label(), "root");
    EXPECT_EQ(read.getRootLayerGroup()->type(), LayerType::Group);
    // The uuid of the canvas is not stored, so reading gives a different one.
    EXPECT_NE(read.uuid(), canvas->uuid());

    const auto& children = canvas->getRootLayerGroup()->children();
    const auto& readChildren = read.getRootLayerGroup()->children();
    ASSERT_EQ(children.size(), readChildren.size());
    for (size_t i = 0; i < children.size(); ++i) {
        expectSameLayer(*children[i], *readChildren[i]);
        // expectSameLayer checks the parents of children but not of the layer it is given, so the
        // top level is checked here.
        EXPECT_EQ(readChildren[i]->parent().lock(), read.getRootLayerGroup());
    }
    ASSERT_EQ(read.layerCount(), canvas->layerCount());
    for (int i = 0; i < read.layerCount(); ++i) {
        EXPECT_EQ(read.getLayer(i)->uuid(), canvas->getLayer(i)->uuid());
        // The stream holds no bounding boxes. Equal boxes mean that the reader worked them out
        // again from the tiles.
        EXPECT_EQ(read.getLayer(i)->boundingBox(), canvas->getLayer(i)->boundingBox());
    }
    const auto sky = read.getLayerViaLabel("Sky");
    ASSERT_NE(sky, nullptr);
    // Checked against fixed values as well, because a comparison of the two canvases would also
    // pass if the folded state had never been set.
    EXPECT_FALSE(sky->groupExpand());
    EXPECT_EQ(read.getLayerViaLabel("Back")->groupExpand(), true);
}

TEST(CanvasStreamTest, FoldedGroupLabelCarriesPathAndAttributes) {
    const auto canvas = richCanvas();
    const auto sky = canvas->getLayerViaLabel("Sky");
    std::string path;
    sky->hierarchyLabel(path);
    // The escaped literal stands for two backslash characters between the names, which is the
    // separator in a stored path.
    EXPECT_EQ(path, "Back\\\\Sky");

    G3D::BinaryOutput out;
    std::string error;
    ASSERT_TRUE(sky->streamOut(out, error));
    G3D::BinaryInput in(out.getCArray(), out.size(), G3D::G3D_LITTLE_ENDIAN);
    EXPECT_EQ(in.readUInt32(), 4u);
    EXPECT_EQ(in.readString(), sky->uuid());
    // The label field carries the whole place and kind of a layer: path, name, then the attribute
    // text. The layer stream has no separate field for the parent, the type or the folded state.
    EXPECT_EQ(in.readString(), "Back\\\\Sky GROUP:{ Expand:False }");
}

TEST(CanvasStreamTest, AttributeTextIsLogged) {
    // The capture collects text over the whole test, so each check searches for its own line and
    // does not depend on what was logged before.
    LogCapture log;
    Layer group("G", LayerType::Group);
    G3D::BinaryOutput out;
    std::string error;
    group.streamOut(out, error);
    EXPECT_NE(log.text().find("streamOutAttributes: \" GROUP:{ Expand:True }\"\n"), std::string::npos);

    OldLayer text;
    // The marker after the name makes this a text layer on reading. It is cut from the label, and
    // just the braces reach the log.
    text.label = "T TEXT:{}";
    Layer read;
    ASSERT_TRUE(readLayer(oldLayerBytes(text), read, error));
    EXPECT_EQ(read.type(), LayerType::Text);
    EXPECT_EQ(read.label(), "T");
    EXPECT_NE(log.text().find("streamInAttributes: \"{}\"\n"), std::string::npos);

    Canvas canvas;
    // The result is ignored on purpose; the log line is all that matters here.
    readCanvas(oldCanvasBytes(4, "", {}, ""), canvas, error);
    EXPECT_NE(log.text().find("Canvas::streamIn\n"), std::string::npos);
}

TEST(CanvasStreamTest, EveryTruncationIsRefusedWithAnErrorLine) {
    Canvas canvas(64, 64);
    canvas.getLayer(0)->insertTile(0, 0, patternTile(0, 0, 5));
    const Bytes bytes = writeCanvas(canvas);

    // The pixel payload follows its byte count; cuts inside it are sampled.
    const uint8_t byteCount[8] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The byte count 65536 is 0x10000, stored lowest byte first, so the 1 is the third byte of the
    // pattern. Its eight bytes are skipped to reach the pixels.
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(byteCount), std::end(byteCount));
    ASSERT_NE(found, bytes.end());
    const size_t payloadStart = size_t(found - bytes.begin()) + 8;
    const size_t payloadEnd = payloadStart + 65536;
    ASSERT_LE(payloadEnd, bytes.size());

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // Tries each cut in the headers and next to both ends of the pixels. Inside them just
        // multiples of 4093 are tried, some 16 of the 65536 places, as each try builds and reads a
        // canvas.
        if (cut > payloadStart + 1 && cut + 1 < payloadEnd && cut % 4093 != 0)
            continue;
        Canvas read;
        std::string error;
        EXPECT_FALSE(readCanvas(bytes, read, error, cut)) << "cut at " << cut;
        // Fatal, because back() on an empty string is undefined.
        ASSERT_FALSE(error.empty()) << "cut at " << cut;
        EXPECT_EQ(error.back(), '\n');
    }
    Canvas whole;
    std::string error;
    // The control: the same bytes uncut are accepted, so the refusals above come from the cuts
    // alone.
    EXPECT_TRUE(readCanvas(bytes, whole, error));
}

TEST(CanvasStreamTest, HostileCountsAndSizesAreRefused) {
    // The stream is made by a function so that the large ones exist only while their case runs.
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        const char* message;
    };
    const auto tile = patternTile(0, 0, 1);
    const auto sized = [](G3D::uint32 width, G3D::uint32 height) {
        // Captures by copy, because the inner function runs long after the parameters of the outer
        // one are gone.
        return [=] {
            G3D::BinaryOutput out;
            out.writeUInt32(4);
            out.writeUInt32(width);
            out.writeUInt32(height);
            out.writeString("");
            out.writeUInt32(0);
            out.writeUInt32(0);
            return bytesOf(out);
        };
    };
    // Each message is compared in full. The height 0xffffffff appears as -1, so the reader takes
    // the sizes as signed numbers.
    const std::vector<Case> cases = {
        {"no width", sized(0, 720), "Canvas stream: a canvas of 0 x 720 pixels is impossible\n"},
        {"negative height", sized(1280, 0xffffffffu), "Canvas stream: a canvas of 1280 x -1 pixels is impossible\n"},
        {"wider than any dialog makes", sized(100000, 16),
         "Canvas stream: a canvas of 100000 x 16 pixels is impossible\n"},
        {"selected count",
         [] {
             G3D::BinaryOutput out;
             out.writeUInt32(4);
             out.writeUInt32(1);
             out.writeUInt32(1);
             out.writeString("");
             // Claims 4294967295 entries while a single one follows. The reader must compare the
             // count with the bytes left before it loops or reserves memory.
             out.writeUInt32(0xffffffffu);
             out.writeString("{a}");
             out.writeUInt8(1);
             return bytesOf(out);
         },
         "Canvas stream: 4294967295 selected layers do not fit in the data\n"},
        {"layer count",
         [] {
             G3D::BinaryOutput out;
             out.writeUInt32(4);
             out.writeUInt32(1);
             out.writeUInt32(1);
             out.writeString("");
             out.writeUInt32(0);
             out.writeUInt32(0x7fffffffu);
             out.writeUInt8(0);
             return bytesOf(out);
         },
         "Canvas stream: 2147483647 layers do not fit in the data\n"},
        // A million absent layers fit a small compressed block.
        {"layer count beyond any canvas",
         [] {
             G3D::BinaryOutput out;
             out.writeUInt32(4);
             out.writeUInt32(1);
             out.writeUInt32(1);
             out.writeString("");
             out.writeUInt32(0);
             out.writeUInt32(1000000);
             // An absent layer takes one byte, so this count does fit the data and the check
             // against the remaining bytes passes. A separate upper limit has to refuse it.
             for (int i = 0; i < 1000000; ++i)
                 out.writeUInt8(0);
             return bytesOf(out);
         },
         "Canvas stream: 1000000 layers are more than a canvas holds\n"},
        {"selected count beyond any canvas",
         [] {
             G3D::BinaryOutput out;
             out.writeUInt32(4);
             out.writeUInt32(1);
             out.writeUInt32(1);
             out.writeString("");
             out.writeUInt32(100000);
             // All 100000 entries really follow, so again the limit on the count is tested and not
             // the one on the data.
             for (int i = 0; i < 100000; ++i) {
                 out.writeString("");
                 out.writeUInt8(1);
             }
             return bytesOf(out);
         },
         "Canvas stream: 100000 selected layers are more than a canvas holds\n"},
        {"tile entry count",
         [] {
             G3D::BinaryOutput out;
             OldLayer layer;
             writeOldLayer(out, layer);
             // Steps back over the tile entry count, the last four bytes of a layer without
             // entries, and replaces the 0.
             out.setPosition(out.size() - 4);
             out.writeUInt32(0x7fffffffu);
             return bytesOf(out);
         },
         "Layer stream: 2147483647 tile entries do not fit in the data\n"},
        {"tile byte count",
         [&tile] {
             G3D::BinaryOutput out;
             OldLayer layer;
             layer.entries = {{0, nullptr}};
             writeOldLayer(out, layer);
             // The one entry has no tile, so the stream ends in its presence byte. Turning that
             // byte into 1 lets a forged tile stream follow.
             out.setPosition(out.size() - 1);
             out.writeUInt8(1);
             writeTileStream(out, *tile, 128, 0xffffffffffffull);
             return bytesOf(out);
         },
         "Tile stream: size 128 with 281474976710655 bytes is not a 128 x 128 tile\n"},
        {"tile size",
         [&tile] {
             G3D::BinaryOutput out;
             OldLayer layer;
             layer.entries = {{0, nullptr}};
             writeOldLayer(out, layer);
             out.setPosition(out.size() - 1);
             out.writeUInt8(1);
             // Size and byte count agree with each other here, 4096 * 4096 * 4 = 67108864, so the
             // tile must be refused because its edge is not 128.
             writeTileStream(out, *tile, 4096, 4096ull * 4096 * 4);
             return bytesOf(out);
         },
         "Tile stream: size 4096 with 67108864 bytes is not a 128 x 128 tile\n"},
        {"tile array columns",
         [] {
             G3D::BinaryOutput out;
             OldLayer layer;
             layer.version = 2;
             writeOldLayer(out, layer);
             // Steps back to the first of the four section flags. The flag becomes 1 and the tile
             // array header overwrites the other three and runs on past the old end.
             out.setPosition(out.size() - 4);
             out.writeUInt8(1);
             out.writeUInt32(TileArray::fileVersion);
             out.writeUInt32(0xffffffffu);
             return bytesOf(out);
         },
         "Tile array stream: 4294967295 columns do not fit in the data\n"},
        {"tile array rows",
         [] {
             G3D::BinaryOutput out;
             OldLayer layer;
             layer.version = 2;
             writeOldLayer(out, layer);
             out.setPosition(out.size() - 4);
             out.writeUInt8(1);
             out.writeUInt32(TileArray::fileVersion);
             out.writeUInt32(1);
             // One column with 0x10000000 = 268435456 rows, of which one byte is present.
             out.writeUInt32(0x10000000u);
             out.writeUInt8(0);
             return bytesOf(out);
         },
         "Tile array stream: 268435456 rows do not fit in the data\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        std::string error;
        bool read = false;
        // The name decides the reader: cases starting with "tile" hold a bare layer stream, all
        // others a canvas stream. A new case has to be named accordingly.
        if (std::string(c.name).rfind("tile", 0) == 0) {
            Layer layer;
            read = readLayer(bytes, layer, error);
        } else {
            Canvas canvas;
            read = readCanvas(bytes, canvas, error);
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(error, c.message);
    }
}

TEST(CanvasStreamTest, LegacyPlaceBeyondTheKeyRangeIsRefused) {
    // 32769 columns: the last one cannot be keyed.
    G3D::BinaryOutput out;
    OldLayer layer;
    layer.version = 2;
    writeOldLayer(out, layer);
    out.setPosition(out.size() - 4);
    out.writeUInt8(1);
    out.writeUInt32(TileArray::fileVersion);
    out.writeUInt32(32769);
    // Columns 0 to 32767 have no rows and take just four bytes each. The row count after the loop
    // belongs to column 32768, the first index beyond the 16-bit range.
    for (int c = 0; c < 32768; ++c)
        out.writeUInt32(0);
    out.writeUInt32(1);
    out.writeUInt8(1);
    writeTileStream(out, *patternTile(0, 0, 1));
    // The flags of the three remaining sections, which the forged array has overwritten.
    for (int s = 0; s < 3; ++s)
        out.writeUInt8(0);

    Layer read;
    std::string error;
    EXPECT_FALSE(readLayer(bytesOf(out), read, error));
    EXPECT_EQ(error, "Layer stream: legacy tile place (32768, 0) is outside the tile range\n");
}

TEST(CanvasStreamTest, DeepNestingIsRefused) {
    std::vector<OldLayer> layers;
    std::string path = "a";
    // Each layer is labelled with its full path, so layer 1 is "a" and every later one names the
    // layer before it as its parent. The last one sits at level 1025, one too deep.
    for (int depth = 1; depth <= 1025; ++depth) {
        OldLayer layer;
        layer.uuid = "{" + std::to_string(depth) + "}";
        layer.label = path;
        layers.push_back(layer);
        path += "\\\\a";
    }
    Canvas canvas;
    std::string error;
    EXPECT_FALSE(readCanvas(oldCanvasBytes(4, "", layers, ""), canvas, error));
    EXPECT_EQ(error, "Canvas stream: layers nest deeper than 1024 levels\n");

    // Without the last layer the depth is exactly 1024, the highest that is accepted.
    layers.pop_back();
    Canvas accepted;
    error.clear();
    ASSERT_TRUE(readCanvas(oldCanvasBytes(4, "", layers, ""), accepted, error)) << error;
    EXPECT_EQ(accepted.layerCount(), 1025); // 1024 nested and the stage layer made
}

TEST(CanvasStreamTest, LayerVersion3HasNoBlendType) {
    OldLayer layer;
    layer.version = 3;
    layer.editable = false;
    layer.opacity = 0.5f;
    layer.entries = {{Tile::key(-3, 4), patternTile(-3, 4, 9)}, {Tile::key(1, 1), nullptr}};
    Layer read;
    read.setBlendType(LayerBlendType::Screen);
    std::string error;
    ASSERT_TRUE(readLayer(oldLayerBytes(layer), read, error)) << error;
    EXPECT_EQ(read.blendType(), LayerBlendType::Screen); // not in the stream: kept
    EXPECT_FALSE(read.editable());
    EXPECT_EQ(read.opacity(), 0.5f);
    // The entry at (1, 1) carries no data and must not leave a tile behind.
    EXPECT_EQ(read.tileCount(), 1u);
    const auto tile = read.getTile(-3, 4);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(samePixels(*tile, *layer.entries[0].second));
    // Tile places times 128: -3 gives -384 to -256 and 4 gives 512 to 640.
    EXPECT_EQ(read.boundingBox(), G3D::Rect2D::xyxy(-384, 512, -256, 640));

    Layer fresh;
    ASSERT_TRUE(readLayer(oldLayerBytes(layer), fresh, error));
    EXPECT_EQ(fresh.blendType(), LayerBlendType::Normal);
}

TEST(CanvasStreamTest, LayerVersion2ReadsLegacySectionsWithTheirSigns) {
    // Section 1 holds a 2 x 2 array with one empty place and one empty tile;
    // sections 2 to 4 hold single tiles at (1, 1), section 2 also (0, 0).
    auto first = std::make_shared<TileArray>();
    first->resize(2, 2);
    // All tiles are made with the place (0, 0), although they are put elsewhere in the array. The
    // reader has to set x and y from section and position, as checked at the end.
    first->setTile(0, 0, patternTile(0, 0, 1));
    first->setTile(0, 1, patternTile(0, 0, 2));
    first->setTile(1, 0, std::make_shared<Tile>(Tile::kSize, 0, 0)); // empty: dropped
    std::vector<std::shared_ptr<TileArray>> sections = {first};
    // Counts sections 2 to 4, with seeds 10 to 12 so that no two can be confused. Their place (1,
    // 1) is read as (-1, -1), (-1, 1) and (1, -1).
    for (int s = 0; s < 3; ++s) {
        auto array = std::make_shared<TileArray>();
        array->resize(2, 2);
        array->setTile(1, 1, patternTile(0, 0, 10 + s));
        if (s == 0)
            array->setTile(0, 0, patternTile(0, 0, 20));
        sections.push_back(array);
    }
    OldLayer layer;
    layer.version = 2;
    layer.editable = false;
    layer.sections = sections;

    Layer read;
    std::string error;
    ASSERT_TRUE(readLayer(oldLayerBytes(layer), read, error)) << error;
    EXPECT_FALSE(read.editable());
    EXPECT_EQ(read.blendType(), LayerBlendType::Normal);
    struct Expected {
        int x, y;
        std::shared_ptr<Tile> source;
    };
    const std::vector<Expected> expected = {
        {0, 0, sections[1]->tile(0, 0)}, // section 2 replaces section 1 at (0, 0)
        {0, 1, first->tile(0, 1)},        {-1, -1, sections[1]->tile(1, 1)},
        {-1, 1, sections[2]->tile(1, 1)}, {1, -1, sections[3]->tile(1, 1)},
    };
    // Six tiles with content are written, and two of them fall on (0, 0), which leaves five. The
    // missing and the empty place of section 1 add nothing.
    EXPECT_EQ(read.tileCount(), expected.size());
    for (const auto& e : expected) {
        const auto tile = read.getTile(e.x, e.y);
        ASSERT_NE(tile, nullptr) << e.x << ", " << e.y;
        EXPECT_EQ(tile->x, e.x);
        EXPECT_EQ(tile->y, e.y);
        EXPECT_TRUE(samePixels(*tile, *e.source)) << e.x << ", " << e.y;
    }
}

TEST(CanvasStreamTest, LayerVersion1HasNoEditableFlag) {
    auto array = std::make_shared<TileArray>();
    array->resize(2, 2);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            array->setTile(c, r, patternTile(0, 0, c * 2 + r));
    OldLayer layer;
    layer.version = 1;
    layer.visible = false;
    layer.sections = {array};
    Layer read;
    std::string error;
    ASSERT_TRUE(readLayer(oldLayerBytes(layer), read, error)) << error;
    // The flag is not in the stream, so the default of a new layer stays.
    EXPECT_TRUE(read.editable());
    EXPECT_FALSE(read.visible());
    EXPECT_EQ(read.tileCount(), 4u);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            EXPECT_TRUE(samePixels(*read.getTile(c, r), *array->tile(c, r)));
    EXPECT_EQ(read.boundingBox(), G3D::Rect2D::xyxy(0, 0, 256, 256));
}

TEST(CanvasStreamTest, UnknownBlendTypeReadsAsNormal) {
    OldLayer layer;
    // One past the last known value; 17 below still reads as a type of its own.
    layer.blend = 18;
    Layer read;
    std::string error;
    ASSERT_TRUE(readLayer(oldLayerBytes(layer), read, error));
    EXPECT_EQ(read.blendType(), LayerBlendType::Normal);
    layer.blend = 17;
    ASSERT_TRUE(readLayer(oldLayerBytes(layer), read, error));
    EXPECT_EQ(read.blendType(), LayerBlendType::Substract);
}

// Version 1 stores neither a selection nor a stage uuid, so the reader derives the one from the
// current layer and creates the other as the last child of the root.
TEST(CanvasStreamTest, CanvasVersion1GetsANewStageAndSelectsTheCurrentLayer) {
    OldLayer ink;
    ink.version = 1;
    ink.uuid = "{ink}";
    ink.label = "Ink";
    Canvas canvas;
    std::string error;
    ASSERT_TRUE(readCanvas(oldCanvasBytes(1, "{ink}", {ink}, ""), canvas, error)) << error;
    ASSERT_EQ(canvas.layerCount(), 2);
    EXPECT_EQ(canvas.getLayer(0)->uuid(), "{ink}");
    const auto stage = canvas.getStageLayer();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(canvas.getLayer(1), stage);
    EXPECT_EQ(canvas.getRootLayerGroup()->children().back(), stage);
    EXPECT_EQ(stage->parent().lock(), canvas.getRootLayerGroup());
    EXPECT_EQ(stage->label(), "Stage");
    EXPECT_FALSE(stage->editable());
    EXPECT_EQ(canvas.currentSelectedtLayerUuids(), (SelectedLayerMap{{"{ink}", true}}));
}

TEST(CanvasStreamTest, CanvasVersion2TakesTheStageByUuid) {
    OldLayer stage;
    stage.version = 2;
    stage.uuid = "{s}";
    // The label is not "Stage" and the layer is editable, so the uuid alone can identify it. A
    // layer count of 1 shows that no second stage was added.
    stage.label = "Backdrop";
    Canvas canvas;
    std::string error;
    ASSERT_TRUE(readCanvas(oldCanvasBytes(2, "", {stage}, "{s}"), canvas, error)) << error;
    EXPECT_EQ(canvas.layerCount(), 1);
    EXPECT_EQ(canvas.getStageLayer()->uuid(), "{s}");
    EXPECT_TRUE(canvas.currentSelectedtLayerUuids().empty());
}

TEST(CanvasStreamTest, StageFallsBackToALockedStageLabelOnly) {
    OldLayer editableStage;
    editableStage.uuid = "{e}";
    editableStage.label = "Stage";
    OldLayer lockedStage = editableStage;
    lockedStage.uuid = "{l}";
    lockedStage.editable = false;

    // An editable layer named "Stage" may be ordinary artwork, so it is not taken, and a new stage
    // joins it as the second layer.
    Canvas withEditable;
    std::string error;
    ASSERT_TRUE(readCanvas(oldCanvasBytes(4, "", {editableStage}, "{missing}"), withEditable, error));
    EXPECT_EQ(withEditable.layerCount(), 2);
    EXPECT_NE(withEditable.getStageLayer()->uuid(), "{e}");
    EXPECT_EQ(withEditable.getLayer(1), withEditable.getStageLayer());

    Canvas withLocked;
    // Both layers have the same label. The locked one is taken although it comes second, and
    // nothing is added.
    ASSERT_TRUE(readCanvas(oldCanvasBytes(4, "", {editableStage, lockedStage}, "{missing}"), withLocked, error));
    EXPECT_EQ(withLocked.layerCount(), 2);
    EXPECT_EQ(withLocked.getStageLayer()->uuid(), "{l}");
}

TEST(CanvasStreamTest, LabelsWhosePathNamesNoLayerStayWholeAtTheTop) {
    OldLayer orphan;
    orphan.uuid = "{o}";
    orphan.label = "Gone\\\\Lost";
    OldLayer bareText;
    bareText.uuid = "{t}";
    bareText.label = "Words TEXT:";
    Canvas canvas;
    std::string error;
    ASSERT_TRUE(readCanvas(oldCanvasBytes(4, "", {orphan, bareText}, ""), canvas, error));
    const auto lost = canvas.getLayer("{o}");
    ASSERT_NE(lost, nullptr);
    // No layer "Gone" exists to hang this one under. It keeps the full path as its label, so
    // nothing of the stored name is lost.
    EXPECT_EQ(lost->label(), "Gone\\\\Lost");
    EXPECT_EQ(lost->parent().lock(), canvas.getRootLayerGroup());
    const auto words = canvas.getLayer("{t}");
    // The marker without braces is not read as an attribute and stays part of the label.
    EXPECT_EQ(words->type(), LayerType::Bitmap);
    EXPECT_EQ(words->label(), "Words TEXT:");
}

TEST(CanvasStreamTest, TextLayerWithoutTextIsWrittenWithTheBareMarker) {
    Layer layer("Words", LayerType::Text);
    layer.setLayerText(nullptr);
    G3D::BinaryOutput out;
    std::string error;
    ASSERT_TRUE(layer.streamOut(out, error));
    Layer read;
    ASSERT_TRUE(readLayer(bytesOf(out), read, error));
    EXPECT_EQ(read.type(), LayerType::Bitmap);
    EXPECT_EQ(read.label(), "Words TEXT:");
}

TEST(CanvasStreamTest, EmptyEntriesOfTheLayerListAddNothing) {
    OldLayer ink;
    ink.uuid = "{ink}";
    G3D::BinaryOutput out;
    out.writeUInt32(4);
    out.writeUInt32(10);
    out.writeUInt32(10);
    out.writeString("");
    out.writeUInt32(0);
    // The count includes the absent entries: one layer between two single zero bytes. With the
    // stage that is created, the canvas ends up with two layers.
    out.writeUInt32(3);
    out.writeUInt8(0);
    out.writeUInt8(1);
    writeOldLayer(out, ink);
    out.writeUInt8(0);
    out.writeString("");
    Canvas canvas;
    std::string error;
    ASSERT_TRUE(readCanvas(bytesOf(out), canvas, error));
    EXPECT_EQ(canvas.layerCount(), 2);
    EXPECT_EQ(canvas.getLayer(0)->uuid(), "{ink}");
}

TEST(CanvasStreamTest, FailedLayerKeepsTheLayersReadBefore) {
    OldLayer good;
    good.uuid = "{good}";
    OldLayer bad;
    bad.uuid = "{bad}";
    bad.entries = {{0, patternTile(0, 0, 1)}};
    Bytes bytes = oldCanvasBytes(4, "", {good, bad}, "");
    // Damage the bad layer's tile size, which its byte count follows.
    const Bytes sizeAndCount = {0x80, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    // Size and count are searched for together, twelve bytes, to hit the tile header and not a
    // chance 0x80. The good layer has no tile, so the match lies in the bad one.
    const auto at = std::search(bytes.begin(), bytes.end(), sizeAndCount.begin(), sizeAndCount.end());
    ASSERT_NE(at, bytes.end());
    *at = 0x81;
    Canvas canvas;
    std::string error;
    EXPECT_FALSE(readCanvas(bytes, canvas, error));
    // Each level adds its own line, the innermost first, and layer entries are counted from 1.
    EXPECT_EQ(error, "Tile stream: size 129 with 65536 bytes is not a 128 x 128 tile\n"
                     "Canvas stream: layer entry 2 of 2 could not be read\n");
    // The stage is missing too: reading stopped before the point where one would be created.
    ASSERT_EQ(canvas.layerCount(), 1);
    EXPECT_EQ(canvas.getLayer(0)->uuid(), "{good}");
}

TEST(CanvasStreamTest, TileArrayCopiesTilesAndResizesWithEmptyPlaces) {
    TileArray array;
    array.resize(1, 1);
    array.setTile(0, 0, patternTile(0, 0, 4));
    TileArray copy(array);
    // Different pointers with equal pixels: the copy owns its tiles, so drawing on one array
    // leaves the other unchanged.
    EXPECT_NE(copy.tile(0, 0), array.tile(0, 0));
    EXPECT_TRUE(samePixels(*copy.tile(0, 0), *array.tile(0, 0)));
    copy.resize(2, 3);
    EXPECT_EQ(copy.columnCount(), 2);
    EXPECT_EQ(copy.rowCount(1), 3);
    EXPECT_NE(copy.tile(0, 0), nullptr);
    EXPECT_EQ(copy.tile(1, 2), nullptr);
    // Column 2 does not exist after the resize to 2 x 3; asking for it gives null instead of
    // failing.
    EXPECT_EQ(copy.tile(2, 0), nullptr);

    G3D::BinaryOutput out;
    std::string error;
    ASSERT_TRUE(copy.streamOut(out, error));
    G3D::BinaryInput in(out.getCArray(), out.size(), G3D::G3D_LITTLE_ENDIAN);
    TileArray read;
    ASSERT_TRUE(read.streamIn(in, error)) << error;
    // The reader must stop exactly at the end of the array, because in a layer stream the flag of
    // the next section follows directly.
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(read.columnCount(), 2);
    EXPECT_EQ(read.rowCount(0), 3);
    EXPECT_TRUE(samePixels(*read.tile(0, 0), *array.tile(0, 0)));
    EXPECT_EQ(read.tile(0, 1), nullptr);
}

} // namespace CanvasStreamTestCases
