/*
 * Exercises the demo forum program over HTTP: each fixture test starts its own DemoForumProcess,
 * reads a thread's expected posts as JSON from the /__control endpoints and checks the served
 * pages against them through HtmlTree. Thread pages are checked per layout (1, 3 and 4), followed
 * by the deleted thread, GBK pages, the front page, the maker's pages, login and replies, growth,
 * seeded determinism, fault modes and command-line handling. Tests that need other options, such
 * as a seed, faults or a timer, start extra processes beside the fixture's. The last tests run the
 * program binary directly and read its exit code.
 */
#include "tests/demo-forum/ForumHttp.h"
#include "tests/demo-forum/HtmlTree.h"
#include "tests/support/DemoForumProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Wait.h"
#include "tools/demo-forum/GbkEncoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <set>

namespace {

// Matched byte for byte with std::string::find, so only this lower-case spelling counts.
const QString kUtf8Marker = QStringLiteral("charset=utf-8");

// Asks the given forum's control endpoint for one thread's description. A body that is not a JSON
// object gives an empty object, whose reads then come back as 0 or empty.
QJsonObject postsOf(const DemoForumProcess& forum, int thread) {
    const HttpAnswer a = HttpGet(forum.Port(), forum.Host(QStringLiteral("www.forum")),
                                 QStringLiteral("/__control/posts?thread=%1").arg(thread));
    return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object();
}

// The page's address for page n, from the thread's first-page address.
QString pageAddress(const QJsonObject& thread, int page) {
    // For example, a first page .../1001-1.shtml and page 6 give .../1001-6.shtml. A first-page
    // address that does not end in -1.shtml comes back unchanged.
    QString first = thread.value(QStringLiteral("firstPage")).toString();
    return first.replace(QRegularExpression(QStringLiteral("-1\\.shtml$")),
                         QStringLiteral("-%1.shtml").arg(page));
}

struct ExpectedPost {
    QString author, time, content;
    QStringList pictures;
};

// Keeps the posts whose page field equals page, in the JSON's order; a page with no posts gives an
// empty list.
std::vector<ExpectedPost> expectedOnPage(const QJsonObject& thread, int page) {
    std::vector<ExpectedPost> result;
    for (const QJsonValue& v : thread.value(QStringLiteral("posts")).toArray()) {
        const QJsonObject p = v.toObject();
        if (p.value(QStringLiteral("page")).toInt() != page)
            continue;
        QStringList pictures;
        for (const QJsonValue& pic : p.value(QStringLiteral("pictures")).toArray())
            pictures << pic.toString();
        result.push_back({p.value(QStringLiteral("author")).toString(),
                          p.value(QStringLiteral("time")).toString(),
                          p.value(QStringLiteral("content")).toString(), pictures});
    }
    return result;
}

// The time a post header shows, with every digit group padded to two digits, read from
// the first "2" after the author: what the reader's header rule makes of it.
QString headerTime(const QString& header, const QString& author) {
    // With author demo and a header ending in ：demo 2011-3-5 9:07:01, the text after the name,
    // from its first '2', matches the shape and comes back as 2011-03-05 09:07:01. If the author
    // is absent or the time does not follow this shape, the result is empty.
    const qsizetype at = header.indexOf(author);
    if (at < 0)
        return {};
    QString rest = header.mid(at + author.size());
    // The search starts right after the first occurrence of the name, so a digit 2 inside the name
    // does not count.
    rest = rest.mid(rest.indexOf(QLatin1Char('2')));
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2}) (\\d{1,2}):(\\d{2}):(\\d{2})"));
    const QRegularExpressionMatch m = shape.match(rest);
    if (!m.hasMatch())
        return {};
    // Each chained arg fills the lowest placeholder left, and the two-argument call at the end
    // fills %5 and %6 together. Month, day and hour get a leading zero; minutes and seconds are
    // copied as matched.
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(m.captured(1))
        .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(3).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(4).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(5), m.captured(6));
}

// Addresses of the pictures of one post body, the late-loading address first.
QStringList pictureAddresses(const HtmlTree& tree, const GumboNode* body) {
    QStringList result;
    // Visits every img under the body in the tree's order. An img whose original attribute is
    // empty is counted by its src instead.
    for (const GumboNode* img : tree.ByTag(body, GUMBO_TAG_IMG)) {
        const QString late = HtmlTree::Attribute(img, "original");
        result << (late.isEmpty() ? HtmlTree::Attribute(img, "src") : late);
    }
    return result;
}

// Any child that is not an element, such as text between tags, fails the check; a node without
// children passes.
bool noBlankChildren(const GumboNode* node) {
    for (const GumboNode* child : HtmlTree::ChildNodes(node))
        if (child->type != GUMBO_NODE_ELEMENT)
            return false;
    return true;
}

// The rows of the version page's table (in its body), or none when the table is missing.
std::vector<const GumboNode*> VersionRows(const HtmlTree& tree) {
    // The table is looked up by its id anywhere in the page. A missing table, or one whose first
    // child is not a tbody, gives no rows.
    const GumboNode* table = tree.ById(QStringLiteral("SoftVerUpdate"));
    if (!table)
        return {};
    const auto bodyNodes = HtmlTree::ChildNodes(table);
    // An HTML5 parser places rows inside a tbody even when the markup has none, so the rows are
    // that element's children.
    if (bodyNodes.empty() || !HtmlTree::IsTag(bodyNodes[0], GUMBO_TAG_TBODY))
        return {};
    return HtmlTree::ChildNodes(bodyNodes[0]);
}

// Whether a version row's range (its first two cells) holds the reader's version.
bool CoversReader(const GumboNode* row) {
    // Cells compare as QString text, character by character, not as numbers. A range of 0.90 to
    // 0.95 covers, and a row with fewer than two cells never does.
    const auto cells = HtmlTree::ChildNodes(row);
    return cells.size() >= 2 && QStringLiteral("0.93") >= HtmlTree::Text(cells[0]) &&
           QStringLiteral("0.93") <= HtmlTree::Text(cells[1]);
}

// Gives each test a fresh forum process and a temporary home. home is declared first, so it is
// made before the forum and destroyed after it.
class DemoForumTest : public ::testing::Test {
protected:
    // A fatal failure here stops the test before its body runs.
    void SetUp() override { ASSERT_TRUE(forum.Ready()) << "the forum did not start"; }

    // Host and path come from the address; the cookie, when given, is sent with the request.
    HttpAnswer Get(const QString& address, const QString& cookie = {}) const {
        return HttpGet(forum.Port(), HostOf(address), PathOf(address), cookie);
    }

    TempHome home;
    DemoForumProcess forum;
};

// ---- thread pages ----

enum class Where { First, Middle, Last };

// The thread to read, the layout its description must name, and which page of it to read.
struct PageCase {
    int thread;
    int layout;
    Where where;
};

class ThreadPageTest : public DemoForumTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ThreadPageTest, PageCarriesWhatTheLayoutReaderNeedsAndTheThreadsPosts) {
    // Reads one page of a thread and checks the structure its layout's reader relies on. It then
    // compares the headers, contents and pictures found there with the posts the forum lists for
    // that page.
    const PageCase c = GetParam();
    const QJsonObject thread = postsOf(forum, c.thread);
    ASSERT_EQ(thread.value(QStringLiteral("layout")).toInt(), c.layout);
    const int count = thread.value(QStringLiteral("pages")).toInt();
    // Middle is count / 2, so a thread of 12 pages reads page 6 and one of 3 pages reads page 1.
    const int page = c.where == Where::First ? 1 : c.where == Where::Last ? count : count / 2;
    const HttpAnswer answer = Get(pageAddress(thread, page));
    ASSERT_TRUE(answer.ok);
    ASSERT_EQ(answer.status, 200);
    // A GBK page is decoded before parsing; every other page is parsed as it came.
    const bool gbk = answer.Header("Content-Type").find("GBK") != std::string::npos;
    const std::string html =
        gbk ? DecodeGbk(QByteArray::fromStdString(answer.body)).toStdString() : answer.body;
    HtmlTree tree(html);
    const QString title = thread.value(QStringLiteral("title")).toString();
    const std::vector<ExpectedPost> expected = expectedOnPage(thread, page);
    // Every chosen page must hold at least one post, or the comparison below would check nothing.
    ASSERT_FALSE(expected.empty());

    // What the page shows of one post: its header text, body text and picture addresses, collected
    // in page order.
    struct Seen {
        QString header, content;
        QStringList pictures;
    };
    std::vector<Seen> seen;
    const auto neighbour = [&](int p) { return pageAddress(thread, p); };
    std::vector<std::pair<QString, QString>> navLinks;

    // Layouts 1 and 3 keep their posts under pContentDiv with a navigation block; any other layout
    // is read as layout 4 below.
    if (c.layout == 1 || c.layout == 3) {
        const QString navId =
            c.layout == 1 ? QStringLiteral("pageDivTop") : QStringLiteral("pageForm");
        // Layout 1 marks its starter with firstAuthor, while layout 3 uses content-container and
        // has no firstAuthor.
        EXPECT_TRUE(tree.ById(c.layout == 1 ? QStringLiteral("firstAuthor")
                                            : QStringLiteral("content-container")));
        if (c.layout == 3) {
            EXPECT_FALSE(tree.ById(QStringLiteral("firstAuthor")));
        }
        const GumboNode* titleNode = tree.ById(
            c.layout == 1 ? QStringLiteral("adsp_content_title_left") : QStringLiteral("hTitle"));
        ASSERT_TRUE(titleNode);
        // The title element's parent must hold exactly the thread title as its text.
        EXPECT_EQ(HtmlTree::Text(titleNode->parent), title);
        const GumboNode* nav = tree.ById(navId);
        ASSERT_TRUE(nav);
        EXPECT_TRUE(noBlankChildren(nav));
        // Exactly one navigation element is marked current, and its text is the page number.
        const auto current = tree.ByClass(nav, QStringLiteral("current"));
        ASSERT_EQ(current.size(), 1u);
        EXPECT_EQ(HtmlTree::Text(current[0]), QString::number(page));
        const QString navText = HtmlTree::Text(nav);
        // The total sits between 共 and the next 页: navigation text containing 共12页 gives 12, which
        // must equal the thread's page count.
        const qsizetype total = navText.indexOf(QStringLiteral("共"));
        ASSERT_GE(total, 0);
        EXPECT_EQ(navText.mid(total + 1, navText.indexOf(QStringLiteral("页"), total) - total - 1),
                  QString::number(count));
        navLinks = HtmlTree::Links(nav);
        // The link just before the current page leads to the page before it.
        if (page > 1) {
            const GumboNode* before = nullptr;
            // Walks the navigation's children up to the current one and keeps the last child
            // before it.
            for (const GumboNode* child : HtmlTree::ChildNodes(nav)) {
                if (child == current[0])
                    break;
                before = child;
            }
            // On page 6, that child must be a link to page 5.
            ASSERT_TRUE(HtmlTree::IsTag(before, GUMBO_TAG_A));
            EXPECT_EQ(HtmlTree::Attribute(before, "href"), neighbour(page - 1));
        }
        const GumboNode* posts = tree.ById(QStringLiteral("pContentDiv"));
        ASSERT_TRUE(posts);
        EXPECT_TRUE(noBlankChildren(posts));
        if (c.layout == 1) {
            const QString starter = HtmlTree::Text(tree.ById(QStringLiteral("firstAuthor")));
            QString header = starter; // the opening post has no header of its own
            // A table child sets the header for every post body that follows it, and a child of
            // class post is recorded with the latest header. Any other child fails the test.
            for (const GumboNode* child : HtmlTree::ChildNodes(posts)) {
                if (HtmlTree::IsTag(child, GUMBO_TAG_TABLE))
                    header = HtmlTree::Text(child);
                else if (HtmlTree::Attribute(child, "class") == QLatin1String("post"))
                    seen.push_back({header, HtmlTree::Text(child), pictureAddresses(tree, child)});
                else
                    ADD_FAILURE() << "unexpected child in the post area";
            }
        } else {
            for (const GumboNode* block : HtmlTree::ChildNodes(posts)) {
                const auto parts = HtmlTree::ChildNodes(block);
                ASSERT_EQ(parts.size(), 2u) << "a post block is its header and its body";
                seen.push_back({HtmlTree::Text(parts[0]), HtmlTree::Text(parts[1]),
                                pictureAddresses(tree, parts[1])});
            }
        }
        // Layouts 1 and 3 must both carry these two ids.
        EXPECT_TRUE(tree.ById(QStringLiteral("idarticlekey")));
        EXPECT_TRUE(tree.ById(QStringLiteral("button2")));
    } else {
        // Layout 4 holds the header and navigation under post_head and the posts under an atl-main
        // block, with neither the layout 1 nor the layout 3 marker.
        const GumboNode* head = tree.ById(QStringLiteral("post_head"));
        ASSERT_TRUE(head);
        EXPECT_FALSE(tree.ById(QStringLiteral("firstAuthor")));
        EXPECT_FALSE(tree.ById(QStringLiteral("content-container")));
        const auto headChildren = HtmlTree::ChildNodes(head);
        ASSERT_FALSE(headChildren.empty());
        EXPECT_EQ(HtmlTree::Text(headChildren[0]), title);
        // atl-info holds the header of the thread's first post, which has no atl-head of its own
        // on page 1.
        const auto info = tree.ByClass(head, QStringLiteral("atl-info"));
        ASSERT_EQ(info.size(), 1u);
        navLinks = HtmlTree::Links(head);
        // The highest number in the navigation is the page count, the one that is no link
        // the current page.
        int highest = 0, plain = 0;
        // Only link texts that read as positive numbers count; 上页 and 下页 read as 0.
        for (const auto& [text, href] : navLinks)
            if (text.toInt() > 0)
                highest = std::max(highest, text.toInt());
        // The last strong element's number wins and is taken as the current page.
        for (const GumboNode* strong : tree.ByTag(head, GUMBO_TAG_STRONG))
            plain = HtmlTree::Text(strong).toInt();
        // On the last page of 12, the links reach 11 and the current page 12 is plain text, hence
        // the max. On page 1, the highest link already gives 12.
        if (count > 1) {
            EXPECT_EQ(std::max(highest, plain), count);
            EXPECT_EQ(plain, page);
        }
        // atl-main must sit inside post_head's parent.
        const auto main = tree.ByClass(head->parent, QStringLiteral("atl-main"));
        ASSERT_EQ(main.size(), 1u);
        EXPECT_TRUE(noBlankChildren(main[0]));
        bool firstItem = true;
        for (const GumboNode* item : HtmlTree::ChildNodes(main[0])) {
            ASSERT_EQ(HtmlTree::Attribute(item, "class"), QStringLiteral("atl-item"));
            const auto itemHead = tree.ByClass(item, QStringLiteral("atl-head"));
            const auto body = tree.ByClass(item, QStringLiteral("atl-content"));
            ASSERT_EQ(body.size(), 1u);
            QString header;
            // On page 1 the first item takes its header from atl-info; any other item must carry
            // exactly one atl-head.
            if (page == 1 && firstItem)
                header = HtmlTree::Text(info[0]);
            else if (itemHead.size() == 1)
                header = HtmlTree::Text(itemHead[0]);
            else
                ADD_FAILURE() << "a post without its header";
            seen.push_back({header, HtmlTree::Text(body[0]), pictureAddresses(tree, body[0])});
            firstItem = false;
        }
    }

    // Neighbouring pages by their link texts.
    const QString previousText = c.layout == 4 ? QStringLiteral("上页") : QStringLiteral("上一页");
    // Layout 4's previous and next links use shorter texts than those of layouts 1 and 3.
    const QString nextText = c.layout == 4 ? QStringLiteral("下页") : QStringLiteral("下一页");
    QString previous, next;
    // If a text occurs more than once, the last link with it wins.
    for (const auto& [text, href] : navLinks) {
        if (text == previousText)
            previous = href;
        if (text == nextText)
            next = href;
    }
    // The first page has no previous link and the last page has no next link.
    EXPECT_EQ(previous, page > 1 ? neighbour(page - 1) : QString());
    EXPECT_EQ(next, page < count ? neighbour(page + 1) : QString());

    // Posts are compared by position, so the page must show them in the forum's order.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        // The header must show the author right after a full-width colon, as in ：demo.
        EXPECT_TRUE(seen[i].header.contains(QStringLiteral("：") + expected[i].author));
        // The time is read the way headerTime reads it, so 2011-3-5 9:07:01 on the page matches a
        // described 2011-03-05 09:07:01.
        EXPECT_EQ(headerTime(seen[i].header, expected[i].author), expected[i].time);
        EXPECT_EQ(seen[i].content, expected[i].content);
        EXPECT_EQ(seen[i].pictures, expected[i].pictures);
    }
}

// Covers each layout's first, middle and last page, plus a middle page of the GBK thread 1006 and
// of the picture thread 1003.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ThreadPageTest,
    ::testing::Values(PageCase{1001, 1, Where::First}, PageCase{1001, 1, Where::Middle},
                      PageCase{1001, 1, Where::Last}, PageCase{1007, 3, Where::First},
                      PageCase{1007, 3, Where::Middle}, PageCase{1007, 3, Where::Last},
                      PageCase{1006, 3, Where::Middle}, PageCase{1002, 4, Where::First},
                      PageCase{1002, 4, Where::Middle}, PageCase{1002, 4, Where::Last},
                      PageCase{1003, 4, Where::Middle}));

// GBK pages: what GBK cannot hold becomes one '?' per character, and bytes that are no GBK
// text decode to nothing rather than to a guess.
TEST(GbkText, EncodesWithOneReplacementPerMissingCharacterAndRefusesBrokenBytes) {
    // One text and what encoding it and then decoding it must give back.
    struct Case {
        QString text;
        QString roundTrip;
    };
    // Empty text stays empty. Each emoji, which GBK lacks, becomes a single '?' even though it
    // takes two UTF-16 units, whether it sits at the start, middle or end.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("天涯 abc"), QStringLiteral("天涯 abc")},
        {QStringLiteral("a😀b"), QStringLiteral("a?b")},
        {QStringLiteral("😀😀"), QStringLiteral("??")},
        {QStringLiteral("末尾😀"), QStringLiteral("末尾?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(DecodeGbk(EncodeGbk(c.text)), c.roundTrip);
    }
    // A Chinese character takes two GBK bytes.
    EXPECT_EQ(EncodeGbk(QStringLiteral("天")).size(), 2);
    // A lead byte left without its trail byte at the end, and 0xff, which starts no GBK character,
    // both decode to an empty string rather than partial text.
    EXPECT_TRUE(DecodeGbk(QByteArray("ab\x81", 3)).isEmpty());
    EXPECT_TRUE(DecodeGbk(QByteArray("\xff\xff")).isEmpty());
}

// Each listed thread is keyed by its kind, and a later thread of the same kind replaces an earlier
// one in the map.
TEST_F(DemoForumTest, ThreadListHasTheThreadKindsTheTestsAndTheDemoNeed) {
    const HttpAnswer a =
        HttpGet(forum.Port(), QStringLiteral("127.0.0.1"), QStringLiteral("/__control/threads"));
    std::map<QString, QJsonObject> byKind;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).array())
        byKind[v.toObject().value(QStringLiteral("kind")).toString()] = v.toObject();
    EXPECT_LE(byKind[QStringLiteral("short")].value(QStringLiteral("pages")).toInt(), 20);
    EXPECT_GE(byKind[QStringLiteral("long")].value(QStringLiteral("pages")).toInt(), 150);
    for (const char* kind : {"pictures", "growing", "deleted", "gbk", "layout3"})
        EXPECT_TRUE(byKind.count(QString::fromLatin1(kind))) << kind;
}

// On page 1 of thread 1003, some pictures load late and some do not, at least one post carries two
// or more pictures, and every picture address answers a PNG.
TEST_F(DemoForumTest, PicturePostsCarrySeveralPicturesSomeLoadingLateAndAllAreServed) {
    const QJsonObject thread = postsOf(forum, 1003);
    const HttpAnswer page = Get(pageAddress(thread, 1));
    HtmlTree tree(page.body);
    // An img with a non-empty original attribute counts as late; any other counts as plain.
    int late = 0, plain = 0;
    for (const GumboNode* img : tree.ByTag(tree.Root(), GUMBO_TAG_IMG))
        (HtmlTree::Attribute(img, "original").isEmpty() ? plain : late)++;
    EXPECT_GT(late, 0);
    EXPECT_GT(plain, 0);
    QSet<QString> addresses;
    int multi = 0;
    for (const ExpectedPost& post : expectedOnPage(thread, 1)) {
        // A post counts when it has at least two pictures; the bool adds as 0 or 1.
        multi += post.pictures.size() >= 2;
        for (const QString& p : post.pictures)
            addresses.insert(p);
    }
    EXPECT_GT(multi, 0);
    // Each distinct address is fetched once, however many posts share it.
    for (const QString& address : addresses) {
        const HttpAnswer picture = Get(address);
        ASSERT_EQ(picture.status, 200) << address.toStdString();
        EXPECT_EQ(picture.Header("Content-Type"), "image/png");
        EXPECT_GT(picture.body.size(), 10u);
        // The first four bytes must be the start of the PNG signature.
        EXPECT_EQ(picture.body.substr(0, 4), "\x89PNG");
    }
}

// Each of these must answer 404, including a picture path that tries to climb out of its
// directory.
TEST_F(DemoForumTest, UnknownAddressesAnswerNotFound) {
    const struct {
        const char* host;
        const char* path;
    } cases[] = {
        {"www.forum", "/publicforum/content/free/1/9999-1.shtml"},  // no such thread
        {"www.forum", "/publicforum/content/free/1/1001-13.shtml"}, // past the last page
        {"www.forum", "/publicforum/content/news/1/1001-1.shtml"},  // wrong board
        {"bbs.forum", "/publicforum/content/free/1/1001-1.shtml"},  // wrong host
        {"img.forum", "/pic/../../etc/passwd"},
        {"focus.forum", "/nothing"},
    };
    for (const auto& c : cases) {
        const HttpAnswer a = HttpGet(forum.Port(), forum.Host(QString::fromLatin1(c.host)),
                                     QString::fromLatin1(c.path));
        EXPECT_EQ(a.status, 404) << c.host << c.path;
    }
}

// Only the scheme is turned back to lower case, so the host and path reach the forum in capitals.
TEST_F(DemoForumTest, AddressesAreReadIgnoringLetterCase) {
    const QJsonObject thread = postsOf(forum, 1003);
    const HttpAnswer a = Get(pageAddress(thread, 2).toUpper().replace(QStringLiteral("HTTP://"),
                                                                      QStringLiteral("http://")));
    EXPECT_EQ(a.status, 200);
}

// The goto form's page is clamped to the thread's pages: 0 and a non-number give page 1, and 999
// gives 12, the last page of thread 1001. Each case answers with a 302 redirect.
TEST_F(DemoForumTest, GotoFormLeadsToTheWantedPageWithinTheThread) {
    const QJsonObject thread = postsOf(forum, 1001);
    const QString host = forum.Host(QStringLiteral("www.forum"));
    const struct {
        const char* page;
        int expected;
    } cases[] = {{"5", 5}, {"0", 1}, {"999", 12}, {"x", 1}};
    for (const auto& c : cases) {
        const HttpAnswer a =
            HttpGet(forum.Port(), host,
                    QStringLiteral("/goto?thread=1001&page=") + QString::fromLatin1(c.page));
        EXPECT_EQ(a.status, 302);
        EXPECT_EQ(QString::fromStdString(a.Header("Location")), pageAddress(thread, c.expected))
            << c.page;
    }
}

// ---- the deleted thread and the old code page ----

TEST_F(DemoForumTest, DeletedThreadAnswersTheForumsShortNoticePage) {
    // The deleted thread 1005 still answers 200, with a short notice page.
    const HttpAnswer a = HttpGet(forum.Port(), forum.Host(QStringLiteral("www.forum")),
                                 QStringLiteral("/publicforum/content/free/1/1005-1.shtml"));
    EXPECT_EQ(a.status, 200);
    HtmlTree tree(a.body);
    const QString text = HtmlTree::Text(tree.ByTag(tree.Root(), GUMBO_TAG_BODY).at(0)).trimmed();
    // The notice stays under 512 characters, and each phrase must appear after the text's first
    // character.
    EXPECT_LT(text.size(), 512);
    for (const QString& word :
         {QStringLiteral("页面不存在"), QStringLiteral("删除"), QStringLiteral("更名")})
        EXPECT_GT(text.indexOf(word), 0) << word.toStdString();
    // The notice carries no thread marker.
    EXPECT_FALSE(tree.ById(QStringLiteral("firstAuthor")));
}

// Thread 1006's page declares no UTF-8 charset in either spelling and fails to decode as UTF-8.
// Decoded as GBK, it contains the title and the whole body.
TEST_F(DemoForumTest, GbkThreadIsServedInTheOldCodePageWithoutUtf8Declaration) {
    const QJsonObject thread = postsOf(forum, 1006);
    const HttpAnswer a = Get(pageAddress(thread, 1));
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body.find(kUtf8Marker.toStdString()), std::string::npos);
    EXPECT_EQ(a.body.find("charset=\"utf-8\""), std::string::npos);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8(QByteArray::fromStdString(a.body));
    // hasError reports whether any invalid UTF-8 was met during the decode above.
    EXPECT_TRUE(utf8.hasError()) << "the bytes must not be UTF-8";
    const QString decoded = DecodeGbk(QByteArray::fromStdString(a.body));
    EXPECT_TRUE(decoded.contains(thread.value(QStringLiteral("title")).toString()));
    EXPECT_TRUE(decoded.contains(QStringLiteral("<body")));
    EXPECT_TRUE(decoded.contains(QStringLiteral("</body")));
}

// The UTF-8 declaration must come before the end of head and after a meta tag.
TEST_F(DemoForumTest, Utf8PagesDeclareTheirEncodingInTheHead) {
    const QJsonObject thread = postsOf(forum, 1001);
    const HttpAnswer a = Get(pageAddress(thread, 1));
    const size_t head = a.body.find("</head>");
    const size_t declared = a.body.find(kUtf8Marker.toStdString());
    ASSERT_NE(declared, std::string::npos);
    EXPECT_LT(declared, head);
    // rfind from the declaration finds a <meta that starts before it.
    EXPECT_NE(a.body.rfind("<meta", declared), std::string::npos);
}

// ---- front page, maker's sites ----

TEST_F(DemoForumTest, FrontPageHasTheTwentyBlocksWithRepeatedAndOutsideLinks) {
    // The twenty block ids, in the reader's order.
    const QStringList ids = {
        QStringLiteral("header_news"), QStringLiteral("头条文字链"), QStringLiteral("热点推荐"),
        QStringLiteral("社会文字链"),  QStringLiteral("深度文字链"), QStringLiteral("公益"),
        QStringLiteral("文学文字链"),  QStringLiteral("财经文字链"), QStringLiteral("汽车文字链"),
        QStringLiteral("it文字链"),    QStringLiteral("数码文字链"), QStringLiteral("女人文字链"),
        QStringLiteral("时尚文字链"),  QStringLiteral("情感文字链"), QStringLiteral("旅游文字链"),
        QStringLiteral("房产文字链"),  QStringLiteral("游戏文字链"), QStringLiteral("娱乐文字链"),
        QStringLiteral("体育文字链"),  QStringLiteral("校园文字链")};
    const HttpAnswer a =
        HttpGet(forum.Port(), forum.Host(QStringLiteral("focus.forum")), QStringLiteral("/"));
    ASSERT_EQ(a.status, 200);
    HtmlTree tree(a.body);
    // Links under these two hosts are forum links; anything else counts as outside.
    const QString forumPrefix = QStringLiteral("http://") + forum.Host(QStringLiteral("www.forum"));
    const QString bbsPrefix = QStringLiteral("http://") + forum.Host(QStringLiteral("bbs.forum"));
    std::map<QString, std::set<QString>> blocksOfAddress;
    int outside = 0;
    for (const QString& id : ids) {
        const GumboNode* block = tree.ById(id);
        ASSERT_TRUE(block) << id.toStdString();
        const auto links = HtmlTree::Links(block);
        EXPECT_FALSE(links.empty()) << id.toStdString();
        for (const auto& [text, href] : links) {
            EXPECT_FALSE(text.isEmpty());
            // Only forum links are fetched, and each must answer 200.
            if (!href.startsWith(forumPrefix) && !href.startsWith(bbsPrefix))
                ++outside;
            else
                EXPECT_EQ(Get(href).status, 200) << href.toStdString();
            // Records every block an address appears in, so a link shared by several blocks shows
            // up.
            blocksOfAddress[href].insert(id);
        }
    }
    EXPECT_GT(outside, 0);
    bool repeated = false;
    for (const auto& [href, blocks] : blocksOfAddress)
        repeated = repeated || blocks.size() > 1;
    EXPECT_TRUE(repeated);
    // The page's own block order is not the reader's order.
    QStringList pageOrder;
    // Blocks are taken in page order by class blk, and that order must differ from the list above.
    for (const GumboNode* node : tree.ByClass(tree.Root(), QStringLiteral("blk")))
        pageOrder << HtmlTree::Attribute(node, "id");
    EXPECT_NE(pageOrder, ids);
}

// Every row of the version table has six cells with three links in the last one, and at least one
// row's range must cover the reader's version.
TEST_F(DemoForumTest, VersionPageTableHasSixCellRowsAndARowForTheReadersVersion) {
    const HttpAnswer a = HttpGet(forum.Port(), forum.Host(QStringLiteral("www.quillmere")),
                                 QStringLiteral("/Quillmere/SoftVer.html"));
    ASSERT_EQ(a.status, 200);
    HtmlTree tree(a.body);
    const auto rows = VersionRows(tree);
    ASSERT_FALSE(rows.empty());
    bool covers = false;
    for (const GumboNode* row : rows) {
        const auto cells = HtmlTree::ChildNodes(row);
        ASSERT_EQ(cells.size(), 6u);
        EXPECT_EQ(HtmlTree::Links(cells[5]).size(), 3u);
        covers = covers || CoversReader(row);
    }
    EXPECT_TRUE(covers);
}

// Started with --version-offer none, the forum still lists rows, but none of them covers the
// reader's version.
TEST_F(DemoForumTest, VersionOfferNoneLeavesTheReadersVersionUncovered) {
    DemoForumProcess none({QStringLiteral("--version-offer"), QStringLiteral("none")});
    ASSERT_TRUE(none.Ready());
    const HttpAnswer a = HttpGet(none.Port(), none.Host(QStringLiteral("www.quillmere")),
                                 QStringLiteral("/Quillmere/SoftVer.html"));
    ASSERT_EQ(a.status, 200);
    HtmlTree tree(a.body);
    const auto rows = VersionRows(tree);
    ASSERT_FALSE(rows.empty()) << "no rows at all would cover nothing trivially";
    for (const GumboNode* row : rows)
        EXPECT_FALSE(CoversReader(row));
}

// The discount list under main has at least 26 rows of eight cells each: a link in the fifth, text
// in the sixth and integers in the last two.
TEST_F(DemoForumTest, DiscountListRowsHaveEightCellsWithNumbersInTheLastTwo) {
    const HttpAnswer a = HttpGet(forum.Port(), forum.Host(QStringLiteral("zhe.quillmere")),
                                 QStringLiteral("/zhe/readadvert.php"));
    ASSERT_EQ(a.status, 200);
    HtmlTree tree(a.body);
    const GumboNode* main = tree.ById(QStringLiteral("main"));
    ASSERT_TRUE(main);
    const auto rows = HtmlTree::ChildNodes(main);
    EXPECT_GE(rows.size(), 26u); // more than one record's worth
    for (const GumboNode* row : rows) {
        const auto cells = HtmlTree::ChildNodes(row);
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_FALSE(HtmlTree::Links(cells[4]).empty());
        EXPECT_FALSE(HtmlTree::Text(cells[5]).isEmpty());
        // ok is set only when the cell's text converts to an integer; an empty cell does not.
        bool ok6 = false, ok7 = false;
        HtmlTree::Text(cells[6]).toInt(&ok6);
        HtmlTree::Text(cells[7]).toInt(&ok7);
        EXPECT_TRUE(ok6 && ok7);
    }
}

// Each page behind the browsing tabs answers 200 and contains its marker text.
TEST_F(DemoForumTest, BrowsingTabPagesAreServed) {
    const struct {
        const char* host;
        const char* path;
        const char* contains;
    } cases[] = {
        {"www.forum", "/bbs/index.shtml", "target=\"_blank\""},
        {"zhe.quillmere", "/zhe/", "item.php?id="},
        {"zhe.quillmere", "/zhe/item.php?id=3", "class=\"item\""},
        {"www.quillmere", "/Quillmere/SoftHelp.html", "Quillmere"},
    };
    for (const auto& c : cases) {
        const HttpAnswer a = HttpGet(forum.Port(), forum.Host(QString::fromLatin1(c.host)),
                                     QString::fromLatin1(c.path));
        EXPECT_EQ(a.status, 200) << c.path;
        EXPECT_NE(a.body.find(c.contains), std::string::npos) << c.path;
    }
}

// The bare host answers a /bbs/ thread address with a 302 to the bbs host, dropping the /bbs
// prefix.
TEST_F(DemoForumTest, BareHostForwardsItsThreadAddressesToTheBbsHost) {
    const HttpAnswer a = HttpGet(forum.Port(), forum.Host(QStringLiteral("forum")),
                                 QStringLiteral("/bbs/post-free-1002-3.shtml"));
    EXPECT_EQ(a.status, 302);
    EXPECT_EQ(QString::fromStdString(a.Header("Location")),
              QStringLiteral("http://") + forum.Host(QStringLiteral("bbs.forum")) +
                  QStringLiteral("/post-free-1002-3.shtml"));
}

// ---- login and reply ----

QString sessionCookie(const HttpAnswer& a) {
    // Keeps what precedes the first ';', so name=value; Domain=x; Path=/ gives name=value. A
    // missing header gives an empty string.
    const QString setCookie = QString::fromStdString(a.Header("Set-Cookie"));
    return setCookie.section(QLatin1Char(';'), 0, 0);
}

// Walks a login from the first visit through a wrong password, a wrong code and a good one,
// checking the page and the cookie after each step.
TEST_F(DemoForumTest, LoginAcceptsTheTestAccountAndRefusesAWrongCode) {
    const QString passport = forum.Host(QStringLiteral("passport.forum"));
    const HttpAnswer first = HttpGet(forum.Port(), passport, QStringLiteral("/login"));
    {
        HtmlTree tree(first.body);
        for (const char* id : {"loginForm", "userName", "password", "rmflag"})
            EXPECT_TRUE(tree.ById(QString::fromLatin1(id))) << id;
        EXPECT_FALSE(tree.ById(QStringLiteral("errMsg")));
        // The form must offer a button-type input whose value is 登录.
        bool button = false;
        for (const GumboNode* input :
             tree.ByTag(tree.ById(QStringLiteral("loginForm")), GUMBO_TAG_INPUT))
            button = button || (HtmlTree::Attribute(input, "type") == QLatin1String("button") &&
                                HtmlTree::Attribute(input, "value") == QStringLiteral("登录"));
        EXPECT_TRUE(button);
    }
    // Posts the three login fields; the code field vc is sent even when the page has not asked for
    // one.
    const auto submit = [&](const char* user, const char* password, const QString& code) {
        return HttpPost(forum.Port(), passport, QStringLiteral("/login"),
                        {{QStringLiteral("userName"), QString::fromLatin1(user)},
                         {QStringLiteral("password"), QString::fromLatin1(password)},
                         {QStringLiteral("vc"), code}});
    };
    // A wrong password: the forum answers and from now on asks for a code.
    const HttpAnswer wrong = submit("demo", "nope", QStringLiteral("ABCD"));
    {
        // After a wrong password, the page shows an error, a code field and a code picture.
        HtmlTree tree(wrong.body);
        ASSERT_TRUE(tree.ById(QStringLiteral("errMsg")));
        EXPECT_FALSE(HtmlTree::Text(tree.ById(QStringLiteral("errMsg"))).isEmpty());
        EXPECT_TRUE(tree.ById(QStringLiteral("vc")));
        const GumboNode* img = tree.ById(QStringLiteral("imgCode"));
        ASSERT_TRUE(img);
        // The picture's declared width, its height and four must multiply to at most 50000; 100 by
        // 30, for example, gives 12000.
        EXPECT_LE(HtmlTree::Attribute(img, "width").toInt() *
                      HtmlTree::Attribute(img, "height").toInt() * 4,
                  50000);
        const HttpAnswer picture = Get(HtmlTree::Attribute(img, "src"));
        EXPECT_EQ(picture.body.substr(0, 4), "\x89PNG");
        bool another = false;
        for (const auto& [text, href] : HtmlTree::Links(tree.ById(QStringLiteral("loginForm"))))
            another = another || text == QStringLiteral("换一张");
        EXPECT_TRUE(another);
        // top_nav_set appears only on a logged-in page, so its absence together with the empty
        // cookie shows the refusal.
        EXPECT_FALSE(tree.ById(QStringLiteral("top_nav_set")));
        EXPECT_TRUE(sessionCookie(wrong).isEmpty());
    }
    // The right account with a wrong code is refused.
    const QString code = QString::fromStdString(
        HttpGet(forum.Port(), passport, QStringLiteral("/__control/vcode")).body);
    // Any code other than the current one will do: 1001 when the code is 1000, and 1000 otherwise.
    const QString wrongCode =
        code == QLatin1String("1000") ? QStringLiteral("1001") : QStringLiteral("1000");
    const HttpAnswer refused = submit("demo", "demo123", wrongCode);
    {
        HtmlTree tree(refused.body);
        ASSERT_TRUE(tree.ById(QStringLiteral("errMsg")));
        EXPECT_TRUE(
            HtmlTree::Text(tree.ById(QStringLiteral("errMsg"))).contains(QStringLiteral("验证码")));
        EXPECT_FALSE(tree.ById(QStringLiteral("top_nav_set")));
        EXPECT_TRUE(sessionCookie(refused).isEmpty());
    }
    // A refusal draws a new code; the current one logs in.
    const QString newCode = QString::fromStdString(
        HttpGet(forum.Port(), passport, QStringLiteral("/__control/vcode")).body);
    const HttpAnswer accepted = submit("demo", "demo123", newCode);
    HtmlTree tree(accepted.body);
    EXPECT_TRUE(tree.ById(QStringLiteral("top_nav_set")));
    const QString cookie = sessionCookie(accepted);
    ASSERT_FALSE(cookie.isEmpty());
    // The cookie is set for the forum.localhost domain, so every forum host below that domain
    // receives it.
    EXPECT_NE(accepted.Header("Set-Cookie").find("Domain=forum.localhost"), std::string::npos);
    // The session shows as logged in on the login page itself.
    HtmlTree again(HttpGet(forum.Port(), passport, QStringLiteral("/login"), cookie).body);
    EXPECT_TRUE(again.ById(QStringLiteral("top_nav_set")));
}

// Adds logging in and posting a reply to the fixture's forum.
class ReplyTest : public DemoForumTest {
protected:
    // Logs in without a code field. The fixture's forum is new for each test, so no failed attempt
    // has made it ask for one. Returns the session cookie, which is empty if the login fails.
    QString LogIn() {
        const HttpAnswer a = HttpPost(forum.Port(), forum.Host(QStringLiteral("passport.forum")),
                                      QStringLiteral("/login"),
                                      {{QStringLiteral("userName"), QStringLiteral("demo")},
                                       {QStringLiteral("password"), QStringLiteral("demo123")}});
        return sessionCookie(a);
    }
    // Sends the thread number and the text to /reply on the host of the thread's first page, with
    // the cookie if one is given.
    HttpAnswer PostReply(const QJsonObject& thread, const QString& text, const QString& cookie) {
        const QString first = thread.value(QStringLiteral("firstPage")).toString();
        return HttpPost(forum.Port(), HostOf(first), QStringLiteral("/reply"),
                        {{QStringLiteral("thread"),
                          QString::number(thread.value(QStringLiteral("thread")).toInt())},
                         {QStringLiteral("content"), text}},
                        cookie);
    }
};

// An anonymous view of thread 1001's first page has no reply box. The same page fetched with a
// session cookie has one, with a submit2 button that carries an onclick handler.
TEST_F(ReplyTest, ReplyFormIsOfferedOnlyToALoggedInUser) {
    const QJsonObject thread = postsOf(forum, 1001);
    HtmlTree anonymous(Get(pageAddress(thread, 1)).body);
    EXPECT_FALSE(anonymous.ById(QStringLiteral("adsp_content_replybox_area")));
    const QString cookie = LogIn();
    ASSERT_FALSE(cookie.isEmpty());
    HtmlTree member(Get(pageAddress(thread, 1), cookie).body);
    EXPECT_TRUE(member.ById(QStringLiteral("adsp_content_replybox_area")));
    const GumboNode* submit = member.ById(QStringLiteral("submit2"));
    ASSERT_TRUE(submit);
    EXPECT_FALSE(HtmlTree::Attribute(submit, "onclick").isEmpty());
}

// For layouts 1 and 4 and the GBK thread, a reply becomes the last post, with author demo and the
// text unchanged. The answer is a 303 to the last page, and that page shows the text escaped.
TEST_F(ReplyTest, ReplyIsAppendedAsTheThreadsNewestPostAndShownEscaped) {
    const struct {
        int thread;
    } cases[] = {{1001}, {1002}, {1006}}; // layouts 1, 4 and the old code page
    const QString cookie = LogIn();
    ASSERT_FALSE(cookie.isEmpty());
    // The text holds tag-like markup, an ampersand, quotes and a line break, all of which the page
    // must escape or turn into <br>.
    const QString text = QStringLiteral("回复一下 <b>不是标签</b> & \"引号\"\n第二行");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thread);
        const QJsonObject before = postsOf(forum, c.thread);
        const int postsBefore = before.value(QStringLiteral("posts")).toArray().size();
        const HttpAnswer a = PostReply(before, text, cookie);
        EXPECT_EQ(a.status, 303);
        const QJsonObject after = postsOf(forum, c.thread);
        const QJsonArray posts = after.value(QStringLiteral("posts")).toArray();
        ASSERT_EQ(posts.size(), postsBefore + 1);
        const QJsonObject reply = posts.last().toObject();
        EXPECT_EQ(reply.value(QStringLiteral("author")).toString(), QStringLiteral("demo"));
        EXPECT_EQ(reply.value(QStringLiteral("content")).toString(), text);
        const int pages = after.value(QStringLiteral("pages")).toInt();
        EXPECT_EQ(QString::fromStdString(a.Header("Location")), pageAddress(after, pages));
        // A later fetch of the newest page (without the session, as the fetcher does) shows it.
        const HttpAnswer page = Get(pageAddress(after, pages));
        // The GBK thread's page is decoded before it is searched.
        const bool gbk = page.Header("Content-Type").find("GBK") != std::string::npos;
        const QString html = gbk ? DecodeGbk(QByteArray::fromStdString(page.body))
                                 : QString::fromStdString(page.body);
        // Each markup character must turn into its entity and the newline into <br>, keeping the
        // exact order and spacing of the text.
        EXPECT_TRUE(html.contains(
            QStringLiteral("&lt;b&gt;不是标签&lt;/b&gt; &amp; &quot;引号&quot;<br>第二行")));
        EXPECT_FALSE(html.contains(QStringLiteral("<b>不是标签")));
    }
}

// Thread 1001's pages are all full, so one reply opens a new page, and the old last page must link
// to it as its next page.
TEST_F(ReplyTest, ReplyOnAFullLastPageStartsANewPage) {
    const QString cookie = LogIn();
    const QJsonObject before = postsOf(forum, 1001); // every page full
    const int pages = before.value(QStringLiteral("pages")).toInt();
    ASSERT_EQ(PostReply(before, QStringLiteral("新的一页"), cookie).status, 303);
    EXPECT_EQ(postsOf(forum, 1001).value(QStringLiteral("pages")).toInt(), pages + 1);
    HtmlTree oldLast(Get(pageAddress(before, pages)).body);
    bool next = false;
    for (const auto& [t, href] : HtmlTree::Links(oldLast.ById(QStringLiteral("pageDivTop"))))
        next = next || (t == QStringLiteral("下一页") && href == pageAddress(before, pages + 1));
    EXPECT_TRUE(next);
}

// A reply of 5000 characters, the longest allowed, must be stored exactly as sent.
TEST_F(ReplyTest, ReplyOfTheFullAllowedLengthIsAccepted) {
    const QString cookie = LogIn();
    const QJsonObject before = postsOf(forum, 1001);
    const QString text(5000, QChar(0x597d)); // 45 KB once url-encoded
    ASSERT_EQ(PostReply(before, text, cookie).status, 303);
    const QJsonArray posts = postsOf(forum, 1001).value(QStringLiteral("posts")).toArray();
    EXPECT_EQ(posts.last().toObject().value(QStringLiteral("content")).toString(), text);
}

// Replies without a session, with a forged cookie, of only spaces, or one character past the 5000
// limit are refused with 403 or 400. The post count must stay the same after each one.
TEST_F(ReplyTest, RefusedRepliesAddNothing) {
    const QJsonObject thread = postsOf(forum, 1001);
    const int postsBefore = thread.value(QStringLiteral("posts")).toArray().size();
    const QString cookie = LogIn();
    const struct {
        QString text;
        QString cookie;
        int status;
    } cases[] = {
        {QStringLiteral("没有登录"), QString(), 403},
        {QStringLiteral("没有登录"), QStringLiteral("qm_session=forged"), 403},
        {QStringLiteral("   "), cookie, 400},
        {QString(5001, QChar(0x597d)), cookie, 400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PostReply(thread, c.text, c.cookie).status, c.status);
        EXPECT_EQ(postsOf(forum, 1001).value(QStringLiteral("posts")).toArray().size(),
                  postsBefore);
    }
}

// ---- growth ----

TEST_F(DemoForumTest, GrowingThreadGainsAPageOnTheControlRequest) {
    // Thread 1004 gains exactly one page per grow request: the page past the end is missing
    // beforehand, the grow answer names the new count, and the new page is then served.
    const QJsonObject before = postsOf(forum, 1004);
    const int pages = before.value(QStringLiteral("pages")).toInt();
    EXPECT_EQ(Get(pageAddress(before, pages + 1)).status, 404);
    const HttpAnswer grow = HttpGet(forum.Port(), QStringLiteral("127.0.0.1"),
                                    QStringLiteral("/__control/grow?thread=1004"));
    ASSERT_EQ(grow.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(grow.body))
                  .object()
                  .value(QStringLiteral("pages"))
                  .toInt(),
              pages + 1);
    const HttpAnswer newPage = Get(pageAddress(before, pages + 1));
    ASSERT_EQ(newPage.status, 200);
    HtmlTree tree(newPage.body);
    EXPECT_EQ(HtmlTree::ChildNodes(tree.ById(QStringLiteral("pContentDiv"))).size(),
              20u); // 10 headers, 10 posts
    const QJsonArray posts = postsOf(forum, 1004).value(QStringLiteral("posts")).toArray();
    // Times compare as strings, which orders them correctly in this fixed-width form; for example,
    // 2011-03-05 09:07:01 comes before 2011-03-05 10:00:00.
    EXPECT_GT(posts.last().toObject().value(QStringLiteral("time")).toString(),
              before.value(QStringLiteral("posts"))
                  .toArray()
                  .last()
                  .toObject()
                  .value(QStringLiteral("time"))
                  .toString());
    // A grow request for the deleted thread 1005 answers 404.
    EXPECT_EQ(HttpGet(forum.Port(), QStringLiteral("127.0.0.1"),
                      QStringLiteral("/__control/grow?thread=1005"))
                  .status,
              404);
}

// With --grow-every 1 the thread grows without any request, and its page count must rise within 30
// seconds.
TEST_F(DemoForumTest, GrowingThreadGrowsOnItsTimer) {
    DemoForumProcess timed({QStringLiteral("--grow-every"), QStringLiteral("1")});
    ASSERT_TRUE(timed.Ready());
    const int start = postsOf(timed, 1004).value(QStringLiteral("pages")).toInt();
    int now = start;
    // now keeps the last count seen, for the failure message.
    EXPECT_TRUE(WaitUntil(
        [&] {
            now = postsOf(timed, 1004).value(QStringLiteral("pages")).toInt();
            return now > start;
        },
        30000))
        << "still " << now << " pages";
}

// ---- determinism ----

QString withoutPort(QString text, int port) {
    // Each process listens on its own port, which appears in its addresses. Replacing the number
    // with PORT, for example 41234, lets two processes' output be compared.
    return text.replace(QString::number(port), QStringLiteral("PORT"));
}

// The fixture's forum, started without --seed, must match a forum given seed 1 in its thread
// descriptions, front page and a picture's bytes. A forum with seed 2 must differ in the
// descriptions and the front page.
TEST_F(DemoForumTest, SameSeedGivesTheSameForumAndAnotherSeedAnother) {
    DemoForumProcess same({QStringLiteral("--seed"), QStringLiteral("1")});
    DemoForumProcess other({QStringLiteral("--seed"), QStringLiteral("2")});
    ASSERT_TRUE(same.Ready() && other.Ready());
    const auto dump = [](const DemoForumProcess& f, int thread) {
        return withoutPort(QString::fromUtf8(QJsonDocument(postsOf(f, thread)).toJson()), f.Port());
    };
    const auto page = [](const DemoForumProcess& f, const char* host, const QString& path) {
        return withoutPort(
            QString::fromStdString(HttpGet(f.Port(), f.Host(QString::fromLatin1(host)), path).body),
            f.Port());
    };
    for (int thread : {1001, 1002, 1003, 1006, 2005}) {
        EXPECT_EQ(dump(forum, thread), dump(same, thread)) << thread;
        EXPECT_NE(dump(forum, thread), dump(other, thread)) << thread;
    }
    const QString front = QStringLiteral("/");
    EXPECT_EQ(page(forum, "focus.forum", front), page(same, "focus.forum", front));
    EXPECT_NE(page(forum, "focus.forum", front), page(other, "focus.forum", front));
    const QString picture = QStringLiteral("/pic/1003/4-1.png");
    EXPECT_EQ(HttpGet(forum.Port(), forum.Host(QStringLiteral("img.forum")), picture).body,
              HttpGet(same.Port(), same.Host(QStringLiteral("img.forum")), picture).body);
}

// ---- faults ----

TEST_F(DemoForumTest, FaultModesBreakAnswersAsNamed) {
    // Each named fault is applied to every request: 500 gives a whole answer with that status,
    // while drop and truncate give no complete answer.
    const QString path = QStringLiteral("/publicforum/content/free/1/1001-2.shtml");
    const struct {
        const char* mode;
        bool complete; // a whole answer arrives
        int status;
    } cases[] = {{"500", true, 500}, {"drop", false, 0}, {"truncate", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        DemoForumProcess faulty({QStringLiteral("--faults"), QString::fromLatin1(c.mode),
                                 QStringLiteral("--fault-share"), QStringLiteral("100")});
        ASSERT_TRUE(faulty.Ready());
        const HttpAnswer a = HttpGet(faulty.Port(), faulty.Host(QStringLiteral("www.forum")), path);
        EXPECT_EQ(a.ok, c.complete);
        if (c.complete) {
            EXPECT_EQ(a.status, c.status);
        }
        // The control addresses keep working for the test that steers the forum.
        EXPECT_EQ(HttpGet(faulty.Port(), faulty.Host(QStringLiteral("www.forum")),
                          QStringLiteral("/__control/threads"))
                      .status,
                  200);
    }
}

// With every request delayed by 300 ms, the answer still arrives complete, with status 200.
TEST_F(DemoForumTest, SlowModeDelaysTheAnswerButDeliversIt) {
    DemoForumProcess slow({QStringLiteral("--faults"), QStringLiteral("slow"),
                           QStringLiteral("--fault-share"), QStringLiteral("100"),
                           QStringLiteral("--fault-delay-ms"), QStringLiteral("300")});
    ASSERT_TRUE(slow.Ready());
    QElapsedTimer timer;
    timer.start();
    const HttpAnswer a = HttpGet(slow.Port(), slow.Host(QStringLiteral("www.forum")),
                                 QStringLiteral("/publicforum/content/free/1/1001-2.shtml"));
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_EQ(a.status, 200);
}

// Fault choice depends on the seed and the address: two forums with seed 3 fail the same pages out
// of 12, some of them but not all. With --fault-first 1, a page's first request fails exactly as
// in those forums, and its second request answers 200.
TEST_F(DemoForumTest, FaultShareHitsTheSameAddressesForOneSeedAndOnlyTheFirstHitsWhenAsked) {
    const QStringList args = {QStringLiteral("--faults"),      QStringLiteral("500"),
                              QStringLiteral("--fault-share"), QStringLiteral("50"),
                              QStringLiteral("--seed"),        QStringLiteral("3")};
    DemoForumProcess a(args), b(args);
    DemoForumProcess once(QStringList(args)
                          << QStringLiteral("--fault-first") << QStringLiteral("1"));
    ASSERT_TRUE(a.Ready() && b.Ready() && once.Ready());
    int failed = 0;
    for (int page = 1; page <= 12; ++page) {
        const QString path = QStringLiteral("/publicforum/content/free/1/1001-%1.shtml").arg(page);
        const int sa = HttpGet(a.Port(), a.Host(QStringLiteral("www.forum")), path).status;
        EXPECT_EQ(sa, HttpGet(b.Port(), b.Host(QStringLiteral("www.forum")), path).status) << page;
        failed += sa == 500;
        const int first = HttpGet(once.Port(), once.Host(QStringLiteral("www.forum")), path).status;
        EXPECT_EQ(first, sa);
        EXPECT_EQ(HttpGet(once.Port(), once.Host(QStringLiteral("www.forum")), path).status, 200);
    }
    EXPECT_GT(failed, 0);
    EXPECT_LT(failed, 12);
}

// ---- command line ----

TEST_F(DemoForumTest, WriteHostsKeepsOtherSettingsAndEveryForumHostContainsTheBareHost) {
    // A settings file with an unrelated key, an old host and an extra key in its Hosts section.
    home.WriteFile(QStringLiteral("Quillmere.ini"),
                   "[Base]\nUpdateAll=1\n[Hosts]\nForumWwwHost=old\nExtra=keep\n");
    DemoForumProcess writer({QStringLiteral("--write-hosts"),
                             home.File(QStringLiteral("Quillmere.ini")),
                             QStringLiteral("--print-hosts")});
    ASSERT_TRUE(writer.Ready());
    // With --print-hosts, the forum's printed preamble starts with the [Hosts] header.
    EXPECT_TRUE(writer.Preamble().startsWith(QStringLiteral("[Hosts]\n")));
    QFile file(home.File(QStringLiteral("Quillmere.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString ini = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(ini.contains(QStringLiteral("UpdateAll=1")));
    EXPECT_TRUE(ini.contains(QStringLiteral("Extra=keep")));
    // The forum's own host values replace the old one, while unrelated keys stay as they were.
    EXPECT_FALSE(ini.contains(QStringLiteral("ForumWwwHost=old")));
    // Each key=value line of the preamble is split at its first '=', so a value that contains '='
    // is kept whole.
    std::map<QString, QString> keys;
    for (const QString& line : writer.Preamble().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.contains(QLatin1Char('=')))
            keys[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
    const QString bare = keys[QStringLiteral("ForumBareHost")];
    ASSERT_FALSE(bare.isEmpty());
    for (const char* key :
         {"ForumWwwHost", "ForumBbsHost", "ForumCityHost", "ForumPassportHost", "ForumFocusHost"}) {
        EXPECT_TRUE(keys[QString::fromLatin1(key)].contains(bare)) << key;
        EXPECT_TRUE(ini.contains(QString::fromLatin1(key) + QLatin1Char('=') +
                                 keys[QString::fromLatin1(key)]));
    }
    // The maker's site host is the one key that must not contain the bare host, and the www host
    // must end with this process's port.
    EXPECT_FALSE(keys[QStringLiteral("MakerSiteHost")].contains(bare));
    EXPECT_TRUE(keys[QStringLiteral("ForumWwwHost")].endsWith(QStringLiteral(":") +
                                                              QString::number(writer.Port())));
}

// Each bad start must end with a non-zero code within 5 seconds and never print ready. The last
// case asks for the port the fixture's forum already holds.
TEST_F(DemoForumTest, BadOptionsAndABusyPortStopWithAnError) {
    const QStringList cases[] = {
        {QStringLiteral("--port"), QStringLiteral("abc")},
        {QStringLiteral("--faults"), QStringLiteral("sometimes")},
        {QStringLiteral("--bogus")},
        {QStringLiteral("--port"), QString::number(forum.Port())}, // taken by the fixture's forum
    };
    for (const QStringList& args : cases) {
        QProcess p;
        p.start(BinaryPath(QStringLiteral("QuillmereDemoForum")), args);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_NE(p.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(p.readAllStandardOutput().contains("ready"));
    }
}

} // namespace

namespace {

// Started with --port 0 and --exit-on-stdin-eof, the forum must exit normally with code 0 both
// when it is terminated and when its input is closed.
TEST(DemoForumStop, TerminationAndClosedInputStopTheForumCleanly) {
    const struct {
        const char* how;
        bool closeInput;
    } cases[] = {{"terminate", false}, {"close input", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QProcess p;
        p.start(
            BinaryPath(QStringLiteral("QuillmereDemoForum")),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-on-stdin-eof")});
        ASSERT_TRUE(p.waitForStarted(5000));
        // Waits until a whole line has arrived, or until no more data comes within 5 seconds.
        while (!p.canReadLine() && p.waitForReadyRead(5000)) {
        }
        // The first line must report ready before the stop is sent.
        ASSERT_TRUE(p.readLine().startsWith("ready "));
        if (c.closeInput)
            p.closeWriteChannel();
        else
            p.terminate();
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

} // namespace
