// Layer images (SimpleImage and FreeImage), crop and rectangle fill.

#include "Core/Layer.h"

#include "Base/FileSystem.h"
#include "Base/Image.h"
#include "Base/System.h"
#include "Core/SimpleImage.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace LayerImageTestCases {

namespace {

using P = std::vector<uint8_t>;

// Returns an empty vector where the layer has no pixel to give, so comparing with {0, 0, 0, 0}
// checks two things at once: the tile exists, and its pixel is clear. A missing tile fails such a
// comparison instead of passing as transparent.
P pixelOf(const Layer& layer, int x, int y) {
    const uint8_t* p = layer.getPixel(x, y);
    return p ? P(p, p + 4) : P();
}

// Turns the tile keys into sorted column and row pairs, so a test can compare the whole set of
// tiles whatever order the layer holds them in. An extra tile fails the comparison just as a
// missing one does.
std::set<std::pair<int, int>> tilePlaces(const Layer& layer) {
    std::set<std::pair<int, int>> places;
    for (const auto& entry : layer.tiles())
        places.emplace(Tile::keyX(entry.first), Tile::keyY(entry.first));
    return places;
}

// A pixel value that tells its place apart.
P patternPixel(int x, int y) {
    // The casts wrap modulo 256, so red at x = 128 is 385 - 256 = 129. Alpha stays within 200 to
    // 249, which means no pattern pixel can be mistaken for a clear one. It also separates places
    // where the colours wrap together: (0, 0) and (256, 0) both give 1, 2, 0, but their alphas are
    // 200 and 206.
    return {uint8_t(x * 3 + 1), uint8_t(y * 5 + 2), uint8_t(x + y), uint8_t(200 + (x + y) % 50)};
}

SimpleImage patternImage(int width, int height) {
    SimpleImage image(width, height, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const P p = patternPixel(x, y);
            std::copy(p.begin(), p.end(), image.data + (size_t(y) * width + x) * 4);
        }
    return image;
}

// Works on a layer that has no tile at this place yet, which the tests rely on. It leaves the
// bounding box as it was, so a test that exports or saves afterwards has to set or generate the
// box itself. A failed assertion here leaves this helper but not the calling test.
void setPixel(Layer& layer, int x, int y, const P& value) {
    uint8_t* p = layer.getPixel(x, y, true, true);
    ASSERT_NE(p, nullptr);
    std::copy(value.begin(), value.end(), p);
}

// A 32-bit FreeImage image whose pixel (x, y), counted from the top, is
// patternPixel(x, y).
std::unique_ptr<fipImage> patternBitmap(int width, int height) {
    G3D::Image::initFreeImage();
    auto image = std::make_unique<fipImage>(FIT_BITMAP, width, height, 32);
    for (int y = 0; y < height; ++y) {
        BYTE* line = image->getScanLine(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const P p = patternPixel(x, y);
            // The byte order within a pixel depends on the platform, so channels are placed
            // through FreeImage's index constants. Writing the four bytes in RGBA order would swap
            // red and blue on a BGR build.
            line[x * 4 + FI_RGBA_RED] = p[0];
            line[x * 4 + FI_RGBA_GREEN] = p[1];
            line[x * 4 + FI_RGBA_BLUE] = p[2];
            line[x * 4 + FI_RGBA_ALPHA] = p[3];
        }
    }
    return image;
}

// Reads 24-bit and 32-bit images, with y counted from the top as in patternBitmap. The result has
// three values for 24 bits and four for 32, so an expected value of the wrong length fails even if
// its colours match.
P bitmapPixel(fipImage& image, int x, int y) {
    const int bytes = static_cast<int>(image.getBitsPerPixel() / 8);
    const BYTE* p = image.getScanLine(image.getHeight() - 1 - y) + x * bytes;
    P result = {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
    if (bytes == 4)
        result.push_back(p[FI_RGBA_ALPHA]);
    return result;
}

// Owns a folder for the length of one test and deletes it with its contents on leaving the scope,
// including when an ASSERT returns early. It must be created while a test is running, because its
// name is built from the current test's info, which is null otherwise.
class TempFolder {
public:
    TempFolder() {
        m_path = std::filesystem::temp_directory_path() /
                 ("quarvel-layer-image-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace

TEST(LayerImageTest, LayerFromImageSplitsIntoTiles) {
    // Tiles are 128 pixels wide, so a width of 130 puts two columns, x = 128 and 129, into a
    // second tile. Pixels just past the image, such as (130, 0), still lie in an existing tile and
    // have to read as clear.
    const SimpleImage image = patternImage(130, 1);
    Layer layer(image, "Picture");
    EXPECT_EQ(layer.label(), "Picture");
    EXPECT_EQ(layer.type(), LayerType::Bitmap);
    EXPECT_EQ(layer.uuid().front(), '{');
    EXPECT_EQ(tilePlaces(layer), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_FALSE(layer.getTile(1, 0)->empty);
    EXPECT_EQ(pixelOf(layer, 0, 0), patternPixel(0, 0));
    EXPECT_EQ(pixelOf(layer, 127, 0), patternPixel(127, 0));
    EXPECT_EQ(pixelOf(layer, 128, 0), patternPixel(128, 0));
    EXPECT_EQ(pixelOf(layer, 129, 0), patternPixel(129, 0));
    EXPECT_EQ(pixelOf(layer, 130, 0), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(layer, 0, 1), (P{0, 0, 0, 0}));
    EXPECT_EQ(layer.boundingBox(), G3D::Rect2D::xyxy(0, 0, 130, 1));
}

// A one-channel image and a default-constructed one both give a usable layer without tiles, rather
// than a failure or a converted picture.
TEST(LayerImageTest, LayerFromImageOfOtherLayoutsHoldsNothing) {
    SimpleImage grey(4, 4, 1);
    Layer fromGrey(grey, "Grey");
    EXPECT_EQ(fromGrey.tileCount(), 0u);
    EXPECT_TRUE(fromGrey.boundingBox().isEmpty());
    SimpleImage empty;
    Layer fromEmpty(empty, "Empty");
    EXPECT_EQ(fromEmpty.tileCount(), 0u);
}

TEST(LayerImageTest, FromFreeImageFillsTilesTopRowFirst) {
    struct Case {
        int width, height;
        std::set<std::pair<int, int>> places;
    };
    // The first case ends exactly on a tile border and must not create a third column or row. The
    // second goes one pixel past the border at 256, so its last column needs a tile of its own.
    const Case cases[] = {
        {256, 256, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {257, 1, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const auto bitmap = patternBitmap(c.width, c.height);
        Layer layer("L");
        // Lies in tile (-3, -3), since -300 / 128 rounds down to -3. If the import merged into the
        // old content, that tile would show up in the set of places below.
        setPixel(layer, -300, -300, {1, 1, 1, 1}); // replaced
        layer.fromFreeImage(*bitmap);
        EXPECT_EQ(tilePlaces(layer), c.places);
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                 {0, 0}, {c.width - 1, 0}, {0, c.height - 1}, {c.width - 1, c.height - 1}, {128, 0}})
            EXPECT_EQ(pixelOf(layer, x, y), patternPixel(x, y)) << x << ", " << y;
        EXPECT_EQ(layer.boundingBox(), G3D::Rect2D::xyxy(0, 0, float(c.width), float(c.height)));
        for (const auto& entry : layer.tiles())
            EXPECT_FALSE(entry.second->empty);
    }
    // The layer is destroyed when the lambda returns, so the tile is read through a handle that
    // has to keep it alive by itself.
    const auto third = [] {
        Layer layer("L");
        layer.fromFreeImage(*patternBitmap(257, 1));
        return layer.getTile(2, 0);
    }();
    // Index 7 is the alpha of the tile's second pixel, x = 257, one past the image's right edge.
    EXPECT_EQ(third->pixels[4 + 3], 0); // only its first pixel is set
}

TEST(LayerImageTest, FromFreeImageOfOtherDepthsClearsTheLayer) {
    G3D::Image::initFreeImage();
    fipImage rgb(FIT_BITMAP, 4, 4, 24);
    Layer layer("L");
    // Gives the layer content first, so that ending with no tiles shows the unsupported image
    // replaced it rather than being ignored.
    setPixel(layer, 1, 1, {1, 2, 3, 4});
    layer.fromFreeImage(rgb);
    EXPECT_EQ(layer.tileCount(), 0u);
    EXPECT_TRUE(layer.boundingBox().isEmpty());
}

TEST(LayerImageTest, ToFreeImageCoversTheBoundingBox) {
    Layer layer("L");
    setPixel(layer, 130, 20, {255, 0, 0, 128});
    setPixel(layer, 131, 21, {10, 20, 30, 255});
    // Right and bottom are exclusive, so this box is 3 by 2 pixels. The export is placed relative
    // to the box: image pixel (0, 0) is layer pixel (130, 20), and (1, 1) is (131, 21).
    layer.setBoundingBox(G3D::Rect2D::xyxy(130, 20, 133, 22));
    // (132, 20) lies in the box in a tile that exists; (-1, ..) would not.

    std::unique_ptr<fipImage> alpha(layer.toFreeImage(true));
    ASSERT_TRUE(alpha->isValid());
    EXPECT_EQ(alpha->getWidth(), 3u);
    EXPECT_EQ(alpha->getHeight(), 2u);
    EXPECT_EQ(alpha->getBitsPerPixel(), 32u);
    EXPECT_EQ(bitmapPixel(*alpha, 0, 0), (P{255, 0, 0, 128}));
    EXPECT_EQ(bitmapPixel(*alpha, 1, 1), (P{10, 20, 30, 255}));
    EXPECT_EQ(bitmapPixel(*alpha, 2, 0), (P{0, 0, 0, 0}));

    // Over white: t = 128 x 0.003921569, back = (1 - t) x 255 = 126.99...
    std::unique_ptr<fipImage> flat(layer.toFreeImage(false));
    EXPECT_EQ(flat->getBitsPerPixel(), 24u);
    // Green and blue are 0 x t + 126.99..., and 126 shows that the sum is truncated; rounding
    // would give 127. Red gets 128 from the pixel plus the same background share, which makes 255.
    EXPECT_EQ(bitmapPixel(*flat, 0, 0), (P{255, 126, 126}));
    EXPECT_EQ(bitmapPixel(*flat, 1, 1), (P{10, 20, 30}));
    EXPECT_EQ(bitmapPixel(*flat, 2, 0), (P{255, 255, 255}));

    // This box lies wholly in tile (-1, 0), which was not created. The export must treat it as
    // transparent, or as white when flattened, instead of reading through a missing tile.
    layer.setBoundingBox(G3D::Rect2D::xyxy(-2, 20, 0, 21));
    std::unique_ptr<fipImage> missing(layer.toFreeImage(true));
    EXPECT_EQ(bitmapPixel(*missing, 0, 0), (P{0, 0, 0, 0}));
    std::unique_ptr<fipImage> missingFlat(layer.toFreeImage(false));
    EXPECT_EQ(bitmapPixel(*missingFlat, 1, 0), (P{255, 255, 255}));
}

// An export without content still returns an image object that the caller owns, so callers have to
// check its size and not just the pointer.
TEST(LayerImageTest, ToFreeImageOfAnEmptyLayerHasNoPixels) {
    Layer layer("L");
    std::unique_ptr<fipImage> image(layer.toFreeImage(true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 0u);
    EXPECT_EQ(image->getHeight(), 0u);
}

TEST(LayerImageTest, SaveImageWritesKnownFormatsOnly) {
    TempFolder folder;
    Layer layer("L");
    setPixel(layer, 0, 0, {200, 100, 50, 255});
    setPixel(layer, 1, 0, {1, 2, 3, 4});
    // Needed because setPixel does not grow the box, and the export covers just what the box
    // encloses.
    layer.generateBoundingBox();

    const std::string png = folder.file("layer.png");
    ASSERT_TRUE(layer.saveImage(png, true));
    EXPECT_FALSE(std::filesystem::exists(png + ".temp"));
    const SimpleImage read(png);
    // These are ASSERTs because the comparison below reads 8 bytes, two pixels of four channels,
    // and must not run on a smaller image.
    ASSERT_EQ(read.width, 2);
    ASSERT_EQ(read.height, 1);
    ASSERT_EQ(read.channels(), 4);
    // The second pixel has colours 1, 2, 3 at alpha 4. It comes back unchanged only if colours are
    // stored without being multiplied by alpha.
    EXPECT_EQ(P(read.data, read.data + 8), (P{200, 100, 50, 255, 1, 2, 3, 4}));

    const std::string unknown = folder.file("layer.notaformat");
    EXPECT_FALSE(layer.saveImage(unknown, true));
    EXPECT_FALSE(std::filesystem::exists(unknown));
    EXPECT_FALSE(std::filesystem::exists(unknown + ".temp"));

    // JPEG has no 32-bit export.
    EXPECT_FALSE(layer.saveImage(folder.file("layer.jpg"), true));
    EXPECT_TRUE(layer.saveImage(folder.file("layer.jpg"), false));
}

TEST(LayerImageTest, CropClearsOutsideAndDropsTilesWhollyOutside) {
    Layer layer("L");
    layer.fillColorLayer(0, 0, 256, 128, 9, 8, 7, 255);
    layer.getTileCreateIfNull(5, 5); // empty: neither cleared nor removed
    // Tile (1, 0) starts at x = 128, past the right edge of 100, and is dropped whole. Tile (0, 0)
    // straddles the edge, so it stays and is cleared from column and row 100 onwards.
    layer.cropLayer(0, 0, 100, 100);
    EXPECT_EQ(tilePlaces(layer), (std::set<std::pair<int, int>>{{0, 0}, {5, 5}}));
    EXPECT_EQ(pixelOf(layer, 99, 99), (P{9, 8, 7, 255}));
    EXPECT_EQ(pixelOf(layer, 100, 0), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(layer, 0, 100), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(layer, 127, 127), (P{0, 0, 0, 0}));
    EXPECT_EQ(layer.boundingBox(), G3D::Rect2D::xyxy(0, 0, 100, 100));

    // A rectangle inside a tile clears on all four sides.
    Layer inner("I");
    inner.fillColorLayer(-128, -128, 0, 0, 1, 1, 1, 1);
    // Tile (-1, -1) spans -128 to -1 on both axes. With exclusive right and bottom edges, x = -11
    // and y = -21 are the last to survive, while x = -10 and y = -20 are cleared.
    inner.cropLayer(-100, -90, -10, -20);
    EXPECT_EQ(pixelOf(inner, -101, -50), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(inner, -100, -90), (P{1, 1, 1, 1}));
    EXPECT_EQ(pixelOf(inner, -11, -21), (P{1, 1, 1, 1}));
    EXPECT_EQ(pixelOf(inner, -10, -50), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(inner, -50, -20), (P{0, 0, 0, 0}));
    EXPECT_EQ(inner.boundingBox(), G3D::Rect2D::xyxy(-100, -90, -10, -20));
}

// The tiles a fill makes are not zeroed when made: each is written whole by
// the task that fills it. Blocks freed full of another value lie where the
// new tiles are likely to be put.
TEST(LayerImageTest, RectangleFillLeavesTheRestOfItsNewTilesClear) {
    struct Case {
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {0, 0, 128, 56},   // the top rows, as a panel's bottom tile row
        {100, 0, 128, 128}, // the right columns
        {30, 40, 90, 100},  // inside, all four sides left
        {5, 5, 5, 9},       // no width: the whole tile left
        {-20, 70, 150, 300}, // over tiles covered in part on different sides
    };
    const uint8_t colour[4] = {10, 20, 30, 40};
    for (const Case& c : cases) {
        // The 16 blocks are held together before any is freed, so they are distinct; freeing each
        // at once could hand back the same block every time. Sixteen is more than the nine tiles
        // the largest case makes.
        std::vector<void*> used;
        for (int i = 0; i < 16; ++i) {
            used.push_back(G3D::System::alignedMalloc(Tile::kBytes, 64));
            std::memset(used.back(), 0xee, Tile::kBytes);
        }
        for (void* block : used)
            G3D::System::free(block);
        Layer layer("L");
        layer.fillColorLayer(c.left, c.top, c.right, c.bottom, colour[0], colour[1], colour[2], colour[3]);
        for (const auto& [key, tile] : layer.tiles()) {
            for (int py = 0; py < Tile::kSize; ++py) {
                for (int px = 0; px < Tile::kSize; ++px) {
                    // Turns a place within the tile back into layer coordinates, also for negative
                    // tiles: key -1 with px = 108 gives -20, the left edge of the last case.
                    const int x = Tile::keyX(key) * Tile::kSize + px;
                    const int y = Tile::keyY(key) * Tile::kSize + py;
                    // Half-open on both axes, so with left and right both 5 no pixel is inside and
                    // the whole tile must be zero. Leftover bytes would show as 0xee.
                    const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                    const uint8_t* p = tile->pixels + Tile::pixelOffset(x, y);
                    for (int channel = 0; channel < 4; ++channel)
                        ASSERT_EQ(p[channel], inside ? colour[channel] : 0)
                            << c.left << " " << c.top << " " << c.right << " " << c.bottom << " at " << x << ", " << y;
                }
            }
        }
    }
}

// Clearing the sole pixel of a tile that overlaps the rectangle neither removes the tile, nor sets
// its empty flag, nor changes its stamp. A false flag therefore does not prove that a visible
// pixel remains.
TEST(LayerImageTest, CropKeepsATileLeftEmptyWithItsFlag) {
    Layer layer("L");
    setPixel(layer, 120, 120, {1, 2, 3, 255});
    const uint32_t stamp = layer.getTile(0, 0)->changeStamp;
    layer.cropLayer(0, 0, 10, 10);
    const auto tile = layer.getTile(0, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->empty);
    EXPECT_EQ(tile->changeStamp, stamp);
    EXPECT_EQ(pixelOf(layer, 120, 120), (P{0, 0, 0, 0}));
    EXPECT_TRUE(layer.boundingBox().isEmpty());
}

TEST(LayerImageTest, RectangleFillTouchesTheTilesItCovers) {
    struct Case {
        int left, top, right, bottom;
        std::set<std::pair<int, int>> places;
    };
    // Negative coordinates round down to their tile, so a fill from -10 to 10 spans columns -1 and
    // 0. The 2 by 2 fill at (127, 127) has one pixel in each of four tiles.
    const Case cases[] = {
        {0, 0, 128, 128, {{0, 0}}},
        {-10, 0, 10, 1, {{-1, 0}, {0, 0}}},
        {127, 127, 129, 129, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        // An empty width still spans the tile its left edge lies in.
        {5, 5, 5, 9, {{0, 0}}},
    };
    for (const auto& c : cases) {
        Layer layer("L");
        layer.fillColorLayer(c.left, c.top, c.right, c.bottom, 10, 20, 30, 40);
        EXPECT_EQ(tilePlaces(layer), c.places) << c.left << " " << c.top << " " << c.right << " " << c.bottom;
        for (const auto& entry : layer.tiles())
            EXPECT_FALSE(entry.second->empty);
    }

    Layer layer("L");
    setPixel(layer, 12, 0, {1, 1, 1, 1});
    layer.fillColorLayer(-10, 0, 10, 1, 10, 20, 30, 40);
    EXPECT_EQ(pixelOf(layer, -10, 0), (P{10, 20, 30, 40}));
    EXPECT_EQ(pixelOf(layer, 9, 0), (P{10, 20, 30, 40}));
    EXPECT_EQ(pixelOf(layer, 10, 0), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(layer, 12, 0), (P{1, 1, 1, 1}));
    EXPECT_EQ(pixelOf(layer, 0, 1), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(layer, -11, 0), (P{0, 0, 0, 0}));
    // The stray pixel at x = 12 is outside this box: setPixel did not record it, and the fill adds
    // its own rectangle without scanning the tiles it touches.
    EXPECT_EQ(layer.boundingBox(), G3D::Rect2D::xyxy(-10, 0, 10, 1));

    // Whole tiles made by the fill, a whole tile that was there and tiles
    // covered in part: every pixel inside takes the colour, each tile keeps
    // its own place, and the rest stays clear.
    Layer wide("W");
    // Puts tile (1, 0) in place before the fill, which then covers it whole and must overwrite
    // this pixel too. Column 2 is covered in part, from x = 256 to 299.
    setPixel(wide, 200, 10, {1, 1, 1, 1});
    wide.fillColorLayer(0, 0, 300, 256, 10, 20, 30, 40);
    EXPECT_EQ(tilePlaces(wide), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    for (const auto& [key, tile] : wide.tiles()) {
        EXPECT_EQ(tile->x, Tile::keyX(key));
        EXPECT_EQ(tile->y, Tile::keyY(key));
        EXPECT_FALSE(tile->empty);
    }
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {127, 127}, {128, 0}, {200, 10}, {255, 255}, {256, 0}, {299, 255}})
        EXPECT_EQ(pixelOf(wide, x, y), (P{10, 20, 30, 40})) << x << " " << y;
    EXPECT_EQ(pixelOf(wide, 300, 0), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(wide, 383, 255), (P{0, 0, 0, 0}));

    // Transparent fills still make tiles and grow the box.
    Layer clear("C");
    // Both 300 and 309 fall in tile 2, which spans 256 to 383. The box follows the filled
    // rectangle even though none of its pixels is visible.
    clear.fillColorLayer(300, 300, 310, 301, 0, 0, 0, 0);
    EXPECT_EQ(tilePlaces(clear), (std::set<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(clear.boundingBox(), G3D::Rect2D::xyxy(300, 300, 310, 301));
}

} // namespace LayerImageTestCases
