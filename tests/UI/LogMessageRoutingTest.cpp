#include "UI/LogMessageRouting.h"

#include "Base/ModelImportLog.h"
#include "Core/LibavLog.h"
#include "Core/Log.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <assimp/DefaultLogger.hpp>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/version.h>
}

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace LogMessageRoutingTestCases {

namespace {

// A pipe whose far end a thread reads to the end.
class PipeLog {
public:
    PipeLog() {
        EXPECT_EQ(pipe(m_ends), 0);
        // A small pipe, so that writers are held and cut short often.
        fcntl(m_ends[1], F_SETPIPE_SZ, 4096);
        m_reader = std::thread([this] {
            char chunk[1024];
            for (ssize_t got; (got = ::read(m_ends[0], chunk, sizeof chunk)) > 0;) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_received.append(chunk, size_t(got));
                m_arrived.notify_all();
            }
        });
    }
    ~PipeLog() {
        if (m_ends[1] >= 0)
            ::close(m_ends[1]);
        if (m_reader.joinable())
            m_reader.join();
        ::close(m_ends[0]);
    }
    int fd() const { return m_ends[1]; }
    // Whether text has arrived within a generous time, while writers may
    // still write.
    bool waitFor(const std::string& text) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_arrived.wait_for(guard, std::chrono::seconds(30),
                                  [&] { return m_received.find(text) != std::string::npos; });
    }
    // What has arrived so far.
    std::string arrived() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }
    // Everything written, once every writer is done.
    const std::string& received() {
        ::close(m_ends[1]);
        m_ends[1] = -1;
        m_reader.join();
        return m_received;
    }

private:
    int m_ends[2] = {-1, -1};
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::string m_received;
};

// A libav component, as a codec context is one, so that its messages carry
// the component's name.
struct Component {
    const AVClass* avClass;
};
AVClass componentClass() {
    AVClass avClass{};
    avClass.class_name = "test-decoder";
    avClass.item_name = av_default_item_name;
    avClass.version = LIBAVUTIL_VERSION_INT;
    return avClass;
}
const AVClass kComponentClass = componentClass();

std::map<std::string, int> linesOf(const std::string& text) {
    std::map<std::string, int> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        ++lines[line];
    return lines;
}

} // namespace

// Qt's messages, libav's and assimp's, from several threads, while another
// thread writes records far longer than a pipe takes at once (a stall
// report) and another begins a line of the log, lets messages come in the
// middle of it and ends it: every line arrives whole, each message a line
// of its own, and a libav line sent in pieces one line.
TEST(LogMessageRoutingTest, QtAndLibraryMessagesDuringLongRecordsArriveAsWholeLines) {
    constexpr int kMessages = 150;
    constexpr int kReports = 20;
    const std::string filler(300, 'm');
    std::string report;
    for (int frame = 0; frame < 45; ++frame)
        report += "#" + std::to_string(frame) +
                  " 0x00007f0000001000 in someFunction() at File.cpp:" + std::to_string(100 + frame) + " " +
                  std::string(60, 'r') + "\n";
    ASSERT_GT(report.size(), 4096u);

    PipeLog pipeLog;
    std::map<std::string, int> expected;
    {
        LogMessageRouting routing(pipeLog.fd());
        WholeLineBuffer buffer(pipeLog.fd());
        std::ostream log(&buffer);
        log.setf(std::ios::unitbuf);
        Component component{&kComponentClass};

        std::vector<std::thread> writers;
        for (const char writer : {'a', 'b'})
            writers.emplace_back([&, writer] {
                for (int i = 0; i < kMessages; ++i)
                    qWarning("qt writer %c message %d: %s", writer, i, filler.c_str());
            });
        // Two threads build libav lines in three calls each, as libav
        // writes a stream's description, at the same time.
        for (const char writer : {'a', 'b'})
            writers.emplace_back([&, writer] {
                for (int i = 0; i < kMessages; ++i) {
                    av_log(&component, AV_LOG_ERROR, "libav %c message %d", writer, i);
                    // libav's own level leaves its debugging notes out,
                    // even in the middle of a line.
                    av_log(&component, AV_LOG_DEBUG, "libav debugging note %d\n", i);
                    av_log(&component, AV_LOG_ERROR, ": %s", filler.c_str());
                    av_log(&component, AV_LOG_ERROR, "\n");
                }
            });
        writers.emplace_back([&] {
            for (int i = 0; i < kMessages; ++i) {
                Assimp::DefaultLogger::get()->warn("assimp message ", i, ": ", filler);
                Assimp::DefaultLogger::get()->info("assimp progress note ", i);
            }
        });
        writers.emplace_back([&] {
            for (int i = 0; i < kReports; ++i)
                writeLogRecord(pipeLog.fd(), report.data(), report.size());
        });
        writers.emplace_back([&] {
            for (int i = 0; i < kMessages; ++i) {
                log << "begun line " << i << " of the log,";
                qWarning("qt message %d inside a begun line", i);
                log << " ended" << std::endl;
            }
        });
        for (std::thread& writer : writers)
            writer.join();
    }

    for (int i = 0; i < kMessages; ++i) {
        for (const char writer : {'a', 'b'})
            ++expected[std::string("qt writer ") + writer + " message " + std::to_string(i) + ": " + filler];
        for (const char writer : {'a', 'b'})
            ++expected[std::string("libav ") + writer + " message " + std::to_string(i) + ": " + filler];
        ++expected["assimp warning: assimp message " + std::to_string(i) + ": " + filler];
        ++expected["begun line " + std::to_string(i) + " of the log, ended"];
        ++expected["qt message " + std::to_string(i) + " inside a begun line"];
    }
    for (const auto& [line, count] : linesOf(report))
        expected[line] += count * kReports;

    // libav names the component and where it lives in front of each message.
    std::map<std::string, int> received;
    int cut = 0;
    for (const auto& [whole, count] : linesOf(pipeLog.received())) {
        std::string line = whole;
        const std::string componentPrefix = "[test-decoder @ 0x";
        if (line.rfind(componentPrefix, 0) == 0) {
            const size_t end = line.find("] ");
            if (end != std::string::npos)
                line = line.substr(end + 2);
        }
        if (expected.count(line) == 0 && ++cut <= 3)
            ADD_FAILURE() << "a line that was not written whole: " << line.substr(0, 160);
        received[line] += count;
    }
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(received, expected);
}

// A message the same as its thread's last is counted, not written again;
// a libav line not ended is written when the routing ends; once the routing
// ends, nothing more comes.
TEST(LogMessageRoutingTest, RepeatsAreCountedAndEndingTheRoutingStopsIt) {
    PipeLog pipeLog;
    {
        LogMessageRouting routing(pipeLog.fd());
        for (int i = 0; i < 50; ++i)
            qWarning("the same complaint");
        Component component{&kComponentClass};
        av_log(&component, AV_LOG_WARNING, "no line end");
        Assimp::DefaultLogger::get()->error("a broken face");
    }
    Assimp::DefaultLogger::get()->error("after the routing");
    const std::string text = pipeLog.received();
    const size_t libav = text.find("[test-decoder @ 0x");
    EXPECT_EQ(text.substr(0, libav),
              "the same complaint\nthe same complaint came 49 more times\nassimp error: a broken face\n")
        << text;
    ASSERT_NE(libav, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find("] ", libav) + 2), "no line end\n") << text;
}

// What a thread holds of a libav line is written at the thread's end and
// at the 64 KiB cut; a call that ends several lines writes each; a thread's
// pieces never join another thread's line.
TEST(LogMessageRoutingTest, LibavPiecesAreWrittenAtTheThreadsEndAndTheCut) {
    const std::string piece(1000, 'p');
    PipeLog pipeLog;
    {
        LogMessageRouting routing(pipeLog.fd());
        Component component{&kComponentClass};
        av_log(&component, AV_LOG_ERROR, "main begins, ");
        std::thread([&] {
            av_log(&component, AV_LOG_ERROR, "left unended by a thread");
        }).join();
        std::thread([&] {
            for (int i = 0; i < 100; ++i)
                av_log(&component, AV_LOG_ERROR, "%s", piece.c_str());
            av_log(&component, AV_LOG_ERROR, "\n");
        }).join();
        av_log(&component, AV_LOG_ERROR, "main ends\nsecond\rthird\n");
    }
    // Each line as written, and without the component's prefix.
    std::vector<std::string> written;
    std::vector<std::string> lines;
    std::istringstream in(pipeLog.received());
    for (std::string line; std::getline(in, line);) {
        written.push_back(line);
        lines.push_back(line.rfind("[test-decoder @ 0x", 0) == 0 ? line.substr(line.find("] ") + 2) : line);
    }
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "left unended by a thread");
    // The cut counts the prefix in front of the line.
    EXPECT_EQ(written[1].size(), 64u * 1024);
    EXPECT_EQ(lines[1] + lines[2], std::string(100 * 1000, 'p'));
    EXPECT_EQ(lines[3], "main begins, main ends");
    EXPECT_EQ(lines[4], "second");
    EXPECT_EQ(lines[5], "third");
}

// A line libav sends in a million one-character pieces: each byte is
// searched for a line end once, so the line costs its length; it arrives
// whole, cut at 64 KiB. (The letters run through the alphabet, so that no
// two cut lines are alike and folded as a repeat.)
TEST(LogMessageRoutingTest, ALineOfAMillionPiecesIsSearchedOnce) {
    constexpr size_t kPieces = 1000000;
    std::string sent(kPieces, ' ');
    for (size_t i = 0; i < kPieces; ++i)
        sent[i] = char('a' + i % 26);
    PipeLog pipeLog;
    unsigned long long searched = 0;
    {
        LogMessageRouting routing(pipeLog.fd());
        Component component{&kComponentClass};
        const unsigned long long before = LibavLog::searchedBytes();
        for (size_t i = 0; i < kPieces; ++i)
            av_log(&component, AV_LOG_ERROR, "%c", sent[i]);
        av_log(&component, AV_LOG_ERROR, "\n");
        searched = LibavLog::searchedBytes() - before;
    }
    // The pieces, the line end and the component's prefix once.
    EXPECT_GE(searched, kPieces + 1);
    EXPECT_LE(searched, kPieces + 1 + 200);
    std::string received;
    size_t lines = 0;
    std::istringstream in(pipeLog.received());
    for (std::string line; std::getline(in, line);) {
        ++lines;
        if (line.rfind("[test-decoder @ 0x", 0) == 0)
            line = line.substr(line.find("] ") + 2);
        received += line;
    }
    EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
    EXPECT_EQ(lines, kPieces / (64 * 1024) + 1);
}

// A read's repeated warning is counted when the read ends, before any later
// line of the log: the count lands beside the read's lines.
TEST(LogMessageRoutingTest, ARepeatedWarningIsCountedWhenItsReadEnds) {
    PipeLog pipeLog;
    {
        LogMessageRouting routing(pipeLog.fd());
        for (int i = 0; i < 27; ++i)
            ModelImportLog::write("assimp warning: 3DS: Skipping TCB animation info", 48);
        ModelImportLog::readEnded();
        // Another thread's line: it does not end this thread's fold.
        std::thread([] { qWarning("after the read"); }).join();
    }
    EXPECT_EQ(pipeLog.received(), "assimp warning: 3DS: Skipping TCB animation info\n"
                                  "assimp warning: 3DS: Skipping TCB animation info came 26 more times\n"
                                  "after the read\n");
}

// A repeat on a thread that says nothing more is counted a second after it
// came, while the routing still runs; the same message after the count is
// written again.
TEST(LogMessageRoutingTest, ARepeatIsCountedWhenItsThreadFallsSilent) {
    PipeLog pipeLog;
    {
        LogMessageRouting routing(pipeLog.fd());
        std::thread([] {
            for (int i = 0; i < 5; ++i)
                qWarning("a stalled decoder");
        }).join();
        for (int i = 0; i < 3; ++i)
            qWarning("the same complaint");
        EXPECT_TRUE(pipeLog.waitFor("the same complaint came 2 more times\n")) << pipeLog.arrived();
        qWarning("the same complaint");
    }
    const std::string text = pipeLog.received();
    EXPECT_NE(text.find("a stalled decoder\na stalled decoder came 4 more times\n"), std::string::npos) << text;
    EXPECT_NE(text.find("the same complaint\nthe same complaint came 2 more times\nthe same complaint\n"),
              std::string::npos)
        << text;
}

} // namespace LogMessageRoutingTestCases
