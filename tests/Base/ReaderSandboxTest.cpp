#include "Base/ReaderProcess.h"
#include "Base/ReaderSandbox.h"
#include "Base/System.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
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

// Where the kernel refuses the filter (here a filter of the test's own
// refuses it to the reader), the reader runs as before and the log says
// so once, however many readers run.
TEST(ReaderSandbox, AFilterTheKernelRefusesIsLoggedOnceAndTheReaderRunsOn) {
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // Every call but the two that install a filter, which fail.
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_seccomp, 4, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prctl, 0, 2),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_SECCOMP, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        };
        sock_fprog program{sizeof code / sizeof code[0], code};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(20);
        std::ostringstream log;
        G3D::err = &log;
        G3D::ReaderProcess::Limits limits;
        limits.memoryBytes = uint64_t(1) << 30;
        limits.seconds = 20;
        const G3D::ReaderProcess::FileDescriptor answer(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        for (int run = 0; run < 2; ++run) {
            const G3D::ReaderProcess::Finished finished =
                G3D::ReaderProcess::run({QUARVEL_SANDBOX_PROBE, "socket"}, limits, answer.get());
            // Unfiltered, its socket is made and it ends with 10.
            if (finished.ending != G3D::ReaderProcess::Ending::Exited || finished.value != 10)
                _exit(21);
        }
        _exit(log.str() == "The readers run without their filter: the kernel refused it.\n" ? 0 : 22);
    }
    int status = 0;
    waitpid(program, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "20: no filter of the test's, 21: the reader did not run on, 22: not said once";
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
