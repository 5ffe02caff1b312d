#include "server/engine/EngineThreads.h"

#include "common/Log.h"
#include "common/Utilities.h"
#include "server/engine/FollowWorkflow.h"
#include "server/engine/PageWalk.h"
#include "server/fetch/WebpageInfo.h"
#include "server/parse/engines/EnginePageKind.h"
#include "server/parse/engines/EngineThreadPage.h"
#include "store/Catalogue.h"
#include "store/ThreadDatabase.h"

#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <mutex>

namespace {

// Nothing came: no answer in time, or a refused connection.
const QString kEngineFollowNotDownloaded =
    QStringLiteral("未能下载该帖：网站没有答复（可能无法连接）!");
// The site kept answering 429 or 503 after every wait.
const QString kEngineSiteBusy = QStringLiteral("网站繁忙，多次等待后仍拒绝请求，未能读取该帖!");

// 429 and 503 answers waited out per request before it is given up; without a Retry-After the
// waits double from the first.
constexpr int kBusyAnswersWaited = 4;
constexpr int kBusyFirstWaitSeconds = 5;

// The pages after and before a page that its links offer, as the engines' page bars do.
constexpr int kLinkedPages = 5;

int discoursePageOf(const QString& address) {
    const int page =
        QUrlQuery(QUrl(address).query()).queryItemValue(QStringLiteral("page")).toInt();
    return page > 0 ? page : 1;
}

// The address a page is stored under and fetched again from.
QString storedPageAddress(const EngineThreadAddress& thread, int page, int postsPerPage) {
    if (thread.engine == ForumEngine::Discourse)
        return page == 1 ? thread.canonical
                         : thread.canonical + QStringLiteral("?page=") + QString::number(page);
    return ThreadPageAddress(thread, page, postsPerPage);
}

// The thread a parsed page belongs to: the one it names itself (a link to a post alone learns
// its thread this way), else the one its address named.
EngineThreadAddress threadOfPage(const EngineThreadAddress& asked, const EngineThreadPage& page) {
    if (!page.threadAddress.isEmpty())
        if (const auto named = RecogniseThreadAddress(page.threadAddress);
            named && !named->threadId.isEmpty() && named->engine == asked.engine)
            return *named;
    return asked;
}

// The page's neighbours under the addresses they are stored under.
void fillAddresses(const EngineThreadAddress& thread, EngineThreadPage* page) {
    ParsedPageInfo& info = page->info;
    const int perPage = page->postsPerPage;
    info.firstPageAddress = storedPageAddress(thread, 1, perPage);
    info.lastPageAddress = storedPageAddress(thread, info.pageCount, perPage);
    info.prevPageAddress =
        info.currentPage > 1 ? storedPageAddress(thread, info.currentPage - 1, perPage) : QString();
    info.nextPageAddress = info.currentPage < info.pageCount
                               ? storedPageAddress(thread, info.currentPage + 1, perPage)
                               : QString();
}

class EngineWalkedPage : public WalkedPage {
public:
    EngineWalkedPage(const EngineThreadAddress& thread, const EngineThreadPage& page)
        : thread_(thread), page_(page) {}
    bool Posts(int, QList<PostRecord>* posts, QList<PictureRecord>* pictures) const override {
        *posts = page_.posts;
        *pictures = page_.pictures;
        return true;
    }
    bool NextLinks(QList<NavLink>* links) const override {
        const int current = page_.info.currentPage;
        for (int p = current + 1; p <= std::min(page_.info.pageCount, current + kLinkedPages); ++p)
            links->append({p, storedPageAddress(thread_, p, page_.postsPerPage)});
        return true;
    }
    bool PrevLinks(QList<NavLink>* links) const override {
        const int current = page_.info.currentPage;
        for (int p = current - 1; p >= std::max(1, current - kLinkedPages); --p)
            links->append({p, storedPageAddress(thread_, p, page_.postsPerPage)});
        return true;
    }

private:
    const EngineThreadAddress& thread_;
    const EngineThreadPage& page_;
};

// A parsed page with its own stored address in `request.address`.
using PageDone = std::function<void(WebpageInfo& request, const EngineThreadAddress& thread,
                                    EngineThreadPage& page)>;
// `problem`: what the engine served instead of the page; empty when nothing usable arrived.
using PageFailed = std::function<void(const WebpageInfo& request, const QString& problem)>;

QString pageProblem(ForumEngine engine, const QByteArray& bytes) {
    const EnginePageVerdict verdict = ClassifyEnginePage(engine, bytes);
    return verdict.kind == EnginePageKind::Thread ? QString()
                                                  : EnginePageProblemMessage(engine, bytes);
}

// What the user is told when a site answered with an error status and no page of its own.
QString statusProblem(int status) {
    if (status == 429 || status == 503)
        return kEngineSiteBusy;
    return QStringLiteral("网站答复错误 %1，未能读取该帖!").arg(status);
}

// An error answer: the engine's own page (a login wall, a check, a notice) is reported as what
// it is; a site that asks to wait (429, 503) is asked again later, a few times at most, after
// the wait it named or a growing one.
void errorAnswer(const EngineContext& engine, ForumEngine kind, WebpageInfo& request,
                 const PageFailed& failed) {
    const EnginePageVerdict verdict = ClassifyEnginePage(kind, request.body);
    if (verdict.kind != EnginePageKind::Other && verdict.kind != EnginePageKind::Thread) {
        failed(request, EnginePageProblemMessage(kind, request.body));
        return;
    }
    const bool busy = request.status == 429 || request.status == 503;
    if (busy && request.busyAnswers < kBusyAnswersWaited) {
        const int seconds = request.retryAfterSeconds >= 0
                                ? request.retryAfterSeconds
                                : kBusyFirstWaitSeconds << request.busyAnswers;
        ++request.busyAnswers;
        Log(QStringLiteral("Engine host busy (%1), asking again in %2 s: ")
                .arg(request.status)
                .arg(seconds) +
            request.address);
        request.body.clear();
        request.bodyLength = 0;
        request.status = 0;
        request.retryAfterSeconds = -1;
        engine.queues.DeferDirect(request, seconds);
        return;
    }
    failed(request, statusProblem(request.status));
}

void queueBytes(const EngineContext& engine, ForumEngine kind, const QString& address,
                const PageTask& task, bool atFront, std::function<void(WebpageInfo&)> downloaded,
                PageFailed failed) {
    WebpageInfo request;
    request.address = address;
    request.task = task;
    request.paced = true;
    request.OnDownloaded = [engine, kind, downloaded = std::move(downloaded),
                            failed](WebpageInfo& answer) {
        if (answer.status >= 200 && answer.status <= 299)
            downloaded(answer);
        else
            errorAnswer(engine, kind, answer, failed);
    };
    request.OnLost = [failed](const WebpageInfo& lost) { failed(lost, {}); };
    engine.queues.PushDirect(request, atFront);
}

// Fetches page `pageNo` of a thread. `address` is the page's address (or, for a follow, the one
// the user gave); Discourse pages are read from the topic's JSON and then their posts by id.
void fetchEnginePage(const EngineContext& engine, const EngineThreadAddress& thread,
                     const QString& address, const PageTask& task, bool atFront, PageDone done,
                     PageFailed failed) {
    if (thread.engine != ForumEngine::Discourse) {
        queueBytes(
            engine, thread.engine, address, task, atFront,
            [thread, done, failed](WebpageInfo& request) {
                EngineThreadPage page;
                if (!ParseEngineThreadPage(thread.engine, request.body, request.address, &page)) {
                    failed(request, pageProblem(thread.engine, request.body));
                    return;
                }
                const EngineThreadAddress own = threadOfPage(thread, page);
                fillAddresses(own, &page);
                request.body.clear();
                request.address = storedPageAddress(own, page.info.currentPage, page.postsPerPage);
                done(request, own, page);
            },
            failed);
        return;
    }
    const int pageNo = discoursePageOf(address);
    const QString topic = ThreadPageAddress(thread, 1);
    queueBytes(
        engine, ForumEngine::Discourse, topic, task, atFront,
        [engine, thread, pageNo, done, failed](WebpageInfo& request) {
            EngineThreadPage first;
            if (!ParseEngineThreadPage(ForumEngine::Discourse, request.body, request.address,
                                       &first)) {
                failed(request, pageProblem(ForumEngine::Discourse, request.body));
                return;
            }
            if (pageNo == 1 || pageNo > first.info.pageCount) {
                // A page beyond the stream's end is its last page, as the other engines answer.
                if (pageNo > 1 && first.info.pageCount > 1) {
                    const QString last = storedPageAddress(thread, first.info.pageCount, 0);
                    fetchEnginePage(engine, thread, last, request.task, true, done, failed);
                    return;
                }
                fillAddresses(thread, &first);
                request.address = thread.canonical;
                done(request, thread, first);
                return;
            }
            const QString posts = DiscoursePageAddress(thread, first.stream, pageNo);
            queueBytes(
                engine, ForumEngine::Discourse, posts, request.task, true,
                [thread, pageNo, first, done, failed](WebpageInfo& later) {
                    EngineThreadPage page = first;
                    if (!ParseDiscoursePostsPage(later.body, later.address, pageNo, &page)) {
                        failed(later, pageProblem(ForumEngine::Discourse, later.body));
                        return;
                    }
                    fillAddresses(thread, &page);
                    later.address = storedPageAddress(thread, pageNo, 0);
                    done(later, thread, page);
                },
                failed);
        },
        failed);
}

// Tells the reader, once per follow and cause until the thread is read fine again, that the
// site answered a followed thread's page with a wall or a notice instead of the page.
void reportRefusal(const EngineContext& engine, ForumEngine kind, const WebpageInfo& request) {
    int cause = 0;
    switch (ClassifyEnginePage(kind, request.body).kind) {
    case EnginePageKind::LoginWall:
        cause = RefusalLoginWall;
        break;
    case EnginePageKind::BrowserCheck:
        cause = RefusalBrowserCheck;
        break;
    case EnginePageKind::Notice:
        cause = RefusalOther;
        break;
    case EnginePageKind::Thread:
    case EnginePageKind::Other:
        return;
    }
    const int followNumber = request.task.followNumber;
    if (engine.state.refusals.FirstTime(followNumber, cause))
        engine.reader.ThreadRefused(followNumber, cause);
}

void answerFollow(const EngineContext& engine, WebpageInfo request, const QString& address,
                  const QString& message) {
    request.address = address;
    AnswerFollow(engine, request, message, 0);
}

void engineFollowPage(const EngineContext& engine, WebpageInfo& request,
                      const EngineThreadAddress& thread, EngineThreadPage& page) {
    const QString canonical = thread.canonical;
    request.address = canonical;
    if (page.posts.isEmpty()) {
        AnswerFollow(engine, request, kFollowParseFailed, 0);
        return;
    }
    // The starter is the author of the first post.
    CompleteFollow(engine, request, page.info.title, page.info.pageCount,
                   [&] { return std::optional<QString>(page.posts.first().author); });
}

} // namespace

std::optional<EngineThreadAddress> EngineThreadOf(const QString& address) {
    if (!IsOtherEngineThread(address))
        return std::nullopt;
    return RecogniseThreadAddress(address);
}

QString EnginePageProblemMessage(ForumEngine engine, const QByteArray& bytes) {
    const EnginePageVerdict verdict = ClassifyEnginePage(engine, bytes);
    switch (verdict.kind) {
    case EnginePageKind::LoginWall:
        return QStringLiteral("该帖要求登录后才能查看，未能读取!");
    case EnginePageKind::BrowserCheck:
        return QStringLiteral("网站要求先通过浏览器验证，未能读取该帖!");
    case EnginePageKind::Notice:
        return verdict.message.isEmpty() ? QStringLiteral("论坛未给出该帖!")
                                         : QStringLiteral("论坛提示：") + verdict.message;
    case EnginePageKind::Thread:
    case EnginePageKind::Other:
        break;
    }
    return kFollowParseFailed;
}

void StartEngineFollow(const EngineContext& engine, const EngineThreadAddress& thread,
                       const QString& address, const QString& label) {
    PageTask task;
    task.type = TaskFollowFirstPage;
    task.SetLabel(0, label);
    const PageFailed failed = [engine, address](const WebpageInfo& request,
                                                const QString& problem) {
        Log(QStringLiteral("Engine follow failed: ") + request.address, LogWarn);
        // The thread is named: the reader may have several follows on their way.
        answerFollow(engine, request, address,
                     (problem.isEmpty() ? kEngineFollowNotDownloaded : problem) +
                         QStringLiteral("（") + address + QStringLiteral("）"));
    };
    // A link to a post alone is read first for its thread; any other address from page 1.
    const QString first = thread.threadId.isEmpty() ? address : storedPageAddress(thread, 1, 0);
    fetchEnginePage(
        engine, thread, first, task, true,
        [engine, failed](WebpageInfo& request, const EngineThreadAddress& own,
                         EngineThreadPage& page) {
            if (page.info.currentPage == 1) {
                engineFollowPage(engine, request, own, page);
                return;
            }
            fetchEnginePage(
                engine, own, own.canonical, request.task, true,
                [engine](WebpageInfo& again, const EngineThreadAddress& thread,
                         EngineThreadPage& firstPage) {
                    engineFollowPage(engine, again, thread, firstPage);
                },
                failed);
        },
        failed);
}

void QueueEngineWalk(const EngineContext& engine, const QString& address, const PageTask& task,
                     bool atFront, std::function<void(const QString& db)> ended) {
    const auto thread = EngineThreadOf(address);
    if (!thread) {
        ended(task.databaseFile);
        return;
    }
    fetchEnginePage(
        engine, *thread, address, task, atFront,
        [engine, ended](WebpageInfo& request, const EngineThreadAddress& own,
                        EngineThreadPage& page) {
            // Ended even when the walk throws, or the thread's gap filler would wait for ever.
            struct Ending {
                const std::function<void(const QString&)>& ended;
                QString db;
                ~Ending() { ended(db); }
            } ending{ended, request.task.databaseFile};
            engine.state.refusals.ReadFine(request.task.followNumber);
            WalkParsedPage(engine, request.task, request.address, page.info,
                           EngineWalkedPage(own, page));
        },
        [engine, kind = thread->engine, ended](const WebpageInfo& request, const QString& problem) {
            if (!problem.isEmpty()) {
                reportRefusal(engine, kind, request);
                // Nothing is stored from a page that is no thread page; the next refresh tries
                // again.
                LogFormat(LogError, "FocusIndex=%d failed get webpage! \n",
                          request.task.followNumber);
                Log(QStringLiteral("RetryGetWebpage = ") + request.address + QStringLiteral(" ") +
                        problem,
                    LogError);
            }
            ended(request.task.databaseFile);
        });
}

void FetchEngineChosenPage(const EngineContext& engine, const QString& threadAddress,
                           const PageTask& task) {
    const auto thread = EngineThreadOf(threadAddress);
    if (!thread) {
        engine.reader.ChosenPageFailed(task.followNumber);
        return;
    }
    const int wanted = task.PayloadNumber(0);
    // phpBB counts its pages by offset: a stored later page tells the posts per page.
    int perPage = 0;
    QList<int> stored;
    if (thread->engine == ForumEngine::Phpbb && ListStoredPages(task.databaseFile, stored))
        for (int p : stored) {
            QString url;
            if (p > 1 && GetPageUrl(task.databaseFile, p, url))
                if (const auto page = RecogniseThreadAddress(url); page && page->startOffset > 0) {
                    perPage = page->startOffset / (p - 1);
                    break;
                }
        }
    fetchEnginePage(
        engine, *thread, storedPageAddress(*thread, std::max(1, wanted), perPage), task, true,
        [engine, wanted](WebpageInfo& request, const EngineThreadAddress& own,
                         EngineThreadPage& page) {
            const int followNumber = request.task.followNumber;
            if (!StoreWalkedPage(engine, request.task, request.address, page.info,
                                 EngineWalkedPage(own, page))) {
                engine.reader.ChosenPageFailed(followNumber);
                return;
            }
            engine.reader.PageStored(followNumber, page.info.currentPage);
            // A page past the last one is answered with the last page, which is not the one
            // asked for.
            if (page.info.currentPage == wanted)
                engine.reader.ChosenPageStored(followNumber, wanted);
            else
                engine.reader.ChosenPageFailed(followNumber);
        },
        [engine](const WebpageInfo& request, const QString&) {
            engine.reader.ChosenPageFailed(request.task.followNumber);
        });
}
