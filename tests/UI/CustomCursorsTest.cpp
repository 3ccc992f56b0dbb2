/*
 * Checks that the cursor setters keep a single entry on Qt's stack of override cursors, and that
 * the reported type follows that entry. It also loads the cursor pictures from the resources at
 * both scales. The override stack belongs to the whole application, so the tests that set a cursor
 * end by emptying it, which also gives the number of entries they had left.
 */
#include "UI/CustomCursors.h"

#include "UI/QCustomApplication.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

namespace CustomCursorsTestCases {

namespace {

// How many override cursors the application holds; restores them all.
int popAllOverrides() {
    int count = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++count;
    }
    return count;
}

} // namespace

TEST(CustomCursorsTest, SettersReplaceTheOneOverrideCursor) {
    CustomCursors& cursors = g_customApplication->cursors();
    cursors.setZoomCursor();
    cursors.setRotateCursorNE();
    // The rotate cursor has replaced the zoom cursor, so the type is that of the latest setter.
    EXPECT_EQ(CustomCursors::currentCursorType(), 16);
    ASSERT_NE(CustomCursors::currentCursor(), nullptr);
    EXPECT_EQ(CustomCursors::currentCursor()->shape(), Qt::BitmapCursor);
    cursors.setHandCloseCursor();
    EXPECT_EQ(CustomCursors::currentCursor()->shape(), Qt::ClosedHandCursor);
    cursors.setDefaultCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(CustomCursors::currentCursorType(), 0);

    cursors.setScaleCursorSW();
    cursors.setSplitHorizontalCursor();
    cursors.setBrushCursor();
    // Three setters ran without a restore between them. A count of 1 shows that each replaced the
    // entry before it instead of stacking another.
    EXPECT_EQ(popAllOverrides(), 1);
}

TEST(CustomCursorsTest, TypeReadsZeroOnceTheOverrideIsGone) {
    CustomCursors& cursors = g_customApplication->cursors();
    cursors.setBrushCursor();
    EXPECT_EQ(CustomCursors::currentCursorType(), 23);
    QGuiApplication::restoreOverrideCursor(); // removed by other code
    // The type depends on an override being present, so it drops to 0 even though no setter of
    // this class ran.
    EXPECT_EQ(CustomCursors::currentCursorType(), 0);

    // A given cursor replaces the override but keeps the type; null is ignored.
    cursors.setEditRazorCursor();
    QCursor cross(Qt::CrossCursor);
    CustomCursors::setCurrentCursor(&cross);
    EXPECT_EQ(CustomCursors::currentCursor()->shape(), Qt::CrossCursor);
    // Still the number from setEditRazorCursor, although the shape shown is now the cross.
    EXPECT_EQ(CustomCursors::currentCursorType(), 34);
    CustomCursors::setCurrentCursor(nullptr);
    EXPECT_EQ(CustomCursors::currentCursor()->shape(), Qt::CrossCursor);
    EXPECT_EQ(popAllOverrides(), 1);
}

TEST(CustomCursorsTest, PicturesExistAtBothScalesWithTheirHotSpots) {
    const char* names[] = {"CursorZoom",        "CursorTranslate",  "CursorDistort",    "CursorScaleV",
                           "CursorScaleRL",     "CursorScaleH",     "CursorScaleLR",    "CursorRotateN",
                           "CursorRotateNE",    "CursorRotateE",    "CursorRotateSE",   "CursorRotateS",
                           "CursorRotateSW",    "CursorRotateW",    "CursorRotateNW",   "CursorDot",
                           "CursorCrossHair",   "CursorSelectionTranslate", "CursorEditRipple",
                           "CursorEditRippleL", "CursorEditRippleR", "CursorEditRoll",  "CursorEditRollL",
                           "CursorEditRollR",   "CursorEditRazor"};
    for (const char* name : names) {
        const QString path = QStringLiteral(":/CursorIcons/") + QLatin1String(name);
        // Both files are loaded by their full names, so the size check compares the pictures
        // themselves, whatever scale the display has.
        const QPixmap one(path), two(path + QStringLiteral("@2x"));
        ASSERT_FALSE(one.isNull()) << name;
        ASSERT_FALSE(two.isNull()) << name;
        EXPECT_EQ(two.size(), one.size() * 2) << name;
    }
    // The caller owns the returned cursor, so it goes straight into a unique_ptr.
    std::unique_ptr<QCursor> zoom(CustomCursors::qcursorFromPixmapStr(
        QStringLiteral(":/CursorIcons/CursorZoom"), QStringLiteral(":/CursorIcons/CursorZoom@2x"), 9, 8));
    EXPECT_EQ(zoom->hotSpot(), QPoint(9, 8));
    // The width follows the cursor scale, 36 at a scale of 1.5 for example, while the hot spot
    // above reads back as it was given.
    EXPECT_EQ(zoom->pixmap().size().width(), int(24 * CustomCursors::cursorScale()));
}

} // namespace CustomCursorsTestCases
