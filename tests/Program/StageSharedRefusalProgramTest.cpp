// A project whose stage has eight entries naming one model file, opened in
// the running program with a reader that never answers in time standing
// in for the real one: the reader runs once for the file, the window
// answers throughout, and the box says the reason once for the eight.
//
// The copy of the program with the stand-in is a CopiedProgram.

#include "AccessibleWidgets.h"
#include "CopiedProgram.h"
#include "ProgramRoad.h"
#include "QuarvelProcess.h"
#include "StageProgram.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "Main/ApplicationInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace StageSharedRefusalProgramTestCases {

namespace {

const int kTimeoutMs = 90000;
const int kEntries = 8;
// The program's own settings keys for the introduction and the quick-start
// hints, seen once (QCustomApplication's).
const char* const kWelcomeWizardViewedKey = "UI/welecomeWizardViewed-080000";
const char* const kQuickStartHintsViewedKey = "UI/quickStartHintsViewed-080000";

// The program's settings, where setQApplicationInfo puts them under the
// configuration folder.
void markIntroductionSeen(const QString& configFolder) {
    const QString domain = QString::fromLatin1(kOrganisationDomain);
    const qsizetype dot = domain.lastIndexOf('.');
    const QString folder = configFolder + "/" + domain.mid(dot + 1) + "." + domain.left(dot) + "." +
                           QString::fromLatin1(kApplicationName) + ".settings";
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kOrganisationName),
                       QString::fromLatin1(kApplicationName));
    // Written by a layout the program trusts: older settings are reset.
    settings.setValue("App/settingsVersion", 600);
    settings.setValue(kWelcomeWizardViewedKey, true);
    settings.setValue(kQuickStartHintsViewedKey, true);
    settings.sync();
}

std::string makeProject(const QString& folder, const std::string& model) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + "Shared.zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, project.defaults());
    Stage* stage = panel->stage(false);
    EXPECT_TRUE(stage);
    for (int i = 0; i < kEntries; ++i) {
        auto entry = std::make_shared<StageEntryModel>("Tree " + std::to_string(i));
        entry->referenceLibrary.clear();
        entry->referenceFilename = model;
        stage->addEntryToRoot(entry);
    }
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

// One line for each start of the stand-in reader, which records each start
// in a file and then waits past any time limit the program sets for a small
// file (11 s, four times that in sanitizer builds).
int readerStarts(const QString& record) {
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count('\n'));
}

// The longest wait of the interface thread the watchdog reported, in ms.
int longestStall(const QString& reports) {
    static const QRegularExpression stalled("no event loop turn for (\\d+) ms");
    int longest = 0;
    for (auto it = stalled.globalMatch(reports); it.hasNext();)
        longest = std::max(longest, it.next().captured(1).toInt());
    return longest;
}

} // namespace

TEST(StageSharedRefusalProgramTest, EightEntriesOfOneFileTheReaderCannotAnswerReadItOnceWithTheWindowAnswering) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    // The home, the environment and the screen's tools; the copy is started
    // by the test itself.
    QuarvelProcess quarvel;
    const QString home = quarvel.home();
    CopiedProgram copied;
    const QString record = home + "/reader-starts.txt";
    ASSERT_TRUE(copied.make(home + "/program", "QuarvelModelReader",
                            "echo \"$*\" >> '" + record + "'\nexec sleep 120\n", reason))
        << reason.toStdString();
    // The introduction and the hints seen, as after a first start.
    markIntroductionSeen(quarvel.configFolder());
    const QString folder = home + "/Shared";
    QDir().mkpath(folder);
    const std::string model = (folder + "/tree.obj").toStdString();
    std::ofstream(model) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::string file = makeProject(folder, model);
    const QString stalls = home + "/stalls.log";
    quarvel.environment().insert("QUARVEL_STALL_LOG", stalls);
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();

    quarvel.start(copied.program(), {QString::fromStdString(file)});
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs));

    // Window > View Mode > Stage, by the mouse.
    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << describe();

    // The reason once for the eight entries, after one read.
    const AccessibleWidget shown = ProgramRoad::waitForWidget(
        quarvel, widgets,
        [](const AccessibleWidget& w) {
            return w.name.contains(QString::number(kEntries) + " Stage Assets' reference files could not be read: ") &&
                   w.name.contains("took longer than");
        },
        kTimeoutMs);
    ASSERT_FALSE(shown.extents.isEmpty()) << describe();
    EXPECT_TRUE(StageProgram::screenshot("stage-shared-refusal-box"));
    EXPECT_EQ(readerStarts(record), 1);
    EXPECT_EQ(quarvel.standardError().count("  Refused in this load: " + QString::fromStdString(model)), kEntries - 1);
    // The window answered while the reader was waited for: no wait of the
    // interface thread came near the read's own time limit.
    QFile reports(stalls);
    const QString stallText = reports.open(QIODevice::ReadOnly) ? QString::fromUtf8(reports.readAll()) : QString();
    EXPECT_LT(longestStall(stallText), 5000) << stallText.toStdString();
    EXPECT_TRUE(quarvel.running());
    std::printf("reader starts: %d, longest stall of the interface thread: %d ms\n", readerStarts(record),
                longestStall(stallText));
}

} // namespace StageSharedRefusalProgramTestCases
