#pragma once
// Development builds only: tells when the interface thread has not turned
// its event loop for a quarter of a second, and where it was meanwhile.
//
// A timer on the interface thread stamps a heartbeat; a watcher thread reads
// it. Once the beat is stale the watcher has the interface thread take its
// own stack (a signal delivered to that thread alone, whose handler fills a
// buffer and signals back) and writes it to standard error as one record of
// the log, between whole lines (writeLogRecord); then once a second more
// while it stays stale, and, when the beat comes back, one line with how
// long the loop stood still:
//   "Interface thread stalled: no event loop turn for 740 ms"
// QUARVEL_STALL_LOG names a file that takes these reports instead.
// Besides the heartbeat (one atomic), only the stack buffer is shared, handed
// over through an atomic state and a semaphore.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <pthread.h>

class QTimer;

class InterfaceWatchdog {
public:
    // Longest wait of the interface thread that goes unreported.
    static constexpr std::chrono::milliseconds kStall{250};

    // Call on the interface thread, with its application object made.
    InterfaceWatchdog();
    ~InterfaceWatchdog();
    InterfaceWatchdog(const InterfaceWatchdog&) = delete;
    InterfaceWatchdog& operator=(const InterfaceWatchdog&) = delete;

private:
    void watch();

    static constexpr std::chrono::milliseconds kBeat{50};

    QTimer* m_timer;
    pthread_t m_interfaceThread;
    // Steady-clock nanoseconds of the last beat: written by the interface
    // thread, read by the watcher.
    std::atomic<int64_t> m_lastBeat;
    // Guard the watcher's sleep, so the destructor can wake it at once.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_watcher;
};
