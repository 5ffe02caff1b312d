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

// The reading filter of a position, with the lists its mode needs (as they were read).
ReadingFilter FilterOf(const QString& starter, int viewMode, const QHash<int, QStringList>& lists) {
    ReadingFilter filter;
    filter.mode = viewMode;
    filter.starter = starter;
    switch (ReadingFilter::ListOf(filter.mode)) {
    case 2:
        filter.chosenPeople = lists.value(2);
        break;
    case 4:
        filter.blockedPeople = lists.value(4);
        break;
    case 5:
        filter.chosenWords = lists.value(5);
        break;
    default:
        break;
    }
    return filter;
}

// Post by post from the page the reading stopped on: for the word filter, which looks at what
// each post says, and for a file without a read end, whose saved screen stands in for it.
bool CountPostByPost(const QString& dbFile, const ReadingFilter& filter,
                     const ViewPosition& position, bool hasEnd, const ThreadPost& end,
                     UnreadPosts& unread) {
    const int fromPage = hasEnd ? end.pageNo : position.pageNo;
    const int lastPage = std::numeric_limits<int>::max();
    QList<ThreadPost> posts;
    if (filter.mode == OnlyWords ? !ReadWebpageFromDB(dbFile, fromPage, lastPage, posts)
                                 : !ReadPostKeysFromDB(dbFile, fromPage, lastPage, posts))
        return false;
    int screenLeft = hasEnd ? 0 : ScreenSize(filter.mode);
    for (const ThreadPost& post : posts) {
        if (hasEnd ? !StoredAfter(post.pageNo, post.time, post.author, end.pageNo, end.time,
                                  end.author)
                   : StoredAfter(position.pageNo, position.time, position.author, post.pageNo,
                                 post.time, post.author))
            continue;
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

// From what the overview counted: the read end's own page post by post, the later pages as
// the file's engine counted them.
bool CountFromOverview(const QString& dbFile, const ReadingFilter& filter,
                       const ThreadOverview& overview, UnreadPosts& unread) {
    const ThreadPost& end = overview.readEnd;
    for (const ThreadPost& post : overview.stopPageKeys)
        if (StoredAfter(post.pageNo, post.time, post.author, end.pageNo, end.time, end.author) &&
            filter.Passes(post.author, QString()) && unread.count++ == 0)
            unread.first = ThreadPost{post.pageNo, post.author, post.time, QString()};
    const ChosenPostsAfter& later = overview.chosenAfterStop;
    unread.count += later.posts;
    if (unread.first.pageNo != 0 || later.posts == 0)
        return true;
    // The first new post is on a later page: the first on it that the mode shows.
    QList<ThreadPost> page;
    if (!ReadPostKeysFromDB(dbFile, later.firstPage, later.firstPage, page))
        return false;
    for (const ThreadPost& post : page)
        if (filter.Passes(post.author, QString())) {
            unread.first = ThreadPost{post.pageNo, post.author, post.time, QString()};
            break;
        }
    return true;
}

} // namespace

CountChoice UnreadCountChoice(const QString& starter) {
    return [starter](const ThreadOverview& overview) -> std::optional<AuthorChoice> {
        const ReadingFilter filter = FilterOf(starter, overview.position.viewMode, overview.lists);
        switch (filter.mode) {
        case OnlyStarter:
            return AuthorChoice{AuthorChoice::Only, {starter}};
        case HighlightStarter:
        case HighlightChosen:
            return AuthorChoice{AuthorChoice::Everyone, {}};
        case OnlyChosen:
            return AuthorChoice{AuthorChoice::Only, filter.chosenPeople};
        case BlockChosen:
            return AuthorChoice{AuthorChoice::AllBut, filter.blockedPeople};
        default:
            return std::nullopt; // the words are in the text
        }
    };
}

bool CountUnreadPosts(const QString& dbFile, const QString& starter, UnreadPosts& unread) {
    unread = UnreadPosts();
    ThreadOverview overview;
    if (!ReadThreadOverview(dbFile, overview, UnreadCountChoice(starter))) {
        // A file whose position cannot be read claims nothing; one that fails after it does.
        ViewPosition position;
        return !ReadViewPosition(dbFile, position);
    }
    return CountUnreadPosts(dbFile, starter, overview, unread);
}

bool CountUnreadPosts(const QString& dbFile, const QString& starter, const ThreadOverview& overview,
                      UnreadPosts& unread) {
    unread = UnreadPosts();
    if (!overview.hasPosition)
        return true; // never read: nothing to claim either way
    unread.everRead = true;
    unread.viewMode = overview.position.viewMode;
    const ReadingFilter filter = FilterOf(starter, overview.position.viewMode, overview.lists);
    if (overview.counted)
        return CountFromOverview(dbFile, filter, overview, unread);
    return CountPostByPost(dbFile, filter, overview.position, overview.hasReadEnd, overview.readEnd,
                           unread);
}
