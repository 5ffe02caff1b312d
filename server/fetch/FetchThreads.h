#pragma once

#include "common/ThreadRegistry.h"
#include "server/fetch/FetchQueues.h"

#include <functional>

inline constexpr int kPageLoaderThreads = 4;
inline constexpr int kDirectFetchThreads = 7;

// Starts the fetch machinery in its order: the page loaders, a pause of `pauseMs`, the
// navigating loader (started by the caller's function), then the direct fetch threads. Blocks
// for the pause, so the server calls it off its main thread; a stop ends the pause and
// starts nothing more.
void StartFetchThreads(ThreadRegistry& threads, FetchQueues& queues,
                       const std::function<void()>& startNavigatingLoader, int pauseMs = 1000,
                       int pageLoaders = kPageLoaderThreads,
                       int directFetchers = kDirectFetchThreads);
