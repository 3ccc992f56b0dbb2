#include "GuiThread.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace {

std::atomic<std::thread::id> guiThread;

// Called by Qt in the thread that constructs the application object, or at
// once when this library is loaded after it.
void recordGuiThread() { guiThread.store(std::this_thread::get_id()); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(recordGuiThread)

bool onGuiThread() { return std::this_thread::get_id() == guiThread.load(); }
