// The Python plug-in: CPython 3.11 embedded behind ScriptBaseInterpreter.
//
// Every handle that allocateInterpreter gives out drives one process-wide
// interpreter, started once and never finalised while the program runs (a
// finalised CPython cannot be started again reliably). Each call takes the
// GIL for its duration; between calls no thread holds it. sys.stdout and
// sys.stderr write into one buffer, shared by all handles, which flush hands
// over and empties, so output of code run through one handle comes back
// from a later one.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "Core/Log.h"
#include "Core/ScriptBaseInterpreter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <memory>
#include <string>

namespace {

const char* const kOutputModule = "_quarvel_output";

// What the scripts printed since the last flush. Written by the module's
// write (GIL held) and taken by flush (GIL not needed), so it has a lock of
// its own.
std::mutex g_outputMutex;
std::string g_output;

void appendOutput(const char* text, size_t size) {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    g_output.append(text, size);
}

PyObject* outputWrite(PyObject*, PyObject* args) {
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (!PyArg_ParseTuple(args, "s#", &text, &size))
        return nullptr;
    appendOutput(text, size_t(size));
    return PyLong_FromSsize_t(size);
}

PyObject* outputFlush(PyObject*, PyObject*) { Py_RETURN_NONE; }

PyMethodDef g_outputMethods[] = {
    {"write", outputWrite, METH_VARARGS, "Appends text to the script editor's output."},
    {"flush", outputFlush, METH_NOARGS, "Does nothing; the output is handed over by the host."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_outputModule = {PyModuleDef_HEAD_INIT, kOutputModule, nullptr, -1, g_outputMethods,
                              nullptr, nullptr, nullptr, nullptr};

PyObject* makeOutputModule() { return PyModule_Create(&g_outputModule); }

// True once the interpreter runs; started on the first call of any handle.
bool startInterpreter() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        if (Py_IsInitialized()) {
            logStream() << "QuarvelPluginPython: Python already runs in this process" << std::endl;
            return;
        }
        PyImport_AppendInittab(kOutputModule, &makeOutputModule);
        PyConfig config;
        PyConfig_InitPythonConfig(&config);
        // The host owns the signals; Ctrl+C in a terminal must not be
        // turned into an exception inside the program's scripts.
        config.install_signal_handlers = 0;
        config.parse_argv = 0;
        const PyStatus status = Py_InitializeFromConfig(&config);
        PyConfig_Clear(&config);
        if (PyStatus_Exception(status)) {
            logStream() << "QuarvelPluginPython: Python did not start: "
                        << (status.err_msg ? status.err_msg : "unknown error") << std::endl;
            return;
        }
        PyObject* output = PyImport_ImportModule(kOutputModule);
        if (output) {
            PySys_SetObject("stdout", output);
            PySys_SetObject("stderr", output);
            Py_DECREF(output);
        } else {
            PyErr_Clear();
        }
        // From here on every call takes the GIL itself.
        PyEval_SaveThread();
        started = true;
    });
    return started;
}

// Reports the pending exception into the output, as Python's own top level
// would; a SystemExit ends the script, never the program.
void reportError() {
    if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
        PyErr_Clear();
        const char text[] = "SystemExit: the script ended itself\n";
        appendOutput(text, sizeof(text) - 1);
        return;
    }
    PyErr_Print();
}

// The keep-going hook of the handle whose code runs now; read only by the
// pending call, which runs on the thread running the code.
ScriptBaseInterpreter::KeepGoing g_keepGoing;

int askKeepGoing(void*) {
    if (g_keepGoing && !g_keepGoing()) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        return -1;
    }
    return 0;
}

// While code runs, a timer thread asks the interpreter about every 100 ms
// to call askKeepGoing between two bytecodes of the running code. It takes
// the GIL to do so: a pending call added from another thread alone does not
// wake the running code, but the hand-over of the GIL makes it look.
// Made and destroyed by the thread that runs the code, with the GIL held.
class KeepGoingTimer {
public:
    KeepGoingTimer() : m_thread([this] { run(); }) {}
    ~KeepGoingTimer() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        // The timer may be waiting for the GIL this thread holds.
        PyThreadState* state = PyEval_SaveThread();
        m_thread.join();
        PyEval_RestoreThread(state);
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; })) {
            lock.unlock();
            const PyGILState_STATE gil = PyGILState_Ensure();
            Py_AddPendingCall(&askKeepGoing, nullptr);
            PyGILState_Release(gil);
            lock.lock();
        }
    }

    std::mutex m_mutex; // guards m_done
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

void runCode(const std::string& code, const ScriptBaseInterpreter::KeepGoing& keepGoing) {
    if (!startInterpreter())
        return;
    const PyGILState_STATE gil = PyGILState_Ensure();
    g_keepGoing = keepGoing;
    std::unique_ptr<KeepGoingTimer> timer;
    if (keepGoing)
        timer = std::make_unique<KeepGoingTimer>();
    PyObject* main = PyImport_AddModule("__main__");
    PyObject* globals = main ? PyModule_GetDict(main) : nullptr;
    if (globals) {
        PyObject* result = PyRun_StringFlags(code.c_str(), Py_file_input, globals, globals, nullptr);
        if (result)
            Py_DECREF(result);
        else
            reportError();
    } else {
        reportError();
    }
    timer.reset();
    g_keepGoing = nullptr;
    PyGILState_Release(gil);
}

class PythonInterpreter : public ScriptBaseInterpreter {
public:
    void init(const std::string& customPythonPath, const std::string& initScript) override {
        if (!startInterpreter())
            return;
        if (!customPythonPath.empty()) {
            // Through the C API: the path is data, never pasted into code.
            const PyGILState_STATE gil = PyGILState_Ensure();
            PyObject* path = PySys_GetObject("path");
            PyObject* entry = PyUnicode_DecodeFSDefaultAndSize(customPythonPath.data(),
                                                               Py_ssize_t(customPythonPath.size()));
            if (path && entry && PyList_Check(path) && PyList_Append(path, entry) == 0)
                logStream() << "QuarvelPluginPython: added to sys.path: " << customPythonPath << std::endl;
            else
                PyErr_Clear();
            Py_XDECREF(entry);
            PyGILState_Release(gil);
        }
        // The start-up script the user set in the preferences.
        if (!initScript.empty())
            runCode(initScript, m_keepGoing);
    }

    void exec(const std::string& code) override { runCode(code, m_keepGoing); }

    void flush(std::string& out) override {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        out.swap(g_output);
        g_output.clear();
    }

    void runSimpleString(const std::string& code) override { runCode(code, m_keepGoing); }
    void setKeepGoing(KeepGoing keepGoing) override { m_keepGoing = std::move(keepGoing); }

private:
    KeepGoing m_keepGoing;
};

} // namespace

extern "C" __attribute__((visibility("default"))) ScriptBaseInterpreter* allocateInterpreter() {
    return new PythonInterpreter();
}

extern "C" __attribute__((visibility("default"))) void deleterInterpreter(ScriptBaseInterpreter* interpreter) {
    delete interpreter;
}
