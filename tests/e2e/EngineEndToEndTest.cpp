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
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>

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
        // The sample forum is no real site: the tests keep the pause between two requests to
        // one of its engine hosts short. A short guard interval stands in for the five minutes
        // of the refresh.
        startServer({QStringLiteral("OtherForums/HostPauseMs/%1").arg(hostPauseMs())}, 1500);
    }

    // The server's pause between two requests to one engine host.
    virtual int hostPauseMs() const { return 0; }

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
    // in `mode` (by default the one that shows everyone's posts).
    QList<ForumPost> readWithCli(int follow, int mode = HighlightStarter) const {
        QProcess cli;
        cli.start(BinaryPath(QStringLiteral("quillmere-cli")),
                  {QStringLiteral("--home"), home.Path(), QStringLiteral("--json"),
                   QStringLiteral("read"), QString::number(follow), QStringLiteral("--mode"),
                   QString::number(mode), QStringLiteral("--first"), QStringLiteral("--next"),
                   QStringLiteral("60")});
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

// An engine thread has all the forum's threads have: the six reading modes of the terminal
// tool, the search index, and the exports, each with every post exactly.
TEST_F(EngineEndToEnd, AnEngineThreadIsReadInEveryModeSearchedAndExported) {
    for (int id : {3001, 3301}) {
        const std::string label = std::to_string(id);
        const QJsonObject thread = forum->ThreadPosts(id);
        const auto* answer = follow(thread.value(QStringLiteral("firstPage")).toString());
        ASSERT_NE(answer, nullptr) << label;
        ASSERT_EQ(answerResult(answer), 1) << label << " " << answerText(answer).toStdString();
        FollowRecord row;
        ASSERT_TRUE(ReadFollowedThread(answerFollow(answer), row)) << label;
        const QList<ForumPost> want = ForumPostsOf(thread.value(QStringLiteral("posts")).toArray());
        const QList<ThreadPost> stored =
            storedPosts(row.dbFileName, thread.value("pages").toInt(), want.size());
        expectSame(fromThreadFile(stored), want, label);
        ASSERT_GE(want.size(), 3) << label;

        // Another author than the starter, and a word of one of that author's posts.
        const QString starter = want.first().author;
        qsizetype otherAt = 1;
        while (otherAt < want.size() && want[otherAt].author == starter)
            ++otherAt;
        ASSERT_LT(otherAt, want.size()) << label;
        const QString other = want[otherAt].author;
        static const QRegularExpression wordPattern(QStringLiteral("[A-Za-z]{5,}|\\p{Han}{2}"));
        const QString word = wordPattern.match(want[otherAt].content).captured(0);
        ASSERT_FALSE(word.isEmpty()) << label;
        ASSERT_TRUE(SaveSomeBodyList(row.dbFileName, {other}, 2));
        ASSERT_TRUE(SaveSomeBodyList(row.dbFileName, {other}, 4));
        ASSERT_TRUE(SaveSomeBodyList(row.dbFileName, {word}, 5));

        const auto only = [&](const std::function<bool(const ForumPost&)>& keep) {
            QList<ForumPost> kept;
            std::copy_if(want.begin(), want.end(), std::back_inserter(kept), keep);
            return kept;
        };
        const struct {
            ViewMode mode;
            QList<ForumPost> posts;
        } modes[] = {
            {OnlyStarter, only([&](const ForumPost& p) { return p.author == starter; })},
            {HighlightStarter, want},
            {OnlyChosen, only([&](const ForumPost& p) { return p.author == other; })},
            {HighlightChosen, want},
            {BlockChosen, only([&](const ForumPost& p) { return p.author != other; })},
            {OnlyWords, only([&](const ForumPost& p) { return p.content.contains(word); })},
        };
        for (const auto& m : modes)
            expectSame(readWithCli(row.focusPageNo, m.mode), m.posts,
                       label + " mode " + std::to_string(m.mode));

        // The search finds the word in that post, and only in posts that have it.
        QProcess search;
        search.start(BinaryPath(QStringLiteral("quillmere-cli")),
                     {QStringLiteral("--home"), home.Path(), QStringLiteral("--json"),
                      QStringLiteral("search"), word, QStringLiteral("--thread"),
                      QString::number(row.focusPageNo)});
        ASSERT_TRUE(search.waitForFinished(60000)) << label;
        const QJsonArray hits = QJsonDocument::fromJson(search.readAllStandardOutput()).array();
        bool found = false;
        for (const QJsonValue& value : hits) {
            const QJsonObject hit = value.toObject();
            const auto post = std::find_if(want.begin(), want.end(), [&](const ForumPost& p) {
                return p.page == hit.value("page").toInt() &&
                       p.author == hit.value("author").toString() &&
                       p.time == hit.value("time").toString();
            });
            ASSERT_NE(post, want.end()) << label << " a hit of no post";
            EXPECT_TRUE(post->content.contains(word, Qt::CaseInsensitive)) << label;
            found = found || (post->author == other && post->time == want[otherAt].time);
        }
        EXPECT_TRUE(found) << label << " no hit for " << word.toStdString();

        // The starter's posts, exported: the text holds each exactly, under its heading.
        const QList<ForumPost> starters = modes[0].posts;
        for (const char* kind : {"txt", "html", "epub"}) {
            QTemporaryDir out;
            QProcess exporter;
            exporter.start(BinaryPath(QStringLiteral("quillmere-cli")),
                           {QStringLiteral("--home"), home.Path(), QStringLiteral("export"),
                            QString::fromLatin1(kind), QString::number(row.focusPageNo),
                            QStringLiteral("--out"), out.path()});
            ASSERT_TRUE(exporter.waitForFinished(60000)) << label << kind;
            EXPECT_EQ(exporter.exitCode(), 0) << label << kind;
            const QString said = QString::fromUtf8(exporter.readAllStandardOutput());
            EXPECT_TRUE(said.startsWith(QString::number(starters.size()) + " posts\t"))
                << label << kind << " " << said.toStdString();
            if (QLatin1String(kind) != QLatin1String("txt"))
                continue;
            QFile file(said.section(QLatin1Char('\t'), 1).trimmed());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << label;
            const QString text = QString::fromUtf8(file.readAll());
            for (const ThreadPost& post : stored)
                if (post.author == starter)
                    EXPECT_TRUE(
                        text.contains(QStringLiteral("第%1页     作者：%2     发表日期：%3\n%4\n")
                                          .arg(post.pageNo)
                                          .arg(post.author, post.time, post.content)))
                        << label << " " << post.time.toStdString();
        }
    }
}

// Discuz! shows minutes only: two posts of one author in one minute, another's between them,
// are stored and read as three posts in their order, not merged into one.
TEST_F(EngineEndToEnd, PostsOfOneAuthorInOneMinuteAreStoredApart) {
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                       "<span id=\"thread_subject\">同一分钟</span><div id=\"postlist\">";
    const struct {
        int pid;
        const char* author;
        const char* text;
    } posts[] = {{1, "老邮差", "第一帖"}, {2, "读者", "插一句"}, {3, "老邮差", "第二帖"}};
    for (const auto& p : posts)
        page += "<table id=\"pid" + std::to_string(p.pid) +
                "\"><tr><td class=\"pls\"><div class=\"pi\"><div class=\"authi\"><a "
                "href=\"space-uid-1.html\">" +
                p.author + "</a></div></div></td><td class=\"plc\"><em id=\"authorposton" +
                std::to_string(p.pid) + "\">发表于 2024-1-5 12:03</em><td class=\"t_f\" " +
                "id=\"postmessage_" + std::to_string(p.pid) + "\">" + p.text +
                "</td></td></tr></table>";
    page += "</div></body></html>";
    httplib::Server site;
    site.Get("/forum.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html; charset=utf-8");
    });
    const int port = site.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { site.listen_after_bind(); });
    const auto* answer =
        follow(QStringLiteral("http://127.0.0.1:%1/forum.php?mod=viewthread&tid=5").arg(port));
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answerResult(answer), 1) << answerText(answer).toStdString();
    FollowRecord row;
    ASSERT_TRUE(ReadFollowedThread(answerFollow(answer), row));
    const QList<ForumPost> want = {{1, "老邮差", "2024-01-05 12:03:00", "第一帖"},
                                   {1, "读者", "2024-01-05 12:03:00", "插一句"},
                                   {1, "老邮差", "2024-01-05 12:03:01", "第二帖"}};
    expectSame(fromThreadFile(storedPosts(row.dbFileName, 1, want.size())), want, "stored");
    expectSame(readWithCli(row.focusPageNo), want, "cli");
    site.stop();
    serving.join();
}

// Pages that stand in for a thread's page are reported as what they are, naming the thread,
// whatever status they came with, and nothing is stored. A check page served with 503 is not a
// busy site: it is reported at once, not waited for.
TEST_F(EngineEndToEnd, LoginWallsAndBrowserChecksAreReportedAndNotFollowed) {
    const std::string discuzLoginWall =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><div id=\"ct\" "
        "class=\"wp cl w\"><div class=\"nfl\" id=\"main_message\"><div class=\"f_c altw\"><div "
        "id=\"messagetext\" class=\"alert_info\"><p>抱歉，您尚未登录，没有权限访问该版块</p></div>"
        "<div id=\"messagelogin\"></div><script type=\"text/javascript\">ajaxget('member.php?mod="
        "logging&action=login&infloat=yes&frommessage', 'messagelogin');</script></div></div></div>"
        "</body></html>";
    const std::string browserCheck =
        "<!DOCTYPE html><html lang=\"en-US\"><head><title>Just a moment...</title></head><body>"
        "<div class=\"main-wrapper\" role=\"main\"><div class=\"main-content\"><noscript>Enable "
        "JavaScript and cookies to continue</noscript></div></div><script>(function(){window."
        "_cf_chl_opt={cvId: '3',cZone: 'forums.example.com',cType: 'managed'};var a = "
        "document.createElement('script');a.src = '/cdn-cgi/challenge-platform/h/g/orchestrate/"
        "chl_page/v1?ray=8';document.getElementsByTagName('head')[0].appendChild(a);}());"
        "</script></body></html>";
    const std::string xenForoLogin =
        "<!DOCTYPE html><html id=\"XF\" lang=\"en-US\" dir=\"LTR\" data-xf=\"2.2\" "
        "data-app=\"public\" data-template=\"login\" data-container-key=\"\" "
        "data-content-key=\"\" data-logged-in=\"false\"><head><title>Log in | Forum</title>"
        "</head><body><div class=\"p-body-pageContent\"><form action=\"/login/login\" "
        "method=\"post\" class=\"block\"><div class=\"block-container\"><div class=\"block-body\">"
        "<div class=\"blockMessage blockMessage--error\">You must be logged-in to do that."
        "</div></div></div></form></div></body></html>";
    const std::string discourseLogin =
        R"({"errors":["You need to be logged in to do that."],"error_type":"not_logged_in"})";
    const struct {
        const char* path; // served for every request to it
        int status;
        const std::string& body;
        const char* contentType;
        QString followed; // the address the user gives
        QString cause;    // in the message
    } cases[] = {
        {"/forum.php", 200, discuzLoginWall, "text/html; charset=utf-8",
         "/forum.php?mod=viewthread&tid=77", "登录"},
        {"/threads/91/", 403, xenForoLogin, "text/html; charset=utf-8", "/threads/locked.91/",
         "登录"},
        {R"(/t/\d+\.json)", 403, discourseLogin, "application/json", "/t/members-only/89", "登录"},
        {"/viewtopic.php", 503, browserCheck, "text/html; charset=utf-8", "/viewtopic.php?t=88",
         "浏览器验证"},
        {"/threads/92/", 403, browserCheck, "text/html; charset=utf-8",
         "/threads/checked.92/page-2", "浏览器验证"},
    };
    httplib::Server site;
    std::atomic<int> requests{0};
    for (const auto& c : cases)
        site.Get(c.path, [&c, &requests](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = c.status;
            // A check page asks to come back later; it is still no busy site.
            res.set_header("Retry-After", "30");
            res.set_content(c.body, c.contentType);
        });
    const int port = site.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { site.listen_after_bind(); });
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);

    for (const auto& c : cases) {
        const int before = requests.load();
        const QString address = origin + c.followed;
        const auto* answer = follow(address);
        ASSERT_NE(answer, nullptr) << c.path;
        EXPECT_EQ(answerResult(answer), 0) << c.path;
        EXPECT_TRUE(answerText(answer).contains(c.cause)) << answerText(answer).toStdString();
        EXPECT_TRUE(answerText(answer).contains(address)) << answerText(answer).toStdString();
        EXPECT_EQ(requests.load() - before, 1) << c.path << ": asked again";
    }
    site.stop();
    serving.join();
    QList<FollowRecord> follows;
    ASSERT_TRUE(ListFollowedThreads(follows));
    EXPECT_TRUE(follows.isEmpty());
}

// A followed thread whose site starts answering with a login wall or a browser check: the reader
// is told once per cause, however often the thread is refreshed behind the wall, nothing is
// stored from the wall, and once the thread is read fine again a new wall is news again.
TEST_F(EngineEndToEnd, AWallMetOnRefreshIsReportedOnceAndNothingIsStored) {
    const struct {
        int id;
        const char* host;
        const char* kind;
        int cause;
    } cases[] = {
        {3001, "discuz.localhost", "login", RefusalLoginWall},
        {3301, "discourse.localhost", "check", RefusalBrowserCheck},
    };
    for (const auto& c : cases) {
        const std::string label = c.host;
        const QJsonObject thread = forum->ThreadPosts(c.id);
        const int pages = thread.value(QStringLiteral("pages")).toInt();
        const qsizetype postCount = thread.value(QStringLiteral("posts")).toArray().size();
        const auto* answer = follow(thread.value(QStringLiteral("firstPage")).toString());
        ASSERT_NE(answer, nullptr) << label;
        ASSERT_EQ(answerResult(answer), 1) << label << " " << answerText(answer).toStdString();
        FollowRecord row;
        ASSERT_TRUE(ReadFollowedThread(answerFollow(answer), row)) << label;
        const int followNo = row.focusPageNo;
        ASSERT_EQ(storedPosts(row.dbFileName, pages, postCount).size(), postCount) << label;
        const auto refusals = [&](qsizetype from) {
            QList<SmallMessage> told;
            const auto& all = reader->All();
            for (qsizetype i = from; i < all.size(); ++i)
                if (all[i]->Small().code == CDTThreadRefused && all[i]->Small().a == followNo)
                    told.append(all[i]->Small());
            return told;
        };
        const auto served = [&] {
            return QJsonDocument::fromJson(forum->Control(QStringLiteral("/__control/hostload")))
                .object()
                .value(QString::fromLatin1(c.host))
                .toObject()
                .value(QStringLiteral("requests"))
                .toInt();
        };

        // The thread grows behind the wall: nothing of it, and nothing of the wall, is stored.
        const qsizetype start = reader->All().size();
        forum->Control(QStringLiteral("/__control/grow?thread=%1").arg(c.id));
        forum->Control(QStringLiteral("/__control/wall?thread=%1&kind=%2").arg(c.id).arg(c.kind));
        reader->Send(MakeSmall(CDTRefresh, followNo));
        const auto* told = reader->WaitFor(
            CDTThreadRefused, 30000,
            [&](const StandInReader::Received& r) { return r.Small().a == followNo; }, start);
        ASSERT_NE(told, nullptr) << label;
        EXPECT_EQ(told->Small().b, c.cause) << label;

        // Refreshed again behind the same wall (by the reader and by the guard): no second word.
        const int servedBefore = served();
        reader->Send(MakeSmall(CDTRefresh, followNo));
        ASSERT_TRUE(PumpUntil([&] { return served() > servedBefore; }, 30000)) << label;
        QList<ThreadPost> walled;
        ASSERT_TRUE(ReadWebpageFromDB(row.dbFileName, 1, pages + 1, walled)) << label;
        EXPECT_EQ(walled.size(), postCount) << label;

        // Read fine again: the refresh stores the grown posts and ends as usual.
        forum->Control(QStringLiteral("/__control/wall?thread=%1&kind=off").arg(c.id));
        const qsizetype lifted = reader->All().size();
        reader->Send(MakeSmall(CDTRefresh, followNo));
        ASSERT_NE(reader->WaitFor(
                      CDTRefresh, 30000,
                      [&](const StandInReader::Received& r) { return r.Small().a == followNo; },
                      lifted),
                  nullptr)
            << label;
        EXPECT_EQ(refusals(start).size(), 1) << label;
        QList<ThreadPost> stored;
        ASSERT_TRUE(ReadWebpageFromDB(row.dbFileName, 1, pages + 1, stored)) << label;
        EXPECT_EQ(stored.size(), postCount + 3) << label;
        FollowRecord after;
        ASSERT_TRUE(ReadFollowedThread(followNo, after)) << label;
        EXPECT_EQ(after.webpageName, row.webpageName) << label;

        // A wall met after that is told again.
        forum->Control(QStringLiteral("/__control/wall?thread=%1&kind=%2").arg(c.id).arg(c.kind));
        reader->Send(MakeSmall(CDTRefresh, followNo));
        ASSERT_NE(reader->WaitFor(
                      CDTThreadRefused, 30000,
                      [&](const StandInReader::Received& r) { return r.Small().a == followNo; },
                      lifted),
                  nullptr)
            << label;
        const QList<SmallMessage> all = refusals(start);
        ASSERT_EQ(all.size(), 2) << label;
        EXPECT_EQ(all[1].b, c.cause) << label;
        forum->Control(QStringLiteral("/__control/wall?thread=%1&kind=off").arg(c.id));
    }
}

// A site that answers 429 or 503 with Retry-After (in seconds or as a date) is left alone for
// that long and then asked again, and the follow completes with every post; one that stays busy
// is given up after a few waits, and the user is told.
TEST_F(EngineEndToEnd, ABusySiteIsWaitedForThenTheFollowCompletes) {
    const struct {
        int id;
        int count;  // busy answers before the pages
        int status; // 429 or 503
        int retry;  // seconds
        bool asDate;
    } cases[] = {
        {3001, 2, 429, 2, false},
        {3101, 1, 503, 2, true},
        {3301, 1, 429, 1, false},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.id);
        forum->Control(
            QStringLiteral("/__control/busy?thread=%1&count=%2&status=%3&retry=%4&date=%5")
                .arg(c.id)
                .arg(c.count)
                .arg(c.status)
                .arg(c.retry)
                .arg(c.asDate ? 1 : 0));
        const QJsonObject thread = forum->ThreadPosts(c.id);
        const auto* answer = follow(thread.value(QStringLiteral("firstPage")).toString());
        ASSERT_NE(answer, nullptr) << label;
        ASSERT_EQ(answerResult(answer), 1) << label << " " << answerText(answer).toStdString();
        FollowRecord row;
        ASSERT_TRUE(ReadFollowedThread(answerFollow(answer), row)) << label;
        const QList<ForumPost> want = ForumPostsOf(thread.value(QStringLiteral("posts")).toArray());
        expectSame(
            fromThreadFile(storedPosts(row.dbFileName, thread.value("pages").toInt(), want.size())),
            want, label);
        const QJsonObject busy =
            QJsonDocument::fromJson(
                forum->Control(QStringLiteral("/__control/busy?thread=%1").arg(c.id)))
                .object();
        EXPECT_EQ(busy.value("answered").toInt(), c.count) << label;
        // A date names a whole second, so it may fall up to a second short of the wait.
        const int least = c.asDate ? (c.retry - 1) * 1000 : c.retry * 1000 - 50;
        EXPECT_GE(busy.value("waitedMs").toInt(), least) << label;
    }

    // Busy for good: a few waits of a second, then the user is told, naming the thread.
    const QJsonObject thread = forum->ThreadPosts(3201);
    forum->Control(QStringLiteral("/__control/busy?thread=3201&count=1000&retry=1"));
    const QString address = thread.value(QStringLiteral("firstPage")).toString();
    const auto* answer = follow(address);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answerResult(answer), 0);
    EXPECT_TRUE(answerText(answer).contains(QStringLiteral("网站繁忙")))
        << answerText(answer).toStdString();
    EXPECT_TRUE(answerText(answer).contains(address)) << answerText(answer).toStdString();
    const QJsonObject busy =
        QJsonDocument::fromJson(forum->Control(QStringLiteral("/__control/busy?thread=3201")))
            .object();
    EXPECT_EQ(busy.value("answered").toInt(), 5);
    QList<FollowRecord> follows;
    ASSERT_TRUE(ListFollowedThreads(follows));
    EXPECT_EQ(follows.size(), 3);
}

// Every engine host of the sample forum answers a little late, so requests sent together would
// overlap: the server sends one at a time to each host, with its pause between them, while the
// hosts are walked side by side.
class PoliteEngineEndToEnd : public EngineEndToEnd {
protected:
    QStringList forumFlags() const override {
        return {QStringLiteral("--engine-delay-ms"), QStringLiteral("40")};
    }
    int hostPauseMs() const override { return kPauseMs; }
    static constexpr int kPauseMs = 150;
};

TEST_F(PoliteEngineEndToEnd, OneRequestAtATimeToEachHostWithThePauseBetween) {
    const int ids[] = {3001, 3101, 3301};
    QList<FollowRecord> rows;
    for (int id : ids) {
        const auto* answer = follow(forum->ThreadPosts(id).value("firstPage").toString());
        ASSERT_NE(answer, nullptr) << id;
        ASSERT_EQ(answerResult(answer), 1) << id << " " << answerText(answer).toStdString();
        FollowRecord row;
        ASSERT_TRUE(ReadFollowedThread(answerFollow(answer), row)) << id;
        rows.append(row);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject thread = forum->ThreadPosts(ids[i]);
        const QList<ForumPost> want = ForumPostsOf(thread.value(QStringLiteral("posts")).toArray());
        expectSame(fromThreadFile(
                       storedPosts(rows[i].dbFileName, thread.value("pages").toInt(), want.size())),
                   want, std::to_string(ids[i]));
    }
    const QJsonObject load =
        QJsonDocument::fromJson(forum->Control(QStringLiteral("/__control/hostload"))).object();
    for (const char* host : {"discuz.localhost", "xenforo.localhost", "discourse.localhost"}) {
        const QJsonObject one = load.value(QString::fromLatin1(host)).toObject();
        EXPECT_GE(one.value("requests").toInt(), 4) << host;
        EXPECT_EQ(one.value("mostAtOnce").toInt(), 1) << host;
        EXPECT_GE(one.value("shortestGapMs").toInt(), kPauseMs - 5) << host;
    }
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
