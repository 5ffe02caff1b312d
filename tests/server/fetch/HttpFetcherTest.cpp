#include "server/fetch/HttpFetcher.h"
#include "common/Log.h"
#include "tests/server/fetch/EndlessAnswers.h"
#include "tests/server/fetch/LoopbackServer.h"
#include "tests/server/fetch/RawHttpServer.h"
#include "tests/support/Wait.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class HttpFetcherTest : public ::testing::Test {
protected:
    void SetUp() override { ClearLog(); }
};

TEST_F(HttpFetcherTest, SplitsAddressLowerCasedAtFirstSlash) {
    struct Case {
        QString address;
        bool ok;
        QString host;
        QString path;
    };
    const Case cases[] = {
        {"http://Bbs.Forum.CN/Post/A_B.shtml", true, "bbs.forum.cn", "/post/a_b.shtml"},
        {"bbs.forum.cn/post", true, "bbs.forum.cn", "/post"},
        {"127.0.0.1:8080/", true, "127.0.0.1:8080", "/"},
        {"http://bbs.forum.cn", false, "", ""},
        {"http:///path", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        FetchTarget target;
        EXPECT_EQ(SplitFetchAddress(c.address, &target), c.ok) << c.address.toStdString();
        if (c.ok) {
            EXPECT_EQ(target.host, c.host);
            EXPECT_EQ(target.path, c.path);
        }
    }
}

TEST_F(HttpFetcherTest, RequestsLowerCasedPathWithOrWithoutScheme) {
    LoopbackServer server;
    std::vector<std::string> paths;
    std::mutex mutex;
    server.Http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        paths.push_back(request.path);
        response.set_content("page", "text/html");
    });
    server.Start();

    QByteArray body;
    ASSERT_TRUE(FetchResource(server.Url("/Post/Thread-1.SHTML"), false, &body));
    EXPECT_EQ(body, "page");
    ASSERT_TRUE(FetchResource(server.Host() + "/Other/X", false, &body));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "/post/thread-1.shtml");
    EXPECT_EQ(paths[1], "/other/x");
}

TEST_F(HttpFetcherTest, AddressWithoutPathFailsWithoutRequestOrLog) {
    RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    QByteArray body;
    EXPECT_FALSE(
        FetchResource(QStringLiteral("http://127.0.0.1:%1").arg(server.Port()), false, &body));
    EXPECT_TRUE(body.isEmpty());
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(LogEntries().isEmpty());
}

TEST_F(HttpFetcherTest, StatusDecidesSuccess) {
    LoopbackServer server;
    server.Http().Get(R"(/status/(\d+))",
                      [](const httplib::Request& request, httplib::Response& response) {
                          response.status = std::stoi(request.matches[1]);
                          if (response.status != 204)
                              response.set_content("answer", "text/html");
                      });
    server.Start();

    struct Case {
        int status;
        bool ok;
        QByteArray body;
    };
    const Case cases[] = {
        {200, true, "answer"}, {201, true, "answer"}, {204, true, ""},
        {404, false, ""},      {500, false, ""},      {403, false, ""},
    };
    for (const Case& c : cases) {
        ClearLog();
        QByteArray body = "stale";
        const QString address = server.Url(QStringLiteral("/status/%1").arg(c.status));
        EXPECT_EQ(FetchResource(address, false, &body), c.ok) << c.status;
        EXPECT_EQ(body, c.body) << c.status;
        const QString errorLine =
            address + QStringLiteral(" download error, bQuery=1  dwStatusCode=%1").arg(c.status);
        EXPECT_EQ(LogLinesContaining(errorLine).size(), c.ok ? 0 : 1) << c.status;
        if (!c.ok) {
            EXPECT_EQ(LogEntries().last().level, LogError);
        }
    }
}

// The pages of other engines need what an error answer says: its status, its body (a login or
// a check page) and how long it asks to be left alone.
TEST_F(HttpFetcherTest, WithStatusAnErrorIsAnAnswerWithItsBodyAndRetryAfter) {
    LoopbackServer server;
    server.Http().Get(
        R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            if (request.has_param("retry"))
                response.set_header("Retry-After", request.get_param_value("retry"));
            response.set_content("page " + std::to_string(response.status), "text/html");
        });
    server.Http().Get("/moved", [&server](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server.Url(QStringLiteral("/status/429?retry=3")).toStdString());
    });
    server.Start();

    const struct {
        QString path;
        int status;
        QByteArray body;
        int retryAfter;
    } cases[] = {
        {"/status/200", 200, "page 200", -1},
        {"/status/429?retry=120", 429, "page 429", 120},
        {"/status/503?retry=Thu,%2001%20Jan%202099%2000:00:00%20GMT", 503, "page 503", -2},
        {"/status/503?retry=soon", 503, "page 503", -1},
        {"/status/403", 403, "page 403", -1},
        // The last answer of a redirect chain is the one that counts.
        {"/moved", 429, "page 429", 3},
    };
    for (const auto& c : cases) {
        FetchAnswer answer;
        ASSERT_TRUE(FetchWithStatus(server.Url(c.path), false, &answer)) << c.path.toStdString();
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.status, c.status) << c.path.toStdString();
        EXPECT_EQ(answer.body, c.body) << c.path.toStdString();
        if (c.retryAfter == -2)
            EXPECT_GT(answer.retryAfterSeconds, 365 * 24 * 3600) << c.path.toStdString();
        else
            EXPECT_EQ(answer.retryAfterSeconds, c.retryAfter) << c.path.toStdString();
    }
    // Nothing listens: no answer at all.
    const int port = server.Port();
    server.Http().stop();
    FetchAnswer answer;
    answer.status = 7;
    EXPECT_FALSE(FetchWithStatus(QStringLiteral("http://127.0.0.1:%1/status/200").arg(port), false,
                                 &answer));
    EXPECT_FALSE(answer.answered);
    EXPECT_EQ(answer.status, 0);
}

// An https address is asked over TLS (the first bytes are a handshake, not "GET"), by the page
// fetch of the other engines and by the plain one that fetches their pictures.
TEST_F(HttpFetcherTest, AnHttpsAddressIsAskedOverTls) {
    RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    const QString address = QStringLiteral("HTTPS://127.0.0.1:%1/x").arg(server.Port());
    FetchAnswer answer;
    EXPECT_FALSE(FetchWithStatus(address, false, &answer));
    QByteArray body;
    EXPECT_FALSE(FetchResource(address, false, &body));
    const QList<QByteArray> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    for (const QByteArray& request : requests) {
        ASSERT_FALSE(request.isEmpty());
        EXPECT_EQ(request.at(0), '\x16') << request.left(16).toStdString();
    }
}

TEST(RetryAfter, SecondsOrAnHttpDate) {
    // Sun, 06 Nov 1994 08:49:37 GMT
    constexpr qint64 now = 784111777;
    const struct {
        const char* value;
        int seconds;
    } cases[] = {
        {"120", 120},
        {" 5 ", 5},
        {"0", 0},
        {"-3", -1},
        {"", -1},
        {"later", -1},
        {"Sun, 06 Nov 1994 08:50:07 GMT", 30},
        {"Sunday, 06-Nov-94 08:50:37 GMT", 60},
        {"Sun Nov  6 08:49:47 1994", 10},
        // A moment already past asks for no wait.
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0},
        {"99999999999999999999", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RetryAfterSeconds(QByteArray(c.value), now), c.seconds) << c.value;
}

TEST_F(HttpFetcherTest, EmptyBodyIsZeroLengthAndZeroTerminated) {
    LoopbackServer server;
    server.Http().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("", "text/html");
    });
    server.Start();
    QByteArray body = "stale";
    ASSERT_TRUE(FetchResource(server.Url("/empty"), false, &body));
    EXPECT_EQ(body.size(), 0);
    EXPECT_EQ(body.constData()[0], '\0');
}

TEST_F(HttpFetcherTest, SendsExactlyTheBrowserHeadersInOrder) {
    RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    const QString pictureAddress = QStringLiteral("http://") + host + "/Pic/Photo.JPG";
    QByteArray body;
    ASSERT_TRUE(FetchResource(host + "/Page.shtml", false, &body));
    ASSERT_TRUE(FetchResource(pictureAddress, true, &body));
    EXPECT_EQ(body, "ok");

    const QList<QByteArray> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    const QByteArray common =
        "Accept-Language: zh-cn\r\n"
        "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)\r\n"
        "Connection: Keep-Alive\r\n\r\n";
    const QByteArray hostLine = "Host: " + host.toUtf8() + "\r\n";
    EXPECT_EQ(requests[0], "GET /page.shtml HTTP/1.1\r\n" + hostLine + "Accept: */*\r\n" + common);
    // The Referer is the address as given, letters unchanged; the request line is lower-cased.
    EXPECT_EQ(requests[1], "GET /pic/photo.jpg HTTP/1.1\r\n" + hostLine + "Accept: */*\r\n" +
                               "Referer: " + pictureAddress.toUtf8() + "\r\n" + common);
}

TEST_F(HttpFetcherTest, FollowsRedirectChainToFinalStatus) {
    LoopbackServer server;
    server.Http().Get("/a", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/b", 302);
    });
    server.Http().Get("/b", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/c", 301);
    });
    server.Http().Get("/c", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("final", "text/html");
    });
    server.Http().Get("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/missing", 302);
    });
    server.Http().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/loop", 302);
    });
    server.Start();

    QByteArray body;
    ASSERT_TRUE(FetchResource(server.Url("/a"), false, &body));
    EXPECT_EQ(body, "final");

    EXPECT_FALSE(FetchResource(server.Url("/gone"), false, &body));
    EXPECT_EQ(
        LogLinesContaining(server.Url("/gone") + " download error, bQuery=1  dwStatusCode=404")
            .size(),
        1);

    // An endless redirect is a client error, not a hang.
    EXPECT_FALSE(FetchResource(server.Url("/loop"), false, &body));
    EXPECT_EQ(LogLinesContaining("catch CInternetException").size(), 1);
}

TEST_F(HttpFetcherTest, BodyBoundIsOneByteBelowTheBuffer) {
    LoopbackServer server;
    server.Http().Get(R"(/size/(\d+))",
                      [](const httplib::Request& request, httplib::Response& response) {
                          std::string content(std::stoul(request.matches[1]), 'x');
                          content.front() = '<';
                          content.back() = '>';
                          response.set_content(content, "text/html");
                      });
    server.Start();

    QByteArray body;
    ASSERT_TRUE(FetchResource(server.Url("/size/2097151"), false, &body));
    ASSERT_EQ(body.size(), 2097151);
    EXPECT_EQ(body.front(), '<');
    EXPECT_EQ(body.back(), '>');
    EXPECT_EQ(body.constData()[body.size()], '\0');

    ClearLog();
    body = "stale";
    EXPECT_FALSE(FetchResource(server.Url("/size/2097152"), false, &body));
    EXPECT_TRUE(body.isEmpty());
    EXPECT_TRUE(LogEntries().isEmpty());
}

TEST_F(HttpFetcherTest, SilentServerFailsAfterReceiveLimitAndBufferStaysUsable) {
    RawHttpServer silent(QByteArray{});
    FetchLimits limits;
    limits.receiveStallMs = 1000;
    // Far beyond what the test waits: only the stall limit can end the attempt in time.
    limits.totalMs = 10 * 60 * 1000;
    QByteArray body;
    std::atomic<bool> done{false};
    bool fetched = true;
    std::thread fetch([&] {
        fetched = FetchResource(QStringLiteral("127.0.0.1:%1/page").arg(silent.Port()), false,
                                &body, limits);
        done = true;
    });
    const bool ended = WaitUntil([&] { return done.load(); }, 30000);
    silent.Close(); // ends an attempt that did not end, so the thread can be joined
    fetch.join();
    EXPECT_TRUE(ended) << "a silent server held the attempt past the stall limit";
    EXPECT_FALSE(fetched);
    EXPECT_EQ(LogLinesContaining("catch CInternetException").size(), 1);
    EXPECT_EQ(silent.Requests().size(), 1);

    LoopbackServer server;
    server.Http().Get("/next", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("next", "text/html");
    });
    server.Start();
    ASSERT_TRUE(FetchResource(server.Url("/next"), false, &body, limits));
    EXPECT_EQ(body, "next");
}

// Answers that never end: each transfer ends at its overall deadline however it trickles, and
// at the body bound whatever its status, so no answer holds a fetch thread for long.
TEST_F(HttpFetcherTest, EndlessAnswersEndAtTheDeadlineOrTheSizeBound) {
    struct Case {
        const char* path;
        int totalMs;
        bool statusLine; // the error status is logged
    };
    const Case cases[] = {
        {"/trickle/200", 1500, false},
        {"/trickle/404", 1500, false},
        {"/endless/404", 600000, true}, // only the size bound can end it
        {"/endless/200", 600000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EndlessAnswers server;
        ClearLog();
        FetchLimits limits;
        limits.totalMs = c.totalMs;
        std::atomic<bool> done{false};
        bool fetched = true;
        QByteArray body;
        std::thread fetch([&] {
            fetched = FetchResource(server.Url(c.path), false, &body, limits);
            done = true;
        });
        const bool ended = WaitUntil([&] { return done.load(); }, 30000);
        server.Release(); // lets a transfer that did not end finish, so the thread can be joined
        fetch.join();
        EXPECT_TRUE(ended) << "the transfer did not end";
        EXPECT_FALSE(fetched);
        EXPECT_TRUE(body.isEmpty());
        // What the server managed to push before the client stopped reading: the bound plus
        // what the socket buffers hold, far from gigabytes.
        EXPECT_LT(server.BytesSent(), 64LL * 1024 * 1024);
        EXPECT_EQ(LogLinesContaining(" download error, bQuery=1  dwStatusCode=404").size(),
                  c.statusLine ? 1 : 0);
    }
}

TEST_F(HttpFetcherTest, RefusedConnectionIsCaught) {
    QByteArray body;
    EXPECT_FALSE(FetchResource(QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedLoopbackPort()),
                               false, &body));
    EXPECT_TRUE(body.isEmpty());
    const auto entries = LogEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].message, "catch CInternetException");
    EXPECT_EQ(entries[0].level, LogError);
}

} // namespace
