#pragma once

#include <algorithm>
#include <atomic>

// How many direct fetch threads run and how many of them download a picture now. Pictures
// may occupy every direct fetch thread but one, so that a page always finds a thread however
// slowly the pictures arrive.
class PictureSlots {
public:
    void ThreadStarted() { threads_.fetch_add(1); }
    void ThreadEnded() { threads_.fetch_sub(1); }

    // Takes a slot for a picture; false when pictures already hold every slot they may.
    bool TryReserve() {
        const int limit = std::max(1, threads_.load() - 1);
        int taken = inFlight_.load();
        while (taken < limit)
            if (inFlight_.compare_exchange_weak(taken, taken + 1))
                return true;
        return false;
    }
    void Release() { inFlight_.fetch_sub(1); }

private:
    std::atomic<int> threads_{0};
    std::atomic<int> inFlight_{0};
};
