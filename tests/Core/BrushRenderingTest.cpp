/*
 * Paints brush strokes into tiled layers and checks the bytes that come out against values worked
 * out by hand, against a simpler stroke that should look the same, or against stored checksums. A
 * test describes its input as a preset plus a Stroke, passes both to render, which makes the one
 * call into the renderer, and then reads single pixels or takes a snapshot of all tiles. The
 * expected values follow the renderer's 16-bit arithmetic, where coverage runs to 65535 and flow
 * and opacity to 65279. The last step dithers down to 8 bits, so hand-worked values are accepted
 * with one step of play, while stroke-to-stroke comparisons must match exactly. Those exact
 * comparisons rely on the fixed seed in Stroke, which makes jitter repeat from one render to the
 * next.
 */
#include "Core/BrushRendering.h"

#include "Core/BlendModes.h"
#include "Core/BrushPreset.h"
#include "Core/Layer.h"
#include "Core/SimpleImage.h"
#include "Core/Tile.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace BrushRenderingTestCases {

using G3D::Color3;
using G3D::Vector2;

namespace {

// Strokes use this seed unless a test sets another. Two renders with the same seed draw the same
// jitter, which is what makes byte comparisons between them meaningful.
constexpr int kSeed = 1986;

// A procedural brush that paints at full flow with a hard edge unless a test
// says otherwise.
std::shared_ptr<BrushPreset> hardBrush(float radius) {
    auto preset = std::make_shared<BrushPreset>("test");
    preset->setRadius(radius);
    // Full flow is 65279 on a scale of 65536, so even an opaque dab loses a little: 65535 becomes
    // 65278, and its alpha comes out as 254 or 255.
    preset->setFlow(1.0f);
    preset->setFallOff(0.0f);
    return preset;
}

// Builds an image with one byte per pixel, row by row. The copy length comes from the vector and
// not from the image, so bytes must hold width x height values.
std::shared_ptr<SimpleImage> greyImage(int width, int height, const std::vector<uint8_t>& bytes) {
    auto image = std::make_shared<SimpleImage>(width, height, 1);
    std::memcpy(image->data, bytes.data(), bytes.size());
    return image;
}

// The inputs of one renderer call apart from preset and target layer. The defaults describe a
// plain painting stroke: no pressures, no tilts, no lock and no eraser.
struct Stroke {
    std::vector<Vector2> points;
    std::vector<float> pressures;
    std::vector<Vector2> tilts;
    // The position before the first point, which gives the first dab its direction. When it equals
    // that point the dab has no direction.
    Vector2 previous;
    Vector2 pressDirection;
    std::shared_ptr<Layer> lock;
    bool eraser = false;
    Color3 paint = Color3(1.0f, 0.5f, 0.25f);
    // Matters when lock is set. Left at black, the lock layer limits by its alpha; another colour
    // makes the stroke paint just where the lock layer has that colour.
    Color3 lockColor = Color3::black();
    int seed = kSeed;
};

// Passing into lets a second stroke land on the result of a first, and the same layer is returned.
// Callers that do not look at the reported tile keys leave keys null, and a local set takes them.
std::shared_ptr<Layer> render(const std::shared_ptr<BrushPreset>& preset, const Stroke& stroke,
                              std::unordered_set<int>* keys = nullptr, std::shared_ptr<Layer> into = nullptr) {
    auto layer = into ? into : std::make_shared<Layer>("target");
    std::unordered_set<int> own;
    BrushRendering::brushRender(layer, keys ? *keys : own, stroke.points, stroke.pressures, stroke.tilts,
                                stroke.previous, stroke.pressDirection, stroke.lock, stroke.eraser, stroke.paint,
                                stroke.lockColor, preset, stroke.seed);
    return layer;
}

// Makes a stroke of a single point that is also its own previous point. It has no length, so
// whatever depends on the stroke's direction, such as position jitter, stays out of play.
Stroke dabAt(float x, float y) {
    Stroke stroke;
    stroke.points = {Vector2(x, y)};
    stroke.previous = Vector2(x, y);
    return stroke;
}

// Reads a place without a tile as transparent black, so tests can look outside the painted area
// without checking for null.
const uint8_t* pixel(const Layer& layer, int x, int y) {
    static const uint8_t kNone[4] = {0, 0, 0, 0};
    const uint8_t* p = layer.getPixel(x, y);
    return p ? p : kNone;
}

// Every tile's bytes by key, for comparing two renders.
std::map<int, std::vector<uint8_t>> snapshot(const Layer& layer) {
    // The map is ordered by key, so two snapshots compare equal whatever order the layer holds its
    // tiles in. The bytes are copies and outlive later painting. A tile present in one layer but
    // not in the other counts as a difference even if it is blank; the tiles' empty flags are not
    // part of it.
    std::map<int, std::vector<uint8_t>> out;
    for (const auto& [key, tile] : layer.tiles())
        out[key] = std::vector<uint8_t>(tile->pixels, tile->pixels + Tile::kSize * Tile::kSize * 4);
    return out;
}

// The dithered 8-bit alpha of 16-bit coverage v is v >> 8 or one more.
void expectDithered(uint8_t alpha, uint32_t v) {
    // For v = 0x1280 the accepted values are 18 and 19. From 65280 up the low value is already
    // 255, and the cap keeps it there.
    const uint32_t low = v >> 8;
    EXPECT_TRUE(alpha == low || alpha == std::min(low + 1, 255u)) << "alpha " << int(alpha) << " for v " << v;
}

// Coverage of a hard dab at full flow before dithering: 65535 x 65279 >> 16.
constexpr uint32_t kHardFullFlow = (65535u * 65279u) >> 16;

} // namespace

// Two ways to have nothing to draw: a usable brush without points, and a point with a brush of no
// size. Neither may report a key or create a tile.
TEST(BrushRenderingTest, NoPointsOrZeroRadiusChangesNothing) {
    std::unordered_set<int> keys;
    Stroke empty;
    auto layer = render(hardBrush(5.0f), empty, &keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(layer->tileCount(), 0u);

    // The set is passed on without clearing, since the first call is expected to have left it
    // empty.
    layer = render(hardBrush(0.0f), dabAt(10, 10), &keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(layer->tileCount(), 0u);
}

TEST(BrushRenderingTest, HardDabCoversTheDiscAroundTheCentreWithThePaintColour) {
    std::unordered_set<int> keys;
    auto layer = render(hardBrush(3.0f), dabAt(10.0f, 10.0f), &keys);
    // The dab reaches from 7 to 13 on both axes, well inside the first tile, so a second key would
    // mean its rectangle is too large.
    EXPECT_EQ(keys, (std::unordered_set<int>{Tile::key(0, 0)}));
    ASSERT_EQ(layer->tileCount(), 1u);
    EXPECT_FALSE(layer->getTile(0, 0)->empty);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint8_t* p = pixel(*layer, x, y);
            // Distances run from the pixel's corner: inside when dx^2 + dy^2 <= R^2.
            const int dx = 10 - x;
            const int dy = 10 - y;
            // The edge is included: (13, 10) gives 9 and is painted, while (12, 13) gives 4 + 9 =
            // 13 and is not.
            if (dx * dx + dy * dy <= 9) {
                EXPECT_EQ(p[0], 255);
                // Colour channels are cut and not rounded: 0.5 x 255 = 127.5 gives 127, and 0.25 x
                // 255 = 63.75 gives 63. They are not dithered, so they are compared exactly.
                EXPECT_EQ(p[1], 127);
                EXPECT_EQ(p[2], 63);
                expectDithered(p[3], kHardFullFlow);
            } else {
                EXPECT_EQ(p[3], 0);
                // The colour is checked as well as the alpha, because a pixel outside the disc
                // must not be touched at all.
                EXPECT_EQ(p[0], 0);
            }
        }
    }
}

TEST(BrushRenderingTest, SoftDabFallsLinearlyInSquaredDistance) {
    auto preset = hardBrush(6.0f);
    preset->setFallOff(1.0f);
    auto layer = render(preset, dabAt(20.0f, 20.0f));
    // The squared radius, the value of w at the edge of the dab.
    const float O = 36.0f;
    for (int y = 13; y <= 27; ++y) {
        for (int x = 13; x <= 27; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const float w = float((20 - x) * (20 - x) + (20 - y) * (20 - y));
            const uint8_t alpha = pixel(*layer, x, y)[3];
            if (w > O) {
                EXPECT_EQ(alpha, 0);
                continue;
            }
            // 65535 at the centre down to 256 at the edge, then scaled by the flow.
            const double c = 65535.0 - 65279.0 * (w / O);
            const double v = c * 65279.0 / 65536.0;
            // For the pixel three to the side of the centre, w = 9, c = 49215 and v = 49022, so v
            // / 256 = 191.5 and the alpha may be 191 or 192. A tolerance of one covers both
            // outcomes of the dithering.
            EXPECT_NEAR(double(alpha), v / 256.0, 1.0);
        }
    }
    expectDithered(pixel(*layer, 20, 20)[3], kHardFullFlow);
    // The edge pixel is still inside the dab, but its coverage of 256 becomes 254 after the flow,
    // so its alpha is 0 or 1.
    expectDithered(pixel(*layer, 26, 20)[3], (256u * 65279u) >> 16);
}

// New coverage c goes over existing alpha as c plus the old alpha times what c leaves open. Half
// over half therefore gives three quarters, and repeated dabs approach opaque without passing it.
TEST(BrushRenderingTest, HalfFlowOverHalfAlphaGivesThreeQuarters) {
    auto preset = hardBrush(2.0f);
    preset->setFlow(0.5f);
    auto layer = std::make_shared<Layer>("target");
    // The tile is made before the pixel is fetched, as the pointer is written to without a null
    // check.
    layer->getTileCreateIfNull(0, 0);
    uint8_t* p = layer->getPixel(10, 10, false, false);
    p[3] = 128;
    render(preset, dabAt(10.0f, 10.0f), nullptr, layer);
    // c = 65535 x 32639 >> 16 = 32638; v = c + ((65535 - c) x 128 x 256 >> 16).
    const uint32_t c = (65535u * 32639u) >> 16;
    ASSERT_EQ(c, 32638u);
    // With c = 32638 the part left open is 32897, half of which adds 16448. The sum 49086 gives an
    // alpha of 191 or 192.
    expectDithered(pixel(*layer, 10, 10)[3], c + (((65535u - c) * 128u * 256u) >> 16));
    EXPECT_NEAR(pixel(*layer, 10, 10)[3], 0.75 * 255.0, 1.5);
    // Next to it the same dab over nothing gives half.
    expectDithered(pixel(*layer, 11, 10)[3], c);

    // A second identical dab accumulates the same way on what the first left.
    const uint8_t first = pixel(*layer, 11, 10)[3];
    // The alpha left by the first dab was read out before this call, because the second dab
    // changes the same layer in place. The dithered byte, not the finer value before it, is what
    // the next dab builds on.
    render(preset, dabAt(10.0f, 10.0f), nullptr, layer);
    expectDithered(pixel(*layer, 11, 10)[3], c + (((65535u - c) * first * 256u) >> 16));
}

// The paint is white, so a zero in the colour channels can only come from the eraser flag. The
// alpha grows just as it does for a painting dab.
TEST(BrushRenderingTest, EraserWritesBlackWhateverThePaint) {
    Stroke stroke = dabAt(10.0f, 10.0f);
    stroke.eraser = true;
    stroke.paint = Color3::white();
    auto layer = render(hardBrush(2.0f), stroke);
    const uint8_t* p = pixel(*layer, 10, 10);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    expectDithered(p[3], kHardFullFlow);
}

// The lock's alpha, brought to 16 bits, is an upper limit for the result. On the left half it is 0
// and blocks the dab; on the right half it is 100.
TEST(BrushRenderingTest, LockAlphaLimitsAndBlocksPixels) {
    auto lock = std::make_shared<Layer>("lock");
    lock->getTileCreateIfNull(0, 0);
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 20; ++y)
            lock->getPixel(x, y, false, false)[3] = x < 10 ? 0 : 100;
    }
    Stroke stroke = dabAt(10.0f, 10.0f);
    stroke.lock = lock;
    // A second dab over a tile the lock layer does not have.
    stroke.points.push_back(Vector2(200.0f, 10.0f));
    std::unordered_set<int> keys;
    auto layer = render(hardBrush(4.0f), stroke, &keys);
    for (int y = 6; y <= 14; ++y) {
        for (int x = 6; x <= 14; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint8_t alpha = pixel(*layer, x, y)[3];
            const int dx = 10 - x;
            const int dy = 10 - y;
            if (x < 10 || dx * dx + dy * dy > 16) {
                EXPECT_EQ(alpha, 0);
            } else {
                // The dab brings 65278, but the lock stops it at 100 x 256 = 25600, which gives an
                // alpha of 100 or 101.
                expectDithered(alpha, 100u * 256u);
            }
        }
    }
    // Under a missing lock tile no pixel is painted, yet the target tile is created, its key is
    // reported and its empty flag is cleared. Keys and flags thus tell where a dab's rectangle
    // went, not where alpha changed.
    ASSERT_TRUE(keys.count(Tile::key(1, 0)));
    auto unlocked = layer->getTile(1, 0);
    ASSERT_TRUE(unlocked);
    EXPECT_FALSE(unlocked->empty);
    EXPECT_EQ(pixel(*layer, 200, 10)[3], 0);
}

// The match is exact per byte: column 10 differs from the lock colour by a single step of blue and
// stays unpainted, while the columns next to it take the full dab.
TEST(BrushRenderingTest, LockColourAllowsOnlyThatColour) {
    auto lock = std::make_shared<Layer>("lock");
    lock->getTileCreateIfNull(0, 0);
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 20; ++y) {
            uint8_t* p = lock->getPixel(x, y, false, false);
            p[0] = 255;
            p[1] = 0;
            p[2] = x == 10 ? 1 : 0;
            p[3] = 255;
        }
    }
    Stroke stroke = dabAt(10.0f, 10.0f);
    stroke.lock = lock;
    stroke.lockColor = Color3(1.0f, 0.0f, 0.0f);
    auto layer = render(hardBrush(2.0f), stroke);
    EXPECT_EQ(pixel(*layer, 10, 10)[3], 0);
    // The colour cap 65280 lies above what the dab brings.
    expectDithered(pixel(*layer, 9, 10)[3], kHardFullFlow);
    expectDithered(pixel(*layer, 11, 10)[3], kHardFullFlow);
}

// The dab is centred on the corner where four tiles meet, so the paper has to run on across tile
// borders and into negative coordinates without a jump.
TEST(BrushRenderingTest, PaperIsAnchoredToTheCanvasOrigin) {
    auto preset = hardBrush(3.0f);
    // Even columns of the canvas 0, odd columns 255.
    preset->setPatternTexture("paper", greyImage(2, 1, {0, 255}));
    auto layer = render(preset, dabAt(0.0f, 0.0f));
    // Paper byte t at opacity 1: b = 256 + (t x 65279 x 256 >> 16); multiply.
    const uint32_t dark = (((65535u * 256u) >> 16) * 65279u) >> 16;
    const uint32_t light = (((65535u * (256u + ((255u * 65279u * 256u) >> 16))) >> 16) * 65279u) >> 16;
    for (int x = -3; x <= 3; ++x) {
        SCOPED_TRACE(x);
        // For negative odd columns x % 2 is -1, which is also unequal to 0, so the test picks the
        // light value on both sides of the origin.
        expectDithered(pixel(*layer, x, 0)[3], (x % 2 == 0) ? dark : light);
    }
}

TEST(BrushRenderingTest, PaperModesSelectTheirCombine) {
    // Indexed by the mode number. The last two entries repeat the first, because modes 8 and 9 are
    // expected to combine just as mode 0 does.
    const BlendModes::Function expected[] = {
        BlendModes::multiple16,   BlendModes::subtract,    BlendModes::darken,       BlendModes::overlay16,
        BlendModes::colordodge16, BlendModes::colorburn16, BlendModes::linearburn16, BlendModes::hardMix16,
        BlendModes::multiple16,   BlendModes::multiple16,
    };
    // A soft dab, so the combine meets many coverages; paper 128 at opacity 0.75.
    const uint32_t opacity16 = uint32_t(0.75f * 65279.0f);
    // Opacity mixes the paper with white. Here opacity16 is 48959, so 16576 comes from white and
    // 24479 from the paper, and b is 41055, about five eighths of the range.
    const uint32_t b = 65535u - opacity16 + ((128u * opacity16 * 256u) >> 16);
    // Filled in the first round of the loop and read in the last two, so mode 0 has to run before
    // modes 8 and 9.
    std::map<int, std::vector<uint8_t>> modeZero;
    for (int mode = 0; mode < 10; ++mode) {
        SCOPED_TRACE(mode);
        auto preset = hardBrush(5.0f);
        preset->setFallOff(1.0f);
        preset->setPatternTexture("paper", greyImage(1, 1, {128}));
        preset->setPatternTextureOpacity(0.75f);
        preset->setPatternTextureMode(BrushPatternBlendMode(mode));
        auto layer = render(preset, dabAt(8.0f, 8.0f));
        // The paper is combined with the dab's coverage first, and the flow scales the outcome. At
        // the centre the soft dab still has its full 65535, so a single value can be worked out by
        // hand.
        const uint32_t centre = (expected[mode](65535u, b) * 65279u) >> 16;
        expectDithered(pixel(*layer, 8, 8)[3], centre);
        if (mode == 0)
            modeZero = snapshot(*layer);
        if (mode >= 8) {
            // The whole layer is compared here, so the modes must agree at the soft dab's lower
            // coverages too and not just at its centre.
            EXPECT_EQ(snapshot(*layer), modeZero);
        }
    }
}

TEST(BrushRenderingTest, ProceduralEllipseFollowsShapeAndRotation) {
    auto preset = hardBrush(6.0f);
    // With R = 6 the short half-axis is 3, so (20, 17) is the last pixel painted upwards and (20,
    // 16) lies outside.
    preset->setShape(0.5f);
    // Rotation 0: semi-axis R along x, S x R along y.
    auto layer = render(preset, dabAt(20.0f, 20.0f));
    EXPECT_GT(pixel(*layer, 14, 20)[3], 0);
    EXPECT_GT(pixel(*layer, 26, 20)[3], 0);
    EXPECT_EQ(pixel(*layer, 13, 20)[3], 0);
    EXPECT_GT(pixel(*layer, 20, 17)[3], 0);
    EXPECT_EQ(pixel(*layer, 20, 16)[3], 0);
    // A quarter turn lays the long axis along y.
    preset->setRotation(1.5707964f);
    layer = render(preset, dabAt(20.0f, 20.0f));
    EXPECT_GT(pixel(*layer, 20, 14)[3], 0);
    EXPECT_GT(pixel(*layer, 20, 26)[3], 0);
    // Four pixels from the centre along x was inside before the turn and is now beyond the short
    // half-axis of 3.
    EXPECT_EQ(pixel(*layer, 16, 20)[3], 0);
}

// Each source of rotation is checked by painting the same stroke with a plain fixed angle and
// demanding equal bytes. The narrow shape of 0.3 is what makes the angle show; a round dab would
// look the same at any angle.
TEST(BrushRenderingTest, RotationDynamicsTurnLikeTheEquivalentFixedRotation) {
    struct Case {
        const char* name;
        BrushDynamicsMode mode;
        Vector2 pressDirection;
        std::vector<Vector2> tilts;
        // The fixed angle in radians that should give the same picture. For a tilt along x the
        // tilt's angle is 0, leaving the quarter turn; along y it is a quarter turn itself, and
        // the two cancel to 0.
        float equivalent;
    };
    // Initial direction: atan2f(x, y) of the press direction, applied whatever
    // its sign; direction: atan2f(1, 0) for a stroke along +x; tilt: minus the
    // tilt's angle plus a quarter turn.
    const Case cases[] = {
        {"initial direction, negative angle", BrushDynamicsInitialDirection, Vector2(-1, 0), {}, -1.5707964f},
        {"initial direction, positive angle", BrushDynamicsInitialDirection, Vector2(1, 0), {}, 1.5707964f},
        {"direction", BrushDynamicsDirection, Vector2(), {}, 1.5707964f},
        {"tilt along x", BrushDynamicsTilt, Vector2(), {Vector2(2, 0), Vector2(2, 0)}, 1.5707964f},
        {"tilt along y", BrushDynamicsTilt, Vector2(), {Vector2(0, 3), Vector2(0, 3)}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto turned = hardBrush(6.0f);
        turned->setShape(0.3f);
        turned->setRotationDynamics(c.mode);
        Stroke stroke;
        stroke.points = {Vector2(20, 20), Vector2(50, 20)};
        // The previous point lies to the left on the same row, so the first dab moves along +x
        // just as the second does, and a single fixed angle can stand for both.
        stroke.previous = Vector2(0, 20);
        stroke.pressDirection = c.pressDirection;
        stroke.tilts = c.tilts;
        const auto dynamic = snapshot(*render(turned, stroke));

        auto fixed = hardBrush(6.0f);
        fixed->setShape(0.3f);
        fixed->setRotation(c.equivalent);
        EXPECT_EQ(dynamic, snapshot(*render(fixed, stroke)));
        // The counter-check: a quarter turn further the bytes have to differ, otherwise the
        // equality above would also hold for a brush that ignores its angle.
        fixed->setRotation(c.equivalent + 1.5707964f);
        EXPECT_NE(dynamic, snapshot(*render(fixed, stroke)));
    }
}

TEST(BrushRenderingTest, PressureScalesRadiusAndFlow) {
    Stroke stroke = dabAt(20.0f, 20.0f);
    stroke.pressures = {0.5f};
    auto byPressure = hardBrush(8.0f);
    byPressure->setRadiusDynamics(BrushDynamicsPressure);
    // A pressure of 0.5 on radius 8 must give the very bytes of radius 4, so pressure works on the
    // radius itself and leaves the flow alone.
    EXPECT_EQ(snapshot(*render(byPressure, stroke)), snapshot(*render(hardBrush(4.0f), stroke)));

    auto flowPressure = hardBrush(4.0f);
    flowPressure->setFlowDynamics(BrushDynamicsPressure);
    auto layer = render(flowPressure, stroke);
    // Pressure becomes 32639 and is multiplied in after the flow: 65278 x 32639 >> 16 = 32510, an
    // alpha of 126 or 127.
    const uint32_t p16 = uint32_t(0.5f * 65279.0f);
    expectDithered(pixel(*layer, 20, 20)[3], (kHardFullFlow * p16) >> 16);

    // A pressures list of the wrong length is ignored.
    stroke.pressures = {0.5f, 0.5f};
    EXPECT_EQ(snapshot(*render(byPressure, stroke)), snapshot(*render(hardBrush(8.0f), stroke)));
}

// A fall-off of 1 would leave the edge with an alpha of at most 1, and full flow jitter could
// weaken the whole dab further. The minimum must lift both back to nearly opaque.
TEST(BrushRenderingTest, MinimumFlowHoldsUpTheJitteredEdge) {
    auto preset = hardBrush(6.0f);
    preset->setFallOff(1.0f);
    preset->setFlowJitter(1.0f);
    preset->setFlowMin(1.0f);
    auto layer = render(preset, dabAt(20.0f, 20.0f));
    // minimum flow16 = 65279 x 65279 >> 16 = 65022: every covered pixel reaches it.
    const uint32_t minimum = (65279u * 65279u) >> 16;
    for (int x = 14; x <= 26; ++x) {
        SCOPED_TRACE(x);
        // The comparison uses the lower of the two dithered values, here 253, and sets no upper
        // limit because the centre may come out higher.
        EXPECT_GE(pixel(*layer, x, 20)[3], minimum >> 8);
    }
    // The minimum applies to pixels the dab covers; one step outside the radius the layer stays
    // clear.
    EXPECT_EQ(pixel(*layer, 13, 20)[3], 0);
}

TEST(BrushRenderingTest, SmallTipIsABlockOfTheMeanGrey) {
    auto preset = hardBrush(1.5f);
    // The tip is uniform, so its mean is exactly 200, and it is twice as high as wide, which sets
    // the proportion of the block.
    preset->setSampleTexture("tip", greyImage(16, 32, std::vector<uint8_t>(16 * 32, 200)));
    // Position jitter needs a direction, which a single point at its previous
    // position does not have.
    preset->setPositionXJitter(1.0f);
    std::unordered_set<int> keys;
    auto layer = render(preset, dabAt(10.5f, 10.5f), &keys);
    // W = ceiling(0.5 x 4) = 2, H = 5, at x = cx - 1, y = cy - 2.
    for (int y = 5; y <= 15; ++y) {
        for (int x = 5; x <= 15; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // With the centre cut to (10, 10), the 2 x 5 block starts at (9, 8) and ends at (10,
            // 12). Inside it the value is 200 x 256 scaled by the flow, 50999, an alpha of 199 or
            // 200.
            const bool inside = x >= 9 && x <= 10 && y >= 8 && y <= 12;
            if (inside)
                expectDithered(pixel(*layer, x, y)[3], (200u * 256u * 65279u) >> 16);
            else
                EXPECT_EQ(pixel(*layer, x, y)[3], 0);
        }
    }
}

TEST(BrushRenderingTest, ResampledTipFillsItsRectangle) {
    auto preset = hardBrush(7.5f);
    preset->setSampleTexture("tip", greyImage(8, 8, std::vector<uint8_t>(64, 255)));
    // D = 16: the 8 x 8 tip doubles to 16 x 16, placed at cx - 8.
    auto layer = render(preset, dabAt(20.0f, 20.0f));
    for (int x = 10; x <= 30; ++x) {
        SCOPED_TRACE(x);
        // Sixteen columns starting at 20 - 8 = 12 end at 27. They must be equally strong up to
        // both ends, so the enlarged tip may not fade at its border.
        if (x >= 12 && x <= 27)
            expectDithered(pixel(*layer, x, 20)[3], (255u * 256u * 65279u) >> 16);
        else
            EXPECT_EQ(pixel(*layer, x, 20)[3], 0);
    }

    // A 16 x 8 tip turned a quarter stands 8 wide and 16 high.
    preset->setSampleTexture("tip", greyImage(16, 8, std::vector<uint8_t>(128, 255)));
    preset->setRotation(1.5707964f);
    layer = render(preset, dabAt(40.0f, 40.0f));
    // The limits start reversed, so the first pixel found sets all four of them.
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (int y = 20; y < 60; ++y) {
        for (int x = 20; x < 60; ++x) {
            // Turning the tip can soften its border pixels. Counting from 250 up measures the
            // solid part, and one pixel of play in each size covers the rest.
            if (pixel(*layer, x, y)[3] >= 250) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    EXPECT_NEAR(maxX - minX + 1, 8, 1);
    EXPECT_NEAR(maxY - minY + 1, 16, 1);
}

// Both strokes use the same seed, so the jittered brush does draw its offsets; without a direction
// to apply them to, the dab must stay where the plain one lies.
TEST(BrushRenderingTest, PositionJitterNeedsADirection) {
    auto still = hardBrush(3.0f);
    auto jittered = hardBrush(3.0f);
    jittered->setPositionXJitter(1.0f);
    jittered->setPositionYJitter(1.0f);
    Stroke stroke = dabAt(30.0f, 30.0f);
    EXPECT_EQ(snapshot(*render(jittered, stroke)), snapshot(*render(still, stroke)));
    // From a different previous point the dab moves.
    stroke.previous = Vector2(20.0f, 25.0f);
    // Moving the previous point gives the stroke a direction. The plain brush ignores that, so a
    // difference comes from the jitter.
    EXPECT_NE(snapshot(*render(jittered, stroke)), snapshot(*render(still, stroke)));
}

// Pins how the tile range is worked out: the end of the rectangle is 128, one past its last column
// 127, and the tile holding that end counts as touched.
TEST(BrushRenderingTest, DabEndingOnATileBoundaryReportsTheNextTile) {
    std::unordered_set<int> keys;
    // cx = 124, c = 3: x = 121, width 7, so x + width = 128.
    auto layer = render(hardBrush(3.0f), dabAt(124.5f, 10.0f), &keys);
    EXPECT_EQ(keys, (std::unordered_set<int>{Tile::key(0, 0), Tile::key(1, 0)}));
    auto next = layer->getTile(1, 0);
    ASSERT_TRUE(next);
    // The neighbour is created and no longer marked empty although all its bytes are zero, so a
    // cleared flag does not promise visible content.
    EXPECT_FALSE(next->empty);
    for (int i = 0; i < Tile::kSize * Tile::kSize * 4; ++i)
        ASSERT_EQ(next->pixels[i], 0);
    EXPECT_GT(pixel(*layer, 127, 10)[3], 0);
}

// The second point lies at 2^31, one more than a 32-bit int can hold. The stroke has to stop there
// instead of carrying on with a wrapped rectangle, and what was painted before it stays.
TEST(BrushRenderingTest, RectanglePastTheIntegerRangeEndsTheStroke) {
    Stroke stroke;
    stroke.points = {Vector2(10, 10), Vector2(2147483648.0f, 10), Vector2(300, 10)};
    stroke.previous = Vector2(10, 10);
    std::unordered_set<int> keys;
    auto layer = render(hardBrush(100.0f), stroke, &keys);
    EXPECT_GT(pixel(*layer, 10, 10)[3], 0);
    // The far dab's keys are reported, the dab after it is never drawn.
    EXPECT_GT(keys.size(), size_t(4));
    // A dab of radius 100 at x = 300 would reach 400 and so enter this tile, which starts at 384.
    EXPECT_FALSE(layer->getTile(3, 0));
    EXPECT_EQ(pixel(*layer, 300, 10)[3], 0);
}

// Rounding up depends on the low byte of v and on the table entry: low x mult + add must reach
// 32768. The bounds on both tables keep the sum at or below 108970, far from overflowing.
TEST(BrushRenderingTest, DitherRoundsUpByTheTable) {
    const uint32_t* mult = BrushRendering::ditherLookupMult();
    const uint32_t* add = BrushRendering::ditherLookupAdd();
    for (int i = 0; i < BrushRendering::kDitherTableSize; ++i) {
        ASSERT_LE(mult[i], 256u);
        ASSERT_LE(add[i], (10u * 256u * 256u) / 15u);
        // These are the ends of the range, a low byte of 255 under a high byte of 0, a middle
        // value, and one just short of the next step. For 65535 rounding up would give 256, which
        // the cap turns into 255.
        for (uint32_t v : {0u, 255u, 0x1280u, 0x12ffu, 65535u}) {
            const bool up = (v & 255u) * mult[i] + add[i] >= 32768u;
            EXPECT_EQ(BrushRendering::ditherAlpha(v, i), std::min((v >> 8) + (up ? 1u : 0u), 255u));
        }
    }
}

TEST(BrushRenderingTest, DitherRoundsUpExactlyWhereTheTablesSayForEveryLowByte) {
    const uint32_t* mult = BrushRendering::ditherLookupMult();
    const uint32_t* add = BrushRendering::ditherLookupAdd();
    for (int i = 0; i < BrushRendering::kDitherTableSize; ++i) {
        for (uint32_t low = 0; low < 256; ++low) {
            // The high byte is held at 66, so the result is 66 or 67 and the cap at 255 never
            // comes into it. All 256 low bytes are tried against each entry.
            const uint32_t v = 0x4200u | low;
            const bool up = low * mult[i] + add[i] >= 32768u;
            ASSERT_EQ(BrushRendering::ditherAlpha(v, i), (v >> 8) + (up ? 1u : 0u)) << "entry " << i << ", low " << low;
        }
    }
}

// Jitter is turned on for all the settings that have it, so random numbers drawn in an order that
// depends on the threads would show up as different bytes.
TEST(BrushRenderingTest, SeededStrokesRepeatAndDoNotDependOnScheduling) {
    // A textured, jittered stroke over many tiles.
    auto preset = std::make_shared<BrushPreset>("jitter");
    preset->setRadius(40.0f);
    preset->setRadiusJitter(0.5f);
    preset->setShapeJitter(0.5f);
    preset->setRotationJitter(1.0f);
    preset->setFlowJitter(0.5f);
    preset->setFallOffJitter(0.5f);
    preset->setPositionXJitter(0.5f);
    preset->setPositionYJitter(0.5f);
    std::vector<uint8_t> tip(32 * 24);
    // Since 251 is prime and 37 is not a multiple of it, the values take 251 steps to repeat, so a
    // misplaced sample is unlikely to go unnoticed.
    for (size_t i = 0; i < tip.size(); ++i)
        tip[i] = uint8_t((i * 37) % 251);
    preset->setSampleTexture("tip", greyImage(32, 24, tip));
    preset->setPatternTexture("paper", greyImage(3, 2, {0, 90, 180, 255, 30, 120}));
    Stroke stroke;
    for (int i = 0; i < 60; ++i) {
        stroke.points.push_back(Vector2(10.0f + 6.0f * i, 150.0f + 60.0f * std::sin(i * 0.2f)));
        stroke.pressures.push_back(float(i) / 60.0f);
    }
    stroke.previous = Vector2(0, 150);

    const auto parallel = snapshot(*render(preset, stroke));
    EXPECT_EQ(snapshot(*render(preset, stroke)), parallel);
    {
        // Limits the library to one thread as long as this object lives; leaving the braces lifts
        // the limit again.
        tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
        EXPECT_EQ(snapshot(*render(preset, stroke)), parallel);
    }
    // The counter-check for the equalities above: another seed must change the picture, which
    // shows that the jitter was really at work.
    stroke.seed = 7;
    EXPECT_NE(snapshot(*render(preset, stroke)), parallel);
}

namespace {

// FNV-1a over the sorted tile keys, each tile's empty flag and its bytes.
uint64_t layerChecksum(const Layer& layer, const std::unordered_set<int>& keys) {
    // Unsigned multiplication wraps around at 64 bits, which this hash counts on. Keys go in as
    // they lie in memory, so the checksum also depends on the byte order of the machine.
    uint64_t hash = 1469598103934665603ull;
    auto feed = [&hash](const uint8_t* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    };
    // An unordered set may list its keys in any order, so they are sorted to give equal sets equal
    // checksums.
    std::vector<int> sortedKeys(keys.begin(), keys.end());
    std::sort(sortedKeys.begin(), sortedKeys.end());
    for (int key : sortedKeys)
        feed(reinterpret_cast<const uint8_t*>(&key), sizeof key);
    // Reported keys and existing tiles are fed separately, so a stroke that paints the right bytes
    // but reports the wrong keys still changes the checksum.
    for (const auto& [key, bytes] : snapshot(layer)) {
        feed(reinterpret_cast<const uint8_t*>(&key), sizeof key);
        const uint8_t empty = layer.getTile(Tile::keyX(key), Tile::keyY(key))->empty ? 1 : 0;
        feed(&empty, 1);
        feed(bytes.data(), bytes.size());
    }
    return hash;
}

// A wavy stroke of n points from (x, y), step pixels apart, with a pressure ramp.
Stroke wavyStroke(float x, float y, int n, float step) {
    Stroke stroke;
    for (int i = 0; i < n; ++i) {
        stroke.points.push_back(Vector2(x + step * float(i), y + 40.0f * std::sin(float(i) * 0.37f)));
        // The pressure climbs from 0.2 to 1.0 over 17 points and then starts again: point 0 has
        // 0.2, point 8 has 0.6, point 16 has 1.0 and point 17 is back at 0.2.
        stroke.pressures.push_back(0.2f + 0.8f * float(i % 17) / 16.0f);
    }
    // One step to the left of the start, so the first dab already has a direction and position
    // jitter acts on it.
    stroke.previous = Vector2(x - step, y);
    return stroke;
}

// Neighbouring pixels differ strongly and the values wrap at 256: (5, 2) gives 145 + 106 + 10 =
// 261, stored as 5. The product term keeps rows from being shifted copies of each other, and the
// zero at (0, 0) leaves a hole in the tip.
std::shared_ptr<SimpleImage> patternedTip(int width, int height) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            bytes[size_t(y) * size_t(width) + size_t(x)] = uint8_t((x * 29 + y * 53 + x * y) % 256);
    }
    return greyImage(width, height, bytes);
}

// A soft blob centred at (cx, cy) of radius r, falling with the squared
// distance of each pixel centre; transparent beyond, so the tip is clear
// wherever the blob does not reach.
std::shared_ptr<SimpleImage> blobTip(int width, int height, float cx, float cy, float r) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = float(x) + 0.5f - cx;
            const float dy = float(y) + 0.5f - cy;
            const float cover = 1.0f - (dx * dx + dy * dy) / (r * r);
            // Beyond the radius cover is negative and is set to 0 before the conversion, as a
            // negative float does not convert to a byte in a defined way. The added 0.5 rounds to
            // the nearest value.
            bytes[size_t(y) * size_t(width) + size_t(x)] = uint8_t(cover > 0.0f ? 255.0f * cover + 0.5f : 0.0f);
        }
    }
    return greyImage(width, height, bytes);
}

// Opaque out to the fraction core of the squared radius r around (cx, cy),
// then falling linearly in the squared distance to clear at r.
std::shared_ptr<SimpleImage> plateauTip(int width, int height, float cx, float cy, float r, float core) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = float(x) + 0.5f - cx;
            const float dy = float(y) + 0.5f - cy;
            const float u = (dx * dx + dy * dy) / (r * r);
            // The core is measured in squared distance, so 0.5 means opaque out to about 0.71 r.
            // With core 0.5, a pixel at u = 0.75 gets 1 - 0.25 / 0.5 = 0.5, stored as 128.
            const float cover = u < core ? 1.0f : (u < 1.0f ? 1.0f - (u - core) / (1.0f - core) : 0.0f);
            bytes[size_t(y) * size_t(width) + size_t(x)] = uint8_t(255.0f * cover + 0.5f);
        }
    }
    return greyImage(width, height, bytes);
}

} // namespace

// The exact bytes of strokes that together reach every path of the renderer:
// resampled tips at many angles and scales, small tips, procedural ellipses
// of every hardness, paper, locks, the eraser and dabs over many tiles, some
// overlapping. Any change to how dabs are computed or scheduled that alters a
// single byte shows here.
TEST(BrushRenderingTest, VariedStrokesKeepTheirExactBytes) {
    // make receives a fresh preset and a fresh stroke and sets up both. The checksum belongs to
    // the layer and keys after the stroke has been rendered twice.
    struct Case {
        const char* name;
        std::function<void(BrushPreset&, Stroke&)> make;
        uint64_t checksum;
    };
    const Case cases[] = {
        {"rotated, squeezed tip with jitter over many tiles",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(40.0f);
             b.setShape(0.6f);
             b.setRotation(0.7f);
             b.setRotationJitter(0.8f);
             b.setFlow(0.8f);
             b.setFlowDynamics(BrushDynamicsPressure);
             b.setSampleTexture("tip", patternedTip(48, 31));
             s = wavyStroke(60.0f, 130.0f, 70, 7.0f);
         },
         15445429077056111913ull},
        {"large tip, direction rotation, position jitter, pressure radius",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(150.0f);
             b.setRadiusDynamics(BrushDynamicsPressure);
             b.setRadiusMin(0.3f);
             b.setRotationDynamics(BrushDynamicsDirection);
             b.setPositionXJitter(0.3f);
             b.setPositionYJitter(0.2f);
             b.setFlow(0.4f);
             b.setSampleTexture("tip", patternedTip(20, 64));
             s = wavyStroke(-200.0f, -90.0f, 25, 23.0f);
         },
         2389105028242218671ull},
        {"soft ellipse, hardness 0.8, negative coordinates",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(33.0f);
             b.setShape(0.45f);
             b.setRotation(-1.1f);
             b.setFallOff(0.2f);
             b.setFlow(0.7f);
             b.setShapeJitter(0.3f);
             b.setFallOffJitter(0.1f);
             s = wavyStroke(-300.0f, 5.0f, 60, 9.0f);
         },
         9865152284418709624ull},
        {"round procedural dabs with flow jitter and paper",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(21.0f);
             b.setFallOff(0.9f);
             b.setFlowJitter(0.6f);
             b.setFlowMin(0.3f);
             b.setPatternTexture("paper", patternedTip(13, 7));
             b.setPatternTextureOpacity(0.6f);
             b.setPatternTextureMode(BrushPatternBlendMode(3));
             s = wavyStroke(100.0f, 250.0f, 50, 5.0f);
         },
         14323377239758017203ull},
        {"tip under an alpha lock, eraser",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(28.0f);
             b.setRotationJitter(1.0f);
             b.setSampleTexture("tip", patternedTip(32, 32));
             b.setPatternTexture("paper", patternedTip(5, 9));
             b.setPatternTextureMode(BrushPatternBlendMode(4));
             s = wavyStroke(20.0f, 120.0f, 45, 6.0f);
             // wavyStroke hands back a complete new Stroke, so the eraser flag and the lock have
             // to be set after that assignment or they would be lost.
             s.eraser = true;
             s.lock = std::make_shared<Layer>("lock");
             for (int y = 0; y < 256; ++y) {
                 // Only every third column gets any alpha. The columns between stay at 0 and block
                 // the stroke, while the limits in the open ones range from 0 to 199.
                 for (int x = 0; x < 384; x += 3)
                     s.lock->getPixel(x, y, true, false)[3] = uint8_t((x + y) % 200);
             }
         },
         3256930167075671701ull},
        {"small tips and a colour lock",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(2.5f);
             b.setRadiusJitter(0.9f);
             b.setRadiusDynamics(BrushDynamicsPressure);
             b.setSampleTexture("tip", patternedTip(9, 40));
             s = wavyStroke(110.0f, 60.0f, 80, 1.5f);
             s.lock = std::make_shared<Layer>("lock");
             s.lockColor = Color3(0.0f, 1.0f, 0.0f);
             for (int y = 0; y < 200; ++y) {
                 for (int x = 100; x < 260; ++x) {
                     uint8_t* p = s.lock->getPixel(x, y, true, false);
                     // Cells of 4 x 3 pixels alternate between the lock colour's green of 255 and
                     // a near miss of 254, so even a tiny dab can straddle open and blocked
                     // pixels.
                     p[1] = (x / 4 + y / 3) % 2 == 0 ? 255 : 254;
                     p[3] = 255;
                 }
             }
         },
         12931079777472722658ull},
        {"round soft tip reaching its edges, turned every way, squeezed",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(30.0f);
             b.setShape(0.7f);
             b.setRotationJitter(1.0f);
             b.setFlowDynamics(BrushDynamicsPressure);
             // The radius of 33 is slightly more than half the tip, so the blob still has some
             // grey at the middle of each side, about 23 of 255, and is clear in the corners.
             b.setSampleTexture("tip", blobTip(64, 64, 32.0f, 32.0f, 33.0f));
             s = wavyStroke(40.0f, 100.0f, 80, 6.0f);
         },
         10769080141783828492ull},
        {"off-centre blob in a clear wide tip, shrunk to a few pixels",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(6.0f);
             b.setRadiusDynamics(BrushDynamicsPressure);
             b.setRotationJitter(1.0f);
             // The blob sits far from the middle of a mostly clear tip, so cutting away the clear
             // part must not shift it as it turns and shrinks.
             b.setSampleTexture("tip", blobTip(100, 60, 70.0f, 20.0f, 12.0f));
             s = wavyStroke(30.0f, 60.0f, 600, 0.7f);
         },
         10267364787706852147ull},
        {"off-centre blob grown large across tiles at negative coordinates",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(90.0f);
             b.setRotation(0.3f);
             b.setRotationJitter(0.1f);
             b.setFlow(0.9f);
             b.setFlowDynamics(BrushDynamicsPressure);
             // The blob is again off the centre, now enlarged from 24 pixels to a dab many times
             // that size, which spreads one tip pixel over several layer pixels.
             b.setSampleTexture("tip", blobTip(24, 24, 9.0f, 14.0f, 8.0f));
             s = wavyStroke(-150.0f, -40.0f, 20, 17.0f);
         },
         16939778625467495679ull},
        {"tip with an opaque core off its centre, turned every way, squeezed",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(35.0f);
             b.setShape(0.8f);
             b.setRotationJitter(1.0f);
             b.setFlowDynamics(BrushDynamicsPressure);
             b.setSampleTexture("tip", plateauTip(40, 52, 18.0f, 28.0f, 17.0f, 0.5f));
             s = wavyStroke(50.0f, 90.0f, 60, 5.0f);
         },
         13112952163593090750ull},
        {"unturned tip with an opaque core, squeezed",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(30.0f);
             b.setShape(0.75f);
             b.setFlowDynamics(BrushDynamicsPressure);
             // No rotation is set here, so the opaque core is also met in an upright tip that is
             // merely squeezed.
             b.setSampleTexture("tip", plateauTip(36, 28, 17.0f, 15.0f, 13.0f, 0.6f));
             s = wavyStroke(70.0f, 60.0f, 50, 6.0f);
         },
         14874705663517154586ull},
        {"tip with an opaque core grown large, flow jitter",
         [](BrushPreset& b, Stroke& s) {
             b.setRadius(100.0f);
             b.setRotation(0.4f);
             b.setFlowJitter(0.5f);
             b.setFlowMin(0.2f);
             b.setSampleTexture("tip", plateauTip(32, 32, 16.0f, 16.0f, 15.0f, 0.7f));
             s = wavyStroke(-60.0f, 30.0f, 15, 20.0f);
         },
         8155863987330576979ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto preset = std::make_shared<BrushPreset>("pinned");
        Stroke stroke;
        c.make(*preset, stroke);
        // Twice over the same layer, so dabs also land on what earlier ones left.
        std::unordered_set<int> keys;
        auto layer = render(preset, stroke, &keys);
        // The same seed repeats the same jitter, so this pass lays the dabs over their own earlier
        // marks and exercises the blending with existing alpha.
        render(preset, stroke, &keys, layer);
        size_t painted = 0;
        for (const auto& [key, bytes] : snapshot(*layer)) {
            // Starts at byte 3 and moves by 4 to visit the alpha of each pixel.
            for (size_t i = 3; i < bytes.size(); i += 4)
                painted += bytes[i] != 0 ? 1 : 0;
        }
        // A blank layer would have a steady checksum too, so the case must first prove that it
        // paints something.
        EXPECT_GT(painted, size_t(100));
        EXPECT_EQ(layerChecksum(*layer, keys), c.checksum);
        {
            // The serial run starts from a layer and a key set of its own and must reach the same
            // stored checksum, so the result cannot depend on the number of threads.
            tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
            std::unordered_set<int> serialKeys;
            auto serialLayer = render(preset, stroke, &serialKeys);
            render(preset, stroke, &serialKeys, serialLayer);
            EXPECT_EQ(layerChecksum(*serialLayer, serialKeys), c.checksum);
        }
    }
}

// Calls on several threads at once (each with a preset of its own, as the
// callers keep them) each get the bytes a call alone gets.
TEST(BrushRenderingTest, ConcurrentCallsDoNotDisturbEachOther) {
    auto makePreset = [] {
        auto preset = std::make_shared<BrushPreset>("concurrent");
        preset->setRadius(30.0f);
        preset->setRotationJitter(1.0f);
        preset->setSampleTexture("tip", patternedTip(40, 24));
        return preset;
    };
    // The stroke is shared by all threads and is only read. The reference picture is made before
    // any thread starts.
    const Stroke stroke = wavyStroke(40.0f, 200.0f, 80, 6.0f);
    const auto alone = snapshot(*render(makePreset(), stroke));
    std::vector<std::shared_ptr<BrushPreset>> presets;
    for (int t = 0; t < 4; ++t)
        presets.push_back(makePreset());
    // Sized in advance, so each thread writes to its own element and the vector does not move
    // while they run.
    std::vector<std::shared_ptr<Layer>> layers(presets.size());
    std::vector<std::thread> threads;
    // t is captured by value, because the loop changes it while earlier threads may still be
    // starting; the rest is captured by reference and outlives the threads.
    for (size_t t = 0; t < layers.size(); ++t)
        threads.emplace_back([&, t] { layers[t] = render(presets[t], stroke); });
    // Joining first makes the layers complete and safe to read in the comparison below.
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& layer : layers)
        EXPECT_EQ(snapshot(*layer), alone);
}

// An alpha lock that is opaque wherever the stroke reaches holds nothing
// back: the stroke gives the same bytes as without a lock, which takes its
// own way through the renderer.
TEST(BrushRenderingTest, OpaqueAlphaLockChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(BrushPreset&)> make;
    };
    const Case cases[] = {
        {"turned tip with holes, flow by pressure",
         [](BrushPreset& b) {
             b.setRadius(37.0f);
             b.setShape(0.7f);
             b.setRotationJitter(0.9f);
             b.setFlowDynamics(BrushDynamicsPressure);
             b.setSampleTexture("tip", patternedTip(45, 38));
         }},
        {"tip with flow jitter held up by the minimum",
         [](BrushPreset& b) {
             b.setRadius(24.0f);
             b.setFlow(0.6f);
             b.setFlowJitter(0.8f);
             b.setFlowMin(0.4f);
             b.setSampleTexture("tip", patternedTip(16, 30));
         }},
        {"soft procedural ellipse",
         [](BrushPreset& b) {
             b.setRadius(29.0f);
             b.setShape(0.5f);
             b.setRotation(0.8f);
             b.setFallOff(0.7f);
             b.setFlowDynamics(BrushDynamicsPressure);
         }},
        {"small solid tips",
         [](BrushPreset& b) {
             b.setRadius(1.5f);
             b.setRadiusJitter(0.5f);
             b.setSampleTexture("tip", patternedTip(12, 12));
         }},
    };
    // The points run from x = 90 to 473.5 and y from about 130 to 210. Even with the largest
    // radius, 37, the dabs stay inside the 640 x 384 area the lock covers below.
    const Stroke free = wavyStroke(90.0f, 170.0f, 60, 6.5f);
    Stroke locked = free;
    // The lock colour stays black, so this acts as an alpha lock and the other three channels of
    // the lock layer do not matter.
    locked.lock = std::make_shared<Layer>("lock");
    for (int y = 0; y < 384; ++y) {
        for (int x = 0; x < 640; ++x)
            locked.lock->getPixel(x, y, true, false)[3] = 255;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto preset = std::make_shared<BrushPreset>("opaque lock");
        c.make(*preset);
        // Twice over the same layer, so dabs also land on what earlier ones left.
        auto plain = render(preset, free);
        render(preset, free, nullptr, plain);
        auto behindLock = render(preset, locked);
        // The preset is shared by all four renders, so the comparison also relies on a render
        // leaving nothing behind in it that would alter the next one.
        render(preset, locked, nullptr, behindLock);
        const auto bytes = snapshot(*plain);
        size_t painted = 0;
        for (const auto& [key, tile] : bytes) {
            for (size_t i = 3; i < tile.size(); i += 4)
                painted += tile[i] != 0 ? 1 : 0;
        }
        // Two blank layers would be equal as well, so a fair number of painted pixels is required
        // before the comparison counts.
        EXPECT_GT(painted, size_t(500));
        EXPECT_EQ(bytes, snapshot(*behindLock));
    }
}

// Painting keeps the layer's bounding box around every pixel it gives alpha,
// added to what the box held: compositing visits only the box, so a stroke
// composited at once, before any box is recomputed, arrives whole.
TEST(BrushRenderingTest, StrokesKeepTheBoundingBoxAroundWhatTheyPaint) {
    auto layer = std::make_shared<Layer>("target");
    // This pixel lies far to the right of the stroke, which ends near x = 312. A box that was
    // replaced instead of extended would lose it and fail the check below.
    layer->getPixel(500, 20, true, true)[3] = 255;
    layer->generateBoundingBox();
    Stroke stroke;
    stroke.points = {Vector2(90.5f, 100.25f), Vector2(170.0f, 140.0f), Vector2(300.0f, 60.0f)};
    stroke.previous = Vector2(80.0f, 90.0f);
    render(hardBrush(12.0f), stroke, nullptr, layer);
    // Read straight after the render, without generating the box anew, so it shows what painting
    // itself maintained.
    const G3D::Rect2D box = layer->boundingBox();
    int painted = 0;
    for (const auto& [key, tile] : layer->tiles()) {
        for (int i = 0; i < Tile::kSize * Tile::kSize; ++i) {
            if (tile->pixels[i * 4 + 3] == 0)
                continue;
            ++painted;
            // The index within the tile gives the column by remainder and the row by division, and
            // the tile's key gives its origin: index 130 in tile (1, 0) is column 2 of row 1, so
            // the layer pixel is (130, 1).
            const float x = float(Tile::keyX(key) * Tile::kSize + i % Tile::kSize);
            const float y = float(Tile::keyY(key) * Tile::kSize + i / Tile::kSize);
            // A pixel fills the square from x to x + 1, so its far edge has to lie within the box
            // too; a box that ended on the pixel's own coordinate would cut it off.
            ASSERT_TRUE(box.x0() <= x && x + 1.0f <= box.x1() && box.y0() <= y && y + 1.0f <= box.y1())
                << "pixel " << x << "," << y;
        }
    }
    // Three discs of radius 12 hold about 1350 pixels and two only about 900, so this fails if one
    // of the dabs is missing.
    EXPECT_GT(painted, 1000);

    auto destination = std::make_shared<Layer>("destination");
    // Normal blending at full opacity onto an empty layer should copy the source. Painted pixels
    // outside the box would be skipped and show up as differing bytes.
    destination->compositeLayer(layer, false, 1.0f, LayerBlendType::Normal);
    for (const auto& [key, tile] : layer->tiles()) {
        const auto copied = destination->getTile(Tile::keyX(key), Tile::keyY(key));
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(std::memcmp(copied->pixels, tile->pixels, size_t(Tile::kSize) * Tile::kSize * 4), 0);
    }
}

} // namespace BrushRenderingTestCases
