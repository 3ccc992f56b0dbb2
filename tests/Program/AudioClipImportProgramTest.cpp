// File > Import > Audio Clip File... in the running program, driven from
// outside: a pipe named like a sound file is refused at once with its
// reason, and closing the window then ends the program.

#include "ProgramRoad.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/Track.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

namespace AudioClipImportProgramTestCases {

namespace {

using ProgramRoad::kTimeoutMs;

// One blank panel and one audio track, which the clip import needs.
std::string makeProject(const QString& folder) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Story.zqz").toStdString();
    Project project(320, 180);
    project.setCurrentFilePath(file);
    std::string errors;
    auto panel = std::make_shared<Panel>("P1", 320, 180, nullptr);
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    auto track = std::make_shared<Track>("Audio 1");
    project.addTrack(track, 0);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

} // namespace

TEST(AudioClipImportProgramTest, APipeIsRefusedAtOnceAndClosingTheWindowEndsTheProgram) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    // The entry shows with the development features.
    {
        QSettings ini(quarvel.configFolder() + "/org.quarvel.Quarvel.settings/Quarvel Ltd/Quarvel.ini",
                      QSettings::IniFormat);
        ini.setValue("Preferences/Development/showDevelopmentFeatures", true);
    }
    const std::string file = makeProject(quarvel.home() + "/Story");
    // No writer ever comes: opening it for reading the usual way waits for ever.
    const QString pipe = quarvel.home() + "/Story/voice.wav";
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    Road road(quarvel, widgets);
    // The menus answer once the project has opened and the introduction has gone.
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows().size() == 1; }, kTimeoutMs));

    ASSERT_TRUE(road.menu({"File", "Import", "Audio Clip File..."})) << road.describe();
    ASSERT_TRUE(road.chooseFile("Open Audio File:", pipe)) << road.describe();
    const QString refusal = "The media file " + pipe + " cannot be opened: it is not a regular file.";
    // Said to the user, who then goes on.
    const AccessibleWidget said = ProgramRoad::waitForWidget(
        quarvel, widgets, [&](const AccessibleWidget& w) { return w.role == "label" && w.name.contains(refusal); });
    EXPECT_FALSE(said.extents.isEmpty()) << road.describe() << quarvel.standardError().toStdString();
    EXPECT_TRUE(road.press("OK")) << road.describe();
    EXPECT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows("Error").isEmpty(); }, kTimeoutMs));

    ASSERT_TRUE(quarvel.requestClose(window));
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quarvel.exitCode(), 0);
}

} // namespace AudioClipImportProgramTestCases
