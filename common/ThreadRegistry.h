#pragma once

#include "common/AutoResetEvent.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A program's worker threads: the running-thread counter, the stop flag, the guard wake-up
// and all-threads-ended events, and the threads it started, which it joins. Each program's
// owner holds one and hands it to the workers it starts; a worker calls Begin and End on it
// and watches StopRequested. Nothing here outlives the owner, so the program's end never
// waits on an event that static destructors have taken away.
class ThreadRegistry {
public:
    ThreadRegistry();
    // Stops every thread it started and joins them, however long they take; owners that
    // must keep the 15 s bound call StopAll first.
    ~ThreadRegistry();
    ThreadRegistry(const ThreadRegistry&) = delete;
    ThreadRegistry& operator=(const ThreadRegistry&) = delete;

    // Starts a worker thread owned by this registry; false (nothing started) once stopping.
    bool Start(std::function<void()> work);

    // Called as the first and the last statement of every registered worker thread.
    void Begin(const QString& name);
    void End(const QString& name);

    // The stop flag: 0 running, 1 stopping.
    int StopFlag() const { return stopFlag_.load(); }
    bool StopRequested() const { return stopFlag_.load() == 1; }
    int Running() const { return running_.load(); }
    // The refresh guard sleeps on this; a stop signals it.
    AutoResetEvent& GuardWake() { return guardWake_; }
    bool AllEndedSignalled() const { return allEnded_.IsSignalled(); }

    // Called by a stop, after the flag is set (waiters elsewhere are woken by it).
    void AddStopListener(std::function<void()> listener);

    // Sets the stop flag, wakes the guard and the stop listeners, waits up to `timeoutMs` for
    // every registered thread to end and logs the outcome. The threads this registry started
    // are joined when all ended. True when all ended in time.
    bool StopAll(int timeoutMs = 15000);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void JoinAll();

    std::atomic<int> running_{0};
    std::atomic<int> stopFlag_{0};
    AutoResetEvent allEnded_;
    AutoResetEvent guardWake_;
    std::mutex mutex_; // guards the workers and the listeners
    std::vector<Worker> workers_;
    std::vector<std::function<void()>> stopListeners_;
};
