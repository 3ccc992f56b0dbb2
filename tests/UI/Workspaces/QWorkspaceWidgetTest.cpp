/*
 * Drives a workspace widget through its command queues, message boxes, window title and auto-save
 * counter, then checks the traces left behind. Probe commands count their runs and report an
 * outcome fixed at construction, while the fixture's widget gathers boxes, view refreshes and tool
 * cancels for the assertions. Most commands enter through execAndAddUndoPoint, which runs them,
 * raises a box when the outcome calls for one and records them for undo. The application object
 * reached through g_customApplication outlives a single test, so a test that installs a panel
 * manager or switches on development features undoes that before it ends.
 */
#include "UI/Workspaces/QWorkspaceWidget.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Commands/Command.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace QWorkspaceWidgetTestCases {

namespace {

// A command that records where and how often it ran, and reports what the
// test asks of it.
class ProbeCommand : public Command {
public:
    explicit ProbeCommand(std::string label, bool succeed = true, std::string message = std::string(),
                          bool undoable = true)
        : m_label(std::move(label)), m_undoable(undoable) {
        // The outcome is set before the run and exec() leaves it alone, so what the workspace
        // reads afterwards is exactly what the test asked for.
        successExec_ = succeed;
        msgExec_ = std::move(message);
    }
    void exec() override {
        ++execs;
        // Kept so that a test can tell which thread the run was handed to, whatever thread asked
        // for it.
        thread = QThread::currentThread();
    }
    void undo() override { ++undos; }
    void redo() override { ++redos; }
    void label(std::string& out) override { out = m_label; }
    bool undoable() const override { return m_undoable; }
    // Counts instead of saving state: addUndoPoint records a command by capturing, and this
    // counter against execs tells the two ways of recording apart.
    void captureUndo(QWorkspaceWidget*) override { ++captures; }
    void captureRedo() override {}

    int execs = 0;
    int undos = 0;
    int redos = 0;
    int captures = 0;
    QThread* thread = nullptr;

private:
    std::string m_label;
    bool m_undoable;
};

// A command whose run asks, as a view laid out inside it asks, for a step
// of its own once the command has returned.
class AskingCommand : public ProbeCommand {
public:
    // The step is stored, not run, here; it may therefore refer to the command under construction,
    // provided that reference is filled in before exec().
    AskingCommand(QWorkspaceWidget& workspace, std::function<void()> step)
        : ProbeCommand("Layout"), m_workspace(workspace), m_step(std::move(step)) {}
    void exec() override {
        ProbeCommand::exec();
        // Asked for twice so that the test can see that requests add up and that a second one does
        // not replace the first.
        m_workspace.runAfterCommand(m_step);
        m_workspace.runAfterCommand(m_step);
        // Snapshot taken before exec() returns. It stays 0 if both steps were postponed and would
        // be 2 if they had run on the spot.
        stepsDuringRun = steps;
    }
    int steps = 0;
    // Starts at -1 so that a command that did not run at all cannot pass for one whose steps were
    // postponed, which gives 0.
    int stepsDuringRun = -1;

private:
    QWorkspaceWidget& m_workspace;
    std::function<void()> m_step;
};

// Smallest concrete manager: the tests need one that is registered and knows its project, so the
// naming operations just refuse with false.
class TestPanelManager : public ProjectPanelManager {
public:
    TestPanelManager(Workspace* workspace, Project* project) : ProjectPanelManager(workspace, project) {}
    bool renamePanelName(const std::string&, const std::string&, PanelIncrement, bool) override { return false; }
    bool advancePanelNames(const std::string&, int, PanelIncrement, bool, bool) override { return false; }
    bool reorderPanelsNames(const std::string&, const std::vector<std::string>&, bool) override { return false; }
};

class QWorkspaceWidgetTest : public ::testing::Test {
protected:
    // The window comes first because the workspace is built with its address; members are
    // destroyed in reverse, so the workspace also goes before the window.
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
};

} // namespace

// Steps asked for while a command runs run after it, each a command of its
// own with the command lock free, in the order asked; asked outside any
// command, a step runs at once.
TEST_F(QWorkspaceWidgetTest, StepsAskedForInsideACommandRunAfterIt) {
    std::vector<bool> lockHeld;
    // The step has to exist before the command that holds it, so it reaches the command through
    // this pointer, set below before the run. A raw pointer also avoids the ownership cycle that a
    // shared one captured inside the command would make.
    AskingCommand* asking = nullptr;
    auto layout = std::make_shared<AskingCommand>(workspace, [&] {
        ++asking->steps;
        // Sampled before the step issues its own command, so it shows the lock state in which the
        // step itself was started.
        lockHeld.push_back(workspace.commandLock.heldByCurrentThread());
        workspace.execAndAddUndoPoint(std::make_shared<ProbeCommand>("Set Playback Type"), "");
    });
    asking = layout.get();
    workspace.execAndAddUndoPoint(layout, "");
    EXPECT_EQ(layout->execs, 1);
    EXPECT_EQ(layout->stepsDuringRun, 0);
    EXPECT_EQ(layout->steps, 2);
    EXPECT_EQ(lockHeld, std::vector<bool>({false, false}));
    // One entry for the layout command plus one from each of its two steps; the layout stands
    // first because its steps waited for it.
    ASSERT_EQ(workspace.undoQueue().size(), 3u);
    std::string label;
    workspace.undoQueue()[0]->label(label);
    EXPECT_EQ(label, "Layout");
    workspace.undoQueue()[2]->label(label);
    EXPECT_EQ(label, "Set Playback Type");

    int now = 0;
    workspace.runAfterCommand([&] { ++now; });
    EXPECT_EQ(now, 1);
}

TEST_F(QWorkspaceWidgetTest, WindowTitleFollowsModeProjectAndPanel) {
    // Nothing has asked for a title update yet: building the fixture alone gives the welcome
    // title.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarvel:  Welcome"));

    workspace.setViewportMode(ViewportModeCanvas);
    workspace.updateWindowTitle();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarvel:  No Project Found"));

    Project project(1920, 1080);
    // The title is expected to carry the file name without its folder, with the star for unsaved
    // changes inside the quotes.
    project.setCurrentFilePath("/any/folder/Story.zqz");
    project.setChangedSinceSave(true);
    // The test owns this manager. It points at the local project, so it is unregistered and
    // deleted at the end, while the project still exists.
    auto* manager = new TestPanelManager(&workspace, &project);
    g_customApplication->setProjectPanelManager(manager, false);

    workspace.updateWindowTitle();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarvel:  \"Story.zqz*\""));

    // panel() hands out a reference to the shared pointer, so this assignment puts the panel
    // straight into the workspace.
    workspace.panel() = std::make_shared<Panel>("P1", 64, 64, nullptr);
    workspace.panel()->setChangedSinceSave(false);
    workspace.updateWindowTitle();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarvel:  \"Story.zqz*\" |  \"P1\""));

    // The two flags are swapped so that each star is seen to follow its own object: the project
    // loses its star as the panel gains one.
    project.setChangedSinceSave(false);
    workspace.panel()->setChangedSinceSave(true);
    workspace.updateWindowTitle();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarvel:  \"Story.zqz\" |  \"P1*\""));

    // Teardown order matters: drop the panel, unregister the manager so that the application no
    // longer points at it, then delete it.
    workspace.panel().reset();
    g_customApplication->setProjectPanelManager(nullptr, false);
    delete manager;
}

TEST_F(QWorkspaceWidgetTest, UndoLimitDropsTheOldest) {
    // The loop below runs one command more than this limit, so another default makes its numbers
    // meaningless and the test stops here.
    ASSERT_EQ(g_customApplication->preferences()->undoLimit(), 20);
    std::vector<std::shared_ptr<ProbeCommand>> commands;
    // Edit 0 to Edit 19 fill the queue; Edit 20 pushes out commands[0], leaving commands[1] at the
    // front and commands[20] at the back.
    for (int i = 0; i < 21; ++i) {
        commands.push_back(std::make_shared<ProbeCommand>("Edit " + std::to_string(i)));
        workspace.execAndAddUndoPoint(commands.back(), "");
    }
    ASSERT_EQ(workspace.undoQueue().size(), 20u);
    EXPECT_EQ(workspace.undoQueue().front(), commands[1]);
    EXPECT_EQ(workspace.undoQueue().back(), commands[20]);
    // The vector still shares ownership of the dropped command, which is why it can be inspected
    // after leaving the queue.
    EXPECT_EQ(commands[0]->execs, 1);
    EXPECT_TRUE(commands[20]->executed());
    EXPECT_TRUE(workspace.boxes.empty());
    EXPECT_FALSE(workspace.commandLock.isLocked());
}

TEST_F(QWorkspaceWidgetTest, SilentFailureShowsTheCriticalBoxAndStaysRecorded) {
    // Failure with an empty message: the box has nothing to quote and falls back to the
    // unknown-error text.
    auto command = std::make_shared<ProbeCommand>("Fill", false);
    workspace.execAndAddUndoPoint(command, "fill");
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(workspace.boxes[0].title, QStringLiteral("Quarvel Command: \"Fill\"."));
    EXPECT_EQ(workspace.boxes[0].text, QStringLiteral("An Unknown Error occurred during \"Fill\"."));
    // A failed command is still recorded, and under the edit type passed with it, so it can be
    // undone like a successful one.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(workspace.undoQueue().back()->editType(), "fill");
}

TEST_F(QWorkspaceWidgetTest, MessagesOfACommandGoIntoTheInformativeText) {
    // A message is enough to raise a box even on success; the success flag decides between the
    // information and critical icons and between the two wordings.
    workspace.execAndAddUndoPoint(std::make_shared<ProbeCommand>("Import", true, "2 files skipped"), "");
    workspace.execAndAddUndoPoint(std::make_shared<ProbeCommand>("Export", false, "disk full"), "");
    ASSERT_EQ(workspace.boxes.size(), 2u);
    EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(workspace.boxes[0].text, QStringLiteral("The following Messages occurred during \"Import\":"));
    EXPECT_EQ(workspace.boxes[0].informativeText, QStringLiteral("2 files skipped"));
    EXPECT_EQ(workspace.boxes[1].icon, QMessageBox::Critical);
    EXPECT_EQ(workspace.boxes[1].text, QStringLiteral("The following Errors occurred during \"Export\":"));
}

TEST_F(QWorkspaceWidgetTest, UndoRedoMoveBetweenQueuesAndANewCommandClearsRedo) {
    auto first = std::make_shared<ProbeCommand>("First");
    workspace.execAndAddUndoPoint(first, "");
    workspace.undoCommand();
    EXPECT_EQ(first->undos, 1);
    EXPECT_TRUE(workspace.undoQueue().empty());
    ASSERT_EQ(workspace.redoQueue().size(), 1u);
    EXPECT_EQ(workspace.toolCancels, 1);

    workspace.redoCommand();
    EXPECT_EQ(first->redos, 1);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_TRUE(workspace.redoQueue().empty());

    workspace.undoCommand();
    // This route records a command that is not run: it is asked to capture its undo state once,
    // and like a fresh run it empties the redo queue.
    workspace.addUndoPoint(std::make_shared<ProbeCommand>("Captured"), "drag");
    EXPECT_TRUE(workspace.redoQueue().empty());
    EXPECT_EQ(workspace.undoQueue().back()->editType(), "drag");
    EXPECT_EQ(static_cast<ProbeCommand*>(workspace.undoQueue().back().get())->captures, 1);
    EXPECT_EQ(static_cast<ProbeCommand*>(workspace.undoQueue().back().get())->execs, 0);

    // Undo on an empty queue still refreshes the views.
    workspace.undoQueue().clear();
    // Earlier steps have already raised the counter, so the check is on the difference from here.
    const int refreshes = workspace.viewportUIUpdates;
    workspace.undoCommand();
    EXPECT_EQ(workspace.viewportUIUpdates, refreshes + 1);
}

TEST_F(QWorkspaceWidgetTest, UndoOfANonUndoableCommandOnlyInforms) {
    auto command = std::make_shared<ProbeCommand>("Flatten", true, "", false);
    workspace.execAndAddUndoPoint(command, "");
    // Taken after the run, so the later comparison covers the refused undo alone: no refresh, and
    // the command keeps its place in the queue.
    const int refreshes = workspace.viewportUIUpdates;
    workspace.undoCommand();
    EXPECT_EQ(command->undos, 0);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(workspace.viewportUIUpdates, refreshes);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].title, QStringLiteral("Quarvel Undo Command: \"Flatten\"."));
    EXPECT_EQ(workspace.boxes[0].text, QStringLiteral("The \"Flatten\" Command is not Undoable."));
}

TEST_F(QWorkspaceWidgetTest, CommandFromAWorkerThreadRunsOnTheGuiThread) {
    auto command = std::make_shared<ProbeCommand>("Worker", false);
    // Written by the worker and polled by this thread, hence atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        workspace.execAndAddUndoPoint(command, "");
        done = true;
    });
    // This thread has to keep processing events, because the worker's command is carried out here.
    // Joining first would block the very thread the worker is waiting for.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(command->execs, 1);
    EXPECT_EQ(command->thread, QThread::currentThread());
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    // Its failure box was raised on the GUI thread too.
    ASSERT_EQ(workspace.boxes.size(), 1u);
    // One permit is available again once the hand-over is complete; a permit left taken would show
    // here as 0.
    EXPECT_EQ(workspace.mainThreadSemaphore.available(), 1);
}

TEST_F(QWorkspaceWidgetTest, NestedCommandOnTheGuiThreadRunsWithoutTheLock) {
    // Stands in for a command in progress on this thread. The nested command must neither wait for
    // a lock its own thread holds nor release it, which is why the test can still unlock it below.
    workspace.commandLock.lock();
    auto command = std::make_shared<ProbeCommand>("Nested");
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_EQ(command->execs, 1);
    EXPECT_TRUE(workspace.commandLock.heldByCurrentThread());
    workspace.commandLock.unlock();
}

TEST_F(QWorkspaceWidgetTest, MessageBoxAnswers) {
    struct Row {
        WorkspaceMsgBoxType type;
        QString button; // text of the button the user clicks; empty: closed
        // 1 for the accepting button, -1 for an explicit refusal, 0 for cancelling or closing.
        // Continue gives 0 next to Save but 1 next to Cancel, so the answer depends on the type as
        // well as on the text.
        int answer;
    };
    const Row rows[] = {
        {WorkspaceMsgBoxSaveDiscardCancel, QStringLiteral("Save"), 1},
        {WorkspaceMsgBoxSaveDiscardCancel, QStringLiteral("Discard"), -1},
        {WorkspaceMsgBoxSaveDiscardCancel, QStringLiteral("Cancel"), 0},
        {WorkspaceMsgBoxSaveDiscardCancel, QString(), 0},
        {WorkspaceMsgBoxSaveContinue, QStringLiteral("Save"), 1},
        {WorkspaceMsgBoxSaveContinue, QStringLiteral("Continue"), 0},
        {WorkspaceMsgBoxYesNo, QStringLiteral("Yes"), 1},
        {WorkspaceMsgBoxYesNo, QStringLiteral("No"), -1},
        {WorkspaceMsgBoxYesNo, QString(), 0},
        {WorkspaceMsgBoxContinueCancel, QStringLiteral("Continue"), 1},
        {WorkspaceMsgBoxInformation, QStringLiteral("OK"), 1},
    };
    for (const Row& row : rows) {
        QStringList offered;
        workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box.buttons()) {
                QString text = button->text();
                // Button texts may carry a mnemonic marker, as in "&Save", which would not equal
                // the plain text in the row.
                text.remove(QLatin1Char('&'));
                offered << text;
                if (text == row.button)
                    chosen = button;
            }
            // Stays null when no text matched, as in the rows with an empty button, and then
            // stands for a box closed without a click.
            return chosen;
        });
        EXPECT_EQ(workspace.showMsgBox(row.type, "Quarvel: Test", "Question"), row.answer)
            << int(row.type) << " " << row.button.toStdString() << " offered " << offered.join(',').toStdString();
    }
}

TEST_F(QWorkspaceWidgetTest, LongLinesWidenTheBox) {
    // 100 characters is the last length that gets the narrow box; one more doubles the width.
    EXPECT_EQ(QWorkspaceWidget::messageBoxSpacerWidth(100), 500);
    EXPECT_EQ(QWorkspaceWidget::messageBoxSpacerWidth(101), 1000);
    // Lines are measured singly across all three texts: 4 from "abcd", 3 from "abc" and 5 from
    // "abcde", so the result is 5 and not a total.
    EXPECT_EQ(QWorkspaceWidget::messageBoxLongestLine(QStringLiteral("ab\nabcd"), QStringLiteral("abc"),
                                                      QStringLiteral("a\n\nabcde\n")),
              5);

    // The spacer is in the box's grid, spanning its columns.
    int spacerWidth = -1;
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        // The cast gives null for any other layout; the loop then ends at once and spacerWidth
        // keeps its former value.
        auto* grid = qobject_cast<QGridLayout*>(box.layout());
        for (int i = 0; grid && i < grid->count(); ++i)
            if (QSpacerItem* spacer = grid->itemAt(i)->spacerItem())
                if (spacer->sizeHint().height() == 0)
                    spacerWidth = spacer->sizeHint().width();
        return nullptr;
    });
    // Longest line is the 101 y's in the second text, so the width is 1000; the call after it has
    // just the 100 x's and gives 500.
    workspace.showMsgBox(WorkspaceMsgBoxWarning, "", std::string(100, 'x'), std::string(101, 'y'), "");
    EXPECT_EQ(spacerWidth, 1000);
    workspace.showMsgBox(WorkspaceMsgBoxWarning, "", std::string(100, 'x'));
    EXPECT_EQ(spacerWidth, 500);
}

TEST_F(QWorkspaceWidgetTest, AutoSaveCountsTicksPausesAndStartsAgain) {
    ApplicationPreferences* preferences = g_customApplication->preferences();
    preferences->setShowDevelopmentFeatures(true);
    preferences->setAutoSaveSeconds(60);
    workspace.startAutoSaveTimer();
    ASSERT_TRUE(workspace.autoSaveTimerRunning());
    EXPECT_EQ(workspace.autoSaveCounter(), -1);
    // Ticks are delivered by direct calls, so no real time passes. From -1 the first tick gives 0
    // and the 60th gives 59, one short of the interval.
    for (int tick = 1; tick <= 60; ++tick)
        workspace.setAutoSaveTimer();
    EXPECT_EQ(workspace.autoSaveCounter(), 59);
    // The 61st tick saves (nothing is open here) and the save starts the
    // timer again from the beginning.
    workspace.setAutoSaveTimer();
    EXPECT_TRUE(workspace.autoSaveTimerRunning());
    EXPECT_EQ(workspace.autoSaveCounter(), -1);
    EXPECT_FALSE(workspace.commandLock.isLocked());

    // A pause keeps the count, the continue takes one tick back.
    workspace.startAutoSaveTimer();
    // One tick takes the counter from -1 to 0; the pause holds it there and the continue steps it
    // back to -1.
    workspace.setAutoSaveTimer();
    workspace.pauseAutoSaveTimer();
    EXPECT_FALSE(workspace.autoSaveTimerRunning());
    EXPECT_EQ(workspace.autoSaveCounter(), 0);
    workspace.continueAutoSaveTimer();
    EXPECT_EQ(workspace.autoSaveCounter(), -1);

    // Interval 0: no timer at all.
    preferences->setAutoSaveSeconds(0);
    workspace.startAutoSaveTimer();
    EXPECT_FALSE(workspace.autoSaveTimerRunning());
    preferences->setShowDevelopmentFeatures(false);
}

} // namespace QWorkspaceWidgetTestCases
