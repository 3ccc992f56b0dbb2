#pragma once
// The script interpreter of the Python plug-in, loaded at run time through
// the entry points allocateInterpreter and deleterInterpreter. The base
// bodies only log that no interpreter is there.

#include <string>

class ScriptBaseInterpreter {
public:
    virtual ~ScriptBaseInterpreter();

    // Starts the interpreter with the user's extra module path and start-up script.
    virtual void init(const std::string& customPythonPath, const std::string& initScript);
    virtual void exec(const std::string& code);
    // Hands over the output produced since the last call.
    virtual void flush(std::string& out);
    virtual void runSimpleString(const std::string& code);
};
