#include "App/Drawing/DrawSkiaThumbnailsMap.h"

#include "tests/App/Drawing/DrawingTestApp.h"
#include "tests/App/Drawing/DrawingTestProject.h"

#include <gtest/gtest.h>

namespace DrawSkiaThumbnailsMapTestCases {

namespace {

class DrawSkiaThumbnailsMapTest : public ::testing::Test {
protected:
    void SetUp() override { DrawingTest::ensureGuiApplication(); }

    // 160 x 90 canvases: a 116-pixel map has 57-pixel thumbnails, 65-pixel rows.
    Project project{160, 90};
    DrawSkiaThumbnailsMap map;
};

TEST_F(DrawSkiaThumbnailsMapTest, RowsFollowTheDefaultCanvasAspect) {
    EXPECT_EQ(DrawSkiaThumbnailsMap::thumbnailHeight(&project, 116), 57);
    EXPECT_EQ(DrawSkiaThumbnailsMap::cellHeight(&project, 116), 65);
    Project empty(0, 0);
    EXPECT_EQ(DrawSkiaThumbnailsMap::cellHeight(&empty, 116), 8);
}

TEST_F(DrawSkiaThumbnailsMapTest, WindowSizeScrollAndHitTestsFollowTheRows) {
    for (int i = 0; i < 3; ++i)
        DrawingTest::addPanel(project, "P" + std::to_string(i));
    EXPECT_EQ(map.viewWindowSize(&project, 0, 5, 116), 4 * 65);
    EXPECT_EQ(map.insidePanel(&project, 0, 5, 116, 1000, 1, 0), -1);

    // Short content: the scroll stays unlimited, moving the cards down so
    // that the window is centred: 260 / 2 - 1000 / 2 - 4.
    EXPECT_EQ(DrawSkiaThumbnailsMap::mapScroll(&project, 0, 5, 116, 1000), -374);
    EXPECT_EQ(map.insidePanel(&project, 0, 5, 116, 1000, 1, 373), -1);
    EXPECT_EQ(map.insidePanel(&project, 0, 5, 116, 1000, 1, 374), 0);
    EXPECT_EQ(map.insidePanel(&project, 0, 5, 116, 1000, 1, 439), 0);
    EXPECT_EQ(map.insidePanel(&project, 0, 5, 116, 1000, 1, 440), 1);
    // The window spans the unclamped visible count: 370 to 370 + 5 x 65.
    EXPECT_FALSE(map.insideViewWindow(&project, 0, 5, 116, 1000, 1, 369));
    EXPECT_TRUE(map.insideViewWindow(&project, 0, 5, 116, 1000, 1, 370));
    EXPECT_TRUE(map.insideViewWindow(&project, 0, 5, 116, 1000, 1, 695));
    EXPECT_FALSE(map.insideViewWindow(&project, 0, 5, 116, 1000, 1, 696));

    // An empty entry takes no row but keeps its index.
    project.panels().insert(project.panels().begin() + 1, nullptr);
    const int s = DrawSkiaThumbnailsMap::mapScroll(&project, 0, 5, 116, 1000);
    EXPECT_EQ(map.insidePanel(&project, 0, 5, 116, 1000, 1, 65 + 1 - s), 2);

    EXPECT_EQ(map.moveViewNewStartPanelIdx(&project, 2, 0, 116, 0, 1, 100, 230), 4);
    EXPECT_EQ(map.moveViewNewStartPanelIdx(&project, 2, 0, 116, 0, 1, 100, 99), 1);
}

TEST_F(DrawSkiaThumbnailsMapTest, TallContentLimitsTheScroll) {
    for (int i = 0; i < 30; ++i)
        DrawingTest::addPanel(project, "P" + std::to_string(i));
    EXPECT_EQ(map.viewWindowSize(&project, 0, 5, 116), 5 * 65);
    EXPECT_EQ(DrawSkiaThumbnailsMap::mapScroll(&project, 0, 3, 116, 300), 0);
    EXPECT_EQ(DrawSkiaThumbnailsMap::mapScroll(&project, 28, 3, 116, 300), 31 * 65 - 300);
    EXPECT_EQ(DrawSkiaThumbnailsMap::mapScroll(&project, 10, 3, 116, 300), 97 + 650 - 150 - 4);
}

TEST_F(DrawSkiaThumbnailsMapTest, CardsShowStateAndTagAndThumbnailsArriveLater) {
    auto p0 = DrawingTest::addPanel(project, "P0");
    auto p1 = DrawingTest::addPanel(project, "P1");
    DrawingTest::addPanel(project, "P2");
    project.setCurrentPanelUuid(p0->uuid(), false, true);
    project.settings()->setPanelTagColor(p1->uuid(), PanelTagColorRed);
    QImage image = DrawingTest::surface(116, 400);
    auto draw = [&] {
        image.fill(Qt::black);
        QPainter painter(&image);
        // The window over the last panel: start 2, one panel.
        return map.drawVerticalMap(&painter, &project, 2, 1, 116, 400, 1.0f);
    };
    EXPECT_FALSE(draw());
    const int s = DrawSkiaThumbnailsMap::mapScroll(&project, 2, 1, 116, 400);
    auto row = [&](int k) { return k * 65 - s; };
    // Left of the thumbnail area, inside the card.
    EXPECT_NEAR(qRed(DrawingTest::at(image, 9, row(0) + 20)), 180, 2);
    EXPECT_NEAR(qGreen(DrawingTest::at(image, 9, row(0) + 20)), 180, 2);
    EXPECT_NEAR(qRed(DrawingTest::at(image, 9, row(1) + 20)), 50, 2);
    EXPECT_EQ(qGreen(DrawingTest::at(image, 9, row(1) + 20)), 0);
    // The add-panel card's plus sign.
    EXPECT_EQ(DrawingTest::at(image, 58, row(3) + 28), 0xff787878u);

    p0->setPreviewImageCompressed(DrawingTest::jpegPreview(160, 90, 0, 0, 250));
    EXPECT_TRUE(draw());
    EXPECT_EQ(DrawingTest::at(image, 58, row(0) + 10), 0xff646464u);
    map.waitForJobs();
    EXPECT_FALSE(draw());
    EXPECT_GT(qBlue(DrawingTest::at(image, 58, row(0) + 10)), 200);
}

TEST_F(DrawSkiaThumbnailsMapTest, MiniMapScrollsWithTheGridAndNeverDividesByAnEmptySpan) {
    // Grid 900 wide, mini map 900 wide: k = 0.9. Content 1000 + 100 + 10.
    const std::vector<int> cells = {0, 500, 1000};
    auto g = DrawSkiaThumbnailsMiniMap::geometry(cells, 900, 500, 305, 900, 100);
    EXPECT_FLOAT_EQ(g.k, 0.9f);
    EXPECT_EQ(g.total, 1110);
    EXPECT_EQ(g.scroll, 249); // (ceil(999) - 500) x 305 / 610

    // A grid no taller than its viewport does not scroll the mini map.
    EXPECT_EQ(DrawSkiaThumbnailsMiniMap::geometry(cells, 900, 1110, 40, 900, 100).scroll, 0);
    EXPECT_EQ(DrawSkiaThumbnailsMiniMap::geometry(cells, 900, 2000, 40, 900, 100).scroll, 0);
    // No cells: only the margin.
    g = DrawSkiaThumbnailsMiniMap::geometry({}, 900, 500, 0, 900, 100);
    EXPECT_EQ(g.total, 110);
    EXPECT_EQ(g.scroll, 0);

    DrawSkiaThumbnailsMiniMap mini;
    // mouse 10 below the map: 10 + 249 - 274 = -15, over k: -16; fitted to
    // the content (x 1.998): -29, over k: -32.
    EXPECT_EQ(mini.mapToViewY(cells, 900, 500, 305, 0, 900, 500, 100, 10, false), -16);
    EXPECT_EQ(mini.mapToViewY(cells, 900, 500, 305, 0, 900, 500, 100, 10, true), -32);
    EXPECT_EQ(mini.mapToViewY(cells, 900, 1110, 305, 0, 900, 500, 100, 10, false), -293);
    // Window top 274 - 249 = 25, height 450, both ends outside.
    EXPECT_FALSE(mini.insideViewWindowY(cells, 900, 500, 305, 0, 900, 500, 100, 25));
    EXPECT_TRUE(mini.insideViewWindowY(cells, 900, 500, 305, 0, 900, 500, 100, 26));
    EXPECT_TRUE(mini.insideViewWindowY(cells, 900, 500, 305, 0, 900, 500, 100, 474));
    EXPECT_FALSE(mini.insideViewWindowY(cells, 900, 500, 305, 0, 900, 500, 100, 475));
}

TEST_F(DrawSkiaThumbnailsMapTest, MiniMapDrawsCellsInTagColoursOverItsBackground) {
    auto p0 = DrawingTest::addPanel(project, "P0");
    auto p1 = DrawingTest::addPanel(project, "P1");
    project.setCurrentPanelUuid(p0->uuid(), false, true);
    project.settings()->setPanelTagColor(p1->uuid(), PanelTagColorGreen);
    // k = 0.9 with a 100-pixel grid and a 100-pixel map at (10, 0); cells
    // 40 x 40 at grid (0, 0) and (0, 200): 36 x 36 less 2, from x 10 + 36.
    DrawSkiaThumbnailsMiniMap mini;
    QImage image = DrawingTest::surface(120, 300);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // The view window (scroll 250) lies below the cells: 225 to 495.
        mini.drawMiniMap(&painter, &project, {0, 0}, {0, 200}, {-1, -1}, 100, 1000, 250, 10, 0, 100, 300, 40, 40);
    }
    EXPECT_EQ(DrawingTest::at(image, 5, 250), 0xff000000u);
    EXPECT_EQ(DrawingTest::at(image, 100, 150), 0xff5a5a5au);
    EXPECT_EQ(DrawingTest::at(image, 10, 150), 0xff828282u);
    EXPECT_NE(DrawingTest::at(image, 100, 240), 0xff5a5a5au);
    // Cell 1 at (46, 180): green at alpha 50 over the background.
    const QRgb cell = DrawingTest::at(image, 60, 195);
    EXPECT_NEAR(qRed(cell), 0x5a * 205 / 255, 2);
    EXPECT_GT(qGreen(cell), qRed(cell) + 30);

    // Without cells nothing is read past the lists.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        mini.drawMiniMap(&painter, &project, {}, {}, {}, 100, 1000, 0, 10, 0, 100, 300, 40, 40);
    }
    EXPECT_EQ(DrawingTest::at(image, 100, 290), 0xff5a5a5au);
}

} // namespace

} // namespace DrawSkiaThumbnailsMapTestCases
