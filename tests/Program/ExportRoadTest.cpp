// The export road in the running program, driven from outside: a project
// named on the command line opens, File > Export... shows the export dialog,
// the image sequence, project XML, 3D scene, project copy and movie are ticked
// and exported, and the files land in the export folder.

#include "ProgramRoad.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace ExportRoadTestCases {

namespace {

using ProgramRoad::kTimeoutMs;

// A project folder with one saved panel, written with the document model.
std::string makeProject(const QString& folder, const std::string& name) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + name + ".zqz";
    Project project(64, 36);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 64, 36, nullptr);
    SimpleImage white(64, 36, 4);
    std::fill(white.data, white.data + size_t(64) * 36 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

using ProgramRoad::named;

// The place of the first showing widget that matches; empty when none came.
QRect waitForWidget(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const ProgramRoad::Match& matches) {
    return ProgramRoad::waitForWidget(quarvel, widgets, matches).extents;
}

} // namespace

TEST(ExportRoadTest, FileExportWritesImagesProjectXMLAndACopy) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Documents/Story", "Story");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();

    // The window shows while the project is still opening behind a modal
    // progress dialog, which takes the clicks; the user waits for it to go.
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << quarvel.standardError().toStdString();

    // File > Export...
    QString dialog;
    const QRect fileMenu = waitForWidget(quarvel, widgets, named("menu item", "File"));
    ASSERT_FALSE(fileMenu.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(fileMenu.center());
    const QRect entry = waitForWidget(quarvel, widgets, named("menu item", "Export..."));
    ASSERT_FALSE(entry.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(entry.center());
    quarvel.pollUntil(
        [&] {
            const QStringList found = quarvel.visibleWindows("Export Panels");
            dialog = found.isEmpty() ? QString() : found.first();
            return !dialog.isEmpty();
        },
        kTimeoutMs);
    ASSERT_FALSE(dialog.isEmpty()) << quarvel.standardError().toStdString();

    // Each kind: its tab, then the tick box in its group's title.
    const struct {
        const char* tab;
        const char* group;
    } kinds[] = {
        {"Image Sequence", "Export Image File Sequence"},
        {"Project XML", "Export Project XML File"},
        {"3D Scene", "Export 3D Scene File:"},
        {"Project", "Export Quarvel Project:"},
        // Last, so that a screenshot shows the movie's size.
        {"Video", "Export Video File"},
    };
    for (const auto& kind : kinds) {
        const QRect tab = waitForWidget(quarvel, widgets, named("page tab", kind.tab));
        ASSERT_FALSE(tab.isEmpty()) << kind.tab << "\n"
                                    << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
        quarvel.click(tab.center());
        const QRect group = waitForWidget(quarvel, widgets, [&](const AccessibleWidget& w) {
            return w.name == kind.group && w.role != "page tab";
        });
        ASSERT_FALSE(group.isEmpty()) << kind.group << "\n"
                                      << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
        // The tick box sits at the left of the title.
        quarvel.click(group.topLeft() + QPoint(8, 9));
    }
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root", qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/export.png"});
    const QRect exportPress = waitForWidget(quarvel, widgets, named("push button", "Export"));
    ASSERT_FALSE(exportPress.isEmpty());
    quarvel.click(exportPress.center());

    const QString folder = quarvel.home() + "/Documents/Story Export";
    const QStringList expected = {folder + "/P1_image.png", folder + "/Story_projectXML.xml", folder + "/Story_scene.usd",
                                  folder + "/Story_project/Story.zqz", folder + "/Story_project/Panels/P1.zqn",
                                  folder + "/Story_video.mp4"};
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return std::all_of(expected.begin(), expected.end(), [](const QString& f) { return QFileInfo::exists(f); }); },
        kTimeoutMs))
        << QDir(folder).entryList().join(", ").toStdString() << "\n"
        << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.visibleWindows("Export Error").isEmpty());
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", folder + "/Story_projectXML.xml"}), 0);
    // The movie starts at the project's canvas size and says which colours it holds.
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height,color_space,color_primaries,color_transfer,color_range", "-of",
                            "default=noprint_wrappers=1", folder + "/Story_video.mp4"});
    ASSERT_TRUE(probe.waitForFinished(kTimeoutMs));
    const QString probed = QString::fromUtf8(probe.readAllStandardOutput());
    for (const char* field : {"width=64", "height=36", "color_space=bt709", "color_primaries=bt709",
                              "color_transfer=bt709", "color_range=tv"})
        EXPECT_TRUE(probed.contains(field)) << field << "\n" << probed.toStdString();
    // The movie writer's format description, which libav writes in pieces,
    // is in the log as whole lines.
    quarvel.pollUntil([&] { return quarvel.standardError().contains("\n  Stream #0:0"); }, kTimeoutMs);
    const QStringList logLines = quarvel.standardError().split('\n');
    const auto stream = std::find_if(logLines.begin(), logLines.end(),
                                     [](const QString& line) { return line.startsWith("  Stream #0:0"); });
    ASSERT_NE(stream, logLines.end()) << quarvel.standardError().toStdString();
    EXPECT_TRUE(stream->contains("Video: h264") && stream->contains("64x36") && stream->contains(" tbn"))
        << stream->toStdString();
    // The 3D scene is USD text holding the panel with its camera.
    QFile scene(folder + "/Story_scene.usd");
    ASSERT_TRUE(scene.open(QIODevice::ReadOnly));
    const QByteArray text = scene.readAll();
    EXPECT_TRUE(text.startsWith("#usda 1.0\n")) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains("def Xform \"P1\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("def Camera \"PanelCamera\"")) << text.toStdString();
    // Under the layer's default prim, over the panel's 25 frames at the
    // project's default timing, shown during them.
    for (const char* line : {"defaultPrim = \"Scene\"\n", "def Xform \"Scene\"\n", "startTimeCode = 0\n",
                             "endTimeCode = 24\n", "token visibility.timeSamples = {\n"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
    quarvel.requestClose(window);
    quarvel.waitForExit(kTimeoutMs);
}

} // namespace ExportRoadTestCases
