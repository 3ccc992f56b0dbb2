#include "Base/ReaderProcess.h"

#include "Base/ModelReader.h"
#include "tests/Support/HostileModelFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace ReaderProcessTestCases {

namespace fs = std::filesystem;
namespace ReaderProcess = G3D::ReaderProcess;

namespace {

// The first child of process pid (the reader of a program), or 0.
pid_t childOf(pid_t pid) {
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        long child = 0;
        if (children >> child)
            return pid_t(child);
    }
    return 0;
}

// Makes this process the one that reaps its orphaned descendants for the
// test's time, so that a reader left by a killed program is seen here.
class Subreaper {
public:
    Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

} // namespace

// A program killed while its reader works leaves no reader behind: the
// reader gets the parent-death signal and is gone within a second.
TEST(ReaderProcess, AProgramKilledWhileItsReaderWorksLeavesNoReader) {
    const fs::path folder = fs::temp_directory_path() / ("ReaderProcessTest-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // A polygon behind a million vertical tabs: the importer takes minutes.
    const std::string slow = (folder / "vertical-tabs.obj").string();
    std::ofstream(slow, std::ios::binary) << HostileModelFiles::objVerticalTabs(1000000, 1);

    const Subreaper reaper;
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        G3D::ArticulatedModel model("slow");
        G3D::ArticulatedModel::Specification specs;
        specs.filename = slow;
        std::string errors;
        G3D::ModelReader::read(specs, model, errors);
        _exit(0);
    }
    // The reader once it runs the reader program, past the start, where a
    // program's end stops it before it reads.
    pid_t reader = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reader == 0 && std::chrono::steady_clock::now() < until) {
        const pid_t child = childOf(program);
        std::string command;
        if (child > 0)
            std::getline(std::ifstream("/proc/" + std::to_string(child) + "/cmdline"), command, '\0');
        if (command.find(G3D::ModelReader::kProgramName) != std::string::npos)
            reader = child;
        else
            usleep(1000);
    }
    kill(program, SIGKILL);
    int status = 0;
    waitpid(program, &status, 0);
    ASSERT_GT(reader, 0) << "the program started no reader";

    // The reader, now this process's, ends within a second.
    int readerStatus = 0;
    pid_t reaped = 0;
    const auto second = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (reaped == 0 && std::chrono::steady_clock::now() < second) {
        reaped = waitpid(reader, &readerStatus, WNOHANG);
        if (reaped == 0)
            usleep(1000);
    }
    if (reaped == 0) {
        kill(reader, SIGKILL);
        waitpid(reader, &readerStatus, 0);
    }
    fs::remove_all(folder);
    ASSERT_EQ(reaped, reader) << "the reader outlived its program";
    EXPECT_TRUE(WIFSIGNALED(readerStatus) && WTERMSIG(readerStatus) == SIGKILL);
}

// A reader started for many reads lives past the thread that asked for it,
// and its exit code is told with the checker it stands for in checker
// builds, whose reports reach the program's standard error.
TEST(ReaderProcess, ALastingReaderOutlivesTheThreadThatAskedAndItsEndIsNamed) {
    const ReaderProcess::Limits limits{uint64_t(256) << 20, 10};
    // The program's standard error, caught for the reader's whole life: the
    // reader takes the descriptor the program has when it starts.
    int caught[2];
    ASSERT_EQ(pipe(caught), 0);
    const int savedError = dup(2);
    dup2(caught[1], 2);
    close(caught[1]);
    ReaderProcess::Child child;
    bool started = false;
    std::thread asking([&] {
        started = ReaderProcess::startLasting({"/bin/sh", "-c", "sleep 0.3; echo checker-words >&2; exit 66"},
                                              limits, 1, child);
    });
    asking.join();
    if (!started) {
        dup2(savedError, 2);
        close(savedError);
        close(caught[0]);
    }
    ASSERT_TRUE(started);

    ReaderProcess::Finished finished;
    EXPECT_FALSE(ReaderProcess::await(child, -1, ReaderProcess::Clock::now() + std::chrono::seconds(10), finished));
    dup2(savedError, 2);
    close(savedError);
    fcntl(caught[0], F_SETFL, O_NONBLOCK);
    char text[256] = {};
    const ssize_t got = read(caught[0], text, sizeof text - 1);
    close(caught[0]);

    EXPECT_EQ(finished.ending, ReaderProcess::Ending::Exited);
    EXPECT_EQ(finished.value, 66);
#if defined(__SANITIZE_THREAD__)
    EXPECT_EQ(ReaderProcess::reasonOf(finished, limits), "the reader stopped with exit code 66 (ThreadSanitizer report)");
#else
    EXPECT_EQ(ReaderProcess::reasonOf(finished, limits), "the reader stopped with exit code 66");
#endif
    if (ReaderProcess::kSanitizerBuild)
        EXPECT_NE(std::string(text, got > 0 ? size_t(got) : 0).find("checker-words"), std::string::npos);
    else
        EXPECT_LE(got, 0);
}

// A reader past its time is killed and said so.
TEST(ReaderProcess, AReaderPastItsTimeIsStopped) {
    const ReaderProcess::Limits limits{uint64_t(256) << 20, 1};
    const auto before = std::chrono::steady_clock::now();
    const ReaderProcess::Finished finished = ReaderProcess::run({"/bin/sleep", "30"}, limits, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(ReaderProcess::reasonOf(finished, limits), "took longer than 1 s");
}

} // namespace ReaderProcessTestCases
