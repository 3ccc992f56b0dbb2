// The built program seen from outside: it prints where its preferences live,
// shows its main window, opens a project named on the command line, refuses
// an OpenGL driver that is too old, and exits 0.

#include "QuarvelProcess.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace ProgramTestCases {

namespace {

// Long enough for xdotool to see the window; the test polls, it never sleeps.
const char* const kQuitDelayMs = "1500";
const int kRunTimeoutMs = 60000;

QString mainWindowLine(const QString& out)
{
    const qsizetype at = out.indexOf("Quarvel main window: ");
    return at < 0 ? QString() : out.mid(at, out.indexOf('\n', at) - at);
}

// A project folder with saved panels, written with the document model.
std::string makeProject(const QString& folder, const std::string& name, int panels = 1, int width = 320,
                        int height = 180)
{
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + name + ".zqz";
    Project project(width, height);
    project.setCurrentFilePath(file);
    // A saved panel carries its preview; without one, opening reports it.
    SimpleImage white(width, height, 4);
    std::fill(white.data, white.data + size_t(width) * size_t(height) * 4, static_cast<unsigned char>(255));
    for (int i = 1; i <= panels; ++i) {
        const std::string panelName = "P" + std::to_string(i);
        auto panel = std::make_shared<Panel>(panelName, width, height, nullptr);
        panel->setPreviewImageCompressed(white.compressJPEG(90));
        std::string errors;
        EXPECT_TRUE(panel->saveAs(errors, panelName, (folder + "/Panels/").toStdString() + panelName + ".zqn", false))
            << errors;
        project.panelPushBack(panel);
    }
    std::string errors;
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

} // namespace

TEST(ProgramTest, StartsShowsItsWindowAndExitsCleanly)
{
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    quarvel.environment().insert("QUARVEL_QUIT_AFTER_SHOWN_MS", kQuitDelayMs);
    quarvel.start({});

    EXPECT_TRUE(quarvel.pollUntil([&] { return !quarvel.visibleWindows("Quarvel").isEmpty(); }, kRunTimeoutMs))
        << "no visible Quarvel window\n" << quarvel.standardError().toStdString();
    EXPECT_GE(quarvel.introductionsDismissed(), 1) << "a first start shows the introduction before the window";
    ASSERT_TRUE(quarvel.waitForExit(kRunTimeoutMs)) << "still running";
    EXPECT_EQ(quarvel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quarvel.exitCode(), 0) << quarvel.standardError().toStdString();

    const QString out = quarvel.standardOutput();
    const QString settings = quarvel.configFolder() + "/org.quarvel.Quarvel.settings";
    EXPECT_TRUE(out.startsWith("Quarvel Preference File: \"" + settings + "\".\n")) << out.toStdString();
    EXPECT_TRUE(mainWindowLine(out).startsWith("Quarvel main window: \"Quarvel")) << out.toStdString();
    // The teardown ran and left the settings behind.
    EXPECT_NE(quarvel.standardError().indexOf("closeGUI() DONE!1"), -1);
    EXPECT_TRUE(QFileInfo::exists(settings)) << "settings written under " << settings.toStdString();
}

TEST(ProgramTest, ProjectNamedOnTheCommandLineOpensAndShowsInTheTitle)
{
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Documents/Story", "Story");
    quarvel.environment().insert("QUARVEL_QUIT_AFTER_SHOWN_MS", kQuitDelayMs);
    // Arguments before the project do not count as a start file.
    quarvel.start({"--verbose-not-a-project", QString::fromStdString(file)});

    EXPECT_TRUE(quarvel.pollUntil([&] { return !quarvel.visibleWindows("Story.zqz").isEmpty(); }, kRunTimeoutMs))
        << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.waitForExit(kRunTimeoutMs));
    EXPECT_EQ(quarvel.exitCode(), 0);
    EXPECT_NE(mainWindowLine(quarvel.standardOutput()).indexOf("\"Story.zqz\""), -1)
        << quarvel.standardOutput().toStdString();
}

// The window's close button pressed once while a project named on the
// command line is still opening (its busy sheet blocks the window, and Qt
// drops a close for a blocked window): the program ends once it is open.
TEST(ProgramTest, CloseAskedWhileTheProjectOpensEndsTheProgramOnceItIsOpen)
{
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    const QString folder = quarvel.home() + "/Documents/Big";
    // Panels enough that opening takes a while on any machine.
    const std::string file = makeProject(folder, "Big", 40, 1920, 1080);
    quarvel.start({QString::fromStdString(file)});

    QString sheet;
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const QStringList found = quarvel.visibleWindows("Processing...");
            sheet = found.isEmpty() ? QString() : found.first();
            return !sheet.isEmpty();
        },
        kRunTimeoutMs))
        << quarvel.standardError().toStdString();
    // The main window and the sheet are mapped independently: wait for both.
    QString window;
    quarvel.pollUntil(
        [&] {
            for (const QString& id : quarvel.visibleWindows("Quarvel")) {
                if (id != sheet)
                    window = id;
            }
            return !window.isEmpty();
        },
        kRunTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << "no main window behind the sheet";
    ASSERT_TRUE(quarvel.requestClose(window));
    const bool sheetStillShowing = quarvel.visibleWindows("Processing...").contains(sheet);
    ASSERT_TRUE(quarvel.waitForExit(kRunTimeoutMs)) << "the close was lost (asked while the sheet "
                                                    << (sheetStillShowing ? "showed" : "had gone") << ")\n"
                                                    << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0) << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.standardError().contains("QOpenProjectProgressBarThread::exec DONE!"))
        << "the project opened before the program ended";
}

// File > Quit's key with a panel changed asks about the change as closing the
// window does; Cancel keeps the program, Save saves and ends it.
TEST(ProgramTest, QuitAsksAboutUnsavedWorkAsClosingTheWindowDoes)
{
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Documents/Quit", "Quit");
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Quit.zqz", kRunTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto log = [&] { return quarvel.standardError(); };
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().contains("QWorkspaceWidget::openProject DONE!"); }, kRunTimeoutMs))
        << log().toStdString();

    quarvel.pressKey(window, "ctrl+n");
    ASSERT_TRUE(quarvel.pollUntil([&] { return log().contains("Run Command: \"New Panel\""); }, kRunTimeoutMs))
        << log().toStdString();
    quarvel.pressKey(window, "ctrl+q");
    QString question = quarvel.waitForWindow("Save changes", kRunTimeoutMs);
    ASSERT_FALSE(question.isEmpty()) << log().toStdString();
    quarvel.pressKey(question, "Escape");
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows("Save changes").isEmpty(); }, kRunTimeoutMs));
    EXPECT_TRUE(quarvel.running()) << "Cancel ended the program";

    quarvel.pressKey(window, "ctrl+q");
    question = quarvel.waitForWindow("Save changes", kRunTimeoutMs);
    ASSERT_FALSE(question.isEmpty()) << log().toStdString();
    // Save is the question's default button.
    quarvel.pressKey(question, "Return");
    ASSERT_TRUE(quarvel.waitForExit(kRunTimeoutMs)) << log().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0);
    EXPECT_EQ(QDir(quarvel.home() + "/Documents/Quit/Panels").entryList({"*.zqn"}, QDir::Files).size(), 2)
        << "the new panel was saved";
}

// Mesa reports the versions it is told to; each row is a driver the canvas
// cannot use. The box is answered from outside, and no other window opens.
TEST(ProgramTest, OldOpenGLShowsTheCriticalMessageAndOpensNoWindow)
{
    SKIP_WITHOUT_PROGRAM();
    struct Case {
        const char* glVersion;
        const char* glslVersion;
        const char* messageEnd;
    };
    const Case cases[] = {
        {"3.0", nullptr, "Provided Versions:\nOpenGL: 3, GLSL: 0"},
        {"3.2", nullptr, "Provided Versions:\nOpenGL: 3.2, GLSL: 0"},
        {"4.1", "120", "Provided Versions:\nOpenGL: 4.1, GLSL: 1.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("OpenGL ") + c.glVersion + ", GLSL " + (c.glslVersion ? c.glslVersion : "-"));
        QuarvelProcess quarvel;
        quarvel.environment().insert("MESA_GL_VERSION_OVERRIDE", c.glVersion);
        if (c.glslVersion)
            quarvel.environment().insert("MESA_GLSL_VERSION_OVERRIDE", c.glslVersion);
        quarvel.environment().insert("QUARVEL_QUIT_AFTER_SHOWN_MS", kQuitDelayMs);
        quarvel.start({});

        QString box;
        EXPECT_TRUE(quarvel.pollUntil(
            [&] {
                const QStringList found = quarvel.visibleWindows("Quarvel: Error");
                box = found.isEmpty() ? QString() : found.first();
                return !box.isEmpty();
            },
            kRunTimeoutMs))
            << quarvel.standardError().toStdString();
        if (!box.isEmpty()) {
            QStringList shown;
            EXPECT_TRUE(quarvel.pollUntil(
                [&] {
                    shown = quarvel.visibleWindows();
                    return !shown.isEmpty();
                },
                kRunTimeoutMs));
            EXPECT_EQ(shown, QStringList{box}) << "only the message is shown";
            // Return, once, answers the box and the program ends.
            quarvel.pressKey(box, "Return");
        }
        ASSERT_TRUE(quarvel.waitForExit(kRunTimeoutMs));
        EXPECT_EQ(quarvel.exitCode(), 0);
        const QString err = quarvel.standardError();
        EXPECT_TRUE(err.contains("OpenGL check failed: Non Valid OpenGL Driver Version found.")) << err.toStdString();
        EXPECT_TRUE(err.contains(QString(c.messageEnd) + "\n")) << err.toStdString();
        EXPECT_EQ(mainWindowLine(quarvel.standardOutput()), QString()) << "the interface was never shown";
    }
}

TEST(ProgramTest, OpenGLOfExactlyThreeThreeIsEnough)
{
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    quarvel.environment().insert("MESA_GL_VERSION_OVERRIDE", "3.3");
    quarvel.environment().insert("MESA_GLSL_VERSION_OVERRIDE", "330");
    quarvel.environment().insert("QUARVEL_QUIT_AFTER_SHOWN_MS", "1");
    quarvel.start({});
    ASSERT_TRUE(quarvel.waitForExit(kRunTimeoutMs));
    EXPECT_EQ(quarvel.exitCode(), 0);
    EXPECT_FALSE(quarvel.standardError().contains("OpenGL check failed")) << quarvel.standardError().toStdString();
    EXPECT_TRUE(mainWindowLine(quarvel.standardOutput()).startsWith("Quarvel main window: \"Quarvel"));
}

// The statistics session follows the stored preference, and with no service
// configured it is refused without anything of the service in the log.
TEST(ProgramTest, UsageStatisticsStartOnlyWhenAllowedAndStayLocal)
{
    SKIP_WITHOUT_PROGRAM();
    struct Case {
        bool share;
        bool configured;
        const char* expected;
    };
    const Case cases[] = {
        {false, false, nullptr},
        {true, false, "Countly: WARNING \"No usage statistics service is configured; the session is not started.\""},
        {true, true, "Usage statistics session started; events are written to this log only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("share ") + (c.share ? "on" : "off") + ", service " + (c.configured ? "set" : "unset"));
        QuarvelProcess quarvel;
        {
            QSettings settings(quarvel.configFolder() + "/org.quarvel.Quarvel.settings/Quarvel Ltd/Quarvel.ini",
                               QSettings::IniFormat);
            settings.setValue("Preferences/General/privacyShareUsage", c.share);
            if (c.configured) {
                settings.setValue("App/usageStatisticsAppKey", "0123456789abcdef0123456789abcdef01234567");
                settings.setValue("App/usageStatisticsSalt", "wxyz");
                settings.setValue("App/usageStatisticsServer", "https://stats.invalid");
            }
        }
        quarvel.environment().insert("QUARVEL_QUIT_AFTER_SHOWN_MS", "1");
        quarvel.start({});
        ASSERT_TRUE(quarvel.waitForExit(kRunTimeoutMs));
        EXPECT_EQ(quarvel.exitCode(), 0);
        const QString err = quarvel.standardError();
        EXPECT_EQ(err.contains("START COUNTLY ANALYTICS..."), c.share) << err.toStdString();
        if (c.expected) {
            EXPECT_TRUE(err.contains(c.expected)) << err.toStdString();
        }
        EXPECT_EQ(err.contains("Usage statistics session stopped."), c.share && c.configured);
        for (const char* secret : {"0123456789abcdef", "wxyz", "stats.invalid"})
            EXPECT_FALSE(err.contains(secret)) << secret;
    }
}

// A new settings file: the quick-start hints open by themselves once the
// first canvas is laid out, beside the project's window.
TEST(ProgramTest, QuickStartHintsOpenAtTheFirstCanvasOfANewSettingsFile)
{
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    quarvel.keepQuickStartHints();
    const std::string file = makeProject(quarvel.home() + "/Documents/Hints", "Hints");
    quarvel.start({QString::fromStdString(file)});

    ASSERT_TRUE(quarvel.pollUntil([&] { return !quarvel.visibleWindows("Hints.zqz").isEmpty(); }, kRunTimeoutMs))
        << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return !quarvel.visibleWindows(QuarvelProcess::kQuickStartHintsTitle).isEmpty(); }, kRunTimeoutMs))
        << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.visibleWindows(QuarvelProcess::kQuickStartHintsTitle).size(), 1);
    const QStringList main = quarvel.visibleWindows("Hints.zqz");
    ASSERT_FALSE(main.isEmpty());
    quarvel.requestClose(main.first());
    EXPECT_TRUE(quarvel.waitForExit(kRunTimeoutMs));
    EXPECT_EQ(quarvel.exitCode(), 0) << quarvel.standardError().toStdString();
}

// A project whose opening raises a message, on a settings file whose hints
// were never dismissed: the message is the window on top and takes the
// keyboard; the hints come only once it is answered.
TEST(ProgramTest, AnOpeningMessageStaysOnTopOfTheQuickStartHintsAndIsAnswered)
{
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    quarvel.keepQuickStartHints();
    const QString folder = quarvel.home() + "/Documents/Damaged";
    const std::string file = makeProject(folder, "Damaged");
    QFile damaged(folder + "/Panels/Broken.zqn");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a panel");
    damaged.close();
    quarvel.start({QString::fromStdString(file)});

    const QString message = quarvel.waitForWindow(": Open Project", kRunTimeoutMs);
    ASSERT_FALSE(message.isEmpty()) << quarvel.standardError().toStdString();
    const QRect place = quarvel.windowGeometry(message);
    ASSERT_FALSE(place.isEmpty());
    EXPECT_TRUE(quarvel.pollUntil([&] { return quarvel.windowAt(place.center()) == message; }, kRunTimeoutMs))
        << "the message is beneath another window";
    EXPECT_TRUE(quarvel.visibleWindows(QuarvelProcess::kQuickStartHintsTitle).isEmpty());

    quarvel.pressKey(message, "Return");
    EXPECT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows(": Open Project").isEmpty(); }, kRunTimeoutMs))
        << "the message did not take the answer";
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return !quarvel.visibleWindows(QuarvelProcess::kQuickStartHintsTitle).isEmpty(); }, kRunTimeoutMs))
        << "the hints did not follow the message";
    const QStringList main = quarvel.visibleWindows("Damaged.zqz");
    ASSERT_FALSE(main.isEmpty());
    quarvel.requestClose(main.first());
    EXPECT_TRUE(quarvel.waitForExit(kRunTimeoutMs));
    EXPECT_EQ(quarvel.exitCode(), 0) << quarvel.standardError().toStdString();
}

} // namespace ProgramTestCases
