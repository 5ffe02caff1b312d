/*
 * Checks when NewPostWatch turns stored pages into a new-post notice. Each test builds a followed
 * thread in a temporary home, stores pages, starts the watch, reports each page of a pass through
 * OnPageStored and closes the pass with CheckPass, then inspects the notices caught from
 * noticeDue: how many posts count, whose, which comes first, and that a repeat pass stays silent.
 * The parameterised cases vary the follow's kind, switches, saved reading mode and chosen list;
 * the fixture tests cover several follows, a follow added after Start, the reader's own requests,
 * filled gaps and how a pass ends. FirstLineOf's cutting is checked last.
 */
#include "reader/model/NewPostWatch.h"
#include "reader/model/ReadingTypes.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/ThreadDatabase.h"
#include "tests/reader/model/ModelTestThread.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kStarter = QStringLiteral("楼主");
const QString kJia = QStringLiteral("甲");
const QString kYi = QStringLiteral("乙");

// Every page stored through Mixed holds five posts, two of them by the starter, so the starter
// posts already stored before a pass must not be counted again.
QStringList Mixed(int) {
    return {kStarter, kJia, kYi, kStarter, kJia};
}

// A follow with pages stored before the watch starts, then what a pass stores.
struct WatchCase {
    // The name becomes the test's suffix. Cases are written positionally in field order, and a
    // case whose count is 0 ends its list there, leaving authors, firstPage and firstIndex at
    // their defaults.
    const char* name;
    int pageCountAtFollow = 4;
    int storedBefore = 4; // pages 1..n, each `Mixed`, before `Start`
    bool permanent = true;
    int ownSwitch = -1;                  // -1 never set, else the follow's "更新提醒"
    bool allFollows = true;              // the settings' switch
    int mode = -1;                       // the saved reading mode, -1 never read
    QStringList chosen;                  // list 2
    bool readerAsked = false;            // the pass answers the reader's own request
    QList<QPair<int, QStringList>> pass; // pages stored in the pass
    int count = 0;                       // 0: no notice
    // The authors the notice must list; firstPage and firstIndex locate, through PostAt, the post
    // expected as the notice's first.
    QStringList authors;
    int firstPage = 0;
    int firstIndex = 0;
};

class NewPostWatchTest : public ::testing::TestWithParam<WatchCase> {
protected:
    TempHome home;
};

// Builds the follow as the case describes, runs one pass, and compares the single notice, or its
// absence, with the case.
TEST_P(NewPostWatchTest, OnePassGivesTheNoticeItsPostsDeserve) {
    const WatchCase& c = GetParam();
    ModelTestThread thread(kStarter, c.pageCountAtFollow);
    if (c.storedBefore > 0)
        thread.StorePages(1, c.storedBefore, Mixed);
    if (c.permanent)
        ASSERT_TRUE(MarkFollowPermanent(thread.FollowNo()));
    if (c.ownSwitch >= 0)
        ASSERT_TRUE(SaveNoticeSwitch(thread.DbFile(), c.ownSwitch == 1));
    if (c.mode >= 0) {
        const ThreadPost first = thread.PostAt(1, 0);
        ASSERT_TRUE(SaveViewPosition(thread.DbFile(), first.author, first.time, c.mode, 1));
    }
    if (!c.chosen.isEmpty())
        ASSERT_TRUE(SaveSomeBodyList(thread.DbFile(), c.chosen, 2));

    // The handler is connected after Start, which is enough here because the notices are checked
    // only after CheckPass.
    NewPostWatch watch;
    watch.SetEnabled(c.allFollows);
    watch.Start();
    QList<NewPostNotice> notices;
    QObject::connect(&watch, &NewPostWatch::noticeDue,
                     [&](const NewPostNotice& notice) { notices.append(notice); });
    if (c.readerAsked)
        watch.OnReaderAsked(thread.FollowNo());
    // Each page is stored before it is announced, so the watch finds its posts in the database
    // when it looks.
    for (const auto& [page, authors] : c.pass) {
        thread.StorePage(page, authors);
        watch.OnPageStored(thread.FollowNo(), page);
    }
    watch.CheckPass();

    if (c.count == 0) {
        EXPECT_TRUE(notices.isEmpty()) << notices.first().count << " posts noticed";
        return;
    }
    ASSERT_EQ(notices.size(), 1);
    const NewPostNotice& notice = notices.first();
    EXPECT_EQ(notice.followNo, thread.FollowNo());
    EXPECT_EQ(notice.title, QStringLiteral("测试帖子"));
    EXPECT_EQ(notice.count, c.count);
    EXPECT_EQ(notice.authors, c.authors);
    // The expected first post is read from the database, so the key and first line are compared
    // with what was really stored.
    const ThreadPost first = thread.PostAt(c.firstPage, c.firstIndex);
    EXPECT_EQ(KeyOf(notice.first), KeyOf(first));
    EXPECT_EQ(notice.firstLine, first.content);
    // A case builds a single follow, so no other follow can share the notice.
    EXPECT_EQ(notice.otherFollows, 0);

    // What was noticed is known: the next pass with nothing new is silent.
    watch.OnPageStored(thread.FollowNo(), c.pass.last().first);
    // Announcing the last page again with nothing new checks that the watch remembers what it has
    // already noticed.
    watch.CheckPass();
    EXPECT_EQ(notices.size(), 1);
}

// The first five posts match Mixed, so when page 4 is stored again only indices 5 (starter) and 6
// (乙) are new, and with no mode saved just one counts.
const QStringList kFivePlusTwo = {kStarter, kJia, kYi, kStarter, kJia, kStarter, kYi};

// For example, StarterOnANewPage stores page 5 as 甲, starter, starter: with no mode saved only the
// starter's posts count, giving 2, authors {楼主}, first at page 5 index 1. With OnlyChosen and {甲,
// 乙}, page 5 as starter, 乙, 甲, 乙 gives 3, authors 乙 then 甲 in order of first appearance.
// HighlightChosen still counts only the starter. A temporary follow is silent unless its own
// switch is 1; switch 0 or the global switch off silences a permanent one. Walks short of the page
// count and pages the reader asked for stay silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewPostWatchTest,
    ::testing::Values(
        WatchCase{"StarterOnANewPage",
                  4,
                  4,
                  true,
                  -1,
                  true,
                  -1,
                  {},
                  false,
                  {{5, {kJia, kStarter, kStarter}}},
                  2,
                  {kStarter},
                  5,
                  1},
        WatchCase{"NewPostsOnTheLastPageStoredAgain",
                  4,
                  4,
                  true,
                  -1,
                  true,
                  -1,
                  {},
                  false,
                  {{4, kFivePlusTwo}},
                  1,
                  {kStarter},
                  4,
                  5},
        WatchCase{"OtherAuthorsOnly", 4, 4, true, -1, true, -1, {}, false, {{5, {kJia, kYi}}}, 0},
        WatchCase{"StarterOnlyModeCountsTheStarter",
                  4,
                  4,
                  true,
                  -1,
                  true,
                  OnlyStarter,
                  {},
                  false,
                  {{5, {kJia, kStarter}}},
                  1,
                  {kStarter},
                  5,
                  1},
        WatchCase{"ChosenPeopleInOnlyChosenMode",
                  4,
                  4,
                  true,
                  -1,
                  true,
                  OnlyChosen,
                  {kJia, kYi},
                  false,
                  {{5, {kStarter, kYi, kJia, kYi}}},
                  3,
                  {kYi, kJia},
                  5,
                  1},
        WatchCase{"HighlightingChosenStillMeansTheStarter",
                  4,
                  4,
                  true,
                  -1,
                  true,
                  HighlightChosen,
                  {kJia},
                  false,
                  {{5, {kJia, kStarter}}},
                  1,
                  {kStarter},
                  5,
                  1},
        WatchCase{"TemporaryFollowIsOffByDefault",
                  4,
                  4,
                  false,
                  -1,
                  true,
                  -1,
                  {},
                  false,
                  {{5, {kStarter}}},
                  0},
        WatchCase{"TemporaryFollowSwitchedOn",
                  4,
                  4,
                  false,
                  1,
                  true,
                  -1,
                  {},
                  false,
                  {{5, {kStarter}}},
                  1,
                  {kStarter},
                  5,
                  0},
        WatchCase{
            "PermanentFollowSwitchedOff", 4, 4, true, 0, true, -1, {}, false, {{5, {kStarter}}}, 0},
        WatchCase{
            "AllFollowsSwitchedOff", 4, 4, true, 1, false, -1, {}, false, {{5, {kStarter}}}, 0},
        WatchCase{"FirstWalkCutShortGoesOnSilently",
                  6,
                  3,
                  true,
                  -1,
                  true,
                  -1,
                  {},
                  false,
                  {{4, {kStarter}}, {5, {kStarter}}, {6, {kStarter}}},
                  0},
        WatchCase{"FirstWalkOfAFollowWithNoPagesYet",
                  3,
                  0,
                  true,
                  -1,
                  true,
                  -1,
                  {},
                  false,
                  {{1, {kStarter}}, {2, {kStarter}}},
                  0},
        WatchCase{
            "PagesTheReaderAskedFor", 4, 4, true, -1, true, -1, {}, true, {{5, {kStarter}}}, 0}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

// SetUp connects both signals once for every test; passes counts each passChecked whatever its
// flag. Permanent returns a permanent follow with pages 1 to n stored from Mixed, as unique_ptr so
// one test can hold several.
class NewPostWatchPasses : public ::testing::Test {
protected:
    std::unique_ptr<ModelTestThread> Permanent(int pages) {
        auto thread = std::make_unique<ModelTestThread>(kStarter, pages);
        thread->StorePages(1, pages, Mixed);
        EXPECT_TRUE(MarkFollowPermanent(thread->FollowNo()));
        return thread;
    }

    TempHome home;
    NewPostWatch watch;
    QList<NewPostNotice> notices;
    int passes = 0;

    void SetUp() override {
        QObject::connect(&watch, &NewPostWatch::noticeDue,
                         [this](const NewPostNotice& notice) { notices.append(notice); });
        QObject::connect(&watch, &NewPostWatch::passChecked, [this](bool) { ++passes; });
    }
};

// Both follows get starter posts in one pass: one notice names the first follow with its two
// posts, and otherFollows counts the second.
TEST_F(NewPostWatchPasses, SeveralFollowsInOnePassMakeOneNotice) {
    auto first = Permanent(3);
    auto second = Permanent(2);
    watch.Start();
    first->StorePage(4, {kStarter, kStarter});
    watch.OnPageStored(first->FollowNo(), 4);
    second->StorePage(3, {kStarter});
    watch.OnPageStored(second->FollowNo(), 3);
    watch.CheckPass();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].followNo, first->FollowNo());
    EXPECT_EQ(notices[0].count, 2);
    EXPECT_EQ(notices[0].otherFollows, 1);
}

// The catalogue exists before Start, but the follow is made afterwards; its pages 1 to 3, each in
// its own pass, are still its first walk and give nothing. Once the walk reaches the page count of
// 3, the watch calls the follow settled, and page 4's single starter post is noticed.
TEST_F(NewPostWatchPasses, AFollowAddedAfterTheStartIsSilentUntilItsWalkReachedItsPageCount) {
    ASSERT_TRUE(EnsureCatalogueFile());
    watch.Start();
    ModelTestThread thread(kStarter, 3);
    ASSERT_TRUE(MarkFollowPermanent(thread.FollowNo()));
    for (int page = 1; page <= 3; ++page) {
        thread.StorePage(page, Mixed(page));
        watch.OnPageStored(thread.FollowNo(), page);
        watch.CheckPass();
    }
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(watch.Settled(thread.FollowNo()));
    thread.StorePage(4, {kJia, kStarter});
    watch.OnPageStored(thread.FollowNo(), 4);
    watch.CheckPass();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].count, 1);
}

// Page 4 arrives between OnReaderAsked and OnReaderAnswered and does not count even though
// CheckPass runs after the answer; page 5 in the next pass does, and the notice's first post on
// page 5 shows page 4 was not carried over.
TEST_F(NewPostWatchPasses, TheReadersRequestEndsWithItsAnswerAndTheNextPassCountsAgain) {
    auto thread = Permanent(3);
    watch.Start();
    watch.OnReaderAsked(thread->FollowNo());
    thread->StorePage(4, {kStarter});
    watch.OnPageStored(thread->FollowNo(), 4);
    watch.OnReaderAnswered(thread->FollowNo());
    watch.CheckPass();
    EXPECT_TRUE(notices.isEmpty());
    thread->StorePage(5, {kStarter});
    watch.OnPageStored(thread->FollowNo(), 5);
    watch.CheckPass();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].first.pageNo, 5);
}

// Pages 1, 2 and 5 are stored before Start, so the newest known post is on page 5; page 3, filled
// later, lies below it, and the pass closes without a notice despite two starter posts.
TEST_F(NewPostWatchPasses, AGapFilledBelowTheNewestPostIsNotNews) {
    ModelTestThread thread(kStarter, 5);
    thread.StorePages(1, 2, Mixed);
    thread.StorePage(5, Mixed(5));
    ASSERT_TRUE(MarkFollowPermanent(thread.FollowNo()));
    watch.Start();
    thread.StorePage(3, {kStarter, kStarter});
    watch.OnPageStored(thread.FollowNo(), 3);
    watch.CheckPass();
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(notices.isEmpty());
}

// With a 50 ms quiet time the pass closes by itself once stored pages stop, which needs the event
// loop pumped; with a quiet time of ten minutes, OnRefreshDone closes the second pass within the
// call, so passes is already 2 without pumping.
TEST_F(NewPostWatchPasses, APassEndsWhenStoredPagesGoQuietOrItsRefreshIsDone) {
    auto thread = Permanent(3);
    watch.Start();
    watch.SetQuietMs(50);
    thread->StorePage(4, {kStarter});
    watch.OnPageStored(thread->FollowNo(), 4);
    ASSERT_TRUE(PumpUntil([&] { return passes == 1; }));
    EXPECT_EQ(notices.size(), 1);

    // A refresh's end closes the pass at once, long before the quiet time.
    watch.SetQuietMs(600000);
    thread->StorePage(5, {kStarter});
    watch.OnPageStored(thread->FollowNo(), 5);
    watch.OnRefreshDone(thread->FollowNo());
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(notices.size(), 2);
}

// The first line that has text is trimmed; the two control characters after "a" leave one space;
// markup and entities stay as written; 90 characters are cut to 80 plus "…"; 79 x's and an emoji,
// 81 UTF-16 units, keep the 79 x's and never half a surrogate pair; blank content gives an empty
// string.
TEST(FirstLineOf, TakesTheFirstLineWithTextAsPlainShortText) {
    const struct {
        QString content;
        QString line;
    } cases[] = {
        {QStringLiteral("第一行\n第二行"), QStringLiteral("第一行")},
        {QStringLiteral("\n  \n\t  更新了  \n后面"), QStringLiteral("更新了")},
        {QStringLiteral("a\x01\x1b[31mb"), QStringLiteral("a [31mb")},
        {QStringLiteral("<b>&amp;</b>"), QStringLiteral("<b>&amp;</b>")},
        {QString(90, QChar(u'字')), QString(80, QChar(u'字')) + QStringLiteral("…")},
        {QString(79, QChar(u'x')) + QStringLiteral("😀"),
         QString(79, QChar(u'x')) + QStringLiteral("…")},
        {QStringLiteral(" \n \n"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstLineOf(c.content), c.line) << c.content.toStdString();
}

} // namespace
