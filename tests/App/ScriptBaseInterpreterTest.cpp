/*
 * Points the global log stream at a local string, calls the base interpreter's four operations,
 * and checks that they log one UNDEFINED line apiece in call order and leave the flush argument
 * alone.
 */
#include "App/App/ScriptBaseInterpreter.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ScriptBaseInterpreterTestCases {

TEST(ScriptBaseInterpreterTest, EveryOperationOfTheBaseOnlyLogs)
{
    std::ostringstream log;
    std::ostream* previous = out;
    out = &log;
    ScriptBaseInterpreter interpreter;
    interpreter.init("/opt/py", "import os");
    interpreter.exec("print(1)");
    std::string output = "kept";
    interpreter.flush(output);
    interpreter.runSimpleString("x = 1");
    // Put back before the checks, since out would otherwise point at a destroyed local after the
    // test.
    out = previous;

    EXPECT_EQ(output, "kept");
    EXPECT_EQ(log.str(),
              "ScriptBaseInterpreter::init: UNDEFINED\n"
              "ScriptBaseInterpreter::exec: UNDEFINED\n"
              "ScriptBaseInterpreter::flush: UNDEFINED\n"
              "ScriptBaseInterpreter::runSimpleString: UNDEFINED\n");
}

} // namespace ScriptBaseInterpreterTestCases
