#pragma once

#include "common/CommandChannel.h"
#include "common/CrashHandler.h"
#include "common/ThreadRegistry.h"
#include "search/SearchIndexer.h"
#include "server/engine/CommandDispatcher.h"
#include "server/engine/EngineContext.h"
#include "server/engine/EngineRequests.h"
#include "server/engine/EngineState.h"
#include "server/engine/ReaderLink.h"
#include "server/fetch/FetchQueues.h"
#include "server/fetch/web/NavigatingLoader.h"

#include <optional>

// How the server's workers are started; tests shorten the waits.
struct ServerRuntimeOptions {
    bool picturesOn = true;  // the picture module switch read from the settings
    int fetchPauseMs = 1000; // between the page loaders and the navigating loader
    int versionTries = 30;   // seconds the start-up thread waits for the version check
    int guardIntervalMs = 300000;
    bool navigatingLoader = true; // needs the application object and its GUI thread
    NavigatingLoaderOptions navigation;
    PacingSettings pacing; // the hosts of other engines' threads
};

// The server's owner of everything it runs on. Created in main before anything starts and
// destroyed before any static. The members below are built in the order they are declared
// and destroyed in the reverse: the workers' registry stops and joins every thread before
// anything those threads use goes, and no thread is left waiting on an object that is gone.
// Nothing here is reachable except through this object: it hands its parts to those that
// use them (the workers and workflows get an EngineContext).
class ServerRuntime {
public:
    ServerRuntime();
    // Stops and joins whatever still runs; when a worker outlasts the bound, ends the process
    // at once instead of destroying what it uses.
    ~ServerRuntime();
    ServerRuntime(const ServerRuntime&) = delete;
    ServerRuntime& operator=(const ServerRuntime&) = delete;

    ThreadRegistry& Threads() { return threads_; }
    CommandChannel& Channel() { return channel_; }
    ReaderLink& Reader() { return reader_; }
    FetchQueues& Queues() { return queues_; }
    EngineState& Engine() { return engine_; }
    const EngineContext& Context() const { return context_; }
    EngineRequests& Requests() { return requests_; }
    const CommandDispatcher& Dispatcher() const { return dispatcher_; }

    // Starts, on a thread of its own and in this order, the fetch threads, the version check
    // and the start-up thread (which starts the refresh guard); returns at once.
    void Start(const ServerRuntimeOptions& options);

    // Sets the stop flag, wakes every waiter and waits up to `timeoutMs` for the workers.
    // True when all ended and were joined; false leaves threads running that still use this
    // object, so the program then ends without destroying it. Only the first call waits.
    bool Stop(int timeoutMs = 15000);

private:
    // First, so a crash anywhere after it is reported.
    CrashHandlerWatch crashWatch_;
    // The records to the reader and the sender thread that delivers them.
    CommandChannel channel_;
    // Builds every record the server sends, into the channel.
    ReaderLink reader_{channel_};
    // The network work waiting for the fetch threads, their limits and picture slots.
    FetchQueues queues_;
    // The workflows' shared state: follows, walks, version check, login cancel, verification
    // picture, follow lock, picture switch.
    EngineState engine_;
    // Indexes stored pages for the search on its own thread.
    SearchIndexer searchIndexer_;
    // Every worker thread. After the parts above, so it goes before them: its destructor
    // (or Stop) ends and joins the threads that use them.
    ThreadRegistry threads_;
    // How the workflows reach the parts above; copied into every worker and request.
    const EngineContext context_{threads_, queues_, engine_, reader_, searchIndexer_};
    // The reader's requests: decoded by the dispatcher on the main window's thread, served
    // by the workflows.
    EngineRequests requests_{context_};
    const CommandDispatcher dispatcher_{requests_};
    std::optional<bool> stopped_;
};
