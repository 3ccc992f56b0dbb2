#pragma once
// Runs a piece of work in a forked child whose address space may grow by a
// bounded number of bytes over what the test process holds, and which is
// stopped after a number of seconds of its own processor time: a reader that
// reserves memory from a size a file declares fails inside the bound instead
// of taking the machine. Processor time, not the clock, so a loaded machine
// does not stop a reader that is within its bound; a child that waits
// instead of working is stopped by the clock at ten times the bound.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>

namespace BoundedChild {

// What the child did: its exit code when it exited, else the signal that
// stopped it (SIGXCPU when its processor seconds ran out, SIGALRM when the
// clock's did).
struct Outcome {
    bool exited = false;
    int code = -1;
    int signal = 0;
};

inline size_t addressSpaceBytes() {
    unsigned long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}

// work's return value is the child's exit code. Only the calling thread
// lives on in the child: the work must not wait for another thread of the
// test process.
// The sanitizers' checks make every instruction several times slower: their
// builds keep the memory bound and loosen the time bound by this much.
#if defined(__SANITIZE_THREAD__)
inline constexpr unsigned kSanitizerSlowdown = 20;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr unsigned kSanitizerSlowdown = 8;
#else
inline constexpr unsigned kSanitizerSlowdown = 1;
#endif

inline Outcome run(size_t extraBytes, unsigned seconds, const std::function<int()>& work) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
#if defined(__SANITIZE_THREAD__)
        (void)extraBytes;
#else
        // The race checker's runtime starts only with an unlimited address
        // space, so a reader program the work starts could not start under
        // this bound: in that build the readers' own resident-memory watch
        // is the memory bound, and the other builds hold this one.
        const rlimit limit{addressSpaceBytes() + extraBytes, addressSpaceBytes() + extraBytes};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(125);
#endif
        // The processor time the child has used so far (none, as a new
        // process) plus the bound; the hard limit kills where the signal is
        // ignored.
        const rlim_t cpuSeconds = rlim_t(seconds) * kSanitizerSlowdown;
        const rlimit cpu{cpuSeconds, cpuSeconds + 1};
        if (setrlimit(RLIMIT_CPU, &cpu) != 0)
            _exit(125);
        alarm(unsigned(cpuSeconds) * 10);
        _exit(work());
    }
    Outcome outcome;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return outcome;
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

} // namespace BoundedChild
