#include "Base/Dispatch.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace DispatchTestCases {

TEST(DispatchTest, EveryIndexRunsOnceBeforeReturn) {
    for (size_t count : {0u, 1u, 7u, 1000u}) {
        std::vector<std::atomic<int>> hits(count);
        Dispatch::apply(count, [&](size_t i) { hits[i].fetch_add(1); });
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(hits[i].load(), 1) << "index " << i << " of " << count;
    }
}

TEST(DispatchTest, WatchedJobsReportRisingCountsOnTheCallingThread) {
    for (size_t count : {0u, 1u, 7u, 300u}) {
        std::vector<std::atomic<int>> hits(count);
        std::vector<size_t> reported;
        bool elsewhere = false;
        const auto caller = std::this_thread::get_id();
        Dispatch::applyWatched(
            count, [&](size_t i) { hits[i].fetch_add(1); },
            [&](size_t done) {
                reported.push_back(done);
                elsewhere = elsewhere || std::this_thread::get_id() != caller;
            });
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(hits[i].load(), 1) << "index " << i << " of " << count;
        EXPECT_FALSE(elsewhere);
        if (count == 0) {
            EXPECT_TRUE(reported.empty());
            continue;
        }
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), count);
        for (size_t i = 1; i < reported.size(); ++i)
            EXPECT_GT(reported[i], reported[i - 1]);
    }
}

TEST(DispatchTest, ASerialScopeRunsTheLoopInOrderOnItsThreadUntilTheOutermostEnds) {
    const auto caller = std::this_thread::get_id();
    auto runsHereInOrder = [&] {
        std::vector<size_t> order;
        bool elsewhere = false;
        Dispatch::apply(500, [&](size_t i) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            order.push_back(i);
        });
        if (elsewhere || order.size() != 500)
            return false;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] != i)
                return false;
        return true;
    };
    const Dispatch::SerialScope outer;
    {
        const Dispatch::SerialScope inner;
        EXPECT_TRUE(runsHereInOrder());
    }
    // The inner scope's end leaves the outer one in force.
    EXPECT_TRUE(runsHereInOrder());
}

namespace {

// The loops' workers alive in this process, found by their name.
size_t loopWorkersAlive() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "Dispatch" ? 1 : 0;
    }
    return count;
}

} // namespace

// A loop run from the indices of another, on every thread the outer one
// uses, runs every index of both and returns.
TEST(DispatchTest, LoopsInsideLoopsEnd) {
    constexpr size_t kOuter = 64;
    constexpr size_t kInner = 50;
    std::vector<std::atomic<int>> hits(kOuter * kInner);
    Dispatch::apply(kOuter, [&](size_t outer) {
        Dispatch::apply(kInner, [&](size_t inner) { hits[outer * kInner + inner].fetch_add(1); });
    });
    for (size_t i = 0; i < hits.size(); ++i)
        ASSERT_EQ(hits[i].load(), 1) << i;
}

// Workers woken ahead of a loop take it when it comes at once, and go back
// to sleep when it comes late, to be woken by it: two indices that wait for
// each other end either way.
TEST(DispatchTest, WorkersWokenAheadTakeTheLoopWhenItComes) {
    if (tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) < 2)
        GTEST_SKIP() << "one usable core: no worker to wake";
    for (const auto delay : {std::chrono::microseconds(0), std::chrono::microseconds(20000)}) {
        Dispatch::prepare(2);
        std::this_thread::sleep_for(delay);
        std::atomic<int> started{0};
        std::atomic<int> met{0};
        Dispatch::apply(2, [&](size_t) {
            ++started;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (started.load() < 2 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            met += started.load() == 2 ? 1 : 0;
        });
        // With no worker the caller runs the first index alone, gives up, and
        // only the second meets the first.
        EXPECT_EQ(met.load(), 2) << "after " << delay.count() << " us";
    }
    // Asked for nothing, it does nothing.
    Dispatch::prepare(0);
    Dispatch::prepare(1);
}

// Under a limit of one thread every index runs on the caller; without it
// indices that wait for each other run at once, on workers that end once
// the pool has idled.
TEST(DispatchTest, WorkersFollowTheLimitAndEndWhenIdle) {
    {
        const tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
        const auto caller = std::this_thread::get_id();
        std::atomic<int> elsewhere{0};
        Dispatch::apply(100, [&](size_t) { elsewhere += std::this_thread::get_id() != caller ? 1 : 0; });
        EXPECT_EQ(elsewhere.load(), 0);
    }
    if (tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) < 2)
        GTEST_SKIP() << "one usable core: no worker to wait for";
    // Two indices that each wait for the other can only end side by side.
    std::atomic<int> started{0};
    Dispatch::apply(2, [&](size_t) {
        ++started;
        while (started.load() < 2)
            std::this_thread::yield();
    });
    EXPECT_GE(loopWorkersAlive(), 1u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (loopWorkersAlive() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(loopWorkersAlive(), 0u);
}

// A worker's exception is the caller's: a caller whose catch covers only
// its own thread would otherwise end the program with terminate.
TEST(DispatchTest, AnExceptionOnAWorkerReachesTheCallerAndStopsTheLoop) {
    if (tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) < 2)
        GTEST_SKIP() << "one usable core: no worker to throw";
    const auto caller = std::this_thread::get_id();
    constexpr size_t kCount = 100000;
    std::atomic<size_t> begun{0};
    bool caught = false;
    try {
        Dispatch::apply(kCount, [&](size_t) {
            begun.fetch_add(1);
            if (std::this_thread::get_id() != caller)
                throw std::bad_alloc();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        });
    } catch (const std::bad_alloc&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_LT(begun.load(), kCount) << "the indices after the exception were begun";
    // The pool serves the next loop whole.
    std::atomic<size_t> ran{0};
    Dispatch::apply(1000, [&](size_t) { ran.fetch_add(1); });
    EXPECT_EQ(ran.load(), 1000u);
}

TEST(DispatchTest, AnExceptionOfAWatchedJobReachesTheCaller) {
    std::vector<size_t> reported;
    bool caught = false;
    try {
        Dispatch::applyWatched(
            50,
            [](size_t i) {
                if (i == 20)
                    throw std::runtime_error("job 20");
            },
            [&](size_t n) { reported.push_back(n); });
    } catch (const std::runtime_error& e) {
        caught = std::string(e.what()) == "job 20";
    }
    EXPECT_TRUE(caught);
    // Job 20 never finished, so no count may claim every job done.
    for (size_t n : reported)
        EXPECT_LT(n, 50u);
}

} // namespace DispatchTestCases
