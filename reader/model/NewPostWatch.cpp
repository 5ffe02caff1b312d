/*
 * Decides which stored pages deserve a desktop notice. It compares each follow's newest stored
 * post with a mark it remembers per follow. Stored-page reports collect dirty follows and restart
 * a quiet timer; a longest-pass timer bounds the wait. When either fires, or a refresh ends for a
 * dirty follow, `CheckPass` examines the dirty follows. `Examine` always moves the mark on, but
 * returns a notice only for a settled follow with notices on. It also requires that the reader was
 * not waiting for its own request and that the starter or the chosen people posted after the mark.
 */
#include "reader/model/NewPostWatch.h"

#include "reader/model/ReadingTypes.h"
#include "reader/model/UnreadPosts.h"
#include "store/ThreadDatabase.h"

#include <algorithm>
#include <limits>

namespace {

// Stored order of two posts, by page, time and author through `StoredAfter`.
bool After(const ThreadPost& a, const ThreadPost& b) {
    return StoredAfter(a.pageNo, a.time, a.author, b.pageNo, b.time, b.author);
}

} // namespace

// A switch stored in the thread file wins; without one, the follow's `deleteFocus` of 0 turns
// notices on.
bool FollowNoticesOn(const FollowRecord& follow) {
    bool on = false;
    if (ReadNoticeSwitch(follow.dbFileName, on))
        return on;
    return follow.deleteFocus == 0;
}

// Walks the lines in order and returns the first that still has text once control characters
// become spaces and runs of whitespace are collapsed. All-blank or empty content gives an empty
// string.
QString FirstLineOf(const QString& content, int maxChars) {
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        QString text;
        text.reserve(line.size());
        // Control characters of the web would only garble a notice.
        for (const QChar c : line)
            text.append(c.category() == QChar::Other_Control ? QChar(u' ') : c);
        text = text.simplified();
        if (text.isEmpty())
            continue;
        // With maxChars 80 and a 100-character line, the first 80 characters are kept plus an
        // ellipsis. If the 80th is a high surrogate, only 79 are kept so a pair is never split.
        if (text.size() > maxChars) {
            int cut = maxChars;
            if (text.at(cut - 1).isHighSurrogate())
                --cut;
            text = text.left(cut) + QStringLiteral("…");
        }
        return text;
    }
    return QString();
}

// Both timers are single-shot and end in `CheckPass`, which stops both. The quiet timer restarts
// on each stored page; the longest one runs from the first page of a pass.
NewPostWatch::NewPostWatch(QObject* parent) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    longest_.setSingleShot(true);
    longest_.setInterval(kLongestPassMs);
    connect(&quiet_, &QTimer::timeout, this, &NewPostWatch::CheckPass);
    connect(&longest_, &QTimer::timeout, this, &NewPostWatch::CheckPass);
}

bool NewPostWatch::LastPost(const QString& dbFile, ThreadPost& last) {
    QList<ThreadPost> posts;
    if (!ReadNewestPagePostKeys(dbFile, posts) || posts.isEmpty())
        return false;
    // `After(b, a)` serves as "less than", so `max_element` yields the newest post in stored
    // order.
    last = *std::max_element(posts.cbegin(), posts.cend(),
                             [](const ThreadPost& a, const ThreadPost& b) { return After(b, a); });
    return true;
}

// Forgets earlier marks and pending follows. If the follow list cannot be read, nothing is known,
// and each follow is then first met in `Examine` as unsettled.
void NewPostWatch::Start() {
    known_.clear();
    dirty_.clear();
    QList<FollowRecord> follows;
    if (!ListFollowedThreads(follows))
        return;
    for (const FollowRecord& follow : follows) {
        Known known;
        known.hasMark = LastPost(follow.dbFileName, known.mark);
        // A first walk cut short by the last exit goes on without notices.
        known.settled = known.hasMark && known.mark.pageNo >= follow.pageCount;
        known_.insert(follow.focusPageNo, known);
    }
}

bool NewPostWatch::Settled(int followNo) const {
    const auto found = known_.constFind(followNo);
    return found != known_.constEnd() && found->settled;
}

void NewPostWatch::OnPageStored(int followNo, int) {
    // Each follow is listed once, however many of its pages arrive in a pass.
    if (!dirty_.contains(followNo))
        dirty_.append(followNo);
    quiet_.start();
    // The longest timer is not restarted, so a steady stream of pages still ends a pass after
    // `kLongestPassMs`.
    if (!longest_.isActive())
        longest_.start();
}

void NewPostWatch::OnRefreshDone(int followNo) {
    // A refresh end ends the whole pass at once, but only when its follow stored something in it.
    if (dirty_.contains(followNo))
        CheckPass();
}

void NewPostWatch::OnReaderAsked(int followNo) {
    // A follow first heard of here is new: `known_` makes it unsettled.
    known_[followNo].askedAt.start();
}

void NewPostWatch::OnReaderAnswered(int followNo) {
    const auto found = known_.find(followNo);
    // An answer without a matching open request is ignored.
    if (found == known_.end() || !found->askedAt.isValid())
        return;
    // What the answer stored belongs to the reader's request, not to a pass.
    if (dirty_.contains(followNo)) {
        NewPostNotice ignored;
        // Examining now moves the mark past the pages the reader asked for, and the notice it may
        // build is thrown away. The next pass then sees only later posts.
        Examine(followNo, ignored);
        dirty_.removeAll(followNo);
    }
    found->askedAt.invalidate();
}

void NewPostWatch::CheckPass() {
    quiet_.stop();
    longest_.stop();
    // The pending list is taken and cleared before examining, so pages stored during the checks
    // start the next pass.
    const QList<int> follows = std::exchange(dirty_, {});
    NewPostNotice notice;
    for (int followNo : follows) {
        NewPostNotice found;
        if (!Examine(followNo, found))
            continue;
        // The first follow with a notice supplies it, and each later one only counts. For example,
        // with follows A (nothing), B and C (both new posts), the notice is B's with
        // `otherFollows` 1.
        if (notice.count == 0)
            notice = found;
        else
            ++notice.otherFollows;
    }
    if (notice.count > 0)
        emit noticeDue(notice);
    // Every pass ends with `passChecked`, even with no notice and no dirty follows.
    emit passChecked(notice.count > 0);
}

bool NewPostWatch::Examine(int followNo, NewPostNotice& notice) {
    FollowRecord follow;
    if (!ReadFollowedThread(followNo, follow)) {
        // A follow no longer in the catalogue loses its entry.
        known_.remove(followNo);
        return false;
    }
    // `operator[]` makes an unsettled entry for a follow not yet known.
    Known& known = known_[followNo];
    ThreadPost last;
    if (!LastPost(follow.dbFileName, last))
        return false;

    // A request older than `kReaderAskMs` no longer holds the pages back, and is closed here.
    const bool asked =
        known.askedAt.isValid() && !known.askedAt.hasExpired(NewPostWatch::kReaderAskMs);
    if (!asked)
        known.askedAt.invalidate();
    // Read before the mark moves, so a follow that settles in this pass gets no notice for it.
    const bool wasSettled = known.settled && known.hasMark;
    const ThreadPost mark = known.mark;
    // The mark moves to the newest post whatever is decided below, so suppressed posts are never
    // counted again.
    known.mark = last;
    known.hasMark = true;
    known.settled = known.settled || last.pageNo >= follow.pageCount;
    if (!wasSettled || asked || !enabled_ || !After(last, mark) || !FollowNoticesOn(follow))
        return false;

    // Whose posts count: the chosen people's in "只看某些人", the starter's otherwise.
    ViewPosition position;
    QStringList people;
    // Only "只看某些人" counts list 2; every other mode counts the thread's starter alone.
    if (ReadViewPosition(follow.dbFileName, position) && position.viewMode == OnlyChosen)
        ReadSomeBodyList(follow.dbFileName, 2, people);
    else
        people = {follow.webpageAuthor};

    QList<ThreadPost> posts;
    // Reads from the mark's page up to the last page; posts on that page up to the mark itself are
    // dropped by `After`.
    if (!ReadPostKeysFromDB(follow.dbFileName, mark.pageNo, std::numeric_limits<int>::max(), posts))
        return false;
    QList<ThreadPost> fresh;
    for (const ThreadPost& post : posts)
        if (After(post, mark) && people.contains(post.author))
            fresh.append(post);
    if (fresh.isEmpty())
        return false;
    // Ascending stored order, so `first` is the earliest new post and `authors` follows the order
    // of first appearance.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const ThreadPost& a, const ThreadPost& b) { return After(b, a); });

    notice.followNo = followNo;
    notice.title = follow.webpageName;
    notice.count = static_cast<int>(fresh.size());
    notice.first = fresh.first();
    for (const ThreadPost& post : fresh)
        if (!notice.authors.contains(post.author))
            notice.authors.append(post.author);
    QList<ThreadPost> page;
    // Post keys carry no content, so the first post's page is read whole and the post is found by
    // author and time. If it cannot be read, `firstLine` stays empty.
    if (ReadWebpageFromDB(follow.dbFileName, notice.first.pageNo, notice.first.pageNo, page))
        for (const ThreadPost& post : page)
            if (post.author == notice.first.author && post.time == notice.first.time) {
                notice.firstLine = FirstLineOf(post.content);
                break;
            }
    return true;
}
