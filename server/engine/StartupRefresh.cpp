/*
 * Launches a registered thread that waits for the version check and, only when work is allowed,
 * queues the front and discount page downloads at the front of the direct queue. It then refreshes
 * every follow when LoadFollowedThreads succeeds, and starts the refresh guard.
 */
#include "server/engine/StartupRefresh.h"

#include "server/engine/FrontPages.h"
#include "server/engine/PageWalk.h"
#include "server/engine/VersionCheck.h"

bool StartBeginRenovateTianya(const EngineContext& engine, int versionTries, int guardIntervalMs) {
    return engine.threads.Start([engine, versionTries, guardIntervalMs] {
        ThreadRegistry& threads = engine.threads;
        threads.Begin(QStringLiteral("BeginRenovateTianya"));
        // A mandatory update or a stop skips all start-up work, but End below still runs.
        if (WaitForVersionCheck(threads, engine.state.versionState, versionTries)) {
            PageTask front;
            front.type = TaskFrontPage;
            engine.queues.QueueDownload(FrontPageAddress(), front,
                                        BindHandler(engine, FrontPageDone), true);
            PageTask discount;
            discount.type = TaskDiscountPage;
            engine.queues.QueueDownload(DiscountPageAddress(), discount,
                                        BindHandler(engine, DiscountPageDone), true);
            if (LoadFollowedThreads(engine))
                RefreshAllOnStart(engine);
            StartRenovateGuardThread(engine, guardIntervalMs);
        }
        threads.End(QStringLiteral("BeginRenovateTianya"));
    });
}
