// How often the running program paints its canvas, read from its log: each
// paint of the shown canvas writes "QCanvasGLWidget::paintGL <n>", n being
// the paints since the event loop last turned. Driven from outside as a
// user drives it: selection drags whose input all waits in one turn (the
// program is stopped while it is sent, as a busy interface thread leaves
// input queued), a View Mode switch back to the canvas, and Remove Panels
// in the Stage view of a panel whose stage picture was still to be drawn.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"
#include "StageProgram.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace CanvasPaintsProgramTestCases {

namespace {

const int kTimeoutMs = 60000;
const int kWidth = 640, kHeight = 360;

std::string makeProject(const QString& folder) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Paints.zqz").toStdString();
    Project project(kWidth, kHeight);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", kWidth, kHeight, nullptr);
    panel->canvas()->getCurrentLayer()->fillColorLayer(0, 0, kWidth / 2, kHeight, 200, 30, 10, 255);
    SimpleImage white(kWidth, kHeight, 4);
    std::fill(white.data, white.data + size_t(kWidth) * kHeight * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

// The canvas paints the log holds from the offset on: how many, and the
// most any one turn made.
struct Paints {
    int count = 0;
    int mostInATurn = 0;
};

Paints paintsSince(const QString& log, qsizetype from) {
    static const QRegularExpression paint("QCanvasGLWidget::paintGL ([0-9]+)\n");
    Paints paints;
    for (auto it = paint.globalMatch(log.mid(from)); it.hasNext();) {
        ++paints.count;
        paints.mostInATurn = std::max(paints.mostInATurn, it.next().captured(1).toInt());
    }
    return paints;
}

QStringList at(QPoint p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }

// The xdotool commands run while the program is stopped: all their input
// waits for it, and it reads it in one turn once it runs again.
void sendInOneTurn(QuarvelProcess& quarvel, const QStringList& commands) {
    const pid_t pid = pid_t(quarvel.pid());
    ::kill(pid, SIGSTOP);
    QProcess::execute("xdotool", commands);
    ::kill(pid, SIGCONT);
}

// The log's length once the program has written what came before: what it
// did until now is read, and the turns it still had to paint have passed.
qsizetype settledLog(QuarvelProcess& quarvel) {
    quarvel.pollUntil([] { return false; }, 1500);
    return quarvel.standardError().size();
}

} // namespace

TEST(CanvasPaintsProgramTest, SelectionDragsOfManyMovesPaintTheCanvasOnceATurn) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Documents/Paints");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Paints.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto logCount = [&](const QString& line) { return int(quarvel.standardError().count(line)); };
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("QWorkspaceWidget::openProject DONE!") > 0; }, kTimeoutMs))
        << log();
    quarvel.closeQuickStartHints();
    const QPoint centre = quarvel.windowGeometry(window).center();

    // The rectangle: a press, forty moves and the release in one turn.
    quarvel.pressKey(window, "m");
    QStringList rectangle = at(centre + QPoint(-240, -140)) + QStringList{"mousedown", "1"};
    for (int i = 1; i <= 40; ++i)
        rectangle += at(centre + QPoint(-240 + 4 * i, -140 + 2 * i));
    rectangle += QStringList{"mouseup", "1"};
    qsizetype from = settledLog(quarvel);
    sendInOneTurn(quarvel, rectangle);
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("Run Command: \"Rectangle Selection\"") >= 1; }, kTimeoutMs))
        << log();
    // The view's paint comes in the turn after the drag's.
    ASSERT_TRUE(quarvel.pollUntil([&] { return paintsSince(quarvel.standardError(), from).count > 0; }, kTimeoutMs))
        << log();
    Paints paints = paintsSince(quarvel.standardError(), from);
    EXPECT_EQ(paints.mostInATurn, 1) << "the rectangle's drag painted " << paints.count << " times";

    // The polygonal lasso, chosen on the Canvas Tools palette: twenty
    // clicks, each with moves between them.
    quarvel.pressKey(window, "l");
    const AccessibleWidget polygonal = StageProgram::waitFor(
        quarvel, widgets,
        [](const AccessibleWidget& w) { return w.name.trimmed() == "Polygonal" && w.role == "check box"; },
        kTimeoutMs);
    ASSERT_FALSE(polygonal.extents.isEmpty()) << describe();
    quarvel.click(polygonal.extents.center());
    // Away from the rectangle: a press inside a selection moves it.
    const QPoint lassoCentre = centre + QPoint(120, 60);
    QStringList lasso;
    for (int i = 0; i < 20; ++i) {
        const double a = 6.2831853 * i / 20;
        const QPoint p = lassoCentre + QPoint(int(100 * std::cos(a)), int(70 * std::sin(a)));
        lasso += at(p - QPoint(3, 2)) + at(p - QPoint(1, 1)) + at(p) + QStringList{"click", "1"};
    }
    from = settledLog(quarvel);
    sendInOneTurn(quarvel, lasso);
    ASSERT_TRUE(quarvel.pollUntil([&] { return paintsSince(quarvel.standardError(), from).count > 0; }, kTimeoutMs))
        << log();
    // A double click closes it.
    QProcess::execute("xdotool", at(lassoCentre + QPoint(40, 0)) + QStringList{"click", "--repeat", "2", "--delay", "60", "1"});
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("Run Command: \"Lasso Selection\"") >= 1; }, kTimeoutMs))
        << log();
    paints = paintsSince(quarvel.standardError(), from);
    EXPECT_EQ(paints.mostInATurn, 1) << "the lasso's clicks painted " << paints.count << " times";
    // The clicks were corners of one polygon, not freeform lassos too small
    // to keep.
    EXPECT_EQ(logCount("Run Command: \"Lasso Selection\""), 1) << log();
    EXPECT_EQ(logCount("Run Command: \"Deselect Selection\""), 0) << log();

    // The selection dragged by its inside: the mask's translate, then its
    // undo and redo, each in one turn.
    from = settledLog(quarvel);
    QStringList translate = at(lassoCentre) + QStringList{"mousedown", "1"};
    for (int i = 1; i <= 30; ++i)
        translate += at(lassoCentre - QPoint(2 * i, i));
    translate += QStringList{"mouseup", "1"};
    sendInOneTurn(quarvel, translate);
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return logCount("Run Command: \"Translate Selection Mask\"") >= 1; }, kTimeoutMs))
        << log();
    sendInOneTurn(quarvel, {"key", "ctrl+z", "key", "ctrl+shift+z"});
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return logCount("undoCommand") >= 1 && logCount("redoCommand") >= 1; }, kTimeoutMs))
        << log();
    paints = paintsSince(quarvel.standardError(), from);
    EXPECT_GT(paints.count, 0);
    EXPECT_EQ(paints.mostInATurn, 1) << "the mask's move, undo and redo painted " << paints.count << " times";

    quarvel.kill();
}

class CanvasPaintsStageProgramTest : public StageProgram::StagedProgramTest {};

TEST_F(CanvasPaintsStageProgramTest, TheViewModeSwitchToTheCanvasPaintsItOnce) {
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto logCount = [&](const QString& line) { return int(quarvel.standardError().count(line)); };
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("QWorkspaceWidget::openProject DONE!") > 0; }, kTimeoutMs))
        << log();
    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << log();
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("QStageGLWidget::initializeGL") > 0; }, kTimeoutMs)) << log();
    // Keys reach the view once it has its place, and the cube can be
    // duplicated once its file is read.
    const QPoint centre = quarvel.windowGeometry(window).center();
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return StageProgram::stageViewPlaced(quarvel, quarvel.standardError(), centre); }, kTimeoutMs))
        << log();
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("StageEntryTypeModel!") > 0; }, kTimeoutMs)) << log();
    // The stage changed: the switch back draws the stage layer too.
    quarvel.pressKey(window, "ctrl+shift+d");
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("Run Command: \"Duplicate") > 0; }, kTimeoutMs)) << log();
    // Whatever the stage's own turns paint is over before the switch.
    const qsizetype from = settledLog(quarvel);
    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Canvas", kTimeoutMs)) << log();
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("QWorkspaceWidget::setViewportMode 1 2") > 0; }, kTimeoutMs))
        << log();
    ASSERT_TRUE(quarvel.pollUntil([&] { return paintsSince(quarvel.standardError(), from).count > 0; }, kTimeoutMs))
        << log();
    // Nothing else asks the canvas for a paint meanwhile: no input comes,
    // nothing is selected, no tool blinks.
    quarvel.pollUntil([] { return false; }, 2000);
    const Paints paints = paintsSince(quarvel.standardError(), from);
    EXPECT_EQ(paints.count, 1) << log();
    EXPECT_EQ(logCount("generateStageLayer P1 Stage"), 1) << log();
    quarvel.kill();
}

TEST_F(CanvasPaintsStageProgramTest, RemovePanelsInTheStageViewDrawsNoStageForTheRemovedPanel) {
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto logCount = [&](const QString& line) { return int(quarvel.standardError().count(line)); };
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("QWorkspaceWidget::openProject DONE!") > 0; }, kTimeoutMs))
        << log();
    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << log();
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("QStageGLWidget::initializeGL") > 0; }, kTimeoutMs)) << log();
    // Keys reach the view once it has its place, and the cube can be
    // duplicated once its file is read.
    const QPoint centre = quarvel.windowGeometry(window).center();
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return StageProgram::stageViewPlaced(quarvel, quarvel.standardError(), centre); }, kTimeoutMs))
        << log();
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("StageEntryTypeModel!") > 0; }, kTimeoutMs)) << log();
    const auto titled = [&](const QString& panel) {
        return quarvel.pollUntil([&] { return quarvel.windowName(window).contains("\"" + panel); }, kTimeoutMs);
    };
    // A second panel, then back to the first, whose stage changes there.
    quarvel.pressKey(window, "ctrl+n");
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("Run Command: \"New Panel\"") > 0; }, kTimeoutMs)) << log();
    const auto leftP1 = [&] {
        return quarvel.pollUntil(
            [&] {
                const QString title = quarvel.windowName(window);
                return title.contains(" | ") && !title.contains("\"P1");
            },
            kTimeoutMs);
    };
    ASSERT_TRUE(leftP1()) << quarvel.windowName(window).toStdString();
    quarvel.pressKey(window, "ctrl+Left");
    ASSERT_TRUE(titled("P1")) << quarvel.windowName(window).toStdString();
    quarvel.pressKey(window, "ctrl+shift+d");
    ASSERT_TRUE(quarvel.pollUntil([&] { return logCount("Run Command: \"Duplicate") > 0; }, kTimeoutMs)) << log();
    const QString drawn = "generateStageLayer P1 Stage";
    ASSERT_EQ(logCount(drawn), 0) << log();

    // Project > Remove Panels of P1: the notice the first removal shows is
    // answered; the panel after it becomes current.
    const AccessibleWidget project = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Project" && w.role.contains("menu"); },
        kTimeoutMs);
    ASSERT_FALSE(project.extents.isEmpty());
    quarvel.click(project.extents.center());
    const AccessibleWidget remove = StageProgram::waitFor(
        quarvel, widgets,
        [](const AccessibleWidget& w) { return w.name == "Remove Panels" && w.role.contains("menu item"); },
        kTimeoutMs);
    ASSERT_FALSE(remove.extents.isEmpty());
    ASSERT_TRUE(quarvel.clickInPopup(remove.extents.center(), kTimeoutMs));
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const QStringList notice = quarvel.visibleWindows("Quarvel: Remove Panels.");
            if (!notice.isEmpty())
                quarvel.pressKey(notice.first(), "Return");
            return logCount("Run Command: \"Remove Panels\"") > 0;
        },
        kTimeoutMs))
        << log();
    ASSERT_TRUE(leftP1()) << quarvel.windowName(window).toStdString();
    // The turns after the removal, where a stage picture left waiting is
    // drawn, have passed.
    quarvel.pollUntil([] { return false; }, 2000);
    EXPECT_EQ(logCount(drawn), 0) << log();
    EXPECT_EQ(logCount("QWorkspaceWidget::drawPendingStageLayer P1"), 0) << log();
    EXPECT_EQ(logCount("QGenerateStageLayerProgressBarThread::exec "), 0) << log();
    quarvel.kill();
}

} // namespace CanvasPaintsProgramTestCases
