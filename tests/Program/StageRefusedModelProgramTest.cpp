// A project whose stage references the OBJ file that ended the program (a
// backslash and a CR, then no line feed in the importer's 16 MB block),
// opened in the running program as a user does: in the stage view the
// program goes on, the file's entry stays empty and the reason is shown.

#include "StageProgram.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "tests/Support/HostileModelFiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

namespace StageRefusedModelProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

std::string makeProject(const QString& folder, const std::string& model) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + "Refused.zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, project.defaults());
    Stage* stage = panel->stage(false);
    EXPECT_TRUE(stage);
    auto entry = std::make_shared<StageEntryModel>("Crash");
    entry->referenceLibrary.clear();
    entry->referenceFilename = model;
    stage->addEntryToRoot(entry);
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

} // namespace

TEST(StageRefusedModelProgramTest, AProjectReferencingTheFileThatEndedTheProgramOpensWithTheReasonShown) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString folder = quarvel.home() + "/Refused";
    QDir().mkpath(folder);
    const std::string model = (folder + "/backslash-cr.obj").toStdString();
    std::ofstream(model, std::ios::binary) << HostileModelFiles::objBackslashCr(32);
    const std::string file = makeProject(folder, model);
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Refused.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto logged = [&](const QString& line) {
        return quarvel.pollUntil([&] { return quarvel.standardError().contains(line); }, kTimeoutMs);
    };
    ASSERT_TRUE(logged("QWorkspaceWidget::openProject DONE!")) << log();

    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << describe();
    // The reason, in the box the stage's file references show.
    const AccessibleWidget shown = StageProgram::waitFor(
        quarvel, widgets,
        [](const AccessibleWidget& w) {
            return w.name.contains("Stage Asset \"Crash\" reference file could not be read: ") &&
                   w.name.contains("joins a line with a backslash before a carriage return");
        },
        kTimeoutMs);
    ASSERT_FALSE(shown.extents.isEmpty()) << describe() << log();
    EXPECT_TRUE(logged("joins a line with a backslash before a carriage return")) << log();
    quarvel.pressKey("Return");
    // The program goes on, in the stage view, with the entry empty.
    ASSERT_TRUE(logged("Run Command: \"Stage Workspace Mode\"")) << log();
    EXPECT_TRUE(quarvel.running()) << log();
    // And it ends as asked, cleanly: a checker build's exit-time report
    // would show in the exit code.
    ASSERT_TRUE(quarvel.requestClose(window)) << log();
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << describe() << log();
    EXPECT_EQ(quarvel.exitCode(), 0) << log();
}

} // namespace StageRefusedModelProgramTestCases
