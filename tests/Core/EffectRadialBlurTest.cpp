/*
 * Runs EffectRadialBlur on small layers built in memory and compares single target pixels with
 * values worked out by hand. A test fills a source, and sometimes a mask, through the pixel
 * fixtures, hands them to blurred(), which runs the effect into a fresh target, and reads that
 * target back with pixelAt(). The static reach() is checked by itself, since it needs no layers.
 * The last test also redirects the global log stream while the effect runs.
 */
#include "Core/EffectRadialBlur.h"

#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Tile.h"

#include "PixelFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace EffectRadialBlurTestCases {

namespace {

// Starts from a target without content, so whatever a test reads from it was put there by this one
// process() call.
std::shared_ptr<Layer> blurred(const std::shared_ptr<Layer>& source, float zoom, float rotation,
                               std::shared_ptr<Layer> mask = nullptr) {
    auto target = std::make_shared<Layer>("target");
    EffectRadialBlur(zoom, rotation, 0, 0, source, target, mask).process();
    return target;
}

// For x and y from 0 to 9 the channels peak at 180, 225 and 81, so no byte wraps. Red and green
// together are different for each position, which makes a copy shifted by one pixel visible.
Pixel patternPixel(int x, int y) { return Pixel{uint8_t(x * 20), uint8_t(y * 25), uint8_t(x * y), 255}; }

} // namespace

TEST(EffectRadialBlur, ReachIsTwiceTheZoomPlusHalfTheCornerArc) {
    // Without rotation the size does not enter: 2 x 0.3 = 0.6.
    EXPECT_NEAR(EffectRadialBlur::reach(0.3f, 0, 10, 10), 0.6f, 1e-6f);
    EXPECT_NEAR(EffectRadialBlur::reach(5, 0, 200, 100), 10.0f, 1e-5f);
    // d = sqrt(100^2 + 50^2) = 111.8034; 90 degrees: d x pi / 4 = 87.8106.
    EXPECT_NEAR(EffectRadialBlur::reach(0, 90, 200, 100), 87.8106f, 1e-3f);
    // A region without size gives exactly 0, whatever the zoom and the rotation.
    EXPECT_EQ(EffectRadialBlur::reach(5, 30, 0, 0), 0.0f);
}

TEST(EffectRadialBlur, ReachBelowOneCopiesTheSource) {
    auto source = std::make_shared<Layer>("pattern");
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            setPixel(*source, 5 + x, 5 + y, patternPixel(x, y));
    // The reach is 2 x 0.3 = 0.6 here, below one pixel, so the result must match the source byte
    // for byte.
    auto target = blurred(source, 0.3f, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(pixelAt(*target, 5 + x, 5 + y), patternPixel(x, y)) << x << ", " << y;
}

TEST(EffectRadialBlur, UniformAreasStayExactlyAsTheyWere) {
    // The last colour is the sensitive one: at alpha 9 a green of 250 premultiplied into a byte is
    // 8, which divides back to 226, so rounding on the way would show.
    const Pixel colours[] = {{200, 100, 50, 255}, {200, 100, 50, 128}, {3, 250, 7, 9}};
    const struct {
        float zoom;
        float rotation;
    } settings[] = {{10, 0}, {0, 20}, {6, -15}};
    for (const Pixel& colour : colours) {
        for (const auto& s : settings) {
            auto source = std::make_shared<Layer>("uniform");
            // Columns 100 to 159 straddle the tile border at x = 128. The probes below take both
            // sides of that border and the outermost columns and rows, where nothing lies beyond
            // the colour.
            fillRect(*source, 100, 0, 60, 40, colour);
            auto target = blurred(source, s.zoom, s.rotation);
            for (int x : {100, 127, 128, 159})
                for (int y : {0, 20, 39})
                    EXPECT_EQ(pixelAt(*target, x, y), colour)
                        << "zoom " << s.zoom << " rotation " << s.rotation << " at " << x << ", " << y;
        }
    }
}

TEST(EffectRadialBlur, PixelWhoseOtherSamplesMissKeepsItsValue) {
    // The region (the mask's box) is 0..512, centre (256, 256). Zoom samples
    // of (384, 384) move toward the centre into tile (2, 2), which the
    // source does not have.
    auto source = std::make_shared<Layer>("dot");
    setPixel(*source, 384, 384, Pixel{10, 200, 30, 180});
    auto mask = std::make_shared<Layer>("mask");
    // Two opposite corner pixels stretch the mask's box to 512 x 512 and so fix the centre. The
    // third selects the pixel under test, whose alpha the mask would otherwise take away.
    setPixel(*mask, 0, 0, Pixel{255, 0, 0, 255});
    setPixel(*mask, 511, 511, Pixel{255, 0, 0, 255});
    setPixel(*mask, 384, 384, Pixel{255, 0, 0, 255});
    auto target = blurred(source, 20, 0, mask);
    EXPECT_EQ(pixelAt(*target, 384, 384), (Pixel{10, 200, 30, 180}));
}

TEST(EffectRadialBlur, HardEdgeBlursWithoutDarkFringe) {
    // Opaque white beside transparent black, the mask spanning both; the
    // edge lies right of the centre (50, 20), so zoom samples of the pixels
    // just beyond it reach back onto the white.
    auto source = std::make_shared<Layer>("edge");
    fillRect(*source, 0, 0, 80, 40, Pixel{255, 255, 255, 255});
    fillRect(*source, 80, 0, 20, 40, Pixel{0, 0, 0, 0});
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 100, 40, Pixel{255, 0, 0, 255});
    auto target = blurred(source, 10, 0, mask);
    int partial = 0;
    for (int x = 0; x < 100; ++x) {
        const Pixel p = pixelAt(*target, x, 5);
        // Colour is only compared where something is visible; a fully transparent pixel may hold
        // any colour.
        if (p[3] == 0)
            continue;
        EXPECT_EQ(p[0], 255) << x;
        EXPECT_EQ(p[1], 255) << x;
        EXPECT_EQ(p[2], 255) << x;
        // Counts the half transparent pixels, so that the test cannot pass on a target that was
        // merely copied.
        partial += p[3] < 255 ? 1 : 0;
    }
    EXPECT_GT(partial, 0);
    EXPECT_EQ(pixelAt(*target, 10, 5), (Pixel{255, 255, 255, 255}));
}

TEST(EffectRadialBlur, MaskLimitsTheResult) {
    auto source = std::make_shared<Layer>("uniform");
    fillRect(*source, 0, 0, 128, 64, Pixel{200, 100, 50, 255});
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 64, 64, Pixel{255, 0, 0, 128});
    fillRect(*mask, 64, 0, 64, 64, Pixel{255, 0, 0, 0});
    auto target = blurred(source, 8, 10, mask);
    // The source is uniform, so the blur changes nothing and the mask alone decides: 128 x 255 =
    // 32640, shifted by 8 gives 127.
    EXPECT_EQ(pixelAt(*target, 30, 30), (Pixel{200, 100, 50, (128 * 255) >> 8}));
    EXPECT_EQ(pixelAt(*target, 100, 30)[3], 0);
}

TEST(EffectRadialBlur, NoZoomNorRotationLeavesTheTargetTransparentAndLogsInit) {
    std::ostringstream log;
    std::ostream* saved = out;
    out = &log;
    auto source = std::make_shared<Layer>("dot");
    setPixel(*source, 10, 10, Pixel{255, 0, 0, 255});
    auto target = blurred(source, 0, 0);
    // Put back before the first assertion: ASSERT_TRUE returns from the test on failure, and the
    // global would then point at a destroyed local stream.
    out = saved;
    EXPECT_NE(log.str().find("EffectRadialBlur::init\n"), std::string::npos);
    ASSERT_TRUE(target->getTile(0, 0));
    // The tile holds only transparent pixels, yet it counts as filled.
    EXPECT_FALSE(target->getTile(0, 0)->empty);
    EXPECT_EQ(pixelAt(*target, 10, 10), (Pixel{0, 0, 0, 0}));
}

} // namespace EffectRadialBlurTestCases
