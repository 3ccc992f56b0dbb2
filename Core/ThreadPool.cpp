#include "Core/ThreadPool.h"

#include "Core/Log.h"

#if defined(__linux__)
#include <pthread.h>
#endif

uint64_t ThreadPool::workerCountFor(unsigned hardwareThreads) { return hardwareThreads < 3 ? 2 : hardwareThreads; }

ThreadPool::ThreadPool(int count) {
    threadCount = count == -1 ? workerCountFor(std::thread::hardware_concurrency())
                              : static_cast<uint64_t>(count < 0 ? 0 : count);
    logStream() << "ThreadPool( " << threadCount << " )" << std::endl;
}

ThreadPool::~ThreadPool() {
    JoinAll(true);
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.clear();
}

void ThreadPool::startWorkerIfNeeded() {
    // A stopping pool starts nothing; the list then stays as JoinAll walks it.
    if (bailout || queue.size() <= idleWorkers)
        return;
    // Workers that ended have released the mutex for the last time, so
    // joining them here waits at most for their return.
    for (auto it = workers.begin(); it != workers.end();) {
        if (it->ended) {
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
    if (liveWorkers >= threadCount)
        return;
    ++liveWorkers;
    Worker& worker = workers.emplace_back();
    worker.thread = std::thread([this, self = &worker] { workerLoop(self); });
}

void ThreadPool::AddJob(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(std::move(job));
        ++jobsLeft;
        startWorkerIfNeeded();
    }
    jobAvailable.notify_one();
}

void ThreadPool::AddJobFront(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        auto where = queue.empty() ? queue.end() : std::next(queue.begin());
        queue.insert(where, std::move(job));
        ++jobsLeft;
        startWorkerIfNeeded();
    }
    jobAvailable.notify_one();
}

void ThreadPool::jobEnded() {
    std::lock_guard<std::mutex> lock(waitMutex);
    --jobsLeft;
    waitCondition.notify_all();
}

void ThreadPool::workerLoop(Worker* self) {
#if defined(__linux__)
    // Names the workers for profilers and thread listings.
    pthread_setname_np(pthread_self(), kWorkerName);
#endif
    std::unique_lock<std::mutex> lock(queueMutex);
    while (!bailout) {
        ++idleWorkers;
        const bool woken = jobAvailable.wait_for(lock, idleLimit, [this] { return !queue.empty() || bailout; });
        --idleWorkers;
        // On bailout no job is taken and none is run, so the count needs no
        // balancing entry (and an empty function is never called).
        if (!woken || bailout)
            break;
        std::function<void()> job = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        job();
        jobEnded();
        job = nullptr;
        lock.lock();
    }
    --liveWorkers;
    self->ended = true;
}

void ThreadPool::WaitAll() {
    std::unique_lock<std::mutex> lock(waitMutex);
    waitCondition.wait(lock, [this] { return jobsLeft <= 0 || finished; });
}

void ThreadPool::JoinAll(bool waitForAll) {
    if (finished)
        return;
    if (waitForAll)
        WaitAll();
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        bailout = true;
    }
    jobAvailable.notify_all();
    // With bailout set no worker is started or removed, so the list holds
    // still while the workers end.
    for (Worker& worker : workers)
        if (worker.thread.joinable())
            worker.thread.join();
    {
        std::lock_guard<std::mutex> lock(waitMutex);
        finished = true;
    }
    waitCondition.notify_all();
}

int ThreadPool::JobsRemaining() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return static_cast<int>(queue.size());
}
