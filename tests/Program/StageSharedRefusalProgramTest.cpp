// A project whose stage has eight entries naming one model file, opened in
// the running program with a reader that never answers in time standing
// in for the real one: the reader runs once for the file, the window
// answers throughout, and the box says the reason once for the eight.
//
// The program runs its reader from beside its own executable (as resolved
// through /proc/self/exe), so the test runs a copy of the program in a
// folder of its own laid out as the build's: bin/ with the copy, the
// stand-in model reader and the build's picture reader (without it the
// program says once that pictures cannot be read), lib/ and Resources/
// linked to the build's, and a
// CMakeCache.txt, so that the copy also runs its interface watchdog, as a
// program run from its build folder does. The copy finds its libraries
// through its absolute run path.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"
#include "StageProgram.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "Main/ApplicationInfo.h"

#include <QDir>
#include <QElapsedTimer>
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

// The copy of the program and its stand-in reader, which records each
// start in a file and then waits past any time limit the program sets for
// a small file (11 s, four times that in sanitizer builds).
class CopiedProgram {
public:
    bool make(const QString& root, QString& error) {
        const QString build = QStringLiteral(QUARVEL_BINARY_DIR);
        m_bin = root + "/bin";
        m_record = root + "/reader-starts.txt";
        // The picture reader is the build's: only the model reader stands in.
        if (!QDir().mkpath(m_bin) || !QFile::copy(QuarvelProcess::programPath(), program()) ||
            !QFile::link(build + "/lib", root + "/lib") || !QFile::link(build + "/Resources", root + "/Resources") ||
            !QFile::link(build + "/bin/QuarvelPictureReader", m_bin + "/QuarvelPictureReader")) {
            error = "the program's folder could not be made in " + root;
            return false;
        }
        QFile::setPermissions(program(), QFile::permissions(QuarvelProcess::programPath()));
        QFile marker(root + "/CMakeCache.txt");
        QFile reader(m_bin + "/QuarvelModelReader");
        if (!marker.open(QIODevice::WriteOnly) || !reader.open(QIODevice::WriteOnly)) {
            error = "the stand-in reader could not be written";
            return false;
        }
        reader.write(("#!/bin/sh\necho \"$*\" >> '" + m_record + "'\nexec sleep 120\n").toUtf8());
        reader.close();
        reader.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return true;
    }
    QString program() const { return m_bin + "/Quarvel"; }
    // One line for each start of the reader.
    int readerStarts() const {
        QFile record(m_record);
        if (!record.open(QIODevice::ReadOnly))
            return 0;
        return int(record.readAll().count('\n'));
    }

private:
    QString m_bin;
    QString m_record;
};

// The log of the running copy, read from the file it writes.
class RunningCopy {
public:
    ~RunningCopy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    void start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               const QString& logFile) {
        m_log.setFileName(logFile);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(logFile + ".out");
        m_process.setStandardErrorFile(logFile);
        m_process.start(program, arguments);
        m_process.waitForStarted(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    const QString& log() {
        if (!m_log.isOpen())
            m_log.open(QIODevice::ReadOnly);
        if (m_log.isOpen())
            m_text += QString::fromUtf8(m_log.readAll());
        return m_text;
    }
    // Polls every 50 ms until found, the end of the program or the timeout;
    // found is asked once more at the end.
    bool pollUntil(const std::function<bool()>& found, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const bool last = clock.elapsed() >= timeoutMs;
            if (found())
                return true;
            if (!running() || last)
                return false;
            m_process.waitForFinished(50);
        }
    }

private:
    QProcess m_process;
    QFile m_log;
    QString m_text;
};

AccessibleWidget waitForWidget(RunningCopy& copy, const AccessibleWidgets& widgets,
                               const std::function<bool(const AccessibleWidget&)>& matches, int timeoutMs) {
    AccessibleWidget found;
    copy.pollUntil(
        [&] {
            const QList<AccessibleWidget> all = widgets.showing(copy.pid());
            const int at = findWidget(all, matches);
            if (at >= 0 && !all[at].extents.isEmpty())
                found = all[at];
            return !found.extents.isEmpty();
        },
        timeoutMs);
    return found;
}

// Clicks a menu entry once its popup shows at the point (a window other
// than those given), as the X server shows it: a click that comes before
// lands on the window below. The id of that popup; empty when none showed.
QString clickInPopup(RunningCopy& copy, const QuarvelProcess& screen, const QStringList& windowsBelow,
                     const QPoint& point, int timeoutMs) {
    QString popup;
    if (!copy.pollUntil(
            [&] {
                popup = screen.windowAt(point);
                return !popup.isEmpty() && !windowsBelow.contains(popup);
            },
            timeoutMs))
        return QString();
    screen.click(point);
    return popup;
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
    ASSERT_TRUE(copied.make(home + "/program", reason)) << reason.toStdString();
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

    RunningCopy copy;
    copy.start(copied.program(), {QString::fromStdString(file)}, quarvel.environment(), home + "/program.log");
    const auto log = [&] {
        QFile out(home + "/program.log.out");
        const QString printed = out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
        return (printed + "\n" + copy.log().right(20000) + "\nwindows: " + quarvel.windowName(QString())).toStdString();
    };
    const auto describe = [&] { return describeWidgets(widgets.showing(copy.pid())).toStdString(); };
    ASSERT_TRUE(copy.pollUntil([&] { return copy.log().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << log();

    // Window > View Mode > Stage, by the mouse.
    const AccessibleWidget menu = waitForWidget(
        copy, widgets, [](const AccessibleWidget& w) { return w.name == "Window" && w.role.contains("menu"); },
        kTimeoutMs);
    ASSERT_FALSE(menu.extents.isEmpty()) << describe();
    const QString mainWindow = quarvel.windowAt(menu.extents.center());
    ASSERT_FALSE(mainWindow.isEmpty());
    quarvel.click(menu.extents.center());
    const AccessibleWidget sub = waitForWidget(
        copy, widgets, [](const AccessibleWidget& w) { return w.name == "View Mode"; }, kTimeoutMs);
    ASSERT_FALSE(sub.extents.isEmpty()) << describe();
    // The submenu opens beside the menu, which stays.
    const QString windowMenu = clickInPopup(copy, quarvel, {mainWindow}, sub.extents.center(), kTimeoutMs);
    ASSERT_FALSE(windowMenu.isEmpty()) << describe();
    const AccessibleWidget stageItem = waitForWidget(
        copy, widgets,
        [&](const AccessibleWidget& w) {
            return w.name == "Stage" && w.role.contains("menu item") && w.extents.left() >= sub.extents.right() - 4;
        },
        kTimeoutMs);
    ASSERT_FALSE(stageItem.extents.isEmpty()) << describe();
    const QString viewModeMenu =
        clickInPopup(copy, quarvel, {mainWindow, windowMenu}, stageItem.extents.center(), kTimeoutMs);
    ASSERT_FALSE(viewModeMenu.isEmpty()) << describe();

    // The reason once for the eight entries, after one read.
    const AccessibleWidget shown = waitForWidget(
        copy, widgets,
        [](const AccessibleWidget& w) {
            return w.name.contains(QString::number(kEntries) + " Stage Assets' reference files could not be read: ") &&
                   w.name.contains("took longer than");
        },
        kTimeoutMs);
    ASSERT_FALSE(shown.extents.isEmpty()) << describe() << log();
    EXPECT_TRUE(StageProgram::screenshot("stage-shared-refusal-box"));
    EXPECT_EQ(copied.readerStarts(), 1) << log();
    EXPECT_EQ(copy.log().count("  Refused in this load: " + QString::fromStdString(model)), kEntries - 1) << log();
    // The window answered while the reader was waited for: no wait of the
    // interface thread came near the read's own time limit.
    QFile reports(stalls);
    const QString stallText = reports.open(QIODevice::ReadOnly) ? QString::fromUtf8(reports.readAll()) : QString();
    EXPECT_LT(longestStall(stallText), 5000) << stallText.toStdString();
    EXPECT_TRUE(copy.running()) << log();
    std::printf("reader starts: %d, longest stall of the interface thread: %d ms\n", copied.readerStarts(),
                longestStall(stallText));
}

} // namespace StageSharedRefusalProgramTestCases
