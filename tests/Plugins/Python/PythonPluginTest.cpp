// The Python plug-in, loaded through DLLoader as the program loads it: all
// handles share one interpreter and one output buffer, errors leave their
// traceback in the output, and the extra module path reaches sys.path as
// data.

#include "Core/DLLoader.h"
#include "Core/ScriptBaseInterpreter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace PythonPluginTestCases {

namespace {

dlloader::DLLoader<ScriptBaseInterpreter>& loader() {
    static dlloader::DLLoader<ScriptBaseInterpreter> instance(QUARVEL_PYTHON_PLUGIN, "allocateInterpreter",
                                                              "deleterInterpreter");
    static const bool opened = (instance.DLOpenLib(), true);
    (void)opened;
    return instance;
}

std::string flushed(ScriptBaseInterpreter& python) {
    std::string out = "stale";
    python.flush(out);
    return out;
}

} // namespace

TEST(PythonPlugin, OutputOfOneHandleComesBackFromALaterOne) {
    std::shared_ptr<ScriptBaseInterpreter> first = loader().DLGetInstance();
    ASSERT_TRUE(first) << "could not load " << QUARVEL_PYTHON_PLUGIN;
    first->exec("shared_value = 6 * 7\nprint('first', shared_value)\n");
    first.reset();
    std::shared_ptr<ScriptBaseInterpreter> second = loader().DLGetInstance();
    ASSERT_TRUE(second);
    EXPECT_EQ(flushed(*second), "first 42\n");
    // The flush emptied the buffer; the state lives on.
    EXPECT_EQ(flushed(*second), "");
    second->exec("print(shared_value + 1)");
    EXPECT_EQ(flushed(*second), "43\n");
}

TEST(PythonPlugin, AMultiLineScriptRunsAndAnErrorLeavesItsTraceback) {
    std::shared_ptr<ScriptBaseInterpreter> python = loader().DLGetInstance();
    ASSERT_TRUE(python);
    python->exec("def twice(x):\n    return 2 * x\nprint(twice(21))");
    EXPECT_EQ(flushed(*python), "42\n");

    python->exec("print('before')\n1 / 0\nprint('after')");
    const std::string out = flushed(*python);
    EXPECT_EQ(out.rfind("before\n", 0), 0u) << out;
    EXPECT_NE(out.find("Traceback"), std::string::npos) << out;
    EXPECT_NE(out.find("ZeroDivisionError"), std::string::npos) << out;
    EXPECT_EQ(out.find("after"), std::string::npos) << out;

    // A script that exits ends itself, not the program.
    python->exec("import sys\nsys.exit(3)");
    EXPECT_NE(flushed(*python).find("SystemExit"), std::string::npos);
    python->exec("print('still here')");
    EXPECT_EQ(flushed(*python), "still here\n");
}

TEST(PythonPlugin, TheExtraModulePathIsAddedAsData) {
    std::shared_ptr<ScriptBaseInterpreter> python = loader().DLGetInstance();
    ASSERT_TRUE(python);
    // Pasted into code, this path would end the string and run the rest.
    const std::string path = "/tmp/it's'); print('injected";
    python->init(path, "print('start-up script')");
    EXPECT_EQ(flushed(*python), "start-up script\n");
    python->exec("import sys\nprint(sys.path[-1] == " "'/tmp/it\\'s\\'); print(\\'injected')");
    EXPECT_EQ(flushed(*python), "True\n");
}

TEST(PythonPlugin, AnEndlessLoopStopsWhenTheHostSaysSo) {
    std::shared_ptr<ScriptBaseInterpreter> python = loader().DLGetInstance();
    ASSERT_TRUE(python);
    int asked = 0;
    python->setKeepGoing([&asked] { return ++asked < 3; });
    python->exec("print('looping')\nwhile True:\n    pass\n");
    EXPECT_EQ(asked, 3);
    const std::string out = flushed(*python);
    EXPECT_EQ(out.rfind("looping\n", 0), 0u) << out;
    EXPECT_NE(out.find("KeyboardInterrupt"), std::string::npos) << out;
    // The interpreter goes on afterwards.
    python->exec("print('after')");
    EXPECT_EQ(flushed(*python), "after\n");
}

} // namespace PythonPluginTestCases
