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

bool CountUnreadPosts(const QString& dbFile, const QString& starter, UnreadPosts& unread) {
    unread = UnreadPosts();
    ViewPosition position;
    if (!ReadViewPosition(dbFile, position))
        return true; // never read (or unreadable: nothing to claim either way)
    unread.everRead = true;
    unread.viewMode = position.viewMode;

    ReadingFilter filter;
    filter.mode = position.viewMode;
    filter.starter = starter;
    switch (ReadingFilter::ListOf(filter.mode)) {
    case 2:
        if (!ReadSomeBodyList(dbFile, 2, filter.chosenPeople))
            return false;
        break;
    case 4:
        if (!ReadSomeBodyList(dbFile, 4, filter.blockedPeople))
            return false;
        break;
    case 5:
        if (!ReadSomeBodyList(dbFile, 5, filter.chosenWords))
            return false;
        break;
    default:
        break;
    }

    ThreadPost end;
    const bool hasEnd = ReadReadEnd(dbFile, end);
    const int fromPage = hasEnd ? end.pageNo : position.pageNo;
    // Only the word filter looks at what a post says.
    QList<ThreadPost> posts;
    const int lastPage = std::numeric_limits<int>::max();
    if (!(filter.mode == OnlyWords ? ReadWebpageFromDB(dbFile, fromPage, lastPage, posts)
                                   : ReadPostKeysFromDB(dbFile, fromPage, lastPage, posts)))
        return false;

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
