#include "reader/model/UnreadPosts.h"
#include "reader/model/ReadingModel.h"
#include "store/ThreadDatabase.h"
#include "tests/reader/model/ModelTestThread.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kStarter = QStringLiteral("楼主");

// Five authors per page, the starter first.
QStringList FiveAuthors(int) {
    return {kStarter, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
            QStringLiteral("丁")};
}

// Pages without the starter and without 丙.
QStringList OthersOnly(int) {
    return {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丁")};
}

// The word "更新" in every third post.
QString EveryThirdWord(int page, int i) {
    return (page * 5 + i) % 3 == 0 ? QStringLiteral(" 更新") : QString();
}

class UnreadPostsTest : public ::testing::Test {
protected:
    // The count from the file (the file's engine counts past the read end's page), checked
    // against the count post by post from an overview read without a choice, which must agree
    // in every case.
    UnreadPosts Count() const {
        UnreadPosts unread;
        EXPECT_TRUE(CountUnreadPosts(thread->DbFile(), kStarter, unread));
        ThreadOverview overview;
        EXPECT_TRUE(ReadThreadOverview(thread->DbFile(), overview));
        EXPECT_FALSE(overview.counted);
        QList<int> pages;
        EXPECT_TRUE(ListStoredPages(thread->DbFile(), pages));
        EXPECT_EQ(overview.pages, pages);
        UnreadPosts fromOverview;
        EXPECT_TRUE(CountUnreadPosts(thread->DbFile(), kStarter, overview, fromOverview));
        EXPECT_EQ(fromOverview.count, unread.count);
        EXPECT_EQ(fromOverview.everRead, unread.everRead);
        EXPECT_EQ(fromOverview.viewMode, unread.viewMode);
        EXPECT_EQ(KeyOf(fromOverview.first), KeyOf(unread.first));
        return unread;
    }

    // Reads as a reading window does: opens the model in `mode`, runs the operations, saves
    // the position as closing the window does.
    void Read(int mode, const QList<std::pair<int, int>>& operations) {
        ReadingModel model(thread->FollowNo());
        ASSERT_TRUE(model.Load());
        model.SetViewMode(mode);
        model.ReloadChosenPeople();
        model.ReloadBlockedPeople();
        model.ReloadChosenWords();
        ASSERT_EQ(model.RunReadOperation(OpOpen), 1);
        for (const auto& [operation, value] : operations)
            model.RunReadOperation(operation, value);
        ASSERT_TRUE(model.SaveReadingPosition());
    }

    // What a fresh model shows as new when the follow is opened again: the posts from the
    // screen's mark on, then every later screen.
    QList<PostKey> ShownAsNew(ReadingScreen* firstScreen = nullptr) const {
        ReadingModel model(thread->FollowNo());
        EXPECT_TRUE(model.Load());
        EXPECT_EQ(model.RunReadOperation(OpOpen), 1);
        ReadingScreen screen;
        model.GetScreen(screen);
        if (firstScreen)
            *firstScreen = screen;
        QList<PostKey> keys;
        if (screen.newFrom < 0)
            return keys;
        keys = KeysOf(screen.posts.mid(screen.newFrom));
        while (screen.nextPage != 0 && model.RunReadOperation(OpNext) == 1) {
            model.GetScreen(screen);
            keys += KeysOf(screen.posts);
        }
        return keys;
    }

    TempHome home;
    std::unique_ptr<ModelTestThread> thread;
};

TEST_F(UnreadPostsTest, CountsWhatTheReadingModeShowsAfterTheLastScreenRead) {
    const auto latest = QList<std::pair<int, int>>{{OpLatest, 0}};
    struct Case {
        const char* name;
        int mode;
        QStringList list; // the mode's list, when it has one
        QList<std::pair<int, int>> operations;
        std::function<QStringList(int)> newAuthors; // pages 11 and 12, stored after reading
        int before;                                 // unread after the reading
        int after;                                  // unread once pages 11 and 12 are stored
        int firstUnreadPage;
    };
    const Case cases[] = {
        {"read to the end, every post", HighlightStarter, {}, latest, FiveAuthors, 0, 10, 11},
        {"read to the end, starter only", OnlyStarter, {}, latest, FiveAuthors, 0, 2, 11},
        {"read to the middle, every post",
         HighlightStarter,
         {},
         {{OpGotoPage, 3}},
         FiveAuthors,
         10,
         20,
         9},
        {"read to the middle, blocking 甲",
         BlockChosen,
         {QStringLiteral("甲")},
         {{OpFirst, 0}},
         FiveAuthors,
         28,
         36,
         4}, // the first screen, pages 1 to 3
        {"blocking 甲", BlockChosen, {QStringLiteral("甲")}, latest, FiveAuthors, 0, 8, 11},
        {"chosen 乙 and 丁",
         OnlyChosen,
         {QStringLiteral("乙"), QStringLiteral("丁")},
         latest,
         FiveAuthors,
         0,
         4,
         11},
        {"chosen words", OnlyWords, {QStringLiteral("更新")}, latest, FiveAuthors, 0, 3, 11},
        {"new posts all hidden from starter only", OnlyStarter, {}, latest, OthersOnly, 0, 0, 0},
        // The first post the mode shows is a page after the first new one.
        {"starter only, back a page later",
         OnlyStarter,
         {},
         latest,
         [](int page) { return page == 11 ? OthersOnly(page) : FiveAuthors(page); },
         0,
         1,
         12},
        {"chosen 丙, back a page later",
         OnlyChosen,
         {QStringLiteral("丙")},
         latest,
         [](int page) { return page == 11 ? OthersOnly(page) : FiveAuthors(page); },
         0,
         1,
         12},
        {"new posts all hidden from chosen 丙",
         OnlyChosen,
         {QStringLiteral("丙")},
         latest,
         OthersOnly,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        thread = std::make_unique<ModelTestThread>(kStarter, 10);
        thread->StorePages(1, 10, FiveAuthors, EveryThirdWord);
        const int list = c.mode == BlockChosen ? 4 : c.mode == OnlyWords ? 5 : 2;
        ASSERT_TRUE(SaveSomeBodyList(thread->DbFile(), c.list, list));
        Read(c.mode, c.operations);
        EXPECT_EQ(Count().count, c.before);

        thread->StorePages(11, 12, c.newAuthors, EveryThirdWord);
        const UnreadPosts unread = Count();
        EXPECT_TRUE(unread.everRead);
        EXPECT_EQ(unread.viewMode, c.mode);
        EXPECT_EQ(unread.count, c.after);
        EXPECT_EQ(unread.first.pageNo, c.firstUnreadPage);

        // The reading model, opened again, marks and shows exactly these posts as new.
        const QList<PostKey> shown = ShownAsNew();
        EXPECT_EQ(shown.size(), c.after);
        if (!shown.isEmpty()) {
            EXPECT_EQ(shown.first(), KeyOf(unread.first));
        }
    }
}

TEST_F(UnreadPostsTest, AFollowNeverReadCountsNothingHoweverManyPagesArrive) {
    thread = std::make_unique<ModelTestThread>(kStarter, 500);
    thread->StorePages(1, 40, FiveAuthors);
    UnreadPosts unread = Count();
    EXPECT_FALSE(unread.everRead);
    EXPECT_EQ(unread.count, 0);
    thread->StorePages(41, 60, FiveAuthors);
    EXPECT_EQ(Count().count, 0);
    // Opened once and closed at the newest posts: from then on new posts count.
    Read(HighlightStarter, {{OpLatest, 0}});
    EXPECT_EQ(Count().count, 0);
    thread->StorePage(61, FiveAuthors(61));
    EXPECT_EQ(Count().count, 5);
}

TEST_F(UnreadPostsTest, GoingBackBeforeClosingKeepsLaterPostsRead) {
    thread = std::make_unique<ModelTestThread>(kStarter, 20);
    thread->StorePages(1, 20, FiveAuthors);
    Read(HighlightStarter, {{OpLatest, 0}});
    Read(HighlightStarter, {{OpFirst, 0}});
    EXPECT_EQ(Count().count, 0);
    thread->StorePage(21, FiveAuthors(21));
    EXPECT_EQ(Count().count, 5);
}

TEST_F(UnreadPostsTest, APositionSavedWithoutItsEndTakesTheSavedScreenAsRead) {
    thread = std::make_unique<ModelTestThread>(kStarter, 10);
    thread->StorePages(1, 10, FiveAuthors);
    // As an older reader left it: the start of the screen (page 9, 10 posts to the end).
    const ThreadPost start = thread->PostAt(9, 0);
    ASSERT_TRUE(SaveViewPosition(thread->DbFile(), start.author, start.time, OnlyStarter, 9));
    EXPECT_EQ(Count().count, 0);
    ASSERT_TRUE(SaveViewPosition(thread->DbFile(), start.author, start.time, HighlightStarter, 9));
    thread->StorePages(11, 12, FiveAuthors);
    // 30 posts a screen: pages 9 to 14 would fill it, so only what lies beyond counts.
    EXPECT_EQ(Count().count, 0);
    thread->StorePages(13, 16, FiveAuthors);
    const UnreadPosts unread = Count();
    EXPECT_EQ(unread.count, 10);
    EXPECT_EQ(unread.first.pageNo, 15);
}

TEST_F(UnreadPostsTest, OpeningAgainShowsTheScreenWithTheFirstNewPostAndMarksIt) {
    thread = std::make_unique<ModelTestThread>(kStarter, 12);
    // 12 pages of starter posts: the last screen read is full, the new posts start a screen.
    thread->StorePages(1, 12, [](int) { return QStringList{kStarter}; });
    Read(OnlyStarter, {{OpLatest, 0}});
    ReadingScreen screen;
    EXPECT_TRUE(ShownAsNew(&screen).isEmpty());
    EXPECT_EQ(screen.newFrom, -1);
    EXPECT_EQ(screen.startPage, 1);

    thread->StorePages(13, 14, [](int) { return QStringList{kStarter}; });
    const QList<PostKey> shown = ShownAsNew(&screen);
    EXPECT_EQ(screen.startPage, 13);
    EXPECT_EQ(screen.newFrom, 0);
    EXPECT_EQ(shown.size(), 2);

    // A screen read part way: the new posts follow the old ones on the same screen, and the
    // screen after it, all new, carries no mark.
    thread = std::make_unique<ModelTestThread>(kStarter, 3);
    thread->StorePages(1, 3, FiveAuthors);
    Read(HighlightStarter, {});
    thread->StorePages(4, 9, FiveAuthors);
    ReadingModel model(thread->FollowNo());
    ASSERT_TRUE(model.Load());
    ASSERT_EQ(model.RunReadOperation(OpOpen), 1);
    model.GetScreen(screen);
    EXPECT_EQ(screen.startPage, 1);
    EXPECT_EQ(screen.newFrom, 15);
    ASSERT_EQ(model.RunReadOperation(OpNext), 1);
    model.GetScreen(screen);
    EXPECT_EQ(screen.startPage, 7);
    EXPECT_EQ(screen.newFrom, -1);
}

} // namespace
