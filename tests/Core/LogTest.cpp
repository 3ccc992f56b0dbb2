#include "Core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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
// main thread, whose destructors run first at exit. The log goes to stream.
[[noreturn]] void logAtExit(std::ostream* stream) {
    static LogsWhenDestroyed last;
    (void)&last;
    out = stream;
    logStream() << "first line " << 1 << "\n";
    std::thread worker(logAtThreadEnd);
    worker.join();
    std::exit(0);
}

TEST(LogTest, DiscardingStreamOutlivesTheThreadAndTheExit) {
    // A fresh process, so that exit runs the destructors of this test's
    // objects only; a sanitizer's report there ends it with another code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(logAtExit(nullptr), testing::ExitedWithCode(0), "");
}

// The program's standard error: every thread's lines whole, each begun in
// many insertions of a unit-buffered stream, while another thread writes
// records far longer than a pipe writes at once.
TEST(LogTest, LinesOfManyThreadsAndLongRecordsArriveWhole) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // A small pipe, so that writers are held and cut short often.
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    std::string received;
    std::thread reader([&] {
        char chunk[1024];
        for (;;) {
            const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            received.append(chunk, size_t(got));
        }
    });

    constexpr int kLines = 200;
    constexpr int kPieces = 60;
    constexpr int kReports = 20;
    // Each piece of a line is one insertion.
    const auto line = [](char writer, int index) {
        std::string text = std::string("writer ") + writer + " line " + std::to_string(index) + ":";
        for (int piece = 0; piece < kPieces; ++piece)
            text += " " + std::string(90, char(writer + piece % 3));
        return text;
    };
    // A record of many lines, 8 KiB and more, as a stall report is.
    std::string report;
    for (int i = 0; report.size() <= 8192; ++i)
        report += "report frame " + std::to_string(i) + " " + std::string(100, 'r') + "\n";

    {
        WholeLineBuffer buffer(ends[1]);
        std::ostream stream(&buffer);
        stream.setf(std::ios::unitbuf);
        const auto writeLines = [&](char writer) {
            for (int i = 0; i < kLines; ++i) {
                stream << "writer " << writer << " line " << i << ":";
                for (int piece = 0; piece < kPieces; ++piece)
                    stream << " " << std::string(90, char(writer + piece % 3));
                stream << std::endl;
            }
        };
        std::thread a(writeLines, 'a');
        std::thread b(writeLines, 'k');
        std::thread reports([&] {
            for (int i = 0; i < kReports; ++i)
                writeLogRecord(ends[1], report.data(), report.size());
        });
        a.join();
        b.join();
        reports.join();
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);

    std::map<std::string, int> expected;
    for (int i = 0; i < kLines; ++i) {
        expected[line('a', i)] = 1;
        expected[line('k', i)] = 1;
    }
    std::istringstream reportLines(report);
    for (std::string l; std::getline(reportLines, l);)
        expected[l] += kReports;
    std::map<std::string, int> seen;
    std::istringstream lines(received);
    int cut = 0;
    for (std::string l; std::getline(lines, l);) {
        if (expected.count(l) == 0 && ++cut <= 3)
            ADD_FAILURE() << "a line that was not written whole: " << l.substr(0, 160);
        ++seen[l];
    }
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(received.back(), '\n');
}

// A thread that ends in the middle of a line still has it written, and a
// line once flushed without its end is not written in two.
TEST(LogTest, AnUnendedLineIsWrittenWhenItsThreadEnds) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        WholeLineBuffer buffer(ends[1]);
        std::ostream stream(&buffer);
        std::thread worker([&] {
            stream << "begun " << std::flush;
            stream << "ended\nleft open";
        });
        worker.join();
    }
    ::close(ends[1]);
    std::string received;
    char chunk[256];
    for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;)
        received.append(chunk, size_t(got));
    ::close(ends[0]);
    EXPECT_EQ(received, "begun ended\nleft open");
}

// Lines written by the destructors of a thread's storage and of statics at
// exit, after the gathered text's own storage is gone, still arrive.
TEST(LogTest, WholeLinesOutliveTheThreadAndTheExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Never freed: the stream is written to until the process ends.
    static std::ostream* stream = new std::ostream(new WholeLineBuffer(STDERR_FILENO));
    EXPECT_EXIT(logAtExit(stream), testing::ExitedWithCode(0),
                "first line 1\nfirst line 1\nlast words 42\nlast words 42\n");
}

} // namespace LogTestCases
