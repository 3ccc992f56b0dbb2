// The program's entry: identity and settings, log sink, library path, start
// file, engine base, application object, OpenGL check, usage statistics, the
// interface and the event loop, then the teardown in a fixed order.

#include "Main/ApplicationInfo.h"
#include "Main/GLProbe.h"
#include "Main/InterfaceWatchdog.h"
#include "Main/NullStream.h"

#include "Base/MacUtils.h"
#include "Base/ReaderProcess.h"
#include "Base/System.h"
#include "Core/Log.h"
#include "UI/CountlyUtils.h"
#include "UI/LogMessageRouting.h"
#include "UI/QCustomApplication.h"
#include "UI/QFileAccessUtils.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <filesystem>
#include <iostream>
#include <string>

#include <unistd.h>

// 1 for the whole run; 0 only on the normal return from main, so a reader
// outside the process can tell a crash from a clean exit.
extern "C" {
__attribute__((visibility("default"))) unsigned char forceExitCrash = 1;
}

// The routing of Qt's and the libraries' messages, made once at start-up
// and kept for the whole run (held here, where the leak checker sees it).
LogMessageRouting* logMessageRouting = nullptr;

namespace {

const char* const kShareUsageKey = "Preferences/General/privacyShareUsage";

bool shareUsage()
{
    QSettings settings;
    return settings.value(kShareUsageKey, false).toBool();
}

// The folder of the program's own libraries and plug-ins: "lib" beside the
// executable's folder, found from the real executable, not from argv[0].
QString programLibraryFolder()
{
    const std::filesystem::path exe = G3D::System::currentProgramFilename();
    return QDir(QString::fromStdString(exe.parent_path().string()) + "/../lib").absolutePath();
}

// Test runs set QUARVEL_QUIT_AFTER_SHOWN_MS: once the main window has been
// shown that long, its title goes to standard output and the window is closed
// the way its close button closes it.
void scheduleTestQuit()
{
    const char* delay = std::getenv("QUARVEL_QUIT_AFTER_SHOWN_MS");
    if (!delay || !*delay)
        return;
    QTimer::singleShot(std::atoi(delay), qApp, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<QMainWindow*>(w); window && window->isVisible()) {
                std::cout << "Quarvel main window: \"" << window->windowTitle().toStdString() << "\"" << std::endl;
                window->close();
                return;
            }
        }
        std::cout << "Quarvel main window: none" << std::endl;
        QCoreApplication::quit();
    });
}

} // namespace

int main(int argc, char** argv)
{
    setQApplicationInfo();

    if (MacUtils::isAppInXcodeBuildDir()) {
        // Many threads log at once, each line in several insertions: standard
        // error takes each thread's lines whole. Never freed, since the
        // stream may be written to until the process ends.
        std::cerr.rdbuf(new WholeLineBuffer(STDERR_FILENO));
        out = &std::cerr;
        G3D::err = &std::cerr;
        // Qt's messages and the libraries' go to standard error as whole
        // lines too, so that none lands inside a long record (a stall
        // report). Never ended: they may write until the process ends.
        logMessageRouting = new LogMessageRouting(STDERR_FILENO);
    } else {
        // Lives until the process ends; nothing may be written before this.
        auto* discard = new null_ostream();
        out = discard;
        G3D::err = discard;
    }

    // Qt's own plug-ins (platforms, image formats) live in the system's Qt
    // folder on Linux, so the program's folder goes in front of it.
    QCoreApplication::addLibraryPath(programLibraryFolder());
    *out << "libraryPaths = \"" << QCoreApplication::libraryPaths().join(",").toStdString() << "\"" << std::endl;

    std::string startFile;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]).find(".zqz") != std::string::npos) {
            startFile = argv[i];
            break;
        }
    }

    G3D::System::createBufferPool();
    const std::string resources = MacUtils::getResourcePath();
    *out << "+ Set resources data directory: " << resources << std::endl;
    G3D::System::setAppDataDir(resources);

    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_customApplication = new QCustomApplication(argc, argv);
    // A picture reader that cannot be started is said once, in a box on the
    // interface thread, whichever thread's read found it.
    G3D::ReaderProcess::setStartFailureNotice([](const std::string& line) {
        QMetaObject::invokeMethod(
            g_customApplication,
            [text = QString::fromStdString(line)] {
                auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->show();
            },
            Qt::QueuedConnection);
    });
    // Files and folders are chosen with Qt's own dialogs; nothing here is sandboxed.
    g_customApplication->setFileAccess(std::make_shared<QFileAccessUtils>());

    // The native style and the operating-system version warning concern
    // macOS only; on Linux the platform's default style stays.

    const bool glValid = probeOpenGL();

    if (shareUsage())
        CountlyUtils::startCountly();

    g_customApplication->prepareGUI();

    if (glValid) {
        // From the start, so that the first switch to the stage finds the
        // stage renderer's shader code made.
        g_customApplication->startStageRendererWarmUp();
        // A build run from its build folder reports every long wait of the
        // interface thread, with its stack; from before the window shows, so
        // that the opening of the start file is watched too.
        std::unique_ptr<InterfaceWatchdog> watchdog;
        if (MacUtils::isAppInXcodeBuildDir())
            watchdog = std::make_unique<InterfaceWatchdog>();
        g_customApplication->welecomeWizardGUI(false);
        g_customApplication->gpuType = GPUTypeMacOS;
        if (!startFile.empty())
            g_customApplication->setOpenFileWithShowGUI(startFile);
        g_customApplication->showGUI();
        scheduleTestQuit();
        // A close accepted while the start file opened has already ended
        // the session; the loop would wait for nothing.
        if (!g_customApplication->quitAsked())
            QApplication::exec();
    }

    if (g_customApplication) {
        delete g_customApplication;
        g_customApplication = nullptr;
    }

    // The value stored at exit decides, so a change made during the run counts.
    if (shareUsage())
        CountlyUtils::stopCountly();

    forceExitCrash = 0;
    return 0;
}
