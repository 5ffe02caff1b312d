/*
 * Finds the missing pages just after or just before the stored run that a reading screen sits in,
 * and sends one request per gap to a ServerRequestSink. FindLaterGap and FindEarlierGap only turn
 * the screen edges and the ascending stored page list into a PageGap. ReaderPageRequests reads the
 * stored pages afresh on each call and runs the matching finder. Under a mutex it keeps the from
 * page of every request it sent until Answered removes it, and refuses nearby repeats in the
 * meantime.
 */
#include "reader/reading/PageRequests.h"

#include <algorithm>

bool FindLaterGap(const ScreenEdges& screen, const QList<int>& stored, PageGap* gap) {
    // The unsigned cast also rejects a last page before the first, so the screen may span at most
    // 101 pages.
    if (screen.hasNext != 0 || screen.firstPage == 0 ||
        static_cast<unsigned>(screen.lastPage - screen.firstPage) > 100u)
        return false;
    if (stored.isEmpty())
        return false;
    const int highest = stored.last();
    // Until the pages the thread had when it was followed are all stored, the server's own
    // download fills the gaps.
    if (highest < screen.pageCount)
        return false;
    int p = screen.lastPage;
    if (p >= highest)
        return false;
    auto next = std::lower_bound(stored.begin(), stored.end(), p);
    if (next != stored.end() && *next == p)
        ++next;
    // Walks the consecutive run from the screen's last page. With lastPage 5 and stored {1..7,
    // 12}, the run ends at 7 and next is 12, so the gap goes from 5 to min(12, 17) = 12 with
    // runEdge 7.
    while (next != stored.end() && *next == p + 1) {
        p = *next;
        ++next;
    }
    // With no stored page beyond the run, the gap has no upper bound to ask for.
    if (next == stored.end())
        return false;
    gap->from = screen.lastPage;
    gap->to = std::min(*next, p + 10);
    gap->runEdge = p;
    return true;
}

bool FindEarlierGap(const ScreenEdges& screen, const QList<int>& stored, PageGap* gap) {
    if (screen.hasPrevious != 0 || screen.firstPage <= 1)
        return false;
    // Pages up to the screen's first page, which must itself be stored.
    auto end = std::upper_bound(stored.begin(), stored.end(), screen.firstPage);
    if (end == stored.begin() || *(end - 1) != screen.firstPage)
        return false;
    auto at = end - 1;
    int p = screen.firstPage;
    int below = 1;
    // Walks down the consecutive run. below becomes the nearest stored page under it, or stays 1
    // when the run reaches the first stored page.
    while (at != stored.begin()) {
        --at;
        if (*at != p - 1) {
            below = *at;
            break;
        }
        p = *at;
    }
    int lower = below;
    if (p - below > 10)
        lower = p - 10;
    // With firstPage 30 and stored {1, 2, 25..30}, p is 25, below is 2 and lower is 15, so pages
    // are asked from 25 down to 15. A run starting at page 1 has nothing before it.
    if (p <= 1 || screen.firstPage - p > 50 || screen.lastPage - p > 150)
        return false;
    gap->from = p;
    gap->to = lower;
    gap->runEdge = p;
    return true;
}

ReaderPageRequests::ReaderPageRequests(StoredPagesReader readStored, ServerRequestSink* sink)
    : readStored_(std::move(readStored)), sink_(sink) {}

bool ReaderPageRequests::RequestLaterPages(const ScreenEdges& screen) {
    if (screen.hasNext != 0 || screen.firstPage == 0)
        return false;
    QList<int> stored;
    if (!readStored_ || !readStored_(stored))
        return false;
    PageGap gap;
    if (!FindLaterGap(screen, stored, &gap))
        return false;
    // A request from a page at most 8 before the end of the stored run is still pending.
    std::lock_guard lock(mutex_);
    // later_ holds each request's from page, so a new gap is refused while its run edge lies 0 to
    // 8 pages after one of them.
    for (int e : later_)
        if (e <= gap.runEdge && gap.runEdge - e < 9)
            return false;
    if (sink_)
        sink_->NeedLaterPages(screen.focusPageNo, gap.from, gap.to);
    // Recorded even without a sink, so repeats are refused the same way.
    later_.append(gap.from);
    return true;
}

bool ReaderPageRequests::RequestEarlierPages(const ScreenEdges& screen) {
    if (screen.hasPrevious != 0 || screen.firstPage <= 1)
        return false;
    QList<int> stored;
    if (!readStored_ || !readStored_(stored))
        return false;
    PageGap gap;
    if (!FindEarlierGap(screen, stored, &gap))
        return false;
    std::lock_guard lock(mutex_);
    // The mirror image of the later check: refused while a pending from page lies 0 to 8 pages
    // above the run edge.
    for (int e : earlier_)
        if (e >= gap.runEdge && e - gap.runEdge < 9)
            return false;
    if (sink_)
        sink_->NeedEarlierPages(screen.focusPageNo, gap.from, gap.to);
    earlier_.append(gap.from);
    return true;
}

void ReaderPageRequests::Answered(int page) {
    std::lock_guard lock(mutex_);
    // Only the first equal entry leaves each list, so a page queued twice stays once.
    later_.removeOne(page);
    earlier_.removeOne(page);
}

QList<int> ReaderPageRequests::LaterRequests() const {
    std::lock_guard lock(mutex_);
    return later_;
}

QList<int> ReaderPageRequests::EarlierRequests() const {
    std::lock_guard lock(mutex_);
    return earlier_;
}
