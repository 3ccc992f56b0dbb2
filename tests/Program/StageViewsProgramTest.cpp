// The stage views in the running program, driven from outside as a user
// would: a project whose panel has a cube on its stage opens in the canvas,
// Window > View Mode > Stage shows the stage, the stage toolbar's layout
// buttons split it into two and four views that each draw it, an arrow key
// in the view pressed nudges the selected cube, and Window > View Mode >
// Canvas brings the canvas back with the shot drawn into its "Stage" layer.

#include "StageProgram.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace StageViewsProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

bool screenshot(const QString& name) { return StageProgram::screenshot("stage-views-" + name); }

// Pixels of the stage background (0.1, 0.12, 0.2) along a screen row.
int backgroundPixels(const QList<quint32>& row) {
    return int(std::count_if(row.begin(), row.end(), [](quint32 c) {
        const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
        return std::abs(r - 26) <= 3 && std::abs(g - 31) <= 3 && std::abs(b - 51) <= 3;
    }));
}

// The part of a view's middle row that the project's 320 x 180 canvas
// covers: the canvas is fitted into the view and centred, and the panel
// camera dims the view around it.
QRect canvasRow(const QRect& view) {
    const int y = view.center().y();
    if (view.width() * 180 > view.height() * 320) {
        const int w = view.height() * 320 / 180;
        return QRect(view.left() + (view.width() - w) / 2, y, w, 1);
    }
    return QRect(view.left(), y, view.width(), 1);
}

// The stage toolbar's buttons are checkable: "check box" to the reader.
bool isButton(const AccessibleWidget& w) { return w.role.contains("button") || w.role == "check box"; }

} // namespace

class StageViewsProgramTest : public StageProgram::StagedProgramTest {};

TEST_F(StageViewsProgramTest, TheStageShowsInEveryLayoutAndTheCanvasGetsTheShot) {

    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto logCount = [&](const QString& line) { return int(quarvel.standardError().count(line)); };
    const auto waitForLog = [&](const QString& line, int count) {
        return quarvel.pollUntil([&] { return logCount(line) >= count; }, kTimeoutMs);
    };
    const auto chooseViewMode = [&](const QString& entry) {
        return StageProgram::chooseViewMode(quarvel, widgets, entry, kTimeoutMs);
    };

    const QRect frame = quarvel.windowGeometry(window);
    ASSERT_FALSE(frame.isEmpty());
    const int middle = frame.center().y();

    ASSERT_TRUE(chooseViewMode("Stage")) << describe();
    ASSERT_TRUE(waitForLog("Run Command: \"Stage Workspace Mode\"", 1)) << quarvel.standardError().toStdString();
    // The stage views showing, by their accessible names, once exactly
    // `count` of them are on the screen.
    const auto waitForViews = [&](int count) {
        QList<QRect> views;
        quarvel.pollUntil(
            [&] {
                views.clear();
                for (const AccessibleWidget& w : widgets.showing(quarvel.pid()))
                    if (w.name.startsWith("Stage view ") && !w.extents.isEmpty())
                        views << w.extents;
                return views.size() == count;
            },
            kTimeoutMs);
        return views;
    };
    // Every view draws the stage: its background along the part of the
    // view's middle row inside the canvas.
    const auto everyViewDrawn = [&](const QList<QRect>& views) {
        return std::all_of(views.begin(), views.end(), [&](const QRect& v) {
            const QRect row = canvasRow(v);
            return backgroundPixels(quarvel.screenRow(row.left(), row.top(), row.width())) > row.width() / 4;
        });
    };
    // The stage fills the single view.
    const QList<QRect> single = waitForViews(1);
    ASSERT_EQ(single.size(), 1) << describe();
    const bool stageDrawn = quarvel.pollUntil([&] { return everyViewDrawn(single); }, kTimeoutMs);
    EXPECT_TRUE(screenshot("single"));
    ASSERT_TRUE(stageDrawn) << describe();
    // A button of the stage toolbar, after its "Layout:" label (a palette
    // has buttons of the same short names).
    const auto layoutButton = [&](const QString& name) {
        AccessibleWidget found;
        quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
                const int label = findWidget(all, [](const AccessibleWidget& w) { return w.name == "Layout:"; });
                const int at =
                    label < 0
                        ? -1
                        : findWidget(
                              all, [&](const AccessibleWidget& w) { return w.name == name && isButton(w); }, label);
                if (at >= 0)
                    found = all[at];
                return !found.extents.isEmpty();
            },
            kTimeoutMs);
        return found;
    };

    // The layouts of the stage toolbar: V two views side by side, H one
    // above the other, Q four, S back to one.
    const struct {
        const char* button;
        const char* shot;
        int layout;
        int views;
        int columns;
        int rows;
    } layouts[] = {{"V", "vertical", 1, 2, 2, 1},
                   {"H", "horizontal", 2, 2, 1, 2},
                   {"Q", "quad", 3, 4, 2, 2},
                   {"S", "single-again", 0, 1, 1, 1}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.shot);
        const AccessibleWidget button = layoutButton(l.button);
        ASSERT_FALSE(button.extents.isEmpty()) << describe();
        const QString applied = "QStageViewWidget::updateUI " + QString::number(l.layout) + " ";
        const int before = logCount(applied);
        quarvel.click(button.extents.center());
        ASSERT_TRUE(waitForLog(applied, before + 1)) << describe();
        const QList<QRect> views = waitForViews(l.views);
        ASSERT_EQ(views.size(), l.views) << describe();
        QSet<int> lefts, tops;
        for (const QRect& v : views) {
            lefts << v.left();
            tops << v.top();
        }
        EXPECT_EQ(lefts.size(), l.columns);
        EXPECT_EQ(tops.size(), l.rows);
        const bool drawn = quarvel.pollUntil([&] { return everyViewDrawn(views); }, kTimeoutMs);
        EXPECT_TRUE(screenshot(l.shot));
        EXPECT_TRUE(drawn) << "a view shows no stage";
    }

    // An arrow key nudges the selected cube (the Move tool is current): the
    // stage changed, so leaving it draws the shot into the "Stage" layer.
    // The press in the view gives it the keyboard.
    quarvel.click(QPoint(frame.center().x(), middle + 40));
    ASSERT_TRUE(waitForLog("QStageGLWidget::mousePressEvent GLWidgets[0]", 1));
    quarvel.pressKey("Up");
    ASSERT_TRUE(waitForLog("Run Command: \"Translate Stage Entrys\"", 1)) << quarvel.standardError().toStdString();
    ASSERT_TRUE(chooseViewMode("Canvas")) << describe();
    ASSERT_TRUE(waitForLog("Run Command: \"Canvas Workspace Mode\"", 1)) << quarvel.standardError().toStdString();
    ASSERT_TRUE(waitForLog("generateStageLayer P1 ", 1)) << quarvel.standardError().toStdString();
    // The canvas takes the stage's place on the screen.
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return backgroundPixels(quarvel.screenRow(frame.left(), middle - 60, frame.width())) < 20; },
        kTimeoutMs));
    EXPECT_TRUE(screenshot("canvas"));
    // The keyboard has left the hidden stage view: a canvas key works.
    quarvel.pressKey("ctrl+shift+n");
    EXPECT_TRUE(waitForLog("Run Command: \"New Layer\"", 1)) << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.requestClose(window));
}

} // namespace StageViewsProgramTestCases
