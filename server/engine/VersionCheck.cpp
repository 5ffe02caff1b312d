/*
 * Polls a shared version state between pauses until the check ends, a stop is asked or the tries
 * run out.
 */
#include "server/engine/VersionCheck.h"

#include <algorithm>
#include <thread>

bool WaitForVersionCheck(const ThreadRegistry& threads, const std::atomic<int>& state, int tries,
                         int intervalMs) {
    for (int i = 0; i < tries; ++i) {
        // Sleeps in short steps so a stop never waits for the whole second.
        for (int waited = 0; waited < intervalMs && !threads.StopRequested(); waited += 50)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min(50, intervalMs - waited)));
        if (threads.StopRequested())
            return false;
        const int now = state.load();
        if (now == VersionMandatory)
            return false;
        if (now == VersionDone)
            return true;
    }
    // Tries used up with the state still pending still allow the work: 30 tries of 1000 ms stop
    // waiting after about 30 s.
    return true;
}
