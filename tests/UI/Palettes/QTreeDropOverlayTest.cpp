/*
 * Draws the tree drop marker offscreen and probes single pixels, next to checks of its start state
 * and bar geometry. A helper renders the overlay in either mode onto a transparent image, so a
 * pixel with alpha above zero was painted by the marker. The frame test holds the computed
 * rectangles against the pixels they produce, and the filled test probes the middle, two edges and
 * two corners.
 */
#include "UI/Palettes/QTreeDropOverlay.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace QTreeDropOverlayTestCases {

namespace {

// Renders the marker alone onto a transparent image of its size.
QImage paintMarker(bool frameMode, int width, int height)
{
    QWidget viewport;
    viewport.resize(width + 20, height + 20);
    // The viewport owns the overlay and deletes it on return.
    auto* overlay = new QTreeDropOverlay(&viewport);
    overlay->frameMode = frameMode;
    overlay->setGeometry(0, 0, width, height);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which could otherwise give unmarked
    // pixels an alpha above zero.
    overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool marked(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 0; }

} // namespace

TEST(QTreeDropOverlay, StartsAsFilledMarkerTransparentForMouse)
{
    QWidget viewport;
    QTreeDropOverlay overlay(&viewport);
    EXPECT_FALSE(overlay.frameMode);
    EXPECT_EQ(overlay.parentWidget(), &viewport);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_NoSystemBackground));
    EXPECT_EQ(QTreeDropOverlay::markerColor().alpha(), 170);
}

TEST(QTreeDropOverlay, FrameBarsLeaveTheInsideAndTheBottomRowBetweenSidesClear)
{
    const int w = 40, h = 30;
    const auto bars = QTreeDropOverlay::frameRects(w, h);
    EXPECT_EQ(bars[0], QRect(QPoint(3, 0), QPoint(36, 2)));
    // Both corner points belong to a QRect, so this bar covers rows h - 4 to h - 2: 26 to 28 of
    // 30, with row 29 left to the side bars.
    EXPECT_EQ(bars[1], QRect(QPoint(3, 26), QPoint(36, 28)));
    EXPECT_EQ(bars[2], QRect(QPoint(0, 0), QPoint(2, 29)));
    EXPECT_EQ(bars[3], QRect(QPoint(37, 0), QPoint(39, 29)));

    const QImage image = paintMarker(true, w, h);
    struct Case {
        int x, y;
        bool expected;
    } cases[] = {
        {20, 0, true},   {20, 2, true},  {20, 3, false}, // top bar, three rows
        {20, 15, false},                                  // inside stays clear
        {20, 26, true},  {20, 28, true}, {20, 29, false}, // bottom bar ends above the last row
        {0, 29, true},   {2, 15, true},  {3, 15, false},  // left bar full height
        {39, 29, true},  {37, 15, true}, {36, 15, false}, // right bar full height
    };
    for (const Case& c : cases)
        EXPECT_EQ(marked(image, c.x, c.y), c.expected) << c.x << "," << c.y;
    // One layer of the marker colour over transparent keeps its alpha of 170.
    EXPECT_EQ(qAlpha(image.pixel(20, 1)), 170);
}

TEST(QTreeDropOverlay, FilledMarkerIsRoundedAndSolid)
{
    const QImage image = paintMarker(false, 60, 20);
    EXPECT_TRUE(marked(image, 30, 10));
    EXPECT_TRUE(marked(image, 30, 0));
    EXPECT_TRUE(marked(image, 0, 10));
    EXPECT_EQ(qAlpha(image.pixel(30, 10)), 170);
    // The 4-pixel corner radius leaves the very corners clear.
    EXPECT_FALSE(marked(image, 0, 0));
    EXPECT_FALSE(marked(image, 59, 19));
}

} // namespace QTreeDropOverlayTestCases
