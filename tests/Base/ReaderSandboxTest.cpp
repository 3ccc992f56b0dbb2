#include "Base/ReaderProcess.h"
#include "Base/ReaderSandbox.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace ReaderSandboxTestCases {

namespace fs = std::filesystem;

namespace {

struct Ended {
    int status = 0;
    std::string output;
};

// Runs the probe with its action, its standard output and error kept.
Ended probe(const std::string& action, const std::string& picture = {}) {
    Ended ended;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return ended;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pipe[1], 1);
    posix_spawn_file_actions_adddup2(&files, pipe[1], 2);
    posix_spawn_file_actions_addclose(&files, pipe[0]);
    std::vector<std::string> words{QUARVEL_SANDBOX_PROBE, action};
    if (!picture.empty())
        words.push_back(picture);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    close(pipe[1]);
    char buffer[256];
    ssize_t got;
    while ((got = ::read(pipe[0], buffer, sizeof buffer)) > 0)
        ended.output.append(buffer, size_t(got));
    close(pipe[0]);
    if (spawned == 0)
        waitpid(pid, &ended.status, 0);
    return ended;
}

} // namespace

// Each thing a reader may not do ends it with the filter's signal; a path
// looked up by name is let through only in the checker builds, whose
// run-times read the programs' files to name a report's frames.
TEST(ReaderSandbox, EachThingAReaderMayNotDoEndsItWithTheFiltersSignal) {
    struct Row {
        const char* action;
        bool lookupByName;
    };
    const Row rows[] = {{"open", true}, {"stat", true}, {"socket", false}, {"exec", false},
                        {"fork", false}, {"kill", false}, {"ptrace", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        const Ended ended = probe(row.action);
        if (row.lookupByName && G3D::ReaderProcess::kSanitizerBuild) {
            EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 10) << ended.status;
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(ended.status)) << ended.status;
        EXPECT_EQ(WTERMSIG(ended.status), SIGSYS);
    }
}

// Beside them, decoding a picture opened before goes on as before, and a
// reader allowed threads runs one.
TEST(ReaderSandbox, DecodingAndAnAllowedThreadGoOnAsBefore) {
    const fs::path folder = fs::temp_directory_path() / ("ReaderSandboxTest-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string picture = (folder / "picture.png").string();
    ASSERT_EQ(std::system(("convert -size 23x17 xc:red '" + picture + "'").c_str()), 0);
    const Ended decoded = probe("decode", picture);
    fs::remove_all(folder);
    EXPECT_TRUE(WIFEXITED(decoded.status) && WEXITSTATUS(decoded.status) == 0) << decoded.status;
    EXPECT_EQ(decoded.output, "23x17\n");
    const Ended threaded = probe("thread");
    EXPECT_TRUE(WIFEXITED(threaded.status) && WEXITSTATUS(threaded.status) == 0) << threaded.status;
}

// In the address checker's build the filter lets the checker report: its
// report, frames named, reaches standard error and ends the reader with
// the checker's exit code.
TEST(ReaderSandbox, TheAddressCheckersReportGetsOut) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the address checker's build reports";
#endif
    const Ended ended = probe("checker-report");
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 1) << ended.status;
    EXPECT_NE(ended.output.find("AddressSanitizer: heap-use-after-free"), std::string::npos) << ended.output;
    EXPECT_NE(ended.output.find("SandboxProbe.cpp"), std::string::npos) << ended.output;
}

} // namespace ReaderSandboxTestCases
