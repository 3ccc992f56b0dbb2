/*
 * Checks how a layer keeps its attributes, its place in a tree, its map of 128 x 128 pixel tiles,
 * the change stamps on those tiles and the box around its visible pixels. Pixel tests go through
 * getPixel or getPixelRect, which can create a missing tile, clear its empty flag and stamp it.
 * The bounding box tests then read the alpha bytes back in a plain scan and compare that with
 * generateBoundingBox. Stamps come from one counter per layer that starts at 0, so several
 * expected values depend on the exact order of the calls before them.
 */
#include "Core/Layer.h"

#include "Core/LayerText.h"
#include "Core/SimpleImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace LayerTestCases {

namespace {

// Layers in a tree must be owned by shared pointers, because children are held that way and the
// parent is held as a weak pointer.
std::shared_ptr<Layer> makeLayer(const std::string& label, LayerType type = LayerType::Bitmap) {
    return std::make_shared<Layer>(label, type);
}

// Creates the tile if it is missing and marks it changed, so one call is enough to make a pixel
// visible to the box search. The ASSERT ends just this helper when it fails, not the test that
// called it.
void setAlpha(Layer& layer, int x, int y, uint8_t alpha) {
    uint8_t* pixel = layer.getPixel(x, y, true, true);
    ASSERT_NE(pixel, nullptr);
    pixel[3] = alpha;
}

// The box of every pixel with alpha, looked at one by one.
G3D::Rect2D boxOfEveryPixel(const Layer& layer) {
    // These starting values survive if no pixel has alpha, which would give an inverted box.
    // Callers therefore set at least one pixel with alpha first.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const auto& [key, tile] : layer.tiles()) {
        for (int py = 0; py < Tile::kSize; ++py) {
            for (int px = 0; px < Tile::kSize; ++px) {
                // Pixels are four bytes each, stored row by row, with alpha last. Pixel (44, 5) of
                // a tile has its alpha at (5 * 128 + 44) * 4 + 3 = 2739.
                if (tile->pixels[(py * Tile::kSize + px) * 4 + 3] == 0)
                    continue;
                minX = std::min(minX, Tile::keyX(key) * Tile::kSize + px);
                maxX = std::max(maxX, Tile::keyX(key) * Tile::kSize + px);
                minY = std::min(minY, Tile::keyY(key) * Tile::kSize + py);
                maxY = std::max(maxY, Tile::keyY(key) * Tile::kSize + py);
            }
        }
    }
    // The right and bottom edges lie one past the last pixel, so a lone pixel at (300, 5) gives
    // the box 300, 5, 301, 6.
    return G3D::Rect2D::xyxy(float(minX), float(minY), float(maxX + 1), float(maxY + 1));
}

// Unpacks tile keys into ordered (column, row) pairs, so that expected tiles can be written as
// coordinates and a failure prints readable values.
std::set<std::pair<int, int>> columnsAndRows(const std::unordered_set<int>& keys) {
    std::set<std::pair<int, int>> result;
    for (int key : keys)
        result.emplace(Tile::keyX(key), Tile::keyY(key));
    return result;
}

} // namespace

TEST(LayerTest, NewLayerHasDefaults) {
    Layer layer("Layer 1");
    EXPECT_EQ(layer.label(), "Layer 1");
    EXPECT_EQ(layer.type(), LayerType::Bitmap);
    // A UUID in text form has 36 characters, and the two braces around it make 38.
    EXPECT_EQ(layer.uuid().size(), 38u);
    EXPECT_EQ(layer.uuid().front(), '{');
    EXPECT_TRUE(layer.visible());
    EXPECT_FLOAT_EQ(layer.opacity(), 1.0f);
    EXPECT_EQ(layer.blendType(), LayerBlendType::Normal);
    EXPECT_TRUE(layer.editable());
    EXPECT_TRUE(layer.groupExpand());
    EXPECT_EQ(layer.layerText(), nullptr);
    EXPECT_TRUE(layer.boundingBox().isEmpty());
    EXPECT_EQ(layer.tileCount(), 0u);
    EXPECT_TRUE(layer.parent().expired());
    EXPECT_TRUE(layer.children().empty());
    EXPECT_EQ(layer.thumbnailImage(), nullptr);
    EXPECT_FLOAT_EQ(layer.thumbnailImagePixelRatio(), 1.0f);
    EXPECT_EQ(Layer().label(), "Untitled Layer");
    // Equal labels must not lead to equal uuids, since children are searched for and removed by
    // uuid.
    EXPECT_NE(Layer("a").uuid(), Layer("a").uuid());
}

TEST(LayerTest, TextTypeBringsALayerText) {
    EXPECT_NE(Layer("t", LayerType::Text).layerText(), nullptr);
    Layer layer("b");
    // Switching an existing layer to Text has to create the text object too, not just the
    // constructor.
    layer.setType(LayerType::Text);
    const auto text = layer.layerText();
    ASSERT_NE(text, nullptr);
    // Setting Text a second time must keep the same object, or the content typed so far would be
    // lost. Leaving the Text type keeps it as well, so switching back finds the old content.
    layer.setType(LayerType::Text);
    EXPECT_EQ(layer.layerText(), text);
    layer.setType(LayerType::Bitmap);
    EXPECT_EQ(layer.layerText(), text);
}

TEST(LayerTest, TypeAndBlendNames) {
    Layer layer("n");
    const char* typeNames[] = {"Bitmap", "Group", "Text"};
    for (int i = 0; i < 3; ++i) {
        // The cast ties each name to the numeric value of its enumerator, so reordering the enum
        // makes this loop fail.
        layer.setType(static_cast<LayerType>(i));
        std::string name;
        layer.type(name);
        EXPECT_EQ(name, typeNames[i]);
    }
    // A value outside the enum leaves the caller's string as it was. The string is filled
    // beforehand because an empty one could not show that.
    layer.setType(static_cast<LayerType>(7));
    std::string kept = "unchanged";
    layer.type(kept);
    EXPECT_EQ(kept, "unchanged");

    const char* blendNames[] = {"Normal",      "Darken",     "Multiply", "ColorBurn",  "LinearBurn", "Lighten",
                                "Screen",      "ColorDodge", "Overlay",  "SoftLight",  "HardLight",  "VividLight",
                                "LinearLight", "PinLight",   "HardMix",  "Difference", "Exclusion",  "Substract"};
    // Values 0 to 17 have names; 18 is the first without one and is tried after the loop.
    for (uint32_t i = 0; i < 18; ++i) {
        layer.setBlendType(static_cast<LayerBlendType>(i));
        std::string name;
        layer.blendType(name);
        EXPECT_EQ(name, blendNames[i]);
    }
    layer.setBlendType(static_cast<LayerBlendType>(18));
    layer.blendType(kept);
    EXPECT_EQ(kept, "unchanged");
}

TEST(LayerTest, MemSizeCountsRecordStringsTilesAndThumbnail) {
    Layer layer("abc");
    // The last two terms are the 38 characters of the uuid and the 3 of the label "abc"; the first
    // two do not depend on the content.
    const size_t base = 16 + 240 + 38 + 3;
    EXPECT_EQ(layer.memSize(), base);
    layer.getTileCreateIfNull(0, 0);
    // A null tile still takes an entry in the map, which is counted as 4 bytes, with no pixel data
    // added.
    layer.insertTile(1, 0, nullptr);
    // The real tile adds 65536 bytes of pixels, 128 * 128 * 4, plus 4 and 32 that do not depend on
    // its content.
    EXPECT_EQ(layer.memSize(), base + (4 + 65536 + 32) + 4);
    // The thumbnail is 2 x 3 pixels of 4 bytes, so its pixels add 24 on top of a constant 120.
    layer.setThumbnailImage(std::make_shared<SimpleImage>(2, 3, 4));
    EXPECT_EQ(layer.memSize(), base + (4 + 65536 + 32) + 4 + (24 + 120));
}

TEST(LayerTest, WorldAttributesFollowTheAncestors) {
    auto root = makeLayer("root", LayerType::Group);
    auto group = makeLayer("group", LayerType::Group);
    auto layer = makeLayer("layer");
    root->children().push_back(group);
    group->children().push_back(layer);
    // One call on the root sets the parents of the whole subtree: the layer two levels down gets
    // its group as parent, not the root.
    Layer::updateParents(root);
    EXPECT_EQ(layer->parent().lock(), group);
    EXPECT_EQ(group->parent().lock(), root);

    group->setOpacity(0.5f);
    layer->setOpacity(0.5f);
    // Opacities multiply on the way up: 0.5 * 0.5 * 1.0 = 0.25, with the root still at its
    // default.
    EXPECT_FLOAT_EQ(layer->worldOpacity(), 0.25f);
    EXPECT_FLOAT_EQ(group->worldOpacity(), 0.5f);

    EXPECT_TRUE(layer->worldVisible());
    group->setVisible(false);
    // A hidden ancestor hides the layer in the world value alone; the layer's own flag stays set,
    // so showing the group again restores it.
    EXPECT_FALSE(layer->worldVisible());
    EXPECT_TRUE(layer->visible());
    group->setVisible(true);
    layer->setVisible(false);
    EXPECT_FALSE(layer->worldVisible());
    EXPECT_TRUE(group->worldVisible());

    EXPECT_TRUE(layer->worldEditable());
    root->setEditable(false);
    EXPECT_FALSE(layer->worldEditable());
    EXPECT_TRUE(layer->editable());

    // A parent that is gone ends the walk.
    auto orphan = makeLayer("orphan");
    {
        // This block holds the only shared pointer to the parent. When it closes, the weak pointer
        // in the orphan expires, and the hidden flag and the opacity of 0.1 must no longer count.
        auto gone = makeLayer("gone", LayerType::Group);
        gone->setVisible(false);
        gone->setOpacity(0.1f);
        orphan->setParent(gone);
    }
    orphan->setOpacity(0.5f);
    EXPECT_TRUE(orphan->worldVisible());
    EXPECT_FLOAT_EQ(orphan->worldOpacity(), 0.5f);
}

TEST(LayerTest, TreeCountsSearchesAndRemoves) {
    auto top = makeLayer("top", LayerType::Group);
    auto bitmap = makeLayer("bitmap");
    auto inner = makeLayer("inner", LayerType::Group);
    auto a = makeLayer("a");
    auto b = makeLayer("b");
    // The null entry is deliberate: the tree functions must cope with a child slot that holds
    // nothing.
    top->children() = {bitmap, inner, nullptr};
    inner->children() = {a, b};
    Layer::updateParents(top);
    EXPECT_EQ(b->parent().lock(), inner);

    // The direct count is 3 with the null slot included. The recursive count is 4, although the
    // two child lists have five slots between them.
    EXPECT_EQ(top->countChildren(false), 3);
    EXPECT_EQ(top->countChildren(true), 4);

    EXPECT_TRUE(top->isChild(bitmap, false));
    EXPECT_FALSE(top->isChild(a, false));
    EXPECT_TRUE(top->isChild(a, true));
    // Asking for null gives false even though the list does contain a null entry.
    EXPECT_FALSE(top->isChild(nullptr, true));
    EXPECT_FALSE(top->isChild(makeLayer("stranger"), true));
    // Found by uuid, not by object.
    auto twin = makeLayer("twin");
    twin->setUuid(a->uuid());
    EXPECT_TRUE(inner->isChild(twin, false));

    // Removal also goes by uuid, so passing the twin takes out a. The removed layer keeps its old
    // parent pointer, as checked below.
    inner->removeChild(twin);
    ASSERT_EQ(inner->children().size(), 1u);
    EXPECT_EQ(inner->children().front(), b);
    EXPECT_EQ(a->parent().lock(), inner);
    // Removing a layer that is not a child changes nothing, and the null slot is still there,
    // which keeps the size at 3.
    top->removeChild(makeLayer("stranger"));
    EXPECT_EQ(top->children().size(), 3u);
}

TEST(LayerTest, BoundingBoxIncludeChildrenMergesTheSubtree) {
    auto group = makeLayer("g", LayerType::Group);
    auto a = makeLayer("a");
    auto inner = makeLayer("inner", LayerType::Group);
    auto b = makeLayer("b");
    group->children() = {a, inner};
    inner->children() = {b};
    a->setBoundingBox(G3D::Rect2D::xyxy(10, 20, 30, 40));
    b->setBoundingBox(G3D::Rect2D::xyxy(-5, 25, 12, 60));
    G3D::Rect2D rect;
    // The result is the union of boxes from two levels: left min(10, -5), top min(20, 25), right
    // max(30, 12), bottom max(40, 60). Neither group has a box of its own, and that must not pull
    // the result towards the origin.
    group->boundingBoxIncludeChildren(rect);
    EXPECT_EQ(rect, G3D::Rect2D::xyxy(-5, 20, 30, 60));
}

TEST(LayerTest, CopyKeepsOrRenewsUuidsAndCopiesTiles) {
    auto group = makeLayer("g", LayerType::Group);
    auto child = makeLayer("c");
    auto grandchild = makeLayer("gc");
    auto sub = makeLayer("sub", LayerType::Group);
    group->children() = {child, sub};
    sub->children() = {grandchild};
    Layer::updateParents(group);
    group->setOpacity(0.3f);
    group->setBlendType(LayerBlendType::Screen);
    group->setThumbnailImage(std::make_shared<SimpleImage>(1, 1, 4));
    group->setBoundingBox(G3D::Rect2D::xyxy(1, 2, 3, 4));
    uint8_t* pixel = group->getPixel(5, 6, true, true);
    pixel[0] = 99;

    // The first flag says whether uuids are kept, the second whether the children are copied too.
    // Here the whole subtree gets new objects with new uuids.
    Layer fresh(*group, false, true);
    EXPECT_NE(fresh.uuid(), group->uuid());
    EXPECT_EQ(fresh.label(), "g");
    EXPECT_FLOAT_EQ(fresh.opacity(), 0.3f);
    EXPECT_EQ(fresh.blendType(), LayerBlendType::Screen);
    EXPECT_EQ(fresh.boundingBox(), group->boundingBox());
    // The thumbnail is shared between source and copy, unlike the tiles, which are duplicated.
    EXPECT_EQ(fresh.thumbnailImage(), group->thumbnailImage());
    ASSERT_EQ(fresh.children().size(), 2u);
    EXPECT_NE(fresh.children()[0], child);
    EXPECT_NE(fresh.children()[0]->uuid(), child->uuid());
    ASSERT_EQ(fresh.children()[1]->children().size(), 1u);
    EXPECT_NE(fresh.children()[1]->children()[0]->uuid(), grandchild->uuid());
    // Pixels are copied, never shared.
    ASSERT_NE(fresh.getTile(0, 0), nullptr);
    EXPECT_NE(fresh.getTile(0, 0), group->getTile(0, 0));
    EXPECT_EQ(fresh.getPixel(5, 6)[0], 99);
    // Writes straight into the source's pixel memory. The copy must still read 99, which proves
    // that its tile has memory of its own.
    pixel[0] = 1;
    EXPECT_EQ(fresh.getPixel(5, 6)[0], 99);

    // Keeping uuids does not mean sharing objects: the grandchild has the same uuid but is a
    // different layer.
    Layer kept(*group, true, true);
    EXPECT_EQ(kept.uuid(), group->uuid());
    EXPECT_EQ(kept.children()[1]->children()[0]->uuid(), grandchild->uuid());
    EXPECT_NE(kept.children()[1]->children()[0], grandchild);

    // Without copying the children, the new layer's list points at the very same child objects as
    // the source.
    Layer shallow(*group, false, false);
    ASSERT_EQ(shallow.children().size(), 2u);
    EXPECT_EQ(shallow.children()[0], child);
    EXPECT_EQ(shallow.children()[1], sub);

    // The copy continues from the source's counter.
    const uint32_t next = group->getTile(0, 0)->changeStamp + 1;
    auto copyTile = fresh.getTileCreateIfNull(3, 3);
    // The source was last stamped by the getPixel call above; writing through the raw pointer
    // stamps nothing. The copy's first stamp must therefore be one higher, not start again at 0.
    fresh.updateTile(copyTile);
    EXPECT_EQ(copyTile->changeStamp, next);
}

TEST(LayerTest, CopyGivesTextLayersTheirOwnText) {
    Layer text("t", LayerType::Text);
    Layer copy(text, true, false);
    ASSERT_NE(copy.layerText(), nullptr);
    // A copy that shared the text object would let an edit in one layer change the other.
    EXPECT_NE(copy.layerText(), text.layerText());
}

TEST(LayerTest, TileMapOperations) {
    Layer layer("tiles");
    EXPECT_EQ(layer.getTile(2, -3), nullptr);
    auto tile = layer.getTileCreateIfNull(2, -3);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->empty);
    EXPECT_EQ(tile->x, 2);
    EXPECT_EQ(tile->y, -3);
    EXPECT_EQ(tile->size, 128);
    EXPECT_EQ(layer.getTileCreateIfNull(2, -3), tile);
    EXPECT_EQ(layer.tiles().count(Tile::key(2, -3)), 1u);

    auto other = std::make_shared<Tile>(Tile::kSize, 9, 9);
    layer.insertTile(2, -3, other);
    EXPECT_EQ(layer.getTile(2, -3), other);
    // The map key comes from the arguments of insertTile; the coordinates stored in the tile are
    // left alone, so the two can differ.
    EXPECT_EQ(other->x, 9);
    layer.removeTile(2, -3);
    // Removing a tile that is already gone must do nothing.
    layer.removeTile(2, -3);
    EXPECT_EQ(layer.tileCount(), 0u);

    auto first = layer.getTileCreateIfNull(0, 0);
    auto second = layer.getTileCreateIfNull(1, 0);
    layer.updateTile(first);
    layer.updateTile(second);
    layer.updateTile(first);
    // Three updates hand out 0, 1 and 2 in turn. The first tile is stamped twice and ends with 2,
    // the second keeps 1.
    EXPECT_EQ(first->changeStamp, 2u);
    EXPECT_EQ(second->changeStamp, 1u);

    std::unordered_set<int> keys;
    layer.getTiles(keys);
    // Both tiles exist but still carry the empty flag, because updateTile does not clear it, and
    // getTiles leaves out such tiles.
    EXPECT_TRUE(keys.empty());
    second->empty = false;
    layer.getTiles(keys);
    EXPECT_EQ(keys, std::unordered_set<int>{Tile::key(1, 0)});
}

TEST(LayerTest, StampsFromParallelTasksAreUnique) {
    Layer layer("stamps");
    std::vector<std::shared_ptr<Tile>> tiles;
    // All tiles are created before a thread starts, so the threads only stamp tiles and never
    // change the map.
    for (int i = 0; i < 64; ++i)
        tiles.push_back(layer.getTileCreateIfNull(i, 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The index t is captured by value because the loop goes on changing it. Each thread gets
        // its own 16 tiles, so the counter is the one thing they contend for.
        threads.emplace_back([&, t] {
            for (int i = t * 16; i < t * 16 + 16; ++i)
                layer.updateTile(tiles[i]);
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<uint32_t> stamps;
    for (const auto& tile : tiles)
        stamps.insert(tile->changeStamp);
    // A duplicate would make the set smaller than 64. Together with a highest stamp of 63, this
    // proves that 0 to 63 were each given out exactly once.
    EXPECT_EQ(stamps.size(), 64u);
    EXPECT_EQ(*stamps.rbegin(), 63u);
}

TEST(LayerTest, RectTilesCoverBothEnds) {
    Layer layer("rect");
    struct Row {
        int x, y, w, h;
        std::set<std::pair<int, int>> expected;
    };
    // The end x + w is included, not excluded. A width of 127 from 0 ends at 127 and stays in
    // column 0, while 128 reaches column 1. Negative positions round down: rows -129 to -127 touch
    // tile rows -2 and -1.
    const Row rows[] = {
        {-128, 0, 128, 0, {{-1, 0}, {0, 0}}},
        {0, 0, 127, 127, {{0, 0}}},
        {0, 0, 128, 1, {{0, 0}, {1, 0}}},
        {-1, -129, 1, 2, {{-1, -2}, {0, -2}, {-1, -1}, {0, -1}}},
        {300, 5, 0, 0, {{2, 0}}},
    };
    for (const Row& row : rows) {
        std::unordered_set<int> keys;
        layer.getRectTiles(keys, row.x, row.y, row.w, row.h);
        EXPECT_EQ(columnsAndRows(keys), row.expected) << row.x << ", " << row.y << ", " << row.w << ", " << row.h;
    }
    // Listing the keys of a rectangle must not create the tiles.
    EXPECT_EQ(layer.tileCount(), 0u);

    std::unordered_set<int> keys;
    layer.getRectTiles(keys, G3D::Rect2D::xyxy(-0.5f, 10.2f, 127.2f, 20.0f));
    // x = -1, w = ceil(127.7) = 128, so columns -1 and 0.
    EXPECT_EQ(columnsAndRows(keys), (std::set<std::pair<int, int>>{{-1, 0}, {0, 0}}));
    keys.clear();
    // Neither an empty nor an infinite rectangle adds keys; the infinite one has no finite range
    // to walk.
    layer.getRectTiles(keys, G3D::Rect2D::empty());
    layer.getRectTiles(keys, G3D::Rect2D::inf());
    EXPECT_TRUE(keys.empty());
}

TEST(LayerTest, TileRangeOfPresentNonEmptyTiles) {
    Layer layer("range");
    // Starting at 1 shows that the zeros for a layer without tiles are really written.
    int minX = 1, minY = 1, maxX = 1, maxY = 1;
    layer.tileRange(minX, minY, maxX, maxY);
    EXPECT_EQ(std::vector<int>({minX, minY, maxX, maxY}), std::vector<int>({0, 0, 0, 0}));

    layer.getTileCreateIfNull(4, 4);
    layer.tileRange(minX, minY, maxX, maxY);
    // If tiles exist but all are flagged empty, the starting limits come back unchanged with the
    // minimum above the maximum. Callers must check for that before looping over the range.
    EXPECT_EQ(std::vector<int>({minX, minY, maxX, maxY}), std::vector<int>({65535, 65535, -65535, -65535}));

    layer.getTileCreateIfNull(-2, 3)->empty = false;
    layer.getTileCreateIfNull(5, -7)->empty = false;
    layer.tileRange(minX, minY, maxX, maxY);
    EXPECT_EQ(std::vector<int>({minX, minY, maxX, maxY}), std::vector<int>({-2, -7, 5, 3}));
}

TEST(LayerTest, PixelAddressing) {
    Layer layer("pixels");
    EXPECT_EQ(static_cast<const Layer&>(layer).getPixel(-1, -1), nullptr);
    // Without the create flag a missing tile gives null, even when the call also asks to mark it
    // changed.
    EXPECT_EQ(layer.getPixel(-1, -1, false, true), nullptr);
    EXPECT_EQ(layer.tileCount(), 0u);

    uint8_t* pixel = layer.getPixel(-1, -1, true, false);
    auto tile = layer.getTile(-1, -1);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(layer.tiles().begin()->first, -1);
    // Pixel (-1, -1) is the last one of tile (-1, -1): (127 * 128 + 127) * 4 = 65532.
    EXPECT_EQ(pixel, tile->pixels + 65532);
    EXPECT_TRUE(tile->empty);

    struct Row {
        int x, y, tileX, tileY;
        size_t offset;
    };
    // A pixel row in a tile takes 512 bytes. Pixel (130, 1) is column 2 of tile 1, so 512 + 8. At
    // y = -129 the tile row is -2, which spans -256 to -129, so the pixel lies in its last row,
    // 127.
    const Row rows[] = {
        {0, 0, 0, 0, 0},
        {130, 1, 1, 0, 512 + 8},
        {-128, -129, -1, -2, 127 * 512},
        {300, 5, 2, 0, 5 * 512 + 44 * 4},
    };
    for (const Row& row : rows) {
        uint8_t* address = layer.getPixel(row.x, row.y, true, true);
        auto owner = layer.getTile(row.tileX, row.tileY);
        ASSERT_NE(owner, nullptr) << row.x << ", " << row.y;
        EXPECT_EQ(address, owner->pixels + row.offset) << row.x << ", " << row.y;
        EXPECT_FALSE(owner->empty);
        EXPECT_EQ(static_cast<const Layer&>(layer).getPixel(row.x, row.y), address);
    }
    // Marking changed stamps the tile each time.
    const uint32_t before = layer.getTile(0, 0)->changeStamp;
    layer.getPixel(1, 1, false, true);
    EXPECT_GT(layer.getTile(0, 0)->changeStamp, before);
}

TEST(LayerTest, PixelRectFillsAddressesAndStampsPerEntry) {
    Layer layer("rect");
    layer.getTileCreateIfNull(0, 0);
    // 2 x 2 pixels around the corner of tile (0, 0): only the top-left one has a tile.
    uint8_t* addresses[4] = {};
    // Addresses are written row by row: index 1 is (128, 127) and index 2 is (127, 128). Entries
    // without a tile are set to null.
    layer.getPixelRect(addresses, 127, 127, 2, 2, false, false);
    EXPECT_EQ(addresses[0], layer.getTile(0, 0)->pixels + 127 * 512 + 127 * 4);
    EXPECT_EQ(addresses[1], nullptr);
    EXPECT_EQ(addresses[2], nullptr);
    EXPECT_EQ(addresses[3], nullptr);
    EXPECT_EQ(layer.tileCount(), 1u);

    layer.getPixelRect(addresses, 127, 127, 2, 2, true, true);
    EXPECT_EQ(layer.tileCount(), 4u);
    // Pixel (128, 128) is the first pixel of tile (1, 1), so its address is the start of that
    // tile's pixels.
    EXPECT_EQ(addresses[3], layer.getTile(1, 1)->pixels);
    EXPECT_EQ(addresses[1], layer.getTile(1, 0)->pixels + 127 * 512);
    for (const auto& entry : layer.tiles())
        EXPECT_FALSE(entry.second->empty);

    // Tile (0, 0) is entered on each of three rows: three stamps in one walk.
    Layer walk("walk");
    auto tile = walk.getTileCreateIfNull(0, 0);
    walk.getTileCreateIfNull(1, 0);
    std::vector<uint8_t*> rows(2 * 3);
    walk.getPixelRect(rows.data(), 127, 0, 2, 3, false, true);
    // Each row crosses from tile (0, 0) into tile (1, 0), so the stamps alternate: 0, 2, 4 for the
    // first and 1, 3, 5 for the second.
    EXPECT_EQ(tile->changeStamp, 4u);
    EXPECT_EQ(walk.getTile(1, 0)->changeStamp, 5u);
}

TEST(LayerTest, BoundingBoxFromPixels) {
    Layer layer("box");
    layer.generateBoundingBox();
    EXPECT_TRUE(layer.boundingBox().isEmpty());

    // Tiles that exist but hold no alpha must not enlarge the box, wherever they lie.
    layer.getTileCreateIfNull(0, 0);
    layer.getTileCreateIfNull(-3, 2);
    layer.generateBoundingBox();
    EXPECT_TRUE(layer.boundingBox().isEmpty());

    setAlpha(layer, 300, 5, 1);
    layer.generateBoundingBox();
    EXPECT_EQ(layer.boundingBox(), G3D::Rect2D::xyxy(300, 5, 301, 6));

    // Pixels in three tiles, one at negative coordinates; a tile with colour
    // but no alpha does not count.
    setAlpha(layer, -200, 140, 255);
    setAlpha(layer, 10, -3, 7);
    // Colour with zero alpha is invisible; counting it would stretch the box to 1001.
    layer.getPixel(1000, 1000, true, true)[0] = 255;
    layer.generateBoundingBox();
    EXPECT_EQ(layer.boundingBox(), G3D::Rect2D::xyxy(-200, -3, 301, 141));
}

// Against a look at every pixel, for scattered pixels over several tiles,
// many on a tile's first or last column or row, where the words or-ed per
// column or row would show an off-by-one; colour without alpha is set too.
TEST(LayerTest, BoundingBoxMatchesEveryPixel) {
    // The fixed seed makes each run use the same pixels, so a failing trial can be repeated.
    std::mt19937 random(7);
    for (int trial = 0; trial < 20; ++trial) {
        Layer layer("scatter");
        const int count = 1 + int(random() % 6);
        for (int i = 0; i < count; ++i) {
            // Two of the three choices are the first and last position in a tile; the third is
            // random. Tiles run from -2 to 2 in both directions.
            const int edges[] = {0, 127, int(random() % 128)};
            const int x = (int(random() % 5) - 2) * Tile::kSize + edges[random() % 3];
            const int y = (int(random() % 5) - 2) * Tile::kSize + edges[random() % 3];
            setAlpha(layer, x, y, uint8_t(1 + random() % 255));
            // Writes the first colour byte only, so alpha already set at this neighbour stays as
            // it is. The neighbour can fall into the next tile.
            layer.getPixel(x + 1, y + 1, true, true)[0] = 200;
        }
        // The searches give the same box whether they run in parallel or
        // one after the other on this thread, as a loaded layer's do.
        for (bool parallel : {true, false}) {
            // Clears the box so that the second mode cannot pass on the result of the first.
            layer.setBoundingBox(G3D::Rect2D::empty());
            layer.generateBoundingBox(parallel);
            EXPECT_EQ(layer.boundingBox(), boxOfEveryPixel(layer)) << "trial " << trial << " parallel " << parallel;
        }
    }
}

// Several pixels in a tile, where the search of each row stops at the best
// column of the rows before it, a chunk of 16 words at a time: pixels on
// both sides of a chunk's edge, a later row beating an earlier one, and
// tiles filled to their edge.
TEST(LayerTest, BoundingBoxOfSeveralPixelsInATile) {
    const std::vector<std::vector<std::pair<int, int>>> cases = {
        {{40, 3}, {5, 9}, {2, 90}, {70, 100}},
        {{15, 7}, {16, 8}},
        {{16, 1}, {17, 2}, {31, 3}, {32, 4}},
        {{111, 4}, {112, 5}, {96, 6}, {95, 7}},
        {{127, 0}, {126, 127}, {0, 127}},
        {{64, 64}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        Layer layer("pixels");
        // Moves the pixels into tile column 1, so x = 5 becomes 133 and a search that forgets the
        // tile's own offset fails.
        for (const auto& [x, y] : cases[c])
            setAlpha(layer, Tile::kSize + x, y, 9);
        layer.generateBoundingBox();
        EXPECT_EQ(layer.boundingBox(), boxOfEveryPixel(layer)) << "case " << c;
    }
    Layer filled("filled");
    // The filled area starts at a negative x and crosses tile edges. The expected box comes from
    // the scan, not from these arguments.
    filled.fillColorLayer(-10, 5, 300, 200, 1, 2, 3, 255);
    filled.generateBoundingBox();
    EXPECT_EQ(filled.boundingBox(), boxOfEveryPixel(filled));
}

} // namespace LayerTestCases
