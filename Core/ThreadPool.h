#pragma once
// Runs queued jobs on up to a fixed number of worker threads.
//
// Workers are started when queued jobs outnumber the idle ones and end after
// idling for idleLimit, so a pool at rest holds no threads however large its
// count: a program with a dozen pools of one worker per core would otherwise
// keep hundreds of sleeping threads.
//
// The queue, the worker list and the idle and live counts are touched only
// under queueMutex. jobsLeft counts jobs queued or running; workers change it
// and signal waitCondition while holding waitMutex, so WaitAll cannot miss the
// last signal. bailout tells workers to stop after the job they are running;
// jobs still queued then are never run.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
public:
    // count workers at most; -1 means one per hardware thread, at least 2.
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

    // The name each worker thread carries.
    static constexpr const char* kWorkerName = "ThreadPool";
    // How long a worker waits for a job before it ends.
    static constexpr std::chrono::seconds idleLimit{5};

private:
    struct Worker {
        std::thread thread;
        bool ended = false; // set by the worker as its last step, under queueMutex
    };

    void workerLoop(Worker* self);
    // With queueMutex held: starts a worker when the queue holds more jobs
    // than there are idle workers to take them.
    void startWorkerIfNeeded();
    void jobEnded();

    uint64_t threadCount = 0;
    std::list<Worker> workers;             // guarded by queueMutex
    uint64_t liveWorkers = 0;              // guarded by queueMutex
    uint64_t idleWorkers = 0;              // guarded by queueMutex
    std::list<std::function<void()>> queue; // guarded by queueMutex
    std::atomic<int32_t> jobsLeft{0};
    std::atomic<bool> bailout{false};
    std::atomic<bool> finished{false};
    std::condition_variable jobAvailable;  // with queueMutex
    std::condition_variable waitCondition; // with waitMutex
    std::mutex waitMutex;
    std::mutex queueMutex;
};
