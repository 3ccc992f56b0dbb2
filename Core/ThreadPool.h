#pragma once
// Runs queued jobs on a fixed set of worker threads.
//
// The queue is touched only under queueMutex. jobsLeft counts jobs queued or
// running; workers change it and signal waitCondition while holding
// waitMutex, so WaitAll cannot miss the last signal. bailout tells workers to
// stop after the job they are running; jobs still queued then are never run.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
public:
    // count workers; -1 means one per hardware thread, at least 2.
    explicit ThreadPool(int count);
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void AddJob(std::function<void()> job);
    // Puts the job second in the queue, directly behind the head.
    void AddJobFront(std::function<void()> job);
    // Blocks until no job is queued or running.
    void WaitAll();
    // Stops the pool; with waitForAll every queued job runs first.
    void JoinAll(bool waitForAll);
    // Jobs waiting in the queue, running ones not counted.
    int JobsRemaining();
    uint64_t Size() const { return threadCount; }

    // What ThreadPool(-1) starts for a platform reporting hardwareThreads.
    static uint64_t workerCountFor(unsigned hardwareThreads);

private:
    void workerLoop();
    // False when the pool is stopping and no job was taken.
    bool takeJob(std::function<void()>& job);
    void jobEnded();

    uint64_t threadCount = 0;
    std::vector<std::thread> threads;
    std::list<std::function<void()>> queue; // guarded by queueMutex
    std::atomic<int32_t> jobsLeft{0};
    std::atomic<bool> bailout{false};
    std::atomic<bool> finished{false};
    std::condition_variable jobAvailable;  // with queueMutex
    std::condition_variable waitCondition; // with waitMutex
    std::mutex waitMutex;
    std::mutex queueMutex;
};
