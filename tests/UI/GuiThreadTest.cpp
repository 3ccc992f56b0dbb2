#include "UI/GuiThread.h"

#include <gtest/gtest.h>

#include <climits>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

// Every thread-specific value this thread holds; Qt keeps its record of a
// thread it did not start under one of these keys.
std::vector<void*> threadSpecificValues() {
    std::vector<void*> values(PTHREAD_KEYS_MAX);
    for (unsigned key = 0; key < values.size(); ++key)
        values[key] = pthread_getspecific(pthread_key_t(key));
    return values;
}

} // namespace

TEST(GuiThreadTest, TrueOnTheApplicationsThreadOnly) {
    EXPECT_TRUE(onGuiThread());
    bool onWorker = true;
    std::thread worker([&] { onWorker = onGuiThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}

TEST(GuiThreadTest, AskingFromAThreadQtDidNotStartLeavesNoRecordOfIt) {
    bool unchanged = false;
    std::thread worker([&] {
        const std::vector<void*> before = threadSpecificValues();
        EXPECT_FALSE(onGuiThread());
        unchanged = threadSpecificValues() == before;
    });
    worker.join();
    EXPECT_TRUE(unchanged);
}
