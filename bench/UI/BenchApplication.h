// The interface benchmarks' application object: made once a process, with a
// home folder of its own so no run reads or writes the user's settings.
#pragma once

#include "UI/QCustomApplication.h"

#include <QTemporaryDir>

#include <cstdlib>

namespace BenchApplication {

// The process's home folder while it runs, which benchmarks may also fill.
inline QTemporaryDir& home() {
    static QTemporaryDir folder;
    return folder;
}

// Makes g_customApplication; on a machine without a display the palettes
// draw offscreen.
inline QCustomApplication* make() {
    setenv("HOME", home().path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home().path() + "/.config").toLocal8Bit().constData(), 1);
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char a0[] = "QuarvelQtBench";
    static char* argv[] = {a0, nullptr};
    g_customApplication = new QCustomApplication(argc, argv);
    return g_customApplication;
}

} // namespace BenchApplication
