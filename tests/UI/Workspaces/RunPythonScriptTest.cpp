// File, "Run Python Script...": the chosen file's text goes to the
// interpreter once, the folder is remembered and the completion box shown;
// without the plug-in the entry says so and runs nothing.

#include "UI/Workspaces/QWorkspaceFileMenu.h"

#include "../TestFileAccessUtils.h"
#include "../TestWorkspaceWidget.h"
#include "App/App/ScriptBaseInterpreter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace RunPythonScriptTestCases {

namespace {

// Keeps each piece of code handed to exec() instead of running it, and reports no output. The
// tests count the runs and compare their text.
class RecordingInterpreter : public ScriptBaseInterpreter {
public:
    void exec(const std::string& code) override { runs.push_back(code); }
    void flush(std::string& out) override { out.clear(); }
    std::vector<std::string> runs;
};

// The file access, the interpreter and the hidden flag are set on the shared application, so
// TearDown resets all three. The menu is declared after the workspace and the workspace after the
// window, so each is destroyed before what it points to.
class RunPythonScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        g_customApplication->setFileAccess(access);
    }
    void TearDown() override {
        g_customApplication->setFileAccess(nullptr);
        g_customApplication->setScriptPythonInterpreter(nullptr);
        g_customApplication->setScriptPythonPluginHidden(false);
    }

    std::shared_ptr<TestFileAccessUtils> access = std::make_shared<TestFileAccessUtils>();
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
    QWorkspaceFileMenu menu{nullptr, &workspace};
};

} // namespace

TEST_F(RunPythonScriptTest, AnEmptyScriptIsHandedOverAndEndsWithTheCompletionBox) {
    auto python = std::make_shared<RecordingInterpreter>();
    g_customApplication->setScriptPythonInterpreter(python);
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.py");
    // Creates the empty file. The temporary QFile closes it at the end of the statement, before
    // the entry reads it.
    QFile(path).open(QIODevice::WriteOnly);
    // Queues the answer to one file dialog. The second trigger below finds none left, which stands
    // for a cancelled dialog.
    access->answers.push_back(path.toStdString());

    ASSERT_TRUE(menu.runPythonScriptAction()->isEnabled());
    menu.runPythonScriptAction()->trigger();
    // Empty text still counts as a script: exec() must be called once, not skipped.
    ASSERT_EQ(python->runs.size(), 1u);
    EXPECT_EQ(python->runs[0], "");
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].title, "Run Python Script");
    EXPECT_EQ(workspace.boxes[0].text, "Python Script Execution Complete.\n\nCheck the 'Script Editor' Palette for "
                                       "error and output messages.\n");
    EXPECT_EQ(QSettings().value("UI/FileDialogPaths/runPythonScript").toString(), dir.path() + "/");

    // A cancelled dialog runs nothing and shows nothing.
    menu.runPythonScriptAction()->trigger();
    EXPECT_EQ(python->runs.size(), 1u);
    EXPECT_EQ(workspace.boxes.size(), 1u);
}

TEST_F(RunPythonScriptTest, WithoutThePlugInTheEntrySaysSoAndRunsNothing) {
    g_customApplication->setScriptPythonPluginHidden(true);
    access->answers.push_back("/nonexistent/script.py");
    menu.runPythonScriptAction()->trigger();
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].text,
              "Python scripting is not available: the plug-in QuarvelPluginPython could not be loaded.");
    // The queued path was not even asked for: the message comes before any file dialog.
    EXPECT_TRUE(access->requests.empty());
}

} // namespace RunPythonScriptTestCases
