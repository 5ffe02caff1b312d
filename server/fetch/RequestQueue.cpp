/*
 * Guards a deque of WebpageInfo with one mutex and one condition variable. Producers use Push or
 * PushUnlessQueued; consumers use Take, or block in WaitForWork or WaitForMatch. A wait ends when
 * a wanted item is present, the deadline passes, or wakeGeneration_ changes through WakeAll or
 * Stop; once stopped_ is set, every later wait returns at once. flag_ tracks emptiness as a
 * lock-free hint and is cleared whenever the queue is found or left empty.
 */
#include "server/fetch/RequestQueue.h"

#include <algorithm>
#include <chrono>

void RequestQueue::Push(const WebpageInfo& request, bool atFront) {
    PushUnlessQueued(request, atFront, nullptr);
}

bool RequestQueue::PushUnlessQueued(const WebpageInfo& request, bool atFront,
                                    const std::function<bool(const WebpageInfo&)>& queued) {
    bool wakeAll = false;
    {
        std::lock_guard lock(mutex_);
        // The duplicate test and the insert share one lock, so two pushers testing for the same
        // request cannot both insert it.
        if (queued && std::any_of(items_.begin(), items_.end(), queued))
            return false;
        if (atFront)
            items_.push_front(request);
        else
            items_.push_back(request);
        flag_.store(true);
        // A waiter that wants only some requests may not take this one: then all wake.
        wakeAll = choosyWaiters_ > 0;
    }
    if (wakeAll)
        cv_.notify_all();
    else
        cv_.notify_one();
    // The listener is copied under its own mutex and called with no lock held, so it may push
    // again or replace the listener without deadlocking.
    std::function<void()> listener;
    {
        std::lock_guard lock(listenerMutex_);
        listener = listener_;
    }
    if (listener)
        listener();
    return true;
}

bool RequestQueue::Take(WebpageInfo* request, const std::function<bool(const WebpageInfo&)>& choose,
                        bool fallbackToFirst) {
    std::lock_guard lock(mutex_);
    // The flag is cleared even here because it may still be set from an earlier state.
    if (items_.empty()) {
        flag_.store(false);
        return false;
    }
    auto chosen = items_.end();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (!choose || choose(*it)) {
            chosen = it;
            break;
        }
    }
    // For example, with queue [A, B] and a choose that matches neither: with fallbackToFirst, A is
    // taken; without it, false is returned and the flag is left as it was.
    if (chosen == items_.end()) {
        if (!fallbackToFirst)
            return false;
        chosen = items_.begin();
    }
    *request = std::move(*chosen);
    items_.erase(chosen);
    if (items_.empty())
        flag_.store(false);
    return true;
}

bool RequestQueue::TakeFirst(WebpageInfo* request) {
    return Take(request, nullptr, true);
}

// Example: items [a, b, c] with addresses {c, a} become [a, c, b]; the order inside `addresses`
// does not matter. Neither the flag nor any waiter is touched.
void RequestQueue::Promote(const QStringList& addresses) {
    std::lock_guard lock(mutex_);
    std::deque<WebpageInfo> first;
    std::deque<WebpageInfo> rest;
    for (auto& item : items_) {
        if (addresses.contains(item.address))
            first.push_back(std::move(item));
        else
            rest.push_back(std::move(item));
    }
    for (auto& item : rest)
        first.push_back(std::move(item));
    items_ = std::move(first);
}

bool RequestQueue::WaitForWork(int milliseconds) {
    return WaitForMatch(nullptr, milliseconds);
}

bool RequestQueue::WaitForMatch(const std::function<bool(const WebpageInfo&)>& wanted,
                                int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(mutex_);
    // Captured before the first wait, so a WakeAll or Stop during the wait is seen as a changed
    // generation.
    const uint64_t generation = wakeGeneration_;
    const auto found = [&] {
        return wanted ? std::any_of(items_.begin(), items_.end(), wanted) : !items_.empty();
    };
    if (wanted)
        ++choosyWaiters_;
    ++waiters_;
    // The loop absorbs spurious wakeups. Because stopped_ is tested before waiting, a wait that
    // starts after Stop never blocks.
    while (!found() && wakeGeneration_ == generation && !stopped_) {
        if (cv_.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    }
    --waiters_;
    if (wanted)
        --choosyWaiters_;
    // Tested again, so a wait that timed out still reports an item that arrived at the last
    // moment.
    return found();
}

void RequestQueue::WakeAll() {
    {
        std::lock_guard lock(mutex_);
        ++wakeGeneration_;
    }
    cv_.notify_all();
}

// stopped_ is never reset, so the queue stays stopped for good.
void RequestQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        ++wakeGeneration_;
    }
    cv_.notify_all();
}

void RequestQueue::SetPushListener(std::function<void()> listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

int RequestQueue::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiters_;
}

int RequestQueue::Size() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

QStringList RequestQueue::Addresses() const {
    std::lock_guard lock(mutex_);
    QStringList list;
    for (const auto& item : items_)
        list.append(item.address);
    return list;
}

// Waiters are not woken; a waiter blocked on an emptied queue sleeps until its deadline.
void RequestQueue::Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
    flag_.store(false);
}
