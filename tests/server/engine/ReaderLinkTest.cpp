// Every call of the server's link to the reader, as the record the reader decodes.
#include "server/engine/ReaderLink.h"
#include "tests/server/engine/RecordingSink.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each case calls one method on a fresh link and expects exactly one small record; PageStored is
// the only one queued at the front.
TEST(ReaderLink, SmallRecords) {
    const struct {
        const char* name;
        std::function<void(ReaderLink&)> call;
        SmallMessage record;
        bool atFront;
    } cases[] = {
        {"server running",
         [](ReaderLink& l) { l.ServerRunning(); },
         {CDTSvrRun, 0, 0, 0, 0},
         false},
        {"page stored goes first",
         [](ReaderLink& l) { l.PageStored(7, 12); },
         {CDTNewGetWebpage, 7, 12, 0, 0},
         true},
        {"chosen page stored",
         [](ReaderLink& l) { l.ChosenPageStored(7, 30); },
         {CDTUserSet, 7, 30, 0, 1},
         false},
        {"chosen page failed",
         [](ReaderLink& l) { l.ChosenPageFailed(7); },
         {CDTUserSet, 7, 0, 0, 0},
         false},
        {"later pages stored",
         [](ReaderLink& l) { l.LaterPagesStored(7, 3, 9); },
         {CDTReadNeedNext, 7, 3, 9, 1},
         false},
        {"earlier pages stored",
         [](ReaderLink& l) { l.EarlierPagesStored(7, 9, 4); },
         {CDTReadNeedLast, 7, 9, 4, 1},
         false},
        {"newest pages stored",
         [](ReaderLink& l) { l.NewestPagesStored(7); },
         {CDTGetAllNewestWebpage, 7, 0, 0, 0},
         false},
        {"refresh finished",
         [](ReaderLink& l) { l.RefreshFinished(7); },
         {CDTRefresh, 7, 0, 0, 0},
         false},
        {"thread refused",
         [](ReaderLink& l) { l.ThreadRefused(7, RefusalBrowserCheck); },
         {CDTThreadRefused, 7, RefusalBrowserCheck, 0, 0},
         false},
        {"front page refreshed",
         [](ReaderLink& l) { l.FrontPageRefreshed(); },
         {CDTTianyaFocus, 0, 0, 0, 0},
         false},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        ReaderLink link(sink);
        c.call(link);
        ASSERT_EQ(sink.queued.size(), 1u) << c.name;
        const auto& queued = sink.queued[0];
        EXPECT_TRUE(queued.small) << c.name;
        EXPECT_EQ(queued.atFront, c.atFront) << c.name;
        // For chosen, later and earlier pages, success shows as d set to 1, while ChosenPageFailed
        // leaves both the page and d at 0.
        const SmallMessage m = queued.Small();
        EXPECT_EQ(m.code, c.record.code) << c.name;
        EXPECT_EQ(m.a, c.record.a) << c.name;
        EXPECT_EQ(m.b, c.record.b) << c.name;
        EXPECT_EQ(m.c, c.record.c) << c.name;
        EXPECT_EQ(m.d, c.record.d) << c.name;
    }
}

// The one large record a call queued, at the back of the large queue.
template <typename Layout> Layout OnlyLarge(const RecordingSink& sink) {
    // If nothing was queued, a record made with code -1 is returned, so the caller's field checks
    // fail instead of reading an empty queue.
    EXPECT_EQ(sink.queued.size(), 1u);
    if (sink.queued.empty())
        return MakeRecord<Layout>(-1);
    // An answer must be a large record queued at the back.
    EXPECT_FALSE(sink.queued[0].small);
    EXPECT_FALSE(sink.queued[0].atFront);
    return FromLarge<Layout>(*sink.queued[0].record);
}

TEST(ReaderLink, FollowAnswer) {
    for (const bool followed : {true, false}) {
        RecordingSink sink;
        ReaderLink link(sink);
        // The focus number is passed as 0 when the follow failed; the message goes through
        // unchanged in both cases.
        link.FollowAnswered(followed, followed ? 12 : 0, QStringLiteral("\"标题\"添加关注成功!"));
        const auto answer = OnlyLarge<AddFocusAnswer>(sink);
        EXPECT_EQ(answer.code.Get(), CDTAddFocusWebpage);
        EXPECT_EQ(answer.result.Get(), followed ? 1 : 0);
        EXPECT_EQ(answer.focusPageNo.Get(), followed ? 12 : 0);
        EXPECT_EQ(answer.message.Get(), QStringLiteral("\"标题\"添加关注成功!"));
    }
}

TEST(ReaderLink, LoginAnswerCarriesAPictureOnlyWhenOneFits) {
    // This picture has no size and a zeroed buffer of the standard length, so it stands for "no
    // picture".
    VerificationPicture none{0, 0, 0, QByteArray(kVerificationPictureBufferSize, '\0')};
    VerificationPicture drawn = none;
    drawn.width = 60;
    drawn.height = 30;
    // 60 × 30 × 4 = 7200 bytes, filled with i % 251 so the bytes vary and a shifted copy would
    // fail the memcmp.
    drawn.length = 60 * 30 * 4;
    for (int i = 0; i < drawn.length; ++i)
        drawn.bits[i] = char(i % 251);
    VerificationPicture oversized = drawn;
    // Its length is kMaxVerifyPictureBytes + 4 while its buffer holds 8 more bytes than the limit,
    // so it is refused for size alone and not for missing bytes.
    oversized.bits = QByteArray(kMaxVerifyPictureBytes + 8, '\x7f');
    oversized.length = kMaxVerifyPictureBytes + 4;
    VerificationPicture claimsMoreThanItHas = drawn;
    // This picture still claims 7200 bytes but holds only 100.
    claimsMoreThanItHas.bits = QByteArray(100, '\x7f');

    const struct {
        const char* name;
        bool loggedIn;
        QString message;
        // The reference binds to the pictures above, which outlive the loop.
        const VerificationPicture& picture;
        bool carried;
    } cases[] = {
        {"logged in", true, QStringLiteral("登录成功！"), none, false},
        {"refused with a picture", false, QStringLiteral("验证码错误"), drawn, true},
        {"picture larger than the record", false, QStringLiteral("验证码错误"), oversized, false},
        {"length past the bytes", false, QStringLiteral("验证码错误"), claimsMoreThanItHas, false},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        ReaderLink link(sink);
        link.LoginAnswered(c.loggedIn, c.message, c.picture);
        const auto answer = OnlyLarge<LoginAnswer>(sink);
        EXPECT_EQ(answer.code.Get(), CDTLogin) << c.name;
        EXPECT_EQ(answer.result.Get(), c.loggedIn ? 1 : 0) << c.name;
        EXPECT_EQ(answer.message.Get(), c.message) << c.name;
        // A picture that is not carried leaves a zero byte count and a zero first byte.
        if (!c.carried) {
            EXPECT_EQ(answer.pictureBytes.Get(), 0) << c.name;
            EXPECT_EQ(answer.picture[0], 0) << c.name;
            continue;
        }
        EXPECT_EQ(answer.pictureWidth.Get(), 60) << c.name;
        EXPECT_EQ(answer.pictureHeight.Get(), 30) << c.name;
        ASSERT_EQ(answer.pictureBytes.Get(), 60 * 30 * 4) << c.name;
        EXPECT_EQ(std::memcmp(answer.picture, c.picture.bits.constData(), 60 * 30 * 4), 0)
            << c.name;
        // The byte just after the picture is zero, so nothing past its length is copied.
        EXPECT_EQ(answer.picture[60 * 30 * 4], 0) << c.name;
    }
}

TEST(ReaderLink, ReplyAnswer) {
    for (const bool succeeded : {true, false}) {
        RecordingSink sink;
        ReaderLink link(sink);
        link.ReplyAnswered(9, succeeded);
        const auto answer = OnlyLarge<ReplyAnswer>(sink);
        EXPECT_EQ(answer.code.Get(), CDTReply);
        EXPECT_EQ(answer.focusPageNo.Get(), 9);
        EXPECT_EQ(answer.result.Get(), succeeded ? 1 : 0);
        // The message is picked by the outcome; the focus number is carried either way.
        EXPECT_EQ(answer.message.Get(),
                  succeeded ? QStringLiteral("回复成功！") : QStringLiteral("回复失败！"));
    }
}

// Cells 2 to 4 become updateKind, field4 and message, and links 0 to 2 become field6 to field8;
// cells 0 and 1 are not sent.
TEST(ReaderLink, UpdateCarriesCellsTwoToFourAndTheLinks) {
    VersionRow row;
    for (int i = 0; i < 5; ++i)
        row.cells[i] = QStringLiteral("cell%1").arg(i);
    row.cells[2] = QStringLiteral("必须");
    for (int i = 0; i < 3; ++i)
        row.links[i] = QStringLiteral("http://maker.example/%1").arg(i);
    RecordingSink sink;
    ReaderLink link(sink);
    link.UpdateFound(row);
    const auto update = OnlyLarge<SoftVerUpdateMessage>(sink);
    EXPECT_EQ(update.code.Get(), CDTSoftVerUpdate);
    EXPECT_EQ(update.updateKind.Get(), QStringLiteral("必须"));
    EXPECT_EQ(update.field4.Get(), QStringLiteral("cell3"));
    EXPECT_EQ(update.message.Get(), QStringLiteral("cell4"));
    EXPECT_EQ(update.field6.Get(), QStringLiteral("http://maker.example/0"));
    EXPECT_EQ(update.field7.Get(), QStringLiteral("http://maker.example/1"));
    EXPECT_EQ(update.field8.Get(), QStringLiteral("http://maker.example/2"));
}

TEST(ReaderLink, RecommendationsTravelInRecordsOfTwentyFive) {
    const struct {
        int items;
        std::vector<int> counts;
    } cases[] = {{0, {}}, {1, {1}}, {25, {25}}, {26, {25, 1}}, {50, {25, 25}}};
    for (const auto& c : cases) {
        std::vector<HotRecommendItem> items;
        for (int i = 0; i < c.items; ++i)
            items.push_back({QStringLiteral("<td>%1</td>").arg(i), QStringLiteral("说明 %1").arg(i),
                             100 + i, 200 + i});
        RecordingSink sink;
        ReaderLink link(sink);
        link.HotRecommendations(items);
        std::vector<int> counts;
        // next runs across every record, so the items must keep their order from one record to the
        // next.
        int next = 0;
        for (const auto& queued : sink.queued) {
            EXPECT_FALSE(queued.small);
            EXPECT_EQ(queued.record->Code(), CDTHotRecommend);
            const auto got = HotRecommendItemsOf(*queued.record);
            counts.push_back(int(got.size()));
            for (const HotRecommendItem& item : got) {
                EXPECT_EQ(item.html, items[size_t(next)].html);
                EXPECT_EQ(item.first, 100 + next);
                EXPECT_EQ(item.second, 200 + next);
                ++next;
            }
        }
        EXPECT_EQ(counts, c.counts) << c.items;
    }
}

TEST(ReaderLink, PictureStoredCarriesThePostsAndStopsAtItsCapacity) {
    QList<PicturePost> posts;
    // kMaxPicturePostEntries + 20 posts are built, and the post at index i has page i + 1.
    for (int i = 0; i < kMaxPicturePostEntries + 20; ++i)
        posts.append(
            {i + 1, QStringLiteral("作者'%1").arg(i), QStringLiteral("2012-01-05 08:03:07")});
    // The apostrophe in the address and in the authors must come through unchanged.
    const QString address = QStringLiteral("http://img.forum.cn/pic/a'b.png");

    RecordingSink few;
    // The link is a temporary; the record it queues stays in the sink.
    ReaderLink(few).PictureStored(7, address, posts.mid(0, 3));
    const auto record = OnlyLarge<GetImgMessage>(few);
    EXPECT_EQ(record.code.Get(), CDTGetImg);
    EXPECT_EQ(record.focusPageNo.Get(), 7);
    EXPECT_EQ(record.pictureAddress.Get(), address);
    ASSERT_EQ(record.entryCount.Get(), 3);
    EXPECT_EQ(record.entries[2].pageNo.Get(), 3);
    EXPECT_EQ(record.entries[2].author.Get(), QStringLiteral("作者'2"));
    EXPECT_EQ(record.entries[2].time.Get(), QStringLiteral("2012-01-05 08:03:07"));

    RecordingSink all;
    ReaderLink(all).PictureStored(7, address, posts);
    const auto full = OnlyLarge<GetImgMessage>(all);
    ASSERT_EQ(full.entryCount.Get(), kMaxPicturePostEntries);
    // The last kept entry has page kMaxPicturePostEntries, so the first posts are kept and the
    // extra ones at the end are dropped.
    EXPECT_EQ(full.entries[kMaxPicturePostEntries - 1].pageNo.Get(), kMaxPicturePostEntries);
}

} // namespace
