// The Brush Editor palette in the running program, driven from outside as a
// user would: the Canvas Tools palette's " Editor..." button opens it, a
// size typed on its Shape page becomes the brush's size that the tool page
// shows, the same button closes the editor, a stroke is painted that wide,
// and the program started again keeps the size.

#include "StageProgram.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <string>

namespace BrushEditorProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// The spin box on the row of the label named `label` inside `area`.
int spinBoxBeside(const QList<AccessibleWidget>& all, const QRect& area, const QString& label) {
    const int at = findWidget(all, [&](const AccessibleWidget& w) {
        return w.role == "label" && w.name == label && area.contains(w.extents.center());
    });
    if (at < 0)
        return -1;
    const QRect row = all[at].extents;
    return findWidget(all, [&](const AccessibleWidget& w) {
        return w.role == "spin box" && area.contains(w.extents.center()) && w.extents.left() > row.right() &&
               w.extents.top() <= row.center().y() && w.extents.bottom() >= row.center().y();
    });
}

// The painted rows of the screen column at x from top to bottom: those that
// differ from the white page.
int paintedRows(const QuarvelProcess& quarvel, int x, int top, int bottom) {
    int rows = 0;
    for (int y = top; y <= bottom; ++y) {
        const QList<quint32> pixel = quarvel.screenRow(x, y, 1);
        if (!pixel.isEmpty() && ((pixel[0] >> 16 & 255) + (pixel[0] >> 8 & 255) + (pixel[0] & 255)) < 3 * 200)
            ++rows;
    }
    return rows;
}

} // namespace

TEST(BrushEditorProgramTest, TheEditorSetsTheSizeThatPaintsAndIsKeptAfterARestart) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = StageProgram::makeProject(quarvel.home() + "/Staged");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto opened = [&](int count) {
        return quarvel.pollUntil(
            [&] { return quarvel.standardError().count("QWorkspaceWidget::openProject DONE!") >= count; },
            kTimeoutMs);
    };
    // The size box of the tool page, outside the editor.
    const auto toolPageSize = [&] {
        const QList<AccessibleWidget> now = widgets.showing(quarvel.pid());
        const int page = findWidget(now, [](const AccessibleWidget& w) { return w.name == "Paint Brush Tool Settings:"; });
        if (page < 0)
            return QString();
        const QRect column(now[page].extents.left() - 20, now[page].extents.top(), 400, 200);
        const int box = spinBoxBeside(now, column, "Size:");
        return box >= 0 ? now[box].text : QString();
    };
    const auto isEditorButton = [](const AccessibleWidget& w) { return w.name.trimmed() == "Editor..."; };
    const auto isEditor = [](const AccessibleWidget& w) { return w.role == "frame" && w.name == "Brush Editor"; };

    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << log();
    ASSERT_TRUE(opened(1)) << log();
    QString shown;
    ASSERT_TRUE(quarvel.pollUntil([&] { return (shown = toolPageSize()).startsWith("6.0"); }, kTimeoutMs))
        << "the tool page shows \"" << shown.toStdString() << "\"\n"
        << describe();

    const AccessibleWidget button = StageProgram::waitFor(quarvel, widgets, isEditorButton, kTimeoutMs);
    ASSERT_FALSE(button.extents.isEmpty()) << describe();
    quarvel.click(button.extents.center());
    const AccessibleWidget editor = StageProgram::waitFor(quarvel, widgets, isEditor, kTimeoutMs);
    ASSERT_FALSE(editor.extents.isEmpty()) << describe();
    // A window manager-less display can still move the floating editor after
    // it first showed, and a click where its tab was lands beside it: the
    // tab is clicked once two looks agree on its place and the editor's
    // window is the one the X server shows there.
    const auto isShapeTab = [](const AccessibleWidget& w) { return w.role == "page tab" && w.name.trimmed() == "Shape"; };
    AccessibleWidget shapeTab;
    QRect lastSeen;
    const bool settled = quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
            const int at = findWidget(all, isShapeTab);
            const QRect place = at >= 0 ? all[at].extents : QRect();
            const bool same = !place.isEmpty() && place == lastSeen;
            lastSeen = place;
            if (at >= 0)
                shapeTab = all[at];
            return same && quarvel.windowName(quarvel.windowAt(place.center())) == "Brush Editor";
        },
        kTimeoutMs);
    ASSERT_TRUE(settled) << describe();
    quarvel.click(shapeTab.extents.center());

    // Size 40 typed into the editor's box; the floating editor has the
    // keyboard, not the main window.
    int size = -1;
    QList<AccessibleWidget> all;
    quarvel.pollUntil(
        [&] {
            all = widgets.showing(quarvel.pid());
            // The editor's place now: a window manager-less display can
            // still move it after it first showed.
            const int frame = findWidget(all, isEditor);
            return frame >= 0 && (size = spinBoxBeside(all, all[frame].extents, "Size:")) >= 0;
        },
        kTimeoutMs);
    ASSERT_GE(size, 0) << describe();
    // The keys go once the editor has the keyboard: the click moves it
    // there only when the program has taken the click.
    const QString editorWindow = quarvel.windowAt(all[size].extents.center());
    quarvel.click(all[size].extents.center());
    for (const char* key : {"ctrl+a", "4", "0", "Return"})
        quarvel.pressKey(editorWindow, key);
    EXPECT_TRUE(quarvel.pollUntil([&] { return (shown = toolPageSize()).startsWith("40.0"); }, kTimeoutMs))
        << "the tool page shows \"" << shown.toStdString() << "\"\n"
        << describe();

    // The button closes the editor again.
    quarvel.click(StageProgram::waitFor(quarvel, widgets, isEditorButton, kTimeoutMs).extents.center());
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return findWidget(widgets.showing(quarvel.pid()), isEditor) < 0; }, kTimeoutMs))
        << describe();

    // A stroke across the page is as wide as the new size: at the view's
    // zoom of about 2.6, some 100 rows of a column through it (the default
    // size gives about 15).
    const QPoint centre = quarvel.windowGeometry(window).center() + QPoint(-120, -60);
    QList<QPoint> points;
    for (int dx = -150; dx <= 150; dx += 6)
        points << centre + QPoint(dx, 0);
    // The closed editor lay over the canvas: its window must have gone from
    // under the stroke's first point, or the press lands on it.
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.windowAt(points.front()) == window; }, kTimeoutMs))
        << "the window at the stroke's start is " << quarvel.windowAt(points.front()).toStdString() << ", not "
        << window.toStdString();
    quarvel.drag(points);
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("Run Command: \"Paint Brush Stroke\""); }, kTimeoutMs))
        << log();
    int rows = 0;
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return (rows = paintedRows(quarvel, centre.x(), centre.y() - 120, centre.y() + 120)) > 60; },
        kTimeoutMs))
        << rows << " painted rows";
    StageProgram::screenshot("brush-editor-stroke");

    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QSaveAllProgressBarThread::exec"); }, kTimeoutMs))
        << log();
    ASSERT_TRUE(quarvel.requestClose(window));
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
    EXPECT_EQ(quarvel.exitCode(), 0) << log();

    // Started again, the brush keeps its size.
    quarvel.start({QString::fromStdString(file)});
    const QString again = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
    ASSERT_FALSE(again.isEmpty()) << log();
    ASSERT_TRUE(opened(2)) << log();
    EXPECT_TRUE(quarvel.pollUntil([&] { return (shown = toolPageSize()).startsWith("40.0"); }, kTimeoutMs))
        << "after the restart the tool page shows \"" << shown.toStdString() << "\"\n"
        << describe();
    ASSERT_TRUE(quarvel.requestClose(again));
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
}

} // namespace BrushEditorProgramTestCases
