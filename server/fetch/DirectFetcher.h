#pragma once

#include "common/ThreadRegistry.h"
#include "server/fetch/FetchQueues.h"
#include "server/fetch/HttpFetcher.h"
#include "server/fetch/WebpageInfo.h"

// The longest a direct fetch thread waits for work before it looks at the stop flag again.
inline constexpr int kDirectFetchIdleMs = 1000;

// Downloads one request with up to two attempts (within the queues' limits) and hands the
// result to its OnDownloaded. A failed picture still reaches its handler, with no body, so
// the attempt is recorded; once the registry is stopping a failure is dropped unreported.
void ProcessDirectRequest(FetchQueues& queues, const ThreadRegistry& threads, WebpageInfo& request);

// The body of a direct fetch thread: takes requests until the stop flag is set, waiting at
// most `idleMs` at a time on an empty queue (tests lengthen it, so that only a push or the
// stop can be what ended a wait).
void RunDirectFetchThread(ThreadRegistry& threads, FetchQueues& queues,
                          int idleMs = kDirectFetchIdleMs);
bool StartDirectFetchThread(ThreadRegistry& threads, FetchQueues& queues,
                            int idleMs = kDirectFetchIdleMs);
