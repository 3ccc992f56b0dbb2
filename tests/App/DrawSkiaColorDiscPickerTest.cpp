#include "App/Drawing/DrawSkiaColorDiscPicker.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace DrawSkiaColorDiscPickerTestCases {

namespace {

// The widget's minimum size: ring band 60 < L < 80, disc radius 50.
constexpr int kSize = 170;
constexpr int kCentre = kSize / 2;

struct WheelCase {
    int dx, dy;
    bool hits;
    float hue;
};

struct DiscCase {
    int dx, dy;
    float saturation, value;
};

QColor pixelAt(const QImage& image, double x, double y) { return image.pixelColor(int(x), int(y)); }

// The picker drawn as the widget draws it at a pixel ratio of 1: a grey
// surface twice the logical size, the painter scaled by two.
QImage drawnPicker(DrawSkiaColorDiscPicker& picker, float hue, float saturation, float value) {
    QImage surface(2 * kSize, 2 * kSize, QImage::Format_RGBA8888_Premultiplied);
    surface.fill(QColor(52, 52, 52));
    QPainter painter(&surface);
    painter.scale(2.0, 2.0);
    picker.draw(&painter, kSize, kSize, hue, saturation, value, false, false);
    painter.end();
    return surface;
}

} // namespace

TEST(DrawSkiaColorDiscPickerTest, WheelPressesMapToHueCounterClockwiseFromTheRight) {
    const WheelCase cases[] = {
        {70, 0, true, 0.0f},     // right of centre
        {0, -70, true, 0.25f},   // above
        {-70, 0, true, 0.5f},    // left
        {0, 70, true, 0.75f},    // below
        {50, -50, true, 0.125f}, // up and right, L = 70
        {0, 0, false, 0.0f},     // the centre is inside the disc
        {80, 0, false, 0.0f},    // exactly c
        {60, 0, false, 0.0f},    // exactly c - 20
        {0, -61, true, 0.25f},   {79, 0, true, 0.0f},
    };
    DrawSkiaColorDiscPicker picker;
    for (const WheelCase& c : cases) {
        float hue = -1.0f;
        EXPECT_EQ(picker.hueFromWheelPos(kCentre + c.dx, kCentre + c.dy, kSize, kSize, hue, false), c.hits)
            << c.dx << "," << c.dy;
        if (c.hits)
            EXPECT_NEAR(hue, c.hue, 1e-6) << c.dx << "," << c.dy;
        else
            EXPECT_EQ(hue, -1.0f) << "a miss writes nothing";
    }
}

TEST(DrawSkiaColorDiscPickerTest, WheelDragPicksAHueAtAnyDistance) {
    DrawSkiaColorDiscPicker picker;
    float hue = -1.0f;
    ASSERT_TRUE(picker.hueFromWheelPos(kCentre + 10, kCentre - 10, kSize, kSize, hue, true));
    EXPECT_NEAR(hue, 0.125f, 1e-6);
    ASSERT_TRUE(picker.hueFromWheelPos(kCentre - 500, kCentre, kSize, kSize, hue, true));
    EXPECT_NEAR(hue, 0.5f, 1e-6);
}

TEST(DrawSkiaColorDiscPickerTest, DiscPressesMapToSaturationAndValue) {
    // Computed from the elliptical mapping with parameter 0.25 and the 1.05
    // stretch, independently of this code.
    const DiscCase cases[] = {
        {0, 0, 0.5f, 0.5f},          {25, 0, 0.780665f, 0.5f},       {-25, 0, 0.219335f, 0.5f},
        {0, -25, 0.5f, 0.780665f},   {0, 25, 0.5f, 0.219335f},       {20, -20, 0.733198f, 0.733198f},
        {-30, 30, 0.1179f, 0.1179f}, {40, 10, 0.964914f, 0.367358f},
    };
    DrawSkiaColorDiscPicker picker;
    float hue = -1.0f;
    EXPECT_FALSE(picker.hueFromWheelPos(kCentre, kCentre, kSize, kSize, hue, false));
    for (const DiscCase& c : cases) {
        float s = -1.0f, v = -1.0f;
        ASSERT_TRUE(picker.satValFromDiscPos(kCentre + c.dx, kCentre + c.dy, kSize, kSize, s, v, false))
            << c.dx << "," << c.dy;
        EXPECT_NEAR(s, c.saturation, 1e-5) << c.dx << "," << c.dy;
        EXPECT_NEAR(v, c.value, 1e-5) << c.dx << "," << c.dy;
    }
    float s = -1.0f, v = -1.0f;
    EXPECT_FALSE(picker.satValFromDiscPos(kCentre + 50, kCentre, kSize, kSize, s, v, false)) << "L = R misses";
    EXPECT_EQ(s, -1.0f);
}

TEST(DrawSkiaColorDiscPickerTest, DiscDragOutsideTakesThePointJustInsideTheEdge) {
    DrawSkiaColorDiscPicker picker;
    float farS = -1.0f, farV = -1.0f, edgeS = -1.0f, edgeV = -1.0f;
    ASSERT_TRUE(picker.satValFromDiscPos(kCentre + 300, kCentre, kSize, kSize, farS, farV, true));
    ASSERT_TRUE(picker.satValFromDiscPos(kCentre + 49, kCentre, kSize, kSize, edgeS, edgeV, true));
    EXPECT_EQ(farS, edgeS);
    EXPECT_EQ(farV, edgeV);
    // The 1.05 stretch reaches full saturation before the edge.
    EXPECT_EQ(farS, 1.0f);
    EXPECT_FLOAT_EQ(farV, 0.5f);
}

TEST(DrawSkiaColorDiscPickerTest, DiscDragNearTheEdgeNeverYieldsNoNumber) {
    // Just inside the edge, at some angles, the mapping has no number: a
    // press there misses, and a drag there must still give a colour.
    for (const int size : {kSize, 400}) {
        const int centre = size / 2;
        const int radius = (size - 70) / 2;
        int noNumberPoints = 0;
        DrawSkiaColorDiscPicker picker;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double dx = x - centre, dy = y - centre;
                if (int(std::sqrt(dx * dx + dy * dy)) >= radius)
                    continue;
                double sx, sy;
                ellipticalDiscToSquare(dx / radius, dy / radius, 0.25, sx, sy);
                if (!std::isnan(sx) && !std::isnan(sy))
                    continue;
                ++noNumberPoints;
                float s = -1.0f, v = -1.0f;
                EXPECT_FALSE(picker.satValFromDiscPos(x, y, size, size, s, v, false));
                ASSERT_TRUE(picker.satValFromDiscPos(x, y, size, size, s, v, true));
                ASSERT_FALSE(std::isnan(s) || std::isnan(v)) << x << "," << y;
                EXPECT_GE(s, 0.0f);
                EXPECT_LE(s, 1.0f);
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
                // Such points lie on the rim, where saturation or value is at
                // an end of its range or close to it.
                EXPECT_TRUE(s < 0.2f || s > 0.8f || v < 0.2f || v > 0.8f) << x << "," << y;
            }
        }
        EXPECT_GT(noNumberPoints, 0) << "the edge region without numbers exists at size " << size;
    }
}

TEST(DrawSkiaColorDiscPickerTest, DrawnRingPutsHuesCounterClockwiseAndTheMarkerAtTheHue) {
    DrawSkiaColorDiscPicker picker;
    const QImage image = drawnPicker(picker, 0.25f, 0.5f, 0.5f);
    ASSERT_EQ(picker.wheelImage().format(), QImage::Format_RGBA8888_Premultiplied);
    // The ring's middle, 71.5 logical pixels out, at ratio 2.
    const double rho = 2.0 * 71.5;
    const double c = 2.0 * kCentre;
    const QColor right = pixelAt(image, c + rho, c);
    const QColor left = pixelAt(image, c - rho, c);
    const QColor below = pixelAt(image, c, c + rho);
    EXPECT_GT(right.red(), 245);
    EXPECT_LT(right.green(), 15);
    EXPECT_LT(right.blue(), 15);
    EXPECT_LT(left.red(), 15);
    EXPECT_GT(left.green(), 245);
    EXPECT_GT(left.blue(), 245);
    // Hue 0.75: half red, no green, full blue.
    EXPECT_NEAR(below.red(), 128, 12);
    EXPECT_LT(below.green(), 15);
    EXPECT_GT(below.blue(), 245);

    // The hue marker sits above the centre, filled with the ring colour of
    // hue 0.25 and ringed in white.
    double mx, my;
    DrawSkiaColorDiscPicker::hueMarkerCentre(kSize, kSize, 0.25f, mx, my);
    EXPECT_NEAR(mx, kCentre, 1e-4);
    EXPECT_NEAR(my, kCentre - 71.5, 1e-4);
    const QColor fill = pixelAt(image, 2 * mx, 2 * my);
    const unsigned packed = DrawSkiaColorDiscPicker::packedColor(0.25f, 1.0f, 1.0f);
    EXPECT_EQ(packed, 0xff7fff00u);
    EXPECT_NEAR(fill.red(), 127, 2);
    EXPECT_EQ(fill.green(), 255);
    EXPECT_LE(fill.blue(), 2);
    const QColor rim = pixelAt(image, 2 * (mx + 7.0), 2 * my);
    EXPECT_GT(rim.blue(), 200);
}

TEST(DrawSkiaColorDiscPickerTest, DrawnDiscGrowsSaturationRightwardsAndValueUpwards) {
    DrawSkiaColorDiscPicker picker;
    const QImage image = drawnPicker(picker, 0.0f, 0.0f, 0.0f);
    const double c = 2.0 * kCentre;
    const double off = 2.0 * 30.0;
    auto saturationOf = [](const QColor& q) { return q.hsvSaturationF(); };
    const QColor left = pixelAt(image, c - off, c), right = pixelAt(image, c + off, c);
    const QColor top = pixelAt(image, c, c - off), bottom = pixelAt(image, c, c + off);
    EXPECT_LT(saturationOf(left) + 0.3f, saturationOf(right));
    EXPECT_GT(top.valueF(), bottom.valueF() + 0.3f);
    // Red hue throughout: the saturated right side is red.
    EXPECT_GT(right.red(), right.green() + 60);
    EXPECT_EQ(right.green(), right.blue());
    // Outside the disc, inside the ring hole: the grey background.
    EXPECT_EQ(pixelAt(image, 2 * 27.0, c), QColor(52, 52, 52));
}

TEST(DrawSkiaColorDiscPickerTest, DiscImageIsRemadeForANewHueOnly) {
    DrawSkiaColorDiscPicker picker;
    drawnPicker(picker, 0.3f, 0.5f, 0.5f);
    const qint64 disc = picker.discImage().cacheKey();
    const qint64 wheel = picker.wheelImage().cacheKey();
    EXPECT_EQ(picker.discImage().size(), QSize(220, 220));
    EXPECT_EQ(picker.wheelImage().size(), QSize(320, 320));
    drawnPicker(picker, 0.3f, 0.9f, 0.1f);
    EXPECT_EQ(picker.discImage().cacheKey(), disc);
    drawnPicker(picker, 0.3001f, 0.9f, 0.1f);
    EXPECT_NE(picker.discImage().cacheKey(), disc);
    EXPECT_EQ(picker.wheelImage().cacheKey(), wheel);
}

TEST(DrawSkiaColorDiscPickerTest, MarkerColoursAreOpaqueTruncatedBytes) {
    EXPECT_EQ(DrawSkiaColorDiscPicker::packedColor(0.0f, 1.0f, 1.0f), 0xffff0000u);
    EXPECT_EQ(DrawSkiaColorDiscPicker::packedColor(0.5f, 0.0f, 0.5f), 0xff7f7f7fu);
    EXPECT_EQ(DrawSkiaColorDiscPicker::packedColor(2.0f / 3.0f, 1.0f, 0.19f), 0xff000030u);
}

TEST(DrawSkiaColorDiscPickerTest, SquareAndDiscMappingsKeepTheirShapes) {
    // The concentric mapping puts the square's edge midpoints on the circle.
    const struct {
        float a, b;
        double u, v;
    } concentric[] = {{1.0f, 0.5f, 1.0, 0.0},
                      {0.5f, 1.0f, 0.0, 1.0},
                      {0.0f, 0.5f, -1.0, 0.0},
                      {0.5f, 0.0f, 0.0, -1.0},
                      {0.5f, 0.5f, 0.0, 0.0}};
    for (const auto& c : concentric) {
        double u, v;
        squareToConcentricDisk(c.a, c.b, u, v);
        EXPECT_NEAR(u, c.u, 1e-6) << c.a << "," << c.b;
        EXPECT_NEAR(v, c.v, 1e-6) << c.a << "," << c.b;
    }
    // The FG-squircular pair are inverses away from the axes' degenerate points.
    for (const auto& p : {std::pair{0.3, 0.4}, std::pair{-0.9, 0.2}, std::pair{0.7, -0.7}}) {
        double u, v, x, y;
        fgsSquareToDisc(p.first, p.second, u, v);
        EXPECT_LE(u * u + v * v, 1.0 + 1e-12);
        fgsDiscToSquare(u, v, x, y);
        EXPECT_NEAR(x, p.first, 1e-9);
        EXPECT_NEAR(y, p.second, 1e-9);
    }
    // A point moved along its ray onto the square of its own half-width.
    double a, b;
    squareToDisc(0.0, 2.0, a, b);
    EXPECT_NEAR(a, 0.0, 1e-9);
    EXPECT_NEAR(b, 2.0, 1e-9);
    squareToDisc(1.0, 1.0, a, b);
    EXPECT_NEAR(a, std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(b, std::sqrt(2.0), 1e-9);
}

} // namespace DrawSkiaColorDiscPickerTestCases
