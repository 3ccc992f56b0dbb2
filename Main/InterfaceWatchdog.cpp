#include "Main/InterfaceWatchdog.h"

#include <QTimer>

#include <csignal>
#include <execinfo.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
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

// Runs on the interface thread, wherever it stands: backtrace_symbols_fd
// writes straight to the descriptor without allocating.
void printStack(int)
{
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, reportFd);
}

void writeLine(const std::string& line)
{
    // One write, so that lines of other threads do not cut into it.
    [[maybe_unused]] const ssize_t written = ::write(reportFd, line.data(), line.size());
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
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = printStack;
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
            writeLine("Interface thread stalled: no event loop turn for " + std::to_string(late / 1000000) +
                      " ms\n");
            stalled = false;
        }
        if (!stalled && now - beat > stale) {
            stalled = true;
            stalledBeat = beat;
            nextStack = now + again;
            writeLine("Interface thread has not turned its event loop for " +
                      std::to_string((now - beat) / 1000000) + " ms; its stack:\n");
            pthread_kill(m_interfaceThread, stackSignal());
        } else if (stalled && now >= nextStack) {
            nextStack = now + again;
            writeLine("Interface thread still stalled after " + std::to_string((now - stalledBeat) / 1000000) +
                      " ms; its stack:\n");
            pthread_kill(m_interfaceThread, stackSignal());
        }
    }
}
