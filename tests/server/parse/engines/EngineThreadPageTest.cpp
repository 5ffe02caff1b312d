// Each engine's thread pages, reproduced from its default theme with the clutter around the
// posts, through its parser: the page information and every post exactly. The tests run in
// Asia/Shanghai, so times the engines give as moments come out eight hours after UTC, while
// Discuz! dates, written in the forum's own zone, stay as written.
#include "tests/server/parse/engines/EngineFixtures.h"

#include <gtest/gtest.h>

namespace {

struct PageCase {
    const char* fixture;
    ForumEngine engine;
    QString address;
    QString title;
    int currentPage;
    int pageCount;
    QString firstPage;
    QString prevPage;
    QString nextPage;
    QString lastPage;
    QString threadAddress;
    QList<ExpectedPost> posts;
};

void Check(const PageCase& c) {
    SCOPED_TRACE(c.fixture);
    const QByteArray bytes = EngineFixture(QString::fromUtf8(c.fixture));
    ASSERT_FALSE(bytes.isEmpty());
    EngineThreadPage page;
    ASSERT_TRUE(ParseEngineThreadPage(c.engine, bytes, c.address, &page));
    EXPECT_EQ(page.engine, c.engine);
    EXPECT_EQ(page.info.title, c.title);
    EXPECT_EQ(page.info.currentPage, c.currentPage);
    EXPECT_EQ(page.info.pageCount, c.pageCount);
    EXPECT_EQ(page.info.firstPageAddress, c.firstPage);
    EXPECT_EQ(page.info.prevPageAddress, c.prevPage);
    EXPECT_EQ(page.info.nextPageAddress, c.nextPage);
    EXPECT_EQ(page.info.lastPageAddress, c.lastPage);
    EXPECT_EQ(page.threadAddress, c.threadAddress);
    ExpectPosts(page, c.posts);
}

const QString kDiscuzThread = "http://bbs.jiucheng.test/forum.php?mod=viewthread&tid=4417";

TEST(DiscuzThreadPage, ReadsEveryPostOfTheDefaultTemplate) {
    const PageCase cases[] = {
        {"discuz/thread-page1.html",
         ForumEngine::Discuz,
         "http://bbs.jiucheng.test/thread-4417-1-1.html",
         "【连载】山城旧事：一个老邮递员的三十年",
         1,
         3,
         kDiscuzThread,
         "",
         kDiscuzThread + "&page=2",
         kDiscuzThread + "&page=3",
         kDiscuzThread,
         {
             // The edit notice, the hidden anti-copy filler, the smiley, the picture's hidden
             // tip and the code block's copy button are not the post's; the signature, the
             // comment and the rating below it neither.
             {"老邮差",
              "2023-11-08 21:05:00",
              "第一章 "
              "邮包\n\n那年我十九岁，背着绿色的邮包走进了山城。\n石阶一共三百六十级，我数过。"
              "\n\n老站长说：“路是走出来的。”\n山城邮政所 1983 年路线图\n\n（未完待续）",
              {"http://bbs.jiucheng.test/data/attachment/forum/202311/08/"
               "210455k1z2y3x4w5v6u7t8.jpg"}},
             // "3 小时前" with the moment in its title; the quoted author stays in the text only.
             {"<雾> & \"山\"'s",
              "2023-11-09 07:41:09",
              "老邮差 发表于 2023-11-8 21:05\n石阶一共三百六十级，我数过。\n\n"
              "我小时候也数过，是三百六十一级！",
              {}},
             // Post 3's author is banned: only a notice stands in its place.
             // A plain picture, a lazy one (file=) and one from the attachment list; the file
             // icon of the zip is the template's.
             {"老邮差",
              "2023-11-09 09:30:00",
              "回 2# 的朋友：你数的是新修的那一级。\n\n\n路线图.zip",
              {"https://img.example.test/pics/stairs.jpg",
               "https://img.example.test/pics/old-post-office.jpg",
               "http://bbs.jiucheng.test/data/attachment/forum/202311/09/092811post_office.jpg"}},
         }},
        // The last page, one post, in GBK, by a guest.
        {"discuz/thread-page3-gbk.html",
         ForumEngine::Discuz,
         "http://bbs.jiucheng.test/thread-4417-3-1.html",
         "【连载】山城旧事：一个老邮递员的三十年",
         3,
         3,
         kDiscuzThread,
         kDiscuzThread + "&page=2",
         "",
         kDiscuzThread + "&page=3",
         kDiscuzThread,
         {{"匿名", "2024-01-05 12:03:00", "全文完。谢谢老邮差！\n——一位山城的读者", {}}}},
    };
    for (const PageCase& c : cases)
        Check(c);
}

const QString kXenForoThread = "https://forums.garagetalk.test/threads/12345/";

TEST(XenForoThreadPage, ReadsEveryPostOfTheDefaultStyle) {
    const PageCase cases[] = {
        {"xenforo/thread-page2.html",
         ForumEngine::XenForo,
         "https://forums.garagetalk.test/threads/v8-swap-into-a-72-pickup-the-full-build-log.12345/"
         "page-2",
         "V8 swap into a '72 pickup: the full build log",
         2,
         3,
         kXenForoThread,
         kXenForoThread,
         kXenForoThread + "page-3",
         kXenForoThread + "page-3",
         kXenForoThread,
         {
             // The quote's title stays, its "Click to expand..." does not; the proxied picture
             // is the original of data-url, the attachment its full picture; the smilie, the
             // signature, "Last edited" and the reactions are not the post's.
             {"Rusty Nuts",
              "2024-01-05 20:03:45",
              "Sparky said:\nDid you keep the stock radiator?\nNo, the stock one is toast. Went "
              "with an aluminium two-row.\n\n\nFits with about half an inch to spare.",
              {"https://i.imgur.test/radPic.jpg",
               "https://forums.garagetalk.test/attachments/radiator-mount-jpg.7781/"}},
             // Post 2002 is deleted. "Yesterday at 5:12 PM" is read from data-timestamp; a
             // lazy picture's data-src wins over its placeholder.
             {"<Gear> & \"Head\" 's",
              "2024-01-07 01:12:00",
              "Watch the fan shroud clearance <1\" & check the belt.\n\nUniversal fan shroud\n"
              "Fits most radiators.",
              {"https://forums.garagetalk.test/attachments/shroud-jpg.7790/"}},
             // The older data-time attribute; an attachment's thumbnail in a plain link, and a
             // picture in the lightbox's wrapper, which names the full picture.
             {"Rusty Nuts",
              "2024-01-07 17:00:00",
              "Good call. Shroud is on:\n\n\nSpoiler: Cost\n$85 shipped",
              {"https://forums.garagetalk.test/data/attachments/7/7801-aa11bb22.jpg",
               "https://forums.garagetalk.test/attachments/shroud-side-jpg.7802/"}},
         }},
    };
    for (const PageCase& c : cases)
        Check(c);
}

TEST(PhpbbThreadPage, ReadsEveryPostOfProsilver) {
    const QString thread = "https://www.modelrail.test/forum/viewtopic.php?t=812";
    const QString old = "http://www.oldrails.test/board/viewtopic.php?t=77";
    const PageCase cases[] = {
        {"phpbb/viewtopic-page1.html",
         ForumEngine::Phpbb,
         "https://www.modelrail.test/forum/"
         "viewtopic.php?f=4&t=812&sid=5b0e6f3c2a1d4e5f6a7b8c9d0e1f2a3b",
         "Layout build: Harbour branch line in N scale",
         1,
         2,
         thread,
         "",
         thread + "&start=15",
         thread + "&start=15",
         thread,
         {
             // The thumbnail's comment stays; the signature and "Last edited" are
             // outside the message; the session is taken off the picture's address.
             {"Eisenbahner",
              "2024-01-05 20:03:45",
              "The baseboards are done. Two modules, 120 x 40 cm each.\n\nBoth modules from "
              "above\n\nNext: track plan.",
              {"https://www.modelrail.test/forum/download/file.php?id=3301&t=1"}},
             {"<Kees> & \"O'Brien\"",
              "2024-01-06 16:30:00",
              "Eisenbahner wrote: ↑Fri Jan 05, 2024 12:03 pm Two modules, 120 x 40 cm each.\n"
              "Lovely work! What did you use for the harbour wall?",
              {"https://i.photos.test/wall-reference.jpg",
               "https://www.modelrail.test/forum/download/file.php?id=3310"}},
             // Post 5003 was deleted by a moderator.
             {"Eisenbahner",
              "2024-01-06 18:15:00",
              "Foam board, scribed and painted:\nClose-up of the scribing\ngrey primer\n"
              "dry-brushed white\nMore soon.",
              {"https://www.modelrail.test/forum/download/file.php?id=3320"}},
         }},
        // phpBB 3.0 writes the date as text, in the board's zone; reached by a post link.
        {"phpbb/viewtopic-30-last.html",
         ForumEngine::Phpbb,
         "http://www.oldrails.test/board/viewtopic.php?p=901#p901",
         "Restoring a 1950s tinplate set",
         3,
         3,
         old,
         old + "&start=10",
         "",
         old + "&start=20",
         old,
         {{"tinman",
           "2013-03-12 21:05:00",
           "Finished! The clockwork still runs.",
           {"http://pics.oldrails.test/finished.jpg"}}}},
    };
    for (const PageCase& c : cases)
        Check(c);
}

TEST(PhpbbThreadPage, LearnsPostsPerPageFromThePageLinks) {
    EngineThreadPage page;
    ASSERT_TRUE(
        ParseEngineThreadPage(ForumEngine::Phpbb, EngineFixture("phpbb/viewtopic-page1.html"),
                              "https://www.modelrail.test/forum/viewtopic.php?t=812", &page));
    EXPECT_EQ(page.postsPerPage, 15);
    ASSERT_TRUE(ParseEngineThreadPage(ForumEngine::Phpbb,
                                      EngineFixture("phpbb/viewtopic-30-last.html"),
                                      "http://www.oldrails.test/board/viewtopic.php?t=77", &page));
    EXPECT_EQ(page.postsPerPage, 10);

    // The last of two pages links only to page 1; the page box still states the count.
    const QByteArray last = R"x(<html><body><div id="page-body">
        <h2 class="topic-title"><a href="./viewtopic.php?t=9">T</a></h2>
        <div class="pagination">30 posts <ul><li class="page-jump"><a class="dropdown-trigger">
        <span>Page <strong>2</strong> of <strong>2</strong></span></a><input type="number"
        name="page-number" data-per-page="25" /></li><li><a class="button"
        href="./viewtopic.php?t=9">1</a></li><li class="active"><span>2</span></li></ul></div>
        <div id="p1" class="post"><p class="author">by <strong>a</strong></p>
        <div class="content">x</div></div></div></body></html>)x";
    ASSERT_TRUE(ParseEngineThreadPage(ForumEngine::Phpbb, last,
                                      "https://p.test/viewtopic.php?t=9&start=25", &page));
    EXPECT_EQ(page.postsPerPage, 25);
    EXPECT_EQ(page.info.currentPage, 2);
    EXPECT_EQ(page.info.prevPageAddress, "https://p.test/viewtopic.php?t=9");
    EXPECT_EQ(page.info.lastPageAddress, "https://p.test/viewtopic.php?t=9&start=25");
}

const QString kDiscourseSite = "https://talk.buildlog.test/";
const QString kLastPage = kDiscourseSite + "t/24680/posts.json?post_ids[]=90021&post_ids[]=90022";

QList<ExpectedPost> DiscourseFirstPage() {
    QList<ExpectedPost> posts = {
        // The lightbox's full picture, not the emoji; the file name and size under the
        // picture are the lightbox's.
        {"pinecone",
         "2024-01-05 20:03:45",
         "Day 1: the site is cleared. We kept the two big pines.\nNext up: piers.",
         {kDiscourseSite + "uploads/default/original/2X/a/a1b2c3d4e5f6.jpeg"}},
        // The quoted member's avatar is no picture and the quote's author not the post's.
        {"sawdust_sam",
         "2024-01-05 23:20:00",
         "pinecone:\nWe kept the two big pines.\nGood call, they'll shade the roof in summer.",
         {}},
        {"pinecone", "2024-01-06 17:00:00", "Day 2: eight concrete piers poured.", {}},
        {"northwoods", "2024-01-06 19:45:10", "How deep below the frost line?", {}},
        // Post 5 is a moderator's action, post 7 hidden by flags.
        {"pinecone", "2024-01-06 21:30:00", "48 inches, per code up here.", {}},
        {"northwoods",
         "2024-01-07 16:05:00",
         "This guide helped me:\nfrost.example.test\nFrost-protected piers",
         {}},
    };
    for (int i = 0; i < 12; ++i) {
        const int day = 8 + i / 2;
        const QString time = i % 2 ? QString("2024-01-%1 02:00:00").arg(day + 1, 2, 10, QChar('0'))
                                   : QString("2024-01-%1 18:00:00").arg(day, 2, 10, QChar('0'));
        posts.append({"pinecone",
                      time,
                      QString("Day %1: progress report number %2.").arg(3 + i).arg(i + 1),
                      {}});
    }
    return posts;
}

TEST(DiscourseTopic, ReadsTheFirstTwentyOfTheStreamFromTheTopicsJson) {
    const PageCase topic{"discourse/t-24680.json",
                         ForumEngine::Discourse,
                         kDiscourseSite + "t/24680.json",
                         "Cabin build log: off-grid in the pines & \"why\" <we> did it",
                         1,
                         2,
                         kDiscourseSite + "t/24680.json",
                         "",
                         kLastPage,
                         kLastPage,
                         kDiscourseSite + "t/24680",
                         DiscourseFirstPage()};
    Check(topic);
}

TEST(DiscourseTopic, ReadsALaterPageFromThePostsJson) {
    EngineThreadPage page;
    ASSERT_TRUE(ParseEngineThreadPage(ForumEngine::Discourse,
                                      EngineFixture("discourse/t-24680.json"),
                                      kDiscourseSite + "t/cabin-build-log/24680", &page));
    ASSERT_EQ(page.stream.size(), 22);
    const QByteArray later = EngineFixture("discourse/posts-page2.json");
    ASSERT_TRUE(ParseDiscoursePostsPage(later, kLastPage, 2, &page));
    EXPECT_EQ(page.info.currentPage, 2);
    EXPECT_EQ(page.info.pageCount, 2);
    EXPECT_EQ(page.info.title, "Cabin build log: off-grid in the pines & \"why\" <we> did it");
    EXPECT_EQ(page.info.prevPageAddress, kDiscourseSite + "t/24680.json");
    EXPECT_EQ(page.info.nextPageAddress, "");
    ExpectPosts(page, {{"sawdust_sam", "2024-01-21 04:00:00", "Roof photos please!", {}},
                       {"pinecone",
                        "2024-01-21 15:30:00",
                        "Here:",
                        {kDiscourseSite + "uploads/default/original/2X/f/f00d.png"}}});

    // An answer that lacks a post of the page is not stored as the whole page.
    EngineThreadPage kept = page;
    ASSERT_FALSE(ParseDiscoursePostsPage(later, kLastPage, 1, &kept));
    EXPECT_EQ(kept.posts.size(), page.posts.size());
    EXPECT_FALSE(ParseDiscoursePostsPage(later, kLastPage, 3, &kept));
}

} // namespace

namespace {

// Discuz! X3.5 with the author above the message instead of on the left, a phpBB 3.0 board with
// a numeric date format, and a XenForo article thread.
TEST(EngineThreadPages, VariantsOfTheDefaultMarkup) {
    const QByteArray discuz = R"x(<html><head><meta charset="utf-8"></head><body>
        <span id="thread_subject">T</span><div id="postlist"><div id="post_7">
        <table id="pid7" class="plhin"><tr><td class="pls" rowspan="2"><div class="favatar">
        <div class="avatar"><a href="home.php?mod=space&amp;uid=3" class="avtm"><img
        src="uc_server/avatar.php?uid=3" /></a></div></div></td><td class="plc"><div class="pi">
        <div class="pti"><div class="authi"><img class="authicn vm" src="static/image/common/ico_lz.png" />
        &nbsp;楼主<span class="pipe">|</span><a href="home.php?mod=space&amp;uid=3" target="_blank"
        class="xi2">山&amp;水</a><em id="authorposton7">发表于 <span title="2024-2-9 23:59:01">前天&nbsp;23:59</span></em>
        <span class="pipe">|</span><a href="forum.php?mod=viewthread&amp;tid=5&amp;page=1&amp;authorid=3"
        rel="nofollow">只看该作者</a></div></div></div><div class="pct"><div class="pcb"><div class="t_fsz">
        <table><tr><td class="t_f" id="postmessage_7">正文</td></tr></table></div></div></div>
        </td></tr></table></div></div></body></html>)x";
    EngineThreadPage page;
    ASSERT_TRUE(ParseEngineThreadPage(ForumEngine::Discuz, discuz,
                                      "https://b.test/forum.php?mod=viewthread&tid=5", &page));
    ExpectPosts(page, {{"山&水", "2024-02-09 23:59:01", "正文", {}}});

    // An English language pack, whose page box alone tells the total.
    QByteArray english = discuz;
    english.replace("<div id=\"postlist\">",
                    "<div id=\"pgt\"><div class=\"pg\"><strong>1</strong><a "
                    "href=\"thread-5-2-1.html\">2</a><label><input type=\"text\" "
                    "name=\"custompage\" value=\"1\" /><span title=\"Total 12 pages\"> / 12 "
                    "pages</span></label><a href=\"thread-5-2-1.html\" class=\"nxt\">Next</a>"
                    "</div></div><div id=\"postlist\">");
    ASSERT_TRUE(ParseEngineThreadPage(ForumEngine::Discuz, english,
                                      "https://b.test/forum.php?mod=viewthread&tid=5", &page));
    EXPECT_EQ(page.info.pageCount, 12);

    const QByteArray phpbb = R"x(<html><body><div id="page-body"><h2><a
        href="./viewtopic.php?f=2&amp;t=8">T</a></h2><div id="p3" class="post bg2"><div
        class="inner"><div class="postbody"><p class="author"><a href="./viewtopic.php?p=3#p3"><img
        src="./styles/prosilver/imageset/icon_post_target.gif" alt="Post" /></a>von <strong><a
        href="./memberlist.php?mode=viewprofile&amp;u=5">Lok</a></strong> &raquo; 2013-03-12 21:05
        </p><div class="content">Hallo</div></div></div></div></div></body></html>)x";
    ASSERT_TRUE(
        ParseEngineThreadPage(ForumEngine::Phpbb, phpbb, "http://p.test/viewtopic.php?t=8", &page));
    ExpectPosts(page, {{"Lok", "2013-03-12 21:05:00", "Hallo", {}}});

    // A XenForo article thread: its first post is the article, with the author's card after it;
    // a post shown twice (as a question thread's chosen answer is) is one post.
    const QByteArray article = R"x(<html id="XF" data-template="thread_view_type_article"><body>
        <h1 class="p-title-value">Guide</h1>
        <article class="message message--article js-post js-inlineModContainer" data-author="ivy"
        data-content="post-950" id="js-post-950"><div class="message-inner"><div
        class="message-cell message-cell--main"><div class="message-expandWrapper js-expandWatch
        is-expanded"><div class="message-expandContent js-expandContent"><div class="message-main
        js-quickEditTarget"><header class="message-attribution message-attribution--split"><ul
        class="message-attribution-main listInline listInline--bullet"><li><a
        href="/threads/guide.50/post-950" class="u-concealed"><time class="u-dt"
        datetime="2024-06-03T08:00:00+0000" data-timestamp="1717401600">Jun 3, 2024</time></a></li>
        </ul></header><div class="message-content js-messageContent"><div
        class="message-userContent lbContainer js-lbContainer"><article class="message-body
        js-selectToQuote"><div class="bbWrapper">Article body.</div><div
        class="js-selectToQuoteEnd">&nbsp;</div></article></div></div></div></div><div
        class="message-expandLink js-expandLink"><a role="button" tabindex="0">Click to
        expand...</a></div></div></div></div><aside class="message-articleUserInfo"><div
        class="message-cell"><div class="contentRow"><div class="contentRow-main"><h3
        class="message-articleUserName"><a href="/members/ivy.50/" class="username">ivy</a></h3>
        <div class="message-articleUserAbout"><div class="bbWrapper">About ivy.</div></div>
        </div></div></div></aside></article>
        <article class="message message--post js-post js-inlineModContainer" data-author="bo"
        data-content="post-951"><header class="message-attribution"><time class="u-dt"
        datetime="2024-06-03T09:00:00+0000" data-timestamp="1717405200">Jun 3, 2024</time></header>
        <article class="message-body"><div class="bbWrapper">Thanks!</div></article></article>
        <article class="message message--post js-post js-inlineModContainer" data-author="bo"
        data-content="post-951"><header class="message-attribution"><time class="u-dt"
        datetime="2024-06-03T09:00:00+0000" data-timestamp="1717405200">Jun 3, 2024</time></header>
        <article class="message-body"><div class="bbWrapper">Thanks!</div></article></article>
        </body></html>)x";
    ASSERT_TRUE(ParseEngineThreadPage(ForumEngine::XenForo, article,
                                      "https://x.test/threads/guide.50/", &page));
    ExpectPosts(page, {{"ivy", "2024-06-03 16:00:00", "Article body.", {}},
                       {"bo", "2024-06-03 17:00:00", "Thanks!", {}}});
}

// A thread of one page has no page bar at all; it is page 1 of 1, with no neighbours.
TEST(EngineThreadPages, APageWithoutPageBarIsTheOnlyPage) {
    const struct {
        ForumEngine engine;
        const char* address;
        const char* html;
    } cases[] = {
        {ForumEngine::Discuz, "http://b.test/thread-5-1-1.html",
         R"(<span id="thread_subject">One</span><div id="postlist"><table id="pid1"><tr>
            <td class="pls"><div class="pi"><div class="authi"><a href="space-uid-1.html">a</a>
            </div></div></td><td class="plc"><em id="authorposton1">发表于 2024-1-5 12:03</em>
            <td class="t_f" id="postmessage_1">x</td></td></tr></table></div>)"},
        {ForumEngine::XenForo, "https://x.test/threads/one.5/",
         R"(<h1 class="p-title-value">One</h1><article class="message message--post"
            data-author="a" data-content="post-1"><article class="message-body">
            <div class="bbWrapper">x</div></article></article>)"},
        {ForumEngine::Phpbb, "https://p.test/viewtopic.php?t=5",
         R"(<div id="page-body"><h2 class="topic-title"><a href="./viewtopic.php?t=5">One</a></h2>
            <div id="p1" class="post"><p class="author">by <strong>a</strong></p>
            <div class="content">x</div></div></div>)"},
    };
    for (const auto& c : cases) {
        EngineThreadPage page;
        const QByteArray html = QByteArray("<html><body>") + c.html + "</body></html>";
        ASSERT_TRUE(ParseEngineThreadPage(c.engine, html, c.address, &page)) << c.address;
        EXPECT_EQ(page.info.currentPage, 1) << c.address;
        EXPECT_EQ(page.info.pageCount, 1) << c.address;
        EXPECT_TRUE(page.info.prevPageAddress.isEmpty()) << c.address;
        EXPECT_TRUE(page.info.nextPageAddress.isEmpty()) << c.address;
        EXPECT_EQ(page.info.lastPageAddress, page.info.firstPageAddress) << c.address;
        ASSERT_EQ(page.posts.size(), 1) << c.address;
        EXPECT_EQ(page.posts[0].author, "a") << c.address;
        EXPECT_EQ(page.posts[0].content, "x") << c.address;
    }
}

// Discuz! shows minutes only, and the store keeps one post per page, time and author: a second
// post of one author in the same minute comes a second later, with its pictures, so neither is
// merged into the other. Another author's post of that minute keeps the minute.
TEST(EngineThreadPages, PostsOfOneAuthorInOneMinuteStayApart) {
    QString html =
        QStringLiteral(R"(<html><body><span id="thread_subject">One</span><div id="postlist">)");
    const struct {
        int pid;
        const char* author;
        const char* picture;
    } posts[] = {{1, "a", ""}, {2, "a", "p2.jpg"}, {3, "b", ""}, {4, "a", "p4.jpg"}};
    for (const auto& p : posts)
        html +=
            QStringLiteral(R"(<table id="pid%1"><tr><td class="pls"><div class="pi">
            <div class="authi"><a href="space-uid-1.html">%2</a></div></div></td><td class="plc">
            <em id="authorposton%1">发表于 2024-1-5 12:03</em><div class="pcb">
            <td class="t_f" id="postmessage_%1">text %1%3</td></div></td></tr></table>)")
                .arg(p.pid)
                .arg(QString::fromLatin1(p.author),
                     *p.picture ? QStringLiteral("<img src=\"/%1\">").arg(p.picture) : QString());
    html += QStringLiteral("</div></body></html>");
    EngineThreadPage page;
    ASSERT_TRUE(ParseEngineThreadPage(ForumEngine::Discuz, html.toUtf8(),
                                      "http://b.test/thread-5-1-1.html", &page));
    ExpectPosts(page, {{"a", "2024-01-05 12:03:00", "text 1", {}},
                       {"a", "2024-01-05 12:03:01", "text 2", {"http://b.test/p2.jpg"}},
                       {"b", "2024-01-05 12:03:00", "text 3", {}},
                       {"a", "2024-01-05 12:03:02", "text 4", {"http://b.test/p4.jpg"}}});
}

} // namespace
