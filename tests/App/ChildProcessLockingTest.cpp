// A thread that has started a child process keeps its own locking: the
// program starts outside programs and then runs its parallel loops on the
// same thread (the program tests do the same when they read a saved project).
// In the race checker's build the watched loop below, whose calling thread
// reads a count under the workers' lock, is reported as a race when the
// child's start leaves that thread's locking unseen.

#include "Base/Dispatch.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <atomic>
#include <vector>

namespace ChildProcessLockingTestCases {

TEST(ChildProcessLockingTest, ParallelLoopAfterAChildHasRunCountsEveryIndex) {
    QProcess child;
    child.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo started; exit 3")});
    ASSERT_TRUE(child.waitForFinished(60000)) << child.errorString().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 3);
    EXPECT_EQ(child.readAllStandardOutput().trimmed().toStdString(), "started");

    constexpr size_t kCount = 200;
    std::vector<std::atomic<int>> hits(kCount);
    size_t lastReported = 0;
    Dispatch::applyWatched(
        kCount, [&](size_t i) { hits[i].fetch_add(1); }, [&](size_t done) { lastReported = done; });
    EXPECT_EQ(lastReported, kCount);
    for (size_t i = 0; i < kCount; ++i)
        EXPECT_EQ(hits[i].load(), 1) << "index " << i;
}

TEST(ChildProcessLockingTest, AProgramThatCannotStartIsReported) {
    QProcess child;
    child.start(QStringLiteral("/nonexistent/quarvel-no-such-program"), {});
    EXPECT_FALSE(child.waitForStarted(60000));
    EXPECT_EQ(child.error(), QProcess::FailedToStart);
}

} // namespace ChildProcessLockingTestCases
