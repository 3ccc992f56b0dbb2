/*
 * Pairs a QMutex with an atomic record of its holder, set after each successful lock and cleared
 * by unlock; pausing and continuing go through the same two calls, so the record follows them.
 */
#include "UI/QMutexPlus.h"

#include <QThread>

void QMutexPlus::setOwnerToCurrentThread() {
    m_owner.store(QThread::currentThreadId());
}

void QMutexPlus::lock() {
    m_mutex.lock();
    setOwnerToCurrentThread();
}

bool QMutexPlus::tryLock() {
    if (!m_mutex.tryLock())
        return false;
    setOwnerToCurrentThread();
    return true;
}

bool QMutexPlus::tryLock(int timeoutMs) {
    if (!m_mutex.tryLock(timeoutMs))
        return false;
    setOwnerToCurrentThread();
    return true;
}

void QMutexPlus::unlock() {
    // Cleared while the mutex is still held: after the release, a late null could erase the next
    // holder's id.
    m_owner.store(nullptr);
    m_mutex.unlock();
}

bool QMutexPlus::isLocked() {
    if (m_mutex.tryLock()) {
        m_mutex.unlock();
        return false;
    }
    return true;
}

bool QMutexPlus::heldByCurrentThread() const {
    return m_owner.load() == QThread::currentThreadId();
}

bool QMutexPlus::pauseLock() {
    // Releasing a mutex another thread holds would break that thread's
    // critical section; only the holder may step aside.
    if (!heldByCurrentThread())
        return false;
    ++m_pauses;
    unlock();
    return true;
}

void QMutexPlus::continueLock() {
    int pauses = m_pauses.load();
    while (pauses > 0) {
        // A failed exchange reloads pauses, so the loop retries or ends at zero.
        if (m_pauses.compare_exchange_weak(pauses, pauses - 1)) {
            lock();
            return;
        }
    }
}
