/*
 * Tests the catalogue store, which keeps followed threads in the WebpageBaseInfo table and
 * front-page items in TianyaFocusInfo, all inside a temporary home. The fixture creates the
 * catalogue file and clears the log before each test, so every test starts with empty tables and
 * can check what gets logged. Follows are added with AddFollowedThread, looked up by address or by
 * number, marked, and finally purged. The tests pin follow numbers, stored texts and what the
 * purge leaves on disk.
 */
#include "store/Catalogue.h"
#include "common/ProgramDirectory.h"
#include "common/Utilities.h"
#include "store/CatalogueFile.h"
#include "store/DbAccess.h"
#include "store/ThreadDatabase.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>
#include <gtest/gtest.h>

namespace {

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureCatalogueFile());
        ClearLog();
    }

    // Read failures use EXPECT rather than ASSERT so the helper can still return a value; a
    // missing follow then yields a default record.
    static FollowRecord Follow(int number) {
        FollowRecord follow;
        EXPECT_TRUE(ReadFollowedThread(number, follow)) << number;
        return follow;
    }

    // Each test gets its own temporary home, so catalogue, thread and lock files never leak
    // between tests.
    TempHome home;
};

// Column names and declared types of a catalogue table, in order.
QList<QString> Columns(const QString& table) {
    DbRowList rows;
    DbError error;
    EXPECT_TRUE(QueryRows(QStringLiteral("pragma table_info(") + table + QStringLiteral(");"), rows,
                          error, kCatalogueName));
    QList<QString> columns;
    for (const DbRow& row : rows)
        columns.append(row[1] + QLatin1Char(' ') + row[2].toLower() +
                       (row[5] == QLatin1String("1") ? QStringLiteral(" key") : QString()));
    return columns;
}

TEST_F(CatalogueTest, DeliveredFileHasBothTablesEmptyWithTheirColumnsInOrder) {
    EXPECT_EQ(Columns(QStringLiteral("WebpageBaseInfo")),
              (QList<QString>{"FocusPageNo integer key", "WebpageUrl text", "WebpageName text",
                              "NotifyDelTime text", "WebpageAuthor text", "DBFileName text",
                              "RenovateSpan integer", "DeleteFocus integer", "PageCount integer"}));
    EXPECT_EQ(Columns(QStringLiteral("TianyaFocusInfo")),
              (QList<QString>{"TianyaFocusNo integer key", "FocusType text", "FocusTitle text",
                              "FocusUrl text"}));
    QList<FollowRecord> follows;
    QList<FocusItem> items;
    EXPECT_TRUE(ListFollowedThreads(follows));
    EXPECT_TRUE(ListFrontPageItems(items));
    EXPECT_TRUE(follows.isEmpty());
    EXPECT_TRUE(items.isEmpty());
}

TEST_F(CatalogueTest, AnExistingCatalogueIsNeverReplaced) {
    ASSERT_TRUE(AddFollowedThread("http://a/1", "t", "u", "1.db", 3));
    // Calling it again on an existing file must keep the row added before.
    ASSERT_TRUE(EnsureCatalogueFile());
    QList<FollowRecord> follows;
    ASSERT_TRUE(ListFollowedThreads(follows));
    EXPECT_EQ(follows.size(), 1);
}

TEST_F(CatalogueTest, ANewFollowIsStoredAsATemporaryReadingWithItsTextsIntact) {
    // Quotes, a semicolon, a comment marker, an emoji and a tab, each of which must come back
    // unchanged.
    const QString title = QStringLiteral("it's \"天涯\"; -- 😀\t'');");
    const QString author = QStringLiteral("O'Brien");
    const qint64 before = std::time(nullptr);
    ASSERT_TRUE(
        AddFollowedThread("http://Forum/Post-1.shtml", title, author, "1-20200101-000000.db", 42));

    QList<FollowRecord> follows;
    ASSERT_TRUE(ListFollowedThreads(follows));
    ASSERT_EQ(follows.size(), 1);
    const FollowRecord& f = follows.first();
    EXPECT_GT(f.focusPageNo, 0);
    EXPECT_EQ(f.webpageUrl, QStringLiteral("http://Forum/Post-1.shtml"));
    EXPECT_EQ(f.webpageName, title);
    EXPECT_EQ(f.webpageAuthor, author);
    EXPECT_EQ(f.dbFileName, QStringLiteral("1-20200101-000000.db"));
    // A new follow starts with 300 and deleteFocus 1; MarkFollowPermanent, used later, sets
    // deleteFocus to 0.
    EXPECT_EQ(f.renovateSpan, 300);
    EXPECT_EQ(f.deleteFocus, 1);
    EXPECT_EQ(f.pageCount, 42);
    // The stored time is parsed back and must fall between the clock readings taken before the add
    // and now, both in whole seconds.
    const qint64 followed = ParseTimeText(f.notifyDelTime);
    EXPECT_GE(followed, before);
    EXPECT_LE(followed, static_cast<qint64>(std::time(nullptr)));

    EXPECT_EQ(Follow(f.focusPageNo).webpageName, title);
}

TEST_F(CatalogueTest, FindingAFollowByAddress) {
    ASSERT_TRUE(AddFollowedThread("http://forum/a-1.shtml", "A", "x", "1.db", 1));
    ASSERT_TRUE(AddFollowedThread("http://forum/B-2.shtml", "B", "y", "2.db", 1));
    const struct {
        const char* address;
        bool followed;
        int number;
    } cases[] = {
        {"http://forum/a-1.shtml", true, 1},
        {"HTTP://FORUM/A-1.SHTML", true, 0}, // followed, but the number needs the exact text
        {"http://forum/B-2.shtml", true, 2},
        {"http://forum/b-2.shtml", true, 0},
        {"http://forum/c-3.shtml", false, 0},
        {"' or '1'='1", false, 0},
    };
    // IsThreadFollowed matches addresses regardless of case, but FindFollowNumber needs the exact
    // text and returns 0 when nothing matches. The quote-laden address neither matches nor fails.
    // Numbers 1 and 2 follow insertion order in a fresh catalogue.
    for (const auto& c : cases) {
        EXPECT_EQ(IsThreadFollowed(QString::fromUtf8(c.address)), c.followed) << c.address;
        EXPECT_EQ(FindFollowNumber(QString::fromUtf8(c.address)), c.number) << c.address;
    }
}

TEST_F(CatalogueTest, ReaderMarksAndRemovesFollowsByNumber) {
    ASSERT_TRUE(AddFollowedThread("http://f/1", "one", "a", "1.db", 1));
    ASSERT_TRUE(AddFollowedThread("http://f/2", "two", "b", "2.db", 1));

    // In a fresh catalogue the two follows hold numbers 1 and 2.
    ASSERT_TRUE(MarkFollowPermanent(1));
    EXPECT_EQ(Follow(1).deleteFocus, 0);
    EXPECT_EQ(Follow(2).deleteFocus, 1);
    ASSERT_TRUE(MarkFollowDeleted(1));
    EXPECT_EQ(Follow(1).deleteFocus, 1);

    // Only the follow with the given number gets the new time.
    ASSERT_TRUE(SetNotifyDelTime(QStringLiteral("2021-02-03 04:05:06"), 2));
    EXPECT_EQ(Follow(2).notifyDelTime, QStringLiteral("2021-02-03 04:05:06"));
    EXPECT_NE(Follow(1).notifyDelTime, QStringLiteral("2021-02-03 04:05:06"));

    ASSERT_TRUE(DeleteFollowedThread(2));
    FollowRecord gone;
    EXPECT_FALSE(ReadFollowedThread(2, gone));
    EXPECT_FALSE(ReadFollowedThread(99, gone));
    EXPECT_TRUE(ErrorMessages().isEmpty()); // a missing row is not a database failure

    // A removed follow's number is not given to the next thread.
    ASSERT_TRUE(AddFollowedThread("http://f/3", "three", "c", "3.db", 1));
    // With 1 and 2 used and 2 removed, the next follow still gets 3.
    EXPECT_EQ(FindFollowNumber("http://f/3"), 3);
}

QStringList LockFiles() {
    // Hidden and system entries are included, so no leftover lock escapes the count; names come
    // back sorted.
    return QDir(LockDirectory()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Following and leaving a thread many times, then the purge at the next start: no lock file
// outlives its thread file, also those an earlier run left behind.
TEST_F(CatalogueTest, PurgedFollowsLeaveNoLockFileBehind) {
    QString kept;
    ASSERT_TRUE(CreateThreadDatabase(kept));
    ASSERT_TRUE(AddFollowedThread(QStringLiteral("http://f/kept"), "kept", "a", kept, 1));
    // This is the one permanent follow; every follow made in the loop is marked deleted and must
    // be purged.
    ASSERT_TRUE(MarkFollowPermanent(FindFollowNumber(QStringLiteral("http://f/kept"))));
    for (int i = 0; i < 500; ++i) {
        QString db;
        ASSERT_TRUE(CreateThreadDatabase(db)) << i;
        const QString address = QStringLiteral("http://f/%1").arg(i);
        ASSERT_TRUE(AddFollowedThread(address, "t", "a", db, 1)) << i;
        // Saving a page creates the thread file's lock file, so each round leaves a lock for the
        // purge to handle.
        ASSERT_TRUE(SavePage(db, {ThreadPost{1, "a", "2020-01-01 00:00:00", "x"}}, 1, address));
        ASSERT_TRUE(MarkFollowDeleted(FindFollowNumber(address))) << i;
    }
    // What an earlier run left: the lock of a thread file that is gone, and a lock file of
    // something that is not a thread file.
    home.WriteFile(QStringLiteral("lock/7-20200101-000000.db"), "");
    home.WriteFile(QStringLiteral("lock/other.lock"), "");
    // Confirms the locks exist before the purge, so the checks after it cannot pass on an empty
    // directory.
    ASSERT_GE(LockFiles().size(), 503);

    PurgeDeletedFollows();
    QList<FollowRecord> left;
    ASSERT_TRUE(ListFollowedThreads(left));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].dbFileName, kept);
    // Each remaining lock must be the kept file's, the unrelated other.lock, or the lock of a file
    // that still exists in the home.
    for (const QString& name : LockFiles())
        EXPECT_TRUE(name == QFileInfo(kept).fileName() || name == QLatin1String("other.lock") ||
                    QFile::exists(home.File(name)))
            << name.toStdString();
    EXPECT_LE(LockFiles().size(), 3);
    // Only the kept thread file and ForumData.db remain among the .db files, so the 500 purged
    // thread files are gone as well.
    EXPECT_EQ(QDir(home.Path()).entryList({QStringLiteral("*.db")}, QDir::Files),
              (QStringList{QFileInfo(kept).fileName(), QStringLiteral("ForumData.db")}));
}

TEST_F(CatalogueTest, FrontPageItemsAreReplacedInOrder) {
    // The quote in "a'1" is stored like any other character, and the second call replaces the
    // whole first list.
    const QList<FocusItem> first = {{"推荐", "a'1", "http://a/1"}, {"热帖", "b", "http://b/2"}};
    ASSERT_TRUE(ReplaceFrontPageItems(first));
    const QList<FocusItem> second = {
        {"x", "c", "http://c/3"}, {"y", "d", "http://d/4"}, {"z", "e", "http://e/5"}};
    ASSERT_TRUE(ReplaceFrontPageItems(second));
    QList<FocusItem> items;
    ASSERT_TRUE(ListFrontPageItems(items));
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].focusType, second[i].focusType);
        EXPECT_EQ(items[i].focusTitle, second[i].focusTitle);
        EXPECT_EQ(items[i].focusUrl, second[i].focusUrl);
    }
    // Replacing with an empty list leaves the table empty.
    ASSERT_TRUE(ReplaceFrontPageItems({}));
    ASSERT_TRUE(ListFrontPageItems(items));
    EXPECT_TRUE(items.isEmpty());
}

TEST(CatalogueWithoutFileTest, OperationsFailWhenTheTablesAreMissing) {
    TempHome home; // no EnsureCatalogueFile: nothing creates the tables at run time
    ClearLog();
    QList<FollowRecord> follows;
    // Every call below reads or writes a missing table. Reads and lookups return false, the insert
    // fails, and both failures are logged with the prefixes checked below.
    EXPECT_FALSE(ListFollowedThreads(follows));
    EXPECT_FALSE(IsThreadFollowed("http://f/1"));
    EXPECT_FALSE(AddFollowedThread("http://f/1", "t", "a", "1.db", 1));
    EXPECT_TRUE(LoggedErrorStartingWith(QStringLiteral("查询数据库文件准备失败：no such table")));
    EXPECT_TRUE(
        LoggedErrorStartingWith(QStringLiteral("执行SQL语句失败：insert into WebpageBaseInfo")));
}

} // namespace
