#include "QuarvelProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRegularExpression>

namespace {

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(5000)) {
        tool.kill();
        tool.waitForFinished(1000);
        return QString();
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

QuarvelProcess::QuarvelProcess() : m_env(QProcessEnvironment::systemEnvironment())
{
    QDir(m_home.path()).mkpath(".config");
    m_env.insert("HOME", m_home.path());
    m_env.insert("XDG_CONFIG_HOME", configFolder());
    m_env.insert("XDG_DOCUMENTS_DIR", m_home.path() + "/Documents");
    m_env.remove("QT_QPA_PLATFORM");
}

QString QuarvelProcess::programPath() { return QStringLiteral(QUARVEL_BINARY_DIR "/bin/Quarvel"); }

bool QuarvelProcess::canRun(QString& reason)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        reason = "no X display (run under xvfb-run)";
        return false;
    }
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        reason = "xdotool is not installed (scripts/install-deps installs it)";
        return false;
    }
    if (!QFileInfo(programPath()).isExecutable()) {
        reason = "the program is not built: " + programPath();
        return false;
    }
    return true;
}

void QuarvelProcess::start(const QStringList& arguments)
{
    m_process.setProcessEnvironment(m_env);
    m_process.start(programPath(), arguments);
    m_process.waitForStarted(10000);
}

bool QuarvelProcess::waitForExit(int timeoutMs)
{
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    if (!ended) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    readOutput();
    return ended;
}

void QuarvelProcess::readOutput()
{
    m_stdout += QString::fromUtf8(m_process.readAllStandardOutput());
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
}

const QString& QuarvelProcess::standardOutput()
{
    readOutput();
    return m_stdout;
}

const QString& QuarvelProcess::standardError()
{
    readOutput();
    return m_stderr;
}

QStringList QuarvelProcess::visibleWindows(const QString& name) const
{
    if (!running())
        return {};
    // --all: every condition must hold (xdotool ORs them by default).
    QStringList arguments{"search", "--all", "--onlyvisible", "--pid", QString::number(pid())};
    if (!name.isEmpty())
        arguments << "--name" << QRegularExpression::escape(name);
    else
        arguments << "--name" << ".";
    return runTool("xdotool", arguments).split('\n', Qt::SkipEmptyParts);
}

QString QuarvelProcess::windowName(const QString& id) const
{
    return runTool("xdotool", {"getwindowname", id}).trimmed();
}

bool QuarvelProcess::pollUntil(const std::function<bool()>& found, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (found())
            return true;
        if (!running())
            return false;
        m_process.waitForReadyRead(50);
        readOutput();
    }
    return false;
}

void QuarvelProcess::pressKey(const QString& windowId, const QString& key) const
{
    runTool("xdotool", {"windowfocus", "--sync", windowId});
    runTool("xdotool", {"key", key});
}
