/*
 * Checks the text helpers by their results and the border, origin cross, safe region and overlay
 * texts by reading pixels from a 200 by 100 surface. The surface starts transparent, so a value of
 * 0 means that nothing was painted there. Overlay texts also depend on the calls before them:
 * drawText reads and advances the GuidesTextOffsets it is given. Texts for one image therefore
 * share one such object, in drawing order, and a wiped image needs a new one.
 */
#include "App/Drawing/DrawSkiaCanvasGuidesOverlays.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Base/Color4.h"
#include "Core/OverlayText.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "tests/App/Drawing/DrawingTestApp.h"
#include "tests/App/Drawing/DrawingTestProject.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace DrawSkiaCanvasGuidesOverlaysTestCases {

namespace {

class DrawSkiaCanvasGuidesOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        DrawingTest::ensureGuiApplication();
        panel = DrawingTest::addPanel(project, "Shot 1");
        // Clears whatever the surface helper filled in, since the tests below compare unpainted
        // pixels with 0.
        surface.fill(Qt::transparent);
    }

    // The same size as the surface, so project coordinates and surface pixels coincide in the
    // expected numbers.
    Project project{200, 100};
    std::shared_ptr<Panel> panel;
    CanvasBaseSettings settings;
    DrawSkiaCanvasGuidesOverlays drawer;
    QImage surface = DrawingTest::surface(200, 100);
};

TEST_F(DrawSkiaCanvasGuidesOverlaysTest, OverlayTextsAndSizes) {
    OverlayText overlay;
    overlay.textSize = 2.3f;
    overlay.textSizeUnits = 2;
    // Unit 2 is a percentage of the height passed in: 2.3 / 100 x 1080 = 24.84. Unit 1 below
    // returns the size unchanged, whatever the height.
    EXPECT_NEAR(DrawSkiaCanvasGuidesOverlays::overlayFontSize(overlay, 1080), 24.84f, 1e-4);
    overlay.textSizeUnits = 1;
    EXPECT_FLOAT_EQ(DrawSkiaCanvasGuidesOverlays::overlayFontSize(overlay, 1080), 2.3f);

    struct Case {
        float focalLength;
        const char* text;
    };
    // Dashes depend on the magnitude: 0.005 and -0.005 both give them, while -0.01 is printed with
    // its sign. 18.456 pins the rounding to two decimals.
    for (const Case& c : {Case{0.005f, " -- mm"}, Case{-0.005f, " -- mm"}, Case{35.0f, "35.00mm"},
                          Case{-0.01f, "-0.01mm"}, Case{18.456f, "18.46mm"}})
        EXPECT_EQ(DrawSkiaCanvasGuidesOverlays::focalLengthText(c.focalLength), c.text) << c.focalLength;

    // Not in the timing order: dashes. Custom timing at 25 fps: panels of 30
    // and 1525 frames; the second runs from 1 s 5 fr to 62 s 5 fr + 25 fr.
    ProjectSettings& s = *project.settings();
    EXPECT_EQ(DrawSkiaCanvasGuidesOverlays::timeCodeText(s, "{not a panel}"), "--:--:-- - --:--:--");
    auto second = DrawingTest::addPanel(project, "Shot 2");
    s.setPlaybackType(ProjectPlaybackTypeCustom);
    s.setCustomTimingPanelDuration(panel->uuid(), 30);
    s.setCustomTimingPanelDuration(second->uuid(), 1525);
    // Both durations are set before the list is rebuilt, and the time codes are read only after
    // that.
    s.updateTimingPanelDurationsList();
    EXPECT_EQ(DrawSkiaCanvasGuidesOverlays::timeCodeText(s, panel->uuid()), "00:00:00 - 00:01:05");
    // The fields are minutes, seconds and frames. The end is 30 + 1525 = 1555 frames, which is 62
    // x 25 + 5, so 62 seconds and 5 frames become 01:02:05.
    EXPECT_EQ(DrawSkiaCanvasGuidesOverlays::timeCodeText(s, second->uuid()), "00:01:05 - 01:02:05");
}

TEST_F(DrawSkiaCanvasGuidesOverlaysTest, TagBandIsHalfTheWidthFractionThickAndPassesTheEdges) {
    // W 200, H 100, width 0.2: 10 rows at the top and bottom from one pixel
    // outside, 20 columns at the sides.
    drawer.drawThickBorder(surface, settings, panel, 0.2f, G3D::Color4(0, 1, 0, 1));
    const QRgb green = 0xff00ff00;
    // Starting one pixel outside, the 10 rows are -1 to 8 at the top and 91 to 100 at the bottom,
    // which leaves 9 visible rows on either side.
    EXPECT_EQ(DrawingTest::at(surface, 100, 0), green);
    EXPECT_EQ(DrawingTest::at(surface, 100, 8), green);
    EXPECT_EQ(DrawingTest::at(surface, 100, 9), 0u);
    EXPECT_EQ(DrawingTest::at(surface, 100, 91), green);
    EXPECT_EQ(DrawingTest::at(surface, 100, 90), 0u);
    EXPECT_EQ(DrawingTest::at(surface, 100, 99), green);
    // The sides follow the same rule with 20 columns: -1 to 18 on the left and 181 to 200 on the
    // right.
    EXPECT_EQ(DrawingTest::at(surface, 18, 50), green);
    EXPECT_EQ(DrawingTest::at(surface, 19, 50), 0u);
    EXPECT_EQ(DrawingTest::at(surface, 181, 50), green);
    EXPECT_EQ(DrawingTest::at(surface, 180, 50), 0u);
}

TEST_F(DrawSkiaCanvasGuidesOverlaysTest, UnrotatedOriginCrossSnapsToWholePixels) {
    // L = 0.15 x 100 = 15: the vertical arm from 42.5 (up to 43) to 57.5
    // (up to 58) at x 100; the horizontal arm from 92.5 (up to 93) to 107.5
    // (down to 107) at y 50.
    drawer.drawOrigin(surface, settings, panel, 0.15f, G3D::Color4(1, 0, 0, 1));
    // The rounded end is exclusive: 43 to 58 paints rows 43 to 57. The horizontal arm from 93 to
    // 107 paints columns 93 to 106.
    EXPECT_EQ(DrawingTest::at(surface, 100, 42), 0u);
    EXPECT_EQ(DrawingTest::at(surface, 100, 43), 0xffff0000u);
    EXPECT_EQ(DrawingTest::at(surface, 100, 57), 0xffff0000u);
    EXPECT_EQ(DrawingTest::at(surface, 92, 50), 0u);
    EXPECT_EQ(DrawingTest::at(surface, 93, 50), 0xffff0000u);
    EXPECT_EQ(DrawingTest::at(surface, 106, 50), 0xffff0000u);
    EXPECT_EQ(DrawingTest::at(surface, 109, 50), 0u);
}

TEST_F(DrawSkiaCanvasGuidesOverlaysTest, SafeRegionsFrameTheCentredFraction) {
    // Visibility is set on the canvas settings, while the fraction and the colour are set on the
    // project's guides settings. Half of 200 by 100 is a frame of 100 by 50, centred.
    settings.setShowActionSafeRegion(true);
    auto guides = project.settings()->overlaysGuidesSettings();
    guides->setActionSafeRegion(0.5f);
    guides->setActionSafeRegionColor(G3D::Color4(0, 0, 1, 1));
    drawer.drawGuides(surface, settings, guides, panel);
    // Corners (50, 25) and (150, 75).
    EXPECT_EQ(DrawingTest::at(surface, 50, 50), 0xff0000ffu);
    EXPECT_EQ(DrawingTest::at(surface, 100, 25), 0xff0000ffu);
    EXPECT_EQ(DrawingTest::at(surface, 100, 50), 0u);
    EXPECT_EQ(DrawingTest::at(surface, 49, 50), 0u);
}

TEST_F(DrawSkiaCanvasGuidesOverlaysTest, TextsAtOneAnchorStackWithAQuarterLineGap) {
    auto overlay = std::make_shared<OverlayText>();
    overlay->textSize = 10.0f;
    overlay->textSizeUnits = 0;
    overlay->horizontalOffset = 5;
    overlay->horizontalOffsetUnits = 0;
    overlay->verticalOffset = 3;
    overlay->verticalOffsetUnits = 0;
    overlay->backgroundColor = G3D::Color4(0, 0, 0, 1);
    overlay->textColor = G3D::Color4(0, 0, 0, 1);
    // Measured with the same font call and paint device, so the expected rows follow whichever
    // face the system supplies for Arial.
    const QFontMetricsF metrics(DrawSkiaBase::sizedFont(QFont("Arial"), 10.0f, &surface), &surface);
    // Both values are cut to whole pixels after scaling. A line spacing of 11.5 would give a
    // height of 14 (12 x 1.2 = 14.4) and a gap of 2 (2.875).
    const int lh = static_cast<int>(std::ceil(metrics.lineSpacing()) * 1.2);
    const int gap = static_cast<int>(metrics.lineSpacing() * 0.25);
    ASSERT_GT(gap, 0);

    GuidesTextOffsets offsets;
    drawer.drawText(surface, overlay, "one", 200, 100, offsets);
    EXPECT_EQ(offsets.topLeft, lh + gap);
    drawer.drawText(surface, overlay, "two\nlines", 200, 100, offsets);
    // The gap is added once per text, not per line. With a height of 14 and a gap of 2 the offset
    // goes from 16 to 46.
    EXPECT_EQ(offsets.topLeft, lh + gap + 2 * lh + gap);
    // Backgrounds: rows 3 to 3 + lh, then from 3 + lh + gap for two lines.
    const int x = 6;
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, 2)), 0);
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, 3)), 255);
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, 3 + lh - 1)), 255);
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, 3 + lh)), 0);
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, 3 + lh + gap)), 255);
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, 3 + lh + gap + 2 * lh - 1)), 255);
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, 3 + lh + gap + 2 * lh)), 0);

    // At the bottom the second text sits above the first.
    overlay->verticalAlignment = 2;
    surface.fill(Qt::transparent);
    GuidesTextOffsets bottom;
    drawer.drawText(surface, overlay, "one", 200, 100, bottom);
    drawer.drawText(surface, overlay, "two", 200, 100, bottom);
    // With a height of 14 and a gap of 2 the first text starts at row 83, rows 81 and 82 stay
    // clear, and row 80 is the last row of the second text.
    const int firstTop = 100 - 3 - lh;
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, firstTop)), 255);
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, firstTop - 1)), 0);
    EXPECT_EQ(qAlpha(DrawingTest::at(surface, x, firstTop - gap - 1)), 255);

    // An empty text draws nothing and moves nothing.
    GuidesTextOffsets untouched;
    surface.fill(Qt::transparent);
    // A prefix alone does not count as text: with an empty value the label is not drawn either.
    // The alignment is still bottom, hence the check of bottomLeft.
    overlay->prefix = "Label: ";
    drawer.drawText(surface, overlay, "", 200, 100, untouched);
    EXPECT_EQ(untouched.bottomLeft, 0);
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(surface, 0, 0, 200, 100, 0));
}

} // namespace

} // namespace DrawSkiaCanvasGuidesOverlaysTestCases
