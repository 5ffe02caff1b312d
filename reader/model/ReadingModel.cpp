/*
 * Builds the reading screens of one follow from its thread database. `Load` reads the follow, the
 * saved view position, the read end, the filter lists and the sorted stored pages. Screens come
 * from scans over runs of consecutive stored pages, forward or backward, filtered by the
 * `ReadingFilter`. The scans keep four markers: `start_`, `end_`, `next_` (the next screen's first
 * post) and `previous_` (the post the screen before ends on). Read operations run on worker
 * threads that take numbered tickets, so they run and report in request order. `lock_` guards the
 * model state, `workersMutex_` the worker list and `turnMutex_` the tickets. New-page reports
 * reread the page list, may extend the screen, and are posted to observers.
 */
#include "reader/model/ReadingModel.h"

#include "common/ThreadRegistry.h"
#include "reader/model/UnreadPosts.h"
#include "store/ThreadDatabase.h"

#include <algorithm>
#include <system_error>

namespace {

// Name given to `ThreadRegistry` while a worker runs.
const QString kWorkerName = QStringLiteral("HandShowLogic");

ReadingPost PostOf(const ThreadPost& post) {
    return ReadingPost{post.pageNo, post.author, post.time, post.content, QString()};
}

ReadingPost PostOf(const ViewPosition& position) {
    return ReadingPost{position.pageNo, position.author, position.time, QString(), QString()};
}

// A start on `LatestSentinelPage` means no screen has been chosen yet, or `DoLatest` is building
// the last screen.
ReadingPost SentinelStart() {
    ReadingPost start;
    start.pageNo = LatestSentinelPage;
    return start;
}

// Callers see the sentinel start as page 0.
int ReportedStart(const ReadingPost& start) {
    return start.pageNo == LatestSentinelPage ? 0 : start.pageNo;
}

} // namespace

ReadingModel::ReadingModel(int followNo, ThreadRegistry* threads)
    : followNo_(followNo), threads_(threads) {
    start_ = SentinelStart();
}

// The list is swapped out under its lock and every worker thread is joined before the model's
// members go away.
ReadingModel::~ReadingModel() {
    std::list<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard guard(workersMutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers)
        worker->thread.join();
}

// --- loading ---

bool ReadingModel::Load() {
    std::lock_guard guard(lock_);
    FollowRecord follow;
    if (!ReadFollowedThread(followNo_, follow))
        return false;
    follow_ = follow;
    filter_.starter = follow.webpageAuthor;
    dbFile_ = follow.dbFileName;

    ViewPosition position;
    // A saved position brings back the mode, the start and the read end, and marks the model as
    // continuing for `DoOpen`.
    if (ReadViewPosition(dbFile_, position)) {
        filter_.mode = position.viewMode;
        start_ = PostOf(position);
        ThreadPost end;
        readEnd_ = ReadReadEnd(dbFile_, end) ? PostOf(end) : ReadingPost();
        continuing_ = true;
    } else {
        if (!ReadFollowedThread(followNo_, follow))
            return false;
        // Without a saved position a short thread highlights the starter and a longer one shows
        // only the starter. For example, a page count of 5 highlights and 6 filters.
        filter_.mode = follow.pageCount <= 5 ? HighlightStarter : OnlyStarter;
        start_ = SentinelStart();
    }
    // Any list failing to load leaves `ready_` false and the model unusable.
    if (!ReadSomeBodyList(dbFile_, 2, filter_.chosenPeople) ||
        !ReadSomeBodyList(dbFile_, 5, filter_.chosenWords) ||
        !ReadSomeBodyList(dbFile_, 4, filter_.blockedPeople))
        return false;
    if (!ListStoredPages(dbFile_, pages_))
        return false;
    ready_ = true;
    return true;
}

bool ReadingModel::IsReady() const {
    std::lock_guard guard(lock_);
    return ready_;
}

// --- observers ---

void ReadingModel::AddObserver(ReadingObserver* observer) {
    if (!observer)
        return;
    std::lock_guard guard(lock_);
    // An entry of a destroyed observer may carry the same address as a new one.
    observers_.removeIf([](const ObserverEntry& entry) { return !entry.link->IsAlive(); });
    for (const ObserverEntry& entry : observers_)
        if (entry.observer == observer)
            return;
    observers_.append(ObserverEntry{observer, observer->Link()});
}

bool ReadingModel::RemoveObserver(ReadingObserver* observer, bool keepScreen) {
    std::lock_guard guard(lock_);
    const auto removed = observers_.removeIf(
        [observer](const ObserverEntry& entry) { return entry.observer == observer; });
    if (removed == 0)
        return false;
    if (keepScreen)
        return true;
    // Dropping the screen sends later new-page reports down the unopened path until `DoOpen` runs
    // again.
    opened_ = false;
    screen_.clear();
    return true;
}

bool ReadingModel::HasObserver(ReadingObserver* observer) const {
    std::lock_guard guard(lock_);
    return std::any_of(observers_.begin(), observers_.end(), [observer](const ObserverEntry& e) {
        return e.observer == observer && e.link->IsAlive();
    });
}

void ReadingModel::NotifyOpened() {
    std::lock_guard guard(lock_);
    // A handler may add or remove observers: work on a copy.
    const QList<ObserverEntry> observers = observers_;
    for (const ObserverEntry& entry : observers)
        entry.link->Send(UM_READ_OPENED, followNo_, 0);
}

// Callers hold `lock_`; each observer gets the message through its link's `Post`.
void ReadingModel::PostToObservers(int message, int wParam, int lParam) {
    for (const ObserverEntry& entry : observers_)
        entry.link->Post(message, wParam, lParam);
}

// --- filter ---

bool ReadingModel::Passes(const ReadingPost& post, QString& colour) const {
    return filter_.Passes(post.author, post.content, colour);
}

// --- page runs ---

bool ReadingModel::ForwardRun(int firstPage, Run& run) const {
    // Grows from `firstPage` through consecutive stored pages, at most `PageRun` of them. For
    // example, with pages {3,4,5,7} and `firstPage` 3 the run is 3 to 5, provided `PageRun` is at
    // least 3. `capped` is true only when the run reached full length and the next page is also
    // stored. Only then do the scans go on to the following run.
    const auto it = std::lower_bound(pages_.begin(), pages_.end(), firstPage);
    if (it == pages_.end() || *it != firstPage)
        return false;
    qsizetype index = it - pages_.begin();
    int last = firstPage;
    while (index + 1 < pages_.size() && pages_[index + 1] == last + 1 &&
           last + 1 <= firstPage + PageRun - 1) {
        ++last;
        ++index;
    }
    run.first = firstPage;
    run.last = last;
    run.capped = last == firstPage + PageRun - 1 && index + 1 < pages_.size() &&
                 pages_[index + 1] == last + 1;
    return true;
}

bool ReadingModel::BackwardRun(int lastPage, Run& run) const {
    if (pages_.isEmpty())
        return false;
    // A page above the last stored one is clamped down to it. With pages {3,4,5,7}, 9 becomes 7
    // and gives the run 7 to 7, since 6 is missing; 6 finds no stored page and fails.
    if (lastPage > pages_.last())
        lastPage = pages_.last();
    const auto it = std::lower_bound(pages_.begin(), pages_.end(), lastPage);
    if (lastPage < pages_.first() || it == pages_.end() || *it != lastPage)
        return false;
    qsizetype index = it - pages_.begin();
    const int lowest = std::max(1, lastPage - PageRun + 1);
    int first = lastPage;
    while (index > 0 && pages_[index - 1] == first - 1 && first - 1 >= lowest) {
        --first;
        --index;
    }
    run.first = first;
    run.last = lastPage;
    // Capped, as forward, only when a full-length run has a stored page right below it, never
    // below page 1.
    run.capped = first == lastPage - PageRun + 1 && index > 0 && pages_[index - 1] == first - 1 &&
                 first - 1 >= 1;
    return true;
}

// `NoMore` when the page starts no run or the run holds no posts; `Failed` only when the database
// read fails.
ReadingModel::RunRead ReadingModel::ReadRun(bool forward, int page, Run& run,
                                            QList<ReadingPost>& posts) const {
    posts.clear();
    if (!(forward ? ForwardRun(page, run) : BackwardRun(page, run)))
        return RunRead::NoMore;
    QList<ThreadPost> stored;
    if (!ReadWebpageFromDB(dbFile_, run.first, run.last, stored))
        return RunRead::Failed;
    posts.reserve(stored.size());
    for (const ThreadPost& post : stored)
        posts.append(PostOf(post));
    return posts.isEmpty() ? RunRead::NoMore : RunRead::Read;
}

namespace {

// Where `from` stands among a run's posts, or -1 when the run does not hold it.
qsizetype IndexOfPost(const QList<ReadingPost>& posts, const ReadingPost& from) {
    for (qsizetype i = 0; i < posts.size(); ++i)
        if (posts[i].SamePost(from))
            return i;
    return -1;
}

} // namespace

// --- scans ---

bool ReadingModel::ForwardScan(const ReadingPost& from, int limit, bool inclusive,
                               ForwardResult& result) {
    result = ForwardResult();
    QString colour;
    for (int runStart = from.pageNo;; runStart += PageRun) {
        Run run;
        QList<ReadingPost> posts;
        const RunRead read = ReadRun(true, runStart, run, posts);
        // Running out of stored pages is a normal end; only a failed read returns false.
        if (read != RunRead::Read)
            return read == RunRead::NoMore;
        const qsizetype count = posts.size();
        qsizetype begin = -1; // -1: this run gives nothing
        if (from.pageNo < posts.first().pageNo) {
            begin = 0;
        } else if (const qsizetype at = IndexOfPost(posts, from); at >= 0) {
            begin = inclusive ? at : at + 1;
            for (qsizetype k = at - 1; k >= 0 && result.before.IsNone(); --k)
                if (Passes(posts[k], colour)) {
                    result.before = posts[k];
                    result.before.colour = colour;
                }
        }
        if (begin >= 0) {
            qsizetype i = begin;
            for (; i < count && result.posts.size() < limit; ++i) {
                if (Passes(posts[i], colour)) {
                    posts[i].colour = colour;
                    result.posts.append(posts[i]);
                }
            }
            for (; i < count; ++i) {
                if (Passes(posts[i], colour)) {
                    result.next = posts[i];
                    result.next.colour = colour;
                    // The next marker opening a run keeps the end from the run before.
                    if (i > 0)
                        result.end = posts[i - 1];
                    return true;
                }
            }
        }
        // The whole run was read without finding a next marker, so the end so far is its last
        // post.
        result.end = posts.last();
        if (!run.capped)
            break;
    }
    return true;
}

// Mirrors `ForwardScan` going back. Posts are prepended, so the result stays in stored order.
// `startedAt` is the first post the scan looked at, and `previous` the first passing post beyond
// the limit. With limit 0 no posts are collected and only `previous` is found.
bool ReadingModel::BackwardScan(const ReadingPost& from, int limit, bool inclusive,
                                BackwardResult& result) {
    result = BackwardResult();
    QString colour;
    ReadingPost lastRunFirst;
    int runEnd = from.pageNo;
    for (;;) {
        Run run;
        QList<ReadingPost> posts;
        const RunRead read = ReadRun(false, runEnd, run, posts);
        if (read == RunRead::Failed)
            return false;
        if (read == RunRead::NoMore)
            break;
        lastRunFirst = posts.first();
        qsizetype begin = -1; // -1: this run gives nothing
        if (from.pageNo > posts.last().pageNo) {
            begin = posts.size() - 1;
        } else if (const qsizetype at = IndexOfPost(posts, from); at >= 0) {
            begin = inclusive ? at : at - 1;
        }
        bool found = false;
        if (begin >= 0) {
            if (result.startedAt.IsNone())
                result.startedAt = posts[begin];
            qsizetype i = begin;
            for (; i >= 0 && result.posts.size() < limit; --i) {
                if (Passes(posts[i], colour)) {
                    posts[i].colour = colour;
                    result.posts.prepend(posts[i]);
                }
            }
            for (; i >= 0; --i) {
                if (Passes(posts[i], colour)) {
                    result.previous = posts[i];
                    result.previous.colour = colour;
                    found = true;
                    break;
                }
            }
        }
        // Step down from the run actually read: when the marker lay above the last stored
        // page the run was clamped there, and stepping from the marker's page would read
        // part of this run again.
        if (found || !run.capped || run.last <= PageRun)
            break;
        // A capped run holds exactly `PageRun` pages, so `run.last - PageRun` is the page right
        // below it.
        runEnd = run.last - PageRun;
    }
    // When nothing passed, `first` is still the earliest post read, so the caller's start can move
    // back.
    if (!result.posts.isEmpty())
        result.first = result.posts.first();
    else
        result.first = lastRunFirst;
    return true;
}

bool ReadingModel::RereadStoredPages() {
    QList<int> pages;
    if (!ListStoredPages(dbFile_, pages))
        return false;
    pages_ = pages;
    return true;
}

// --- operations ---

int ReadingModel::ShowForward() {
    start_ = next_;
    ForwardResult forward;
    // The screen starts at `next_` inclusive, since `ShowForward` first made it the start.
    if (!ForwardScan(start_, ScreenSize(filter_.mode), true, forward))
        return 0;
    screen_ = forward.posts;
    next_ = forward.next;
    end_ = forward.end;
    // The run read forward holds the start's page: the marker of the previous screen is often
    // on it, and only otherwise are earlier pages read.
    if (!forward.before.IsNone()) {
        previous_ = forward.before;
        return 1;
    }
    BackwardResult backward;
    // Limit 0, exclusive: only the previous marker is wanted.
    if (!BackwardScan(start_, 0, false, backward))
        return 0;
    previous_ = backward.previous;
    return 1;
}

int ReadingModel::DoFirst() {
    ThreadPost first;
    if (!ReadFirstPost(dbFile_, first))
        return 0;
    start_ = PostOf(first);
    // With no stored pages the start moves, but the screen and markers stay as they were.
    if (pages_.isEmpty())
        return 1;
    next_ = start_;
    return ShowForward();
}

int ReadingModel::DoPrevious() {
    // With no earlier screen there is nothing to go back to: a request queued behind one
    // that reached the first screen must not blank it.
    if (previous_.IsNone())
        return 0;
    BackwardResult backward;
    if (!BackwardScan(previous_, ScreenSize(filter_.mode), true, backward))
        return 0;
    screen_ = backward.posts;
    // Coming from `DoLatest`, the screen ends at the newest post and has no next screen. Otherwise
    // the screen that was shown becomes the next one.
    if (start_.pageNo == LatestSentinelPage) {
        end_ = previous_;
        next_ = ReadingPost();
    } else {
        end_ = start_;
        next_ = start_;
    }
    start_ = backward.first;
    previous_ = backward.previous;
    return 1;
}

int ReadingModel::DoNext() {
    // Likewise a request queued behind one that reached the last screen.
    if (next_.IsNone())
        return 0;
    return ShowForward();
}

int ReadingModel::DoLatest() {
    ThreadPost last;
    if (!ReadLastPost(dbFile_, last))
        return 0;
    // `previous_` set to the newest post, with the sentinel start, makes `DoPrevious` build the
    // last screen backward from it.
    previous_ = PostOf(last);
    start_.pageNo = LatestSentinelPage;
    return DoPrevious();
}

int ReadingModel::DoOpen() {
    opened_ = true;
    if (start_.pageNo == LatestSentinelPage) {
        if (!RereadStoredPages())
            return 0;
        if (pages_.isEmpty())
            return 1;
        // A fresh follow opens at the first screen only when page 1 is stored and the last stored
        // page is below 20. For example, pages 1 to 12 open at the start, while 1 to 30 or 5 to 12
        // open at the latest screen.
        const int result = pages_.first() == 1 && pages_.last() < 20 ? DoFirst() : DoLatest();
        return result;
    }
    if (pages_.isEmpty())
        return 1;
    next_ = start_;
    int result = ShowForward();
    // `continuing_` is cleared here, so the step to the first unread screen happens only on the
    // first open after a load or save.
    if (result == 1 && continuing_) {
        continuing_ = false;
        if (readEnd_.IsNone() && !screen_.isEmpty()) {
            // A position saved without its end: the saved screen counts as read, as the
            // unread counts take it.
            readEnd_ = screen_.last();
        } else {
            // Continue where the reading stopped: when the saved screen was read whole, the
            // screen with the first new post.
            while (result == 1 && !screen_.isEmpty() && !AfterReadEnd(screen_.last()) &&
                   !next_.IsNone() && AfterReadEnd(next_))
                result = ShowForward();
        }
    }
    return result;
}

int ReadingModel::DoGotoPage(int pageNo) {
    QList<ThreadPost> posts;
    // Reading the page first gives its first post as the start and returns 0 for a page with no
    // stored posts.
    if (!ReadWebpageFromDB(dbFile_, pageNo, pageNo, posts) || posts.isEmpty())
        return 0;
    if (!RereadStoredPages())
        return 0;
    start_ = PostOf(posts.first());
    if (pages_.isEmpty())
        return 1;
    next_ = start_;
    return ShowForward();
}

// Every operation runs under `lock_` and returns 1 when a screen was shown or left as it was, 0 on
// failure or an unknown operation.
int ReadingModel::RunReadOperation(int operation, int value) {
    std::lock_guard guard(lock_);
    switch (operation) {
    case OpFirst:
        return DoFirst();
    case OpPrevious:
        return DoPrevious();
    case OpOpen:
        return DoOpen();
    case OpNext:
        return DoNext();
    case OpLatest:
        return DoLatest();
    case OpGotoPage:
        return DoGotoPage(value);
    default:
        return 0;
    }
}

// --- worker threads ---

bool ReadingModel::StartReadOperation(ReadingObserver* requester, int operation, int value) {
    // The requester's link is taken outside the lock so the result can still be posted after the
    // requester is gone.
    std::shared_ptr<ObserverLink> link = requester ? requester->Link() : nullptr;
    std::lock_guard guard(workersMutex_);
    ReapFinishedWorkers();
    // Tickets are handed out only here, under the workers' lock, so a ticket whose thread
    // could not start can be taken back before anyone else draws one.
    unsigned long long ticket = 0;
    {
        std::lock_guard turn(turnMutex_);
        ticket = nextTicket_++;
    }
    // The worker is created before its thread so the thread gets a stable pointer; the list keeps
    // it until reaped.
    auto worker = std::make_unique<Worker>();
    Worker* raw = worker.get();
    try {
        worker->thread = std::thread(&ReadingModel::RunWorker, this, raw, std::move(link),
                                     operation, value, ticket);
    } catch (const std::system_error&) {
        std::lock_guard turn(turnMutex_);
        --nextTicket_;
        return false;
    }
    workers_.push_back(std::move(worker));
    return true;
}

void ReadingModel::RunWorker(Worker* worker, std::shared_ptr<ObserverLink> requester, int operation,
                             int value, unsigned long long ticket) {
    if (threads_)
        threads_->Begin(kWorkerName);
    {
        std::unique_lock turn(turnMutex_);
        // Each worker waits until `servingTicket_` reaches its own ticket, so operations run one
        // at a time in request order.
        turnChanged_.wait(turn, [&] { return servingTicket_ == ticket; });
    }
    const int result = RunReadOperation(operation, value);
    // The lock is released here; the requester hears before the next operation's turn so
    // that results arrive in the order of the requests.
    if (requester)
        requester->Post(UM_READ_OP_DONE, operation, result);
    {
        std::lock_guard turn(turnMutex_);
        ++servingTicket_;
    }
    turnChanged_.notify_all();
    // `finished` is set last; `ReapFinishedWorkers` then joins, which waits for the remaining
    // `End` call.
    worker->finished = true;
    if (threads_)
        threads_->End(kWorkerName);
}

// Called with `workersMutex_` held; joins and drops workers that are done, so the list does not
// grow without bound.
void ReadingModel::ReapFinishedWorkers() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

int ReadingModel::RunningOperations() const {
    std::lock_guard guard(workersMutex_);
    return static_cast<int>(std::count_if(workers_.begin(), workers_.end(),
                                          [](const auto& worker) { return !worker->finished; }));
}

// --- new pages ---

void ReadingModel::OnNewPagesStored(int newestPage) {
    std::lock_guard guard(lock_);
    // Before `DoOpen` there is no screen, so the report only updates the page list and is passed
    // on.
    if (!opened_) {
        // Always read again: pages arrive out of order and a page may be reported twice, so
        // a report of the last known page can still follow pages stored in a gap.
        RereadStoredPages();
        PostToObservers(UM_READ_NEW_PAGES, followNo_, newestPage);
        return;
    }
    if (!RereadStoredPages())
        return;
    // Opened but no screen was ever computed: an end on page 0 with the sentinel start.
    if (start_.pageNo == LatestSentinelPage && end_.pageNo == 0) {
        // No screen was ever computed: choose one now.
        if (RereadStoredPages() && !pages_.isEmpty()) {
            if (pages_.first() == 1)
                DoFirst();
            else
                DoLatest();
        }
        PostToObservers(UM_READ_NEW_PAGES, followNo_, newestPage);
        return;
    }
    // When the report falls inside a screen that already has a marker on that side, there is
    // nothing to recompute. That is a page before the end with a previous marker, or a page after
    // the start with a next marker. Observers are only told.
    if ((!previous_.IsNone() && newestPage < end_.pageNo) ||
        (!next_.IsNone() && start_.pageNo < newestPage)) {
        PostToObservers(UM_READ_NEW_PAGES, followNo_, newestPage);
        return;
    }
    if (newestPage < start_.pageNo) {
        if (!screen_.isEmpty()) {
            // Look for an earlier screen, going on from where the last look stopped.
            if (filter_.mode != searchMode_ || start_.pageNo != searchAnchor_.pageNo) {
                searchMode_ = filter_.mode;
                searchAnchor_ = start_;
                searchOrigin_ = start_;
            }
            BackwardResult backward;
            if (BackwardScan(searchOrigin_, 0, false, backward)) {
                previous_ = backward.previous;
                searchOrigin_ = backward.first;
            }
        } else {
            BackwardResult backward;
            // An empty screen is filled backward from its start, and the start moves to the
            // earliest post taken.
            if (BackwardScan(start_, ScreenSize(filter_.mode), false, backward)) {
                previous_ = backward.previous;
                if (!backward.first.IsNone())
                    start_ = backward.first;
                screen_.append(backward.posts);
                // A start beyond the stored pages left no end marker; without one the
                // pages that arrive next would never reach this screen.
                if (end_.IsNone())
                    end_ = backward.startedAt;
            }
        }
    }
    if (newestPage >= end_.pageNo) {
        // Top the screen up; a full screen only learns its next marker.
        const int limit = std::max<int>(0, ScreenSize(filter_.mode) - int(screen_.size()));
        const ReadingPost from = end_;
        ForwardResult forward;
        if (ForwardScan(from, limit, false, forward)) {
            screen_.append(forward.posts);
            next_ = forward.next;
            end_ = forward.end;
        }
    }
    PostToObservers(UM_READ_NEW_PAGES, followNo_, newestPage);
}

// --- mode, lists, position ---

void ReadingModel::SetViewMode(int mode) {
    std::lock_guard guard(lock_);
    // The current screen is not recomputed; the next operation uses the new mode.
    filter_.mode = mode;
}

int ReadingModel::GetViewMode() const {
    std::lock_guard guard(lock_);
    return filter_.mode;
}

bool ReadingModel::ReloadChosenPeople() {
    std::lock_guard guard(lock_);
    return ReadSomeBodyList(dbFile_, 2, filter_.chosenPeople);
}

bool ReadingModel::ReloadBlockedPeople() {
    std::lock_guard guard(lock_);
    return ReadSomeBodyList(dbFile_, 4, filter_.blockedPeople);
}

bool ReadingModel::ReloadChosenWords() {
    std::lock_guard guard(lock_);
    return ReadSomeBodyList(dbFile_, 5, filter_.chosenWords);
}

QStringList ReadingModel::ChosenPeople() const {
    std::lock_guard guard(lock_);
    return filter_.chosenPeople;
}

QStringList ReadingModel::BlockedPeople() const {
    std::lock_guard guard(lock_);
    return filter_.blockedPeople;
}

QStringList ReadingModel::ChosenWords() const {
    std::lock_guard guard(lock_);
    return filter_.chosenWords;
}

bool ReadingModel::SaveReadingPosition() {
    std::lock_guard guard(lock_);
    // A sentinel or empty start, or one missing its author or time, cannot be saved.
    if (start_.pageNo == 0 || start_.pageNo == LatestSentinelPage || start_.author.isEmpty() ||
        start_.time.isEmpty())
        return false;
    if (!SaveViewPosition(dbFile_, start_.author, start_.time, filter_.mode, start_.pageNo))
        return false;
    // What the screen covered is read; without an end the screen's start is all that is sure.
    // A reader who went back keeps what was read further on.
    const ReadingPost seen = end_.IsNone() ? start_ : end_;
    // The read end only moves forward: if the screen lies before the saved end, the saved end
    // stays.
    const ReadingPost end = AfterReadEnd(seen) ? seen : readEnd_;
    readEnd_ = end;
    continuing_ = true;
    SaveReadEnd(dbFile_, end.pageNo, end.author, end.time);
    return true;
}

// With no read end every post counts as unread.
bool ReadingModel::AfterReadEnd(const ReadingPost& post) const {
    return readEnd_.IsNone() || StoredAfter(post.pageNo, post.time, post.author, readEnd_.pageNo,
                                            readEnd_.time, readEnd_.author);
}

// Called with `lock_` held from `GetScreen`. Returns the index of the first unread post, or -1
// when there is no read end or nothing unread. It also returns -1 when the screen starts with an
// unread post and the previous marker is unread too. For example, with read end on `screen_[2]`,
// the result is 3.
int ReadingModel::NewFromOnScreen() const {
    if (readEnd_.IsNone())
        return -1;
    for (qsizetype i = 0; i < screen_.size(); ++i) {
        if (!AfterReadEnd(screen_[i]))
            continue;
        // Only where the new posts begin: a later screen is all new and gets no mark.
        const bool boundary = i > 0 || previous_.IsNone() || !AfterReadEnd(previous_);
        return boundary ? int(i) : -1;
    }
    return -1;
}

ReadingPost ReadingModel::ReadEnd() const {
    std::lock_guard guard(lock_);
    return readEnd_;
}

// --- copies ---

void ReadingModel::GetScreen(ReadingScreen& screen) const {
    // Posts and markers are copied under one lock, so they describe the same screen.
    std::lock_guard guard(lock_);
    screen.posts = screen_;
    screen.previousPage = previous_.pageNo;
    screen.nextPage = next_.pageNo;
    screen.startPage = ReportedStart(start_);
    screen.endPage = end_.pageNo;
    screen.newFrom = NewFromOnScreen();
}

void ReadingModel::GetScreen(QList<ReadingPost>& posts, int& previousPage, int& nextPage,
                             int& startPage, int& endPage) const {
    ReadingScreen screen;
    GetScreen(screen);
    posts = screen.posts;
    previousPage = screen.previousPage;
    nextPage = screen.nextPage;
    startPage = screen.startPage;
    endPage = screen.endPage;
}

void ReadingModel::GetPageState(QList<int>& storedPages, int& startPage, int& endPage) const {
    ReadingPageState state;
    GetPageState(state);
    storedPages = state.storedPages;
    startPage = state.startPage;
    endPage = state.endPage;
}

void ReadingModel::GetPageState(ReadingPageState& state) const {
    std::lock_guard guard(lock_);
    state.storedPages = pages_;
    state.startPage = ReportedStart(start_);
    state.endPage = end_.pageNo;
}

void ReadingModel::GetStoredPages(QList<int>& pages) const {
    std::lock_guard guard(lock_);
    pages = pages_;
}

FollowRecord ReadingModel::GetFollowRecord() const {
    std::lock_guard guard(lock_);
    return follow_;
}

QString ReadingModel::StarterName() const {
    std::lock_guard guard(lock_);
    return filter_.starter;
}

QString ReadingModel::DatabaseFile() const {
    std::lock_guard guard(lock_);
    return dbFile_;
}

bool ReadingModel::IsOpened() const {
    std::lock_guard guard(lock_);
    return opened_;
}

ReadingModel::Markers ReadingModel::GetMarkers() const {
    std::lock_guard guard(lock_);
    // Members in the order next, previous, start, end; the start here may be the sentinel.
    return Markers{next_, previous_, start_, end_};
}
