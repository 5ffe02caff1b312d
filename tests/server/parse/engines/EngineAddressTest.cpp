/*
 * Checks address recognition for the four ForumEngine values. RecogniseThreadAddress turns an
 * address into an engine, thread id, page, post and canonical thread address, or into no value at
 * all. The page builders then derive page addresses from that result. Parametrised suites list the
 * accepted and rejected forms. Further tests cover building page addresses, fetching the /t/
 * form's posts in pages of twenty by id, the message shown for an unrecognised address, very long
 * inputs, and keeping the forum's own hosts out of engine threads.
 */
#include "server/parse/engines/EngineAddress.h"

#include "common/Settings.h"

#include <gtest/gtest.h>

namespace {

// One expected recognition. An empty threadId with an empty canonical means the address names a
// post whose thread is not known yet, as in the posts/987654 and viewtopic.php?p= cases.
struct Recognised {
    const char* address;
    ForumEngine engine;
    const char* threadId;
    int page;
    const char* post;
    const char* canonical;
};

class RecogniseAddress : public testing::TestWithParam<Recognised> {};

TEST_P(RecogniseAddress, GivesEngineThreadPagePostAndCanonicalAddress) {
    const Recognised& expected = GetParam();
    // has_value is asserted first, so a rejected address stops the case before any field is read
    // through thread->.
    const auto thread = RecogniseThreadAddress(QString::fromUtf8(expected.address));
    ASSERT_TRUE(thread.has_value()) << expected.address;
    EXPECT_EQ(thread->engine, expected.engine);
    EXPECT_EQ(thread->threadId, QString::fromUtf8(expected.threadId));
    EXPECT_EQ(thread->page, expected.page);
    EXPECT_EQ(thread->post, QString::fromUtf8(expected.post));
    EXPECT_EQ(thread->canonical, QString::fromUtf8(expected.canonical));
}

const ForumEngine kDiscuz = ForumEngine::Discuz;
const ForumEngine kXenForo = ForumEngine::XenForo;
const ForumEngine kPhpbb = ForumEngine::Phpbb;
const ForumEngine kDiscourse = ForumEngine::Discourse;

INSTANTIATE_TEST_SUITE_P(
    EveryForm, RecogniseAddress,
    testing::Values(
        // Discuz! X
        Recognised{"https://bbs.example.cn/forum.php?mod=viewthread&tid=1901572", kDiscuz,
                   "1901572", 1, "", "https://bbs.example.cn/forum.php?mod=viewthread&tid=1901572"},
        Recognised{"http://127.0.0.1:18080/forum.php?mod=viewthread&tid=77&extra=page%3D1&page=3"
                   "&authorid=5&fromuid=9&sid=abc",
                   kDiscuz, "77", 3, "", "http://127.0.0.1:18080/forum.php?mod=viewthread&tid=77"},
        Recognised{"https://bbs.example.cn/bbs/forum.php?page=2&mod=viewthread&tid=0042#pid9",
                   kDiscuz, "42", 2, "",
                   "https://bbs.example.cn/bbs/forum.php?mod=viewthread&tid=42"},
        Recognised{"https://bbs.example.cn/thread-1901572-5-1.html", kDiscuz, "1901572", 5, "",
                   "https://bbs.example.cn/forum.php?mod=viewthread&tid=1901572"},
        Recognised{"HTTPS://BBS.Example.CN:443/thread-8-1-2.html?x=1", kDiscuz, "8", 1, "",
                   "https://bbs.example.cn/forum.php?mod=viewthread&tid=8"},
        Recognised{"https://bbs.example.cn/forum.php?mod=redirect&goto=findpost&ptid=77&pid=1234",
                   kDiscuz, "77", 1, "1234",
                   "https://bbs.example.cn/forum.php?mod=viewthread&tid=77"},
        // XenForo 2
        Recognised{"https://forums.example.com/threads/a-serial-story.12345/", kXenForo, "12345", 1,
                   "", "https://forums.example.com/threads/12345/"},
        Recognised{"https://forums.example.com/threads/12345/", kXenForo, "12345", 1, "",
                   "https://forums.example.com/threads/12345/"},
        Recognised{"https://forums.example.com/threads/a-serial-story.12345", kXenForo, "12345", 1,
                   "", "https://forums.example.com/threads/12345/"},
        Recognised{
            "http://localhost:8080/community/threads/v1-2-build-log.12345/page-17?utm_source=x",
            kXenForo, "12345", 17, "", "http://localhost:8080/community/threads/12345/"},
        Recognised{"https://forums.example.com/threads/a-serial-story.12345/post-987654", kXenForo,
                   "12345", 1, "987654", "https://forums.example.com/threads/12345/"},
        Recognised{"https://forums.example.com/threads/a-serial-story.12345/page-3#post-555",
                   kXenForo, "12345", 3, "555", "https://forums.example.com/threads/12345/"},
        Recognised{"https://forums.example.com/threads/thread-about-threads.9/", kXenForo, "9", 1,
                   "", "https://forums.example.com/threads/9/"},
        Recognised{"https://example.com/xf/index.php?threads/a-story.12/page-2", kXenForo, "12", 2,
                   "", "https://example.com/xf/index.php?threads/12/"},
        Recognised{"https://forums.example.com/posts/987654/", kXenForo, "", 1, "987654", ""},
        // phpBB 3
        Recognised{"https://www.example.org/forum/viewtopic.php?t=4321", kPhpbb, "4321", 1, "",
                   "https://www.example.org/forum/viewtopic.php?t=4321"},
        Recognised{"https://www.example.org/forum/viewtopic.php?f=12&t=4321&start=40&sid=0123abcd",
                   kPhpbb, "4321", 5, "", "https://www.example.org/forum/viewtopic.php?t=4321"},
        Recognised{"http://[::1]:9000/viewtopic.php?f=2&t=7&start=0", kPhpbb, "7", 1, "",
                   "http://[::1]:9000/viewtopic.php?t=7"},
        Recognised{"https://www.example.org/forum/viewtopic.php?p=98765#p98765", kPhpbb, "", 1,
                   "98765", ""},
        Recognised{"https://www.example.org/forum/viewtopic.php?t=4321&p=98765#p98765", kPhpbb,
                   "4321", 1, "98765", "https://www.example.org/forum/viewtopic.php?t=4321"},
        // Discourse
        Recognised{"https://meta.example.net/t/a-long-build-log/24680", kDiscourse, "24680", 1, "",
                   "https://meta.example.net/t/24680"},
        Recognised{"https://meta.example.net/t/24680", kDiscourse, "24680", 1, "",
                   "https://meta.example.net/t/24680"},
        Recognised{"https://meta.example.net/t/a-long-build-log/24680/112?u=someone", kDiscourse,
                   "24680", 1, "112", "https://meta.example.net/t/24680"},
        Recognised{"https://meta.example.net/t/24680/112", kDiscourse, "24680", 1, "112",
                   "https://meta.example.net/t/24680"},
        Recognised{"http://127.0.0.1:3000/forum/t/24680.json", kDiscourse, "24680", 1, "",
                   "http://127.0.0.1:3000/forum/t/24680"},
        Recognised{"https://meta.example.net/t/24680/posts.json?post_ids[]=5&post_ids[]=6",
                   kDiscourse, "24680", 1, "", "https://meta.example.net/t/24680"},
        Recognised{"https://meta.example.net/t/2024/24680", kDiscourse, "2024", 1, "24680",
                   "https://meta.example.net/t/2024"}));

// Each string must give no value at all, not a partly filled recognition.
class RejectAddress : public testing::TestWithParam<const char*> {};

TEST_P(RejectAddress, IsNoThreadOfAnyEngine) {
    EXPECT_FALSE(RecogniseThreadAddress(QString::fromUtf8(GetParam())).has_value()) << GetParam();
}

// The rejects mark the limits. Only http and https addresses with a host count. A thread id must
// be a positive decimal number of a size that fits, so abc, 0 and twenty digits are refused.
// Forum, member and list pages are not threads, and the forum's own .shtml pages belong to no
// engine.
INSTANTIATE_TEST_SUITE_P(
    NotThreads, RejectAddress,
    testing::Values(
        "", "not an address", "ftp://bbs.example.cn/forum.php?mod=viewthread&tid=1",
        "file:///home/user/thread-1-1-1.html", "/forum.php?mod=viewthread&tid=1",
        "http://www.forum.localhost:18080/publicforum/content/free/1/1001-1.shtml",
        "http://bbs.forum.localhost:18080/post-free-1002-1.shtml",
        "https://bbs.example.cn/forum.php?mod=forumdisplay&fid=36",
        "https://bbs.example.cn/forum.php?mod=viewthread&tid=abc",
        "https://bbs.example.cn/forum.php?mod=viewthread&tid=0",
        "https://bbs.example.cn/forum.php?mod=viewthread&tid=99999999999999999999",
        "https://bbs.example.cn/forum.php?mod=viewthread",
        "https://bbs.example.cn/thread-abc-1-1.html", "https://bbs.example.cn/forum-36-1.html",
        "https://forums.example.com/forums/general.2/", "https://forums.example.com/threads/",
        "https://forums.example.com/threads/slug/", "https://forums.example.com/members/someone.5/",
        "https://www.example.org/forum/viewforum.php?f=12",
        "https://www.example.org/forum/viewtopic.php?f=12",
        "https://www.example.org/forum/viewtopic.php?t=x1", "https://meta.example.net/c/support/5",
        "https://meta.example.net/t/", "https://meta.example.net/t/some-slug",
        "https://meta.example.net/t/slug/24680/not-a-number"));

// Page 1 gives the canonical address itself, and later pages add each form's page part. For
// viewtopic the offset is (page − 1) × postsPerPage, with 0 meaning 10: page 3 gives start=20, or
// start=50 at 25 per page. The /t/ form answers only page 1, as its .json address. A post-only
// address or page 0 gives an empty string.
TEST(ThreadPageAddress, BuildsEachEnginesPageFromTheCanonicalAddress) {
    struct Case {
        const char* address;
        int page;
        int postsPerPage;
        const char* expected;
    } cases[] = {
        {"https://b.cn/thread-7-4-1.html", 1, 0, "https://b.cn/forum.php?mod=viewthread&tid=7"},
        {"https://b.cn/thread-7-4-1.html", 3, 0,
         "https://b.cn/forum.php?mod=viewthread&tid=7&page=3"},
        {"https://x.com/threads/s.9/post-3", 1, 0, "https://x.com/threads/9/"},
        {"https://x.com/threads/s.9/post-3", 12, 0, "https://x.com/threads/9/page-12"},
        {"https://p.org/viewtopic.php?f=1&t=5&start=20", 1, 0, "https://p.org/viewtopic.php?t=5"},
        {"https://p.org/viewtopic.php?f=1&t=5", 3, 0, "https://p.org/viewtopic.php?t=5&start=20"},
        {"https://p.org/viewtopic.php?f=1&t=5", 3, 25, "https://p.org/viewtopic.php?t=5&start=50"},
        {"https://d.net/t/slug/44/3", 1, 0, "https://d.net/t/44.json"},
        {"https://d.net/t/slug/44/3", 2, 0, ""},
        {"https://p.org/viewtopic.php?p=9", 1, 0, ""},
        {"https://b.cn/thread-7-4-1.html", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto thread = RecogniseThreadAddress(QString::fromUtf8(c.address));
        ASSERT_TRUE(thread.has_value()) << c.address;
        EXPECT_EQ(ThreadPageAddress(*thread, c.page, c.postsPerPage), QString::fromUtf8(c.expected))
            << c.address << " page " << c.page;
    }
}

// Pages hold 20 posts. The count is the ceiling of n/20 but never below 1, so 0 posts give one
// page and 21 give two. Page 1 is the topic's .json address. Page p ≥ 2 lists the ids at stream
// positions 20(p−1) to 20p−1: page 3 of the ids 101..145 asks for 141..145, and page 2 starts at
// 121. Pages 0 and 4 are out of range.
TEST(DiscoursePages, CutTheStreamInTwentiesAndAskForTheirIds) {
    QList<qint64> stream;
    for (qint64 id = 101; id <= 145; ++id) // 45 posts: pages of 20, 20 and 5
        stream << id;
    const auto thread = RecogniseThreadAddress(QStringLiteral("https://d.net/forum/t/story/44"));
    ASSERT_TRUE(thread.has_value());
    EXPECT_EQ(DiscoursePageCount(stream.size()), 3);
    EXPECT_EQ(DiscoursePageCount(0), 1);
    EXPECT_EQ(DiscoursePageCount(20), 1);
    EXPECT_EQ(DiscoursePageCount(21), 2);
    // The /forum prefix before /t/ is kept, so addresses stay under the path the forum is mounted
    // on.
    EXPECT_EQ(DiscoursePageAddress(*thread, stream, 1), "https://d.net/forum/t/44.json");
    EXPECT_EQ(DiscoursePageAddress(*thread, stream, 3),
              "https://d.net/forum/t/44/posts.json?post_ids[]=141&post_ids[]=142&post_ids[]=143"
              "&post_ids[]=144&post_ids[]=145");
    EXPECT_EQ(DiscoursePageIds(stream, 2).first(), 121);
    EXPECT_EQ(DiscoursePageIds(stream, 2).size(), 20);
    EXPECT_TRUE(DiscoursePageAddress(*thread, stream, 4).isEmpty());
    EXPECT_TRUE(DiscoursePageAddress(*thread, stream, 0).isEmpty());
}

// Only substrings are checked, so the wording around each form can change without breaking the
// test.
TEST(UnrecognisedAddress, MessageNamesEveryEnginesForms) {
    const QString message = UnrecognisedThreadAddressMessage();
    for (const char* form : {"forum.php?mod=viewthread&tid=", "thread-N-P-1.html", "/threads/",
                             "viewtopic.php?t=", "viewtopic.php?p=", "/t/"})
        EXPECT_TRUE(message.contains(QString::fromUtf8(form))) << form;
}

} // namespace

namespace {

// Addresses of any length are answered; the long ones here only need to come back at all.
TEST(RecogniseAddressLong, LongAddressesAreAnsweredPlainly) {
    // About 40,000 characters of t/ segments with no thread id ever following; the answer must be
    // no value, and the test bounds only that it returns.
    QString slashes = "https://d.test/";
    for (int i = 0; i < 20000; ++i)
        slashes += "t/";
    EXPECT_FALSE(RecogniseThreadAddress(slashes).has_value());
    // A 100,000-character slug still yields id 42 and page 3, and the slug is absent from the
    // canonical address.
    const QString longSlug = "https://x.test/threads/" + QString(100000, QChar('a')) + ".42/page-3";
    const auto thread = RecogniseThreadAddress(longSlug);
    ASSERT_TRUE(thread.has_value());
    EXPECT_EQ(thread->canonical, "https://x.test/threads/42/");
    EXPECT_EQ(thread->page, 3);
    // A tid of 5,000 nines is too large to be a thread id and must give no value.
    EXPECT_FALSE(RecogniseThreadAddress("https://b.test/forum.php?mod=viewthread&tid=" +
                                        QString(5000, QChar('9')))
                     .has_value());
}

// The forum's own thread addresses stay the forum's even where an engine's form would match.
TEST(OtherEngineThread, OnlyEngineThreadsTheForumDoesNotClaim) {
    // Hosts() gives the forum's own host names, and the last two cases build their addresses on
    // them.
    const ForumHosts& hosts = Hosts();
    const struct {
        QString address;
        bool other;
    } cases[] = {
        {"http://discuz.localhost:8080/forum.php?mod=viewthread&tid=3001", true},
        {"https://x.test/t/topic/42", true},
        {"https://x.test/viewtopic.php?p=5", false}, // a post alone: its thread is not known yet
        {"https://x.test/forums/build.14/", false},
        {"http://" + hosts.forumBbs + "/post-free-1002-1.shtml", false},
        {"http://" + hosts.forumCity + "/t/topic/42", false},
    };
    // The cases show that a true result needs a recognised address with a known thread. A
    // post-only address and a forum list page are false, and so is a thread form on one of the
    // forum's own hosts, even /t/topic/42, which is true on x.test.
    for (const auto& c : cases)
        EXPECT_EQ(IsOtherEngineThread(c.address), c.other) << c.address.toStdString();
}

} // namespace
