/*
 * Draws panel cards into a small in-memory image and probes single pixels to pin the layout,
 * colours and thumbnail life cycle of DrawSkiaThumbnails. The fixture holds one project, one panel
 * and one drawer, and its draw helper repaints the whole image before each card. The helper's
 * result tells whether a thumbnail is still outstanding, so tests with a preview draw once to
 * start the job, wait for the jobs, then draw again to see the picture. Thumbnails held by the
 * drawer carry over between draws within a test.
 */
#include "App/Drawing/DrawSkiaThumbnails.h"
#include "App/Drawing/DrawSkiaStyle.h"

#include "tests/App/Drawing/DrawingTestApp.h"
#include "tests/App/Drawing/DrawingTestProject.h"

#include <gtest/gtest.h>

namespace DrawSkiaThumbnailsTestCases {

namespace {

// Opaque black marks pixels that a drawer has left alone.
constexpr QRgb kBackground = 0xff000000;

// A band rather than an exact match, because the red previews pass through JPEG and scaling, and
// the red marks may be blended at their edges.
bool reddish(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 70 && qBlue(c) < 70;
}

class DrawSkiaThumbnailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DrawingTest::ensureGuiApplication();
        panel = DrawingTest::addPanel(project, "P1");
        panel->setChangedSinceSave(false);
    }

    // A 100 x 120 cell at (0, 0) with a 60 x 34 thumbnail (dx = 20).
    bool draw(bool current = false, bool selected = false, int thumbnailHeight = 34, float ratio = 1.0f) {
        // Without this fill, pixels of the previous draw could satisfy a later probe.
        image.fill(QColor::fromRgba(kBackground));
        QPainter painter(&image);
        return drawer.drawPanel(&painter, panel, &project, settings, style, current, selected, ratio, 0, 0, 100, 120,
                                60, thumbnailHeight);
    }

    // 160 x 90 matches the thumbnail cell: 60 x 90 / 160 = 33.75, rounded to the 34 that draw()
    // uses by default.
    Project project{160, 90};
    std::shared_ptr<Panel> panel;
    DrawSkiaThumbnails drawer;
    DrawSkiaThumbnails::Settings settings;
    DrawSkiaStyle style;
    QImage image = DrawingTest::surface(100, 120);
};

TEST_F(DrawSkiaThumbnailsTest, TextSizesAndDurationFormatFollowTheCellWidth) {
    // Several pairs sit on both sides of a step: 69 and 70, 89 and 90, 180 and 181.
    const std::vector<std::pair<int, int>> nameSizes = {{69, 3},  {70, 4},  {89, 4},   {90, 5},  {109, 6},
                                                        {124, 7}, {134, 8}, {159, 9}, {180, 10}, {181, 11}};
    for (const auto& [width, size] : nameSizes)
        EXPECT_EQ(DrawSkiaThumbnails::nameFontSize(width), size) << width;
    EXPECT_EQ(DrawSkiaThumbnails::durationText(25, 90), "25 frames");
    // The unit is shortened below a width of 90, the same width at which the name goes from size 4
    // to 5.
    EXPECT_EQ(DrawSkiaThumbnails::durationText(25, 89), "25 fm");
    EXPECT_EQ(DrawSkiaThumbnails::durationFontSize(124), 7);
    EXPECT_EQ(DrawSkiaThumbnails::durationFontSize(134), 8);
    // The duration reaches size 9 at 135, a step of its own that the name table above does not
    // probe.
    EXPECT_EQ(DrawSkiaThumbnails::durationFontSize(135), 9);
}

TEST_F(DrawSkiaThumbnailsTest, CardColourFollowsTheStateAndNothingIsDrawnWithoutAPanel) {
    EXPECT_FALSE(draw());
    // x 10 lies left of the thumbnail, which spans x 20 to 80, so this pixel shows the card's own
    // fill.
    EXPECT_EQ(DrawingTest::at(image, 10, 60), style.itemDarkColor);
    draw(false, true);
    EXPECT_EQ(DrawingTest::at(image, 10, 60), style.itemSelectedColor);
    // With both flags set, the current colour wins over the selected one.
    draw(true, true);
    EXPECT_EQ(DrawingTest::at(image, 10, 60), style.itemCurrentColor);

    // The helper passes a valid panel and project each time, so the null cases call the drawer
    // directly on a freshly filled image.
    image.fill(QColor::fromRgba(kBackground));
    QPainter painter(&image);
    EXPECT_FALSE(drawer.drawPanel(&painter, nullptr, &project, settings, style, false, false, 1, 0, 0, 100, 120, 60,
                                  34));
    EXPECT_FALSE(drawer.drawPanel(&painter, panel, nullptr, settings, style, false, false, 1, 0, 0, 100, 120, 60, 34));
    painter.end();
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(image, 0, 0, 100, 120, kBackground));
}

TEST_F(DrawSkiaThumbnailsTest, APanelWithoutPreviewShowsTheCanvasBackgroundLimitedToAByte) {
    project.settings()->setCanvasBackgroundColor(G3D::Color3(1.5f, 0.2f, 0.0f));
    EXPECT_FALSE(draw());
    // Red 1.5 is held at 255 where 1.5 x 255 would be 382; green is 0.2 x 255 = 51. The probe is
    // inside the thumbnail area, x 20 to 80 and y 4 to 38.
    EXPECT_EQ(DrawingTest::at(image, 50, 20), qRgb(255, 51, 0));
}

TEST_F(DrawSkiaThumbnailsTest, AThumbnailIsPendingUntilItsJobIsCollectedAndOnlyDrawnAtItsHeight) {
    panel->setPreviewImageCompressed(DrawingTest::jpegPreview(160, 90, 250, 0, 0));
    EXPECT_TRUE(draw());
    // The grey placeholder fills the thumbnail area while the job is outstanding.
    EXPECT_EQ(DrawingTest::at(image, 50, 20), 0xff646464u);
    drawer.waitForJobs();
    EXPECT_FALSE(draw());
    EXPECT_TRUE(reddish(DrawingTest::at(image, 50, 20)));

    // Another thumbnail height: the refresh placeholder until the caller clears.
    EXPECT_TRUE(draw(false, false, 40));
    drawer.waitForJobs();
    // Waiting does not help here: the thumbnail made for height 34 is still held, so a height of
    // 40 keeps reporting pending.
    EXPECT_TRUE(draw(false, false, 40));
    drawer.clearPanelThumbanailPreviews();
    EXPECT_TRUE(draw(false, false, 40));
    drawer.waitForJobs();
    EXPECT_FALSE(draw(false, false, 40));

    // A new preview object makes a new thumbnail.
    panel->setPreviewImageCompressed(DrawingTest::jpegPreview(160, 90, 0, 0, 250));
    // Replacing the preview is enough to start a new job at the same height, with no clearing in
    // between.
    EXPECT_TRUE(draw(false, false, 40));
    drawer.waitForJobs();
    EXPECT_FALSE(draw(false, false, 40));
    EXPECT_GT(qBlue(DrawingTest::at(image, 50, 20)), 200);
}

TEST_F(DrawSkiaThumbnailsTest, ATooSmallThumbnailLeavesItsAreaEmptyButKeepsItsHeight) {
    panel->setPreviewImageCompressed(DrawingTest::jpegPreview(160, 90, 250, 0, 0));
    // With name and information hidden, the action block comes directly below the thumbnail area,
    // so its rule reveals the height kept for it.
    settings.showName = false;
    settings.showInfo = false;
    settings.showAction = true;
    panel->setActionText("");
    // 4 logical pixels at ratio 1 are below 5 device pixels.
    EXPECT_FALSE(draw(false, false, 4));
    EXPECT_EQ(DrawingTest::at(image, 50, 6), style.itemDarkColor);
    // The action block's rule sits at 4 + 4 + 2.
    EXPECT_NE(DrawingTest::at(image, 50, 10), style.itemDarkColor);
    // The row above the rule is still plain card. Had the skipped thumbnail given up its height,
    // the rule would sit at 4 + 0 + 2 = 6.
    EXPECT_EQ(DrawingTest::at(image, 50, 9), style.itemDarkColor);
    // At ratio 2 the same height is 8 device pixels: a thumbnail is made.
    EXPECT_TRUE(draw(false, false, 4, 2.0f));
}

TEST_F(DrawSkiaThumbnailsTest, AZeroDurationShowsARedDurationAndARedCross) {
    EXPECT_FALSE(draw());
    EXPECT_FALSE(reddish(DrawingTest::at(image, 10, 12)));
    // The comparison binds looser than the subtraction, so each pixel adds 1 when its red exceeds
    // its green by more than 50. Counting a difference also catches the blended edges of small
    // text.
    int redText = 0;
    // The duration's half of the information line: y 4 + 34 + 16 + 2 to + 12.
    for (int y = 56; y < 66; ++y)
        for (int x = 50; x < 80; ++x)
            redText += qRed(image.pixel(x, y)) - qGreen(image.pixel(x, y)) > 50;
    EXPECT_EQ(redText, 0);

    project.settings()->setCustomTimingPanelDuration(panel->uuid(), 0);
    EXPECT_FALSE(draw());
    EXPECT_TRUE(reddish(DrawingTest::at(image, 10, 12)));
    // x 10 and x 90 mirror each other about the cell's centre at x 50, so both strokes of the
    // cross are probed.
    EXPECT_TRUE(reddish(DrawingTest::at(image, 90, 12)));
    // The count goes on from the 0 checked above, so it needs no reset.
    for (int y = 56; y < 66; ++y)
        for (int x = 50; x < 80; ++x)
            redText += qRed(image.pixel(x, y)) - qGreen(image.pixel(x, y)) > 50;
    EXPECT_GT(redText, 0);
}

TEST_F(DrawSkiaThumbnailsTest, LoadedMarksShowOnlyWithDevelopmentFeatures) {
    // The marks stand for loaded parts of the panel, so the test means nothing unless the canvas
    // is loaded.
    ASSERT_TRUE(panel->canvasLoaded());
    // The marks' half of the information line: x 20 + 12 to 50, y 56 to 66.
    auto marks = [&] { return DrawingTest::anyPixelDiffers(image, 20, 56, 50, 66, style.itemDarkColor); };
    draw();
    EXPECT_FALSE(marks());
    settings.showDevelopmentFeatures = true;
    draw();
    EXPECT_TRUE(marks());
}

TEST_F(DrawSkiaThumbnailsTest, PlusCardHasTwoBarsAroundItsCentre) {
    image.fill(QColor::fromRgba(kBackground));
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        drawer.drawPlusSymbol(&painter, style, 0, 0, 100, 100);
    }
    // s = 100: bars 2 * 4 wide and 2 * 25 long about (50, 50).
    EXPECT_EQ(DrawingTest::at(image, 50, 30), 0xff5f5f5fu);
    EXPECT_EQ(DrawingTest::at(image, 30, 50), 0xff5f5f5fu);
    // The upright bar starts at y 50 - 25 = 25, so y 20 is beyond its end.
    EXPECT_EQ(DrawingTest::at(image, 50, 20), kBackground);
    // The bar covers x 46 to 54, so x 55 is just beside it.
    EXPECT_EQ(DrawingTest::at(image, 55, 30), kBackground);
}

} // namespace

} // namespace DrawSkiaThumbnailsTestCases
