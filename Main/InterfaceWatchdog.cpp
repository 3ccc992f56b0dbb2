#include "Main/InterfaceWatchdog.h"

#include "Core/Log.h"

#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <execinfo.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

namespace {

// Glibc keeps the first real-time signals for itself; SIGRTMIN is already
// past them.
int stackSignal() { return SIGRTMIN + 5; }

int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Where the reports go: standard error, or the file QUARVEL_STALL_LOG
// names, for a driver that keeps the program's log short. Set before the
// handler is installed and never changed after.
int reportFd = STDERR_FILENO;

// The interface thread's stack, taken by the signal handler where that
// thread stands and printed by the watcher as one record, so that the report
// never lands inside a line that thread was writing.
constexpr int kMaxFrames = 64;
void* stackFrames[kMaxFrames];
int stackFrameCount = 0;
// Who holds stackFrames: the watcher asks, the handler fills, the watcher
// reads. Lock-free, so the handler may use it.
enum StackState : int { Idle, Asked, Filling, Filled };
std::atomic<int> stackState{Idle};
static_assert(std::atomic<int>::is_always_lock_free);
sem_t stackTaken;

// Runs on the interface thread, wherever it stands: only lock-free atomics,
// backtrace (its unwinder loaded beforehand) and sem_post.
void takeStack(int)
{
    const int savedErrno = errno;
    int expected = Asked;
    if (stackState.compare_exchange_strong(expected, Filling)) {
        stackFrameCount = backtrace(stackFrames, kMaxFrames);
        stackState.store(Filled);
        sem_post(&stackTaken);
    }
    errno = savedErrno;
}

void writeReport(const std::string& report)
{
    // As one record of the log: between its whole lines, never inside one,
    // and none inside it, however long it is.
    writeLogRecord(reportFd, report.data(), report.size());
}

// Has the interface thread take its stack and waits up to a second for it;
// the frames as text, one a line.
std::string interfaceStack(pthread_t thread)
{
    while (sem_trywait(&stackTaken) == 0) {
    }
    stackState.store(Asked);
    if (pthread_kill(thread, stackSignal()) != 0) {
        stackState.store(Idle);
        return "(its stack could not be asked for)\n";
    }
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += 1;
    while (stackState.load() != Filled) {
        if (sem_clockwait(&stackTaken, CLOCK_MONOTONIC, &until) == 0 || errno == EINTR)
            continue;
        // Timed out: take the request back unless the handler has begun,
        // in which case it finishes in a moment.
        int expected = Asked;
        if (stackState.compare_exchange_strong(expected, Idle))
            return "(its stack was not taken within a second)\n";
        until.tv_sec += 1;
    }
    std::string text;
    if (char** symbols = backtrace_symbols(stackFrames, stackFrameCount)) {
        for (int i = 0; i < stackFrameCount; ++i)
            text += std::string(symbols[i]) + "\n";
        std::free(symbols);
    }
    stackState.store(Idle);
    return text;
}

} // namespace

InterfaceWatchdog::InterfaceWatchdog()
    : m_timer(new QTimer()), m_interfaceThread(pthread_self()), m_lastBeat(steadyNanoseconds())
{
    // backtrace loads its unwinder on first use, which may allocate: done
    // here, so the signal handler never does.
    if (const char* log = std::getenv("QUARVEL_STALL_LOG"); log && *log) {
        const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0)
            reportFd = fd;
    }
    void* frame[1];
    backtrace(frame, 1);
    sem_init(&stackTaken, 0, 0);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = takeStack;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(stackSignal(), &action, nullptr);

    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(int(kBeat.count()));
    QObject::connect(m_timer, &QTimer::timeout, [this] { m_lastBeat.store(steadyNanoseconds()); });
    m_timer->start();
    m_watcher = std::thread([this] { watch(); });
}

InterfaceWatchdog::~InterfaceWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watcher.join();
    delete m_timer;
    signal(stackSignal(), SIG_IGN);
    sem_destroy(&stackTaken);
    if (reportFd != STDERR_FILENO)
        ::close(reportFd);
    reportFd = STDERR_FILENO;
}

void InterfaceWatchdog::watch()
{
    using namespace std::chrono;
    const int64_t stale = duration_cast<nanoseconds>(kStall + kBeat).count();
    const int64_t again = duration_cast<nanoseconds>(seconds(1)).count();
    bool stalled = false;
    int64_t stalledBeat = 0;
    int64_t nextStack = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, kBeat);
        if (m_stopping)
            break;
        const int64_t now = steadyNanoseconds();
        const int64_t beat = m_lastBeat.load();
        if (stalled && beat != stalledBeat) {
            // The beat was due one interval after the last one.
            const int64_t late = beat - stalledBeat - duration_cast<nanoseconds>(kBeat).count();
            writeReport("Interface thread stalled: no event loop turn for " + std::to_string(late / 1000000) +
                        " ms\n");
            stalled = false;
        }
        std::string header;
        if (!stalled && now - beat > stale) {
            stalled = true;
            stalledBeat = beat;
            nextStack = now + again;
            header = "Interface thread has not turned its event loop for " + std::to_string((now - beat) / 1000000) +
                     " ms; its stack:\n";
        } else if (stalled && now >= nextStack) {
            nextStack = now + again;
            header = "Interface thread still stalled after " + std::to_string((now - stalledBeat) / 1000000) +
                     " ms; its stack:\n";
        }
        if (!header.empty()) {
            // Unlocked meanwhile, so that the destructor never waits for it.
            lock.unlock();
            writeReport(header + interfaceStack(m_interfaceThread));
            lock.lock();
        }
    }
}
