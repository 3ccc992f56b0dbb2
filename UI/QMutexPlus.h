#pragma once
// The mutex of the workspace's job, command and project-file locks. Besides
// lock, tryLock and unlock it can tell whether anybody holds it, and lets the
// thread that holds it step aside for a while (pauseLock, continueLock), for
// example to process events that may need the lock.

#include <QMutex>
#include <QtCore/qnamespace.h>

#include <atomic>

class QMutexPlus {
public:
    QMutexPlus() = default;
    QMutexPlus(const QMutexPlus&) = delete;
    QMutexPlus& operator=(const QMutexPlus&) = delete;

    void lock();
    bool tryLock();
    bool tryLock(int timeoutMs);
    void unlock();

    // A probe: true when some thread, the caller included, holds the mutex.
    // Never blocks; a free mutex is held for an instant by the probe.
    bool isLocked();
    // True when the calling thread is the one that holds the mutex.
    bool heldByCurrentThread() const;

    // Releases the mutex when the calling thread holds it and counts the
    // pause; answers false and changes nothing otherwise (a free mutex, or one
    // that another thread holds).
    bool pauseLock();
    // Takes the mutex back, waiting for it, when a pause is outstanding;
    // otherwise does nothing. Called by the thread that paused.
    void continueLock();

    int pauseCount() const { return m_pauses.load(); }

private:
    void setOwnerToCurrentThread();

    QMutex m_mutex;
    // The thread that holds m_mutex, or null. Written only by that thread
    // right after taking the mutex and right before releasing it, so a thread
    // reading its own id here knows it holds the lock.
    std::atomic<Qt::HANDLE> m_owner{nullptr};
    // Pauses that wait for their continue. Atomic because the thread that
    // paused and the next holder may both pause in turn.
    std::atomic<int> m_pauses{0};
};
