/*
 * Checks that onGuiThread tells the application's thread from others, and that postToThreadOf
 * hands work to the thread of a context object. Posted work runs only while that thread processes
 * events, so the tests post from a plain thread and then run the event loop themselves.
 */
#include "UI/GuiThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <pthread.h>
#include <thread>
#include <vector>

namespace GuiThreadTestCases {

namespace {

// Every thread-specific value this thread holds; Qt keeps its record of a
// thread it did not start under one of these keys.
std::vector<void*> threadSpecificValues() {
    // Covers all possible keys, as Qt's own key is not known here; a key not in use reads as null.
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
        // Taken on the worker itself, since these values belong to the calling thread.
        const std::vector<void*> before = threadSpecificValues();
        EXPECT_FALSE(onGuiThread());
        unchanged = threadSpecificValues() == before;
    });
    worker.join();
    EXPECT_TRUE(unchanged);
}

TEST(GuiThreadTest, WorkPostedFromAnotherThreadRunsOnTheContextsThreadWithWhatItHolds) {
    QObject context;
    std::string seen;
    bool ranOnGui = false;
    // The worker stays alive until the work has run: a join before it would
    // order the hand-over by itself.
    std::atomic<bool> served{false};
    std::thread worker([&] {
        std::string text = "clip length known";
        postToThreadOf(&context, [text, &seen, &ranOnGui] {
            seen = text;
            ranOnGui = onGuiThread();
        });
        while (!served.load())
            std::this_thread::yield();
    });
    QDeadlineTimer deadline(30000);
    // Reading seen without a lock holds because the work that writes it runs inside processEvents
    // on this same thread.
    while (seen.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    served = true;
    worker.join();
    EXPECT_EQ(seen, "clip length known");
    EXPECT_TRUE(ranOnGui);
}

TEST(GuiThreadTest, WorkForAContextThatHasGoneNeverRunsAndLetsGoOfWhatItHolds) {
    auto held = std::make_shared<int>(7);
    bool ran = false;
    {
        QObject context;
        std::thread worker([&, copy = held] { postToThreadOf(&context, [copy, &ran] { ran = *copy == 7; }); });
        worker.join();
        // One owner is held here and one by the work still queued; the worker's own copies went
        // with it.
        EXPECT_EQ(held.use_count(), 2);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(held.use_count(), 1);
}

} // namespace GuiThreadTestCases
