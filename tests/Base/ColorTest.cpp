/*
 * Converts a table of colours from RGB to HSV and back, and draws integers from two equally seeded
 * random generators. Hue, saturation and value lie on a scale from 0 to 1, so a hue of 1/6 is a
 * sixth of the colour circle.
 */
#include "Base/Color3.h"
#include "Base/Random.h"

#include <gtest/gtest.h>

namespace ColorTestCases {

using G3D::Color3;
using G3D::Vector3;

TEST(ColorTest, HsvOfPrimariesAndBack) {
    struct Row {
        Color3 rgb;
        Vector3 hsv;
    };
    // The six full colours sit a sixth of the circle apart. Grey and black have no hue or
    // saturation to measure, and both must come out as 0.
    const Row rows[] = {
        {Color3(1, 0, 0), Vector3(0, 1, 1)},
        {Color3(1, 1, 0), Vector3(1.0f / 6, 1, 1)},
        {Color3(0, 1, 0), Vector3(1.0f / 3, 1, 1)},
        {Color3(0, 1, 1), Vector3(0.5f, 1, 1)},
        {Color3(0, 0, 1), Vector3(2.0f / 3, 1, 1)},
        {Color3(1, 0, 1), Vector3(5.0f / 6, 1, 1)},
        {Color3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 0.5f)},
        {Color3(0, 0, 0), Vector3(0, 0, 0)},
    };
    for (const Row& row : rows) {
        // The way back starts from the computed HSV, not the table's.
        const Vector3 hsv = Color3::toHSV(row.rgb);
        EXPECT_NEAR(hsv.x, row.hsv.x, 1e-6);
        EXPECT_NEAR(hsv.y, row.hsv.y, 1e-6);
        EXPECT_NEAR(hsv.z, row.hsv.z, 1e-6);
        const Color3 back = Color3::fromHSV(hsv);
        EXPECT_NEAR(back.r, row.rgb.r, 1e-6);
        EXPECT_NEAR(back.g, row.rgb.g, 1e-6);
        EXPECT_NEAR(back.b, row.rgb.b, 1e-6);
    }
    // Blue is largest and red smallest here, so the hue is (4 - 0.14 / 0.54) / 6, about 0.623,
    // between the table's entries.
    const Color3 tool(0.19f, 0.33f, 0.73f);
    const Color3 again = Color3::fromHSV(Color3::toHSV(tool));
    EXPECT_NEAR(again.r, tool.r, 1e-6);
    EXPECT_NEAR(again.b, tool.b, 1e-6);
}

TEST(RandomTest, SameSeedSameSequenceWithinBounds) {
    // The second argument differs on purpose: it must not change the sequence.
    G3D::Random a(42, false), b(42, true);
    for (int i = 0; i < 1000; ++i) {
        const int v = a.integer(-3, 5);
        EXPECT_EQ(v, b.integer(-3, 5));
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 5);
    }
    // Both bounds are inclusive, so equal bounds leave one possible value.
    EXPECT_EQ(a.integer(7, 7), 7);
}

} // namespace ColorTestCases
