// The program tests' own main: one QCoreApplication for QProcess, a virtual
// X display of the process's own, then the tests.

#include "QuarvelProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The program is driven from outside with typed keys and clicks: on a display
// of its own, no window of another test can take the keyboard focus from it,
// so program tests run side by side. The program and every tool this process
// starts inherit DISPLAY and XAUTHORITY.
class OwnDisplay {
public:
    ~OwnDisplay()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    bool start(QString& error)
    {
        if (!m_folder.isValid()) {
            error = "no temporary folder for the display's cookie";
            return false;
        }
        // A cookie only this process knows. The server loads every entry of
        // the file, whatever display it names; the client's entry is added
        // once the number is known.
        QByteArray cookie;
        for (int i = 0; i < 4; ++i)
            cookie += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
        const QString authority = m_folder.path() + "/Xauthority";
        QFile(authority).open(QIODevice::WriteOnly);
        if (!addCookie(authority, ":0", cookie, error))
            return false;
        // -displayfd 1: the server picks a free number and writes it to its
        // standard output once it listens, so processes that start at the
        // same moment never race for one.
        m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-maxclients", "512",
                                "-noreset", "-nolisten", "tcp", "-auth", authority});
        if (!m_server.waitForStarted(30000)) {
            error = "Xvfb did not start: " + m_server.errorString();
            return false;
        }
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < 60000) {
            if (m_server.state() == QProcess::NotRunning)
                break;
            m_server.waitForReadyRead(1000);
            number += m_server.readAllStandardOutput();
        }
        number = number.trimmed();
        if (number.isEmpty()) {
            error = "Xvfb gave no display number: " + QString::fromLocal8Bit(m_server.readAllStandardError());
            return false;
        }
        const QByteArray display = ":" + number;
        if (!addCookie(authority, display, cookie, error))
            return false;
        setenv("DISPLAY", display.constData(), 1);
        setenv("XAUTHORITY", authority.toLocal8Bit().constData(), 1);
        return true;
    }

private:
    static bool addCookie(const QString& authority, const QByteArray& display, const QByteArray& cookie,
                          QString& error)
    {
        QProcess xauth;
        xauth.start("xauth", {"-q", "-f", authority, "add", QString::fromLatin1(display), "MIT-MAGIC-COOKIE-1",
                              QString::fromLatin1(cookie)});
        if (!xauth.waitForFinished(30000) || xauth.exitStatus() != QProcess::NormalExit || xauth.exitCode() != 0) {
            error = "xauth could not add the display's cookie: " + QString::fromLocal8Bit(xauth.readAllStandardError());
            return false;
        }
        return true;
    }

    QTemporaryDir m_folder;
    QProcess m_server;
};

} // namespace

int main(int argc, char** argv)
{
    // The program under test talks to no session bus but one a test starts
    // for it (AccessibleWidgets): with no address, Qt's D-Bus would have
    // libdbus spawn dbus-launch to autolaunch one, which where dbus-launch is
    // missing fails and leaks the buffer it read the child's output into.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/no-session-bus");
    // The program under test draws with the tests' own faces only
    // (tests/fontconfig), as the interface tests do, so no other font the
    // machine holds changes what it lays out.
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", QUARVEL_BINARY_DIR "/tests/fonts/fonts.conf");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A failing test prints the whole log of every program it started.
    QuarvelProcess::setFailureCheck(&::testing::Test::HasFailure);
    OwnDisplay display;
    QString error;
    // Listing the tests needs no display.
    if (!::testing::GTEST_FLAG(list_tests) && !display.start(error)) {
        fprintf(stderr, "The program tests need a virtual display: %s\n", qPrintable(error));
        return 1;
    }
    return RUN_ALL_TESTS();
}
