/*
 * Tracks a program's worker threads: it starts and joins them, counts those running between Begin
 * and End, and drives shutdown. A stop sets the flag, wakes the guard event and calls each stop
 * listener, then waits on the all-ended event that End signals when the count reaches zero during
 * a stop. Each started thread is kept with a finished flag. Threads that ended early are joined
 * and dropped on the next Start, and the rest are joined by JoinAll from StopAll or the
 * destructor.
 */
#include "common/ThreadRegistry.h"

#include "common/Log.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

int currentThreadId() {
    // The kernel's thread id, as logged by Begin and End.
    return static_cast<int>(::syscall(SYS_gettid));
}

} // namespace

ThreadRegistry::ThreadRegistry() = default;

// Does the same steps as StopAll but without a bound. Listeners are copied under the lock and
// called outside it, so a listener may itself take the mutex.
ThreadRegistry::~ThreadRegistry() {
    stopFlag_.store(1);
    guardWake_.Set();
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = stopListeners_;
    }
    for (const auto& listener : listeners)
        listener();
    JoinAll();
}

bool ThreadRegistry::Start(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    // The flag is checked under the mutex that StopAll holds while setting it, so no thread starts
    // once a stop has taken the listener list.
    if (stopFlag_.load() != 0)
        return false;
    // Threads that ended during normal running (a replaced loader, the start-up thread).
    for (auto it = workers_.begin(); it != workers_.end();) {
        // The flag is set only after the work has returned, so this join waits just for the
        // thread's exit.
        if (it->finished->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), finished] {
        work();
        finished->store(true);
    });
    workers_.push_back({std::move(thread), std::move(finished)});
    return true;
}

void ThreadRegistry::JoinAll() {
    // Start refuses new threads once the flag is set, so the list stays empty after this.
    std::vector<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        // The list is swapped out under the lock and joined outside it, so Start or
        // AddStopListener called by an ending thread cannot deadlock against this join.
        workers.swap(workers_);
    }
    for (Worker& worker : workers)
        worker.thread.join();
}

void ThreadRegistry::Begin(const QString& name) {
    // Only Begin and End move the count, so a started thread that never calls Begin is not waited
    // for by StopAll.
    const int n = ++running_;
    Log(name + QString::asprintf("     Thread %d begin! Thread num=%d  ", currentThreadId(), n));
}

void ThreadRegistry::End(const QString& name) {
    const int n = --running_;
    // The event is set only when the last thread ends during a stop; reaching zero in normal
    // running wakes nothing.
    if (n == 0 && stopFlag_.load() == 1)
        allEnded_.Set();
    Log(name + QString::asprintf("     Thread %d end! Thread num=%d  ", currentThreadId(), n));
}

void ThreadRegistry::AddStopListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    stopListeners_.push_back(std::move(listener));
}

bool ThreadRegistry::StopAll(int timeoutMs) {
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(mutex_);
        stopFlag_.store(1);
        listeners = stopListeners_;
    }
    guardWake_.Set();
    for (const auto& listener : listeners)
        listener();
    // The count is checked again after the wait because the wait may time out.
    if (running_.load() != 0)
        allEnded_.WaitFor(timeoutMs);
    if (running_.load() != 0) {
        Log(QStringLiteral("Some thread no exit ........................................."),
            LogWarn);
        // On a timeout the started threads are left unjoined here; the destructor joins them
        // later.
        return false;
    }
    Log(QStringLiteral("All thread exit ....................................................."));
    // Every started thread is past its ThreadEnd; joining only waits for its last return.
    JoinAll();
    return true;
}
