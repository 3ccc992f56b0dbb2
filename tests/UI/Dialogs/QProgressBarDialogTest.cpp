/*
 * Drives progress sheets and their worker threads against a test workspace and checks geometry,
 * error reporting, locking and the hand-over of work to the GUI thread. A job runs its body on its
 * own thread while the sheet's exec() spins the GUI event loop, which is what lets queued requests
 * be served. Jobs and GUI thread share the workspace's mainThreadSemaphore: it holds one permit
 * when idle, and each test that uses it expects that permit back at the end. A job has to outlive
 * its sheet, so the tests declare it first.
 */
#include "UI/Dialogs/QProgressBarDialog.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Commands/Command.h"
#include "UI/Dialogs/QProgressBarThread.h"
#include "UI/ThreadSanitizerHints.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSemaphore>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace QProgressBarDialogTestCases {

namespace {

// A job whose body is given by the test.
class FakeJob : public QProgressBarThread {
public:
    // The body runs on the job's own thread, so whatever it captures by reference must outlive the
    // job and must not be touched from the test meanwhile without synchronisation.
    explicit FakeJob(std::function<void(FakeJob&)> body) : m_body(std::move(body)) {}
    ~FakeJob() override {
        // The wait belongs in this destructor, not in a base one: by then m_body would already be
        // destroyed while the thread might still be running it. For a job that was never started
        // wait() returns at once.
        wait();
        threadSanitizerAcquire(this);
    }
    void exec() override { m_body(*this); }

private:
    std::function<void(FakeJob&)> m_body;
};

// A job that asks the GUI thread for work through a blocking queued signal,
// count times, by the workspace's request protocol.
class RequestingJob : public QProgressBarThread {
    Q_OBJECT
public:
    RequestingJob(QWorkspaceWidget* workspace, int count) : m_workspace(workspace), m_count(count) {}
    ~RequestingJob() override {
        wait();
        threadSanitizerAcquire(this);
    }
    // Each round takes the permit, hands the request to the GUI thread, then waits for the
    // receiver to give the permit back. The count is therefore one again after the last round,
    // however many jobs share the semaphore.
    void exec() override {
        for (int i = 0; i < m_count; ++i) {
            // Jobs queue up here. While one holds the permit, no other can emit, which is what
            // keeps requests from overlapping.
            m_workspace->mainThreadSemaphore.acquire();
            threadSanitizerRelease(&m_workspace->mainThreadSemaphore);
            // With a blocking queued connection this returns after the slot has run on the GUI
            // thread, so that thread must be processing events or the job hangs here.
            emit request(i, this);
            m_workspace->mainThreadSemaphore.acquire();
            threadSanitizerAcquire(&m_workspace->mainThreadSemaphore);
            // Gives back the permit just taken; without this the next round, or another job, would
            // block at its first acquire.
            m_workspace->mainThreadSemaphore.release();
        }
    }
signals:
    void request(int index, ProgressIndicator* progress);

private:
    QWorkspaceWidget* m_workspace;
    int m_count;
};

// The GUI-thread side of RequestingJob: counts requests, checks that no two
// overlap, and fails every tenth one; it gives the permit back on every path.
class RequestReceiver : public QObject {
    Q_OBJECT
public:
    explicit RequestReceiver(QWorkspaceWidget* workspace) : m_workspace(workspace) {}
public slots:
    // Runs on the GUI thread, where the receiver lives, while the requesting job is blocked in its
    // emit. That is why it may write to the job's progress without a lock.
    void serve(int index, ProgressIndicator* progress) {
        threadSanitizerAcquire(&m_workspace->mainThreadSemaphore);
        // A local whose destructor releases the permit, so the early return for a failed request
        // gives it back just as the normal end does. A missed release would leave the job waiting
        // for good.
        struct Release {
            QSemaphore& s;
            ~Release() {
                threadSanitizerRelease(&s);
                s.release();
            }
        } release{m_workspace->mainThreadSemaphore};
        // The requesting job took the only permit before emitting, so zero is expected here;
        // anything else means that a request got through without holding it.
        if (m_workspace->mainThreadSemaphore.available() != 0)
            ++overlaps;
        ++served;
        // Hits indices 9, 19, 29 and so on: a job making 250 requests gets 25 failures, the last
        // at index 249.
        if (index % 10 == 9) {
            progress->appendError("request " + std::to_string(index) + " failed\n");
            progress->setSucess(false);
            return;
        }
    }

public:
    int served = 0;
    int overlaps = 0;

private:
    QWorkspaceWidget* m_workspace;
};

// Only the exec overload that takes a progress counts its runs, so a test can tell it from the
// empty plain exec(). It notes its thread and then throws, leaving the caller to clean up.
class ThrowingProgressCommand : public Command {
public:
    void exec() override {}
    void undo() override {}
    void redo() override {}
    bool showProgressIndicator() const override { return true; }
    void exec(ProgressIndicator* progress) override {
        ++runs;
        onGui = QThread::currentThread() == qApp->thread();
        progress->setValue(1);
        throw std::runtime_error("decoder gave up");
    }
    void label(std::string& out) override { out = "Resize Panels"; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}
    int runs = 0;
    bool onGui = false;
};

} // namespace

// Every label line is 23 pixels high, and each line beyond the first moves the bar and the bottom
// edge down by that much. Three lines add 2 * 23 = 46: the label grows from 23 to 69, the bar
// moves from 35 to 81 and the sheet grows from 70 to 116.
TEST(QProgressBarDialogTest, LabelLinesGrowTheSheet) {
    QProgressBarDialog dialog(nullptr, nullptr, QStringLiteral("Saving..."));
    EXPECT_EQ(dialog.size(), QSize(400, 70));
    EXPECT_EQ(dialog.label()->geometry(), QRect(20, 10, 361, 23));
    EXPECT_EQ(dialog.bar()->geometry(), QRect(20, 35, 361, 23));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quarvel: Processing..."));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    dialog.setLabel(QStringLiteral("Saving\nPanel 3\nLayer 2"));
    EXPECT_EQ(dialog.size(), QSize(400, 116));
    EXPECT_EQ(dialog.label()->geometry(), QRect(20, 10, 361, 69));
    EXPECT_EQ(dialog.bar()->geometry(), QRect(20, 81, 361, 23));

    dialog.setProgressMax(200);
    dialog.setProgressMin(5);
    EXPECT_EQ(dialog.bar()->minimum(), 5);
    EXPECT_EQ(dialog.bar()->maximum(), 200);
}

TEST(QProgressBarDialogTest, TaskbarPercentRoundsHalfAwayFromZero) {
    struct Row {
        int value, min, max, percent;
    };
    // 1 of 8 is 12.5 percent and must give 13, while 1 of 3 gives 33 and 2 of 3 gives 67. An empty
    // range such as 5..5 has no percentage and yields -1 instead of a division by zero.
    const Row rows[] = {{50, 0, 200, 25}, {1, 0, 3, 33}, {2, 0, 3, 67}, {5, 5, 5, -1}, {1, 0, 8, 13}};
    for (const Row& r : rows)
        EXPECT_EQ(QProgressBarDialog::taskbarPercent(r.value, r.min, r.max), r.percent)
            << r.value << " of " << r.min << ".." << r.max;
}

// Up to 19 lines the errors themselves are the informative text. The twentieth line replaces them
// with a count and moves the full list to the detailed text.
TEST(QProgressBarDialogTest, ErrorSummaryCountsAbove19Lines) {
    std::string nineteen, twenty;
    for (int i = 0; i < 19; ++i)
        nineteen += "line " + std::to_string(i) + "\n";
    twenty = nineteen + "line 19\n";
    const auto shown = QProgressBarThread::summariseErrors("Heading:", nineteen);
    EXPECT_EQ(shown.text, "Heading:");
    EXPECT_EQ(shown.informativeText, nineteen);
    EXPECT_TRUE(shown.detailedText.empty());
    const auto counted = QProgressBarThread::summariseErrors("Heading:", twenty);
    EXPECT_EQ(counted.informativeText, "20 errors were encountered.");
    EXPECT_EQ(counted.detailedText, twenty);

    // Through the workspace: a warning titled "Quarvel: Error"; nothing
    // without errors.
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    // Neither job is started: showErrorDialog works from the errors gathered so far and needs no
    // run.
    FakeJob quiet([](FakeJob&) {});
    quiet.showErrorDialog(QStringLiteral("Heading:"));
    EXPECT_TRUE(workspace.boxes.empty());
    FakeJob noisy([](FakeJob&) {});
    noisy.appendError(twenty);
    noisy.showErrorDialog(QStringLiteral("Heading:"));
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(workspace.boxes[0].title, QStringLiteral("Quarvel: Error"));
    EXPECT_EQ(workspace.boxes[0].informativeText, QStringLiteral("20 errors were encountered."));
}

TEST(QProgressBarDialogTest, SheetCannotCloseBeforeItsJobEnds) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    // Starts without permits, so the job blocks in its first statement until the test releases it.
    // All attempts to dismiss the sheet thus happen while the job is surely running.
    QSemaphore go(0);
    bool lockHeldDuringJob = false;
    FakeJob job([&](FakeJob& self) {
        go.acquire();
        self.setValue(10);
    });
    QProgressBarDialog dialog(&window, &job, QStringLiteral("Working..."));
    dialog.show();
    // Wait until started() has run on this thread.
    while (!workspace.jobLock.isLocked())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    lockHeldDuringJob = workspace.jobLock.isLocked();

    // Escape, reject() and close() are three separate ways out of a dialog, and each must be
    // refused. sendEvent delivers the key at once, so no event loop is needed here.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    dialog.reject();
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(job.isRunning());

    // Has to come before exec(), which would otherwise wait for a job that is itself waiting for
    // this permit.
    go.release();
    dialog.exec(); // returns once the job has ended
    EXPECT_TRUE(job.isFinished());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(lockHeldDuringJob);
    EXPECT_FALSE(workspace.jobLock.isLocked());
}

// Owners keep a job on their stack and make the next one in the same place
// once its sheet has ended it: the thread of each must be done with it first
// (the race checker sees Qt's thread end read the job after run()).
TEST(QProgressBarDialogTest, JobsMadeOneAfterAnotherInOnePlaceEachEndFirst) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    // On return the job's value is read first, then the sheet is destroyed, then the job, whose
    // destructor waits for its thread. Each round uses a different number, so a value left over
    // from the previous job would be noticed.
    const auto runJob = [&window](int value) {
        FakeJob job([value](FakeJob& self) { self.setValue(value); });
        QProgressBarDialog dialog(&window, &job, QStringLiteral("Working..."));
        dialog.exec();
        return job.value();
    };
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(runJob(i), i);
}

TEST(QProgressBarDialogTest, AutoSaveStaysPausedWhileAJobRuns) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    ApplicationPreferences* preferences = g_customApplication->preferences();
    preferences->setShowDevelopmentFeatures(true);
    preferences->setAutoSaveSeconds(60);
    workspace.startAutoSaveTimer();
    ASSERT_TRUE(workspace.autoSaveTimerRunning());

    // Starts as true so that the test fails if the work handed to the main thread never runs.
    std::atomic<bool> runningDuringJob{true};
    FakeJob job([&](FakeJob&) {
        // The timer is asked from the main thread, not from the job, because Qt timers belong to
        // the thread they live in.
        workspace.runOnMainThread([&] { runningDuringJob = workspace.autoSaveTimerRunning(); });
    });
    QProgressBarDialog dialog(&window, &job, QStringLiteral("Working..."));
    dialog.exec();
    EXPECT_FALSE(runningDuringJob.load());
    EXPECT_TRUE(workspace.autoSaveTimerRunning());
    EXPECT_EQ(workspace.autoSaveCounter(), -2); // start, then pause and continue
    // The preferences belong to the application and outlast this test, so the timer is stopped and
    // both settings are turned off again.
    workspace.stopAutoSaveTimer();
    preferences->setAutoSaveSeconds(0);
    preferences->setShowDevelopmentFeatures(false);
}

TEST(QProgressBarDialogTest, ThousandRequestsFromFourJobsFinishOneAtATime) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    RequestReceiver receiver(&workspace);
    // The jobs are declared after the workspace and the receiver and are therefore destroyed
    // first, each waiting for its thread while both still exist.
    std::vector<std::unique_ptr<RequestingJob>> jobs;
    for (int i = 0; i < 4; ++i) {
        jobs.push_back(std::make_unique<RequestingJob>(&workspace, 250));
        // A blocking queued connection would deadlock if sender and receiver shared a thread; here
        // the signal is emitted from each job's own thread.
        QObject::connect(jobs.back().get(), &RequestingJob::request, &receiver, &RequestReceiver::serve,
                         Qt::BlockingQueuedConnection);
    }
    // Two run behind sheets, two as bare threads: all four ask at once.
    jobs[2]->start();
    jobs[3]->start();
    QProgressBarDialog first(&window, jobs[0].get(), QStringLiteral("One"));
    QProgressBarDialog second(&window, jobs[1].get(), QStringLiteral("Two"));
    // This event loop serves the requests of all four jobs, not just the first one's, so the
    // second job may end before its own sheet is run; second.exec() must return then too.
    first.exec();
    second.exec();
    // The bare jobs still need this thread to serve their requests. Calling wait() on them here
    // would block both sides.
    while (!jobs[2]->isFinished() || !jobs[3]->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(receiver.served, 1000);
    EXPECT_EQ(receiver.overlaps, 0);
    EXPECT_EQ(workspace.mainThreadSemaphore.available(), 1);
    for (const auto& job : jobs) {
        EXPECT_FALSE(job->success());
        EXPECT_EQ(std::count(job->errors().begin(), job->errors().end(), '\n'), 25);
    }
}

TEST(QProgressBarDialogTest, ThrowingWorkStillEndsTheRequest) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    int served = 0;
    // Odd values of i throw, five of the ten, and the count goes up before the throw. Ten is
    // reached only if a throw neither ends the job nor keeps the permit.
    FakeJob job([&](FakeJob&) {
        for (int i = 0; i < 10; ++i)
            workspace.runOnMainThread([&] {
                ++served;
                if (i % 2)
                    throw std::runtime_error("no canvas");
            });
    });
    QProgressBarDialog dialog(&window, &job, QStringLiteral("Working..."));
    dialog.exec();
    EXPECT_EQ(served, 10);
    EXPECT_EQ(workspace.mainThreadSemaphore.available(), 1);
}

TEST(QProgressBarDialogTest, CommandJobRunsOnTheGuiThreadAndSurvivesAThrow) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    auto command = std::make_shared<ThrowingProgressCommand>();
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_EQ(command->runs, 1);
    EXPECT_TRUE(command->onGui);
    // The undo point is added although the command threw, and the permit and both locks are free
    // again afterwards.
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(workspace.mainThreadSemaphore.available(), 1);
    EXPECT_FALSE(workspace.commandLock.isLocked());
    EXPECT_FALSE(workspace.jobLock.isLocked());
}

} // namespace QProgressBarDialogTestCases

#include "QProgressBarDialogTest.moc"
