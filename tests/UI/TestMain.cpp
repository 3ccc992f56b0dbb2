// The one main of QuarvelQtTests. It makes the process's one application
// object before any test runs, with HOME and XDG_CONFIG_HOME pointed at a
// fresh temporary folder so no test touches the user's settings, documents
// or recent projects, then runs GoogleTest.
//
// Other tests get that object through the global pointer the interface uses
// everywhere: g_customApplication (a QCustomApplication, hence a
// QApplication), or Application::current() / qApp. A test must not make a
// second QApplication. Tests that install a workspace with
// g_customApplication->setWorkspace(...) put back (nullptr, nullptr) before
// they end, and message boxes are answered with
// QWorkspaceWidget::setMessageBoxAnswerer so no test waits on a modal loop.
//
// Widget tests run on QT_QPA_PLATFORM=offscreen unless a display is given
// (GL tests run under xvfb-run).
//
// Run with "--application-lifecycle" instead, the executable only builds
// and deletes an application object, writing its log to standard output; a
// test starts it as a child process to check that order. "--gui-cycles"
// likewise prepares, shows and closes the interface of two objects in turn.

#include "Core/Log.h"
#include "UI/QCustomApplication.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

int runLifecycle(int argc, char** argv) {
    out = &std::cout;
    {
        QCustomApplication app(argc, argv);
        g_customApplication = &app;
        std::cout << "current " << (Application::current() == &app ? "app" : "other") << "\n";
        g_customApplication = nullptr;
    }
    std::cout << "after " << (Application::current() ? "app" : "none") << "\n";
    return 0;
}

// Prepares, shows and closes the interface of two application objects in
// turn, each made and deleted in full, writing the log to standard output.
int runGuiCycles(int argc, char** argv) {
    out = &std::cout;
    for (int cycle = 1; cycle <= 2; ++cycle) {
        {
            QCustomApplication app(argc, argv);
            g_customApplication = &app;
            app.prepareGUI();
            app.showGUI();
            app.closeGUI();
            g_customApplication = nullptr;
        }
        std::cout << "cycle " << cycle << " done\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) {
        std::cerr << "cannot make a temporary home folder\n";
        return 1;
    }
    const QByteArray homePath = home.path().toLocal8Bit();
    const QByteArray configPath = (home.path() + QStringLiteral("/.config")).toLocal8Bit();
    setenv("HOME", homePath.constData(), 1);
    setenv("XDG_CONFIG_HOME", configPath.constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--application-lifecycle") == 0)
            return runLifecycle(argc, argv);
        else if (std::strcmp(argv[i], "--gui-cycles") == 0)
            return runGuiCycles(argc, argv);

    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QCustomApplication app(argc, argv);
        g_customApplication = &app;
        result = RUN_ALL_TESTS();
        g_customApplication = nullptr;
    }
    return result;
}
