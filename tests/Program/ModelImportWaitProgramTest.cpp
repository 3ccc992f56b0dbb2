// File > Import > Model Geometry File... in the running program, with a
// reader that takes 8 s to answer standing in for the real one (it sleeps,
// then runs the real reader with its arguments): the window answers every
// ping while the file is read, the model entry comes once the reader has
// answered, Cancel leaves nothing, and an OBJ of 2 GB of quads is refused
// for its vertices once its count has passed the bound, not after 2 GB.
// In the same program, the stage's roads that read a model: its first
// show, a scene dump's import (and one cancelled, which leaves its entry
// empty), a reference path typed on the model's page and its undo, and a
// library moved under a model. Then the other roads that read a user's
// file, with slow files of their own: an Edit XML track import of a large
// edit, and an audio clip whose reader answers late.
//
// The copy of the program with the stand-in is a CopiedProgram.

#include "Core/SimpleImage.h"

#include "CopiedProgram.h"
#include "PingProbe.h"
#include "ProgramRoad.h"
#include "StageProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>


namespace ModelImportWaitProgramTestCases {

namespace {

const int kTimeoutMs = 90000;
const int kReaderSeconds = 8;

// Four positions and then quads to past the model's vertex bound, then a
// hole to 2 GB that reads as NUL bytes: the size of the 2 GB quad file on
// little disk.
bool writeQuads(const std::string& path) {
    const uint64_t quads = uint64_t(2147483647) / 48 / 4 + 1;
    {
        std::ofstream out(path, std::ios::binary);
        out << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
        for (uint64_t i = 0; i < quads; ++i)
            out << "f 1 2 3 4\n";
        if (!out)
            return false;
    }
    std::error_code error;
    std::filesystem::resize_file(path, uint64_t(2) << 30, error);
    return !error;
}

// An edit of one video track of 100 clips, each with 24,000 small elements
// the import passes over: 62 MB and 2.4 million elements, near the
// import's bounds of 64 MB and 2.5 million, that take the reader seconds.
bool writeLargeEdit(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence id=\"s\"><name>Large</name><media><video>"
               "<format><samplecharacteristics><width>32</width><height>16</height><rate><timebase>25</timebase>"
               "</rate></samplecharacteristics></format><track>");
    QByteArray filler;
    for (int i = 0; i < 24000; ++i)
        filler += "<a>abcdefghijklmnopqrs</a>";
    for (int clip = 0; clip < 100; ++clip) {
        const QByteArray n = QByteArray::number(clip);
        file.write("<clipitem id=\"c" + n + "\"><name>c" + n + ".png</name><start>" + QByteArray::number(clip * 10) +
                   "</start><end>" + QByteArray::number(clip * 10 + 10) + "</end><file id=\"f" + n +
                   "\"><pathurl>file://localhost/none/c" + n + ".png</pathurl></file><logginginfo>");
        file.write(filler);
        file.write("</logginginfo></clipitem>");
    }
    file.write("</track></video></media></sequence></xmeml>\n");
    return file.error() == QFileDevice::NoError;
}

// Half a second of silence as a WAV: 16-bit mono at 48 kHz.
QByteArray silentWav() {
    const quint32 rate = 48000, samples = rate / 2, bytes = samples * 2;
    QByteArray wav;
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav += char((v >> (8 * i)) & 0xFF);
    };
    const auto u16 = [&](quint16 v) {
        wav += char(v & 0xFF);
        wav += char(v >> 8);
    };
    wav += "RIFF";
    u32(36 + bytes);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(bytes);
    wav += QByteArray(int(bytes), '\0');
    return wav;
}

// The copy of the program beside a stand-in model reader that records each
// start, waits, then runs the built reader: the file that records the
// starts, or empty with the reason.
QString runWithSlowReader(QuarvelProcess& quarvel, CopiedProgram& copied, QString& reason) {
    const QString record = quarvel.home() + "/reader-starts.txt";
    const QString body = QString("echo \"$*\" >> '%1'\nsleep %2\nexec '%3' \"$@\"\n")
                             .arg(record)
                             .arg(kReaderSeconds)
                             .arg(CopiedProgram::built("QuarvelModelReader"));
    if (!copied.make(quarvel.home() + "/program", "QuarvelModelReader", body, reason))
        return {};
    return record;
}

// The model and clip imports are entries of the development features.
void showDevelopmentFeatures(QuarvelProcess& quarvel) {
    QSettings ini(quarvel.configFolder() + "/org.quarvel.Quarvel.settings/Quarvel Ltd/Quarvel.ini",
                  QSettings::IniFormat);
    ini.setValue("Preferences/Development/showDevelopmentFeatures", true);
}

// The program started on the project and done opening it: its window, or
// empty with the reason.
QString openStaged(QuarvelProcess& quarvel, AccessibleWidgets& widgets, const std::string& project, QString& reason,
                   const CopiedProgram* copied = nullptr) {
    if (!widgets.start(quarvel.environment(), reason))
        return {};
    if (copied)
        quarvel.start(copied->program(), {QString::fromStdString(project)});
    else
        quarvel.start({QString::fromStdString(project)});
    const QString window = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
    if (window.isEmpty() ||
        !quarvel.pollUntil([&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); },
                           kTimeoutMs)) {
        reason = "the project did not open:\n" + quarvel.standardError();
        return {};
    }
    return window;
}

int lines(const QString& file) {
    QFile record(file);
    return record.open(QIODevice::ReadOnly) ? int(record.readAll().count('\n')) : 0;
}

} // namespace

TEST(ModelImportWaitProgramTest, TheWindowAnswersWhileAModelIsReadAndCancelLeavesNothing) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    CopiedProgram copied;
    const QString record = runWithSlowReader(quarvel, copied, reason);
    ASSERT_FALSE(record.isEmpty()) << reason.toStdString();
    showDevelopmentFeatures(quarvel);
    const std::string project = StageProgram::makeProject(quarvel.home() + "/Staged");
    const QString models = quarvel.home() + "/Documents/models";
    ASSERT_TRUE(QDir().mkpath(models));
    const QString triangle = models + "/triangle.obj";
    // Another file for the cancelled read: the first stays in the project's
    // cache, and an import of it reads nothing.
    const QString other = models + "/other.obj";
    for (const QString& file : {triangle, other})
        std::ofstream(file.toStdString()) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const QString quads = models + "/quads.obj";
    ASSERT_TRUE(writeQuads(quads.toStdString()));

    AccessibleWidgets widgets;
    const QString window = openStaged(quarvel, widgets, project, reason, &copied);
    ASSERT_FALSE(window.isEmpty()) << reason.toStdString();
    const auto log = [&] { return quarvel.standardError(); };
    const Road road(quarvel, widgets);
    const QString imported = "Run Command: \"Import Geometry Files\"";

    struct Row {
        const char* name;
        QString file;
        bool cancel;
        // What the log says once the road has ended.
        QString ended;
    };
    const Row rows[] = {
        {"a model read by the slow reader", triangle, false, "  Ref Increase: " + triangle},
        {"a model read by the slow reader, cancelled", other, true, "QWorkspaceWidget::execModelImports cancelled"},
        {"2 GB of quads", quads, false, "Model file " + quads + " makes more than"},
    };
    int imports = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int startsBefore = lines(record);
        const qsizetype logBefore = log().size();
        const auto since = [&](const QString& text) { return log().indexOf(text, logBefore) >= 0; };
        PingProbe probe(window, 50);
        probe.setAction(row.name);
        ASSERT_TRUE(road.menu({"File", "Import", "Model Geometry File..."})) << road.describe();
        ASSERT_TRUE(road.chooseFile("Open 3D Geometry File:", row.file)) << road.describe();
        const auto chosen = std::chrono::steady_clock::now();
        if (row.cancel) {
            ASSERT_TRUE(quarvel.pollUntil([&] { return lines(record) > startsBefore; }, kTimeoutMs));
            ASSERT_TRUE(road.press("Cancel")) << road.describe();
        }
        ASSERT_TRUE(quarvel.pollUntil([&] { return since(row.ended); }, kTimeoutMs)) << log().toStdString();
        const double endedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - chosen).count();
        if (row.file == quads) {
            // Refused by the count, in front of the reader, and said: after
            // the 112 MB that pass the vertex bound, where a count of the
            // whole 2 GB took 20 s and more.
            EXPECT_LT(endedMs, PingProbe::allowed(5000.0));
            EXPECT_EQ(lines(record), startsBefore);
            EXPECT_TRUE(road.press("OK")) << road.describe();
        } else {
            // Read once, by the stand-in: the import took it from the cache.
            EXPECT_EQ(lines(record), startsBefore + 1);
        }
        // Every road but the cancelled one ran its command, once its read
        // had answered: a cancelled read leaves no entry and no undo step.
        if (!row.cancel)
            ++imports;
        EXPECT_EQ(log().count(imported), imports) << log().toStdString();
        probe.stop();
        const PingProbe::Figures figures = probe.figures();
        EXPECT_GT(figures.pings, 0);
        EXPECT_LT(figures.longestMs, PingProbe::allowed(1000.0)) << "during " << figures.longestDuring;
        std::printf("%s: ended after %.0f ms, %d pings, the longest %.0f ms\n", row.name, endedMs, figures.pings,
                    figures.longestMs);
    }
    StageProgram::screenshot("model-import-wait");

    // Then the roads of the stage that read a model, in the same program:
    // each reads one file by the stand-in, the window answering, and has
    // what the read gave once it has answered.
    const QString dump = models + "/dump.any";
    ASSERT_TRUE(QDir().mkpath(models + "/dump"));
    std::ofstream((models + "/dump/dumped.obj").toStdString()) << "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n";
    std::ofstream(dump.toStdString()) << "Scene { entities = { dumped = VisibleEntity { sceneLabel = \"Dumped\",\n"
                                         "  visible = true, meshMaterials = {},\n"
                                         "  modelSpec = ArticulatedModel::Specification { filename = \"dumped.obj\" }"
                                         " } } }\n";
    const QString renamed = models + "/renamed.obj";
    std::ofstream(renamed.toStdString()) << "v 0 0 0\nv 3 0 0\nv 0 3 0\nf 1 2 3\n";
    // A second dump, its read cancelled; and the first dump's data folder
    // moved, its file with another name for the cache.
    const QString cancelledDump = models + "/cancelled.any";
    ASSERT_TRUE(QDir().mkpath(models + "/cancelled") && QDir().mkpath(models + "/moved"));
    for (const QString& file : {models + "/cancelled/dumped.obj", models + "/moved/dumped.obj"})
        std::ofstream(file.toStdString()) << "v 0 0 0\nv 4 0 0\nv 0 4 0\nf 1 2 3\n";
    std::ofstream(cancelledDump.toStdString()) << "Scene { entities = { cancelled = VisibleEntity { visible = true,\n"
                                                  "  meshMaterials = {}, modelSpec = ArticulatedModel::Specification"
                                                  " { filename = \"dumped.obj\" } } } }\n";
    const auto stageRoad = [&](const char* name, const std::function<bool()>& start, const QString& ended,
                               bool cancel = false) {
        SCOPED_TRACE(name);
        const int startsBefore = lines(record);
        const qsizetype logBefore = log().size();
        PingProbe probe(window, 50);
        probe.setAction(name);
        ASSERT_TRUE(start()) << road.describe();
        const auto started = std::chrono::steady_clock::now();
        if (cancel) {
            ASSERT_TRUE(quarvel.pollUntil([&] { return lines(record) > startsBefore; }, kTimeoutMs));
            ASSERT_TRUE(road.press("Cancel")) << road.describe();
        }
        ASSERT_TRUE(quarvel.pollUntil([&] { return log().indexOf(ended, logBefore) >= 0; }, kTimeoutMs))
            << log().mid(logBefore).toStdString();
        const double endedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        probe.stop();
        // One file read, by the stand-in, before the road went on.
        EXPECT_EQ(lines(record), startsBefore + 1);
        const PingProbe::Figures figures = probe.figures();
        EXPECT_GT(figures.pings, 0);
        EXPECT_LT(figures.longestMs, PingProbe::allowed(1000.0)) << "during " << figures.longestDuring;
        std::printf("%s: ended after %.0f ms, %d pings, the longest %.0f ms\n", name, endedMs, figures.pings,
                    figures.longestMs);
    };
    // The stage's first show reads the panel's cube, then adds it.
    stageRoad(
        "the stage's first show",
        [&] { return StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs); },
        "Stage::addStageEntrytoLumbrelScene");
    stageRoad(
        "a scene dump's model",
        [&] {
            return road.menu({"File", "Import", "Lumbrel Scene Dump..."}) && road.chooseFile("Lumbrel ", dump);
        },
        "SceneDumpImport::loadModels 1 of 1 read\n");

    // A model's reference path typed on the Stage Object Attributes page
    // of the triangle imported first, still selected: the new file is read
    // before the step, which then takes it from the cache.
    const AccessibleWidget chooser = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.role == "combo box" && w.name == "Canvas Drawing"; },
        kTimeoutMs);
    ASSERT_FALSE(chooser.extents.isEmpty()) << road.describe();
    quarvel.click(chooser.extents.center());
    ASSERT_TRUE(road.click([](const AccessibleWidget& w) { return w.name == "Stage 3D Layout" && w.role != "combo box"; }))
        << road.describe();
    ASSERT_TRUE(StageProgram::bringPaletteToFront(quarvel, widgets, "Stage Object Attributes", kTimeoutMs))
        << road.describe();
    const auto pathField = [](const QString& path) {
        return [path](const AccessibleWidget& w) { return w.role == "text" && w.text == path; };
    };
    stageRoad(
        "a reference path typed",
        [&] {
            if (!road.click(pathField(triangle)))
                return false;
            quarvel.pressKey(window, "ctrl+a");
            quarvel.typeText(window, renamed);
            quarvel.pressKey(window, "Return");
            return true;
        },
        "Run Command: \"Set Stage Entry Reference Path\"");
    EXPECT_TRUE(log().contains("  Ref Increase: " + renamed)) << "the step took the model read before it";
    // Its undo reads the triangle again (its model left the cache with the
    // step) on the sheet, and the page shows the old path.
    stageRoad(
        "a reference path's undo",
        [&] {
            return road.menu({"Edit"}) && road.click([](const AccessibleWidget& w) {
                return w.role == "menu item" && w.name.startsWith("Undo \"Set Stage Entry Reference Path");
            });
        },
        "Stage::addStageEntrytoLumbrelScene");
    EXPECT_FALSE(road.waitForWidget(pathField(triangle)).isEmpty()) << road.describe();

    // The first dump's library moved in the Asset Library Manager: its
    // model is read again from the new folder on the sheet once the
    // manager has closed.
    ASSERT_TRUE(road.menu({"Assets", "Asset Library Manager..."})) << road.describe();
    ASSERT_FALSE(road.waitForWindow("Manage Asset Libraries").isEmpty()) << road.describe();
    ASSERT_TRUE(road.click([](const AccessibleWidget& w) {
        return w.name == "dump" && (w.role.contains("cell") || w.role.contains("item")) && w.role != "menu item";
    })) << road.describe();
    ASSERT_TRUE(road.press("Update Location...")) << road.describe();
    ASSERT_TRUE(road.chooseFile("Select Asset Library Directory", models + "/moved")) << road.describe();
    stageRoad(
        "a library moved under a model", [&] { return road.press("Close"); }, "Stage::addStageEntrytoLumbrelScene");
    EXPECT_TRUE(log().contains("  Load Ref: " + models + "/moved/dumped.obj")) << log().toStdString();
    // Last, as its entry is read again at the next show of the stage: a
    // dump whose read is cancelled leaves its entry without its model, and
    // the stage's update after the import does not read it again.
    const qsizetype beforeCancel = log().size();
    stageRoad(
        "a scene dump's model, cancelled",
        [&] {
            return road.menu({"File", "Import", "Lumbrel Scene Dump..."}) && road.chooseFile("Lumbrel ", cancelledDump);
        },
        "QWorkspaceWidget::loadStageModelReferences 0 unique of 0", true);
    EXPECT_GE(log().indexOf("SceneDumpImport::loadModels 0 of 1 read, cancelled\n", beforeCancel), 0)
        << log().mid(beforeCancel).toStdString();
    StageProgram::screenshot("model-import-wait-stage");
}

// The Edit XML track import reads its edit on the sheet's job, and the
// audio clip import opens its clip on the media pool through a clip reader
// that takes 8 s to answer (it sleeps, then runs the real one): the window
// answers every ping meanwhile, and the road goes on once the read has
// answered (the clip on the track; the track question).
TEST(ModelImportWaitProgramTest, TheWindowAnswersWhileAnEditOrAClipIsRead) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    CopiedProgram copied;
    const QString body = QString("sleep %1\nexec '%2' \"$@\"\n")
                             .arg(kReaderSeconds)
                             .arg(CopiedProgram::built("QuarvelClipReader"));
    ASSERT_TRUE(copied.make(quarvel.home() + "/program", "QuarvelClipReader", body, reason)) << reason.toStdString();
    showDevelopmentFeatures(quarvel);
    const std::string project = StageProgram::makeProject(quarvel.home() + "/Staged");
    const QString media = quarvel.home() + "/Documents/media";
    ASSERT_TRUE(QDir().mkpath(media));
    const QString edit = media + "/large.xml";
    ASSERT_TRUE(writeLargeEdit(edit));
    const QString clip = media + "/silence.wav";
    {
        QFile wav(clip);
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.write(silentWav());
    }

    AccessibleWidgets widgets;
    const QString window = openStaged(quarvel, widgets, project, reason, &copied);
    ASSERT_FALSE(window.isEmpty()) << reason.toStdString();
    const auto log = [&] { return quarvel.standardError(); };
    const Road road(quarvel, widgets);

    struct Row {
        const char* name;
        QString entry;
        QString dialog;
        QString file;
    };
    const Row rows[] = {
        {"a clip whose reader answers late", "Audio Clip File...", "Open Audio File:", clip},
        {"a large edit's track import", "Edit XML Panel Track...", "Import Final Cut 7 XML Sequence:", edit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype logBefore = log().size();
        PingProbe probe(window, 50);
        probe.setAction(row.name);
        ASSERT_TRUE(road.menu({"File", "Import", row.entry})) << road.describe();
        ASSERT_TRUE(road.chooseFile(row.dialog, row.file)) << road.describe();
        const auto chosen = std::chrono::steady_clock::now();
        if (row.file == edit) {
            // The question comes once the edit has been read; answered
            // Cancel, nothing is imported.
            ASSERT_TRUE(road.answer("Select Track To Import:", "Cancel")) << road.describe();
        } else {
            EXPECT_TRUE(quarvel.pollUntil(
                [&] { return log().indexOf("Run Command: \"Import Timeline Clip\"", logBefore) >= 0; }, kTimeoutMs))
                << log().mid(logBefore).toStdString();
        }
        const double endedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - chosen).count();
        probe.stop();
        const PingProbe::Figures figures = probe.figures();
        EXPECT_GT(figures.pings, 0);
        EXPECT_LT(figures.longestMs, PingProbe::allowed(1000.0)) << "during " << figures.longestDuring;
        std::printf("%s: answered after %.0f ms, %d pings, the longest %.0f ms\n", row.name, endedMs, figures.pings,
                    figures.longestMs);
    }
    EXPECT_TRUE(quarvel.visibleWindows("Error").isEmpty());
}

// The stage layer drawn from the view settings' "Current Panel" while the
// panel's cube has not been read (the project opens in the canvas): the
// cube is read by the slow reader behind the stage-model sheet, the window
// answering, and the layer is drawn once it has answered, with the map of
// the cube's material, read before it.
TEST(ModelImportWaitProgramTest, TheWindowAnswersWhileAStageLayerReadsItsModels) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    CopiedProgram copied;
    const QString record = runWithSlowReader(quarvel, copied, reason);
    ASSERT_FALSE(record.isEmpty()) << reason.toStdString();
    const QString map = quarvel.home() + "/Documents/map.png";
    ASSERT_TRUE(QDir().mkpath(quarvel.home() + "/Documents"));
    SimpleImage picture(64, 32, 4);
    std::fill(picture.data, picture.data + size_t(64) * 32 * 4, static_cast<unsigned char>(200));
    ASSERT_TRUE(picture.saveImage(map.toStdString()));
    const std::string project = StageProgram::makeProject(quarvel.home() + "/Staged", map);
    AccessibleWidgets widgets;
    const QString window = openStaged(quarvel, widgets, project, reason, &copied);
    ASSERT_FALSE(window.isEmpty()) << reason.toStdString();
    const auto log = [&] { return quarvel.standardError(); };
    const Road road(quarvel, widgets);
    ASSERT_EQ(lines(record), 0) << "the cube was read before the layer was asked for";

    ASSERT_TRUE(road.menu({"Project", "Project Settings", "Panel View..."})) << road.describe();
    ASSERT_FALSE(road.waitForWindow("Project View Settings").isEmpty()) << road.describe();
    PingProbe probe(window, 50);
    probe.setAction("the stage layer of the current panel");
    ASSERT_TRUE(road.press("Current Panel")) << road.describe();
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(quarvel.pollUntil([&] { return lines(record) == 1; }, kTimeoutMs)) << log().toStdString();
    EXPECT_TRUE(road.waitForLabel("Loading Stage Model References...")) << road.describe();
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().contains("generateStageLayer P1 Stage"); }, kTimeoutMs))
        << log().toStdString();
    const double drawnMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
    probe.stop();
    // Read once, by the stand-in, before the layer was drawn; the map too.
    EXPECT_EQ(lines(record), 1);
    const qsizetype mapped = log().indexOf("Material map read: Photo " + map + " 64 x 32");
    EXPECT_GE(mapped, 0) << log().toStdString();
    EXPECT_LT(mapped, log().indexOf("generateStageLayer P1 Stage"));
    const PingProbe::Figures figures = probe.figures();
    EXPECT_GT(figures.pings, 0);
    EXPECT_LT(figures.longestMs, PingProbe::allowed(1000.0)) << "during " << figures.longestDuring;
    std::printf("the stage layer: drawn after %.0f ms, %d pings, the longest %.0f ms\n", drawnMs, figures.pings,
                figures.longestMs);
}

} // namespace ModelImportWaitProgramTestCases
