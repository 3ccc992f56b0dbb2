#pragma once
// The script interpreter of the Python plug-in, loaded at run time through
// the entry points allocateInterpreter and deleterInterpreter. The base
// bodies only log that no interpreter is there. Header-only, so that a
// plug-in builds on Core alone.

#include "Core/Log.h"

#include <functional>
#include <string>

class ScriptBaseInterpreter {
public:
    virtual ~ScriptBaseInterpreter() = default;

    // Starts the interpreter with the user's extra module path and start-up script.
    virtual void init(const std::string&, const std::string&) {
        logStream() << "ScriptBaseInterpreter::init: UNDEFINED" << std::endl;
    }
    virtual void exec(const std::string&) { logStream() << "ScriptBaseInterpreter::exec: UNDEFINED" << std::endl; }
    // Hands over the output produced since the last call.
    virtual void flush(std::string&) { logStream() << "ScriptBaseInterpreter::flush: UNDEFINED" << std::endl; }
    virtual void runSimpleString(const std::string&) {
        logStream() << "ScriptBaseInterpreter::runSimpleString: UNDEFINED" << std::endl;
    }
    // Called on the running thread about every 100 ms while code runs; when
    // it answers false the code is interrupted (a KeyboardInterrupt in
    // Python). The host keeps its window alive from here. The base ignores it.
    using KeepGoing = std::function<bool()>;
    virtual void setKeepGoing(KeepGoing) {}
};
