/*
 * Runs a callback on the calling thread while a hook, set on the interpreter for just that time,
 * processes events and answers whether to go on; g_running turns down a second run started from
 * those events.
 */
#include "UI/Palettes/QScriptEditorRunGuard.h"

#include "Core/ScriptBaseInterpreter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <memory>

namespace QScriptEditorRunGuard {

namespace {
// GUI thread only.
bool g_running = false;
} // namespace

bool running() { return g_running; }

bool run(ScriptBaseInterpreter& interpreter, const std::function<void()>& body) {
    if (g_running)
        return false;
    g_running = true;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> window;
    interpreter.setKeepGoing([&]() {
        if (!window && clock.elapsed() >= kWindowDelayMs) {
            window = std::make_unique<QProgressDialog>(QCoreApplication::translate("QScriptEditorRunGuard",
                                                                                   "A Python script is running."),
                                                       QCoreApplication::translate("QScriptEditorRunGuard", "Stop"),
                                                       0, 0);
            window->setWindowTitle(QString::fromLatin1(kWindowTitle));
            window->setWindowModality(Qt::ApplicationModal);
            window->setMinimumDuration(0);
            window->show();
        }
        QCoreApplication::processEvents();
        // Until the window exists there is no Stop to press, so the answer is true.
        return !(window && window->wasCanceled());
    });
    body();
    // The hook refers to the local clock and window, so it is taken off before they go.
    interpreter.setKeepGoing(nullptr);
    window.reset();
    g_running = false;
    return true;
}

} // namespace QScriptEditorRunGuard
