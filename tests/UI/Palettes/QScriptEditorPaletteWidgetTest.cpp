// The script editor palette (offscreen) with a recording interpreter: tabs
// and their texts come back from the settings and the tab files without
// running anything, the run keys run the selection or the whole tab, the
// separator drag stays inside the text area, and the gutter grows with the
// line count.

#include "UI/Palettes/QScriptEditorPaletteWidget.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/ScriptBaseInterpreter.h"
#include "Base/FileSystem.h"
#include "UI/Palettes/QScriptEditorRunGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <string>
#include <vector>

namespace QScriptEditorPaletteWidgetTestCases {

namespace {

// Stands in for Python: exec stores the code instead of running it and queues a line such as "ran
// 1", which flush then hands over as the script's output.
class RecordingInterpreter : public ScriptBaseInterpreter {
public:
    void exec(const std::string& code) override {
        runs.push_back(code);
        pending += "ran " + std::to_string(runs.size()) + "\n";
    }
    void flush(std::string& out) override {
        // Replaces what out held, and the clear below makes sure that each queued line is
        // delivered once.
        out = pending;
        pending.clear();
    }
    std::vector<std::string> runs;
    std::string pending;
};

// An unreadable file gives "<missing>" rather than an empty string, so a test can tell an empty
// tab file from one that was not written.
std::string fileText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

class ScriptEditorPaletteTest : public ::testing::Test {
protected:
    // The members, the palette among them, are already constructed when this runs. Clearing the
    // settings here still counts, because the palette reads them in loadUISettings, which each
    // test calls itself.
    void SetUp() override {
        QSettings().clear();
        g_customApplication->setScriptPythonInterpreter(python);
    }
    // The application object outlives the test, so the interpreter is taken out before the next
    // test starts.
    void TearDown() override { g_customApplication->setScriptPythonInterpreter(nullptr); }

    QTabWidget* tabs() { return palette.findChild<QTabWidget*>("inputTabWidget"); }
    QTextEdit* output() { return palette.findChild<QTextEdit*>("outputTextEdit"); }
    // Gives null when the index has no page or the page is not a code editor.
    QCodeEditor* editor(int i) { return qobject_cast<QCodeEditor*>(tabs()->widget(i)); }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (int i = 0; i < tabs()->count(); ++i)
            out.push_back(tabs()->tabText(i).toStdString());
        return out;
    }
    // Keys are given relative to the palette's group: "tabName/1" is stored as "UI/Canvas/Script
    // Editor/tabName/1". The "Canvas" part matches the name the tests pass to loadUISettings.
    void setGroup(const std::map<QString, QVariant>& values) {
        QSettings settings;
        for (const auto& [key, value] : values)
            settings.setValue("UI/Canvas/Script Editor/" + key, value);
    }

    std::shared_ptr<RecordingInterpreter> python = std::make_shared<RecordingInterpreter>();
    // The order matters: the workspace takes the window's address, and members are destroyed in
    // reverse, so the palette goes first and the window after the workspace.
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
    QScriptEditorPaletteWidget palette;
};

} // namespace

TEST_F(ScriptEditorPaletteTest, TabsComeBackFromTheSettingsAndRunNothing) {
    ASSERT_EQ(tabs()->count(), 0);
    // In the first row empty names fall back to the position, so the third tab is "Python 3". In
    // the second, current index 5 does not exist among two tabs and becomes 0. In the third, a
    // count of 0 still yields one tab.
    const struct {
        int count;
        std::vector<QString> names;
        int current;
        std::vector<std::string> labels;
        int expectedCurrent;
    } cases[] = {
        {3, {"", "Setup", ""}, 1, {"Python 1", "Setup", "Python 3"}, 1},
        {2, {"A", "B"}, 5, {"A", "B"}, 0},
        {0, {}, 0, {"Python 1"}, 0},
    };
    for (const auto& c : cases) {
        // Without this the name "A" stored by the second case would still be there for the third,
        // which expects "Python 1".
        QSettings().clear();
        std::map<QString, QVariant> values = {{"tabCount", c.count}, {"tabCurrent", c.current}};
        for (size_t i = 0; i < c.names.size(); ++i)
            values["tabName/" + QString::number(i)] = c.names[i];
        setGroup(values);
        // Loading replaces the tabs of the round before: the labels must equal this case's list
        // exactly, with nothing left over.
        palette.loadUISettings("Canvas");
        EXPECT_EQ(labels(), c.labels);
        EXPECT_EQ(tabs()->currentIndex(), c.expectedCurrent);
    }

    // A tab file's text is shown, never run.
    {
        // The inner block closes the file, and so flushes it, before loadUISettings reads it. The
        // folder is made first because opening a file for writing does not create its parent.
        const std::string path = QScriptEditorPaletteWidget::tabFilePath(0);
        QDir().mkpath(QString::fromStdString(G3D::FilePath::parent(path)));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("import os\nos.remove('x')");
    }
    setGroup({{"tabCount", 1}});
    palette.loadUISettings("Canvas");
    EXPECT_EQ(editor(0)->toPlainText(), "import os\nos.remove('x')");
    palette.show();
    EXPECT_TRUE(python->runs.empty());
}

TEST_F(ScriptEditorPaletteTest, SavingWritesTheLabelsAndOneFilePerTab) {
    palette.resetUISettings("Canvas");
    // The reset leaves one tab and this adds the second, which editor(1) needs below.
    palette.setNewTabToolButton();
    editor(0)->setPlainText("print(1)\nprint(2)");
    editor(1)->setPlainText("");
    tabs()->setTabText(1, "Tools");
    palette.saveUISettings("Canvas");

    QSettings settings;
    EXPECT_EQ(settings.value("UI/Canvas/Script Editor/tabCount").toInt(), 2);
    EXPECT_EQ(settings.value("UI/Canvas/Script Editor/tabName/1").toString(), "Tools");
    EXPECT_EQ(settings.value("UI/Canvas/Script Editor/tabCurrent").toInt(), 0);
    const std::string path0 = QScriptEditorPaletteWidget::tabFilePath(0);
    EXPECT_NE(path0.find(".scriptEditor_tab0.txt"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // path begins with the stem.
    EXPECT_EQ(path0.rfind(QCustomApplication::settingsDataFileStem(), 0), 0u);
    EXPECT_EQ(fileText(path0), "print(1)\nprint(2)");
    // An empty tab still gets its file; without one the text would be "<missing>".
    EXPECT_EQ(fileText(QScriptEditorPaletteWidget::tabFilePath(1)), "");

    // Read back by a palette of the next start.
    QScriptEditorPaletteWidget next;
    next.loadUISettings("Canvas");
    auto* tabsNext = next.findChild<QTabWidget*>("inputTabWidget");
    ASSERT_EQ(tabsNext->count(), 2);
    EXPECT_EQ(tabsNext->tabText(1), "Tools");
    EXPECT_EQ(qobject_cast<QCodeEditor*>(tabsNext->widget(0))->toPlainText(), "print(1)\nprint(2)");
}

TEST_F(ScriptEditorPaletteTest, RunKeysRunTheSelectionOrTheWholeTab) {
    palette.resetUISettings("Canvas");
    QCodeEditor* code = editor(0);
    code->setPlainText("a = 1\nb = 2\nc = 3");

    // A three-line selection reaches the interpreter with line feeds.
    QTextCursor cursor = code->textCursor();
    cursor.select(QTextCursor::Document);
    code->setTextCursor(cursor);
    QTest::keyClick(code, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(python->runs.size(), 1u);
    EXPECT_EQ(python->runs[0], "a = 1\nb = 2\nc = 3");
    // Running a selection leaves the editor's text in place, unlike the whole-tab run further
    // down. The output below shows the echoed code first and then what flush returned.
    EXPECT_EQ(code->toPlainText(), "a = 1\nb = 2\nc = 3");
    EXPECT_TRUE(output()->toPlainText().contains("a = 1\nb = 2\nc = 3\nran 1"));

    // Return alone is an ordinary key.
    cursor.movePosition(QTextCursor::End);
    code->setTextCursor(cursor);
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(python->runs.size(), 1u);
    EXPECT_EQ(code->blockCount(), 4);

    // An automatic repeat of a run key reaches the editor.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), true);
    QCoreApplication::sendEvent(code, &repeat);
    EXPECT_EQ(python->runs.size(), 1u);
    EXPECT_EQ(code->blockCount(), 5);

    // Shift+Control+Return without a selection runs the whole tab and
    // empties it.
    code->setPlainText("x = 2");
    QTest::keyClick(code, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(python->runs.size(), 2u);
    EXPECT_EQ(python->runs[1], "x = 2");
    EXPECT_EQ(code->toPlainText(), "");

    // Without an interpreter nothing runs, but the echo still shows.
    g_customApplication->setScriptPythonInterpreter(nullptr);
    code->setPlainText("y = 3");
    palette.setRunToolButton();
    // The fixture still holds the recorder after it was taken out of the application, so its count
    // can be read and must have stayed at 2.
    EXPECT_EQ(python->runs.size(), 2u);
    EXPECT_TRUE(output()->toPlainText().endsWith("y = 3\n"));
}

TEST_F(ScriptEditorPaletteTest, TheSeparatorStaysInsideTheTextArea) {
    palette.resetUISettings("Canvas");
    palette.resize(700, 500);
    palette.show();
    QWidget* area = palette.findChild<QWidget*>("textViewsWidget");
    const int h = area->height();
    // The integer division comes first: a height of 437, say, gives 43 * 4 - 5 = 167, not 40
    // percent of 437 less 5.
    EXPECT_EQ(palette.splitPosition(), (h / 10) * 4 - 5);
    auto* separator = palette.findChild<QLabel*>("separatorLabel");
    QTest::mousePress(separator, Qt::LeftButton, {}, QPoint(5, 5));
    // Both moves go far past the edges, so the position must stop at 0 and then at h - 10.
    QTest::mouseMove(separator, QPoint(5, -2000));
    EXPECT_EQ(palette.splitPosition(), 0);
    QTest::mouseMove(separator, QPoint(5, 4000));
    EXPECT_EQ(palette.splitPosition(), h - 10);
    QTest::mouseRelease(separator, Qt::LeftButton, {}, QPoint(5, 5));
    // The tabs start 5 pixels below the split position: at h - 10 they begin at h - 5 and keep the
    // last 5 pixels.
    EXPECT_EQ(tabs()->geometry(), QRect(0, h - 5, area->width(), 5));
    palette.resize(700, 600);
    // A resize drops the dragged position and applies the starting formula to the new height.
    EXPECT_EQ(palette.splitPosition(), (area->height() / 10) * 4 - 5);
}

TEST_F(ScriptEditorPaletteTest, NewTabsAreNumberedByCountAndTheGutterGrowsAtTenLines) {
    palette.resetUISettings("Canvas");
    palette.setNewTabToolButton();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Python 1", "Python 2"}));
    // With the first tab closed one is left, named "Python 2". The next number is the count plus
    // one, again 2, so labels can repeat and do not identify a tab.
    emit tabs()->tabCloseRequested(0);
    palette.setNewTabToolButton();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Python 2", "Python 2"}));

    QCodeEditor* code = editor(0);
    // Nine lines need one digit and ten need two, so the gutter must widen by exactly the width of
    // one digit.
    code->setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9");
    const int nine = code->lineNumberAreaWidth();
    code->appendPlainText("10");
    EXPECT_EQ(code->lineNumberAreaWidth() - nine, code->fontMetrics().horizontalAdvance(QLatin1Char('9')));
}

namespace {

// Runs "forever": asks the host's keep-going hook until it says stop. While
// it runs it tries a second run and, once the host's window is up, presses
// Stop as the user would.
class EndlessInterpreter : public ScriptBaseInterpreter {
public:
    // The loop ends when the hook is empty or says stop. The 10 second bound keeps a broken stop
    // from hanging the test run.
    void exec(const std::string&) override {
        ++runs;
        QElapsedTimer bound;
        bound.start();
        while (keepGoing && bound.elapsed() < 10000) {
            // Only the first run tries to start another. If the palette let the second in, runs
            // would be 2 and the nested exec would not nest further.
            if (runs == 1 && palette)
                palette->execPy("second");
            if (!keepGoing())
                return;
            // The test has no pointer to the palette's window, so it is looked up by title among
            // the visible top-level widgets.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == "Running Python Script")
                    if (auto* stop = w->findChild<QPushButton*>()) {
                        sawWindow = true;
                        // The click does not end the loop by itself; a later call of the hook has
                        // to return false.
                        stop->click();
                    }
        }
    }
    void flush(std::string& out) override { out.clear(); }
    void setKeepGoing(KeepGoing hook) override { keepGoing = std::move(hook); }

    QScriptEditorPaletteWidget* palette = nullptr;
    KeepGoing keepGoing;
    int runs = 0;
    bool sawWindow = false;
};

} // namespace

TEST_F(ScriptEditorPaletteTest, ALongScriptShowsAStopWindowAndASecondRunIsRefused) {
    auto endless = std::make_shared<EndlessInterpreter>();
    // A raw pointer is enough: TearDown takes the interpreter out of the application before the
    // fixture's palette is destroyed.
    endless->palette = &palette;
    g_customApplication->setScriptPythonInterpreter(endless);
    palette.resetUISettings("Canvas");
    palette.execPy("while True: pass");
    // Tells a stop by the button from one by the time bound, which would leave sawWindow false.
    EXPECT_TRUE(endless->sawWindow);
    EXPECT_EQ(endless->runs, 1);
    // The palette has taken its hook back after the run, and the guard below is released, so a
    // later script can start.
    EXPECT_FALSE(endless->keepGoing);
    EXPECT_TRUE(output()->toPlainText().contains("this one was not run"));
    EXPECT_FALSE(QScriptEditorRunGuard::running());
}

} // namespace QScriptEditorPaletteWidgetTestCases
