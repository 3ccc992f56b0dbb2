/*
 * Tests SimpleImage's mask, drawing, filling, thinning and skeleton operations on images small
 * enough to work out by hand. Inputs come from literal bytes or from a cleared canvas, and results
 * are compared as raw bytes, as sets of non-zero pixels or as lists of points. Binary pixels are
 * one byte, 0 or 1, stored row by row. The skeleton tests build on each other: tracing turns
 * pixels into lines, pruning drops lines, and gap closing extends the ones left, so the exact
 * output of tracing matters to the later steps.
 */
#include "Core/SimpleImage.h"

#include "Base/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace SimpleImageBinaryTestCases {

namespace {

using Bytes = std::vector<unsigned char>;
using Point = std::pair<int, int>;
using Line = SimpleImage::SkeletonLine;
using Skeleton = SimpleImage::Skeleton;

Bytes bytesOf(const SimpleImage& image) { return image.data ? Bytes(image.data, image.data + image.size) : Bytes(); }

// The channel count is not passed but follows from the byte count: 8 bytes at 2 x 1 are four
// channels.
SimpleImage imageOf(const Bytes& bytes, int w, int h) { return SimpleImage(bytes.data(), bytes.size(), w, h); }

// The tests only write the pixels they want set, so the clear() is what makes the rest 0.
SimpleImage blank(int w, int h, int c = 1) {
    SimpleImage image(w, h, c);
    image.clear();
    return image;
}

// Right for one-channel images only, and without a bounds check: x = width would read the first
// pixel of the next row.
unsigned char at(const SimpleImage& image, int x, int y) { return image.data[y * image.width + x]; }

// Both corners are included: (2, 3) to (17, 5) sets 16 x 3 = 48 pixels.
void fillRect(SimpleImage& image, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            image.data[y * image.width + x] = 1;
}

// Any non-zero byte counts as set, so a comparison through this cannot tell a 1 from a 2.
std::set<Point> setPixels(const SimpleImage& image) {
    std::set<Point> points;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (at(image, x, y) != 0)
                points.insert({x, y});
    return points;
}

// Both ends are included, so horizontal(2, 7, 2) has 6 points; x0 > x1 gives an empty line.
Line horizontal(int x0, int x1, int y) {
    Line line;
    for (int x = x0; x <= x1; ++x)
        line.push_back({x, y});
    return line;
}

// A closed diamond of radius 2 as tracing gives it: last point twice.
Line diamond(int cx, int cy) {
    // Nine points for eight pixels: from the top down the left side and up the right. The repeated
    // point is the last one, not the starting point.
    return {{cx, cy - 2},     {cx - 1, cy - 1}, {cx - 2, cy},     {cx - 1, cy + 1}, {cx, cy + 2},
            {cx + 1, cy + 1}, {cx + 2, cy},     {cx + 1, cy - 1}, {cx + 1, cy - 1}};
}

// Checks what every thinning must give: a binary subset of the input, not
// empty, without any 2 x 2 block left.
void expectThinSubset(const SimpleImage& thin, const SimpleImage& original, const char* what) {
    // The loop reads both buffers with one index, so the sizes must match first. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(thin.size, original.size);
    for (size_t i = 0; i < thin.size; ++i) {
        ASSERT_LE(thin.data[i], 1) << what << " leaves value " << int(thin.data[i]) << " at " << i;
        // With inputs of 0 and 1, "not greater" means that no pixel is set which was clear before.
        ASSERT_LE(thin.data[i], original.data[i]) << what << " grows at " << i;
    }
    // An all-zero result would pass the other checks, so it needs its own.
    EXPECT_FALSE(setPixels(thin).empty()) << what;
    for (int y = 0; y + 1 < thin.height; ++y)
        for (int x = 0; x + 1 < thin.width; ++x)
            EXPECT_FALSE(at(thin, x, y) && at(thin, x + 1, y) && at(thin, x, y + 1) && at(thin, x + 1, y + 1))
                << what << " keeps a 2x2 block at " << x << "," << y;
}

} // namespace

// --- Masks and per-pixel operations ------------------------------------------------------------

TEST(SimpleImageBinaryTest, ThresholdAndBackToGrey) {
    SimpleImage grey = imageOf({0, 24, 25, 200}, 4, 1);
    // The threshold itself counts as set: 24 becomes 0, 25 becomes 1. The way back gives only 0 or
    // 255, so the old grey values are lost.
    grey.greyToBinary(25);
    EXPECT_EQ(bytesOf(grey), (Bytes{0, 0, 1, 1}));
    grey.binaryToGrey();
    EXPECT_EQ(bytesOf(grey), (Bytes{0, 0, 255, 255}));
}

TEST(SimpleImageBinaryTest, AndOrAndGreyMask) {
    // The four pixels run through the pairs 00, 10, 01 and 11, so each result below is a whole
    // truth table.
    SimpleImage a = imageOf({0, 1, 0, 1}, 4, 1);
    SimpleImage b = imageOf({0, 0, 1, 1}, 4, 1);
    // The operations overwrite the image they are called on, so each works on a copy and a stays
    // usable.
    SimpleImage both = a;
    both.binaryAnd(b);
    EXPECT_EQ(bytesOf(both), (Bytes{0, 0, 0, 1}));
    SimpleImage either = a;
    either.binaryOr(b);
    EXPECT_EQ(bytesOf(either), (Bytes{0, 1, 1, 1}));

    SimpleImage inside = imageOf({10, 20, 30, 40}, 4, 1);
    // The flag says which mask value keeps a pixel: true keeps those under a 1, false those under
    // a 0. The others become 0.
    inside.greyMaskWithBinary(b, true);
    EXPECT_EQ(bytesOf(inside), (Bytes{0, 0, 30, 40}));
    SimpleImage outside = imageOf({10, 20, 30, 40}, 4, 1);
    outside.greyMaskWithBinary(b, false);
    EXPECT_EQ(bytesOf(outside), (Bytes{10, 20, 0, 0}));
}

TEST(SimpleImageBinaryTest, ColorizeWithMask) {
    const Bytes pixels = {1, 2, 3, 100, 4, 5, 6, 200};
    SimpleImage mask = imageOf({1, 0}, 2, 1);
    struct Case {
        bool invert, clearOutside;
        Bytes expected;
    };
    // The mask selects the first pixel, and invert selects the second instead. Colouring leaves
    // alpha alone (100 stays 100), and clearOutside zeroes only the alpha of the pixel not
    // selected: 4, 5, 6, 200 becomes 4, 5, 6, 0.
    const std::vector<Case> cases = {
        {false, false, {9, 8, 7, 100, 4, 5, 6, 200}},
        {false, true, {9, 8, 7, 100, 4, 5, 6, 0}},
        {true, false, {1, 2, 3, 100, 9, 8, 7, 200}},
        {true, true, {1, 2, 3, 0, 9, 8, 7, 200}},
    };
    for (const Case& c : cases) {
        SimpleImage image = imageOf(pixels, 2, 1);
        image.rgbaColorizeWithMask(mask, c.invert, c.clearOutside, 9, 8, 7);
        EXPECT_EQ(bytesOf(image), c.expected) << c.invert << c.clearOutside;
    }
}

TEST(SimpleImageBinaryTest, AntiAliasFilterReplacesMissingNeighboursByCentre) {
    SimpleImage image = blank(3, 3);
    image.data[4] = 255;
    image.data[0] = 80;
    // The filter has to work from the old values. At (1, 0) the left neighbour counts as 80 / 8 =
    // 10; reading the already filtered 60 would give 7, and 38 instead of 41.
    image.fastGreyAntiAliasFilter();
    // Centre: its four neighbours are 0 -> 255 / 2.
    EXPECT_EQ(at(image, 1, 1), 127);
    // (1, 0): left 80/8 = 10, up outside = centre 0, right 0, down 255/8 = 31.
    EXPECT_EQ(at(image, 1, 0), 41);
    // (0, 0): left and up are the centre 80: 10 + 10 + 0 + 0 + 40.
    EXPECT_EQ(at(image, 0, 0), 60);
    // The bright centre touches this corner only diagonally, and diagonals have no weight.
    EXPECT_EQ(at(image, 2, 2), 0);
}

TEST(SimpleImageBinaryTest, DilateGrowsByTheFourNeighbours) {
    SimpleImage seed = blank(7, 7);
    seed.data[3 * 7 + 3] = 1;
    SimpleImage none = seed;
    none.fastBinaryDilateFilter(0);
    EXPECT_EQ(bytesOf(none), bytesOf(seed));
    // Each round adds one step of distance counted along rows and columns. Three rounds from (3,
    // 3) just reach the edges of the 7 x 7 image, as in (0, 3) and (3, 6).
    for (size_t rounds : {1u, 2u, 3u}) {
        SimpleImage grown = seed;
        grown.fastBinaryDilateFilter(rounds);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(at(grown, x, y), (std::abs(x - 3) + std::abs(y - 3) <= int(rounds)) ? 1 : 0)
                    << rounds << " at " << x << "," << y;
    }
}

TEST(SimpleImageBinaryTest, EndPointsCountSetNeighboursInside) {
    SimpleImage image = blank(3, 3);
    fillRect(image, 0, 0, 2, 0);
    image.data[2 * 3 + 2] = 1;
    // The pixel itself is not counted and need not be set: (1, 1) is clear but touches the three
    // pixels of the top row and (2, 2).
    EXPECT_EQ(image.binaryEndPoints(1, 1), 4);
    EXPECT_EQ(image.binaryEndPoints(0, 0), 1);
    // A position outside is allowed; of its neighbours only those inside count, here (0, 0).
    EXPECT_EQ(image.binaryEndPoints(-1, 0), 1);
    EXPECT_EQ(image.binaryEndPoints(2, 2), 0);
}

TEST(SimpleImageBinaryTest, DrawLineIsBresenhamClippedToTheImage) {
    SimpleImage image = blank(5, 3);
    // The line rises 1 in 3: y is 0.33 at x = 1 and rounds to 0, and 0.67 at x = 2 and rounds to
    // 1.
    image.binaryDrawLine(0, 0, 3, 1);
    EXPECT_EQ(setPixels(image), (std::set<Point>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    SimpleImage clipped = blank(5, 3);
    // Points left of the image must be dropped, not written: x = -1 in row 2 would be index 9, the
    // pixel (4, 1).
    clipped.binaryDrawLine(-3, 2, 2, 2);
    EXPECT_EQ(setPixels(clipped), (std::set<Point>{{0, 2}, {1, 2}, {2, 2}}));
}

TEST(SimpleImageBinaryTest, FillStaysInsideARing) {
    SimpleImage ring = blank(7, 7);
    // A 5 x 5 block with its inner 3 x 3 cleared leaves a wall one pixel thick.
    fillRect(ring, 1, 1, 5, 5);
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x)
            ring.data[y * 7 + x] = 0;
    std::set<Point> inside;
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x)
            inside.insert({x, y});

    SimpleImage target = blank(7, 7);
    // The ring is only read as the boundary; the filled pixels go to the other image.
    ring.binaryFill(target, 3, 3, false);
    EXPECT_EQ(setPixels(target), inside);

    // With flag the fill clears instead, again only inside.
    SimpleImage full = blank(7, 7);
    fillRect(full, 0, 0, 6, 6);
    ring.binaryFill(full, 3, 3, true);
    EXPECT_EQ(setPixels(full).size(), 49u - 9u);
    for (const Point& p : inside)
        EXPECT_EQ(at(full, p.first, p.second), 0);

    SimpleImage untouched = blank(7, 7);
    // x = 9 is outside the 7 pixel wide image, so the fill has no starting point and writes
    // nothing.
    ring.binaryFill(untouched, 9, 3, false);
    EXPECT_TRUE(setPixels(untouched).empty());
}

// --- Thinning ---------------------------------------------------------------------------------------

TEST(SimpleImageBinaryTest, KMMThinsABarToItsMiddleRow) {
    SimpleImage bar = blank(20, 9);
    // The bar is 16 x 3. Thinning also takes one column off each end, which leaves x = 3 to 16, 14
    // pixels.
    fillRect(bar, 2, 3, 17, 5);
    bar.binaryKMMThinning();
    std::set<Point> expected;
    for (int x = 3; x <= 16; ++x)
        expected.insert({x, 4});
    EXPECT_EQ(setPixels(bar), expected);
    // setPixels accepts any non-zero value, so this count shows that the pixels left are really 1
    // and not some working mark.
    EXPECT_EQ(std::count(bar.data, bar.data + bar.size, 1), 14);
}

TEST(SimpleImageBinaryTest, ThinningsGiveBinaryOnePixelSkeletons) {
    struct Shape {
        const char* name;
        int x0, y0, x1, y1;
    };
    // The small blocks are shapes where K3M's border marks survive a round.
    for (const Shape& s : {Shape{"bar", 2, 3, 17, 5}, Shape{"square", 3, 3, 13, 13}, Shape{"thick bar", 1, 2, 18, 8},
                           Shape{"2x3 block", 3, 3, 4, 5}, Shape{"6x7 block", 3, 3, 8, 9}}) {
        // The untouched original is needed after each thinning for the subset check, so every
        // algorithm gets its own copy.
        SimpleImage original = blank(20, 16);
        fillRect(original, s.x0, s.y0, s.x1, s.y1);
        SimpleImage kmm = original;
        kmm.binaryKMMThinning();
        expectThinSubset(kmm, original, (std::string("KMM ") + s.name).c_str());
        SimpleImage k3m = original;
        k3m.binaryK3MThinning();
        expectThinSubset(k3m, original, (std::string("K3M ") + s.name).c_str());
        SimpleImage zs = original;
        zs.binaryZhangSuenThinning();
        expectThinSubset(zs, original, (std::string("Zhang-Suen ") + s.name).c_str());
    }
}

TEST(SimpleImageBinaryTest, ThinningLeavesAOnePixelLineAlone) {
    SimpleImage line = blank(12, 5);
    line.binaryDrawLine(2, 2, 9, 2);
    // The braced list needs one common type, which works because both methods have the same
    // signature.
    for (auto thin : {&SimpleImage::binaryKMMThinning, &SimpleImage::binaryZhangSuenThinning}) {
        SimpleImage copy = line;
        (copy.*thin)();
        EXPECT_EQ(bytesOf(copy), bytesOf(line));
    }
}

// --- Skeletons ------------------------------------------------------------------------------------------

TEST(SimpleImageBinaryTest, TraceOfAStraightLineGivesItsFarEndAgain) {
    SimpleImage image = blank(10, 5);
    image.binaryDrawLine(2, 2, 7, 2);
    Skeleton lines;
    image.binaryTraceSkeleton(lines);
    // The second line is a leftover of two equal points at the far end. Callers that want only
    // real lines have to prune it away.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], horizontal(2, 7, 2));
    EXPECT_EQ(lines[1], (Line{{7, 2}, {7, 2}}));
}

TEST(SimpleImageBinaryTest, TraceOfAClosedLoopStartsAtItsTopPoint) {
    SimpleImage image = blank(10, 10);
    const Line loop = diamond(5, 5);
    // The point that the diamond holds twice is simply drawn twice, so the image has eight set
    // pixels.
    image.binaryDrawSkeleton({loop});
    Skeleton lines;
    image.binaryTraceSkeleton(lines);
    ASSERT_EQ(lines.size(), 1u);
    // Tracing prefers left neighbours: down the left side, up the right.
    EXPECT_EQ(lines[0], (Line{{5, 3}, {4, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 6}, {7, 5}, {6, 4}, {6, 4}}));
}

TEST(SimpleImageBinaryTest, TraceSharesJunctionsAsEndPoints) {
    // A T: bar (2..8, 2) with a stem (5, 3..6).
    SimpleImage image = blank(11, 9);
    // The bar and the stem meet at (5, 2), which has three set neighbours: (4, 2), (6, 2) and (5,
    // 3).
    image.binaryDrawLine(2, 2, 8, 2);
    image.binaryDrawLine(5, 3, 5, 6);
    Skeleton lines;
    image.binaryTraceSkeleton(lines);
    std::set<Point> covered;
    for (const Line& line : lines)
        covered.insert(line.begin(), line.end());
    // The set merges points that several lines share, so this checks that no pixel is lost or
    // invented, not how often each is used.
    EXPECT_EQ(covered, setPixels(image));
    // Every polyline starts at a free end or the junction and ends at one.
    for (const Line& line : lines) {
        ASSERT_FALSE(line.empty());
        // One set neighbour means a free end and three or more a junction; two would mean that a
        // line stopped in the middle of a stroke.
        const int first = image.binaryEndPoints(line.front().first, line.front().second);
        const int last = image.binaryEndPoints(line.back().first, line.back().second);
        EXPECT_TRUE(first == 1 || first >= 3) << line.front().first << "," << line.front().second;
        EXPECT_TRUE(last == 1 || last >= 3) << line.back().first << "," << line.back().second;
    }
}

TEST(SimpleImageBinaryTest, PruneDropsShortFreeEndedLines) {
    // Nothing is drawn here, so the connections have to be found from the lines passed in, not
    // from pixels.
    SimpleImage image = blank(16, 16);
    const Line freeEnd = horizontal(1, 4, 1);
    // A 4-point bridge whose ends sit on two long vertical lines.
    const Line bridge = horizontal(2, 5, 8);
    Line left, right;
    for (int y = 5; y <= 11; ++y) {
        left.push_back({1, y});
        right.push_back({6, y});
    }
    const Line longFree = horizontal(8, 13, 14); // 6 points
    const Skeleton in = {freeEnd, bridge, left, right, longFree};

    Skeleton connected;
    // freeEnd and bridge both have 4 points, below the minimum of 5. With true the bridge survives
    // because its ends touch x = 1 and x = 6; with false only the length counts. The order of the
    // remaining lines is kept.
    image.prunedSkeleton(in, connected, 5, true);
    EXPECT_EQ(connected, (Skeleton{bridge, left, right, longFree}));

    Skeleton byLength;
    image.prunedSkeleton(in, byLength, 5, false);
    EXPECT_EQ(byLength, (Skeleton{left, right, longFree}));
}

TEST(SimpleImageBinaryTest, TracePruneAndCloseBridgeAGapOnOneRow) {
    struct Case {
        int secondStart;
        Line first;
        Line second;
    };
    // The bridge runs from x = 10 to 17 with both ends included, and the old line follows from 17,
    // so (17, 5) appears twice.
    Line bridged = horizontal(10, 17, 5);
    for (const auto& p : horizontal(17, 29, 5))
        bridged.push_back(p);
    // The first line gets only a short step, 10 to 11, because the second line already carries the
    // rest of the bridge.
    Line firstJoined = horizontal(2, 10, 5);
    firstJoined.push_back({10, 5});
    firstJoined.push_back({11, 5});
    // From 10 to 17 the gap is 7, within the limit of 10 passed to closeGapsSkeleton.
    const std::vector<Case> cases = {
        {17, firstJoined, bridged}, {22, horizontal(2, 10, 5), horizontal(22, 29, 5)}, // 12 pixels: too far
    };
    for (const Case& c : cases) {
        SimpleImage image = blank(40, 10);
        image.binaryDrawLine(2, 5, 10, 5);
        image.binaryDrawLine(c.secondStart, 5, 29, 5);
        Skeleton traced, pruned;
        image.binaryTraceSkeleton(traced);
        // Each stroke gives its line and the two-point leftover at its far end; pruning at 5 then
        // removes the leftovers.
        ASSERT_EQ(traced.size(), 4u);
        image.prunedSkeleton(traced, pruned, 5, true);
        ASSERT_EQ(pruned, (Skeleton{horizontal(2, 10, 5), horizontal(c.secondStart, 29, 5)}));
        image.closeGapsSkeleton(pruned, 10);
        ASSERT_EQ(pruned.size(), 2u);
        EXPECT_EQ(pruned[0], c.first) << c.secondStart;
        EXPECT_EQ(pruned[1], c.second) << c.secondStart;
    }
}

TEST(SimpleImageBinaryTest, CloseGapsOnlyAcrossTheLineEndsFacing) {
    SimpleImage image = blank(30, 16);
    const Line a = horizontal(2, 10, 5);
    // Behind the line end (below its middle): never joined.
    Skeleton behind = {a, diamond(6, 9)};
    image.closeGapsSkeleton(behind, 10);
    EXPECT_EQ(behind, (Skeleton{a, diamond(6, 9)}));
    // Ahead of the end: joined to the nearest point (12, 5).
    Skeleton ahead = {a, diamond(14, 5)};
    image.closeGapsSkeleton(ahead, 10);
    // The joining piece starts at the line's own end, so (10, 5) is in the result twice. The
    // closed diamond has no free end and stays as it is.
    Line joined = a;
    for (int x = 10; x <= 12; ++x)
        joined.push_back({x, 5});
    EXPECT_EQ(ahead, (Skeleton{joined, diamond(14, 5)}));
}

TEST(SimpleImageBinaryTest, DrawSkeletons) {
    SimpleImage binary = blank(6, 4);
    // The canvas starts full to show that drawing clears it first: of 24 set pixels only the 4 of
    // the lines remain.
    fillRect(binary, 0, 0, 5, 3);
    const Skeleton lines = {horizontal(0, 2, 1), {{5, 3}}};
    binary.binaryDrawSkeleton(lines);
    EXPECT_EQ(setPixels(binary), (std::set<Point>{{0, 1}, {1, 1}, {2, 1}, {5, 3}}));

    SimpleImage rgba = blank(6, 4, 4);
    rgba.rgbaDrawSkeleton(lines);
    // Must give the same numbers as the generator used for drawing: three draws per line, in line
    // order. An extra or reordered draw there changes the expected colours.
    G3D::Random reference(0xF018A4D2, false);
    for (const Line& line : lines) {
        Bytes colour;
        for (int k = 0; k < 3; ++k)
            colour.push_back(static_cast<unsigned char>(reference.integer(0, 255)));
        colour.push_back(255);
        for (const auto& [x, y] : line) {
            const unsigned char* p = rgba.data + (y * 6 + x) * 4;
            EXPECT_EQ((Bytes{p[0], p[1], p[2], p[3]}), colour) << x << "," << y;
        }
    }
    // Alpha marks what was drawn: 3 points and 1 point make 4 opaque pixels, and the others must
    // not reach 255.
    size_t opaque = 0;
    for (size_t i = 3; i < rgba.size; i += 4)
        opaque += rgba.data[i] == 255;
    EXPECT_EQ(opaque, 4u);
    // A second drawing gives the same bytes, so the colours do not depend on earlier calls.
    SimpleImage again = blank(6, 4, 4);
    again.rgbaDrawSkeleton(lines);
    EXPECT_EQ(bytesOf(again), bytesOf(rgba));
}

} // namespace SimpleImageBinaryTestCases
