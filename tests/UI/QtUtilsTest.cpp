#include "UI/QtUtils.h"

#include "UI/QFrameSkiaSurface.h"
#include "UI/QToolTipWindow.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSpinBox>

namespace QtUtilsTestCases {

TEST(QtUtilsTest, BlockedSetLeavesSignalsUnblocked) {
    QSpinBox box;
    QSignalSpy changed(&box, &QSpinBox::valueChanged);
    QtUtils::set(&box, 5, true);
    EXPECT_EQ(box.value(), 5);
    EXPECT_EQ(changed.count(), 0);
    box.blockSignals(true);
    QtUtils::set(&box, 6, true);
    EXPECT_FALSE(box.signalsBlocked());
    QtUtils::set(&box, 7, false);
    EXPECT_EQ(changed.count(), 1);
}

TEST(QtUtilsTest, ComposedHelpTextBreaksEveryLine) {
    QString out = QStringLiteral("old");
    QtUtils::composeToolTip(out, QStringLiteral("Undo\nHistory"), QStringLiteral("Lists\nsteps"),
                            QStringLiteral("Undo_History"));
    EXPECT_EQ(out, QStringLiteral("<b>Undo<br>History</b><br><br>Lists<br>steps<br><br><a href=\"") +
                       QLatin1String(QtUtils::documentationBaseAddress) +
                       QStringLiteral("Undo_History\">More Info</a>"));
    EXPECT_TRUE(QString::fromLatin1(QtUtils::documentationBaseAddress).startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(QString::fromLatin1(QtUtils::documentationBaseAddress).endsWith(QStringLiteral("/v8/")));
}

TEST(QtUtilsTest, ToolTipStaysOnTheScreen) {
    const QRect screen(0, 0, 1000, 800);
    struct Row {
        QPoint pointer;
        QSize size;
        QPoint expected;
    };
    const Row rows[] = {
        {{100, 100}, {277, 100}, {110, 100}}, // right of and level with the pointer
        {{900, 100}, {277, 100}, {613, 100}}, // near the right edge: to the left
        {{100, 750}, {277, 100}, {110, 645}}, // near the bottom: above
        {{100, 300}, {277, 900}, {110, -100}}, // taller than the screen: bottom on the edge
    };
    for (const Row& row : rows)
        EXPECT_EQ(QToolTipWindow::placement(row.pointer, row.size, screen), row.expected)
            << row.pointer.x() << "," << row.pointer.y();
    EXPECT_TRUE(QToolTipWindow::pointerRests({50, 50}, {52, 48}));
    EXPECT_FALSE(QToolTipWindow::pointerRests({50, 50}, {53, 50}));
}

TEST(QtUtilsTest, SoftwareSurfaceFollowsTheContentsSize) {
    QFrameSkiaSurface frame(nullptr);
    frame.resize(100, 0);
    frame.createSkiaSurface();
    EXPECT_EQ(frame.surface(), nullptr);
    frame.resize(100, 40);
    frame.createSkiaSurface();
    ASSERT_NE(frame.surface(), nullptr);
    EXPECT_EQ(frame.surface()->size(), QSize(100, 40));
    QImage* first = frame.surface();
    frame.createSkiaSurface();
    EXPECT_EQ(frame.surface(), first);
    EXPECT_EQ(QFrameSkiaSurface::surfaceSize(QSize(33, 10), 1.5f), QSize(49, 15));
}

// A 900 x 700 window framed by a 28-pixel title bar and 1-pixel borders
// (902 x 729) on a 1280 x 800 screen whose top 25 rows a panel takes: it
// stands wholly inside wherever it was put; a frame larger than the area
// keeps its title bar and left edge on it.
TEST(QtUtilsTest, AFramePlacedInsideTheAvailableArea) {
    const QRect available(0, 25, 1280, 775);
    struct Case {
        QRect frame;
        QPoint corner;
    };
    const Case cases[] = {
        {QRect(189, -15, 902, 729), QPoint(189, 25)},   // the title bar above the top
        {QRect(189, 100, 902, 729), QPoint(189, 71)},   // the bottom below the bottom
        {QRect(-40, 30, 902, 729), QPoint(0, 30)},      // past the left edge
        {QRect(500, 30, 902, 729), QPoint(378, 30)},    // past the right edge
        {QRect(100, 40, 902, 729), QPoint(100, 40)},    // inside: where it is
        {QRect(10, -100, 1400, 900), QPoint(0, 25)},    // larger both ways
        {QRect(10, 300, 900, 775), QPoint(10, 25)},     // exactly the area's height
    };
    for (const Case& c : cases) {
        const QPoint corner = QtUtils::framePlaceInside(c.frame, available);
        EXPECT_EQ(corner, c.corner) << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x"
                                    << c.frame.height();
        const QRect placed(corner, c.frame.size());
        if (c.frame.width() <= available.width() && c.frame.height() <= available.height()) {
            EXPECT_TRUE(available.contains(placed));
        }
        EXPECT_TRUE(available.contains(placed.topLeft()));
    }
}

// The client of a window framed by a 20-pixel title bar and 1-pixel
// borders, on a 1280 x 800 screen whose top 25 rows a panel takes: the
// frame stands inside the area, and a client taller than the area leaves
// is made as tall as it leaves, though never below its minimum.
TEST(QtUtilsTest, AClientPlacedWithItsFrameInsideTheAvailableArea) {
    const QRect available(0, 25, 1280, 775);
    const QMargins frame(1, 20, 1, 1);
    struct Case {
        QRect client;
        QSize minimum;
        QRect placed;
    };
    const Case cases[] = {
        // Centred by a guess that left the frame out: its title bar above the top.
        {QRect(180, 10, 900, 700), QSize(900, 700), QRect(180, 45, 900, 700)},
        // 800 x 800 is taller than the area: as tall as the area leaves.
        {QRect(230, 20, 800, 800), QSize(100, 100), QRect(230, 45, 800, 754)},
        // A minimum taller than that: its title bar stays on the screen.
        {QRect(230, 20, 800, 800), QSize(600, 780), QRect(230, 45, 800, 780)},
        // Wider than the screen and past its right edge.
        {QRect(900, 100, 1400, 300), QSize(0, 0), QRect(1, 100, 1278, 300)},
        // Inside already: where it is.
        {QRect(100, 60, 900, 700), QSize(900, 700), QRect(100, 60, 900, 700)},
    };
    for (const Case& c : cases) {
        const QRect placed = QtUtils::clientPlaceInside(c.client, frame, c.minimum, available);
        EXPECT_EQ(placed, c.placed) << c.client.x() << "," << c.client.y() << " " << c.client.width() << "x"
                                    << c.client.height();
        if (c.minimum.height() + frame.top() + frame.bottom() <= available.height()) {
            EXPECT_TRUE(available.contains(placed.marginsAdded(frame)));
        }
    }
}

} // namespace QtUtilsTestCases
