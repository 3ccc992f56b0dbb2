#pragma once
// Keeps the window alive while a Python script runs on the GUI thread, and
// lets the user stop it. The interpreter asks its keep-going hook about
// every 100 ms: from half a second on, a modal "Running Python Script"
// window with a Stop button shows, and each ask processes the pending
// events. Stop interrupts the script. Only one script runs at a time.

#include <functional>

class ScriptBaseInterpreter;

namespace QScriptEditorRunGuard {

inline constexpr const char* kWindowTitle = "Running Python Script";
inline constexpr int kWindowDelayMs = 500;

// Whether a script runs now.
bool running();
// Runs body (which calls the interpreter) under the guard; false, running
// nothing, when another script already runs.
bool run(ScriptBaseInterpreter& interpreter, const std::function<void()>& body);

} // namespace QScriptEditorRunGuard
