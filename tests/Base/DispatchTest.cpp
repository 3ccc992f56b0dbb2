#include "Base/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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
