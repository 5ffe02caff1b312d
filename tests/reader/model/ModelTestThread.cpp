/*
 * Builds a followed thread in the test home's catalogue and fills its database with posts whose
 * times and texts follow from page number and index, so a test can predict every stored post.
 * StorePage saves one page through SavePage, StorePages writes many pages as raw table rows in one
 * go, and AllPosts and PostAt read them back. KeyOf and KeysOf reduce posts to page, author and
 * time for comparing lists. RecordingObserver keeps a note of each reading event and can pump the
 * event loop until a message has arrived a given number of times.
 */
#include "tests/reader/model/ModelTestThread.h"

#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/DbAccess.h"
#include "store/ThreadDatabase.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

// The address is built from dbFile_ as CreateThreadDatabase left it, so each thread gets its own
// address and FindFollowNumber finds this follow alone; a follow number of 0 or less fails the
// EXPECT.
ModelTestThread::ModelTestThread(const QString& starter, int pageCount) : starter_(starter) {
    EXPECT_TRUE(EnsureCatalogueFile());
    EXPECT_TRUE(CreateThreadDatabase(dbFile_));
    const QString address = QStringLiteral("http://bbs.example.test/thread/") + dbFile_;
    EXPECT_TRUE(
        AddFollowedThread(address, QStringLiteral("测试帖子"), starter_, dbFile_, pageCount));
    followNo_ = FindFollowNumber(address);
    EXPECT_GT(followNo_, 0);
}

// Each time is a fixed base plus pageNo*1000+index seconds, so posts order by page, then index,
// while a page has fewer than 1000 posts; page 2, index 3 gives 2003 s, "2020-01-01 00:33:23".
QString ModelTestThread::TimeOf(int pageNo, int index) {
    static const QDateTime base(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    return base.addSecs(qint64(pageNo) * 1000 + index)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Content begins "p<page>-<index>", so every post is unique and its origin is readable; the
// optional words callback adds a suffix.
void ModelTestThread::StorePage(int pageNo, const QStringList& authors,
                                const std::function<QString(int, int)>& words) {
    QList<ThreadPost> posts;
    for (int i = 0; i < authors.size(); ++i) {
        QString content = QStringLiteral("p%1-%2").arg(pageNo).arg(i);
        if (words)
            content += words(pageNo, i);
        posts.append(ThreadPost{pageNo, authors[i], TimeOf(pageNo, i), content});
    }
    ASSERT_TRUE(SavePage(dbFile_, posts, pageNo,
                         QStringLiteral("http://bbs.example.test/page/%1").arg(pageNo)));
}

// Writes PageInfo rows of 2 columns and TieInfo rows of 4, which are page, time, author and
// content, with the same content and times as StorePage, so both ways store equal posts.
void ModelTestThread::StorePages(int first, int last,
                                 const std::function<QStringList(int)>& authorsOf,
                                 const std::function<QString(int, int)>& words) {
    DbRowList pageRows;
    DbRowList postRows;
    for (int page = first; page <= last; ++page) {
        pageRows.append(DbRow{QString::number(page),
                              QStringLiteral("http://bbs.example.test/page/%1").arg(page)});
        const QStringList authors = authorsOf(page);
        for (int i = 0; i < authors.size(); ++i) {
            QString content = QStringLiteral("p%1-%2").arg(page).arg(i);
            if (words)
                content += words(page, i);
            postRows.append(DbRow{QString::number(page), TimeOf(page, i), authors[i], content});
        }
    }
    DbError error;
    ASSERT_TRUE(InsertRows(pageRows, dbFile_, QStringLiteral("PageInfo"), false, 2, 60, error));
    ASSERT_TRUE(InsertRows(postRows, dbFile_, QStringLiteral("TieInfo"), false, 4, 60, error));
}

QList<ThreadPost> ModelTestThread::AllPosts() const {
    QList<ThreadPost> posts;
    // LatestSentinelPage as the upper bound reads from page 1 through the newest stored page.
    EXPECT_TRUE(ReadWebpageFromDB(dbFile_, 1, LatestSentinelPage, posts));
    return posts;
}

ThreadPost ModelTestThread::PostAt(int pageNo, int i) const {
    QList<ThreadPost> posts;
    EXPECT_TRUE(ReadWebpageFromDB(dbFile_, pageNo, pageNo, posts));
    // An index out of range gives a default ThreadPost, so later comparisons fail on it.
    return i >= 0 && i < posts.size() ? posts[i] : ThreadPost();
}

// Content is left out: a key names a post by page, author and time alone.
PostKey KeyOf(const ReadingPost& post) {
    return {post.pageNo, post.author, post.time};
}

PostKey KeyOf(const ThreadPost& post) {
    return {post.pageNo, post.author, post.time};
}

QList<PostKey> KeysOf(const QList<ReadingPost>& posts) {
    QList<PostKey> keys;
    for (const ReadingPost& post : posts)
        keys.append(KeyOf(post));
    return keys;
}

void RecordingObserver::OnReadingEvent(const ReadingEvent& event) {
    notes.append(Note{event.Message(), event.WParam(), event.LParam()});
    if (onEvent)
        onEvent(event);
}

// Count covers every note so far, including ones recorded before this call; the result is false if
// the timeout passes first.
bool RecordingObserver::WaitFor(int message, int count, int timeoutMs) {
    return PumpUntil([&] { return Count(message) >= count; }, timeoutMs);
}

int RecordingObserver::Count(int message) const {
    int n = 0;
    for (const Note& note : notes)
        n += note.message == message;
    return n;
}
