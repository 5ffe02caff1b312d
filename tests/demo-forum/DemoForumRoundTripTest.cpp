// The forum's pages read back with the server's own parsers: every generated post comes
// back with its author, time, content and pictures.
#include "common/Settings.h"
#include "common/Utilities.h"
#include "server/parse/CParseTianyaFocus.h"
#include "server/parse/CParseWebpage.h"
#include "server/parse/PageDocumentBuilder.h"
#include "tests/demo-forum/ForumHttp.h"
#include "tests/support/DemoForumProcess.h"
#include "tests/support/TempHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// BuildPageDocument places the cut body into this shell, which declares UTF-8 and sets a fixed
// title.
const QString kShell =
    QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                   "<title>Quillmere</title>\n</head>\n<body>\n</body>\n</html>\n");

// What a page loader makes of downloaded bytes.
DocumentPtr loaderDocument(const std::string& bytes, const QString& address) {
    // Decodes the bytes, cuts out the body and builds a document at the given address, with a
    // fixed local file as the shell's own address. When no body can be cut, the result is null.
    QString body;
    if (!CutPageBody(DecodePageText(QByteArray::fromStdString(bytes)), &body))
        return nullptr;
    return BuildPageDocument(kShell, body, address, QStringLiteral("file:///home/user/Show.html"));
}

// Each test gets its own forum, started with --write-hosts pointing at the settings file in this
// test's temporary home.
class RoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(forum.Ready());
        ReloadHosts(); // the forum wrote its hosts into this home's settings
    }

    // Asks the control endpoint by the plain loopback address for the thread's description. A body
    // that is not a JSON object gives an empty object.
    QJsonObject Posts(int thread) const {
        const HttpAnswer a = HttpGet(forum.Port(), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("/__control/posts?thread=%1").arg(thread));
        return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object();
    }
    // Only a 200 answer becomes a document; any other status gives null.
    DocumentPtr Load(const QString& address) const {
        const HttpAnswer a = HttpGet(forum.Port(), HostOf(address), PathOf(address));
        return a.status == 200 ? loaderDocument(a.body, address) : nullptr;
    }

    // home is declared before forum, so it already exists when forum's initializer asks it for the
    // settings file's path.
    TempHome home;
    DemoForumProcess forum{
        {QStringLiteral("--write-hosts"), home.File(QStringLiteral("Quillmere.ini"))}};
};

class ThreadRoundTrip : public RoundTripTest, public ::testing::WithParamInterface<int> {};

// Reads the thread the way the server does, page by page along next-page links, and checks every
// page's info and every post against the forum's description in order. next counts the described
// posts matched so far across all pages.
TEST_P(ThreadRoundTrip, EveryPostComesBackThroughTheLayoutParser) {
    const QJsonObject thread = Posts(GetParam());
    const int pages = thread.value(QStringLiteral("pages")).toInt();
    const QJsonArray expected = thread.value(QStringLiteral("posts")).toArray();
    ASSERT_GT(pages, 0);
    qsizetype next = 0;
    QString address = thread.value(QStringLiteral("firstPage")).toString();
    // Walk the thread the way the server does: from the first page by its next-page links.
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        ASSERT_FALSE(address.isEmpty());
        const DocumentPtr document = Load(address);
        ASSERT_TRUE(document);
        ParsedPageInfo info;
        QString requestAddress = address;
        // ReadPageInfo may rewrite requestAddress, and the parser is then built with the rewritten
        // address.
        ASSERT_TRUE(ReadPageInfo(document, &requestAddress, &info));
        EXPECT_EQ(info.layout, thread.value(QStringLiteral("layout")).toInt());
        EXPECT_EQ(info.currentPage, page);
        EXPECT_EQ(info.pageCount, pages);
        EXPECT_EQ(info.title, thread.value(QStringLiteral("title")).toString());
        auto parser = CreateParser(info.layout, document, requestAddress, info);
        ASSERT_TRUE(parser);
        // The thread starter's author and time are asked of page 1 only.
        if (page == 1) {
            QString author, time;
            ASSERT_TRUE(parser->GetFirstAuthor(&author, &time));
            EXPECT_EQ(author, expected[0].toObject().value(QStringLiteral("author")).toString());
            EXPECT_EQ(time, expected[0].toObject().value(QStringLiteral("time")).toString());
        }
        QList<PostRecord> posts;
        QList<PictureRecord> pictures;
        ASSERT_TRUE(parser->ParsePosts(page, &posts, &pictures));
        // A page's pictures arrive as one list in post order, and each post's run is indexed from
        // 0. A post with two pictures takes entries 0 and 1 with index 0 and 1; a following post
        // with one picture takes entry 2 with index 0.
        qsizetype pictureAt = 0;
        for (const PostRecord& post : posts) {
            ASSERT_LT(next, expected.size());
            const QJsonObject want = expected[next++].toObject();
            EXPECT_EQ(want.value(QStringLiteral("page")).toInt(), page);
            EXPECT_EQ(post.author, want.value(QStringLiteral("author")).toString());
            EXPECT_EQ(post.time, want.value(QStringLiteral("time")).toString());
            // Whitespace around the parsed content is ignored.
            EXPECT_EQ(post.content.trimmed(), want.value(QStringLiteral("content")).toString());
            const QJsonArray wantPictures = want.value(QStringLiteral("pictures")).toArray();
            for (qsizetype k = 0; k < wantPictures.size(); ++k, ++pictureAt) {
                ASSERT_LT(pictureAt, pictures.size());
                const PictureRecord& picture = pictures[pictureAt];
                EXPECT_EQ(picture.address, wantPictures[k].toString());
                EXPECT_EQ(picture.index, k);
                EXPECT_EQ(picture.author, post.author);
                EXPECT_EQ(picture.time, post.time);
            }
        }
        // No picture may be left over that belongs to no post.
        EXPECT_EQ(pictureAt, pictures.size());
        // The next-page address is empty exactly on the last page, and the loop follows it to
        // reach the next page.
        EXPECT_EQ(info.nextPageAddress.isEmpty(), page == pages);
        address = info.nextPageAddress;
    }
    EXPECT_EQ(next, expected.size()) << "posts missing from the parsed pages";
}

// Layout 1 short, layout 4 long, layout 4 with pictures, layout 3 in UTF-8 and in the old
// code page, the growing layout 1 thread, and small threads of each layout.
INSTANTIATE_TEST_SUITE_P(Threads, ThreadRoundTrip,
                         ::testing::Values(1001, 1002, 1003, 1004, 1006, 1007, 2001, 2002, 2003));

// On a middle page, every numbered next link points past the page, the first one to the page just
// after it, and each address is the first-page address with -1.shtml swapped for the link's
// number. The previous links all point before the page and include the page just before it.
TEST_F(RoundTripTest, NeighbourLinksOfAMiddlePageNameTheirPages) {
    const struct {
        int thread;
        int page;
    } cases[] = {{1001, 6}, {1007, 12}, {1002, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thread);
        const QString first = Posts(c.thread).value(QStringLiteral("firstPage")).toString();
        QString address = first;
        address.replace(QRegularExpression(QStringLiteral("-1\\.shtml$")),
                        QStringLiteral("-%1.shtml").arg(c.page));
        const DocumentPtr document = Load(address);
        ASSERT_TRUE(document);
        ParsedPageInfo info;
        ASSERT_TRUE(ReadPageInfo(document, &address, &info));
        auto parser = CreateParser(info.layout, document, address, info);
        ASSERT_TRUE(parser);
        QList<PageLink> nextLinks, prevLinks;
        ASSERT_TRUE(parser->GetNextPageLinks(&nextLinks));
        ASSERT_TRUE(parser->GetPrevPageLinks(&prevLinks));
        ASSERT_FALSE(nextLinks.isEmpty());
        EXPECT_EQ(nextLinks.first().pageNo, c.page + 1);
        for (const PageLink& link : nextLinks) {
            if (link.pageNo == 0)
                continue;
            EXPECT_GT(link.pageNo, c.page);
            QString expected = first;
            expected.replace(QRegularExpression(QStringLiteral("-1\\.shtml$")),
                             QStringLiteral("-%1.shtml").arg(link.pageNo));
            EXPECT_EQ(link.address, expected);
        }
        bool sawPrevious = false;
        for (const PageLink& link : prevLinks) {
            EXPECT_LT(link.pageNo, c.page);
            sawPrevious = sawPrevious || link.pageNo == c.page - 1;
        }
        EXPECT_TRUE(sawPrevious);
        // Reading a middle page must still name the thread's first page.
        EXPECT_EQ(info.firstPageAddress, first);
    }
}

// CParseHtml tells error pages from thread pages by class. The deleted thread answering 200, a
// missing thread's 404 and a forced 500 all give class 2, a normal page gives class 0, and
// ReadPageInfo must succeed only for class 0.
TEST_F(RoundTripTest, ErrorPagesAreToldFromThreadPages) {
    // With the fault share at 100, every page request to this forum answers 500.
    DemoForumProcess failing({QStringLiteral("--faults"), QStringLiteral("500"),
                              QStringLiteral("--fault-share"), QStringLiteral("100")});
    ASSERT_TRUE(failing.Ready());
    const QString www = QStringLiteral("/publicforum/content/free/1/");
    const struct {
        const DemoForumProcess* forum;
        QString path;
        int status;
        int errorClass;
    } cases[] = {
        {&forum, www + QStringLiteral("1005-1.shtml"), 200, 2}, // the deleted thread
        {&forum, www + QStringLiteral("9999-1.shtml"), 404, 2},
        {&failing, www + QStringLiteral("1001-1.shtml"), 500, 2},
        {&forum, www + QStringLiteral("1001-1.shtml"), 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const HttpAnswer a =
            HttpGet(c.forum->Port(), c.forum->Host(QStringLiteral("www.forum")), c.path);
        EXPECT_EQ(a.status, c.status);
        const DocumentPtr document = loaderDocument(a.body, QStringLiteral("http://x/"));
        ASSERT_TRUE(document);
        EXPECT_EQ(CParseHtml(document, QString()).ClassifyErrorPage(), c.errorClass);
        ParsedPageInfo info;
        QString address;
        EXPECT_EQ(ReadPageInfo(document, &address, &info), c.errorClass == 0);
    }
}

// The front page parse must give only forum thread addresses and none on quillmere.localhost.
// Thread 1002's repeated links must be joined into one item whose title carries "--", and that
// item's type must also lead the list.
TEST_F(RoundTripTest, FrontPageGivesForumThreadsOnlyWithRepeatedLinksJoined) {
    const QString front =
        QStringLiteral("http://") + forum.Host(QStringLiteral("focus.forum")) + QStringLiteral("/");
    const DocumentPtr document = Load(front);
    ASSERT_TRUE(document);
    QList<FocusItem> items;
    ASSERT_TRUE(CParseTianyaFocus(document, front).Parse(&items));
    ASSERT_GT(items.size(), 20);
    const QString longThread = Posts(1002).value(QStringLiteral("firstPage")).toString();
    int longItems = 0;
    for (const FocusItem& item : items) {
        EXPECT_NE(ClassifyForumAddress(item.focusUrl), 0) << item.focusUrl.toStdString();
        EXPECT_FALSE(item.focusUrl.contains(QStringLiteral("quillmere.localhost")));
        if (item.focusUrl == longThread) {
            ++longItems;
            EXPECT_EQ(item.focusType, QStringLiteral("天涯头条"));
            EXPECT_TRUE(item.focusTitle.contains(QStringLiteral("--")));
        }
    }
    EXPECT_EQ(longItems, 1);
    EXPECT_EQ(items.first().focusType, QStringLiteral("天涯头条"));
}

// The login form's button must be found by its value text alone.
TEST_F(RoundTripTest, LoginPageButtonIsFoundByItsValue) {
    const QString login = QStringLiteral("http://") + forum.Host(QStringLiteral("passport.forum")) +
                          QStringLiteral("/login");
    const DocumentPtr document = Load(login);
    ASSERT_TRUE(document);
    CParseHtml page(document, login);
    EXPECT_TRUE(CParseHtml::FindButtonByValue(page.GetElementById(QStringLiteral("loginForm")),
                                              QStringLiteral("登录")));
}

} // namespace
