/*
 * Starts the page loaders first, then sleeps out a pause in short steps while watching the stop
 * flag. Only after the pause does it start the navigating loader and the direct fetch threads.
 */
#include "server/fetch/FetchThreads.h"

#include "server/fetch/DirectFetcher.h"
#include "server/fetch/PageLoader.h"

#include <algorithm>
#include <chrono>
#include <thread>

void StartFetchThreads(ThreadRegistry& threads, FetchQueues& queues,
                       const std::function<void()>& startNavigatingLoader, int pauseMs,
                       int pageLoaders, int directFetchers) {
    for (int i = 0; i < pageLoaders; ++i)
        StartPageLoaderThread(threads, queues);
    // The pause ends early when the program stops: nothing more is started then.
    const auto pauseEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(pauseMs);
    // Each sleep is the smaller of the time left and 50 ms, so a 1000 ms pause takes about twenty
    // steps and a stop is noticed within 50 ms.
    while (!threads.StopRequested() && std::chrono::steady_clock::now() < pauseEnd)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            pauseEnd - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)));
    if (threads.StopRequested())
        return;
    if (startNavigatingLoader)
        startNavigatingLoader();
    for (int i = 0; i < directFetchers; ++i)
        StartDirectFetchThread(threads, queues);
}
