/*
 * Exercises the drawing helpers on small in-memory images: font choice and sizing, text layout,
 * text painting, image loading and conversion of raw pixels. Layout is compared with positions
 * computed from the same font metrics, so it doesn't depend on which face is installed. Painting
 * is judged by where pixels change, within bands wide enough for different faces. Image tests
 * compare exact channel values and expect a null image for bad input.
 */
#include "App/Drawing/DrawSkiaBase.h"
#include "App/Drawing/DrawSkiaStyle.h"

#include "Core/SimpleImage.h"
#include "tests/App/Drawing/DrawingTestApp.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace DrawSkiaBaseTestCases {

namespace {

class DrawSkiaBaseTest : public ::testing::Test {
protected:
    // Qt's font classes need a GUI application. SetUp() runs before each test body, which is why
    // the bodies build DrawSkiaStyle themselves: a fixture member would be constructed too early.
    void SetUp() override { DrawingTest::ensureGuiApplication(); }
};

TEST_F(DrawSkiaBaseTest, StyleFacesResolveArialToAnInstalledFaceWithTheirWeights) {
    const DrawSkiaStyle style;
    const QFontInfo regular(style.typefaceRegular);
    // QFontInfo reports the face that was matched, not the one requested. Liberation Sans is
    // accepted because it commonly stands in for Arial where that isn't installed.
    EXPECT_TRUE(regular.family() == "Arial" || regular.family() == "Liberation Sans") << regular.family().toStdString();
    EXPECT_FALSE(regular.bold());
    EXPECT_TRUE(QFontInfo(style.typefaceBold).bold());
    EXPECT_TRUE(QFontInfo(style.typefaceBoldItalic).italic());
    EXPECT_FALSE(QFontInfo(style.typefaceThin).italic());
}

TEST_F(DrawSkiaBaseTest, TextBoxPlacesWordsBySpaceTabAndLineRules) {
    const QImage device = DrawingTest::surface(4, 4);
    const DrawSkiaStyle style;
    const QFont font = DrawSkiaBase::sizedFont(style.typefaceRegular, 20.0f, &device);
    const QFontMetricsF metrics(font, &device);
    const float space = static_cast<float>(metrics.tightBoundingRect("i").width());
    const float line = static_cast<float>(metrics.lineSpacing());
    auto width = [&](const char* word) { return static_cast<float>(metrics.tightBoundingRect(word).width()); };
    // The space unit is the ink width of "i". At zero, the space and tab cases would expect the
    // same position for "cd" and prove nothing.
    ASSERT_GT(space, 0.0f);

    struct Expected {
        std::string word;
        float x;
        float y;
    };
    struct Case {
        const char* name;
        const char* text;
        float boxWidth;
        float boxHeight;
        std::vector<Expected> words;
    };
    // With "ab" 22 wide and a space of 2, two spaces put an empty word at 24 and "cd" at 26, while
    // a tab puts "cd" at 30 with no empty word between. Boxes one pixel too narrow force the
    // wrapping cases.
    const std::vector<Case> cases = {
        {"empty text is one empty word", "", 1000, 1000, {{"", 0, 0}}},
        {"two spaces advance two space widths",
         "ab  cd",
         1000,
         1000,
         {{"ab", 0, 0}, {"", width("ab") + space, 0}, {"cd", width("ab") + 2 * space, 0}}},
        {"a tab advances four space widths", "ab\tcd", 1000, 1000, {{"ab", 0, 0}, {"cd", width("ab") + 4 * space, 0}}},
        {"a word wider than the box goes alone to the next line", "wide", width("wide") - 1, 1000, {{"wide", 0, line}}},
        {"a line feed starts the next line", "ab\ncd", 1000, 3 * line, {{"ab", 0, 0}, {"cd", 0, line}}},
        {"a word before a line feed is dropped when the next line would not fit", "ab\ncd", 1000, 0.5f * line, {}},
        {"words wrap when the box is full",
         "ab cd",
         width("ab") + space + width("cd") - 1,
         1000,
         {{"ab", 0, 0}, {"cd", 0, line}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = DrawSkiaBase::layoutTextBox(c.text, c.boxWidth, c.boxHeight, metrics);
        ASSERT_EQ(placed.size(), c.words.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].word, c.words[i].word);
            EXPECT_NEAR(placed[i].x, c.words[i].x, 1e-3);
            EXPECT_NEAR(placed[i].y, c.words[i].y, 1e-3);
        }
    }
}

TEST_F(DrawSkiaBaseTest, DrawTextPutsInkOfTheColourNearTheFirstBaselineOnly) {
    QImage image = DrawingTest::surface(200, 100, 0xff000000);
    const DrawSkiaStyle style;
    {
        // The inner block destroys the painter, which ends painting before the pixels are read.
        QPainter painter(&image);
        const QFont font = DrawSkiaBase::sizedFont(style.typefaceRegular, 20.0f, &painter);
        DrawSkiaBase::DrawText(&painter, "HH", 10.0f, 40.0f, 180.0f, 50.0f, font, QColor(255, 0, 0));
    }
    // Capital letters of a 20-pixel face stand between about 26 and 40.
    EXPECT_TRUE(DrawingTest::anyPixelDiffers(image, 10, 26, 60, 40, 0xff000000));
    // The y passed to DrawText is the first baseline, not the top of the box: with 40, nothing may
    // show from row 42 down.
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(image, 0, 0, 200, 20, 0xff000000));
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(image, 0, 42, 200, 100, 0xff000000));
    bool red = false;
    // Row 33 crosses the capitals at about mid-height. Red blended over black keeps green at 0, so
    // one strongly red pixel proves the colour despite antialiased edges.
    for (int x = 10; x < 60; ++x)
        red |= qRed(image.pixel(x, 33)) > 200 && qGreen(image.pixel(x, 33)) == 0;
    EXPECT_TRUE(red);
}

TEST_F(DrawSkiaBaseTest, LoadImageKeepsStraightAlphaAndRefusesMissingOrUndecodableFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage source(2, 1, QImage::Format_RGBA8888);
    source.setPixelColor(0, 0, QColor(200, 100, 50, 128));
    source.setPixelColor(1, 0, QColor(1, 2, 3, 255));
    const std::string png = dir.filePath("icon.png").toStdString();
    ASSERT_TRUE(source.save(QString::fromStdString(png)));

    const QImage loaded = DrawSkiaBase::loadImage(png);
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(loaded.size(), QSize(2, 1));
    const uchar* bytes = loaded.constScanLine(0);
    // Premultiplying would have turned the first pixel into roughly 100, 50, 25, 128. This format
    // stores its bytes as R, G, B, A on any platform.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 8), (std::vector<int>{200, 100, 50, 128, 1, 2, 3, 255}));

    EXPECT_TRUE(DrawSkiaBase::loadImage(dir.filePath("missing.png").toStdString()).isNull());
    const std::string junk = dir.filePath("junk.png").toStdString();
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // loading.
    std::ofstream(junk) << "not an image";
    EXPECT_TRUE(DrawSkiaBase::loadImage(junk).isNull());
}

TEST_F(DrawSkiaBaseTest, SimpleImagePixelsBecomeQImagesOfTheAskedAlphaAndCheckedSize) {
    const unsigned char rgba[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    const SimpleImage image(rgba, sizeof rgba, 2, 2);

    const QImage opaque = DrawSkiaBase::imageFromSimpleImage(image, DrawSkiaBase::PixelAlpha::Opaque, 1, 2);
    ASSERT_EQ(opaque.size(), QSize(1, 2));
    // Cropping to one column must still step a full source row of 8 bytes; stepping 4 would give
    // 50, 60, 70. Opaque replaces the stored alpha 120 with 255.
    EXPECT_EQ(opaque.pixel(0, 1), qRgba(90, 100, 110, 255));

    const QImage straight = DrawSkiaBase::imageFromSimpleImage(image, DrawSkiaBase::PixelAlpha::Unpremultiplied);
    EXPECT_EQ(straight.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(straight.pixel(1, 0), qRgba(50, 60, 70, 80));

    // Three by one needs only 12 of the 16 bytes, so the width itself has to be checked.
    EXPECT_TRUE(DrawSkiaBase::imageFromSimpleImage(image, DrawSkiaBase::PixelAlpha::Opaque, 3, 1).isNull());
    // A buffer that claims more rows than it holds.
    SimpleImage lying(rgba, sizeof rgba, 2, 2);
    lying.height = 3;
    // The asked size agrees with the claimed one, so only the byte count can refuse it: 24 needed,
    // 16 held.
    EXPECT_TRUE(DrawSkiaBase::imageFromSimpleImage(lying, DrawSkiaBase::PixelAlpha::Opaque, 2, 3).isNull());

    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
    const SimpleImage three(rgb, sizeof rgb, 2, 1);
    // Three-channel pixels carry no alpha, so 255 is filled in even when straight alpha is asked
    // for.
    EXPECT_EQ(DrawSkiaBase::imageFromSimpleImage(three, DrawSkiaBase::PixelAlpha::Unpremultiplied).pixel(1, 0),
              qRgba(4, 5, 6, 255));
}

TEST_F(DrawSkiaBaseTest, SizedFontIsInDevicePixelsWhateverTheDeviceResolution) {
    const DrawSkiaStyle style;
    QImage normal = DrawingTest::surface(4, 4);
    QImage dense = DrawingTest::surface(4, 4);
    // A font sized in points would come out twice as tall on this image.
    dense.setDotsPerMeterY(normal.dotsPerMeterY() * 2);
    dense.setDotsPerMeterX(normal.dotsPerMeterX() * 2);
    const QFontMetricsF atNormal(DrawSkiaBase::sizedFont(style.typefaceRegular, 30.0f, &normal), &normal);
    const QFontMetricsF atDense(DrawSkiaBase::sizedFont(style.typefaceRegular, 30.0f, &dense), &dense);
    EXPECT_NEAR(atNormal.height(), atDense.height(), 0.5);
    // A 30-pixel face is some 30 to 40 pixels from descent to ascent.
    EXPECT_GT(atNormal.height(), 28.0);
    EXPECT_LT(atNormal.height(), 40.0);

    const float top = DrawSkiaBase::fontTop(DrawSkiaBase::sizedFont(style.typefaceRegular, 30.0f, &normal), &normal);
    // The top is measured from the baseline with y growing downwards, hence negative.
    EXPECT_LT(top, -20.0f);
    EXPECT_GT(top, -40.0f);
}

} // namespace

} // namespace DrawSkiaBaseTestCases
