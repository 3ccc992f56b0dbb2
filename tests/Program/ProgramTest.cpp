// The built program seen from outside: it prints where its preferences live,
// shows its main window, opens a project named on the command line, refuses
// an OpenGL driver that is too old, and exits 0.

#include "QuarvelProcess.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Long enough for xdotool to see the window; the test polls, it never sleeps.
const char* const kQuitDelayMs = "1500";
const int kRunTimeoutMs = 60000;

QString mainWindowLine(const QString& out)
{
    const qsizetype at = out.indexOf("Quarvel main window: ");
    return at < 0 ? QString() : out.mid(at, out.indexOf('\n', at) - at);
}

// A project folder with one saved panel, written with the document model.
std::string makeProject(const QString& folder, const std::string& name)
{
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + name + ".zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, nullptr);
    // A saved panel carries its preview; without one, opening reports it.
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
            // The box was just seen, so an empty list is a search that timed
            // out on a busy display, not an answer.
            QStringList shown;
            for (int attempt = 0; attempt < 5 && shown.isEmpty() && quarvel.running(); ++attempt)
                shown = quarvel.visibleWindows();
            EXPECT_EQ(shown, QStringList{box}) << "only the message is shown";
            // A key that arrives before the box has the focus goes nowhere;
            // the user presses Return again.
            QElapsedTimer clock;
            clock.start();
            qint64 lastPressed = -2000;
            // Ends when the program does.
            quarvel.pollUntil(
                [&] {
                    if (clock.elapsed() - lastPressed >= 2000) {
                        quarvel.pressKey(box, "Return");
                        lastPressed = clock.elapsed();
                    }
                    return false;
                },
                kRunTimeoutMs);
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
