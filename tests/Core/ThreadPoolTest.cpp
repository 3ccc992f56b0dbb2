#include "Core/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <string>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace ThreadPoolTestCases {

namespace {

// Holds the pool's single worker inside a job until released.
struct Gate {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::function<void()> job() {
        return [this] {
            entered.set_value();
            released.wait();
        };
    }
};

} // namespace

TEST(ThreadPoolTest, WorkerCountForAutomaticPools) {
    EXPECT_EQ(ThreadPool::workerCountFor(1), 2u);
    EXPECT_EQ(ThreadPool::workerCountFor(2), 2u);
    EXPECT_EQ(ThreadPool::workerCountFor(8), 8u);
    ThreadPool pool(-1);
    EXPECT_GE(pool.Size(), 2u);
}

TEST(ThreadPoolTest, AddJobFrontGoesBehindTheHead) {
    Gate gate; // outlives the pool, whose worker uses it
    ThreadPool pool(1);
    std::mutex m;
    std::vector<char> order;
    auto record = [&](char c) {
        return [&, c] {
            std::lock_guard<std::mutex> lock(m);
            order.push_back(c);
        };
    };
    pool.AddJob(gate.job());
    gate.entered.get_future().wait();
    pool.AddJob(record('A'));
    pool.AddJob(record('B'));
    pool.AddJob(record('C'));
    pool.AddJobFront(record('D'));
    EXPECT_EQ(pool.JobsRemaining(), 4);
    gate.release.set_value();
    pool.WaitAll();
    EXPECT_EQ(order, (std::vector<char>{'A', 'D', 'B', 'C'}));
}

TEST(ThreadPoolTest, WaitAllOnIdlePoolReturns) {
    ThreadPool pool(2);
    pool.WaitAll();
    EXPECT_EQ(pool.JobsRemaining(), 0);
}

TEST(ThreadPoolTest, RunningJobIsNotCountedAsRemaining) {
    Gate gate; // outlives the pool, whose worker uses it
    ThreadPool pool(1);
    pool.AddJob(gate.job());
    gate.entered.get_future().wait();
    EXPECT_EQ(pool.JobsRemaining(), 0);
    gate.release.set_value();
}

TEST(ThreadPoolTest, JoinWakesIdleWorkersWithoutRunningAnything) {
    // Idle workers woken by the stop must not run a job of their own.
    std::atomic<int> ran{0};
    ThreadPool pool(3);
    pool.JoinAll(false);
    // A finished pool queues jobs but never runs them, not even on destruction.
    pool.AddJob([&] { ++ran; });
    pool.JoinAll(true);
    pool.WaitAll();
    EXPECT_EQ(pool.JobsRemaining(), 1);
    EXPECT_EQ(ran.load(), 0);
}

TEST(ThreadPoolTest, JoinWithoutWaitingLetsTheRunningJobFinish) {
    std::atomic<bool> finished{false};
    Gate gate;
    ThreadPool pool(1);
    pool.AddJob([&] {
        gate.job()();
        finished = true;
    });
    gate.entered.get_future().wait();
    std::thread releaser([&] { gate.release.set_value(); });
    pool.JoinAll(false);
    releaser.join();
    EXPECT_TRUE(finished.load());
}

TEST(ThreadPoolTest, DestructionRunsEveryQueuedJob) {
    std::atomic<int> ran{0};
    {
        ThreadPool pool(3);
        for (int i = 0; i < 100; ++i)
            pool.AddJob([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 100);
}

namespace {

// The pool workers alive in this process, found by their name, so that
// threads of other libraries starting or ending meanwhile do not count.
size_t poolWorkersAlive() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == ThreadPool::kWorkerName ? 1 : 0;
    }
    return count;
}

// The same once the count is the expected one, or after ten seconds. A joined
// thread is still listed for a moment: the kernel wakes the joiner before it
// has taken the thread out of the process's list.
size_t poolWorkersAliveOnceEnded(size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t count = poolWorkersAlive();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = poolWorkersAlive();
    }
    return count;
}

} // namespace

TEST(ThreadPoolTest, IdlePoolHoldsNoThreads) {
    const size_t before = poolWorkersAliveOnceEnded(0);
    ThreadPool pool(-1);
    EXPECT_EQ(poolWorkersAlive(), before);
    pool.WaitAll();
    EXPECT_EQ(poolWorkersAlive(), before);
}

TEST(ThreadPoolTest, WorkersFollowTheQueuedWorkUpToTheCount) {
    // Jobs that each wait for all of them to have started need a worker
    // each; a pool with fewer workers than jobs runs only its count at once.
    struct Case {
        int count;
        int jobs;
        int runningAtOnce;
    };
    for (const Case& c : {Case{8, 3, 3}, Case{2, 3, 2}, Case{1, 4, 1}}) {
        SCOPED_TRACE(c.count);
        // The previous case's workers have been joined; none is left.
        const size_t before = poolWorkersAliveOnceEnded(0);
        std::mutex mutex;
        std::condition_variable changed;
        int running = 0;
        int mostRunning = 0;
        bool release = false;
        {
            ThreadPool pool(c.count);
            for (int i = 0; i < c.jobs; ++i)
                pool.AddJob([&] {
                    std::unique_lock<std::mutex> lock(mutex);
                    mostRunning = std::max(mostRunning, ++running);
                    changed.notify_all();
                    changed.wait(lock, [&] { return release; });
                    --running;
                });
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return running == c.runningAtOnce; });
                EXPECT_EQ(poolWorkersAlive(), before + c.runningAtOnce);
                release = true;
            }
            changed.notify_all();
            pool.WaitAll();
        }
        EXPECT_EQ(mostRunning, c.runningAtOnce);
        EXPECT_EQ(poolWorkersAliveOnceEnded(before), before);
    }
}

} // namespace ThreadPoolTestCases
