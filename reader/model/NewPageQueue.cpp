/*
 * Holds the server's new-page reports, guarded by a mutex so several threads can share it. Reports
 * come out in order of arrival, with at most one pair per follow. For example, Put(3,10),
 * Put(5,2), Put(3,12) leaves (3,12),(5,2), and 3 keeps its place in the queue.
 */
#include "reader/model/NewPageQueue.h"

void NewPageQueue::Put(int followNo, int page) {
    std::lock_guard lock(mutex_);
    // A follow already waiting keeps its place in the queue and only takes the newer page.
    for (auto& pair : pairs_) {
        if (pair.first == followNo) {
            pair.second = page;
            return;
        }
    }
    pairs_.append({followNo, page});
}

std::optional<QPair<int, int>> NewPageQueue::Take() {
    std::lock_guard lock(mutex_);
    if (pairs_.isEmpty())
        return std::nullopt;
    // Takes the oldest waiting pair; nothing when empty.
    return pairs_.takeFirst();
}

QList<QPair<int, int>> NewPageQueue::Copy() const {
    std::lock_guard lock(mutex_);
    return pairs_;
}
