// Playback in the real program, driven from outside: Playback > "Play
// Preview" on a saved project of three short panels with sound asked for,
// on a machine whose audio output is out of reach. The run plays on the
// silent clock, says so once in the log and to the user, ends by itself, and
// the menu offers "Play Preview" again, which plays every panel again; the
// menu shown as a run ends follows it. And the canvas view's mode across
// playback and a switch of layout.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"
#include "SavedPanels.h"
#include "StageProgram.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PlaybackProgramTestCases {

namespace {

const int kTimeoutMs = 60000;
const int kWidgetTimeoutMs = 15000;

// Waits until the last run started after the log position `after` has ended:
// the canvas view leaves playback once the clock's thread is done.
bool waitForRunToEnd(QuarvelProcess& quarvel, qsizetype after = -1)
{
    return quarvel.pollUntil(
        [&] {
            const QString text = quarvel.standardError();
            const qsizetype played = text.lastIndexOf("TimeLinePlayback: play\n");
            return played > after && text.indexOf("Set playbackCurrentPanelIdx E -1", played) > played;
        },
        kTimeoutMs);
}

// Three saved panels of the given frames at 24 fps under custom timing, with
// sound; the last one current unless another is named.
std::string makeProject(const QString& folder, const std::vector<int>& frames, const char* current = nullptr)
{
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Story.zqz").toStdString();
    Project project(320, 180);
    project.setCurrentFilePath(file);
    std::shared_ptr<ProjectSettings> settings = project.settings();
    settings->setFramesPerSecond(24);
    settings->setPlaybackType(ProjectPlaybackTypeCustom);
    settings->setAudioMute(false);
    settings->setPlaybackLoop(false);
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    std::string errors;
    for (const char* name : {"P1", "P2", "P3"}) {
        auto panel = std::make_shared<Panel>(name, 320, 180, nullptr);
        panel->setPreviewImageCompressed(white.compressJPEG(90));
        EXPECT_TRUE(panel->saveAs(errors, name, (folder + "/Panels/" + name + ".zqn").toStdString(), false))
            << errors;
        project.panelPushBack(panel);
        settings->setCustomTimingPanelDuration(panel->uuid(), frames[project.panelCount() - 1]);
    }
    if (current)
        project.setCurrentPanelUuid(project.panel(size_t(project.panelNameIdx(current)))->uuid(), false, true);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

std::string makeProject(const QString& folder, int framesPerPanel = 6)
{
    return makeProject(folder, {framesPerPanel, framesPerPanel, framesPerPanel});
}


// No sound server and an ALSA without devices: cubeb finds no output and
// playback runs on the silent clock.
bool withoutSoundOutput(QuarvelProcess& quarvel)
{
    const QString alsa = quarvel.home() + "/asound.conf";
    if (!QFile(alsa).open(QIODevice::WriteOnly))
        return false;
    quarvel.environment().insert("PULSE_SERVER", "unix:" + quarvel.home() + "/no-pulse-server");
    quarvel.environment().insert("ALSA_CONFIG_PATH", alsa);
    quarvel.environment().insert("JACK_NO_START_SERVER", "1");
    return true;
}

// Named widgets that show once in each list: the same widget before and after,
// however the tree around it changed.
QMap<QString, QRect> uniquelyNamed(const QList<AccessibleWidget>& widgets)
{
    QMap<QString, QRect> places;
    QSet<QString> repeated;
    for (const AccessibleWidget& w : widgets) {
        if (w.name.isEmpty() || w.extents.isEmpty())
            continue;
        const QString key = w.role + " | " + w.name;
        if (places.contains(key))
            repeated.insert(key);
        places.insert(key, w.extents);
    }
    for (const QString& key : repeated)
        places.remove(key);
    return places;
}

// The widgets of both lists that stand elsewhere in the second, one line each.
// The canvas view's own toolbar shows the groups of its mode, and playback
// is a mode of its own: the row of its mode button is left out.
QStringList moved(const QList<AccessibleWidget>& before, const QList<AccessibleWidget>& after, int& compared)
{
    const QMap<QString, QRect> was = uniquelyNamed(before), is = uniquelyNamed(after);
    const QRect modeButton = was.value("button menu | DFALT");
    const auto onViewToolbar = [&](const QRect& r) {
        return !modeButton.isEmpty() && r.center().y() >= modeButton.top() && r.center().y() <= modeButton.bottom();
    };
    QStringList lines;
    compared = 0;
    for (auto it = was.cbegin(); it != was.cend(); ++it) {
        if (!is.contains(it.key()) || onViewToolbar(it.value()))
            continue;
        ++compared;
        const QRect now = is.value(it.key());
        if (now != it.value())
            lines << QStringLiteral("%1 from %2,%3 %4x%5 to %6,%7 %8x%9")
                         .arg(it.key())
                         .arg(it.value().x())
                         .arg(it.value().y())
                         .arg(it.value().width())
                         .arg(it.value().height())
                         .arg(now.x())
                         .arg(now.y())
                         .arg(now.width())
                         .arg(now.height());
    }
    return lines;
}

// Playback > Play Preview, as a user chooses it.
void choosePlayPreview(QuarvelProcess& quarvel, const AccessibleWidgets& widgets)
{
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const AccessibleWidget menu = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Playback"; }, kWidgetTimeoutMs);
    ASSERT_FALSE(menu.extents.isEmpty()) << describe();
    quarvel.click(menu.extents.center());
    const AccessibleWidget play = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Play Preview"; }, kWidgetTimeoutMs);
    ASSERT_FALSE(play.extents.isEmpty()) << describe();
    ASSERT_TRUE(quarvel.clickInPopup(play.extents.center(), kTimeoutMs)) << describe();
}

} // namespace

TEST(PlaybackProgramTest, PlayPreviewRunsOnTheSilentClockAndEndsByItself)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    // A second a panel: a player that keeps time with its sound skips a
    // panel shorter than one paint on a loaded machine, and this test asks
    // that each panel is shown.
    const std::string file = makeProject(quarvel.home() + "/Story", 24);
    ASSERT_TRUE(withoutSoundOutput(quarvel));
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();

    const auto waitFor = [&](const QString& name) {
        return StageProgram::waitFor(
            quarvel, widgets, [&](const AccessibleWidget& w) { return w.name == name; }, kWidgetTimeoutMs);
    };
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError(); };

    const AccessibleWidget menu = waitFor("Playback");
    ASSERT_FALSE(menu.extents.isEmpty()) << describe();
    quarvel.click(menu.extents.center());
    const AccessibleWidget play = waitFor("Play Preview");
    ASSERT_FALSE(play.extents.isEmpty()) << describe();
    quarvel.click(play.extents.center());
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().contains("TimeLinePlayback: play\n"); }, kTimeoutMs))
        << log().toStdString();

    // The run ends by itself: the clock's thread says it is done and the
    // canvas view leaves playback.
    ASSERT_TRUE(waitForRunToEnd(quarvel)) << log().toStdString();
    EXPECT_EQ(log().count("No audio output: playing on the silent clock."), 1) << log().toStdString();
    EXPECT_TRUE(log().contains("  Done.\n"));
    // What the user was told while it played is gone with the play.
    const auto noticeShown = [&] {
        const QList<AccessibleWidget> shown = widgets.showing(quarvel.pid());
        return findWidget(shown, [](const AccessibleWidget& w) { return w.name.startsWith("Playing without sound"); }) >=
               0;
    };
    EXPECT_FALSE(noticeShown()) << describe();

    // The menu offers to play again, and the second run, from the start,
    // paints every panel in turn as the first one did.
    const qsizetype firstRun = log().lastIndexOf("TimeLinePlayback: play\n");
    quarvel.click(menu.extents.center());
    const AccessibleWidget again = waitFor("Play Preview");
    ASSERT_FALSE(again.extents.isEmpty()) << describe();
    const QList<AccessibleWidget> shown = widgets.showing(quarvel.pid());
    EXPECT_LT(findWidget(shown, [](const AccessibleWidget& w) { return w.name == "Pause Preview"; }), 0)
        << describe();
    quarvel.click(again.extents.center());
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().lastIndexOf("TimeLinePlayback: play\n") > firstRun; },
                                  kTimeoutMs))
        << log().toStdString();
    ASSERT_TRUE(waitForRunToEnd(quarvel, firstRun)) << log().toStdString();
    const auto paintedPanels = [&](qsizetype from, qsizetype to) {
        const QString run = log().mid(from, to - from);
        QStringList painted;
        for (int panel = 0; panel < 3; ++panel)
            if (run.contains(QStringLiteral("Paint Panel Preview: 1 0 %1\n").arg(panel)))
                painted << QString::number(panel);
        return painted.join(',').toStdString();
    };
    const qsizetype secondRun = log().lastIndexOf("TimeLinePlayback: play\n");
    EXPECT_EQ(paintedPanels(firstRun, secondRun), "0,1,2") << log().toStdString();
    EXPECT_EQ(paintedPanels(secondRun, log().size()), "0,1,2") << log().mid(secondRun).toStdString();
    // Said once: the second silent run adds nothing.
    EXPECT_EQ(log().count("No audio output: playing on the silent clock."), 1);
    EXPECT_FALSE(noticeShown()) << describe();

    // Watching changed nothing: the title marks no change and closing asks
    // nothing (a save question would hold the program open).
    const QString title = quarvel.windowName(window);
    EXPECT_TRUE(title.contains("\"Story.zqz\"")) << title.toStdString();
    EXPECT_FALSE(title.contains('*')) << title.toStdString();
    quarvel.requestClose(window);
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0);
}

// The first play without an audio device says so in the toolbar strip's
// free middle, which has its room before any play: no widget of the window
// moves, and the notice is gone when the play ends.
TEST(PlaybackProgramTest, TheSilentNoticeMovesNothingAndGoesWhenThePlayEnds)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    // Six seconds a panel: long enough to look at the window while it
    // plays on a loaded machine, short enough to wait for its end.
    const std::string file = makeProject(quarvel.home() + "/Story", 24 * 6);
    ASSERT_TRUE(withoutSoundOutput(quarvel));
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError(); };
    const QString text = "Playing without sound: no audio output device was found.";

    const AccessibleWidget play = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Play" && w.role.contains("check box"); },
        kWidgetTimeoutMs);
    ASSERT_FALSE(play.extents.isEmpty()) << describe();
    // The window as it stands once it has settled: two looks in a row agree.
    QList<AccessibleWidget> before;
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> now = widgets.showing(quarvel.pid());
            int compared = 0;
            const bool same = !before.isEmpty() && moved(before, now, compared).isEmpty();
            before = now;
            return same;
        },
        kTimeoutMs));
    quarvel.click(play.extents.center());

    const AccessibleWidget notice = StageProgram::waitFor(
        quarvel, widgets, [&](const AccessibleWidget& w) { return w.name == text; }, kWidgetTimeoutMs);
    ASSERT_FALSE(notice.extents.isEmpty()) << describe() << log().right(4000).toStdString();
    const QList<AccessibleWidget> playing = widgets.showing(quarvel.pid());
    ASSERT_LT(log().indexOf("Set playbackCurrentPanelIdx E -1", log().lastIndexOf("TimeLinePlayback: play\n")), 0)
        << "the window was looked at while the play went on";
    StageProgram::screenshot("playback-silent-notice");
    int compared = 0;
    const QStringList whilePlaying = moved(before, playing, compared);
    EXPECT_TRUE(whilePlaying.isEmpty()) << whilePlaying.join('\n').toStdString();
    // Enough of the window was seen in both looks for that to mean something.
    EXPECT_GE(compared, 20) << describe();

    ASSERT_TRUE(waitForRunToEnd(quarvel)) << log().toStdString();
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> shown = widgets.showing(quarvel.pid());
            return findWidget(shown, [&](const AccessibleWidget& w) { return w.name == text; }) < 0;
        },
        kWidgetTimeoutMs))
        << describe();
    const QStringList afterwards = moved(before, widgets.showing(quarvel.pid()), compared);
    EXPECT_TRUE(afterwards.isEmpty()) << afterwards.join('\n').toStdString();

    quarvel.requestClose(window);
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0);
}

// The Playback menu opened while a run from the panel timeline's Play plays
// offers "Pause Preview"; the run ends by itself with the menu still open,
// and the entry offers "Play Preview" again.
TEST(PlaybackProgramTest, ThePlaybackMenuShownAsARunEndsOffersPlayAgain)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    // Eight seconds a panel: the menu opens well before the run's end, on a
    // loaded machine too, and the run still ends within the test.
    const std::string file = makeProject(quarvel.home() + "/Story", 24 * 8);
    ASSERT_TRUE(withoutSoundOutput(quarvel));
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto waitFor = [&](const QString& name, const QString& role) {
        return StageProgram::waitFor(
            quarvel, widgets, [&](const AccessibleWidget& w) { return w.name == name && w.role.contains(role); },
            kWidgetTimeoutMs);
    };
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError(); };

    const AccessibleWidget play = waitFor("Play", "check box");
    ASSERT_FALSE(play.extents.isEmpty()) << describe();
    quarvel.click(play.extents.center());
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().contains("TimeLinePlayback: play\n"); }, kTimeoutMs))
        << log().toStdString();
    const AccessibleWidget menu = waitFor("Playback", "menu");
    ASSERT_FALSE(menu.extents.isEmpty()) << describe();
    quarvel.click(menu.extents.center());
    ASSERT_FALSE(waitFor("Pause Preview", "menu item").extents.isEmpty()) << describe();
    ASSERT_TRUE(waitForRunToEnd(quarvel)) << log().toStdString();
    EXPECT_FALSE(waitFor("Play Preview", "menu item").extents.isEmpty()) << describe();
    const QList<AccessibleWidget> shown = widgets.showing(quarvel.pid());
    EXPECT_LT(findWidget(shown, [](const AccessibleWidget& w) { return w.name == "Pause Preview"; }), 0)
        << describe();
    quarvel.requestClose(window);
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log().toStdString();
}

TEST(PlaybackProgramTest, PauseInTheEditingTimelineLayoutGivesBackTheCanvasView)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    // Ten minutes a panel, longer than the whole test may take: the first
    // panel still plays when the title is read and when the second run is
    // paused, however slow the machine. With seconds a panel, a slow machine
    // had moved on to the last panel before the title was read, or ended the
    // second run before the pause.
    const std::string file = makeProject(quarvel.home() + "/Story", 24 * 60 * 10);
    quarvel.environment().insert("PULSE_SERVER", "unix:" + quarvel.home() + "/no-pulse-server");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto waitFor = [&](const std::function<bool(const AccessibleWidget&)>& match) {
        return StageProgram::waitFor(quarvel, widgets, match, kWidgetTimeoutMs);
    };
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError(); };
    const auto chooseLayout = [&](const QString& from, const QString& to) {
        const AccessibleWidget box =
            waitFor([&](const AccessibleWidget& w) { return w.role == "combo box" && w.name == from; });
        ASSERT_FALSE(box.extents.isEmpty()) << describe();
        quarvel.click(box.extents.center());
        const AccessibleWidget entry =
            waitFor([&](const AccessibleWidget& w) { return w.role == "list item" && w.name == to; });
        ASSERT_FALSE(entry.extents.isEmpty()) << describe() << log().right(6000).toStdString();
        ASSERT_TRUE(quarvel.clickInPopup(entry.extents.center(), kTimeoutMs)) << describe();
    };
    const auto playOrPause = [&](const QString& item) {
        const AccessibleWidget menu = waitFor([](const AccessibleWidget& w) { return w.name == "Playback"; });
        ASSERT_FALSE(menu.extents.isEmpty()) << describe();
        quarvel.click(menu.extents.center());
        const AccessibleWidget entry = waitFor([&](const AccessibleWidget& w) { return w.name == item; });
        ASSERT_FALSE(entry.extents.isEmpty()) << describe() << log().right(6000).toStdString();
        quarvel.click(entry.extents.center());
    };

    // The canvas view's mode button names its mode.
    const auto modeShown = [&](const QString& mode) {
        return !waitFor([&](const AccessibleWidget& w) { return w.role == "button menu" && w.name == mode; })
                    .extents.isEmpty();
    };
    ASSERT_TRUE(modeShown("DFALT")) << describe();

    // Played in Canvas Drawing and the layout switched to Editing Timeline
    // while it plays: the switch ends the playback, the clock with it, and
    // Editing Timeline shows its own view.
    // The last panel is current; playing from the first frame, the title
    // names the panel that plays.
    ASSERT_TRUE(quarvel.windowName(window).endsWith("\"P3\"")) << quarvel.windowName(window).toStdString();
    playOrPause("Play Preview");
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().contains("TimeLinePlayback: play\n"); }, kTimeoutMs));
    ASSERT_TRUE(modeShown("PLAY")) << describe();
    EXPECT_TRUE(quarvel.pollUntil([&] { return quarvel.windowName(window).endsWith("\"P1\""); }, kTimeoutMs))
        << quarvel.windowName(window).toStdString();
    qsizetype played = log().lastIndexOf("TimeLinePlayback: play\n");
    chooseLayout("Canvas Drawing", "Editing Timeline");
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().contains("SHOW PALETTE! Edit : Panel Timeline"); }, kTimeoutMs));
    EXPECT_TRUE(quarvel.pollUntil([&] { return log().indexOf("  Joined\n", played) > played; }, kTimeoutMs))
        << "the clock still runs";
    EXPECT_TRUE(modeShown("PLAY")) << describe();

    // Played and paused there: Editing Timeline keeps its view.
    playOrPause("Play Preview");
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().lastIndexOf("TimeLinePlayback: play\n") > played; }, kTimeoutMs));
    played = log().lastIndexOf("TimeLinePlayback: play\n");
    playOrPause("Pause Preview");
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().indexOf("QCanvasGLWidget::setPlayback 0", played) > played; },
                                  kTimeoutMs))
        << log().toStdString();
    EXPECT_TRUE(modeShown("PLAY")) << describe();

    StageProgram::screenshot("playback-paused-in-editing-timeline");
    // Back in Canvas Drawing: the view it had before it played.
    chooseLayout("Editing Timeline", "Canvas Drawing");
    EXPECT_TRUE(modeShown("DFALT")) << describe();
    const QList<AccessibleWidget> shown = widgets.showing(quarvel.pid());
    EXPECT_LT(findWidget(shown, [](const AccessibleWidget& w) { return w.role == "button menu" && w.name == "PLAY"; }),
              0)
        << describe();
    quarvel.requestClose(window);
    quarvel.waitForExit(1000);
}

} // namespace PlaybackProgramTestCases

namespace PlaybackProgramTestCases {

// "&Last Panel" (Ctrl+Shift+Right) pressed while a play shows the second
// panel and the first is current: the play stops, the last panel is
// current, and the Canvas Tools palette takes a tool again. The second time
// the newest undo entry is a panel selection, into which a selection of the
// panel the play stopped on would fold.
TEST(PlaybackProgramTest, LastPanelDuringAPlayStopsItOnTheLastPanelWithTheToolsLive)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    // A second, then ten minutes a panel: the second panel plays when the
    // key comes, however slow the machine.
    const std::string file = makeProject(quarvel.home() + "/Story", {24, 24 * 60 * 10, 24 * 60 * 10}, "P1");
    ASSERT_TRUE(withoutSoundOutput(quarvel));
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError(); };
    const auto title = [&] { return quarvel.windowName(window); };
    const auto textTool = [&] {
        return StageProgram::waitFor(
            quarvel, widgets, [](const AccessibleWidget& w) { return w.role == "check box" && w.name == "TXT"; },
            kWidgetTimeoutMs);
    };
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs));
    ASSERT_TRUE(title().endsWith("\"P1\"")) << title().toStdString();
    ASSERT_TRUE(textTool().enabled) << describe();

    const auto playThenLastPanel = [&] {
        const qsizetype before = log().lastIndexOf("TimeLinePlayback: play\n");
        choosePlayPreview(quarvel, widgets);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(quarvel.pollUntil([&] { return log().lastIndexOf("TimeLinePlayback: play\n") > before; },
                                      kTimeoutMs))
            << log().toStdString();
        const qsizetype played = log().lastIndexOf("TimeLinePlayback: play\n");
        ASSERT_TRUE(quarvel.pollUntil([&] { return log().indexOf("Paint Panel Preview: 1 0 1\n", played) > played; },
                                      kTimeoutMs))
            << log().mid(played).toStdString();

        quarvel.pressKey(window, "ctrl+shift+Right");
        EXPECT_TRUE(quarvel.pollUntil([&] { return log().indexOf("  Joined\n", played) > played; }, kTimeoutMs))
            << "the clock still runs";
        EXPECT_TRUE(quarvel.pollUntil([&] { return title().endsWith("\"P3\""); }, kTimeoutMs))
            << title().toStdString();
        // Settled: the full view of the panel came after its preview.
        EXPECT_TRUE(quarvel.pollUntil(
            [&] { return log().indexOf("QWorkspaceWidget::setCanvasDelayedFullViewTimer", played) > played; },
            kTimeoutMs));
        EXPECT_TRUE(title().endsWith("\"P3\"")) << title().toStdString();
        EXPECT_TRUE(quarvel.pollUntil([&] { return textTool().enabled; }, kWidgetTimeoutMs)) << describe();
        EXPECT_FALSE(log().mid(played).contains("NESTED COMMAND")) << log().mid(played).toStdString();
    };
    playThenLastPanel();
    ASSERT_FALSE(HasFatalFailure());

    // "&First Panel" makes the first panel current again and leaves a panel
    // selection as the newest step.
    quarvel.pressKey(window, "ctrl+shift+Left");
    ASSERT_TRUE(quarvel.pollUntil([&] { return title().endsWith("\"P1\""); }, kTimeoutMs)) << title().toStdString();
    playThenLastPanel();
    ASSERT_FALSE(HasFatalFailure());
    // The text tool is picked from the palette, which shows its page.
    const AccessibleWidget text = textTool();
    ASSERT_FALSE(text.extents.isEmpty()) << describe();
    quarvel.click(text.extents.center());
    EXPECT_TRUE(quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> shown = widgets.showing(quarvel.pid());
            return findWidget(shown, [](const AccessibleWidget& w) {
                       return w.name == "Canvas Text Editor Tool Settings:";
                   }) >= 0;
        },
        kWidgetTimeoutMs))
        << describe();

    StageProgram::screenshot("playback-last-panel-tools-live");
    // The steps marked the project changed; the save question is not this
    // test's.
    quarvel.requestClose(window);
    quarvel.waitForExit(1000);
}

// A stroke with Save pressed the moment it ends, then a play through the
// panels and another save: the saved panel holds the stroke each time, and
// nothing is left unsaved.
TEST(PlaybackProgramTest, AStrokeSavedAsItEndsIsInTheSavedPanelBeforeAndAfterAPlay)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Story", {6, 6, 6}, "P1");
    ASSERT_TRUE(withoutSoundOutput(quarvel));
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto log = [&] { return quarvel.standardError(); };
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs));
    std::string errors;
    ASSERT_EQ(SavedPanels::paintedPixels(file, "P1", errors), 0) << errors;
    // Ctrl+S, done once the save has ended: the title's mark and the
    // progress window may not even have come by then.
    const QString done = "QWorkspaceWidget::saveAll DONE!";
    const auto save = [&] {
        const qsizetype saves = log().count(done);
        quarvel.pressKey(window, "ctrl+s");
        return quarvel.pollUntil([&] { return log().count(done) > saves; }, kTimeoutMs);
    };

    quarvel.pressKey(window, "b");
    const QPoint centre = quarvel.windowGeometry(window).center();
    QList<QPoint> points;
    for (int x = -120; x <= 120; x += 6)
        points << centre + QPoint(x, x / 4);
    quarvel.drag(points);
    ASSERT_TRUE(save()) << log().toStdString();
    ASSERT_TRUE(log().contains("QSaveAllProgressBarThread::exec")) << log().toStdString();
    ASSERT_TRUE(log().contains("Run Command: \"Paint Brush Stroke\"")) << log().toStdString();
    const long painted = SavedPanels::paintedPixels(file, "P1", errors);
    EXPECT_GT(painted, 0) << errors;

    const qsizetype before = log().lastIndexOf("TimeLinePlayback: play\n");
    choosePlayPreview(quarvel, widgets);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForRunToEnd(quarvel, before)) << log().toStdString();

    ASSERT_TRUE(save()) << log().toStdString();
    EXPECT_TRUE(quarvel.pollUntil([&] { return !quarvel.windowName(window).contains('*'); }, kTimeoutMs))
        << quarvel.windowName(window).toStdString();
    quarvel.kill();
    EXPECT_EQ(SavedPanels::paintedPixels(file, "P1", errors), painted) << errors;
}

} // namespace PlaybackProgramTestCases
