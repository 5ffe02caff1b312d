/*
 * Keeps an in-memory list of the catalogue's follow rows behind one mutex. Load replaces the whole
 * list only after a successful catalogue read. Find and Rows hand out copies, and ForEach runs its
 * visitor with the lock held.
 */
#include "server/engine/FollowedThreads.h"

bool FollowedThreads::Load() {
    QList<FollowRecord> rows;
    if (!ListFollowedThreads(rows))
        return false;
    // The catalogue is read before the lock is taken.
    std::lock_guard lock(mutex_);
    rows_ = std::move(rows);
    return true;
}

std::optional<FollowRecord> FollowedThreads::Find(int focusPageNo) const {
    std::lock_guard lock(mutex_);
    for (const FollowRecord& row : rows_)
        if (row.focusPageNo == focusPageNo)
            return row;
    return std::nullopt;
}

void FollowedThreads::ForEach(const std::function<void(const FollowRecord&)>& visit) const {
    std::lock_guard lock(mutex_);
    for (const FollowRecord& row : rows_)
        visit(row);
}

QList<FollowRecord> FollowedThreads::Rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

void FollowedThreads::Clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
}
