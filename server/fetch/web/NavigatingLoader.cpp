/*
 * Runs one loop on this thread that takes requests from the navigation queue, has the browser
 * helper load each one and passes the resulting document to the request's handler. The helper's
 * completion callback and the queue's push listener only add to the shared inbox and wake it. Run
 * drains the inbox, passes each completion to HandleCompletion, then calls Tick, which starts the
 * next page, re-polls, feeds new login input, times a page out or ends an idle helper. A
 * completion counts only while busy_ is set and only for the latest navigation number.
 */
#include "server/fetch/web/NavigatingLoader.h"

#include "common/Log.h"
#include "common/ProgramDirectory.h"
#include "common/ThreadRegistry.h"
#include "server/fetch/web/BrowserLink.h"
#include "server/fetch/web/WebLivePage.h"
#include "server/parse/PageDocumentBuilder.h"

#include <QDateTime>

namespace {

const QString kThreadName = QStringLiteral("BeginGetWebpageEx");

qint64 NowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

NavigatingLoader::NavigatingLoader(FetchQueues& queues, const ThreadRegistry& threads,
                                   NavigatingLoaderOptions options)
    : queues_(queues), threads_(threads), options_(std::move(options)) {
    if (options_.profileDirectory.isEmpty())
        options_.profileDirectory = ProgramDirectory() + QStringLiteral("WebProfile");
    // The sink captures the inbox by shared pointer, not this, so a completion that arrives from
    // the link's thread after the loader is gone only touches the inbox.
    auto sink = [inbox = inbox_](quint64 navigation, const QString& html, const QString& url,
                                 bool lost) {
        {
            std::lock_guard lock(inbox->mutex);
            inbox->completions.push_back({navigation, html, url, lost});
        }
        inbox->Wake();
    };
    BrowserLinkOptions browser;
    browser.program = options_.browserProgram;
    browser.profileDirectory = options_.profileDirectory;
    browser_ = std::make_shared<BrowserLink>(browser, sink);
    live_ = std::make_shared<WebLivePage>(browser_, options_.callTimeoutMs);
    // A push wakes the loop at once instead of waiting up to tickMs for the next look at the
    // queue.
    queues_.navigation.SetPushListener([inbox = inbox_] { inbox->Wake(); });
}

NavigatingLoader::~NavigatingLoader() {
    // The listener is dropped first so that pushes from now on no longer wake this loader's inbox.
    queues_.navigation.SetPushListener(nullptr);
    // Ends the helper here; a live-page handle kept elsewhere fails its calls from now on.
    live_.reset();
    // Live-page handles hold the link only weakly, so once this owner lets go their calls find no
    // browser and fail.
    browser_.reset();
}

// The flag is set under the lock so a wake that comes between Run's check and its wait is not
// lost.
void NavigatingLoader::Inbox::Wake() {
    {
        std::lock_guard lock(mutex);
        woken = true;
    }
    wake.notify_one();
}

void NavigatingLoader::End() {
    {
        std::lock_guard lock(inbox_->mutex);
        inbox_->ended = true;
    }
    inbox_->wake.notify_one();
}

QString NavigatingLoader::StatusText() const {
    std::lock_guard lock(statusMutex_);
    return status_;
}

bool NavigatingLoader::LoginCancelled() const {
    return options_.loginCancelFlag && options_.loginCancelFlag->load() != 0;
}

// Repeated calls with the same value do nothing, so the busy start time and the idle clock are not
// reset. Going free clears current_ and starts the idle time that ends the helper.
void NavigatingLoader::SetBusy(bool busy) {
    if (busy_.load() == busy)
        return;
    busy_ = busy;
    if (busy) {
        busySince_ = NowSeconds();
        lastRepollSecond_ = -1;
    } else {
        current_ = WebpageInfo();
        freeSince_ = std::chrono::steady_clock::now();
    }
    std::lock_guard lock(statusMutex_);
    status_ = busy ? QStringLiteral("SpiderDlg busy") : QStringLiteral("SpiderDlg no busy");
}

void NavigatingLoader::Run() {
    // Stop is looked at in slices as well, since nothing signals it.
    const auto slice = std::chrono::milliseconds(std::min(options_.tickMs, 100));
    auto nextTick = std::chrono::steady_clock::now();
    while (true) {
        std::deque<Completion> completions;
        {
            Inbox& inbox = *inbox_;
            std::unique_lock lock(inbox.mutex);
            while (!inbox.woken && !inbox.ended && inbox.completions.empty() &&
                   !threads_.StopRequested() && std::chrono::steady_clock::now() < nextTick)
                inbox.wake.wait_until(lock,
                                      std::min(nextTick, std::chrono::steady_clock::now() + slice));
            // An End returns here, before any completions still in the inbox are handled.
            if (inbox.ended)
                return;
            inbox.woken = false;
            // The completions are taken out so handlers run without the inbox lock, and the sink
            // can keep adding meanwhile.
            completions.swap(inbox.completions);
        }
        if (threads_.StopRequested())
            return;
        for (const Completion& completion : completions)
            HandleCompletion(completion);
        Tick();
        // With tickMs 500 and browserIdleMs 55000, a free loader with a running helper sleeps
        // until its idle time is up if that comes before the next tick.
        nextTick = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.tickMs);
        // An unused helper ends at its time, not at the tick after it.
        if (!busy_.load() && browser_->HelperRunning())
            nextTick =
                std::min(nextTick, freeSince_ + std::chrono::milliseconds(options_.browserIdleMs));
    }
}

void NavigatingLoader::CallHandler(WebpageInfo& request, const DocumentHandler& handler,
                                   DocumentPtr document, bool timedOut) {
    request.Document = std::move(document);
    request.Live = live_;
    // The loader stays busy only while the handler says so: a handler that has finished (a
    // login that succeeded) must free the loader for the next page, not hold it for 90 s.
    bool busy = false;
    if (handler)
        handler(request, busy, timedOut);
    // The document is dropped so a request copied back into current_ does not keep the page alive.
    request.Document.reset();
    SetBusy(busy);
}

void NavigatingLoader::HandleCompletion(const Completion& completion) {
    // A page nobody waits for, or a late answer of a page that was left behind.
    if (!busy_.load() || completion.navigation != navigation_)
        return;
    if (completion.lost) {
        // The browser went away under the page: its request fails now, as it would at the
        // time limit, instead of holding the loader until then.
        Log(QStringLiteral("Browser lost:   ") + current_.address, LogError);
        WebpageInfo request = current_;
        CallHandler(request, request.OnDocument, nullptr, true);
        // Freed even if the handler asked to stay busy, since no page will come for this
        // navigation.
        SetBusy(false);
        return;
    }
    Log(QStringLiteral("Document complete!   ") + current_.address);
    // A load with no document frees the loader without calling the handler.
    if (completion.html.isEmpty()) {
        SetBusy(false);
        return;
    }
    WebpageInfo request = current_;
    CallHandler(request, request.OnDocument, ParseSnapshotDocument(completion.html, completion.url),
                false);
    if (busy_.load())
        current_ = request; // keeps what the handler set (AwaitNext, RepollSeconds)
}

void NavigatingLoader::Tick() {
    if (!busy_.load()) {
        WebpageInfo next;
        if (queues_.PopBrowser(&next)) {
            SetBusy(true);
            current_ = next;
            // The navigation number goes up for each page, so completions of earlier pages fail
            // the check in HandleCompletion.
            browser_->Navigate(current_.address, ++navigation_);
            // Cleared at the start of each login, so only a cancel set after this point ends it.
            if (current_.task.type == TaskLogin && options_.loginCancelFlag)
                options_.loginCancelFlag->store(0);
        } else if (browser_->HelperRunning() &&
                   std::chrono::steady_clock::now() - freeSince_ >=
                       std::chrono::milliseconds(options_.browserIdleMs)) {
            browser_->EndHelper();
        }
        return;
    }

    const qint64 elapsed = NowSeconds() - busySince_;
    const int period = current_.RepollSeconds;
    // Once per whole second at most, however often the loader is woken.
    if (period > 0 && elapsed > period && elapsed % period == 0 && elapsed != lastRepollSecond_) {
        lastRepollSecond_ = elapsed;
        WebpageInfo request = current_;
        CallHandler(request, request.OnDocument, live_->Snapshot(), false);
        if (!busy_.load())
            return;
        current_ = request;
    }

    if (current_.task.type == TaskLogin && current_.AwaitNext) {
        if (LoginCancelled()) {
            SetBusy(false);
            return;
        }
        WebpageInfo next;
        if (!queues_.PopBrowserLogin(&next))
            return;
        // The waiting login's handler is kept and applied to the new request, which takes the
        // place of current_ if the handler stays busy.
        const DocumentHandler handler = current_.OnDocument;
        current_.AwaitNext = false;
        // The user's new input starts a new wait on the same page.
        busySince_ = NowSeconds();
        lastRepollSecond_ = -1;
        CallHandler(next, handler, live_->Snapshot(), false);
        if (busy_.load())
            current_ = next;
        return;
    }

    // With timeLimitSeconds 90 this fires at the first tick after 91 s; the snapshot may be null
    // when the helper is gone, and the loader is freed whatever the handler says.
    if (elapsed > options_.timeLimitSeconds) {
        WebpageInfo request = current_;
        CallHandler(request, request.OnDocument, live_->Snapshot(), true);
        SetBusy(false);
    }
}

void RunNavigatingLoaderThread(ThreadRegistry& threads, FetchQueues& queues,
                               NavigatingLoaderOptions options) {
    threads.Begin(kThreadName);
    {
        // The loader, and with it the helper, is destroyed in this scope before the thread is
        // reported ended.
        NavigatingLoader loader(queues, threads, std::move(options));
        loader.Run();
    }
    threads.End(kThreadName);
}

bool StartNavigatingLoaderThread(ThreadRegistry& threads, FetchQueues& queues,
                                 NavigatingLoaderOptions options) {
    // The registry and queues are captured by reference and must outlive the thread; the lambda is
    // mutable so options can be moved again.
    return threads.Start([&threads, &queues, options = std::move(options)]() mutable {
        RunNavigatingLoaderThread(threads, queues, std::move(options));
    });
}
