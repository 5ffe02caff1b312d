#include "server/engine/ServerRuntime.h"

#include "server/engine/LoginReply.h"
#include "server/engine/PictureDownloads.h"
#include "server/engine/StartupRefresh.h"
#include "server/fetch/FetchThreads.h"

#include <cstdio>
#include <cstdlib>

namespace {
const QString kStarterThreadName = QStringLiteral("StartFetchThreads");
} // namespace

ServerRuntime::ServerRuntime() {
    // Queue waiters look at the stop flag only now and then; wake them at once, and keep
    // the ones that have not reached their wait yet from sleeping through it.
    threads_.AddStopListener([this] { queues_.Stop(); });
}

ServerRuntime::~ServerRuntime() {
    if (!Stop()) {
        // A worker still runs on these objects (a database wait, a stuck download): the
        // program ends now without destroying what it uses; the system takes back its locks.
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

void ServerRuntime::Start(const ServerRuntimeOptions& options) {
    engine_.picturesOn = options.picturesOn;
    queues_.pacer.Set(options.pacing);
    queues_.SetPictureStore(
        [engine = context_](WebpageInfo& request) { PictureDownloaded(engine, request); });
    NavigatingLoaderOptions navigation = options.navigation;
    if (!navigation.loginCancelFlag)
        navigation.loginCancelFlag = &engine_.loginCancel;
    // The fetch threads' start pauses between the page loaders and the navigating loader; it
    // runs on a thread of its own, so the main thread opens the channel and announces the
    // server at once. The version check and the start-up thread follow the fetch threads as
    // they always did.
    threads_.Start([this, navigation, options] {
        threads_.Begin(kStarterThreadName);
        StartFetchThreads(
            threads_, queues_,
            [this, navigation, on = options.navigatingLoader] {
                if (on)
                    StartNavigatingLoaderThread(threads_, queues_, navigation);
            },
            options.fetchPauseMs);
        if (!threads_.StopRequested()) {
            QueueVersionCheck(context_);
            StartBeginRenovateTianya(context_, options.versionTries, options.guardIntervalMs);
        }
        threads_.End(kStarterThreadName);
    });
}

bool ServerRuntime::Stop(int timeoutMs) {
    if (!stopped_)
        stopped_ = threads_.StopAll(timeoutMs);
    return *stopped_;
}
