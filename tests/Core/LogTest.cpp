#include "Core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace LogTestCases {

// Logs when it dies, as the process-wide audio context does.
struct LogsWhenDestroyed {
    ~LogsWhenDestroyed() { logStream() << "last words " << 42 << "\n"; }
};

// Made before the thread's first line, so it dies after whatever that line
// made in the thread's storage.
void logAtThreadEnd() {
    thread_local LogsWhenDestroyed last;
    (void)&last;
    logStream() << "first line " << 1 << "\n";
}

// A static made before the first line dies after every thread_local of the
// main thread, whose destructors run first at exit.
[[noreturn]] void logAtExit() {
    static LogsWhenDestroyed last;
    (void)&last;
    out = nullptr;
    logStream() << "first line " << 1 << "\n";
    std::thread worker(logAtThreadEnd);
    worker.join();
    std::exit(0);
}

TEST(LogTest, DiscardingStreamOutlivesTheThreadAndTheExit) {
    // A fresh process, so that exit runs the destructors of this test's
    // objects only; a sanitizer's report there ends it with another code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(logAtExit(), testing::ExitedWithCode(0), "");
}

} // namespace LogTestCases
