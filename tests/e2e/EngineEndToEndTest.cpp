// Threads of the other forum engines followed through the real server from the sample forum,
// then read back with the terminal tool, each test in a temporary home of its own.
#include "common/Settings.h"
#include "reader/model/ReadingTypes.h"
#include "server/engine/FollowWorkflow.h"
#include "server/parse/engines/EngineAddress.h"
#include "store/Catalogue.h"
#include "store/ThreadDatabase.h"
#include "tests/e2e/ServerFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>
#include <httplib.h>

#include <iostream>
#include <thread>

namespace {

class EngineEndToEnd : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A short guard interval stands in for the five minutes of the refresh.
        startServer({}, 1500);
    }

    // The thread file's posts, once it holds `count` of them.
    QList<ThreadPost> storedPosts(const QString& db, int pages, qsizetype count) {
        QList<ThreadPost> posts;
        PumpUntil(
            [&] {
                posts.clear();
                return ReadWebpageFromDB(db, 1, pages, posts) && posts.size() >= count;
            },
            60000);
        return posts;
    }

    // Every post of the follow as the terminal tool reads it, screen after screen from the first,
    // in the mode that shows everyone's posts.
    QList<ForumPost> readWithCli(int follow) const {
        QProcess cli;
        cli.start(BinaryPath(QStringLiteral("quillmere-cli")),
                  {QStringLiteral("--home"), home.Path(), QStringLiteral("--json"),
                   QStringLiteral("read"), QString::number(follow), QStringLiteral("--mode"),
                   QString::number(HighlightStarter), QStringLiteral("--first"),
                   QStringLiteral("--next"), QStringLiteral("60")});
        if (!cli.waitForFinished(60000)) {
            cli.kill();
            cli.waitForFinished(3000);
            ADD_FAILURE() << "quillmere-cli did not end";
            return {};
        }
        QList<ForumPost> posts;
        const QJsonArray screens = QJsonDocument::fromJson(cli.readAllStandardOutput())
                                       .object()
                                       .value(QStringLiteral("screens"))
                                       .toArray();
        for (const QJsonValue& screen : screens) {
            if (screen.toObject().value(QStringLiteral("result")).toInt() != 1)
                break;
            posts += ForumPostsOf(screen.toObject().value(QStringLiteral("posts")).toArray());
        }
        return posts;
    }

    static void expectSame(const QList<ForumPost>& got, const QList<ForumPost>& want,
                           const std::string& label) {
        ASSERT_EQ(got.size(), want.size()) << label;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].page, want[i].page) << label << " post " << i;
            EXPECT_EQ(got[i].author, want[i].author) << label << " post " << i;
            EXPECT_EQ(got[i].time, want[i].time) << label << " post " << i;
            EXPECT_EQ(got[i].content, want[i].content) << label << " post " << i;
        }
    }

    static QList<ForumPost> fromThreadFile(const QList<ThreadPost>& rows) {
        QList<ForumPost> posts;
        for (const ThreadPost& row : rows)
            posts.append({row.pageNo, row.author, row.time, row.content.trimmed()});
        return posts;
    }
};

TEST_F(EngineEndToEnd, EachEngineIsFollowedReadAndRefreshedExactly) {
    // Each followed by another address form than the one it is stored under.
    const struct {
        int id;
        QString path; // on the engine's host
        const char* host;
    } cases[] = {
        {3001, QStringLiteral("/thread-3001-2-1.html"), "discuz"},
        {3101, QStringLiteral("/threads/build-thread.3101/page-3"), "xenforo"},
        {3201, QStringLiteral("/viewtopic.php?f=4&t=3201&start=20"), "phpbb"},
        {3301, QStringLiteral("/t/cabin-build-log/3301/25"), "discourse"},
    };
    for (const auto& c : cases) {
        const std::string label = c.host;
        const QJsonObject thread = forum->ThreadPosts(c.id);
        const int pages = thread.value(QStringLiteral("pages")).toInt();
        ASSERT_GT(pages, 2) << label;
        const QString canonical = thread.value(QStringLiteral("firstPage")).toString();
        const QString origin = canonical.left(canonical.indexOf(QLatin1Char('/'), 7));
        const auto* answer = follow(origin + c.path);
        ASSERT_NE(answer, nullptr) << label;
        ASSERT_EQ(answerResult(answer), 1) << label << " " << answerText(answer).toStdString();
        FollowRecord row;
        ASSERT_TRUE(ReadFollowedThread(answerFollow(answer), row)) << label;
        EXPECT_EQ(row.webpageUrl, RecogniseThreadAddress(canonical)->canonical) << label;
        EXPECT_EQ(row.webpageName, thread.value(QStringLiteral("title")).toString()) << label;

        // Stored exactly as the forum served it, and read so by the terminal tool.
        const QList<ForumPost> want = ForumPostsOf(thread.value(QStringLiteral("posts")).toArray());
        expectSame(fromThreadFile(storedPosts(row.dbFileName, pages, want.size())), want, label);
        expectSame(readWithCli(row.focusPageNo), want, label + " cli");

        // Every picture the posts show is downloaded from the forum's picture host.
        int pictures = 0;
        for (const QJsonValue& post : thread.value(QStringLiteral("posts")).toArray())
            pictures += post.toObject().value(QStringLiteral("pictures")).toArray().size();
        ASSERT_GT(pictures, 0) << label;
        QList<PictureState> states;
        EXPECT_TRUE(PumpUntil(
            [&] {
                return ListImageStates(row.dbFileName, states) && states.size() == pictures &&
                       std::all_of(states.begin(), states.end(),
                                   [](const PictureState& p) { return p.getOK == 1; });
            },
            30000))
            << label << " pictures stored: " << states.size() << " of " << pictures;

        // A page the reader asks for is fetched again and answered.
        qsizetype from = reader->All().size();
        reader->Send(MakeSmall(CDTUserSet, row.focusPageNo, 2, 2));
        const auto* chosen = reader->WaitFor(CDTUserSet, 30000, {}, from);
        ASSERT_NE(chosen, nullptr) << label;
        EXPECT_EQ(chosen->Small().b, 2) << label;
        EXPECT_EQ(chosen->Small().d, 1) << label;

        // The same thread by its canonical address is not followed twice.
        answer = follow(canonical);
        ASSERT_NE(answer, nullptr) << label;
        EXPECT_EQ(answerResult(answer), 0) << label;
        EXPECT_EQ(answerText(answer), kFollowAlreadyFollowed) << label;

        // The thread grows; the guard's refresh adds exactly the new posts.
        forum->Control(QStringLiteral("/__control/grow?thread=%1").arg(c.id));
        const QJsonObject grown = forum->ThreadPosts(c.id);
        const QList<ForumPost> wantGrown =
            ForumPostsOf(grown.value(QStringLiteral("posts")).toArray());
        ASSERT_EQ(wantGrown.size(), want.size() + 3) << label;
        const int grownPages = grown.value(QStringLiteral("pages")).toInt();
        expectSame(fromThreadFile(storedPosts(row.dbFileName, grownPages, wantGrown.size())),
                   wantGrown, label + " grown");
        expectSame(readWithCli(row.focusPageNo), wantGrown, label + " grown cli");

        // It grows onto a new page: the refresh walks on to it.
        QJsonObject paged = grown;
        for (int i = 0; i < 10 && paged.value(QStringLiteral("pages")).toInt() == grownPages; ++i) {
            forum->Control(QStringLiteral("/__control/grow?thread=%1").arg(c.id));
            paged = forum->ThreadPosts(c.id);
        }
        const int newPages = paged.value(QStringLiteral("pages")).toInt();
        ASSERT_EQ(newPages, grownPages + 1) << label;
        const QList<ForumPost> wantPaged =
            ForumPostsOf(paged.value(QStringLiteral("posts")).toArray());
        expectSame(fromThreadFile(storedPosts(row.dbFileName, newPages, wantPaged.size())),
                   wantPaged, label + " new page");
    }
    QList<FollowRecord> follows;
    ASSERT_TRUE(ListFollowedThreads(follows));
    EXPECT_EQ(follows.size(), 4);
}

TEST_F(EngineEndToEnd, AnAddressNoForumUnderstandsIsAnsweredWithTheFormsThatAre) {
    const QString address = forum->Url(QStringLiteral("ForumWwwHost"), QString())
                                .replace(QStringLiteral("www.forum"), QStringLiteral("xenforo")) +
                            QStringLiteral("/forums/build-threads.14/");
    const auto* answer = follow(address);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answerResult(answer), 0);
    EXPECT_EQ(answerText(answer), UnrecognisedThreadAddressMessage());
    QList<FollowRecord> follows;
    ASSERT_TRUE(ListFollowedThreads(follows));
    EXPECT_TRUE(follows.isEmpty());
}

// Pages that stand in for a thread's page are reported as what they are, and nothing is stored.
TEST_F(EngineEndToEnd, LoginWallsAndBrowserChecksAreReportedAndNotFollowed) {
    const QByteArray loginWall =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><div id=\"ct\" "
        "class=\"wp cl w\"><div class=\"nfl\" id=\"main_message\"><div class=\"f_c altw\"><div "
        "id=\"messagetext\" class=\"alert_info\"><p>抱歉，您尚未登录，没有权限访问该版块</p></div>"
        "<div id=\"messagelogin\"></div><script type=\"text/javascript\">ajaxget('member.php?mod="
        "logging&action=login&infloat=yes&frommessage', 'messagelogin');</script></div></div></div>"
        "</body></html>";
    const QByteArray browserCheck =
        "<!DOCTYPE html><html lang=\"en-US\"><head><title>Just a moment...</title></head><body>"
        "<div class=\"main-wrapper\" role=\"main\"><div class=\"main-content\"><noscript>Enable "
        "JavaScript and cookies to continue</noscript></div></div><script>(function(){window."
        "_cf_chl_opt={cvId: '3',cZone: 'forums.example.com',cType: 'managed'};var a = "
        "document.createElement('script');a.src = '/cdn-cgi/challenge-platform/h/g/orchestrate/"
        "chl_page/v1?ray=8';document.getElementsByTagName('head')[0].appendChild(a);}());"
        "</script></body></html>";
    httplib::Server site;
    site.Get("/forum.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(loginWall.toStdString(), "text/html; charset=utf-8");
    });
    site.Get(R"(/t/\d+\.json)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(browserCheck.toStdString(), "text/html; charset=utf-8");
    });
    const int port = site.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { site.listen_after_bind(); });
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);

    const auto* answer = follow(origin + QStringLiteral("/forum.php?mod=viewthread&tid=77"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answerResult(answer), 0);
    EXPECT_TRUE(answerText(answer).contains(QStringLiteral("登录")))
        << answerText(answer).toStdString();
    answer = follow(origin + QStringLiteral("/t/some-topic/88"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answerResult(answer), 0);
    EXPECT_TRUE(answerText(answer).contains(QStringLiteral("浏览器验证")))
        << answerText(answer).toStdString();
    site.stop();
    serving.join();
    QList<FollowRecord> follows;
    ASSERT_TRUE(ListFollowedThreads(follows));
    EXPECT_TRUE(follows.isEmpty());
}

// A forum that fails the first request of many of its addresses (an error status, a connection
// dropped before the body or cut halfway): the retries still store every post exactly once.
class FaultyEngineEndToEnd : public EngineEndToEnd {
protected:
    QStringList forumFlags() const override {
        return {QStringLiteral("--faults"),      QStringLiteral("500,drop,truncate"),
                QStringLiteral("--fault-share"), QStringLiteral("40"),
                QStringLiteral("--fault-first"), QStringLiteral("1")};
    }
};

TEST_F(FaultyEngineEndToEnd, EveryPostIsStoredDespiteFailedRequests) {
    for (int id : {3001, 3002, 3101, 3201, 3301}) {
        const QJsonObject thread = forum->ThreadPosts(id);
        const auto* answer = follow(thread.value(QStringLiteral("firstPage")).toString());
        ASSERT_NE(answer, nullptr) << id;
        ASSERT_EQ(answerResult(answer), 1) << id << " " << answerText(answer).toStdString();
        FollowRecord row;
        ASSERT_TRUE(ReadFollowedThread(answerFollow(answer), row)) << id;
        const QList<ForumPost> want = ForumPostsOf(thread.value(QStringLiteral("posts")).toArray());
        const int pages = thread.value(QStringLiteral("pages")).toInt();
        expectSame(fromThreadFile(storedPosts(row.dbFileName, pages, want.size())), want,
                   std::to_string(id));
    }
}

} // namespace
