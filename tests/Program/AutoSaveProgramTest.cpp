// Auto-save in the real program: an interval of two seconds in the
// preferences file, a saved project opened from the command line, one
// brush stroke, then the wait until the program has saved by itself. The
// process is then killed, as a crash would end it, and the files on disk,
// read with the project's own loaders, hold the stroke; started again, the
// program opens the project as it was. And what a kill in the middle of a
// save leaves (the safe save's temporary files) is gone once the project
// is opened again.

#include "QuarvelProcess.h"
#include "SavedPanels.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace AutoSaveProgramTestCases {

namespace {

const int kTimeoutMs = 60000;
const int kWidth = 320;
const int kHeight = 180;

// One saved blank panel.
std::string makeProject(const QString& folder)
{
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Story.zqz").toStdString();
    Project project(kWidth, kHeight);
    project.setCurrentFilePath(file);
    SimpleImage white(kWidth, kHeight, 4);
    std::fill(white.data, white.data + size_t(kWidth) * kHeight * 4, static_cast<unsigned char>(255));
    std::string errors;
    auto panel = std::make_shared<Panel>("P1", kWidth, kHeight, nullptr);
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}


QList<QPoint> strokePoints(QPoint from, QPoint to)
{
    QList<QPoint> points;
    const int steps = std::max(1, std::abs(to.x() - from.x()) / 6);
    for (int i = 0; i <= steps; ++i)
        points << from + (to - from) * i / steps;
    return points;
}

} // namespace

TEST(AutoSaveProgramTest, StrokeSavedByAutoSaveSurvivesAKill)
{
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Story");
    std::string errors;
    ASSERT_EQ(SavedPanels::paintedPixels(file, "", errors), 0) << errors;

    // A first run writes the settings file; the interval goes into it.
    {
        QuarvelProcess first;
        first.environment() = quarvel.environment();
        first.start({});
        const QString window = first.waitForWindow("Quarvel", kTimeoutMs);
        ASSERT_FALSE(window.isEmpty()) << first.standardError().toStdString();
        EXPECT_TRUE(first.requestClose(window));
        ASSERT_TRUE(first.waitForExit(kTimeoutMs)) << first.standardError().toStdString();
    }
    {
        QSettings settings(quarvel.configFolder() + "/org.quarvel.Quarvel.settings/Quarvel Ltd/Quarvel.ini",
                           QSettings::IniFormat);
        ASSERT_TRUE(settings.contains("Preferences/Files/autoSaveSeconds"));
        settings.setValue("Preferences/Files/autoSaveSeconds", 2);
        settings.setValue("Preferences/Development/showDevelopmentFeatures", true);
    }

    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const QString strokeLine = "Run Command: \"Paint Brush Stroke\"";
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.standardError().contains("QWorkspaceWidget::continueAutoSaveTimer 0 2"))
        << quarvel.standardError().toStdString();
    const QPoint centre = quarvel.windowGeometry(window).center();
    quarvel.drag(strokePoints(centre + QPoint(-100, 0), centre + QPoint(100, 0)));
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.standardError().contains(strokeLine); }, kTimeoutMs))
        << quarvel.standardError().toStdString();

    // Nobody presses Save: the stroke reaches the disk by itself.
    long painted = 0;
    EXPECT_TRUE(quarvel.pollUntil(
        [&] {
            painted = SavedPanels::paintedPixels(file, "", errors);
            return painted > 0;
        },
        kTimeoutMs))
        << errors << quarvel.standardError().toStdString();
    // It got there by the save road, started by the timer (the log may
    // reach us a moment after the file).
    EXPECT_TRUE(quarvel.pollUntil(
        [&] {
            const QString log = quarvel.standardError();
            const qsizetype stroke = log.indexOf(strokeLine);
            return log.indexOf("QSaveAllProgressBarThread::exec", stroke) > stroke;
        },
        kTimeoutMs))
        << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.running());
    quarvel.kill();
    EXPECT_EQ(quarvel.exitStatus(), QProcess::CrashExit);

    // The files the kill left behind hold the stroke.
    EXPECT_EQ(SavedPanels::paintedPixels(file, "", errors), painted) << errors;

    // Started again, the project opens as the last auto-save left it.
    QuarvelProcess again;
    again.start({QString::fromStdString(file)});
    const QString reopened = again.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(reopened.isEmpty()) << again.standardError().toStdString();
    EXPECT_FALSE(again.standardError().contains("The Following issues occurred during loading"))
        << again.standardError().toStdString();
    EXPECT_TRUE(again.requestClose(reopened));
    EXPECT_TRUE(again.waitForExit(kTimeoutMs)) << again.standardError().toStdString();
    EXPECT_EQ(again.exitCode(), 0) << again.standardError().toStdString();
    EXPECT_EQ(SavedPanels::paintedPixels(file, "", errors), painted) << errors;
}

TEST(AutoSaveProgramTest, TemporaryFilesOfASaveCutShortByAKillAreGoneAfterTheReopen)
{
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    const QString folder = quarvel.home() + "/Story";
    const std::string file = makeProject(folder);
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << quarvel.standardError().toStdString();

    // What Save All leaves when killed at its start (the waste bin's
    // restore list comes first) and further on: partial copies of every
    // kind of file it writes, made while the program runs, then the kill.
    const QStringList leftovers{"Panels/WasteBin/PanelWasteBinRestoreInfo.zqw.temp", "Story.zqz.temp",
                                "Panels/P1.zqn.temp", "DefaultPanel.zqn.temp", "Assets/Sky.png.temp"};
    QDir().mkpath(folder + "/Panels/WasteBin");
    QDir().mkpath(folder + "/Assets");
    for (const QString& name : leftovers + QStringList{"Panels/notes.txt.temp"}) {
        QFile partial(folder + "/" + name);
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly)) << name.toStdString();
        partial.write("partial");
    }
    quarvel.kill();
    ASSERT_EQ(quarvel.exitStatus(), QProcess::CrashExit);
    for (const QString& name : leftovers)
        ASSERT_TRUE(QFile::exists(folder + "/" + name)) << name.toStdString();

    QuarvelProcess again;
    again.environment() = quarvel.environment();
    again.start({QString::fromStdString(file)});
    const QString reopened = again.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(reopened.isEmpty()) << again.standardError().toStdString();
    ASSERT_TRUE(again.pollUntil(
        [&] { return again.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << again.standardError().toStdString();
    for (const QString& name : leftovers) {
        EXPECT_FALSE(QFile::exists(folder + "/" + name)) << name.toStdString();
        EXPECT_TRUE(again.standardError().contains("Remove File: " + folder + "/" + name)) << name.toStdString();
    }
    // A file of another kind with the same suffix is not ours.
    EXPECT_TRUE(QFile::exists(folder + "/Panels/notes.txt.temp"));
    EXPECT_TRUE(QFile::exists(folder + "/Panels/P1.zqn"));
    EXPECT_FALSE(again.standardError().contains("The Following issues occurred during loading"))
        << again.standardError().toStdString();
    EXPECT_TRUE(again.requestClose(reopened));
    EXPECT_TRUE(again.waitForExit(kTimeoutMs)) << again.standardError().toStdString();
    EXPECT_EQ(again.exitCode(), 0) << again.standardError().toStdString();
}

} // namespace AutoSaveProgramTestCases
