#pragma once

#include <climits>
#include <mutex>
#include <set>
#include <utility>

// Which refusals of a followed thread's site the reader has been told of in this run, so that a
// thread refreshed every few minutes behind the same wall is reported once, not every time.
// Thread-safe: the walks of several threads end on the fetch threads.
class RefusalReports {
public:
    // True the first time this follow meets this cause since it was last read fine.
    bool FirstTime(int followNumber, int cause) {
        std::lock_guard lock(mutex_);
        return told_.emplace(followNumber, cause).second;
    }
    // The follow's page was read fine: a later refusal is news again.
    void ReadFine(int followNumber) {
        std::lock_guard lock(mutex_);
        told_.erase(told_.lower_bound({followNumber, INT_MIN}),
                    told_.upper_bound({followNumber, INT_MAX}));
    }

private:
    std::mutex mutex_;
    std::set<std::pair<int, int>> told_;
};
