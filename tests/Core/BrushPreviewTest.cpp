/*
 * Renders brush strokes and thumbnails into images and checks them through their pixels: size,
 * painted area, number of separate dabs and alpha. Small helpers read the alpha channel, and the
 * expected figures come from the geometry of the stroke, a Bezier curve with dabs set along it at
 * equal steps. Further tests check that a preview leaves the preset's own values alone and that
 * jitter gives the same bytes on each run, also when two threads draw from one preset.
 */
#include "Core/BrushPreview.h"

#include "Core/BrushPreset.h"
#include "Core/SimpleImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace BrushPreviewTestCases {

using G3D::Color3;
using G3D::Vector2;

namespace {

// Full flow and no fall-off give solid dabs with a hard edge, so the tests can treat a pixel as
// either painted or blank.
std::shared_ptr<BrushPreset> brush(float radius) {
    auto preset = std::make_shared<BrushPreset>("preview");
    preset->setRadius(radius);
    preset->setFlow(1.0f);
    preset->setFallOff(0.0f);
    return preset;
}

// Pixels are four bytes with alpha last. In an image 201 wide, (100, 30) is pixel 6130 and its
// alpha is byte 24523. There is no range check, so callers must stay inside the image.
uint8_t alphaAt(const SimpleImage& image, int x, int y) { return image.data[(size_t(y) * image.width + x) * 4 + 3]; }

std::vector<uint8_t> bytes(const SimpleImage& image) {
    return std::vector<uint8_t>(image.data, image.data + image.size);
}

// Columns and rows spanned by pixels with alpha.
struct Extent {
    // The limits start out reversed, so the first painted pixel sets all four. If nothing is
    // painted, maxX stays INT_MIN, which is how a blank image is recognised.
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
};

Extent paintedExtent(const SimpleImage& image) {
    Extent e;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (alphaAt(image, x, y) == 0)
                continue;
            e.minX = std::min(e.minX, x);
            e.maxX = std::max(e.maxX, x);
            e.minY = std::min(e.minY, y);
            e.maxY = std::max(e.maxY, y);
        }
    }
    return e;
}

// Number of 4-connected groups of pixels with alpha.
int paintedGroups(const SimpleImage& image) {
    // Flood fill with a stack of its own: each painted pixel not yet seen opens a new group, and
    // the inner loop then marks everything joined to it. Pixels that touch just at a corner count
    // as separate.
    std::vector<char> seen(size_t(image.width) * image.height, 0);
    int groups = 0;
    for (int start = 0; start < image.width * image.height; ++start) {
        if (seen[start] || alphaAt(image, start % image.width, start / image.width) == 0)
            continue;
        ++groups;
        std::vector<int> stack = {start};
        seen[start] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % image.width;
            const int y = i / image.width;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                // Must come before the index is computed: x = -1 in row 1 would otherwise turn
                // into the last pixel of row 0 and join two groups across the image's edge.
                if (n[0] < 0 || n[1] < 0 || n[0] >= image.width || n[1] >= image.height)
                    continue;
                const int j = n[1] * image.width + n[0];
                if (!seen[j] && alphaAt(image, n[0], n[1]) != 0) {
                    // Marked when pushed, not when popped, so a pixel with several painted
                    // neighbours enters the stack once.
                    seen[j] = 1;
                    stack.push_back(j);
                }
            }
        }
    }
    return groups;
}

} // namespace

// The control points are chosen so that the y terms of p1 and p2 cancel at the middle, while x
// comes to 52 / 8 = 6.5.
TEST(BrushPreviewTest, BezierPointRunsFromFirstToLastControlPoint) {
    const Vector2 p0(0, 0), p1(4, 8), p2(8, -8), p3(16, 0);
    EXPECT_EQ(BrushPreview::bezierPointInterpolation(0.0f, p0, p1, p2, p3), p0);
    EXPECT_EQ(BrushPreview::bezierPointInterpolation(1.0f, p0, p1, p2, p3), p3);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8.
    const Vector2 mid = BrushPreview::bezierPointInterpolation(0.5f, p0, p1, p2, p3);
    EXPECT_FLOAT_EQ(mid.x, (0.0f + 12.0f + 24.0f + 16.0f) / 8.0f);
    EXPECT_FLOAT_EQ(mid.y, 0.0f);
}

// Without supersampling a side is the requested length times the scale, plus one: 50 at scale 2
// gives 101.
TEST(BrushPreviewTest, StrokePreviewHasThePartSizes) {
    struct Case {
        int width, height;
        float scale;
        bool supersample;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {200, 60, 1.0f, false, 201, 61},
        {50, 20, 2.0f, false, 101, 41},
        // 200 x 80 rendered, 201 x 81 copied, halved.
        {100, 40, 1.0f, true, 100, 40},
        // No width: a transparent column.
        {0, 30, 1.0f, false, 1, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
        auto image = std::make_shared<SimpleImage>();
        ASSERT_TRUE(BrushPreview::strokePreview(image, brush(5.0f), c.width, c.height, c.scale, Color3::white(),
                                                c.supersample));
        EXPECT_EQ(image->width, c.expectedWidth);
        EXPECT_EQ(image->height, c.expectedHeight);
        EXPECT_EQ(image->size, size_t(c.expectedWidth) * c.expectedHeight * 4);
        // The call still succeeds for a width of 0, but no pixel may have alpha.
        if (c.width == 0) {
            EXPECT_EQ(paintedExtent(*image).maxX, INT_MIN);
        }
    }
}

// A height of 60 caps the radius of 50 at 20. The curve keeps 10 pixels beyond the radius free at
// either end, which puts its ends at x = 30 and x = 170.
TEST(BrushPreviewTest, StrokeRadiusIsCappedAtAThirdOfTheHeight) {
    auto preset = brush(50.0f);
    auto image = std::make_shared<SimpleImage>();
    ASSERT_TRUE(BrushPreview::strokePreview(image, preset, 200, 60, 1.0f, Color3(1, 0, 0), false));
    // Radius 20 along a curve from (30, 30) to (170, 30), the first dab one
    // step (8 pixels) along it.
    const Extent e = paintedExtent(*image);
    // The first dab's centre lies between x = 30 and x = 38, so its left edge falls between 10 and
    // 18, with one pixel allowed for rounding.
    EXPECT_GE(e.minX, 30 - 20);
    EXPECT_LE(e.minX, 30 + 8 - 20 + 1);
    EXPECT_GE(e.maxX, 170 - 20);
    EXPECT_LE(e.maxX, 170 + 20);
    // Byte 0 of the pixel is red, and (100, 30) is the middle of the curve.
    EXPECT_EQ(image->data[(size_t(30) * image->width + 100) * 4 + 0], 255);
    // The cap applies to the drawing alone; the caller's preset must not be changed by it.
    EXPECT_EQ(preset->radius(), 50.0f);
}

TEST(BrushPreviewTest, StrokeDabsFollowTheSpacingFromOneStepIn) {
    // Radius 5 with spacing 2: one dab every L = 20 pixels of curve, starting
    // at L; the count follows from the sampled curve length.
    auto preset = brush(5.0f);
    // The step is the dab's diameter times the spacing: 10 x 2 = 20.
    preset->setSpacing(2.0f);
    const float W = 200.0f, H = 60.0f, r = 5.0f, L = 20.0f;
    const Vector2 p0(r + 10.0f, H / 2), p1(W / 2, H), p2(W / 2, 0), p3(W - r - 10.0f, H / 2);
    // The length is measured over straight pieces, 200 / 20 = 10 of them, not along the exact
    // curve. The test has to sample it the same way, or a dab near the end could be counted
    // differently.
    const int n = int(std::ceil(W / L));
    float total = 0.0f;
    Vector2 last = p0;
    for (int i = 0; i <= n; ++i) {
        const Vector2 p = BrushPreview::bezierPointInterpolation(float(i) * (1.0f / float(n)), p0, p1, p2, p3);
        total += (p - last).length();
        last = p;
    }
    // Dabs sit at 20, 40, 60 and so on, as long as the distance is below the total. A length of
    // 215 would give 10.
    int dabs = 0;
    for (float d = L; d < total; d += L)
        ++dabs;
    ASSERT_GT(dabs, 3);

    auto image = std::make_shared<SimpleImage>();
    ASSERT_TRUE(BrushPreview::strokePreview(image, preset, 200, 60, 1.0f, Color3::white(), false));
    // Dabs 10 pixels across with centres 20 apart along the curve do not touch, so each forms a
    // group of its own.
    EXPECT_EQ(paintedGroups(*image), dabs);
    // Nothing at the curve's start.
    EXPECT_EQ(alphaAt(*image, 15, 30), 0);

    // With a short step the first dab covers the start.
    preset->setSpacing(0.2f);
    ASSERT_TRUE(BrushPreview::strokePreview(image, preset, 200, 60, 1.0f, Color3::white(), false));
    EXPECT_GT(alphaAt(*image, 15, 30), 0);
    // The step is now 10 x 0.2 = 2 pixels, less than the radius, so neighbouring dabs overlap and
    // the stroke is one piece.
    EXPECT_EQ(paintedGroups(*image), 1);
}

// The radius of 15 is below the cap of 20, so the difference between the two ends comes from the
// pressure dynamics alone.
TEST(BrushPreviewTest, RadiusPressureGrowsTheDabsAlongTheStroke) {
    auto preset = brush(15.0f);
    preset->setRadiusDynamics(BrushDynamicsPressure);
    auto image = std::make_shared<SimpleImage>();
    ASSERT_TRUE(BrushPreview::strokePreview(image, preset, 200, 60, 1.0f, Color3::white(), false));
    // With radius minimum 0 the curve starts at x = 10; the left end is thin,
    // the right end as high as the full radius.
    auto columnHeight = [&](int x) {
        int count = 0;
        for (int y = 0; y < image->height; ++y)
            count += alphaAt(*image, x, y) != 0;
        return count;
    };
    const Extent e = paintedExtent(*image);
    EXPECT_GE(e.minX, 10);
    EXPECT_LT(columnHeight(e.minX + 4), 12);
    // x = 175 is where the curve ends. A full dab is about 30 pixels high there, and 25 leaves
    // room for its rounded outline.
    EXPECT_GE(columnHeight(200 - 15 - 10), 25);
}

TEST(BrushPreviewTest, StrokeAlphaCarriesThePresetOpacity) {
    auto preset = brush(5.0f);
    preset->setOpacity(0.5f);
    auto image = std::make_shared<SimpleImage>();
    ASSERT_TRUE(BrushPreview::strokePreview(image, preset, 200, 60, 1.0f, Color3::white(), false));
    // Factor trunc(0.5 x 255) = 127 on alpha 254 or 255: (a x 127) >> 8 = 126.
    int painted = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const uint8_t a = alphaAt(*image, x, y);
            if (a == 0)
                continue;
            ++painted;
            // The same value is expected where dabs overlap, so opacity has to be applied once to
            // the finished stroke. Applied to each dab, it would build up in the overlaps.
            EXPECT_EQ(a, 126);
        }
    }
    // Without this the test would also pass on a blank image, since the loop skips pixels without
    // alpha.
    EXPECT_GT(painted, 0);
    EXPECT_EQ(preset->opacity(), 0.5f);
}

// The radius passed in replaces the preset's 3, and both jitters are set to their full amount so
// that any use of them would move or resize the dab.
TEST(BrushPreviewTest, ThumbnailIsCroppedToTheDab) {
    auto preset = brush(3.0f);
    preset->setRadiusJitter(1.0f);
    preset->setPositionXJitter(1.0f);
    preset->setFlow(0.2f);
    auto image = std::make_shared<SimpleImage>();
    // Radius 10 at the origin: columns -10 to 10, a box of 21, an image of 22.
    ASSERT_TRUE(BrushPreview::thumbnailPreview(image, preset, 10.0f, 1.0f, Color3::white(), false));
    EXPECT_EQ(image->width, 22);
    EXPECT_EQ(image->height, 22);
    // Full flow whatever the preset's: the centre is opaque or nearly.
    EXPECT_GE(alphaAt(*image, 10, 10), 254);
    EXPECT_GE(alphaAt(*image, 0, 10), 254);
    // The box covers columns 0 to 20; column 21 is the extra one and stays blank.
    EXPECT_EQ(alphaAt(*image, 21, 10), 0);
    // The preset keeps its own values.
    EXPECT_EQ(preset->radius(), 3.0f);
    EXPECT_EQ(preset->radiusJitter(), 1.0f);
    EXPECT_EQ(preset->flow(), 0.2f);

    // Supersampled: radius 20, a 42-pixel image halved twice.
    ASSERT_TRUE(BrushPreview::thumbnailPreview(image, preset, 10.0f, 1.0f, Color3::white(), true));
    // 42 is halved to 21 and then to 10, the odd pixel being dropped.
    EXPECT_EQ(image->width, 10);
    EXPECT_EQ(image->height, 10);
}

TEST(BrushPreviewTest, ThumbnailWithoutVisiblePixelsLeavesTheImage) {
    auto image = std::make_shared<SimpleImage>(3, 3, 4);
    // A known fill shows whether the image was cleared, resized or drawn on: 3 x 3 x 4 = 36 bytes
    // must still be 9 after a radius of 0 has left nothing to draw.
    std::memset(image->data, 9, image->size);
    EXPECT_FALSE(BrushPreview::thumbnailPreview(image, brush(3.0f), 0.0f, 1.0f, Color3::white(), false));
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(bytes(*image), std::vector<uint8_t>(36, 9));
}

// Rotation jitter, unlike the radius and position jitters, does apply to thumbnails, but it must
// give the same angle on each call. The shape of 0.3 is there because turning a round dab would
// hardly show.
TEST(BrushPreviewTest, ThumbnailRotationJitterRepeats) {
    auto preset = brush(3.0f);
    preset->setShape(0.3f);
    preset->setRotationJitter(1.0f);
    auto first = std::make_shared<SimpleImage>();
    auto second = std::make_shared<SimpleImage>();
    ASSERT_TRUE(BrushPreview::thumbnailPreview(first, preset, 12.0f, 1.0f, Color3::white(), false));
    ASSERT_TRUE(BrushPreview::thumbnailPreview(second, preset, 12.0f, 1.0f, Color3::white(), false));
    EXPECT_EQ(bytes(*first), bytes(*second));
    preset->setRotationJitter(0.0f);
    ASSERT_TRUE(BrushPreview::thumbnailPreview(second, preset, 12.0f, 1.0f, Color3::white(), false));
    // Guards against a jitter that is simply ignored, which would pass the comparison above as
    // well.
    EXPECT_NE(bytes(*first), bytes(*second));
}

// Both threads read one preset but draw into images of their own. Equal bytes mean that the jitter
// cannot depend on a random sequence shared between calls, whose order would vary from run to run.
TEST(BrushPreviewTest, ConcurrentPreviewsMatchSequentialOnes) {
    auto preset = brush(8.0f);
    preset->setRotationJitter(0.5f);
    preset->setShape(0.6f);
    preset->setRadiusJitter(0.3f);
    std::vector<uint8_t> tip(20 * 12);
    // The values wrap at 256, so index 24 gives 264 - 256 = 8. The uneven pattern makes a wrongly
    // turned or sampled tip visible.
    for (size_t i = 0; i < tip.size(); ++i)
        tip[i] = uint8_t(i * 11);
    auto tipImage = std::make_shared<SimpleImage>(20, 12, 1);
    std::memcpy(tipImage->data, tip.data(), tip.size());
    preset->setSampleTexture("tip", tipImage);

    auto sequential = std::make_shared<SimpleImage>();
    ASSERT_TRUE(BrushPreview::strokePreview(sequential, preset, 160, 50, 1.0f, Color3::black(), true));
    auto a = std::make_shared<SimpleImage>();
    auto b = std::make_shared<SimpleImage>();
    // The result of the call is not looked at here; a failed preview would show up in the byte
    // comparison. Both threads must be joined before the images are read.
    std::thread ta([&] { BrushPreview::strokePreview(a, preset, 160, 50, 1.0f, Color3::black(), true); });
    std::thread tb([&] { BrushPreview::strokePreview(b, preset, 160, 50, 1.0f, Color3::black(), true); });
    ta.join();
    tb.join();
    EXPECT_EQ(bytes(*a), bytes(*sequential));
    EXPECT_EQ(bytes(*b), bytes(*sequential));
}

} // namespace BrushPreviewTestCases
