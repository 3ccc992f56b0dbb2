// The built program's open of a project whose stage references 50 distinct
// OBJ models, from its start with the project on the command line. The
// models are small OBJ files the bench writes (a box of 8 corners and 12
// triangles, each with its own size, so that no two files are the same and
// each is read on its own); the project has one panel whose stage holds one
// entry per file. The program reads a stage's models when the stage is
// first shown, so each start opens the project and then chooses Window >
// View Mode > Stage by the keys, as a user does.
//
// StageOpen starts the program 9 times, each in a fresh home, on the same
// project. Figures (medians over the starts, and each start's on its line):
// "open_ms", from the start to the program's "openProject DONE!" line;
// "stage_models_ms", from the key that chooses the Stage view mode to the
// last of the 50 models taken into the stage's scene, which comes after
// every read has ended; "open_and_models_ms", the two added, which is the
// iteration time; "reads_ms", the part of stage_models_ms from the log's
// line that plans the 50 reads to the last model taken (the reads, the
// cleaning and the scene's take). Run under scripts/with-display, e.g.
//   build/bin/QuarvelProgramBench --benchmark_filter=StageOpen
// QUARVEL_DRIVER_LOG=file keeps the last start's whole log.

#include "tests/Program/AccessibleWidgets.h"
#include "tests/Program/QuarvelProcess.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace StageOpenBenchCases {

namespace {

constexpr int kModels = 50;
constexpr int kTimeoutMs = 120000;

// A box whose sides are 1 + index / 10 long, with its material.
void writeModel(const std::string& path, int index) {
    const double s = 1.0 + index / 10.0;
    std::ofstream out(path);
    out << "# box " << index << "\n";
    for (int corner = 0; corner < 8; ++corner)
        out << "v " << ((corner & 1) ? s : 0.0) << ' ' << ((corner & 2) ? s : 0.0) << ' '
            << ((corner & 4) ? s : 0.0) << "\n";
    static const int faces[12][3] = {{1, 3, 4}, {1, 4, 2}, {5, 6, 8}, {5, 8, 7}, {1, 2, 6}, {1, 6, 5},
                                     {3, 7, 8}, {3, 8, 4}, {1, 5, 7}, {1, 7, 3}, {2, 4, 8}, {2, 8, 6}};
    for (const auto& face : faces)
        out << "f " << face[0] << ' ' << face[1] << ' ' << face[2] << "\n";
}

// The project in folder: one panel whose stage references every model.
std::string makeProject(const QString& folder) {
    QDir().mkpath(folder + "/Panels");
    QDir().mkpath(folder + "/Models");
    const std::string file = (folder + "/StageOpen.zqz").toStdString();
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, project.defaults());
    Stage* stage = panel->stage(false);
    if (!stage)
        return std::string();
    for (int i = 0; i < kModels; ++i) {
        const std::string model = (folder + "/Models/box-").toStdString() + std::to_string(i) + ".obj";
        writeModel(model, i);
        auto entry = std::make_shared<StageEntryModel>("Box " + std::to_string(i));
        entry->referenceLibrary.clear();
        entry->referenceFilename = model;
        entry->setTranslation(G3D::Vector3(float(i % 10) * 12.0f, 0.0f, float(i / 10) * 12.0f));
        stage->addEntryToRoot(entry);
    }
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    if (!panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false))
        return std::string();
    project.panelPushBack(panel);
    return project.save(errors, false, false) ? file : std::string();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}


// The first showing widget of the name and role; empty when none showed.
QRect placeOf(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& name, const QString& role) {
    QRect place;
    quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
            const int at =
                findWidget(all, [&](const AccessibleWidget& w) { return w.name == name && w.role.contains(role); });
            if (at >= 0 && !all[at].extents.isEmpty())
                place = all[at].extents;
            return !place.isEmpty();
        },
        15000);
    return place;
}

// How many times the line is in the log after the index from.
int occurrences(const QString& log, const QString& line, qsizetype from) {
    int found = 0;
    for (qsizetype at = log.indexOf(line, from); at >= 0; at = log.indexOf(line, at + line.size()))
        ++found;
    return found;
}

// The time on the clock, in ms, when the log first satisfies done; -1
// when the program ended or the timeout passed first. The log is read every
// 2 ms, so that the figure is not the harness's 50 ms polling step; the
// introduction is dismissed every 100 ms.
double waitForLog(QuarvelProcess& quarvel, const QElapsedTimer& clock, const std::function<bool(const QString&)>& done) {
    QElapsedTimer since;
    since.start();
    qint64 dismissed = 0;
    while (since.elapsed() < kTimeoutMs && quarvel.running()) {
        if (done(quarvel.standardError()))
            return double(clock.nsecsElapsed()) / 1e6;
        if (since.elapsed() - dismissed >= 100) {
            quarvel.dismissIntroduction();
            dismissed = since.elapsed();
        }
        // The process's pipes are read by the event loop's notifiers.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
    return -1.0;
}

} // namespace

static void BM_StageOpen(benchmark::State& state) {
    QString reason;
    if (!QuarvelProcess::canRun(reason) || !AccessibleWidgets::canRun(reason)) {
        state.SkipWithError(reason.toStdString().c_str());
        return;
    }
    QTemporaryDir folder;
    const std::string project = makeProject(folder.path() + "/StageOpen");
    if (project.empty()) {
        state.SkipWithError("the project could not be made");
        return;
    }
    const QString projectLoaded = "QWorkspaceWidget::openProject DONE!";
    const QString modelsPlanned = QString("loadStageModelReferences %1 unique of %1").arg(kModels);
    const QString modelTaken = "Stage::addStageEntrytoLumbrelScene\n";
    std::vector<double> opens, stages, totals, reads;
    for (auto _ : state) {
        QuarvelProcess quarvel;
        AccessibleWidgets widgets;
        if (!widgets.start(quarvel.environment(), reason)) {
            state.SkipWithError(reason.toStdString().c_str());
            return;
        }
        QElapsedTimer clock;
        clock.start();
        quarvel.start({QString::fromStdString(project)});
        const double openMs = waitForLog(quarvel, clock, [&](const QString& log) { return log.contains(projectLoaded); });
        const QString window = quarvel.waitForWindow("StageOpen.zqz", kTimeoutMs);
        // Window > View Mode > Stage by the keys, each after the menu it is
        // meant for has shown.
        bool chosen = false;
        if (openMs >= 0 && !window.isEmpty()) {
            quarvel.pressKey(window, "alt+w");
            if (!placeOf(quarvel, widgets, "View Mode", "menu").isEmpty()) {
                for (const char* key : {"Down", "Down", "Right"})
                    quarvel.pressKey(window, key);
                chosen = !placeOf(quarvel, widgets, "Canvas", "menu item").isEmpty();
            }
        }
        double stageMs = -1.0;
        double plannedMs = -1.0;
        if (chosen) {
            quarvel.pressKey(window, "Down");
            QElapsedTimer stageClock;
            stageClock.start();
            quarvel.pressKey(window, "Return");
            stageMs = waitForLog(quarvel, stageClock, [&](const QString& log) {
                const qsizetype planned = log.indexOf(modelsPlanned);
                if (planned >= 0 && plannedMs < 0)
                    plannedMs = double(stageClock.nsecsElapsed()) / 1e6;
                return planned >= 0 && occurrences(log, modelTaken, planned) >= kModels;
            });
        }
        if (const char* keep = std::getenv("QUARVEL_DRIVER_LOG")) {
            QFile out(QString::fromLocal8Bit(keep));
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(quarvel.standardError().toUtf8());
        }
        // An entry whose file was refused is taken into the scene empty: a
        // start that read less than every model is no figure of the reads.
        const bool refused = quarvel.standardError().contains("Geo Import Error");
        quarvel.kill();
        if (refused) {
            state.SkipWithError("a model of the stage was not read");
            return;
        }
        if (openMs < 0 || stageMs < 0) {
            state.SkipWithError(openMs < 0    ? "the project did not open in time"
                                : !chosen     ? "Window > View Mode > Stage could not be chosen"
                                              : "the stage's models were not all taken in time");
            return;
        }
        std::printf("start %zu open_ms %.1f stage_models_ms %.1f reads_ms %.1f\n", opens.size() + 1, openMs, stageMs,
                    stageMs - plannedMs);
        std::fflush(stdout);
        opens.push_back(openMs);
        stages.push_back(stageMs);
        totals.push_back(openMs + stageMs);
        reads.push_back(stageMs - plannedMs);
        state.SetIterationTime((openMs + stageMs) / 1000.0);
    }
    state.counters["open_ms"] = median(opens);
    state.counters["stage_models_ms"] = median(stages);
    state.counters["open_and_models_ms"] = median(totals);
    state.counters["reads_ms"] = median(reads);
}
BENCHMARK(BM_StageOpen)->Name("StageOpen")->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace StageOpenBenchCases
