// The Brush Editor palette in the running program, driven from outside as a
// user would: the Canvas Tools palette's " Editor..." button opens it, a
// flow typed into the editor becomes the brush's flow that the tool page
// shows, and the same button closes the editor again.

#include "StageProgram.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace

TEST(BrushEditorProgramTest, TheEditorButtonOpensTheEditorWhoseFlowReachesTheToolPage) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = StageProgram::makeProject(quarvel.home() + "/Staged");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QOpenProjectProgressBarThread::exec DONE!"); }, kTimeoutMs))
        << quarvel.standardError().toStdString();

    const auto isEditorButton = [](const AccessibleWidget& w) { return w.name.trimmed() == "Editor..."; };
    const AccessibleWidget button = StageProgram::waitFor(quarvel, widgets, isEditorButton, kTimeoutMs);
    ASSERT_FALSE(button.extents.isEmpty()) << describe();
    quarvel.click(button.extents.center());
    const AccessibleWidget editor = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.role == "frame" && w.name == "Brush Editor"; },
        kTimeoutMs);
    ASSERT_FALSE(editor.extents.isEmpty()) << describe();

    // Flow 30 typed into the editor's box.
    QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
    const int flow = spinBoxBeside(all, editor.extents, "Flow:");
    ASSERT_GE(flow, 0) << describe();
    quarvel.click(all[flow].extents.center());
    // The floating editor has the keyboard, not the main window.
    quarvel.pressKey("ctrl+a");
    quarvel.pressKey("3");
    quarvel.pressKey("0");
    quarvel.pressKey("Return");

    // The tool page, outside the editor, shows the brush's new flow.
    const auto toolPageFlow = [&] {
        const QList<AccessibleWidget> now = widgets.showing(quarvel.pid());
        const int page = findWidget(now, [](const AccessibleWidget& w) { return w.name == "Paint Brush Tool Settings:"; });
        if (page < 0)
            return QString();
        const QRect column(now[page].extents.left() - 20, now[page].extents.top(), 400, 200);
        const int box = spinBoxBeside(now, column, "Flow:");
        return box >= 0 ? now[box].text : QString();
    };
    QString shown;
    EXPECT_TRUE(quarvel.pollUntil([&] { return (shown = toolPageFlow()).startsWith("30.0"); }, kTimeoutMs))
        << "the tool page shows \"" << shown.toStdString() << "\"\n"
        << describe();
    StageProgram::screenshot("brush-editor-flow");

    // The button closes the editor again.
    const AccessibleWidget again = StageProgram::waitFor(quarvel, widgets, isEditorButton, kTimeoutMs);
    quarvel.click(again.extents.center());
    EXPECT_TRUE(quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> now = widgets.showing(quarvel.pid());
            return findWidget(now, [](const AccessibleWidget& w) { return w.role == "frame" && w.name == "Brush Editor"; }) < 0;
        },
        kTimeoutMs))
        << describe();
    ASSERT_TRUE(quarvel.requestClose(window));
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.standardError().toStdString();
}
