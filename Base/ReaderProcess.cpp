#include "Base/ReaderProcess.h"

#include "Base/BoundedFile.h"
#include "Base/ReaderSandbox.h"
#include "Base/System.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>

extern char** environ;

namespace G3D {
namespace ReaderProcess {

namespace {

class Slots {
public:
    void acquire(uint64_t bytes) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_free.wait(lock, [&] {
            return m_running == 0 || (m_running < kMaxReadersAtOnce && m_bytes + bytes <= kMemoryBudget);
        });
        ++m_running;
        m_bytes += bytes;
    }
    void release(uint64_t bytes) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_running;
            m_bytes -= bytes;
        }
        m_free.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    unsigned m_running = 0;
    uint64_t m_bytes = 0;
};

Slots& slots() {
    static Slots all;
    return all;
}

uint64_t residentBytes(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid));
    FILE* statm = std::fopen(path, "r");
    if (!statm)
        return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

int waitFor(pid_t pid, int options) {
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, options);
        if (done == pid)
            return status;
        if (done == 0)
            return -1; // still running
        if (errno != EINTR)
            return 0;
    }
}

Finished finishedOf(int status) {
    Finished out;
    if (WIFEXITED(status)) {
        out.ending = Ending::Exited;
        out.value = WEXITSTATUS(status);
        if (out.value == kExitOutOfMemory)
            out.ending = Ending::OverMemory;
        if (out.value == kExitNotStarted)
            out.ending = Ending::NotStarted;
    } else if (WIFSIGNALED(status)) {
        out.ending = Ending::Signalled;
        out.value = WTERMSIG(status);
        if (out.value == SIGXCPU)
            out.ending = Ending::TimedOut;
        if (out.value == SIGXFSZ)
            out.ending = Ending::OverMemory;
        if (out.value == SIGSYS)
            out.ending = Ending::Filtered;
    }
    return out;
}

// Said once in the program's life: readers that run without their filter.
void noteUnfiltered() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (err)
            *err << "The readers run without their filter: the kernel refused it.\n";
    });
}

// Reads what the reader wrote on its end descriptor, which poll found
// readable: true at its end (nothing more to read), false after bytes,
// whatever they are (only the note means anything).
bool readEnd(Child& child) {
    char notes[64];
    ssize_t got;
    do
        got = ::read(child.ended.get(), notes, sizeof notes);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return true;
    if (!child.noted && std::memchr(notes, kUnfilteredNote, size_t(got))) {
        child.noted = true;
        noteUnfiltered();
    }
    return false;
}

std::mutex& noticeMutex() {
    static std::mutex mutex;
    return mutex;
}
StartFailureNotice notice = nullptr;

Finished killed(Child& child, Ending ending) {
    kill(child.pid, SIGKILL);
    waitFor(child.pid, 0);
    child.reaped = true;
    return {ending, 0};
}

// What a checker's report ends a reader with, by the checkers' default exit
// codes; empty in other builds and for other codes.
std::string checkerOf(int exitCode) {
#if defined(__SANITIZE_THREAD__)
    if (exitCode == 66)
        return " (ThreadSanitizer report)";
#elif defined(__SANITIZE_ADDRESS__)
    if (exitCode == 1)
        return " (AddressSanitizer or UndefinedBehaviorSanitizer report)";
    if (exitCode == 23)
        return " (LeakSanitizer report)";
#endif
    (void)exitCode;
    return {};
}

// The thread that starts the readers that serve more than one read: it
// lives as long as the program, so that their parent-death signal comes
// only with the program's end.
// The process this library was loaded in.
const pid_t kLoadedIn = getpid();

class Launcher {
public:
    Launcher() : m_thread([this] { serve(); }) { m_thread.detach(); }

    bool start(const std::vector<std::string>& arguments, const Limits& limits, int answer, Child& child) {
        std::packaged_task<bool()> task([&] { return ReaderProcess::start(arguments, limits, answer, child); });
        std::future<bool> started = task.get_future();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
        return started.get();
    }

private:
    void serve() {
        for (;;) {
            std::packaged_task<bool()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return !m_tasks.empty(); });
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<bool()>> m_tasks;
    std::thread m_thread;
};

} // namespace

Limits withinOwnLimits(Limits limits) {
    rlimit own{};
    if (!kSanitizerBuild && getrlimit(RLIMIT_AS, &own) == 0 && own.rlim_cur != RLIM_INFINITY)
        limits.memoryBytes = std::min<uint64_t>(limits.memoryBytes, own.rlim_cur);
    return limits;
}

std::string reasonOf(const Finished& finished, const Limits& limits) {
    switch (finished.ending) {
    case Ending::NotStarted:
        return std::string("the reader program could not be started") +
               (finished.error ? std::string(": ") + std::strerror(finished.error) : std::string());
    case Ending::Cancelled:
        return "the read was cancelled";
    case Ending::Filtered:
        return ReaderSandbox::kRefusal;
    case Ending::TimedOut:
        return "took longer than " + std::to_string(limits.seconds) + " s";
    case Ending::OverMemory:
        return "needed more than " + std::to_string(limits.memoryBytes >> 20) + " MB";
    case Ending::Signalled:
        return "the reader stopped with signal " + std::to_string(finished.value);
    case Ending::Exited:
        if (finished.value == 0)
            return {};
        return "the reader stopped with exit code " + std::to_string(finished.value) + checkerOf(finished.value);
    }
    return {};
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

void FileDescriptor::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool sendWithDescriptors(int socket, const std::string& bytes, int first, int second) {
    const int descriptors[2] = {first, second};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof descriptors)] = {};
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof descriptors);
    std::memcpy(CMSG_DATA(c), descriptors, sizeof descriptors);
    ssize_t sent;
    do
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(bytes.size());
}

long receiveWithDescriptors(int socket, char* data, size_t size, int (&descriptors)[2]) {
    descriptors[0] = descriptors[1] = -1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof descriptors)];
    iovec part{data, size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    size_t count = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len <= CMSG_LEN(sizeof descriptors)) {
            count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            std::memcpy(descriptors, CMSG_DATA(c), count * sizeof(int));
        }
    if (got <= 0 || count != 2 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
        for (size_t i = 0; i < count; ++i)
            ::close(descriptors[i]);
        descriptors[0] = descriptors[1] = -1;
        return -1;
    }
    return long(got);
}

bool openRegularFile(const std::string& path, FileDescriptor& file, uint64_t& size, std::string& error) {
    file.reset();
    BoundedFile opened(path);
    if (!opened.isOpen()) {
        error += opened.refusal() + "\n";
        return false;
    }
    size = opened.size();
    file.reset(opened.release());
    return true;
}

std::string programPath(const char* name) {
    const std::string executable = System::currentProgramFilename();
    const std::filesystem::path folder =
        executable.empty() ? std::filesystem::current_path() : std::filesystem::path(executable).parent_path();
    return (folder / name).string();
}

std::string cannotStart(const std::string& program) {
    struct stat info {};
    int error = 0;
    if (::stat(program.c_str(), &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EACCES;
    else if (access(program.c_str(), X_OK) != 0)
        error = errno;
    if (error == 0)
        return {};
    return "the reader program " + program + " cannot be started: " + std::strerror(error);
}

void setStartFailureNotice(StartFailureNotice given) {
    std::lock_guard<std::mutex> lock(noticeMutex());
    notice = given;
}

void sayCannotStart(const std::string& program, const std::string& line) {
    static std::set<std::string> said;
    std::lock_guard<std::mutex> lock(noticeMutex());
    if (!said.insert(program).second)
        return;
    if (err)
        *err << line << (line.empty() || line.back() != '\n' ? "\n" : "");
    if (notice)
        notice(line);
}

Slot::Slot(uint64_t memoryBytes) : m_bytes(memoryBytes) { slots().acquire(m_bytes); }

Slot::~Slot() { slots().release(m_bytes); }

bool start(const std::vector<std::string>& arguments, const Limits& limits, int answer, Child& child) {
    return start(arguments, limits, answer, {}, child);
}

bool start(const std::vector<std::string>& arguments, const Limits& limits, int answer,
           const std::vector<int>& files, Child& child) {
    child.pid = -1;
    child.ended.reset();
    child.reaped = false;
    child.noted = false;
    child.startError = 0;
    child.limits = limits;
    if (arguments.empty())
        return false;
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0)
        return false;
    FileDescriptor statusRead(status[0]), statusWrite(status[1]);
    FileDescriptor null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (null.get() < 0)
        return false;
    // Everything the child needs is made before it starts: between its start
    // and the program it runs it only calls the kernel.
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : argumentCopies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The importer zeroes a 16 MB read block for every OBJ file: in huge
    // pages a fresh process takes it in a few faults instead of thousands.
    // In checker builds a crash of the reader ends it with its signal,
    // as in any other build, not with the checker's report and exit code;
    // and a reader's memory goes with its process, while the leak check's
    // stopping of the world (a process of its own, tracing) is what the
    // readers' filter forbids: no leak check in readers.
    std::vector<std::pair<std::string, std::string>> added{{"GLIBC_TUNABLES=", "glibc.malloc.hugetlb=1"}};
    if (kSanitizerBuild) {
        const char* signals = "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0";
        added.emplace_back("ASAN_OPTIONS=", std::string(signals) + ":detect_leaks=0");
        added.emplace_back("TSAN_OPTIONS=", signals);
    }
    std::vector<std::string> environment;
    std::vector<bool> present(added.size(), false);
    for (char** variable = environ; variable && *variable; ++variable) {
        std::string entry(*variable);
        for (size_t i = 0; i < added.size(); ++i)
            if (entry.rfind(added[i].first, 0) == 0) {
                entry += (entry.size() > added[i].first.size() ? ":" : "") + added[i].second;
                present[i] = true;
            }
        environment.push_back(std::move(entry));
    }
    for (size_t i = 0; i < added.size(); ++i)
        if (!present[i])
            environment.push_back(added[i].first + added[i].second);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // A limit is only lowered: one the program runs under holds for the
    // reader too.
    const auto lowered = [](int resource, rlim_t wanted) {
        rlimit own{};
        if (getrlimit(resource, &own) == 0 && own.rlim_max != RLIM_INFINITY)
            wanted = std::min(wanted, own.rlim_max);
        return rlimit{wanted, wanted};
    };
    const rlimit memory = lowered(RLIMIT_AS, rlim_t(limits.memoryBytes));
    // Processor time as a second stop, past the clock's.
    const rlimit cpu = lowered(RLIMIT_CPU, rlim_t(limits.seconds) + 1);
    // The answer holds what the reader's memory held, and no more.
    const rlimit answerSize = lowered(RLIMIT_FSIZE, rlim_t(limits.memoryBytes) * 2);
    const rlimit noCore{0, 0};
    const int nullFd = null.get(), writeFd = statusWrite.get();
    // A checker's report goes where the program's own would.
    const int errorFd = kSanitizerBuild ? 2 : nullFd;
    const pid_t parent = getpid();
    // Where each descriptor waits before it is placed: above every place.
    const int above = kFirstFileDescriptor + int(files.size());
    std::vector<int> fileCopies(files.size(), -1);
    // Set by the child when it cannot run the program (it shares this
    // memory until it runs it).
    volatile int startError = 0;

    // No handler of the program may run in the child, which shares its
    // memory until it runs the reader: every signal waits, and the reader
    // takes them in once it runs.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = vfork();
    if (pid == 0) {
        // The reader ends with the thread that started it; if the program
        // ended before this line, the reader's parent is another already.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(kExitNotStarted);
        if ((!kSanitizerBuild && setrlimit(RLIMIT_AS, &memory) != 0) || setrlimit(RLIMIT_CPU, &cpu) != 0 ||
            setrlimit(RLIMIT_FSIZE, &answerSize) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0)
            _exit(kExitNotStarted);
        // Above the descriptors placed below, so that none is overwritten
        // before it is placed; everything else closes at exec.
        const int answerCopy = fcntl(answer, F_DUPFD, above);
        const int done = fcntl(writeFd, F_DUPFD, above);
        const int errors = fcntl(errorFd, F_DUPFD, above);
        for (size_t i = 0; i < files.size(); ++i)
            if ((fileCopies[i] = fcntl(files[i], F_DUPFD, above)) < 0)
                _exit(kExitNotStarted);
        if (answerCopy < 0 || done < 0 || errors < 0 || dup2(nullFd, 0) < 0 || dup2(nullFd, 1) < 0 ||
            dup2(errors, 2) < 0 || dup2(answerCopy, 3) < 0 || dup2(done, kEndDescriptor) < 0)
            _exit(kExitNotStarted);
        for (size_t i = 0; i < files.size(); ++i)
            if (dup2(fileCopies[i], kFirstFileDescriptor + int(i)) < 0)
                _exit(kExitNotStarted);
        if (close_range(unsigned(above), ~0U, CLOSE_RANGE_CLOEXEC) != 0)
            _exit(kExitNotStarted);
        execve(argv[0], argv.data(), envp.data());
        startError = errno;
        _exit(kExitNotStarted);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0)
        return false;
    child.startError = startError;
    child.pid = pid;
    child.ended = std::move(statusRead);
    return true;
}

bool startLasting(const std::vector<std::string>& arguments, const Limits& limits, int answer, Child& child) {
    // A process forked from the one this library was loaded in (a test's
    // bounded child) has only the thread that forked it, which lasts as
    // long as it does: its readers are started on the calling thread, and
    // it makes no thread of its own, which a forked process cannot always
    // make (the race checker's runtime refuses them).
    if (getpid() != kLoadedIn)
        return start(arguments, limits, answer, child);
    // Never destroyed: its thread waits on it until the process ends.
    static std::mutex mutex;
    static Launcher* launcher = nullptr;
    Launcher* current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!launcher)
            launcher = new Launcher;
        current = launcher;
    }
    return current->start(arguments, limits, answer, child);
}

namespace {
// The cancel flag of the calling thread's reads; null outside every scope.
thread_local const std::atomic<bool>* t_cancel = nullptr;
} // namespace

CancelScope::CancelScope(const std::atomic<bool>* flag) : m_outer(t_cancel) { t_cancel = flag; }

CancelScope::~CancelScope() { t_cancel = m_outer; }

bool cancelled() { return t_cancel && t_cancel->load(); }

Wait waitUntil(Child& child, int also, Clock::time_point until, Finished& finished) {
    finished = {};
    if (child.pid <= 0 || child.reaped)
        return Wait::Ended;
    for (;;) {
        if (cancelled()) {
            finished = killed(child, Ending::Cancelled);
            return Wait::Ended;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            break;
        // Resident memory is looked at every 20 ms where it is watched, the
        // cancel flag every 50 ms where there is one.
        const long long most = kSanitizerBuild ? 20 : (t_cancel ? 50 : 1 << 30);
        const int wait = int(std::min<long long>(left, most));
        pollfd watched[2] = {{child.ended.get(), POLLIN, 0}, {also, POLLIN, 0}};
        const int ready = poll(watched, also >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && watched[0].revents != 0 && readEnd(child)) {
            finished = finishedOf(waitFor(child.pid, 0));
            child.reaped = true;
            return Wait::Ended;
        }
        if (ready > 0 && also >= 0 && watched[1].revents != 0)
            return Wait::Also;
        if (kSanitizerBuild && residentBytes(child.pid) > child.limits.memoryBytes) {
            finished = killed(child, Ending::OverMemory);
            return Wait::Ended;
        }
    }
    // Past its time, unless it ended just now with its end held open by a
    // child another thread started meanwhile.
    const int status = waitFor(child.pid, WNOHANG);
    if (status != -1) {
        finished = finishedOf(status);
        child.reaped = true;
        return Wait::Ended;
    }
    return Wait::Passed;
}

bool await(Child& child, int also, Clock::time_point deadline, Finished& finished) {
    switch (waitUntil(child, also, deadline, finished)) {
    case Wait::Also:
        return true;
    case Wait::Ended:
        return false;
    case Wait::Passed:
        break;
    }
    finished = killed(child, Ending::TimedOut);
    return false;
}

bool isStopped(const Child& child) {
    if (child.pid <= 0 || child.reaped)
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(child.pid));
    FILE* stat = std::fopen(path, "r");
    if (!stat)
        return false;
    char line[1024];
    const size_t size = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    line[size] = 0;
    const char* after = std::strrchr(line, ')');
    return after && after[1] == ' ' && (after[2] == 'T' || after[2] == 't');
}

bool hasEnded(Child& child) {
    if (child.pid <= 0 || child.reaped)
        return true;
    // A reader that writes without end is not waited on here.
    for (int reads = 0;; ++reads) {
        pollfd watched{child.ended.get(), POLLIN, 0};
        if (reads == 16 || poll(&watched, 1, 0) <= 0 || watched.revents == 0)
            return false;
        if (readEnd(child))
            break;
    }
    waitFor(child.pid, 0);
    child.reaped = true;
    return true;
}

void stop(Child& child) {
    if (child.pid > 0 && !child.reaped)
        killed(child, Ending::Signalled);
}

double processorSeconds(const Child& child) {
    if (child.pid <= 0 || child.reaped)
        return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(child.pid));
    FILE* stat = std::fopen(path, "r");
    if (!stat)
        return 0;
    char line[1024];
    const size_t size = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    line[size] = 0;
    // The fields after the program's name, which may hold spaces.
    const char* after = std::strrchr(line, ')');
    unsigned long long user = 0, system = 0;
    if (!after || std::sscanf(after + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return 0;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

Finished run(const std::vector<std::string>& arguments, const Limits& limits, int answer,
             const std::vector<int>& files) {
    Child child;
    if (!start(arguments, limits, answer, files, child))
        return {};
    Finished finished;
    await(child, -1, Clock::now() + std::chrono::seconds(limits.seconds), finished);
    if (finished.ending == Ending::NotStarted)
        finished.error = child.startError;
    return finished;
}

} // namespace ReaderProcess
} // namespace G3D
