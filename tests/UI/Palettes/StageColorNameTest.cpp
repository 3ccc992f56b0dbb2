/*
 * Checks how a stage colour becomes a hex name, a starting colour for the colour dialog and a
 * button style. Channels are multiplied by 255 and truncated, and a colour with one channel out of
 * range is rejected whole: name() then gives black, while initialColor() gives an invalid QColor.
 * The chooser set through setColorChooser() outlives the call that sets it, so the test that
 * replaces it has to clear it.
 */
#include "UI/Palettes/StageColorName.h"

#include "Base/Color3.h"

#include <gtest/gtest.h>

#include <limits>

namespace StageColorNameTestCases {

TEST(StageColorName, NameTruncatesChannelsAndFallsBackToBlackOutsideTheRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        G3D::Color3 color;
        const char* name;
    } cases[] = {
        {{1, 0.5f, 0}, "#ff7f00"},          {{0, 0, 0}, "#000000"},
        {{0.0627f, 0.6f, 0.9f}, "#0f99e5"}, // 15.99 truncates to 15, lower-case hex
        {{1.002f, 0, 0}, "#ff0000"},        // 255.51 still counts as 255
        {{-0.001f, 1, 1}, "#00ffff"},       // -0.26 truncates toward zero
        {{2, 0.5f, 0.5f}, "#000000"},       {{0.5f, -1, 0.5f}, "#000000"},
        {{0.5f, 0.5f, 1.004f}, "#000000"}, // 256.02
        {{nan, 0.5f, 0.5f}, "#000000"},     {{0.5f, 0.5f, std::numeric_limits<float>::infinity()}, "#000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageColorName::name(c.color).toStdString(), c.name)
            << c.color.r << " " << c.color.g << " " << c.color.b;
}

// The invalid result is what tells a refused colour from real black, which name() cannot do.
TEST(StageColorName, InitialColorIsInvalidOutsideTheRange) {
    EXPECT_EQ(StageColorName::initialColor({1, 0.5f, 0}), QColor(255, 127, 0));
    EXPECT_FALSE(StageColorName::initialColor({2, 0, 0}).isValid());
    EXPECT_FALSE(StageColorName::initialColor({0, -1, 0}).isValid());
}

TEST(StageColorName, ChooserReplacesTheDialog) {
    QColor seen;
    StageColorName::setColorChooser([&](const QColor& initial, QColor& chosen) {
        seen = initial;
        chosen = QColor(1, 2, 3);
        return true;
    });
    QColor chosen;
    EXPECT_TRUE(StageColorName::choose(nullptr, QColor(10, 20, 30), chosen));
    EXPECT_EQ(seen, QColor(10, 20, 30));
    EXPECT_EQ(chosen, QColor(1, 2, 3));
    // A chooser that returns false stands for a cancelled dialog: choose() passes the false on and
    // leaves the caller's colour alone.
    StageColorName::setColorChooser([](const QColor&, QColor&) { return false; });
    QColor untouched(7, 7, 7);
    EXPECT_FALSE(StageColorName::choose(nullptr, QColor(), untouched));
    EXPECT_EQ(untouched, QColor(7, 7, 7));
    StageColorName::setColorChooser({});
}

TEST(StageColorName, ButtonStyleSheetCarriesTheName) {
    EXPECT_TRUE(StageColorName::buttonStyleSheet("#ff7f00").contains("background-color : #ff7f00;"));
}

} // namespace StageColorNameTestCases
