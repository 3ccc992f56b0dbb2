#pragma once
// Releases one permit of a semaphore when the scope ends, on every path, so
// a worker waiting for its request to the GUI thread never waits for ever.

#include "UI/ThreadSanitizerHints.h"

#include <QSemaphore>

class SemaphoreRelease {
public:
    explicit SemaphoreRelease(QSemaphore& semaphore) : m_semaphore(semaphore) { threadSanitizerAcquire(&m_semaphore); }
    ~SemaphoreRelease() {
        threadSanitizerRelease(&m_semaphore);
        m_semaphore.release();
    }
    SemaphoreRelease(const SemaphoreRelease&) = delete;
    SemaphoreRelease& operator=(const SemaphoreRelease&) = delete;

private:
    QSemaphore& m_semaphore;
};
