#include "server/engine/FollowWorkflow.h"

#include "common/Log.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "server/engine/EngineThreads.h"
#include "server/engine/PageWalk.h"
#include "server/fetch/WebpageInfo.h"
#include "server/parse/CParseWebpage.h"
#include "store/Catalogue.h"
#include "store/ThreadDatabase.h"

#include <QUrl>
#include <mutex>

namespace {

bool onForumHost(const QString& address) {
    const QUrl url(address);
    const QString host =
        url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
    const ForumHosts& hosts = Hosts();
    for (const QString& forum : {hosts.forumWww, hosts.forumBare, hosts.forumBbs, hosts.forumCity})
        if (host.compare(forum, Qt::CaseInsensitive) == 0)
            return true;
    return ClassifyForumAddress(address) != 0;
}

// A page that is not the first but names itself (or nothing) as the first page would be
// fetched for ever.
bool firstPageIsItself(const ParsedPageInfo& info, const QString& loaded, const QString& address) {
    return info.firstPageAddress.isEmpty() || info.firstPageAddress == loaded ||
           info.firstPageAddress == address;
}

void runFollow(const EngineContext& engine, WebpageInfo& request, const ParsedPageInfo& info,
               const QString& loaded) {
    if (info.currentPage != 1) {
        if (firstPageIsItself(info, loaded, request.address)) {
            AnswerFollow(engine, request, kFollowParseFailed, 0);
            return;
        }
        engine.queues.QueueDownload(info.firstPageAddress, request.task,
                                    BindHandler(engine, FollowPageDone), false);
        return;
    }

    CompleteFollow(engine, request, info.title, info.pageCount, [&]() -> std::optional<QString> {
        auto parser = CreateParser(info.layout, request.Document, request.address, info);
        QString author;
        QString time;
        if (!parser || !parser->GetFirstAuthor(&author, &time))
            return std::nullopt;
        return author;
    });
}

} // namespace

void CompleteFollow(const EngineContext& engine, WebpageInfo& request, const QString& title,
                    int pageCount, const std::function<std::optional<QString>()>& starter) {
    // Two follows of one thread handled at the same time on two loaders must not both pass
    // the "already followed" check: the check and the insert run under this lock.
    std::unique_lock lock(engine.state.followLock);
    if (IsThreadFollowed(request.address)) {
        lock.unlock();
        AnswerFollow(engine, request, kFollowAlreadyFollowed, 0);
        return;
    }
    const std::optional<QString> author = starter();
    if (!author) {
        lock.unlock();
        AnswerFollow(engine, request, kFollowParseFailed, 0);
        return;
    }
    QString dbFile;
    if (!CreateThreadDatabase(dbFile)) {
        // A file without all its tables would only be left behind.
        RemoveThreadDatabase(dbFile);
        lock.unlock();
        AnswerFollow(engine, request, kFollowCreateDbFailed, 0);
        return;
    }
    if (!AddFollowedThread(request.address, title, *author, dbFile, pageCount)) {
        RemoveThreadDatabase(dbFile);
        lock.unlock();
        AnswerFollow(engine, request, kFollowSaveFailed, 0);
        return;
    }
    lock.unlock();
    AnswerFollow(engine, request, kFollowSucceeded, 1);
    StartNewFollow(engine, request);
}

void StartFollow(const EngineContext& engine, const QString& address, const QString& label) {
    // The forum's own layouts first, then the other engines' address forms.
    if (const auto thread = EngineThreadOf(address)) {
        StartEngineFollow(engine, *thread, address, label);
        return;
    }
    PageTask task;
    task.type = TaskFollowFirstPage;
    task.SetLabel(0, label);
    if (ClassifyForumAddress(address) == 2)
        engine.queues.QueueBrowse(address, task, BindHandler(engine, FollowPageDone), true);
    else if (onForumHost(address))
        engine.queues.QueueDownload(address, task, BindHandler(engine, FollowPageDone), true);
    else
        // Nothing at all from an address elsewhere (no page, an error status) is answered
        // too, with the forms that are understood.
        engine.queues.QueueDownload(address, task, BindHandler(engine, FollowPageDone), true,
                                    [engine](const WebpageInfo& lost) {
                                        AnswerFollow(engine, lost,
                                                     UnrecognisedThreadAddressMessage(), 0);
                                    });
}

void FollowPageDone(const EngineContext& engine, WebpageInfo& request, bool& busy, bool timedOut) {
    if (timedOut) {
        AnswerFollow(engine, request, kFollowTimedOut, 0);
        return;
    }
    ParsedPageInfo info;
    QString address = request.address;
    if (!ReadPageInfo(request.Document, &address, &info)) {
        // A page elsewhere than on the forum that is none of its threads: the user is told
        // which addresses are understood.
        AnswerFollow(engine, request,
                     onForumHost(request.address) ? kFollowParseFailed
                                                  : UnrecognisedThreadAddressMessage(),
                     0);
        return;
    }
    const QString loaded = request.address;
    request.address = address;
    if (info.layout != 2) {
        runFollow(engine, request, info, loaded);
        return;
    }
    // The oldest layout: the browser shows the page it was sent to next.
    if (info.currentPage == 1) {
        busy = true;
        return;
    }
    if (firstPageIsItself(info, loaded, address)) {
        AnswerFollow(engine, request, kFollowParseFailed, 0);
        return;
    }
    engine.queues.QueueBrowse(info.firstPageAddress, request.task,
                              BindHandler(engine, FollowPageDone), false);
}

void AnswerFollow(const EngineContext& engine, const WebpageInfo& request, const QString& message,
                  int result) {
    engine.reader.FollowAnswered(result != 0, FindFollowNumber(request.address),
                                 request.task.Label() + message);
}
