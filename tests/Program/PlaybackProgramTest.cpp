// Playback in the real program, driven from outside: Playback > "Play
// Preview" on a saved project of three short panels with sound asked for,
// on a machine whose audio output is out of reach. The run plays on the
// silent clock, says so once in the log, ends by itself, and the menu offers
// "Play Preview" again.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

const int kTimeoutMs = 60000;
const int kWidgetTimeoutMs = 15000;

// Three saved panels of six frames at 24 fps under custom timing, with sound.
std::string makeProject(const QString& folder)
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
        settings->setCustomTimingPanelDuration(panel->uuid(), 6);
    }
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

} // namespace

TEST(PlaybackProgramTest, PlayPreviewRunsOnTheSilentClockAndEndsByItself)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Story");
    // No sound server and an ALSA without devices: cubeb finds no output.
    const QString alsa = quarvel.home() + "/asound.conf";
    {
        QFile empty(alsa);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    quarvel.environment().insert("PULSE_SERVER", "unix:" + quarvel.home() + "/no-pulse-server");
    quarvel.environment().insert("ALSA_CONFIG_PATH", alsa);
    quarvel.environment().insert("JACK_NO_START_SERVER", "1");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();

    const auto waitFor = [&](const QString& name) {
        AccessibleWidget found;
        quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
                const int at = findWidget(all, [&](const AccessibleWidget& w) { return w.name == name; });
                if (at >= 0 && !all[at].extents.isEmpty())
                    found = all[at];
                return !found.extents.isEmpty();
            },
            kWidgetTimeoutMs);
        return found;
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
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const QString text = log();
            const qsizetype played = text.lastIndexOf("TimeLinePlayback: play\n");
            return text.indexOf("Set playbackCurrentPanelIdx E -1", played) > played;
        },
        kTimeoutMs))
        << log().toStdString();
    EXPECT_EQ(log().count("No audio output: playing on the silent clock."), 1) << log().toStdString();
    EXPECT_TRUE(log().contains("  Done.\n"));

    // The menu offers to play again.
    quarvel.click(menu.extents.center());
    const AccessibleWidget again = waitFor("Play Preview");
    EXPECT_FALSE(again.extents.isEmpty()) << describe();
    const QList<AccessibleWidget> shown = widgets.showing(quarvel.pid());
    EXPECT_LT(findWidget(shown, [](const AccessibleWidget& w) { return w.name == "Pause Preview"; }), 0)
        << describe();
    quarvel.pressKey(window, "Escape");

    // Playing moved the project's current frame: closing asks to save it.
    quarvel.requestClose(window);
    ASSERT_TRUE(quarvel.pollUntil([&] { return !quarvel.visibleWindows("Save changes").isEmpty(); }, kTimeoutMs))
        << log().toStdString();
    const AccessibleWidget save = waitFor("Save");
    ASSERT_FALSE(save.extents.isEmpty()) << describe();
    quarvel.click(save.extents.center());
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs));
    EXPECT_EQ(quarvel.exitCode(), 0);
}
