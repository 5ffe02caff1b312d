#pragma once

#include "server/engine/EngineContext.h"
#include "server/engine/WalkPlanner.h"
#include "server/fetch/PageTask.h"
#include "server/parse/ParsedPageInfo.h"
#include "server/parse/PictureRecord.h"
#include "server/parse/PostRecord.h"

struct WebpageInfo;

// What the walk needs of a page beyond its header, read when it is needed: the forum's pages
// from their document, other engines' pages from what their parser gave.
class WalkedPage {
public:
    virtual ~WalkedPage() = default;
    virtual bool Posts(int pageNo, QList<PostRecord>* posts,
                       QList<PictureRecord>* pictures) const = 0;
    // Links to the pages after (before) this one that the page offers.
    virtual bool NextLinks(QList<NavLink>* links) const = 0;
    virtual bool PrevLinks(QList<NavLink>* links) const = 0;
};

// The walk of one parsed page of a followed thread: stores it, tells the reader, and queues the
// next pages by the task's type. `address` is the page's own address, as it is stored.
void WalkParsedPage(const EngineContext& engine, PageTask& task, const QString& address,
                    const ParsedPageInfo& info, const WalkedPage& page);
// Stores a parsed page with its posts and, when the picture module is on, its pictures, and
// queues the new pictures.
bool StoreWalkedPage(const EngineContext& engine, const PageTask& task, const QString& address,
                     const ParsedPageInfo& info, const WalkedPage& page);

// Every page of a followed thread reaches WalkPage: it stores the page, tells the reader,
// and queues the next pages by the request's task type.
void WalkPage(const EngineContext& engine, WebpageInfo& request, bool& busy, bool timedOut);

// Stores a parsed page with its posts and, when the picture module is on, its pictures, and
// queues the new pictures.
bool StorePage(const EngineContext& engine, const WebpageInfo& request, const ParsedPageInfo& info);

// Reads the catalogue into the server's follow list.
bool LoadFollowedThreads(const EngineContext& engine);
// Queues the newest stored page of every follow (type 1).
void RefreshAllOnStart(const EngineContext& engine);
// The reader's CDTRefresh: the newest stored page of one follow, at the front (type 13).
void RefreshOne(const EngineContext& engine, int focusPageNo);
// After a follow was stored: reloads the list and starts its walk from the first page.
void StartNewFollow(const EngineContext& engine, const WebpageInfo& request);
// The refresh guard thread: every five minutes (or when woken) refreshes every follow.
// Started on the engine's registry, which wakes it at a stop.
bool StartRenovateGuardThread(const EngineContext& engine, int intervalMs = 300000);
// One guard pass: the newest stored page of every follow at the front (type 5).
void QueueGuardPass(const EngineContext& engine);

// Runs the gap filler for the request's thread; true when it queued a walk.
bool FillGaps(const EngineContext& engine, const WebpageInfo& request);

// Queues a page of a followed thread for WalkPage, counted as in flight for its thread until
// it has been walked or lost.
void QueueWalk(const EngineContext& engine, const QString& address, const PageTask& task,
               bool atFront = false);
