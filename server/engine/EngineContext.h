#pragma once

#include "common/ThreadRegistry.h"
#include "search/SearchIndexer.h"
#include "server/engine/EngineState.h"
#include "server/engine/ReaderLink.h"
#include "server/fetch/FetchQueues.h"
#include "server/fetch/WebpageInfo.h"

// The parts of the server a workflow works with, all owned by the server's runtime, which
// outlives every thread and request that holds a copy of this.
struct EngineContext {
    ThreadRegistry& threads;
    FetchQueues& queues;
    EngineState& state;
    ReaderLink& reader;
    SearchIndexer& indexer;
};

// A workflow's document handler, given the parts it works with.
using EngineDocumentHandler = void (*)(const EngineContext& engine, WebpageInfo& request,
                                       bool& busy, bool timedOut);

// The handler as a request carries it.
inline DocumentHandler BindHandler(const EngineContext& engine, EngineDocumentHandler done) {
    return [engine, done](WebpageInfo& request, bool& busy, bool timedOut) {
        done(engine, request, busy, timedOut);
    };
}
