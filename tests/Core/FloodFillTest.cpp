/*
 * Runs LayerUtils::FloodFill on small layers and compares the result either as text pictures or
 * pixel by pixel. Samples are drawn from rows of text or set with put(), the fill writes into a
 * target layer, and painted() turns a window of that target back into text. The cases cover colour
 * matching, connectivity, truncated bounds, tile borders, mask weighting and requests that must do
 * nothing. Several tests run one FloodFill object repeatedly, so a fill may not depend on the one
 * before it.
 */
#include "Core/LayerUtils.h"

#include "Core/Layer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace FloodFillTestCases {

namespace {

using Pixel = std::array<uint8_t, 4>;

// Works on a layer that has no tile at this position yet, because getPixel() with both flags set
// provides a writable pixel.
void put(Layer& layer, int x, int y, const Pixel& value) {
    std::copy(value.begin(), value.end(), layer.getPixel(x, y, true, true));
}

// Reads a position without a tile as transparent black, so tests may look anywhere in a layer
// without adding tiles to it.
Pixel at(const Layer& layer, int x, int y) {
    const uint8_t* pixel = layer.getPixel(x, y);
    if (!pixel)
        return {0, 0, 0, 0};
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// The painted pixels of a window as text rows: '#' painted, '.' not.
std::vector<std::string> painted(const Layer& layer, int x0, int y0, int x1, int y1) {
    // The window excludes x1 and y1. Any alpha above 0 counts as painted, so colours and partial
    // alpha need a check of their own.
    std::vector<std::string> rows;
    for (int y = y0; y < y1; ++y) {
        std::string row;
        for (int x = x0; x < x1; ++x)
            row += at(layer, x, y)[3] != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Builds a sample from text rows: '#' an opaque black wall, '.' nothing.
std::shared_ptr<Layer> sampleFrom(const std::vector<std::string>& rows, int x0 = 0, int y0 = 0) {
    // Dots write nothing, so areas made only of dots may have no tile at all. The indices are cast
    // to int before the offset is added, since a negative offset plus a size_t would wrap.
    auto layer = std::make_shared<Layer>("sample");
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] == '#')
                put(*layer, x0 + int(x), y0 + int(y), {0, 0, 0, 255});
        }
    }
    return layer;
}

// Each channel is a byte value over 255, so that the filled pixels come out as exactly (200, 100,
// 50).
const G3D::Color3 kFill(200 / 255.0f, 100 / 255.0f, 50 / 255.0f);

} // namespace

TEST(FloodFillTest, ToleranceBoundsTheMatchingColours) {
    auto sample = std::make_shared<Layer>("sample");
    // Reds 100, 102, 103, 100 along one row, all opaque.
    const uint8_t reds[] = {100, 102, 103, 100};
    for (int x = 0; x < 4; ++x)
        put(*sample, x, 0, {reds[x], 100, 100, 255});
    struct Row {
        float tolerance;
        std::string expected;
    };
    // trunc(0.01 x 255) = 2 takes 102 but not 103; trunc(0.012 x 255) = 3 takes all.
    const Row rows[] = {{0.0f, "#..."}, {0.01f, "##.."}, {0.012f, "####"}};
    // Pixels are compared with the seed, not with their neighbour: 103 is only 1 away from 102 but
    // 3 away from the seed's 100, so the limit of 2 stops there. With tolerance 0 the last pixel
    // equals the seed and still stays unpainted, because the fill cannot get past the two between.
    for (const Row& row : rows) {
        auto target = std::make_shared<Layer>("target");
        LayerUtils::FloodFill fill;
        fill.floodFill(sample, nullptr, target, G3D::Rect2D::xyxy(0, 0, 4, 1), row.tolerance, kFill, 0, 0);
        EXPECT_EQ(painted(*target, 0, 0, 4, 1), std::vector<std::string>{row.expected}) << row.tolerance;
        EXPECT_EQ(at(*target, 0, 0), (Pixel{200, 100, 50, 255}));
    }
}

TEST(FloodFillTest, ComparesPremultipliedColours) {
    auto sample = std::make_shared<Layer>("sample");
    // Transparent pixels of any colour count as (0, 0, 0, 0), and so do those
    // from x = 128 on, where the sample has no tile.
    put(*sample, 0, 0, {0, 0, 0, 0});
    put(*sample, 1, 0, {255, 10, 99, 0});
    put(*sample, 2, 0, {0, 255, 0, 0});
    auto target = std::make_shared<Layer>("target");
    LayerUtils::FloodFill fill;
    // The bounds are two tiles wide while the sample has only the first, so the fill has to go on
    // where there are no sample pixels to read.
    fill.floodFill(sample, nullptr, target, G3D::Rect2D::xyxy(0, 0, 256, 1), 0.0f, kFill, 0, 0);
    EXPECT_EQ(painted(*target, 0, 0, 256, 1), std::vector<std::string>{std::string(256, '#')});

    // Premultiplied: (200, 0, 0, 128) -> 100, (100, 0, 0, 255) -> 100; alpha differs by 127.
    auto halves = std::make_shared<Layer>("halves");
    put(*halves, 0, 0, {200, 0, 0, 128});
    put(*halves, 1, 0, {201, 0, 0, 128});
    put(*halves, 2, 0, {100, 0, 0, 255});
    auto result = std::make_shared<Layer>("result");
    fill.floodFill(halves, nullptr, result, G3D::Rect2D::xyxy(0, 0, 3, 1), 0.0f, kFill, 0, 0);
    // 201 x 128 / 255 = 100 as well.
    EXPECT_EQ(painted(*result, 0, 0, 3, 1), std::vector<std::string>{"##."});
    auto loose = std::make_shared<Layer>("loose");
    // trunc(0.5 x 255) = 127, exactly the alpha difference of the third pixel, so a difference
    // equal to the limit still matches.
    fill.floodFill(halves, nullptr, loose, G3D::Rect2D::xyxy(0, 0, 3, 1), 0.5f, kFill, 0, 0);
    EXPECT_EQ(painted(*loose, 0, 0, 3, 1), std::vector<std::string>{"###"});
}

TEST(FloodFillTest, SpreadsThroughGapsButNotDiagonals) {
    const std::vector<std::string> walls = {
        "...#....", "...#....", "........", "...#....", "######..", "......#.",
    };
    auto sample = sampleFrom(walls);
    auto target = std::make_shared<Layer>("target");
    LayerUtils::FloodFill fill;
    // The gap in the wall at (3, 2) is the only way to the right half. From there the fill goes
    // down through columns 6 and 7 of row 4 and ends at (7, 5).
    fill.floodFill(sample, nullptr, target, G3D::Rect2D::xyxy(0, 0, 8, 6), 0.0f, kFill, 0, 0);
    const std::vector<std::string> expected = {
        "###.####", "###.####", "########", "###.####", "......##", ".......#",
    };
    EXPECT_EQ(painted(*target, 0, 0, 8, 6), expected);

    // The bottom-left pocket meets the rest only diagonally, at (5, 5) and
    // (6, 4), so it stays apart.
    auto pocket = std::make_shared<Layer>("pocket");
    // The same bounds and walls with the seed inside the pocket, which shows the separation from
    // the other side.
    fill.floodFill(sample, nullptr, pocket, G3D::Rect2D::xyxy(0, 0, 8, 6), 0.0f, kFill, 0, 5);
    const std::vector<std::string> pocketExpected = {
        "........", "........", "........", "........", "........", "######..",
    };
    EXPECT_EQ(painted(*pocket, 0, 0, 8, 6), pocketExpected);
}

TEST(FloodFillTest, FullToleranceFillsEverythingInBounds) {
    auto sample = sampleFrom({"#.#", ".#.", "#.#"});
    put(*sample, 1, 0, {17, 200, 3, 90});
    auto target = std::make_shared<Layer>("target");
    LayerUtils::FloodFill fill;
    // Tolerance 1 allows a difference of 255, the largest two bytes can have, so walls and the
    // coloured pixel match as well. The seed itself lies on a wall pixel.
    fill.floodFill(sample, nullptr, target, G3D::Rect2D::xyxy(0, 0, 3, 3), 1.0f, kFill, 1, 1);
    // The window is one pixel wider than the bounds on each side, to show that nothing is painted
    // outside them.
    EXPECT_EQ(painted(*target, -1, -1, 4, 4), (std::vector<std::string>{".....", ".###.", ".###.", ".###.", "....."}));
}

TEST(FloodFillTest, StaysInsideTheBoundsAndReachesTheirCorner) {
    // Row 0 is walled except its first pixel, which is reached from below.
    auto sample = sampleFrom({".####", ".....", "....."}, -3, -2);
    auto target = std::make_shared<Layer>("target");
    LayerUtils::FloodFill fill;
    // Truncation goes toward zero, so -3.7 becomes -3 where rounding down would give -4, and 2.9
    // becomes the exclusive end 2.
    fill.floodFill(sample, nullptr, target, G3D::Rect2D::xyxy(-3.7f, -2.2f, 2.9f, 1.0f), 0.0f, kFill, 0, 0);
    // Truncated bounds: columns -3 to 1, rows -2 to 0.
    EXPECT_EQ(painted(*target, -5, -3, 4, 3), (std::vector<std::string>{
                                                  ".........",
                                                  "..#......",
                                                  "..#####..",
                                                  "..#####..",
                                                  ".........",
                                                  ".........",
                                              }));
}

TEST(FloodFillTest, FillAcrossTileBorders) {
    // An empty sample around the corner of four tiles, with a wall along
    // column 130 in tile column 1.
    auto sample = std::make_shared<Layer>("sample");
    for (int y = 120; y < 136; ++y)
        put(*sample, 130, y, {0, 0, 0, 255});
    auto target = std::make_shared<Layer>("target");
    LayerUtils::FloodFill fill;
    // The wall runs through all rows of the bounds and cuts them in two. This seed lies in the
    // right part, columns 131 to 135, which belongs to tiles (1, 0) and (1, 1) only.
    fill.floodFill(sample, nullptr, target, G3D::Rect2D::xyxy(120, 120, 136, 136), 0.0f, kFill, 135, 135);
    for (int y = 120; y < 136; ++y) {
        for (int x = 120; x < 136; ++x)
            EXPECT_EQ(at(*target, x, y)[3], x > 130 ? 255 : 0) << x << ", " << y;
    }
    // Only tiles that receive paint may be created; the left part was never reached.
    EXPECT_EQ(target->getTile(0, 0), nullptr);
    ASSERT_NE(target->getTile(1, 1), nullptr);
    EXPECT_FALSE(target->getTile(1, 1)->empty);

    auto left = std::make_shared<Layer>("left");
    // The seed is the last pixel of tile (0, 0), so its right and lower neighbours already lie in
    // other tiles. The left part, columns 120 to 129, touches all four tiles around the corner.
    fill.floodFill(sample, nullptr, left, G3D::Rect2D::xyxy(120, 120, 136, 136), 0.0f, kFill, 127, 127);
    for (int y = 120; y < 136; ++y) {
        for (int x = 120; x < 136; ++x)
            EXPECT_EQ(at(*left, x, y)[3], x < 130 ? 255 : 0) << x << ", " << y;
    }
    EXPECT_EQ(left->tileCount(), 4u);
    EXPECT_EQ(at(*left, 127, 128), (Pixel{200, 100, 50, 255}));
    EXPECT_EQ(at(*left, 128, 127), (Pixel{200, 100, 50, 255}));
}

TEST(FloodFillTest, MaskWeightsTheFill) {
    auto sample = std::make_shared<Layer>("sample");
    auto mask = std::make_shared<Layer>("mask");
    auto target = std::make_shared<Layer>("target");
    // Only the alpha byte of the mask is set, as it alone gives the weight.
    mask->getPixel(0, 0, true, true)[3] = 128;
    mask->getPixel(2, 0, true, true)[3] = 255;
    // x = 1 has mask alpha 0: left alone, but the fill spreads through it.
    put(*target, 1, 0, {1, 2, 3, 4});
    put(*target, 2, 0, {9, 9, 9, 255});
    // fa = 64 / 255, fb = (1 - fa) x 255 / 255, fc = 1: red trunc(200 fa + 10 fb) = 57,
    // green trunc(25.098 + 7.490) = 32, blue trunc(12.549 + 7.490) = 20.
    mask->getPixel(3, 0, true, true)[3] = 64;
    put(*target, 3, 0, {10, 10, 10, 255});
    LayerUtils::FloodFill fill;
    fill.floodFill(sample, mask, target, G3D::Rect2D::xyxy(0, 0, 4, 1), 0.0f, kFill, 0, 0);
    // On an empty target the mask lowers only the alpha; the colour stays the full fill colour and
    // is not darkened.
    EXPECT_EQ(at(*target, 0, 0), (Pixel{200, 100, 50, 128}));
    EXPECT_EQ(at(*target, 1, 0), (Pixel{1, 2, 3, 4}));
    // With mask alpha 255 nothing of the old (9, 9, 9) remains.
    EXPECT_EQ(at(*target, 2, 0), (Pixel{200, 100, 50, 255}));
    EXPECT_EQ(at(*target, 3, 0), (Pixel{57, 32, 20, 255}));
}

TEST(FloodFillTest, SeedOutsideBoundsFillsNothing) {
    auto sample = std::make_shared<Layer>("sample");
    auto target = std::make_shared<Layer>("target");
    LayerUtils::FloodFill fill;
    // Tolerance 1 rules out the colour as the reason for not filling. The right edge of the bounds
    // is exclusive, so x = 10 is already outside of 0 to 10.
    fill.floodFill(sample, nullptr, target, G3D::Rect2D::xyxy(0, 0, 10, 10), 1.0f, kFill, 10, 3);
    fill.floodFill(sample, nullptr, target, G3D::Rect2D::xyxy(0, 0, 10, 10), 1.0f, kFill, 3, -1);
    fill.floodFill(sample, nullptr, target, G3D::Rect2D::empty(), 1.0f, kFill, 0, 0);
    // Infinite bounds are refused like empty ones, even though the seed would lie inside them.
    fill.floodFill(sample, nullptr, target, G3D::Rect2D::inf(), 1.0f, kFill, 0, 0);
    // Not even an empty tile may be left behind by the refused calls.
    EXPECT_EQ(target->tileCount(), 0u);
}

TEST(FloodFillTest, FillsIntoTheSampledLayerItself) {
    auto layer = sampleFrom({"..#..", "..#..", "....."});
    LayerUtils::FloodFill fill;
    // Sample and target are the same layer, so painted pixels change what the fill could read. The
    // result must still be that of a separate target: painted pixels no longer match the
    // transparent seed, yet both halves are filled through row 2.
    fill.floodFill(layer, nullptr, layer, G3D::Rect2D::xyxy(0, 0, 5, 3), 0.0f, kFill, 0, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The two wall pixels keep their own black, as they never matched the seed.
            const bool wall = x == 2 && y < 2;
            EXPECT_EQ(at(*layer, x, y), wall ? (Pixel{0, 0, 0, 255}) : (Pixel{200, 100, 50, 255})) << x << ", " << y;
        }
    }
}

} // namespace FloodFillTestCases
