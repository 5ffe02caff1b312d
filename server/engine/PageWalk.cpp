/*
 * Walks a followed thread's pages as a chain of download requests that pass a modified task along.
 * Each handler reads its page, stores the posts and pictures, tells the reader, and picks from the
 * task's type which pages to queue next. engine.state.walks counts each thread's requests in
 * flight. QueueWalk begins one for each request and every way out of it ends one, and FillGaps
 * runs once the last request has ended. Refreshes start from the newest stored page at start-up,
 * on the guard thread's timer, or when the reader asks. A new follow starts from its thread
 * address.
 */
#include "server/engine/PageWalk.h"

#include "server/parse/CParseHtml.h"

#include "common/Log.h"
#include "server/engine/EngineThreads.h"
#include "server/engine/PictureDownloads.h"
#include "server/engine/WalkPlanner.h"
#include "server/fetch/WebpageInfo.h"
#include "server/parse/CParseWebpage.h"
#include "store/ThreadDatabase.h"

namespace {

// The gap filler of a thread runs once none of its walk requests is left in flight.
void endWalkRequest(const EngineContext& engine, const QString& db) {
    // End hands back a task only when the gap filler is due. FillGaps needs nothing but the
    // request's task, so an otherwise empty request carries it.
    if (const auto task = engine.state.walks.End(db)) {
        WebpageInfo request;
        request.task = *task;
        FillGaps(engine, request);
    }
}

QList<NavLink> navLinks(const QList<PageLink>& links) {
    QList<NavLink> result;
    result.reserve(links.size());
    for (const PageLink& link : links)
        result.append({link.pageNo, link.address});
    return result;
}

// Queues a batch: the chain step keeps the task, the leaves become type 9. True when
// anything was queued.
bool queueBatch(const EngineContext& engine, const std::vector<PlannedStep>& steps,
                const PageTask& task) {
    for (const PlannedStep& step : steps) {
        PageTask next = task;
        // Only the step marked chain keeps the walk's type and walks on from its page. The other
        // steps become TaskBatchPage, which WalkParsedPage stores without queuing more or asking
        // for a gap fill.
        if (!step.chain)
            next.type = TaskBatchPage;
        QueueWalk(engine, step.link.address, next);
    }
    return !steps.empty();
}

// A forum page: its parser reads the document when the walk asks.
class ForumWalkedPage : public WalkedPage {
public:
    // Holds references to the request and its page info, so it is built only as a temporary for
    // one StoreWalkedPage or WalkParsedPage call. Each method builds a fresh parser and reads the
    // document again.
    ForumWalkedPage(const WebpageInfo& request, const ParsedPageInfo& info)
        : request_(request), info_(info) {}
    bool Posts(int pageNo, QList<PostRecord>* posts,
               QList<PictureRecord>* pictures) const override {
        auto parser = CreateParser(info_.layout, request_.Document, request_.address, info_);
        return parser && parser->ParsePosts(pageNo, posts, pictures);
    }
    bool NextLinks(QList<NavLink>* links) const override {
        auto parser = CreateParser(info_.layout, request_.Document, request_.address, info_);
        QList<PageLink> pageLinks;
        if (!parser || !parser->GetNextPageLinks(&pageLinks))
            return false;
        *links = navLinks(pageLinks);
        return true;
    }
    bool PrevLinks(QList<NavLink>* links) const override {
        auto parser = CreateParser(info_.layout, request_.Document, request_.address, info_);
        QList<PageLink> pageLinks;
        if (!parser || !parser->GetPrevPageLinks(&pageLinks))
            return false;
        *links = navLinks(pageLinks);
        return true;
    }

private:
    const WebpageInfo& request_;
    const ParsedPageInfo& info_;
};

bool forwardBatch(const EngineContext& engine, const PageTask& task, const WalkedPage& page,
                  int target) {
    QList<NavLink> links;
    if (!page.NextLinks(&links))
        return false;
    // False when the page's next links cannot be read, or when the planner returns no step toward
    // target.
    return queueBatch(engine, ForwardBatch(links, target), task);
}

bool backwardBatch(const EngineContext& engine, const PageTask& task, const WalkedPage& page,
                   int target) {
    QList<NavLink> links;
    if (!page.PrevLinks(&links))
        return false;
    return queueBatch(engine, BackwardBatch(links, target), task);
}

// The address a refresh of this follow starts from: its newest stored page, else its own.
bool newestAddress(const FollowRecord& row, QString* address) {
    QString url;
    // A follow with no stored page yet has an empty last URL and is refreshed from its own
    // address. A failed read gives false.
    if (!GetLastPageUrl(row.dbFileName, url))
        return false;
    *address = url.isEmpty() ? row.webpageUrl : url;
    return true;
}

PageTask taskFor(const FollowRecord& row, int type) {
    PageTask task;
    task.followNumber = row.focusPageNo;
    task.type = type;
    task.databaseFile = row.dbFileName;
    return task;
}

// A walk down to the newest pages that the previous run did not finish (it was killed, or
// the machine went down) is taken up again from the newest stored page; the gap filler
// leaves such holes to the reader, so without this a thread could stay without some of its
// newest pages. Once per start, so a page that never loads costs at most one walk per start.
void resumeNewestPages(const EngineContext& engine, const FollowRecord& row,
                       const QString& newestPageAddress) {
    QList<int> stored;
    if (!ListStoredPages(row.dbFileName, stored))
        return;
    // Zero means nothing is left to resume. Otherwise a newest-pages walk goes back from the
    // newest stored page toward that page number.
    const int target = NewestPagesResumeTarget(stored);
    if (target == 0)
        return;
    PageTask task = taskFor(row, TaskNewestPages);
    task.SetPayloadNumber(0, target);
    QueueWalk(engine, newestPageAddress, task);
}

} // namespace

bool LoadFollowedThreads(const EngineContext& engine) {
    return engine.state.follows.Load();
}

void RefreshAllOnStart(const EngineContext& engine) {
    // Rows() is a copy, so the list lock is not held while queueing. Each follow gets a refresh
    // from its newest stored page, and when needed a resumed newest-pages walk from the same
    // address.
    for (const FollowRecord& row : engine.state.follows.Rows()) {
        QString address;
        if (!newestAddress(row, &address)) {
            LogFormat(LogError, "Focus %d get last url error!", row.focusPageNo);
            continue;
        }
        QueueWalk(engine, address, taskFor(row, TaskStartupRefresh));
        resumeNewestPages(engine, row, address);
    }
}

void QueueGuardPass(const EngineContext& engine) {
    // Queueing runs inside ForEach with the list lock held. Follows whose newest address cannot be
    // read are skipped without a log line.
    engine.state.follows.ForEach([&engine](const FollowRecord& row) {
        QString address;
        if (newestAddress(row, &address))
            QueueWalk(engine, address, taskFor(row, TaskGuardRefresh), true);
    });
}

bool StartRenovateGuardThread(const EngineContext& engine, int intervalMs) {
    return engine.threads.Start([engine, intervalMs] {
        ThreadRegistry& threads = engine.threads;
        threads.Begin(QStringLiteral("RenovateGuardThread"));
        for (;;) {
            // The first pass comes only after the first wait, and a stop request is checked after
            // every wait, before the pass runs.
            threads.GuardWake().WaitFor(intervalMs);
            if (threads.StopRequested())
                break;
            QueueGuardPass(engine);
        }
        threads.End(QStringLiteral("RenovateGuardThread"));
    });
}

void RefreshOne(const EngineContext& engine, int focusPageNo) {
    const auto row = engine.state.follows.Find(focusPageNo);
    if (!row)
        return;
    QString url;
    // Unlike the start-up refresh, a follow with no stored page is not refreshed from its own
    // address: its empty URL is logged as an error.
    if (!GetLastPageUrl(row->dbFileName, url) || url.isEmpty()) {
        LogFormat(LogError, "Focus %d get last url error!", focusPageNo);
        return;
    }
    QueueWalk(engine, url, taskFor(*row, TaskReaderRefresh), true);
}

void StartNewFollow(const EngineContext& engine, const WebpageInfo& request) {
    // The list is reloaded so that the row just added by CompleteFollow is found. The first row
    // whose address matches the request's, ignoring case, starts the walk. It uses the request's
    // task with its label, the type changed to TaskFollowFirstPage, and the row's follow number
    // and database.
    LoadFollowedThreads(engine);
    for (const FollowRecord& row : engine.state.follows.Rows()) {
        if (row.webpageUrl.compare(request.address, Qt::CaseInsensitive) != 0)
            continue;
        PageTask task = request.task;
        task.type = TaskFollowFirstPage;
        task.followNumber = row.focusPageNo;
        task.databaseFile = row.dbFileName;
        QueueWalk(engine, row.webpageUrl, task, true);
        return;
    }
}

bool StorePage(const EngineContext& engine, const WebpageInfo& request,
               const ParsedPageInfo& info) {
    return StoreWalkedPage(engine, request.task, request.address, info,
                           ForumWalkedPage(request, info));
}

bool StoreWalkedPage(const EngineContext& engine, const PageTask& task, const QString& address,
                     const ParsedPageInfo& info, const WalkedPage& page) {
    QList<PostRecord> posts;
    QList<PictureRecord> pictures;
    if (!page.Posts(info.currentPage, &posts, &pictures))
        return false;
    const QString& db = task.databaseFile;
    QList<ThreadPost> rows;
    rows.reserve(posts.size());
    for (const PostRecord& post : posts)
        rows.append({info.currentPage, post.author, post.time, post.content});
    QList<ThreadPicture> shown;
    // With pictures turned off, the page is saved with no picture records.
    if (engine.state.picturesOn.load()) {
        shown.reserve(pictures.size());
        for (const PictureRecord& p : pictures)
            shown.append({p.pageNo, p.author, p.time, p.index, p.address});
    }
    QStringList fresh;
    if (!SavePage(db, rows, shown, info.currentPage, address, &fresh))
        return false;
    // The search index follows every stored page; a miss is caught up by the reader.
    engine.indexer.PageStored(task.followNumber, db, info.currentPage);
    for (const QString& picture : fresh)
        QueueThreadPicture(engine.queues, picture, task.followNumber, db);
    return true;
}

void QueueWalk(const EngineContext& engine, const QString& address, const PageTask& task,
               bool atFront) {
    // Every way out of the request ends it: the other engine's callback, the download handler's
    // Ending (on return or on a throw), or the lost-request callback when no document comes. An
    // end left out would keep the thread's gap filler from running.
    engine.state.walks.Begin(task.databaseFile);
    if (EngineThreadOf(address)) {
        QueueEngineWalk(engine, address, task, atFront,
                        [engine](const QString& db) { endWalkRequest(engine, db); });
        return;
    }
    engine.queues.QueueDownload(
        address, task,
        [engine](WebpageInfo& request, bool& busy, bool timedOut) {
            // Ended even when the walk throws, or the thread's gap filler would wait for ever.
            struct Ending {
                const EngineContext& engine;
                QString db;
                ~Ending() { endWalkRequest(engine, db); }
            } ending{engine, request.task.databaseFile};
            WalkPage(engine, request, busy, timedOut);
        },
        atFront,
        [engine](const WebpageInfo& request) {
            endWalkRequest(engine, request.task.databaseFile);
        });
}

bool FillGaps(const EngineContext& engine, const WebpageInfo& request) {
    const QString& db = request.task.databaseFile;
    QList<int> stored;
    if (!ListStoredPages(db, stored))
        return false;
    // PlanGapFill chooses from the stored page numbers what to walk next. The walk starts from the
    // thread's own address when useThreadAddress is set, and otherwise from the stored address of
    // fromPage. fill.type and fill.target become the new task's type and payload 0.
    const GapFill fill = PlanGapFill(stored);
    if (fill.kind == GapFill::Nothing)
        return false;
    QString address;
    if (fill.useThreadAddress) {
        const auto row = engine.state.follows.Find(request.task.followNumber);
        if (!row)
            return false;
        address = row->webpageUrl;
    } else if (!GetPageUrl(db, fill.fromPage, address)) {
        return false;
    }
    PageTask task = request.task;
    task.type = fill.type;
    task.SetPayloadNumber(0, fill.target);
    QueueWalk(engine, address, task);
    return true;
}

void WalkPage(const EngineContext& engine, WebpageInfo& request, bool&, bool) {
    ParsedPageInfo info;
    QString address = request.address;
    // ReadPageInfo may rewrite the address. The request keeps the rewritten one, and that is the
    // address stored with the page.
    if (!ReadPageInfo(request.Document, &address, &info)) {
        // The chain ends here either way; a forum error page (a thread deleted or moved, a
        // server fault) is worth a line, so a follow that stopped growing can be explained.
        if (CParseHtml(request.Document, request.address).ClassifyErrorPage() != 0) {
            LogFormat(LogError, "FocusIndex=%d failed get webpage! \n", request.task.followNumber);
            Log(QStringLiteral("RetryGetWebpage = ") + request.address, LogError);
        }
        return;
    }
    request.address = address;
    WalkParsedPage(engine, request.task, request.address, info, ForumWalkedPage(request, info));
}

void WalkParsedPage(const EngineContext& engine, PageTask& task, const QString& address,
                    const ParsedPageInfo& info, const WalkedPage& page) {
    Log(info.title + QString::asprintf("   %d", info.currentPage));

    const int current = info.currentPage;
    const int last = info.pageCount;
    // With K as kNewestPagesOfNewFollow, a new follow of more than K pages is not stored from page
    // 1. The walk jumps to the last page and goes back to page last - K, and the gap filler stores
    // the rest later. With at most K pages, page 1 is stored here and the walk goes forward to the
    // last page.
    if (task.type == TaskFollowFirstPage) {
        if (last <= kNewestPagesOfNewFollow) {
            task.type = TaskWalkToPage;
            task.SetPayloadNumber(0, last);
        } else {
            // The newest pages come first; page 1 is stored later by the gap filler.
            task.type = TaskNewestPages;
            task.SetPayloadNumber(0, last - kNewestPagesOfNewFollow);
            QueueWalk(engine, info.lastPageAddress, task);
            return;
        }
    }

    if (!StoreWalkedPage(engine, task, address, info, page)) {
        // Nothing was stored, so the reader is not told and the chain ends; the next
        // refresh starts again from the newest stored page.
        Log(QStringLiteral("Store webpage failed: ") + address, LogError);
        return;
    }
    engine.reader.PageStored(task.followNumber, current);

    bool queuedMore = false;
    switch (task.type) {
    case TaskStartupRefresh:
        if (info.nextPageAddress.isEmpty())
            break;
        // The unsigned casts send a page count below the current page to the jump branch. When
        // last - current is at most kStartupJumpDistance, the walk goes forward from the next
        // page. Otherwise the last page is loaded directly, and the task keeps the current page
        // and its next page's address for the jump case.
        if (static_cast<unsigned>(last - current) <= static_cast<unsigned>(kStartupJumpDistance)) {
            task.type = TaskWalkToPage;
            task.SetPayloadNumber(0, last);
            QueueWalk(engine, info.nextPageAddress, task);
        } else {
            task.type = TaskJumpToLast;
            task.SetLabel(current, info.nextPageAddress);
            QueueWalk(engine, info.lastPageAddress, task);
        }
        queuedMore = true;
        break;
    case TaskJumpToLast: {
        const int from = task.PayloadNumber(0);
        // Example: the jump started after page 40 and landed on page 75. The 35-page gap is walked
        // from page 41 up to 74, because page 75 is already stored. With a gap of 100 or more,
        // only the newest pages are walked, back from page 74 to current -
        // kNewestPagesOfNewFollow. A gap under 2 leaves nothing to walk.
        if (from < current && current - from >= 2 && current - from <= 99) {
            const QString nextOfFrom = task.Label();
            task.type = TaskWalkToPage;
            task.SetPayloadNumber(0, current - 1);
            QueueWalk(engine, nextOfFrom, task);
            queuedMore = true;
        } else if (from < current && current - from >= 100) {
            task.type = TaskNewestPages;
            task.SetPayloadNumber(0, current - kNewestPagesOfNewFollow);
            QueueWalk(engine, info.prevPageAddress, task);
            queuedMore = true;
        }
        break;
    }
    case TaskWalkToPage: {
        const int target = task.PayloadNumber(0);
        if (static_cast<unsigned>(current) < static_cast<unsigned>(target))
            queuedMore = forwardBatch(engine, task, page, target);
        break;
    }
    case TaskNewestPages: {
        const int target = task.PayloadNumber(0);
        if (target < current) {
            queuedMore = backwardBatch(engine, task, page, target);
        } else {
            // Reaching the target reports completion only when the newest stored page is exactly
            // kNewestPagesOfNewFollow above it. Example: for a 300-page follow aimed at 300 - K,
            // arriving there with page 300 newest gives 300 - (300 - K) = K.
            QList<int> stored;
            if (ListStoredPages(task.databaseFile, stored) && !stored.isEmpty() &&
                stored.last() - current == kNewestPagesOfNewFollow)
                engine.reader.NewestPagesStored(task.followNumber);
        }
        break;
    }
    case TaskGuardRefresh:
    case TaskReaderRefresh:
        // Only one newer page is followed. With page 10 newest and a count of 11, the walk goes to
        // page 11, whose count of 11 ends it. A count of 12 or more queues nothing here, and a
        // reader refresh is then reported finished.
        if (last == current + 1) {
            QueueWalk(engine, info.nextPageAddress, task);
            queuedMore = true;
        } else if (task.type == TaskReaderRefresh) {
            engine.reader.RefreshFinished(task.followNumber);
        }
        break;
    case TaskEarlierPages: {
        const int first = task.PayloadNumber(0);
        const int wantedLast = task.PayloadNumber(1);
        // The chain step keeps TaskEarlierPages and comes back here. The reader is told only by
        // the step that queued nothing more, with the first page asked for and the page reached.
        // TaskLaterPages below works the same way, forward.
        if (wantedLast < current)
            queuedMore = backwardBatch(engine, task, page, wantedLast);
        if (!queuedMore)
            engine.reader.EarlierPagesStored(task.followNumber, first, current);
        break;
    }
    case TaskLaterPages: {
        const int first = task.PayloadNumber(0);
        const int wantedLast = task.PayloadNumber(1);
        if (current < wantedLast)
            queuedMore = forwardBatch(engine, task, page, wantedLast);
        if (!queuedMore)
            engine.reader.LaterPagesStored(task.followNumber, first, current);
        break;
    }
    default:
        break;
    }

    const int type = task.type;
    // A chain that queued nothing further asks for a gap fill, unless it is a guard or reader
    // refresh, a user page or a batch leaf. FillGaps gets that request through endWalkRequest once
    // the thread has no walk request in flight.
    if (!queuedMore && type != TaskGuardRefresh && type != TaskUserPage && type != TaskBatchPage &&
        type != TaskReaderRefresh)
        engine.state.walks.WantGapFill(task);
}
