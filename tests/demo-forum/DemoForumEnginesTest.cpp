// The sample forum's threads of the other engines, read back with the server's engine parsers:
// every page of every thread gives exactly the posts the forum says it holds.
#include "server/parse/engines/EngineAddress.h"
#include "server/parse/engines/EnginePageKind.h"
#include "server/parse/engines/EngineThreadPage.h"
#include "tests/demo-forum/ForumHttp.h"
#include "tests/support/DemoForumProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// One post in the shape both sides of the comparison share: forumPosts fills it from the forum's
// JSON and parsedPosts from parser output, so expectSamePosts can compare the two lists field by
// field and in order.
struct ForumPost {
    int page = 0;
    QString author;
    QString time;
    QString content;
    QStringList pictures;
};

// Runs one forum process for the whole suite, and every read goes through the static port.
// AGrownThreadShowsTheNewPostsLast points that port at its own process for a while and then sets
// it back.
class DemoForumEngines : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so port starts out as this forum's port and get()
    // reaches it by default.
    static void SetUpTestSuite() {
        forum = new DemoForumProcess();
        port = forum->Port();
    }
    static void TearDownTestSuite() {
        delete forum;
        forum = nullptr;
    }

    // Reads an address from whichever forum port currently names, taking host and path from the
    // address. The status is written whenever asked for, but an answer that is not ok gives empty
    // bytes, so a failed read reaches the parsers as an empty page.
    static QByteArray get(const QString& address, int* status = nullptr) {
        const HttpAnswer answer = HttpGet(port, HostOf(address), PathOf(address));
        if (status)
            *status = answer.status;
        return answer.ok ? QByteArray::fromStdString(answer.body) : QByteArray();
    }
    static QByteArray control(const QString& pathAndQuery) {
        return QByteArray::fromStdString(
            HttpGet(forum->Port(), forum->Host(QStringLiteral("www.forum")), pathAndQuery).body);
    }
    // Reads the thread JSON's posts array in its own order. A missing field becomes 0 or an empty
    // string, and an absent pictures array becomes an empty list.
    static QList<ForumPost> forumPosts(const QJsonObject& thread) {
        QList<ForumPost> posts;
        for (const QJsonValue& value : thread.value(QStringLiteral("posts")).toArray()) {
            const QJsonObject p = value.toObject();
            QStringList pictures;
            for (const QJsonValue& picture : p.value(QStringLiteral("pictures")).toArray())
                pictures << picture.toString();
            posts.append({p.value(QStringLiteral("page")).toInt(),
                          p.value(QStringLiteral("author")).toString(),
                          p.value(QStringLiteral("time")).toString(),
                          p.value(QStringLiteral("content")).toString(), pictures});
        }
        return posts;
    }

    // Every page of a thread through the parser its address names.
    static QList<ForumPost> parsedPosts(const QString& firstPage, int pages, QString* title) {
        // Reads pages 1 to pages in order and concatenates their posts. If the first-page address
        // names no known engine, the expectation fails and the list comes back empty, which
        // expectSamePosts then reports as a size mismatch.
        const auto thread = RecogniseThreadAddress(firstPage);
        EXPECT_TRUE(thread.has_value()) << firstPage.toStdString();
        QList<ForumPost> posts;
        if (!thread)
            return posts;
        // Holds page 1's parse result. A later ForumEngine::Discourse page is addressed through
        // its stream and parsed on top of a copy of it, so page 1 must be read before any other
        // page.
        EngineThreadPage first;
        for (int p = 1; p <= pages; ++p) {
            EngineThreadPage page;
            QString address = ThreadPageAddress(*thread, p);
            bool parsed = false;
            // Later pages of that engine come from a separate posts address and skip
            // ClassifyEnginePage. Every other page is classified first and must count as a thread
            // page.
            if (thread->engine == ForumEngine::Discourse && p > 1) {
                address = DiscoursePageAddress(*thread, first.stream, p);
                page = first;
                parsed = ParseDiscoursePostsPage(get(address), address, p, &page);
            } else {
                const QByteArray bytes = get(address);
                EXPECT_EQ(ClassifyEnginePage(thread->engine, bytes).kind, EnginePageKind::Thread)
                    << address.toStdString();
                parsed = ParseEngineThreadPage(thread->engine, bytes, address, &page);
            }
            EXPECT_TRUE(parsed) << address.toStdString();
            // A page that fails to parse adds no posts, so the shortfall shows up again in the
            // post-count check.
            if (!parsed)
                continue;
            if (p == 1) {
                first = page;
                *title = page.info.title;
            }
            // Each page must know both its own number and the thread's page count; for example,
            // page 2 of 3 gives 2 and 3.
            EXPECT_EQ(page.info.currentPage, p) << address.toStdString();
            EXPECT_EQ(page.info.pageCount, pages) << address.toStdString();
            for (const PostRecord& post : page.posts) {
                ForumPost record{post.pageNo, post.author, post.time, post.content, {}};
                posts.append(record);
            }
            // Pictures belong to the last post of their author and time on the page.
            for (const PictureRecord& picture : page.pictures)
                for (qsizetype i = posts.size() - 1; i >= posts.size() - page.posts.size(); --i)
                    if (posts[i].author == picture.author && posts[i].time == picture.time) {
                        // Only this page's posts are searched, newest first: with 20 posts
                        // collected before and 5 on this page, i runs from 24 down to 20. A
                        // picture that matches none of them is dropped.
                        posts[i].pictures << picture.address;
                        // Gives each picture to one post at most, the last match on the page.
                        break;
                    }
        }
        return posts;
    }

    // The size check is fatal, so the loop never indexes past either list. Because it sits in a
    // helper, it returns only from here, and the calling test goes on with its later checks.
    static void expectSamePosts(const QList<ForumPost>& got, const QList<ForumPost>& want, int id) {
        ASSERT_EQ(got.size(), want.size()) << id;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].page, want[i].page) << id << " post " << i;
            EXPECT_EQ(got[i].author, want[i].author) << id << " post " << i;
            EXPECT_EQ(got[i].time, want[i].time) << id << " post " << i;
            EXPECT_EQ(got[i].content, want[i].content) << id << " post " << i;
            EXPECT_EQ(got[i].pictures, want[i].pictures) << id << " post " << i;
        }
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite; it is null outside the suite.
    static DemoForumProcess* forum;
    // The forum the page reads go to.
    static int port;
};

DemoForumProcess* DemoForumEngines::forum = nullptr;
int DemoForumEngines::port = 0;

// Takes the forum's list of other-engine threads and reads each short one page by page through the
// engine parsers, comparing every post with what the forum describes. It also checks that each
// described thread holds the awkward cases and that the short threads cover all four engines.
TEST_F(DemoForumEngines, EveryPageParsesToTheForumsPosts) {
    ASSERT_TRUE(forum->Ready());
    const QJsonArray threads =
        QJsonDocument::fromJson(control(QStringLiteral("/__control/engines"))).array();
    QSet<QString> engines;
    for (const QJsonValue& value : threads) {
        const QJsonObject t = value.toObject();
        const int id = t.value(QStringLiteral("thread")).toInt();
        // Threads over ten pages are left out of both the post comparison and the engine set.
        if (t.value(QStringLiteral("pages")).toInt() > 10)
            continue; // the long threads are for measuring; they are made the same way
        engines.insert(t.value(QStringLiteral("engine")).toString());
        const QJsonObject described = forum->ThreadPosts(id);
        const int pages = described.value(QStringLiteral("pages")).toInt();
        // Every compared thread spans at least two pages, so moving from page to page is always
        // exercised.
        ASSERT_GT(pages, 1) << id;
        QString title;
        const QList<ForumPost> want = forumPosts(described);
        expectSamePosts(parsedPosts(t.value(QStringLiteral("firstPage")).toString(), pages, &title),
                        want, id);
        EXPECT_EQ(title, described.value(QStringLiteral("title")).toString()) << id;
        // The hard cases are all there: a one-post last page, quotes, pictures, names to escape.
        EXPECT_EQ(std::count_if(want.begin(), want.end(),
                                [pages](const ForumPost& p) { return p.page == pages; }),
                  1)
            << id;
        // At least one author name must hold both '<' and '&', characters the pages have to
        // escape.
        EXPECT_TRUE(std::any_of(want.begin(), want.end(), [](const ForumPost& p) {
            return p.author.contains(QLatin1Char('<')) && p.author.contains(QLatin1Char('&'));
        })) << id;
        EXPECT_TRUE(std::any_of(want.begin(), want.end(), [](const ForumPost& p) {
            return !p.pictures.isEmpty();
        })) << id;
    }
    // The set holds only the engines of short threads and must equal these four names exactly, so
    // an extra engine fails the check too.
    EXPECT_EQ(engines, (QSet<QString>{QStringLiteral("discuz"), QStringLiteral("xenforo"),
                                      QStringLiteral("phpbb"), QStringLiteral("discourse")}));
}

// Thread 3002's first page must declare GBK and hold its title only in encoded form. Decoding with
// GB18030, which extends GBK, must bring the title back.
TEST_F(DemoForumEngines, TheGbkThreadIsServedInGbk) {
    ASSERT_TRUE(forum->Ready());
    const QJsonObject described = forum->ThreadPosts(3002);
    const QByteArray bytes = get(described.value(QStringLiteral("firstPage")).toString());
    EXPECT_TRUE(bytes.contains("charset=gbk"));
    // The title's characters in GBK, not in UTF-8.
    EXPECT_FALSE(bytes.contains(described.value(QStringLiteral("title")).toString().toUtf8()));
    QStringDecoder gbk("GB18030");
    ASSERT_TRUE(gbk.isValid());
    const QString text = gbk.decode(bytes);
    EXPECT_TRUE(text.contains(described.value(QStringLiteral("title")).toString()));
}

TEST_F(DemoForumEngines, EveryAddressFormLeadsToItsPage) {
    ASSERT_TRUE(forum->Ready());
    const QString discuz = QStringLiteral("http://") + forum->Host(QStringLiteral("discuz"));
    const QString xenforo = QStringLiteral("http://") + forum->Host(QStringLiteral("xenforo"));
    const QString phpbb = QStringLiteral("http://") + forum->Host(QStringLiteral("phpbb"));
    const QString discourse = QStringLiteral("http://") + forum->Host(QStringLiteral("discourse"));
    // Each address form must answer 200 and parse to the page it names. In thread-3001-2-1.html
    // the second number is the page; the query form reads page=3; and the offset start=20 must
    // give page 3, which matches ten posts to a page (20 / 10 + 1).
    const struct {
        QString address;
        ForumEngine engine;
        int page;
    } cases[] = {
        {discuz + "/thread-3001-2-1.html", ForumEngine::Discuz, 2},
        {discuz + "/forum.php?mod=viewthread&tid=3001&extra=page%3D1&page=3", ForumEngine::Discuz,
         3},
        {xenforo + "/threads/3101/", ForumEngine::XenForo, 1},
        {xenforo + "/threads/build-thread.3101/page-2", ForumEngine::XenForo, 2},
        {phpbb + "/viewtopic.php?f=4&t=3201&start=20", ForumEngine::Phpbb, 3},
    };
    for (const auto& c : cases) {
        int status = 0;
        const QByteArray bytes = get(c.address, &status);
        EXPECT_EQ(status, 200) << c.address.toStdString();
        EngineThreadPage page;
        ASSERT_TRUE(ParseEngineThreadPage(c.engine, bytes, c.address, &page))
            << c.address.toStdString();
        EXPECT_EQ(page.info.currentPage, c.page) << c.address.toStdString();
    }
    for (const QString& address :
         {discourse + "/t/3301.json", discourse + "/t/cabin-build-log/3301"}) {
        // The JSON topic address and the slugged topic path only need to parse; no page number is
        // checked for them.
        EngineThreadPage page;
        EXPECT_TRUE(ParseEngineThreadPage(ForumEngine::Discourse, get(address), address, &page))
            << address.toStdString();
    }
    // An unknown XenForo thread id must answer 404.
    int status = 0;
    get(xenforo + "/threads/nothing.999999/", &status);
    EXPECT_EQ(status, 404);
}

// Runs on its own forum so that growing threads leaves the suite's forum unchanged. For one thread
// of each engine it grows the thread by three posts, checks that the old posts keep their content,
// then reads the grown thread through the parsers and compares it with the forum's new
// description.
TEST_F(DemoForumEngines, AGrownThreadShowsTheNewPostsLast) {
    DemoForumProcess own;
    ASSERT_TRUE(own.Ready());
    for (int id : {3001, 3101, 3201, 3301}) {
        auto describeOwn = [&] { return own.ThreadPosts(id); };
        const QList<ForumPost> before = forumPosts(describeOwn());
        HttpGet(own.Port(), own.Host(QStringLiteral("www.forum")),
                QStringLiteral("/__control/grow?thread=%1").arg(id));
        const QJsonObject grown = describeOwn();
        const QList<ForumPost> after = forumPosts(grown);
        ASSERT_EQ(after.size(), before.size() + 3) << id;
        for (qsizetype i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i].content, before[i].content) << id << " post " << i;
        // The new posts carry times of now, which the engines show relative to now.
        port = own.Port();
        QString title;
        const QList<ForumPost> parsed =
            parsedPosts(grown.value(QStringLiteral("firstPage")).toString(),
                        grown.value(QStringLiteral("pages")).toInt(), &title);
        // port goes back to the suite forum straight after the read and before any check that
        // could end the test early, so later tests never read from this process after it is gone.
        port = forum->Port();
        expectSamePosts(parsed, after, id);
    }
}

// The walls a test can put up in front of a thread are what each engine's reader takes them for,
// and lifting one serves the thread again.
TEST_F(DemoForumEngines, AWallStandsInForEveryPageUntilLifted) {
    // Uses its own forum because a wall stays up across requests until it is lifted.
    DemoForumProcess own;
    ASSERT_TRUE(own.Ready());
    // Shadows the fixture's control, so wall requests go to this test's own forum.
    const auto control = [&](const QString& pathAndQuery) {
        return HttpGet(own.Port(), own.Host(QStringLiteral("www.forum")), pathAndQuery).body;
    };
    for (int id : {3001, 3101, 3201, 3301}) {
        const QString firstPage = own.ThreadPosts(id).value(QStringLiteral("firstPage")).toString();
        const auto thread = RecogniseThreadAddress(firstPage);
        ASSERT_TRUE(thread.has_value()) << id;
        // A later Discourse page is read from the topic first, so its topic stands for it.
        QStringList addresses{firstPage};
        // Other engines also check page 2, so a wall has to stand in front of later pages as well
        // as the first.
        if (thread->engine != ForumEngine::Discourse)
            addresses << ThreadPageAddress(*thread, 2);
        const struct {
            const char* kind;
            EnginePageKind want;
        } walls[] = {{"login", EnginePageKind::LoginWall},
                     {"check", EnginePageKind::BrowserCheck},
                     {"off", EnginePageKind::Thread}};
        // Walls go up in this order, and the last one, off, lifts the wall, so each thread ends up
        // served normally. Every address must classify as the wall's kind, or as a thread page
        // once lifted.
        for (const auto& wall : walls) {
            control(QStringLiteral("/__control/wall?thread=%1&kind=%2").arg(id).arg(wall.kind));
            for (const QString& address : addresses) {
                // Reads own's port directly, because get() would go to the suite forum.
                const HttpAnswer answer = HttpGet(own.Port(), HostOf(address), PathOf(address));
                ASSERT_TRUE(answer.ok) << address.toStdString();
                EXPECT_EQ(
                    ClassifyEnginePage(thread->engine, QByteArray::fromStdString(answer.body)).kind,
                    wall.want)
                    << id << " " << wall.kind << " " << address.toStdString();
            }
        }
    }
}

TEST_F(DemoForumEngines, TheBoardIndexOffersAThreadOfEachEngine) {
    ASSERT_TRUE(forum->Ready());
    const QString index = QString::fromUtf8(control(QStringLiteral("/bbs/index.shtml")));
    // Link matching starts at the list's id attribute and runs to the end of the page, so every
    // later link is taken as a thread address.
    const qsizetype list = index.indexOf(QStringLiteral("id=\"otherEngines\""));
    ASSERT_GE(list, 0);
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    QSet<int> engines;
    for (auto it = link.globalMatch(index, list); it.hasNext();) {
        QString address = it.next().captured(1);
        // Addresses inside the HTML have their ampersands escaped; unescaping gives the address a
        // browser would request.
        address.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const auto thread = RecogniseThreadAddress(address);
        ASSERT_TRUE(thread.has_value()) << address.toStdString();
        engines.insert(int(thread->engine));
        int status = 0;
        get(address, &status);
        EXPECT_EQ(status, 200) << address.toStdString();
    }
    // Four distinct engines must be seen, however many links the list holds.
    EXPECT_EQ(engines.size(), 4);
}

} // namespace
