/*
 * Sends simulated mouse presses and drags to three colour pickers at fixed sizes and compares the
 * resulting HSV colour with worked-out values. The widget size sets where the ring, disc, square
 * and bar lie, so the pixel positions hold only for the sizes given in each test. Table-driven
 * cases run in order on one widget; the drag tests check that the area pressed first decides what
 * later moves change.
 */
#include "UI/Palettes/QColorCubePickerWidget.h"
#include "UI/Palettes/QColorDiscPickerWidget.h"
#include "UI/Palettes/QColorWheelPickerWidget.h"

#include <gtest/gtest.h>

#include <QTest>

namespace ColorPickerWidgetsTestCases {

namespace {

// Hue, saturation and value are fractions from 0 to 1, so a hue of 0.25 is 90 degrees.
struct PressCase {
    QPoint at;
    float hue, saturation, value;
};

template <class Picker>
void expectPresses(Picker& picker, const std::vector<PressCase>& cases, const char* what) {
    for (const PressCase& c : cases) {
        QTest::mousePress(&picker, Qt::LeftButton, {}, c.at);
        // The colour is read after the release, so a release that altered it would fail too.
        QTest::mouseRelease(&picker, Qt::LeftButton, {}, c.at);
        EXPECT_NEAR(picker.colorHSV().x, c.hue, 1e-5) << what << " " << c.at.x() << "," << c.at.y();
        EXPECT_NEAR(picker.colorHSV().y, c.saturation, 1e-5) << what << " " << c.at.x() << "," << c.at.y();
        EXPECT_NEAR(picker.colorHSV().z, c.value, 1e-5) << what << " " << c.at.x() << "," << c.at.y();
    }
}

} // namespace

TEST(ColorPickerWidgetsTest, DiscPickerMapsPressesToHueSaturationAndValue) {
    // Hue runs anticlockwise from the right: (85, 15) is straight above the centre and gives 0.25,
    // although y grows downwards. The disc's centre is saturation and value 0.5. The scale is not
    // linear: (110, 85) is half a radius to the right and gives 0.780665, where a linear one would
    // give 0.75.
    QColorDiscPickerWidget picker(nullptr);
    picker.resize(170, 170);
    picker.show();
    // Ring band 60 < L < 80 around (85, 85); disc radius 50. Each row keeps
    // what the rows before it set.
    expectPresses(picker,
                  {{{155, 85}, 0.0f, 0.0f, 0.0f},
                   {{85, 15}, 0.25f, 0.0f, 0.0f},
                   {{85, 85}, 0.25f, 0.5f, 0.5f},
                   {{110, 85}, 0.25f, 0.780665f, 0.5f},
                   {{85, 155}, 0.75f, 0.780665f, 0.5f},
                   {{105, 65}, 0.75f, 0.733198f, 0.733198f}},
                  "disc");
}

TEST(ColorPickerWidgetsTest, DiscHueDragKeepsChangingOnlyTheHueWherever) {
    QColorDiscPickerWidget picker(nullptr);
    picker.resize(170, 170);
    picker.show();
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(155, 85));
    EXPECT_TRUE(picker.hueDragging());
    // This point is inside the disc, 5 pixels above the centre, but the drag began on the ring, so
    // it still sets the hue from the angle and leaves the saturation at 0.
    QTest::mouseMove(&picker, QPoint(85, 80));
    EXPECT_NEAR(picker.colorHSV().x, 0.25f, 1e-6);
    EXPECT_EQ(picker.colorHSV().y, 0.0f);
    // Left of the widget altogether; only the direction from the centre counts, here 180 degrees.
    QTest::mouseMove(&picker, QPoint(-200, 85));
    EXPECT_NEAR(picker.colorHSV().x, 0.5f, 1e-6);
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(-200, 85));
    EXPECT_FALSE(picker.hueDragging());

    // A saturation/value drag beyond the disc takes the edge.
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(85, 85));
    QTest::mouseMove(&picker, QPoint(400, 85));
    EXPECT_EQ(picker.colorHSV().y, 1.0f);
    EXPECT_FLOAT_EQ(picker.colorHSV().z, 0.5f);
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(400, 85));
}

TEST(ColorPickerWidgetsTest, WheelPickerMapsPressesToHueSaturationAndValue) {
    // Hue is kept in whole degrees from 0 to 359, so a press exactly to the right gives 359, not 0
    // or 360. In the square, saturation grows to the right and value falls downwards: (43, 43) is
    // one pixel in from the corner, 1 / 89.1 = 0.0112 saturation and 1 - 0.0112 = 0.9888 value.
    QColorWheelPickerWidget picker(nullptr);
    picker.resize(175, 175);
    picker.show();
    // Ring centred on (87, 87); the square from (42, 42), 89.1 pixels wide,
    // whose corner pixel already lies in the ring.
    expectPresses(picker,
                  {{{157, 87}, 359.0f / 360.0f, 1.0f, 1.0f},
                   {{87, 17}, 90.0f / 360.0f, 1.0f, 1.0f},
                   {{17, 87}, 180.0f / 360.0f, 1.0f, 1.0f},
                   {{87, 157}, 270.0f / 360.0f, 1.0f, 1.0f},
                   {{42, 42}, 135.0f / 360.0f, 1.0f, 1.0f},
                   {{43, 43}, 135.0f / 360.0f, 0.011224f, 0.988776f},
                   {{86, 86}, 135.0f / 360.0f, 0.493852f, 0.506148f},
                   {{130, 130}, 135.0f / 360.0f, 0.987705f, 0.012295f}},
                  "wheel");
    // The last hue came from the ring press at (42, 42); the presses in the square after it leave
    // the hue, and so the square's image, at 135.
    EXPECT_EQ(picker.squareImageHue(), 135);
}

TEST(ColorPickerWidgetsTest, WheelPickerKeepsWholeDegreesButReportsWhatItWasGiven) {
    QColorWheelPickerWidget picker(nullptr);
    picker.resize(175, 175);
    picker.show();
    std::vector<G3D::Vector3> sent;
    QObject::connect(&picker, &QColorWheelPickerWidget::colorHSVChange,
                     [&sent](const G3D::Vector3& hsv) { sent.push_back(hsv); });
    // 0.9999 of a turn is 359.96 degrees, which is cut to 359 for the stored colour, while the
    // signal carries the unrounded 0.9999.
    picker.setColorHSV(G3D::Vector3(0.9999f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(picker.colorHSV().x, 359.0f / 360.0f);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().x, 0.9999f);
    sent.clear();
    // Setting the colour already held must send no signal, which keeps connected widgets from
    // answering each other endlessly.
    picker.setColorHSV(picker.colorHSV());
    EXPECT_TRUE(sent.empty());
    // A drag through the centre point gives 270 degrees.
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(157, 87));
    QTest::mouseMove(&picker, QPoint(87, 87));
    EXPECT_FLOAT_EQ(picker.colorHSV().x, 270.0f / 360.0f);
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(87, 87));
}

TEST(ColorPickerWidgetsTest, BoxPickerMapsPressesToHueSaturationAndValue) {
    // Positions count from the top left of each area. On the bar, y 30 is 25 of 100 pixels down,
    // so the hue is 1 - 0.25 = 0.75. In the square, (30, 55) gives saturation 25 / 125 = 0.2 and
    // value 1 - 50 / 100 = 0.5. The last pixel stops one step short of the end: 124 / 125 = 0.992.
    QColorCubePickerWidget picker(nullptr);
    picker.resize(170, 110);
    picker.show();
    EXPECT_EQ(picker.width(), 170);
    // Square (5, 5) 125 x 100; hue bar (145, 5) 20 x 100, red at the bottom.
    expectPresses(picker,
                  {{{155, 30}, 0.75f, 1.0f, 1.0f},
                   {{155, 55}, 0.5f, 1.0f, 1.0f},
                   {{155, 80}, 0.25f, 1.0f, 1.0f},
                   {{155, 5}, 0.25f, 1.0f, 1.0f}, // 360 degrees is ignored
                   {{30, 55}, 0.25f, 0.2f, 0.5f},
                   {{129, 5}, 0.25f, 0.992f, 1.0f},
                   {{5, 104}, 0.25f, 0.0f, 0.01f}},
                  "box");
}

TEST(ColorPickerWidgetsTest, BoxPickerPressInTheMarginDragsNothing) {
    QColorCubePickerWidget picker(nullptr);
    picker.resize(170, 110);
    picker.show();
    const G3D::Vector3 before = picker.colorHSV();
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(2, 2));
    // The button counts as pressed even though neither the square nor the bar was hit, so the
    // moves across both areas below have nothing to drag.
    EXPECT_TRUE(picker.pressed());
    QTest::mouseMove(&picker, QPoint(30, 55));
    QTest::mouseMove(&picker, QPoint(155, 55));
    EXPECT_EQ(picker.colorHSV(), before);
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(155, 55));
    EXPECT_FALSE(picker.pressed());
}

} // namespace ColorPickerWidgetsTestCases
