/*
 * Checks the starting values of the canvas preferences against one table of name, reader and
 * expected number, built by defaultCases(). One test runs the table over a fresh object. Another
 * first moves many values away with changeEverything(), calls reset() and runs the same table
 * again, so construction and reset are held to the same numbers. The last test covers what the
 * table can't: an onion skin record built by itself has a different tint opacity from the two held
 * inside the preferences.
 */
#include "App/App/Preferences/CanvasPreferences.h"

#include "tests/Support/TestApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CanvasPreferencesTestCases {

namespace {

// One row of the table. The reader turns its field into a double, so flags, modes, counts and
// colour channels can share one comparison loop. The name is printed on failure, because the
// number alone would not tell which field went wrong.
struct Case {
    std::string name;
    std::function<double(const CanvasPreferences&)> read;
    // Float defaults are written as float literals such as 0.85f and widened to double.
    // EXPECT_FLOAT_EQ narrows both sides back to float, which restores the same value, so the
    // detour adds no rounding.
    double expected;
};

// Every field as a number, sub-records included.
std::vector<Case> defaultCases()
{
    using P = CanvasPreferences;
    // Modes are pinned by number, so renumbering their constants fails here even when the names
    // still match. Colours take one row per channel, so a failure points at the channel that is
    // off.
    std::vector<Case> cases = {
        {"antialiasing", [](const P& p) { return double(p.antialiasing()); }, 1},
        {"exteriorColor.r", [](const P& p) { return double(p.exteriorColor().r); }, 0.85f},
        {"exteriorColor.g", [](const P& p) { return double(p.exteriorColor().g); }, 0.85f},
        {"exteriorColor.b", [](const P& p) { return double(p.exteriorColor().b); }, 0.85f},
        {"exteriorOpacity", [](const P& p) { return double(p.exteriorOpacity()); }, 0.66f},
        {"toolHandleScale", [](const P& p) { return double(p.toolHandleScale()); }, 1.0f},
        {"singleScrollWheelMode", [](const P& p) { return double(p.singleScrollWheelMode()); }, 1},
        {"splitScrollWheelMode", [](const P& p) { return double(p.splitScrollWheelMode()); }, 3},
        {"brushOverlayMode", [](const P& p) { return double(p.brushOverlayMode()); }, 1},
        {"touchMode", [](const P& p) { return double(p.touchMode()); }, 1},
        {"doubleBuffer", [](const P& p) { return double(p.doubleBuffer()); }, 0},
        {"maxLayers", [](const P& p) { return double(p.maxLayers()); }, 128},
        {"VSync", [](const P& p) { return double(p.VSync()); }, 0},
        {"quickMaskColor.r", [](const P& p) { return double(p.quickMaskColor().r); }, 1},
        {"quickMaskColor.g", [](const P& p) { return double(p.quickMaskColor().g); }, 0},
        {"quickMaskColor.b", [](const P& p) { return double(p.quickMaskColor().b); }, 0},
        {"quickMaskOpacity", [](const P& p) { return double(p.quickMaskOpacity()); }, 0.5f},
        {"quickMaskShowAsMask", [](const P& p) { return double(p.quickMaskShowAsMask()); }, 1},
        {"showScroll", [](const P& p) { return double(p.showScroll()); }, 1},
        {"enableScroll", [](const P& p) { return double(p.enableScroll()); }, 1},
        {"exteriorScroll", [](const P& p) { return double(p.exteriorScroll()); }, 0},
        {"showLayerBoundaries", [](const P& p) { return double(p.showLayerBoundaries()); }, 0},
        {"showRulers", [](const P& p) { return double(p.showRulers()); }, 0},
        {"lightBox.type", [](const P& p) { return double(p.lightBox().type); }, 11},
        {"lightBox.excludeStage", [](const P& p) { return double(p.lightBox().excludeStage); }, 0},
        {"lightBox.opacity", [](const P& p) { return double(p.lightBox().opacity); }, 0.5f},
        {"lightBox.desaturate", [](const P& p) { return double(p.lightBox().desaturate); }, 0.5f},
        {"grids.enableSubdivisions", [](const P& p) { return double(p.grids().enableSubdivisions); }, 1},
        {"grids.enableMeasured", [](const P& p) { return double(p.grids().enableMeasured); }, 0},
        {"grids.xSubdivisions", [](const P& p) { return double(p.grids().xSubdivisions); }, 3},
        {"grids.ySubdivisions", [](const P& p) { return double(p.grids().ySubdivisions); }, 3},
        {"grids.colorSubdivision.r", [](const P& p) { return double(p.grids().colorSubdivision.r); }, 0},
        {"grids.colorSubdivision.g", [](const P& p) { return double(p.grids().colorSubdivision.g); }, 1},
        {"grids.colorSubdivision.b", [](const P& p) { return double(p.grids().colorSubdivision.b); }, 1},
        {"grids.colorSubdivision.a", [](const P& p) { return double(p.grids().colorSubdivision.a); }, 0.9f},
        {"grids.fillModeSubdivisions", [](const P& p) { return double(p.grids().fillModeSubdivisions); }, 1},
        {"grids.xSizeMeasured", [](const P& p) { return double(p.grids().xSizeMeasured); }, 200},
        {"grids.ySizeMeasured", [](const P& p) { return double(p.grids().ySizeMeasured); }, 200},
        {"grids.colorMeasured.r", [](const P& p) { return double(p.grids().colorMeasured.r); }, 1},
        {"grids.colorMeasured.g", [](const P& p) { return double(p.grids().colorMeasured.g); }, 0},
        {"grids.colorMeasured.b", [](const P& p) { return double(p.grids().colorMeasured.b); }, 1},
        {"grids.colorMeasured.a", [](const P& p) { return double(p.grids().colorMeasured.a); }, 0.9f},
        {"grids.fillModeMeasured", [](const P& p) { return double(p.grids().fillModeMeasured); }, 0},
    };
    // Both onion skins share every default but their tint.
    struct Onion {
        const char* name;
        // The accessors also have a non-const form, which changeEverything() writes through. This
        // member pointer type selects the const overload when &P::onionskinPrev is stored.
        const CanvasOnionskinPreferences& (P::*get)() const;
        float r, g;
    };
    // The last two numbers are red and green: 1, 0 tints the previous skin red and 0, 1 tints the
    // next one green. Blue 0 and alpha 0.8 are the same for both and are added in the loop.
    static const Onion onions[] = {{"onionskinPrev", &P::onionskinPrev, 1, 0}, {"onionskinNext", &P::onionskinNext, 0, 1}};
    for (const Onion& o : onions) {
        auto get = o.get;
        auto add = [&](const char* field, std::function<double(const CanvasOnionskinPreferences&)> f, double v) {
            // The stored reader outlives both this call and the loop pass, so it keeps its own
            // copies of get and f; references to them would dangle. For the first skin and the
            // field "level" the row is named "onionskinPrev.level" and reads
            // p.onionskinPrev().level.
            cases.push_back({std::string(o.name) + "." + field, [get, f](const P& p) { return f((p.*get)()); }, v});
        };
        add("level", [](const CanvasOnionskinPreferences& s) { return double(s.level); }, 1);
        add("filter", [](const CanvasOnionskinPreferences& s) { return double(s.filter); }, 1);
        add("type", [](const CanvasOnionskinPreferences& s) { return double(s.type); }, 12);
        add("excludeStage", [](const CanvasOnionskinPreferences& s) { return double(s.excludeStage); }, 1);
        add("mode", [](const CanvasOnionskinPreferences& s) { return double(s.mode); }, 0);
        add("opacityStarting", [](const CanvasOnionskinPreferences& s) { return double(s.opacityStarting); }, 0.7f);
        add("opacityReduction", [](const CanvasOnionskinPreferences& s) { return double(s.opacityReduction); },
            0.15f);
        add("colorisation.r", [](const CanvasOnionskinPreferences& s) { return double(s.colorisation.r); }, o.r);
        add("colorisation.g", [](const CanvasOnionskinPreferences& s) { return double(s.colorisation.g); }, o.g);
        add("colorisation.b", [](const CanvasOnionskinPreferences& s) { return double(s.colorisation.b); }, 0);
        add("colorisation.a", [](const CanvasOnionskinPreferences& s) { return double(s.colorisation.a); }, 0.8f);
    }
    return cases;
}

// Single values go through setters, while sub-records are written in place through the references
// their accessors return, so reset() has to restore both kinds.
void changeEverything(CanvasPreferences& p)
{
    p.setAntialiasing(CanvasAntialiasing8x);
    p.setExteriorColor(G3D::Color3(0.1f, 0.2f, 0.3f));
    p.setExteriorOpacity(0.1f);
    p.setToolHandleScale(2.0f);
    p.setSingleScrollWheelMode(CanvasScrollWheelPan);
    p.setSplitScrollWheelMode(CanvasScrollWheelDisable);
    p.setBrushOverlayMode(CanvasBrushOverlayAlways);
    p.setTouchMode(TouchModeDisabled);
    p.setDoubleBuffer(DoubleBufferOn);
    p.setVSync(true);
    // Swaps in a record built by itself, whose alpha is 0.4 where the preferences use 0.8. A reset
    // that merely default-constructed the skins would leave 0.4 behind and fail on the
    // "colorisation.a" rows.
    p.onionskinPrev() = CanvasOnionskinPreferences();
    p.onionskinPrev().level = 4;
    p.onionskinNext().colorisation = G3D::Color4(0, 0, 1, 1);
    p.onionskinNext().opacityStarting = 0.2f;
    p.lightBox().type = 1;
    p.lightBox().opacity = 0.9f;
    p.grids().xSubdivisions = 8;
    p.grids().colorMeasured = G3D::Color4(0, 0, 0, 0);
    p.setQuickMaskColor(G3D::Color3(0, 0, 1));
    p.setQuickMaskOpacity(0.25f);
    p.setQuickMaskShowAsMask(false);
    p.setShowScroll(false);
    p.setEnableScroll(false);
    p.setExteriorScroll(true);
    p.setShowLayerBoundaries(true);
    p.setShowRulers(true);
}

} // namespace

TEST(CanvasPreferencesTest, ConstructionGivesEveryDefault)
{
    TestCanvasPreferences prefs;
    for (const Case& c : defaultCases())
        EXPECT_FLOAT_EQ(c.read(prefs), c.expected) << c.name;
}

TEST(CanvasPreferencesTest, ResetRestoresEveryDefaultAndTheSubRecords)
{
    TestCanvasPreferences prefs;
    // Must come before reset(): on a fresh object the table would pass even if reset() did
    // nothing.
    changeEverything(prefs);
    prefs.reset();
    for (const Case& c : defaultCases())
        EXPECT_FLOAT_EQ(c.read(prefs), c.expected) << c.name;
}

TEST(CanvasPreferencesTest, StandaloneOnionSkinIsRedAtPointFour)
{
    const CanvasOnionskinPreferences onion;
    EXPECT_EQ(onion.colorisation, G3D::Color4(1.0f, 0.0f, 0.0f, 0.4f));
    TestCanvasPreferences prefs;
    // The preferences override the record's own tint: the previous skin stays red but goes from
    // alpha 0.4 to 0.8, and the next skin turns green.
    EXPECT_EQ(prefs.onionskinPrev().colorisation, G3D::Color4(1.0f, 0.0f, 0.0f, 0.8f));
    EXPECT_EQ(prefs.onionskinNext().colorisation, G3D::Color4(0.0f, 1.0f, 0.0f, 0.8f));
}

} // namespace CanvasPreferencesTestCases
