#include "reader/model/UnreadPosts.h"

#include "reader/model/ReadingFilter.h"
#include "reader/model/ReadingTypes.h"
#include "store/ThreadDatabase.h"

#include <limits>

bool StoredAfter(int pageA, const QString& timeA, const QString& authorA, int pageB,
                 const QString& timeB, const QString& authorB) {
    if (pageA != pageB)
        return pageA > pageB;
    if (timeA != timeB)
        return timeA > timeB;
    return authorA > authorB;
}

namespace {

// The count once the position and the read end are known; the lists and the posts come from
// the overview when there is one, else from the file.
bool CountFrom(const QString& dbFile, const QString& starter, const ViewPosition& position,
               bool hasEnd, const ThreadPost& end, const ThreadOverview* overview,
               UnreadPosts& unread) {
    unread.everRead = true;
    unread.viewMode = position.viewMode;

    ReadingFilter filter;
    filter.mode = position.viewMode;
    filter.starter = starter;
    const int list = ReadingFilter::ListOf(filter.mode);
    QStringList* entries = list == 2   ? &filter.chosenPeople
                           : list == 4 ? &filter.blockedPeople
                           : list == 5 ? &filter.chosenWords
                                       : nullptr;
    if (entries) {
        if (overview)
            *entries = overview->lists.value(list);
        else if (!ReadSomeBodyList(dbFile, list, *entries))
            return false;
    }

    const int fromPage = hasEnd ? end.pageNo : position.pageNo;
    // Only the word filter looks at what a post says.
    QList<ThreadPost> posts;
    const int lastPage = std::numeric_limits<int>::max();
    if (filter.mode == OnlyWords) {
        if (!ReadWebpageFromDB(dbFile, fromPage, lastPage, posts))
            return false;
    } else if (overview) {
        posts = overview->postKeysFromStop;
    } else if (!ReadPostKeysFromDB(dbFile, fromPage, lastPage, posts)) {
        return false;
    }

    // Without a read end the saved screen stands in for it: its posts were shown.
    int screenLeft = hasEnd ? 0 : ScreenSize(filter.mode);
    for (const ThreadPost& post : posts) {
        if (hasEnd) {
            if (!StoredAfter(post.pageNo, post.time, post.author, end.pageNo, end.time, end.author))
                continue;
        } else if (StoredAfter(position.pageNo, position.time, position.author, post.pageNo,
                               post.time, post.author)) {
            continue;
        }
        if (!filter.Passes(post.author, post.content))
            continue;
        if (screenLeft > 0) {
            --screenLeft;
            continue;
        }
        if (unread.count++ == 0)
            unread.first = ThreadPost{post.pageNo, post.author, post.time, QString()};
    }
    return true;
}

} // namespace

bool CountUnreadPosts(const QString& dbFile, const QString& starter, UnreadPosts& unread) {
    unread = UnreadPosts();
    ViewPosition position;
    if (!ReadViewPosition(dbFile, position))
        return true; // never read (or unreadable: nothing to claim either way)
    ThreadPost end;
    const bool hasEnd = ReadReadEnd(dbFile, end);
    return CountFrom(dbFile, starter, position, hasEnd, end, nullptr, unread);
}

bool CountUnreadPosts(const QString& dbFile, const QString& starter, const ThreadOverview& overview,
                      UnreadPosts& unread) {
    unread = UnreadPosts();
    if (!overview.hasPosition)
        return true;
    return CountFrom(dbFile, starter, overview.position, overview.hasReadEnd, overview.readEnd,
                     &overview, unread);
}
