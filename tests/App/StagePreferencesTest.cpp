/*
 * Checks the default values of the stage preferences through one table of getters and expected
 * numbers. The same table is read three times: on a new object, after the setters have moved the
 * values away, and after reset(). A further test covers what the setters and the reference getters
 * store.
 */
#include "App/App/Preferences/StagePreferences.h"

#include "tests/Support/TestApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace StagePreferencesTestCases {

namespace {

// One preference to check. The getter's result is widened to double so that colours, flags, enums,
// integers and floats fit one table.
struct Case {
    std::string name;
    std::function<double(const StagePreferences&)> read;
    // Float defaults are written with an f suffix, so 0.66f widens to the same double as a stored
    // float 0.66f. The exact EXPECT_NE in the reset test relies on that: compared with a plain
    // 0.66, an unchanged value would look changed.
    double expected;
};

std::vector<Case> defaultCases()
{
    using P = StagePreferences;
    return {
        {"exteriorColor.r", [](const P& p) { return double(p.exteriorColor().r); }, 0.25f},
        {"exteriorColor.g", [](const P& p) { return double(p.exteriorColor().g); }, 0.25f},
        {"exteriorColor.b", [](const P& p) { return double(p.exteriorColor().b); }, 0.25f},
        {"exteriorOpacity", [](const P& p) { return double(p.exteriorOpacity()); }, 0.66f},
        {"pixelDoubling", [](const P& p) { return double(p.pixelDoubling()); }, 1},
        {"highQualityRenderingOverride", [](const P& p) { return double(p.highQualityRenderingOverride()); }, 0},
        {"cameraMovementOverlayMult", [](const P& p) { return double(p.cameraMovementOverlayMult()); }, 1},
        {"cameraMovementCursorMult", [](const P& p) { return double(p.cameraMovementCursorMult()); }, 1},
        {"scrollWheelMode", [](const P& p) { return double(p.scrollWheelMode()); }, 1},
        {"touchMode", [](const P& p) { return double(p.touchMode()); }, 1},
        {"persistentStageLayerBuffer", [](const P& p) { return double(p.persistentStageLayerBuffer()); }, 0},
        {"vSync", [](const P& p) { return double(p.vSync()); }, 0},
        {"grids.xSubdivisions", [](const P& p) { return double(p.grids().xSubdivisions); }, 3},
        {"grids.xSizeMeasured", [](const P& p) { return double(p.grids().xSizeMeasured); }, 200},
        {"grids.colorSubdivision.a", [](const P& p) { return double(p.grids().colorSubdivision.a); }, 0.9f},
        {"showNavigationOverlay", [](const P& p) { return double(p.showNavigationOverlay()); }, 1},
        {"showTransformOverlay", [](const P& p) { return double(p.showTransformOverlay()); }, 0},
    };
}

} // namespace

TEST(StagePreferencesTest, ConstructionGivesEveryDefault)
{
    TestStagePreferences prefs;
    for (const Case& c : defaultCases())
        EXPECT_FLOAT_EQ(c.read(prefs), c.expected) << c.name;
}

TEST(StagePreferencesTest, ResetRestoresEveryDefault)
{
    TestStagePreferences prefs;
    // A new row in defaultCases() needs a matching change here, to a value other than its default.
    prefs.setExteriorColor(G3D::Color3(1, 1, 1));
    prefs.setExteriorOpacity(0.0f);
    prefs.setPixelDoubling(PixelDoublingOn);
    prefs.setHighQualityRenderingOverride(true);
    prefs.setCameraMovementOverlayMult(3.0f);
    prefs.setCameraMovementCursorMult(0.5f);
    prefs.setScrollWheelMode(StageScrollWheelDisable);
    prefs.setTouchMode(TouchModeDisabled);
    prefs.setPersistentStageLayerBuffer(true);
    prefs.setVSync(true);
    // grids() hands back a reference to the stored settings, so these assignments change the
    // preferences themselves.
    prefs.grids().xSubdivisions = 7;
    prefs.grids().xSizeMeasured = 10;
    prefs.grids().colorSubdivision.a = 0.0f;
    prefs.setShowNavigationOverlay(false);
    prefs.setShowTransformOverlay(true);
    // Proves that the changes above took effect on each row; without it, a setter that did nothing
    // would let the reset check pass for no reason.
    for (const Case& c : defaultCases())
        EXPECT_NE(c.read(prefs), c.expected) << c.name;

    prefs.reset();
    for (const Case& c : defaultCases())
        EXPECT_FLOAT_EQ(c.read(prefs), c.expected) << c.name;
}

TEST(StagePreferencesTest, SettersStoreValuesAsGiven)
{
    TestStagePreferences prefs;
    // A pixel doubling of 0 is outside the choices but is kept as stored.
    prefs.setPixelDoubling(static_cast<PixelDoubling>(0));
    EXPECT_EQ(int(prefs.pixelDoubling()), 0);
    // On a non-const object the getter gives a writable reference, so assigning to it is another
    // way to set the value.
    prefs.exteriorOpacity() = 0.3f;
    EXPECT_FLOAT_EQ(prefs.exteriorOpacity(), 0.3f);
}

} // namespace StagePreferencesTestCases
