#include "Base/ReaderSandbox.h"

#include "Base/ReaderProcess.h"

#include <seccomp.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace G3D {
namespace ReaderSandbox {

namespace {

// What decoding and answering need: reads, seeks and status of the
// descriptors held, memory, the answer's writes and size, the socket's
// messages with the descriptors they carry, clocks, futexes, signals to
// itself, random bytes and the end.
const int kAllowed[] = {
    SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(preadv), SCMP_SYS(preadv2),
    SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(pwrite64), SCMP_SYS(pwritev), SCMP_SYS(lseek),
    SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(fcntl), SCMP_SYS(dup), SCMP_SYS(ftruncate),
    SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mprotect), SCMP_SYS(mremap), SCMP_SYS(madvise), SCMP_SYS(brk),
    SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity), SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres), SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep), SCMP_SYS(gettimeofday),
    SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction), SCMP_SYS(sigaltstack),
    SCMP_SYS(restart_syscall), SCMP_SYS(getrandom), SCMP_SYS(exit), SCMP_SYS(exit_group),
    SCMP_SYS(sendmsg), SCMP_SYS(recvmsg), SCMP_SYS(sendto), SCMP_SYS(recvfrom), SCMP_SYS(getrlimit),
    SCMP_SYS(sysinfo), SCMP_SYS(uname),
};

// What the checkers' run-times do to write a report: they open and read
// the process's maps and the programs' files to name the frames, look at
// links and files by path, yield while other threads stop, and test
// whether memory can be read by writing it into a pipe of their own.
// Still no socket, no program run or started, no signal elsewhere.
const int kCheckerAllowed[] = {
    SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(stat),
    SCMP_SYS(lstat), SCMP_SYS(newfstatat), SCMP_SYS(getdents64), SCMP_SYS(prctl), SCMP_SYS(mincore),
    SCMP_SYS(sched_getparam), SCMP_SYS(ioctl), SCMP_SYS(getppid), SCMP_SYS(pipe), SCMP_SYS(pipe2),
};

bool allow(scmp_filter_ctx filter, int call) { return seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0; }

bool build(scmp_filter_ctx filter, const Allowance& allowance) {
    for (const int call : kAllowed)
        if (!allow(filter, call))
            return false;
    for (const int call : allowance.calls)
        if (!allow(filter, call))
            return false;
    // Status by descriptor only: glibc's fstat asks with an empty path and
    // this flag; a path looked up without it ends the reader.
    if (!ReaderProcess::kSanitizerBuild) {
        if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                             SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) != 0 ||
            seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(statx), 1,
                             SCMP_A2(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) != 0)
            return false;
    } else {
        for (const int call : kCheckerAllowed)
            if (!allow(filter, call))
                return false;
    }
    // A limit may be read, never set.
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0),
                         SCMP_A2(SCMP_CMP_EQ, 0)) != 0)
        return false;
    // Signals to itself only (abort, raise).
    const scmp_datum_t self = scmp_datum_t(getpid());
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_EQ, self)) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, self)) != 0)
        return false;
    if (allowance.threads) {
        // A thread of this process, never a new one: clone3 hides its flags
        // from the filter, so it is refused and glibc falls back to clone.
        if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                             SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) != 0 ||
            seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0 ||
            !allow(filter, SCMP_SYS(set_tid_address)))
            return false;
    }
    return true;
}

} // namespace

bool enter(const Allowance& allowance) {
    bool entered = false;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) {
        if (scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS)) {
            entered = build(filter, allowance) && seccomp_load(filter) == 0;
            seccomp_release(filter);
        }
    }
    if (!entered) {
        const char note = ReaderProcess::kUnfilteredNote;
        ssize_t written;
        do
            written = ::write(ReaderProcess::kEndDescriptor, &note, 1);
        while (written < 0 && errno == EINTR);
    }
    return entered;
}

} // namespace ReaderSandbox
} // namespace G3D
