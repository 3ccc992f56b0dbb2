/*
 * Fallback bodies of the interpreter calls: each one only writes its own name with UNDEFINED to
 * the log, so a call that ends here reports no failure and flush leaves its string unchanged.
 */
#include "App/App/ScriptBaseInterpreter.h"

#include "Core/Log.h"

ScriptBaseInterpreter::~ScriptBaseInterpreter() = default;

void ScriptBaseInterpreter::init(const std::string&, const std::string&)
{
    logStream() << "ScriptBaseInterpreter::init: UNDEFINED" << std::endl;
}

void ScriptBaseInterpreter::exec(const std::string&)
{
    logStream() << "ScriptBaseInterpreter::exec: UNDEFINED" << std::endl;
}

void ScriptBaseInterpreter::flush(std::string&)
{
    logStream() << "ScriptBaseInterpreter::flush: UNDEFINED" << std::endl;
}

void ScriptBaseInterpreter::runSimpleString(const std::string&)
{
    logStream() << "ScriptBaseInterpreter::runSimpleString: UNDEFINED" << std::endl;
}
