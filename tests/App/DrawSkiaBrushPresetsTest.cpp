/*
 * Paints brush lists, folder headers and favourites into small images and checks heights, return
 * values and single pixels. The fixture's drawer lives for a whole test, so a thumbnail made by
 * one draw call can be reused by the next. drawList wipes the image before painting, so the pixels
 * read afterwards come from that call alone. Stroke previews are made by jobs: a first draw
 * returns false, waitForJobs follows, and the next draw returns true. Tip renders are counted
 * through the captured log.
 */
#include "App/Drawing/DrawSkiaBrushPresets.h"
#include "App/Drawing/DrawSkiaStyle.h"

#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/Log.h"
#include "tests/App/Drawing/DrawingTestApp.h"

#include <gtest/gtest.h>

#include <sstream>

namespace DrawSkiaBrushPresetsTestCases {

namespace {

constexpr QRgb kBackground = 0xff000000;
constexpr QRgb kCell = 0xff4b4b4b;
constexpr BrushPresetsDrawStyle kDefault = BrushPresetsDrawStyleDefault;

std::shared_ptr<BrushPreset> preset(const std::string& label, float radius = 6.0f) {
    auto p = std::make_shared<BrushPreset>(label);
    p->setRadius(radius);
    return p;
}

// Points the diagnostic stream at a string for the test's lifetime.
class CapturedLog {
public:
    // The redirect sits in the constructor body, after m_stream has been built. The destructor
    // body puts the old pointer back before m_stream is destroyed, so out does not keep pointing
    // at a dead stream.
    CapturedLog() : m_previous(out) { out = &m_stream; }
    ~CapturedLog() { out = m_previous; }
    int count(const std::string& text) const {
        const std::string all = m_stream.str();
        int n = 0;
        // Searching on from at + 1 counts overlapping matches too: "aa" is found twice in "aaa".
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

private:
    std::ostream* m_previous;
    std::ostringstream m_stream;
};

class DrawSkiaBrushPresetsTest : public ::testing::Test {
protected:
    // googletest constructs the fixture's members before SetUp, so the constructors of style and
    // drawer cannot rely on this call.
    void SetUp() override { DrawingTest::ensureGuiApplication(); }

    bool drawList(QImage& image, BrushPresetsStyle mode, const std::shared_ptr<BrushPresets>& library, int top,
                  int width) {
        image.fill(QColor::fromRgba(kBackground));
        // The painter ends when the function returns, so callers read the image with no painter
        // active on it.
        QPainter painter(&image);
        return drawer.drawBrushPresets(style, &painter, kDefault, mode, library, top, width, 1.0f);
    }

    DrawSkiaStyle style;
    DrawSkiaBrushPresets drawer;
};

TEST_F(DrawSkiaBrushPresetsTest, CellAndHeaderHeightsFollowThePreviewMode) {
    // Modes 0 and 5 pin the height for values outside 1 to 4: they get 48, the same as mode 2.
    const std::vector<std::pair<int, int>> cases = {{1, 24}, {2, 48}, {3, 54}, {4, 54}, {0, 48}, {5, 48}};
    for (const auto& [mode, height] : cases)
        EXPECT_EQ(DrawSkiaBrushPresets::brushWidgetHeight(kDefault, static_cast<BrushPresetsStyle>(mode)), height)
            << "mode " << mode;
    EXPECT_EQ(DrawSkiaBrushPresets::folderWidgetHeight(static_cast<BrushPresetsDrawStyle>(3)), 26);
}

TEST_F(DrawSkiaBrushPresetsTest, HeightEstimateCountsPresetsAndHeadersAndSkipsCollapsedContent) {
    auto library = std::make_shared<BrushPresets>();
    EXPECT_EQ(drawer.drawHeight(kDefault, BrushPresetsStyleList, library), 0);
    library->append(preset("a"));
    library->append(preset("b"));
    auto folder = std::make_shared<BrushFolder>("f");
    folder->add(preset("c"));
    library->append(folder);
    // Two loose presets, one header and the preset in the folder: 108 + 25 + 54 = 187. Collapsing
    // the folder below takes off its last 54 and leaves 133.
    EXPECT_EQ(drawer.drawHeight(kDefault, BrushPresetsStyleList, library), 2 * 54 + 25 + 54);
    folder->setCollapsed(true);
    EXPECT_EQ(drawer.drawHeight(kDefault, BrushPresetsStyleTip, library), 2 * 54 + 25);
}

TEST_F(DrawSkiaBrushPresetsTest, ListCellsAreTwentyFourHighAndAnUnknownModeDrawsOnlyTheBackground) {
    auto library = std::make_shared<BrushPresets>();
    library->append(preset("a"));
    library->append(preset("b"));
    QImage image = DrawingTest::surface(200, 120);

    EXPECT_TRUE(drawList(image, BrushPresetsStyleList, library, 0, 200));
    // With 24 rows to a cell, rows 23 and 47 are the gaps that end the first and second cell.
    EXPECT_EQ(DrawingTest::at(image, 100, 22), kCell);
    EXPECT_EQ(DrawingTest::at(image, 100, 23), kBackground);
    EXPECT_EQ(DrawingTest::at(image, 100, 25), kCell);
    EXPECT_EQ(DrawingTest::at(image, 100, 47), kBackground);
    // No tip in the list mode where the tip mode centres it.
    EXPECT_EQ(DrawingTest::at(image, 30, 10), kCell);

    // Mode 9 falls back to cells of 48 rows, so the second starts at 48 and row 47 is a gap. Both
    // interiors must be one flat colour, yet the draw still returns true because nothing is
    // pending.
    EXPECT_TRUE(drawList(image, static_cast<BrushPresetsStyle>(9), library, 0, 200));
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(image, 6, 1, 194, 46, kCell));
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(image, 6, 49, 194, 94, kCell));
    EXPECT_EQ(DrawingTest::at(image, 100, 47), kBackground);
}

TEST_F(DrawSkiaBrushPresetsTest, TipThumbnailsAreRenderedOnceAndCentredInTheCell) {
    auto library = std::make_shared<BrushPresets>();
    library->append(preset("round", 8.0f));
    QImage image = DrawingTest::surface(200, 60);
    // Created before the first draw so that its render is counted; the second draw must then add
    // no further line.
    CapturedLog log;
    EXPECT_TRUE(drawList(image, BrushPresetsStyleTip, library, 0, 200));
    EXPECT_NE(DrawingTest::at(image, 30, 24), kCell);
    EXPECT_EQ(DrawingTest::at(image, 30, 2), kCell);
    EXPECT_TRUE(drawList(image, BrushPresetsStyleTip, library, 0, 200));
    EXPECT_EQ(log.count("Regen Tip: round"), 1);
}

TEST_F(DrawSkiaBrushPresetsTest, StrokeThumbnailsArePendingFirstThenDrawnAndRedoneOnlyForANewWidth) {
    auto library = std::make_shared<BrushPresets>();
    library->append(preset("a"));
    library->append(preset("b"));
    QImage image = DrawingTest::surface(220, 120);

    // The strokes are white (the library paints the preview in the colour
    // it is given); nothing else in a cell comes near white.
    auto strokeIn = [&](int top) {
        // A handful of light pixels is not enough: more than 20 must exceed grey 240. The scan
        // covers 54 rows and 200 columns, which stays inside the 220 by 120 image for the tops
        // used here.
        int bright = 0;
        for (int y = top; y < top + 54; ++y)
            for (int x = 0; x < 200; ++x)
                bright += qGray(image.pixel(x, y)) > 240;
        return bright > 20;
    };
    EXPECT_FALSE(drawList(image, BrushPresetsStyleStroke, library, 0, 200));
    EXPECT_FALSE(strokeIn(0));
    EXPECT_FALSE(strokeIn(54));
    drawer.waitForJobs();
    EXPECT_TRUE(drawList(image, BrushPresetsStyleStroke, library, 0, 200));
    EXPECT_TRUE(strokeIn(0));
    EXPECT_TRUE(strokeIn(54));

    // Scrolling reuses the strokes.
    EXPECT_TRUE(drawList(image, BrushPresetsStyleStroke, library, 10, 200));
    EXPECT_TRUE(strokeIn(10));

    // Another width renders them again.
    EXPECT_FALSE(drawList(image, BrushPresetsStyleStroke, library, 0, 210));
    EXPECT_FALSE(strokeIn(0));
    drawer.waitForJobs();
    EXPECT_TRUE(drawList(image, BrushPresetsStyleStroke, library, 0, 210));
}

TEST_F(DrawSkiaBrushPresetsTest, ACollapsedFolderDrawsOnlyItsHeaderAndAdvancesBy26) {
    auto folder = std::make_shared<BrushFolder>("f");
    folder->add(preset("hidden"));
    folder->setCollapsed(true);
    QImage image = DrawingTest::surface(200, 80, kBackground);
    int x = 0;
    // The draw call moves y on by the header's 26 rows, from 4 to 30, and leaves x alone. Row 29
    // is the header's own gap, and nothing may be painted from row 30 down.
    int y = 4;
    {
        QPainter painter(&image);
        EXPECT_TRUE(drawer.drawBrushFolder(style, &painter, kDefault, BrushPresetsStyleList, folder, x, y, 200, 1.0f,
                                           true));
    }
    EXPECT_EQ(y, 30);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(DrawingTest::at(image, 100, 6), 0xff414141u);
    EXPECT_EQ(DrawingTest::at(image, 100, 29), kBackground);
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(image, 0, 30, 200, 80, kBackground));
}

TEST_F(DrawSkiaBrushPresetsTest, FavouritesLeaveAFoldersPlaceEmptyAndMarkTheSelectedButton) {
    auto library = std::make_shared<BrushPresets>();
    library->append(preset("a"));
    library->append(std::make_shared<BrushFolder>("f"));
    library->append(preset("c"));
    QImage image = DrawingTest::surface(200, 50, kBackground);
    {
        QPainter painter(&image);
        // The last argument selects by position in the library with the folder counted, so 2 means
        // "c". Places are 42 apart (40 plus a gap of 2): "c" starts at 84, and x 119 is the same
        // spot in its button as x 35 in the first.
        EXPECT_TRUE(drawer.drawBrushFavorites(style, &painter, library, 40, 40, 1.0f, 2));
    }
    EXPECT_EQ(DrawingTest::at(image, 35, 30), 0xff282828u);
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(image, 41, 0, 84, 50, kBackground));
    EXPECT_EQ(DrawingTest::at(image, 119, 30), 0xff464646u);
    EXPECT_EQ(DrawingTest::at(image, 104, 0), 0xffaaaaaau);
}

} // namespace

} // namespace DrawSkiaBrushPresetsTestCases
