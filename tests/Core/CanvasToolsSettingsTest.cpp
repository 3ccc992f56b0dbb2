/*
 * Checks the reset values of CanvasToolsSettings and the few members that do more than store a
 * value: tool switching, brush radius stepping, colour conversion and snapping a vector to 45
 * degrees. Each test builds its own Settings, whose constructor already leaves the reset values in
 * place. Colours and brushes are handed out as pointers that other code may keep, so setters and
 * reset() must change those objects in place. Text records are the exception, as reset() swaps
 * them for new ones.
 */
#include "Core/CanvasToolsSettings.h"

#include "Core/BrushPreset.h"
#include "Core/LayerTextStyleSheets.h"
#include "Core/LayerTextTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace CanvasToolsSettingsTestCases {

namespace {

// The persisted subclass lives on the interface side; tests need none of it.
class Settings : public CanvasToolsSettings {
public:
    void load(const std::string&) override {}
    void save(const std::string&) override {}
};

// Compares with a small tolerance because the expected points come from float roots and cosines,
// which need not match the result to the last bit.
void expectNear(const G3D::Vector2& v, float x, float y) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
}

} // namespace

TEST(CanvasToolsSettingsTest, ConstructionGivesResetValues) {
    Settings s;
    EXPECT_EQ(s.currentTool(), CanvasToolPaint);
    EXPECT_EQ(s.previousTool(), CanvasToolNone);
    EXPECT_EQ(s.currentToolColorRGB(), G3D::Color3(0.19f, 0.33f, 0.73f));
    // RGB and HSV are stored separately, so the initial HSV has to be the conversion of the
    // initial RGB.
    const G3D::Vector3 hsv = G3D::Color3::toHSV(G3D::Color3(0.19f, 0.33f, 0.73f));
    EXPECT_EQ(s.currentToolColorHSV().x, hsv.x);
    EXPECT_EQ(s.gradientColorA(), G3D::Color3(1, 0, 0));
    EXPECT_EQ(s.gradientColorB(), G3D::Color3(0, 1, 0));
    ASSERT_NE(s.paintBrush(), nullptr);
    ASSERT_NE(s.eraseBrush(), nullptr);
    // Paint and erase must not share one brush, or changing the radius of one would change the
    // other.
    EXPECT_NE(s.paintBrush(), s.eraseBrush());
    EXPECT_EQ(s.paintBrush()->radius(), 3.0f);
    EXPECT_NE(s.textCurrentFont(), nullptr);
    EXPECT_NE(s.textCurrentParagraphStyleSheet(), nullptr);
    EXPECT_NE(s.textCurrentCharacterStyleSheet(), nullptr);

    // Getters whose reset value is 0. Enums and flags are both cast to int so that one table can
    // hold them, and the name is printed when a value differs. A new setting belongs in this table
    // or the next one, depending on its reset value.
    const std::vector<std::pair<const char*, std::function<int(const Settings&)>>> ints = {
        {"targetPanelsMode", [](const Settings& t) { return int(t.targetPanelsMode()); }},
        {"targetPanelsLayersMode", [](const Settings& t) { return int(t.targetPanelsLayersMode()); }},
        {"handMode", [](const Settings& t) { return int(t.handMode()); }},
        {"zoomMode", [](const Settings& t) { return int(t.zoomMode()); }},
        {"paintBrushMode", [](const Settings& t) { return int(t.paintBrushMode()); }},
        {"eraseBrushMode", [](const Settings& t) { return int(t.eraseBrushMode()); }},
        {"fillMode", [](const Settings& t) { return int(t.fillMode()); }},
        {"smartFillQuickMode", [](const Settings& t) { return int(t.smartFillQuickMode()); }},
        {"paintBucketFillMode", [](const Settings& t) { return int(t.paintBucketFillMode()); }},
        {"gradientBehind", [](const Settings& t) { return int(t.gradientBehind()); }},
        {"selectionFillMode", [](const Settings& t) { return int(t.selectionFillMode()); }},
        {"smartSelectionFillQuickMode", [](const Settings& t) { return int(t.smartSelectionFillQuickMode()); }},
        {"magicWandFillMode", [](const Settings& t) { return int(t.magicWandFillMode()); }},
        {"moveMode", [](const Settings& t) { return int(t.moveMode()); }},
        {"transformSwitch", [](const Settings& t) { return int(t.transformOnCompleteSwitchToPreviousTool()); }},
        {"transformClear", [](const Settings& t) { return int(t.transformOnCompleteClearSelectionMask()); }},
        {"transformDistortMode", [](const Settings& t) { return int(t.transformDistortMode()); }},
    };
    for (const auto& [name, get] : ints)
        EXPECT_EQ(get(s), 0) << name;
    // The same kind of table for settings that start at 1, be it a flag that is on or the second
    // value of an enum.
    const std::vector<std::pair<const char*, std::function<int(const Settings&)>>> ones = {
        {"smartFillNewLayer", [](const Settings& t) { return int(t.smartFillNewLayer()); }},
        {"smartFillUseCanvasBoundary", [](const Settings& t) { return int(t.smartFillUseCanvasBoundary()); }},
        {"gradientInteractivePreview", [](const Settings& t) { return int(t.gradientInteractivePreview()); }},
        {"gradientNewLayer", [](const Settings& t) { return int(t.gradientNewLayer()); }},
        {"eyedropperAllVisibleLayers", [](const Settings& t) { return int(t.eyedropperAllVisibleLayers()); }},
        {"eyedropperComposite", [](const Settings& t) { return int(t.eyedropperCompositeBackgroundColor()); }},
        {"lassoSettings", [](const Settings& t) { return int(t.lassoSettings()); }},
        {"smartSelectionBoundary", [](const Settings& t) { return int(t.smartSelectionFillUseCanvasBoundary()); }},
        {"showBoundaries", [](const Settings& t) { return int(t.showBoundaries()); }},
        {"cloneMode", [](const Settings& t) { return int(t.cloneMode()); }},
        {"autoSelectMode", [](const Settings& t) { return int(t.autoSelectMode()); }},
    };
    for (const auto& [name, get] : ones)
        EXPECT_EQ(get(s), 1) << name;
    EXPECT_EQ(s.smartFillExpandAmount(), 100);
    EXPECT_EQ(s.smartSelectionFillExpandAmount(), 100);
    EXPECT_EQ(s.paintBucketFillTolerance(), 0.15f);
    EXPECT_EQ(s.magicWandFillTolerance(), 0.15f);
    EXPECT_EQ(s.paintBucketFillRangeX(), 1000);
    EXPECT_EQ(s.paintBucketFillRangeY(), 1000);
    EXPECT_EQ(s.magicWandFillRangeX(), 1000);
    EXPECT_EQ(s.magicWandFillRangeY(), 1000);
    EXPECT_EQ(s.gradientOpacityA(), 1.0f);
    EXPECT_EQ(s.gradientOpacityB(), 1.0f);
    EXPECT_EQ(s.textCursorPos(), -1);
    EXPECT_EQ(s.textSelectionStart(), -1);
    EXPECT_EQ(s.textSelectionEnd(), -1);

    const std::vector<float>& steps = s.radiusSteps();
    // Asserted before front() and back(), which are undefined on an empty vector.
    ASSERT_EQ(steps.size(), 45u);
    EXPECT_EQ(steps.front(), 0.5f);
    EXPECT_EQ(steps.back(), 2000.0f);
    // Strictly ascending: a repeated step fails here as well as one out of order.
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_LT(steps[i - 1], steps[i]);
}

TEST(CanvasToolsSettingsTest, SetCurrentToolRemembersPrevious) {
    Settings s;
    s.setCurrentTool(CanvasToolTransform);
    EXPECT_EQ(s.currentTool(), CanvasToolTransform);
    EXPECT_EQ(s.previousTool(), CanvasToolPaint);
    // Choosing the current tool again is not ignored: previous goes from Paint to Transform, the
    // same as current. Going back to the previous tool would then change nothing.
    s.setCurrentTool(CanvasToolTransform);
    EXPECT_EQ(s.previousTool(), CanvasToolTransform);
}

TEST(CanvasToolsSettingsTest, RadiusStepsMoveToNeighbouringStep) {
    // A radius between two steps moves to the nearest one in the asked direction: 12 goes up to 15
    // or down to 10. Outside the range a step leads back to the end value, 2500 down to 2000 and
    // 0.2 up to 0.5, while a step further out leaves the radius alone and does not clamp it.
    struct Case {
        float start;
        bool increase;
        float expected;
    };
    const std::vector<Case> cases = {
        {2000.0f, true, 2000.0f}, {0.5f, false, 0.5f},   {0.2f, true, 0.5f}, {2500.0f, false, 2000.0f},
        {12.0f, true, 15.0f},     {12.0f, false, 10.0f}, {3.0f, true, 3.5f}, {3.0f, false, 2.5f},
        {2500.0f, true, 2500.0f}, {0.2f, false, 0.2f},
    };
    for (const Case& c : cases) {
        // Settings are made anew for each case, and both brushes get the same start, so the paint
        // and erase versions are held to one table.
        Settings s;
        s.paintBrush()->setRadius(c.start);
        s.eraseBrush()->setRadius(c.start);
        if (c.increase) {
            s.paintRadiusIncrease();
            s.eraseRadiusIncrease();
        } else {
            s.paintRadiusDecrease();
            s.eraseRadiusDecrease();
        }
        EXPECT_EQ(s.paintBrush()->radius(), c.expected) << c.start << (c.increase ? " up" : " down");
        EXPECT_EQ(s.eraseBrush()->radius(), c.expected) << c.start << (c.increase ? " up" : " down");
    }
}

TEST(CanvasToolsSettingsTest, ResetKeepsSharedObjectsAndRenewsTextRecords) {
    Settings s;
    // These are taken before any change, so the checks below can tell whether an object was
    // updated in place or replaced.
    const auto rgb = s.currentToolColorRGBPtr();
    const auto hsv = s.currentToolColorHSVPtr();
    const auto gradient = s.gradientColorAPtr();
    const auto paint = s.paintBrush();
    const auto font = s.textCurrentFont();
    s.setCurrentToolColorRGB(G3D::Color3(1, 0, 0));
    // The setter writes through the shared object, so a holder of the pointer sees the new colour
    // without asking again. HSV follows in the same call: pure red has hue 0 and saturation 1.
    EXPECT_EQ(*rgb, G3D::Color3(1, 0, 0));
    EXPECT_EQ(hsv->x, 0.0f);
    EXPECT_EQ(hsv->y, 1.0f);
    s.setGradientColorA(G3D::Color3(0, 0, 1));
    EXPECT_EQ(*gradient, G3D::Color3(0, 0, 1));
    paint->setLabel("mine");
    paint->setRadius(40.0f);
    s.setFillMode(CanvasToolFillQuickMatte);
    s.setTextCursorPos(5);
    s.setCurrentTool(CanvasToolText);

    // Brush and colour pointers survive the reset and only their contents go back. The brush label
    // is left out of that: the radius returns to 3 but "mine" stays. The text font is a new
    // object, so code holding the old one must fetch it again.
    s.reset();
    EXPECT_EQ(s.currentToolColorRGBPtr(), rgb);
    EXPECT_EQ(*rgb, G3D::Color3(0.19f, 0.33f, 0.73f));
    EXPECT_EQ(s.gradientColorAPtr(), gradient);
    EXPECT_EQ(*gradient, G3D::Color3(1, 0, 0));
    EXPECT_EQ(s.paintBrush(), paint);
    EXPECT_EQ(paint->radius(), 3.0f);
    EXPECT_EQ(paint->label(), "mine");
    EXPECT_NE(s.textCurrentFont(), font);
    EXPECT_EQ(s.fillMode(), CanvasToolFillPaintBucket);
    EXPECT_EQ(s.textCursorPos(), -1);
    EXPECT_EQ(s.currentTool(), CanvasToolPaint);
    // None, not Text: reset() does not go through the usual tool switch, which would have
    // remembered the text tool.
    EXPECT_EQ(s.previousTool(), CanvasToolNone);
}

TEST(CanvasToolsSettingsTest, HsvSetterUpdatesRgb) {
    Settings s;
    // Hue runs from 0 to 1 around the colour circle, so 1/3 is 120 degrees, pure green at full
    // saturation and value.
    s.setCurrentToolColorHSV(G3D::Vector3(1.0f / 3.0f, 1.0f, 1.0f));
    EXPECT_NEAR(s.currentToolColorRGB().r, 0.0f, 1e-5f);
    EXPECT_NEAR(s.currentToolColorRGB().g, 1.0f, 1e-5f);
    EXPECT_NEAR(s.currentToolColorRGB().b, 0.0f, 1e-5f);
}

TEST(CanvasToolsSettingsTest, SnapKeepsLengthAndRoundsDirection) {
    G3D::Vector2 r;
    // The arguments are the start point, the end point and the result, which is a point and not an
    // offset. (10, 1) lies about 6 degrees off the x axis, so it snaps to 0 degrees, and keeping
    // the length sqrt(101) puts x slightly beyond 10.
    CanvasToolsSettings::snapVectorTo45Degree(G3D::Vector2(0, 0), G3D::Vector2(10, 1), r);
    expectNear(r, std::sqrt(101.0f), 0.0f);

    // From (1, 2) a length of 4 at 30 degrees is nearer to 45 than to 0, so each coordinate grows
    // by 4 x sqrt(0.5), about 2.83, giving (3.83, 4.83).
    const float c30 = std::cos(30.0f * 3.14159265f / 180.0f), s30 = std::sin(30.0f * 3.14159265f / 180.0f);
    CanvasToolsSettings::snapVectorTo45Degree(G3D::Vector2(1, 2), G3D::Vector2(1 + 4 * c30, 2 + 4 * s30), r);
    expectNear(r, 1 + 4 * std::sqrt(0.5f), 2 + 4 * std::sqrt(0.5f));

    struct Case {
        G3D::Vector2 to;
        G3D::Vector2 expected;
    };
    // The first two ends lie just above and just below the negative x axis, where the angle jumps
    // from 180 to -180 degrees; both must snap to the same direction. The others cover straight
    // down and two diagonals: (2, -2.1) has length sqrt(4 + 4.41) = 2.9, so each coordinate
    // becomes about 2.05 in size.
    const std::vector<Case> cases = {
        {{-10, 0.5f}, {-std::sqrt(100.25f), 0}},
        {{-10, -0.5f}, {-std::sqrt(100.25f), 0}},
        {{0.3f, -5}, {0, -std::sqrt(25.09f)}},
        {{-3, 3.2f}, {-std::sqrt(19.24f) * std::sqrt(0.5f), std::sqrt(19.24f) * std::sqrt(0.5f)}},
        {{2, -2.1f}, {std::sqrt(8.41f) * std::sqrt(0.5f), -std::sqrt(8.41f) * std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        CanvasToolsSettings::snapVectorTo45Degree(G3D::Vector2(0, 0), c.to, r);
        expectNear(r, c.expected.x, c.expected.y);
    }
    // Start and end are equal, so there is no direction to round. The start point must come back
    // exactly; a NaN from dividing by the zero length would fail both comparisons.
    CanvasToolsSettings::snapVectorTo45Degree(G3D::Vector2(3, 4), G3D::Vector2(3, 4), r);
    EXPECT_EQ(r.x, 3.0f);
    EXPECT_EQ(r.y, 4.0f);
}

} // namespace CanvasToolsSettingsTestCases
