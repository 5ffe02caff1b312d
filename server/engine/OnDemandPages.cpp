/*
 * Serves the reader's one-off requests for a followed thread: a chosen page, the pages around the
 * screen, the thread's missing pictures, and which pictures load first. Each request looks its
 * follow up in engine.state.follows and does nothing for an unknown number. Chosen pages, logins
 * and replies come back to BrowserPageDone, which answers time-outs, drops forum error pages and
 * dispatches on the task type. A chosen page is reached by repeated jumps made through the page's
 * parser, with each document returning here until the page is stored or a jump gains nothing.
 */
#include "server/engine/OnDemandPages.h"

#include "common/Log.h"
#include "common/Utilities.h"
#include "server/engine/EngineThreads.h"
#include "server/engine/LivePageControl.h"
#include "server/engine/LoginReply.h"
#include "server/engine/PageWalk.h"
#include "server/engine/PictureDownloads.h"
#include "server/fetch/WebpageInfo.h"
#include "server/parse/CParseWebpage.h"
#include "store/ThreadDatabase.h"

namespace {

// Payloads 0 and 1 carry the first and second page numbers. Payload 2 starts at zero, and for a
// chosen page it holds the page reached by the previous jump.
PageTask rangeTask(const FollowRecord& row, int type, int first, int second) {
    PageTask task;
    task.followNumber = row.focusPageNo;
    task.type = type;
    task.databaseFile = row.dbFileName;
    task.SetPayloadNumber(0, first);
    task.SetPayloadNumber(1, second);
    task.SetPayloadNumber(2, 0);
    return task;
}

void chosenPageDone(const EngineContext& engine, WebpageInfo& request, bool& busy) {
    ParsedPageInfo info;
    QString address = request.address;
    if (!ReadPageInfo(request.Document, &address, &info))
        return;
    request.address = address;
    const int wanted = request.task.PayloadNumber(0);
    if (info.currentPage < wanted) {
        // A jump that gained nothing (a page past the last one: the forum shows its last page
        // again) would be tried for ever; it ends with the failed answer instead.
        const int before = request.task.PayloadNumber(2);
        // Example: page 120 is asked of an 80-page thread. The first document is page 1, so
        // payload 2 becomes 1 and a jump is made. It lands on page 80, which is past 1, so payload
        // 2 becomes 80 and another jump is made. The forum shows page 80 again, 80 is not past 80,
        // and the reader gets ChosenPageFailed.
        if (before > 0 && info.currentPage <= before) {
            LogFormat(LogWarn, "User set page not reached, stopped at %d", info.currentPage);
            engine.reader.ChosenPageFailed(request.task.followNumber);
            return;
        }
        request.task.SetPayloadNumber(2, info.currentPage);
        auto parser = CreateParser(info.layout, request.Document, request.address, info);
        if (!parser)
            return;
        LivePageControl control(request.Live);
        QString target;
        // GotoPage is given a control only for a live page. It either makes that page navigate and
        // leaves target empty, or returns an address to download. A false result ends the request
        // without an answer.
        if (!parser->GotoPage(request.Live ? &control : nullptr, wanted, &target))
            return;
        if (target.isEmpty()) {
            // The live page was made to navigate; its next document comes back here.
            busy = true;
            return;
        }
        // A page that cannot be had (past the last page, the forum answers 404) gets the
        // failed answer, so the reader does not wait for it.
        engine.queues.QueueDownload(target, request.task, BindHandler(engine, BrowserPageDone),
                                    true, [engine](const WebpageInfo& lost) {
                                        engine.reader.ChosenPageFailed(lost.task.followNumber);
                                    });
        return;
    }
    // Reaching or passing the wanted page stores the page. ChosenPageStored is sent only when the
    // page is exactly the one wanted.
    if (!StorePage(engine, request, info))
        return;
    engine.reader.PageStored(request.task.followNumber, info.currentPage);
    if (info.currentPage == wanted)
        engine.reader.ChosenPageStored(request.task.followNumber, wanted);
}

} // namespace

void FetchChosenPage(const EngineContext& engine, int focusPageNo, int wantedPage,
                     int wantedAgain) {
    const auto row = engine.state.follows.Find(focusPageNo);
    if (!row)
        return;
    LogFormat(LogNormal, "User set get webpage  %d  %d \n", wantedPage, wantedAgain);
    // Other engines' pages are addressed by number; no page needs a browser to reach.
    if (EngineThreadOf(row->webpageUrl)) {
        FetchEngineChosenPage(engine, row->webpageUrl,
                              rangeTask(*row, TaskUserPage, wantedPage, 0));
        return;
    }
    engine.queues.QueueBrowse(row->webpageUrl, rangeTask(*row, TaskUserPage, wantedPage, 0),
                              BindHandler(engine, BrowserPageDone), true);
}

void FetchNeededPages(const EngineContext& engine, int type, int focusPageNo, int firstPage,
                      int lastPage) {
    const auto row = engine.state.follows.Find(focusPageNo);
    if (!row)
        return;
    QString address;
    // The walk starts from the stored address of firstPage, and a page with no stored address
    // queues nothing. WalkParsedPage reads payloads 0 and 1 back as the first and last pages
    // wanted.
    if (!GetPageUrl(row->dbFileName, firstPage, address))
        return;
    LogFormat(LogNormal, "Read need get webpage  %d  %d \n", firstPage, lastPage);
    QueueWalk(engine, address, rangeTask(*row, type, firstPage, lastPage), true);
}

void FetchThreadPictures(const EngineContext& engine, int focusPageNo) {
    const auto row = engine.state.follows.Find(focusPageNo);
    if (!row)
        return;
    QStringList addresses;
    // Each picture address the thread database lists for pages 1 to LatestSentinelPage becomes its
    // own download, tagged with the follow number and the database.
    if (!ListMissingImages(row->dbFileName, 1, LatestSentinelPage, addresses))
        return;
    for (const QString& address : addresses)
        QueueThreadPicture(engine.queues, address, row->focusPageNo, row->dbFileName);
}

void PrioritisePictures(const EngineContext& engine, int focusPageNo, int firstPage, int lastPage) {
    const auto row = engine.state.follows.Find(focusPageNo);
    if (!row)
        return;
    QStringList addresses;
    if (ListMissingImages(row->dbFileName, firstPage, lastPage, addresses) && !addresses.isEmpty())
        engine.queues.PromotePictures(addresses);
}

void BrowserPageDone(const EngineContext& engine, WebpageInfo& request, bool& busy, bool timedOut) {
    const int type = request.task.type;
    // Only a chosen page and a reply are answered on time-out. A login that times out gets no
    // answer.
    if (timedOut) {
        if (type == TaskUserPage)
            engine.reader.ChosenPageFailed(request.task.followNumber);
        else if (type == TaskReply)
            engine.reader.ReplyAnswered(request.task.followNumber, false);
        return;
    }
    // A forum error page is only logged: no handler runs and the reader is not answered.
    if (CParseHtml(request.Document, request.address).ClassifyErrorPage() != 0) {
        LogFormat(LogError, "FocusIndex=%d failed get webpage! \n", request.task.followNumber);
        Log(QStringLiteral("RetryGetWebpage = ") + request.address, LogError);
        return;
    }
    switch (type) {
    case TaskUserPage:
        chosenPageDone(engine, request, busy);
        break;
    case TaskLogin:
        LoginPageDone(engine, request, busy);
        break;
    case TaskReply:
        ReplyPageDone(engine, request, busy);
        break;
    default:
        break;
    }
}
