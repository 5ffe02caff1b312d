#include "server/fetch/FetchQueues.h"
#include "common/Log.h"
#include "common/ThreadRegistry.h"
#include "server/fetch/DirectFetcher.h"
#include "server/fetch/FetchThreads.h"
#include "tests/server/fetch/EndlessAnswers.h"
#include "tests/server/fetch/FetchMachineryTest.h"
#include "tests/server/fetch/LoopbackServer.h"
#include "tests/support/TempHome.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace {

WebpageInfo Request(const QString& address, int type) {
    WebpageInfo request;
    request.address = address;
    request.task.type = type;
    return request;
}

QStringList DrainDirect(FetchQueues& queues) {
    QStringList order;
    WebpageInfo request;
    while (queues.PopDirect(&request)) {
        order.append(request.address);
        if (request.task.type == TaskPicture)
            queues.PictureDone(request.address);
    }
    return order;
}

using FetchQueuesTest = FetchMachineryTest;

TEST_F(FetchQueuesTest, PagesGoBeforePicturesAndPicturesKeepTheirOrder) {
    queues_.PushDirect(Request("pic1", TaskPicture), false);
    queues_.PushDirect(Request("pic2", TaskPicture), false);
    queues_.PushDirect(Request("pic3", TaskPicture), false);
    queues_.PushDirect(Request("page", TaskGuardRefresh), false);
    EXPECT_EQ(DrainDirect(queues_), QStringList({"page", "pic1", "pic2", "pic3"}));
    EXPECT_FALSE(queues_.direct.MayHaveWork());
}

// A host gets at most two pictures at a time; the pictures of other hosts queued behind its
// others are taken meanwhile, and its next one once one of its two is done.
TEST_F(FetchQueuesTest, OneHostDownloadsAtMostTwoPicturesWhileOthersGoAhead) {
    for (const char* address :
         {"http://slow.test:81/1.png", "http://SLOW.test:81/2.png", "http://slow.test:81/3.png",
          "http://slow.test:82/4.png", "http://other.test/5.png", "http://slow.test:81/6.png"})
        queues_.PushDirect(Request(address, TaskPicture), false);
    QStringList taken;
    WebpageInfo request;
    while (queues_.PopDirect(&request))
        taken.append(request.address);
    EXPECT_EQ(taken, QStringList({"http://slow.test:81/1.png", "http://SLOW.test:81/2.png",
                                  "http://slow.test:82/4.png", "http://other.test/5.png"}));
    EXPECT_FALSE(queues_.WaitForDirectWork(0));
    queues_.PictureDone("http://slow.test:81/1.png");
    EXPECT_TRUE(queues_.WaitForDirectWork(0));
    ASSERT_TRUE(queues_.PopDirect(&request));
    EXPECT_EQ(request.address, QStringLiteral("http://slow.test:81/3.png"));
    EXPECT_FALSE(queues_.PopDirect(&request));
    // A page is never held back by the pictures' hosts.
    queues_.PushDirect(Request("http://slow.test:81/page.html", TaskBatchPage), false);
    ASSERT_TRUE(queues_.PopDirect(&request));
    EXPECT_EQ(request.address, QStringLiteral("http://slow.test:81/page.html"));
}

TEST_F(FetchQueuesTest, AtFrontPushesPutTheLatestFirst) {
    queues_.PushDirect(Request("back", TaskBatchPage), false);
    queues_.PushDirect(Request("front1", TaskBatchPage), true);
    queues_.PushDirect(Request("front2", TaskBatchPage), true);
    EXPECT_EQ(DrainDirect(queues_), QStringList({"front2", "front1", "back"}));
}

TEST_F(FetchQueuesTest, PromotePicturesMovesMatchesAheadInOrder) {
    for (const char* address : {"p1", "p2", "p3", "p4", "p5"})
        queues_.QueuePicture(address, PageTask());
    queues_.PromotePictures({"p4", "p2", "absent"});
    EXPECT_EQ(DrainDirect(queues_), QStringList({"p2", "p4", "p1", "p3", "p5"}));
    // On an empty queue it is a no-op.
    queues_.PromotePictures({"p1"});
    EXPECT_EQ(queues_.direct.Size(), 0);
}

TEST_F(FetchQueuesTest, APictureIsQueuedOnceWhileItWaits) {
    PageTask one, other;
    one.databaseFile = QStringLiteral("one.db");
    other.databaseFile = QStringLiteral("other.db");
    // Stored pages queue their pictures, then the opened thread queues every one not yet
    // fetched again; another thread's picture at the same address is its own download.
    for (const char* address : {"p1", "p2"})
        queues_.QueuePicture(address, one);
    for (const char* address : {"p1", "p2", "p3"})
        queues_.QueuePicture(address, one);
    queues_.QueuePicture("p1", other);
    EXPECT_EQ(DrainDirect(queues_), QStringList({"p1", "p2", "p3", "p1"}));
    // Once taken it can be queued again: a picture that failed is asked for anew when its
    // thread is next opened.
    queues_.QueuePicture("p1", one);
    EXPECT_EQ(queues_.direct.Size(), 1);
}

TEST_F(FetchQueuesTest, QueuePictureUsesTheRegisteredStoreAndPictureType) {
    int stored = 0;
    queues_.SetPictureStore([&](WebpageInfo&) { ++stored; });
    PageTask task;
    task.type = TaskUserPage;
    task.followNumber = 7;
    queues_.QueuePicture("pic", task);
    WebpageInfo request;
    ASSERT_TRUE(queues_.PopDirect(&request));
    EXPECT_EQ(request.task.type, TaskPicture);
    EXPECT_EQ(request.task.followNumber, 7);
    EXPECT_FALSE(request.OnDocument);
    ASSERT_TRUE(request.OnDownloaded);
    request.OnDownloaded(request);
    EXPECT_EQ(stored, 1);
    queues_.SetPictureStore(nullptr);
}

TEST_F(FetchQueuesTest, BrowserQueueTakesFirstOrFirstLogin) {
    queues_.QueueBrowse("user", PageTask(), nullptr, false);
    PageTask login;
    login.type = TaskLogin;
    queues_.QueueBrowse("login1", login, nullptr, false);
    queues_.QueueBrowse("login2", login, nullptr, false);

    WebpageInfo request;
    ASSERT_TRUE(queues_.PopBrowserLogin(&request));
    EXPECT_EQ(request.address, "login1");
    ASSERT_TRUE(queues_.PopBrowser(&request));
    EXPECT_EQ(request.address, "user");
    ASSERT_TRUE(queues_.PopBrowserLogin(&request));
    EXPECT_EQ(request.address, "login2");
    EXPECT_FALSE(queues_.PopBrowserLogin(&request));
    EXPECT_FALSE(queues_.PopBrowser(&request));
    EXPECT_FALSE(queues_.navigation.MayHaveWork());

    queues_.QueueBrowse("user2", PageTask(), nullptr, false);
    EXPECT_FALSE(queues_.PopBrowserLogin(&request)) << "a non-login request is left in place";
    EXPECT_EQ(queues_.navigation.Size(), 1);
}

TEST_F(FetchQueuesTest, PushesAndPopsWriteTheirLogLines) {
    queues_.QueueDownload("http://h/a", PageTask(), nullptr, false);
    queues_.QueueBrowse("http://h/b", PageTask(), nullptr, false);
    WebpageInfo request;
    ASSERT_TRUE(queues_.PopDirect(&request));
    ASSERT_TRUE(queues_.PopBrowser(&request));
    QStringList messages;
    for (const LogEntry& entry : LogEntries())
        messages.append(entry.message);
    EXPECT_EQ(messages,
              QStringList({"PushWebpageInfoDirect   http://h/a", "PushWebpageInfoEx   http://h/b",
                           "PopWebpageInfoDirect   http://h/a", "PopWebpageInfoEx   http://h/b"}));
}

// A stop must reach a consumer whether it is already waiting or only about to wait: a wait
// that began after the stop would otherwise sleep its whole period.
TEST_F(FetchQueuesTest, AStoppedQueueEndsEveryWaitNowAndLater) {
    constexpr int kLongWaitMs = 600000;
    RequestQueue queue;
    // True when the wait ended by itself; otherwise it is released with a request, so a
    // failing test does not sit out the long wait.
    const auto endsByItself = [&queue](std::future<bool>& wait) {
        if (wait.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            return true;
        queue.Push(WebpageInfo(), false);
        return false;
    };
    auto waiting = std::async(std::launch::async, [&] { return queue.WaitForWork(kLongWaitMs); });
    queue.Stop();
    EXPECT_TRUE(endsByItself(waiting));
    EXPECT_FALSE(waiting.get()) << "nothing was queued";

    auto later = std::async(std::launch::async, [&] {
        return queue.WaitForMatch([](const WebpageInfo&) { return true; }, kLongWaitMs);
    });
    EXPECT_TRUE(endsByItself(later));
    later.get();
}

TEST_F(FetchQueuesTest, QueueDownloadHandsTheDownloadToTheLoadedQueue) {
    int documents = 0;
    queues_.QueueDownload(
        "http://h/page", PageTask(), [&](WebpageInfo&, bool&, bool) { ++documents; }, false);
    WebpageInfo request;
    ASSERT_TRUE(queues_.PopDirect(&request));
    ASSERT_TRUE(request.OnDownloaded);
    request.body = "<body>x</body>";
    request.bodyLength = int32_t(request.body.size());
    request.OnDownloaded(request);
    WebpageInfo loaded;
    ASSERT_TRUE(queues_.PopLoaded(&loaded));
    EXPECT_EQ(loaded.address, "http://h/page");
    EXPECT_EQ(loaded.body, "<body>x</body>");
    bool busy = false;
    loaded.OnDocument(loaded, busy, false);
    EXPECT_EQ(documents, 1);
    EXPECT_FALSE(queues_.PopLoaded(&loaded));
}

// The hosts of other engines' pages: one request at a time each, a rest after it, a longer one
// when a host asked for it; other hosts are never held back.
TEST_F(FetchQueuesTest, APacedHostServesOneRequestAtATimeAndRests) {
    queues_.pacer.Set({0, 5});
    auto paced = [](const char* address) {
        WebpageInfo request = Request(address, TaskBatchPage);
        request.paced = true;
        return request;
    };
    queues_.PushDirect(paced("http://a.test/1"), false);
    queues_.PushDirect(paced("http://a.test/2"), false);
    queues_.PushDirect(Request("http://b.test/1", TaskBatchPage), false);
    queues_.PushDirect(Request("http://a.test/pic.png", TaskPicture), false);
    queues_.PushDirect(Request("http://b.test/pic.png", TaskPicture), false);

    WebpageInfo request;
    ASSERT_TRUE(queues_.PopDirect(&request));
    EXPECT_EQ(request.address, "http://a.test/1");
    EXPECT_EQ(request.heldHost, "a.test");
    // While a.test is held, only the other host's requests are taken.
    ASSERT_TRUE(queues_.PopDirect(&request));
    EXPECT_EQ(request.address, "http://b.test/1");
    EXPECT_TRUE(request.heldHost.isEmpty());
    ASSERT_TRUE(queues_.PopDirect(&request));
    EXPECT_EQ(request.address, "http://b.test/pic.png");
    queues_.PictureDone(request.address);
    EXPECT_FALSE(queues_.PopDirect(&request));
    EXPECT_FALSE(queues_.WaitForDirectPage(0));
    EXPECT_FALSE(queues_.WaitForDirectWork(0));

    queues_.HostDone("a.test");
    EXPECT_TRUE(queues_.WaitForDirectPage(0));
    ASSERT_TRUE(queues_.PopDirect(&request));
    EXPECT_EQ(request.address, "http://a.test/2");
    EXPECT_FALSE(queues_.PopDirect(&request)) << "the host's picture waits for its turn too";

    // The host asked for no wait at all: it still gets a second, then the same request again.
    queues_.DeferDirect(request, 0);
    queues_.HostDone("a.test");
    EXPECT_FALSE(queues_.PopDirect(&request));
    const int rest = queues_.pacer.MsUntilReady(60000);
    EXPECT_GT(rest, 500);
    EXPECT_LE(rest, 1000);
    // A wait past the cap is cut to it.
    queues_.DeferDirect(paced("http://a.test/3"), 100000);
    const int capped = queues_.pacer.MsUntilReady(600000);
    EXPECT_GT(capped, 4000);
    EXPECT_LE(capped, 5000);
    // A waiting thread wakes no later than the host's rest ends, not after its whole idle time.
    EXPECT_LE(queues_.pacer.MsUntilReady(100), 100);
    EXPECT_EQ(queues_.direct.Size(), 3);

    // A host is the same host over https, and each https host is a host of its own.
    queues_.Clear();
    queues_.PushDirect(paced("https://e.test/1"), false);
    queues_.PushDirect(paced("http://e.test/2"), false);
    queues_.PushDirect(paced("https://f.test/1"), false);
    QStringList started;
    while (queues_.PopDirect(&request))
        started << request.address;
    EXPECT_EQ(started, QStringList({"https://e.test/1", "https://f.test/1"}));

    // With a pause, a released host rests before its next request.
    HostPacer pacer;
    pacer.Set({60000, 5});
    pacer.Mark("c.test");
    bool taken = false;
    ASSERT_TRUE(pacer.TryTake("c.test", &taken));
    EXPECT_TRUE(taken);
    pacer.Release("c.test");
    EXPECT_FALSE(pacer.Ready("c.test"));
    EXPECT_FALSE(pacer.TryTake("c.test", &taken));
    EXPECT_GT(pacer.MsUntilReady(120000), 59000);
    EXPECT_TRUE(pacer.TryTake("d.test", &taken));
    EXPECT_FALSE(taken);
}

class DirectFetchTest : public FetchQueuesTest {
protected:
    void SetUp() override {
        FetchQueuesTest::SetUp();
        server_.Http().Get("/ok", [this](const httplib::Request&, httplib::Response& response) {
            ++hits_;
            response.set_content("body", "text/html");
        });
        server_.Http().Get("/empty", [this](const httplib::Request&, httplib::Response& response) {
            ++hits_;
            response.set_content("", "text/html");
        });
        server_.Http().Get("/missing",
                           [this](const httplib::Request&, httplib::Response& response) {
                               ++hits_;
                               response.status = 404;
                           });
        server_.Http().Get(R"(/status/(\d+))",
                           [this](const httplib::Request& request, httplib::Response& response) {
                               ++hits_;
                               response.status = std::stoi(request.matches[1]);
                               response.set_header("Retry-After", "7");
                               response.set_content("why", "text/html");
                           });
        server_.Start();
    }

    LoopbackServer server_;
    std::atomic<int> hits_{0};
};

TEST_F(DirectFetchTest, OutcomesOfOneRequest) {
    struct Case {
        const char* path;
        int type;
        int attempts;
        int handlerCalls;
        int handlerLength;
        bool errorLine;
    };
    const Case cases[] = {
        {"/ok", TaskGuardRefresh, 1, 1, 4, false},
        {"/ok", TaskPicture, 1, 1, 4, false},
        {"/empty", TaskGuardRefresh, 1, 0, 0, false}, // a zero-byte page is dropped
        {"/missing", TaskGuardRefresh, 2, 0, 0, true},
        {"/missing", TaskPicture, 2, 1, 0, true}, // the failed picture is still recorded
    };
    for (const Case& c : cases) {
        hits_ = 0;
        ClearLog();
        int calls = 0;
        int length = -1;
        WebpageInfo request = Request(server_.Url(c.path), c.type);
        request.OnDownloaded = [&](WebpageInfo& done) {
            ++calls;
            length = done.bodyLength;
            EXPECT_EQ(done.body.size(), done.bodyLength);
        };
        ProcessDirectRequest(queues_, threads_, request);
        SCOPED_TRACE(std::string(c.path) + " type " + std::to_string(c.type));
        EXPECT_EQ(hits_.load(), c.attempts);
        EXPECT_EQ(calls, c.handlerCalls);
        if (c.handlerCalls) {
            EXPECT_EQ(length, c.handlerLength);
        }
        const auto errorLines =
            LogLinesContaining("Get url resource error: " + server_.Url(c.path));
        EXPECT_EQ(errorLines.size(), c.errorLine ? 1 : 0);
    }
}

// A paced request gets one transfer per turn; its host's error answers reach the handler with
// what they said, except a server error, which is tried once more first.
TEST_F(DirectFetchTest, APacedRequestHandsOnErrorAnswersAndQueuesItsRetries) {
    queues_.pacer.Set({0, 5});
    const struct {
        const char* path;
        int hits;   // transfers in all
        int status; // what the handler saw; 0 when it was not called
        bool lost;  // OnLost called
    } cases[] = {
        {"/ok", 1, 200, false},         {"/status/429", 1, 429, false},
        {"/status/403", 1, 403, false}, {"/status/500", 2, 500, false},
        {"/status/503", 1, 503, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        hits_ = 0;
        WebpageInfo request = Request(server_.Url(c.path), TaskBatchPage);
        request.paced = true;
        int status = 0;
        QByteArray body;
        int retryAfter = -1;
        bool lost = false;
        request.OnDownloaded = [&](WebpageInfo& done) {
            status = done.status;
            body = done.body;
            retryAfter = done.retryAfterSeconds;
        };
        request.OnLost = [&](const WebpageInfo&) { lost = true; };
        queues_.PushDirect(request, false);
        // Each transfer is taken from the queue, as a fetch thread takes it.
        WebpageInfo taken;
        while (queues_.PopDirect(&taken)) {
            EXPECT_FALSE(taken.heldHost.isEmpty());
            ProcessDirectRequest(queues_, threads_, taken);
        }
        EXPECT_EQ(hits_.load(), c.hits);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(lost, c.lost);
        if (c.status != 200) {
            EXPECT_EQ(body, "why");
            EXPECT_EQ(retryAfter, 7);
        }
        EXPECT_TRUE(queues_.pacer.Ready(server_.Host().toLower())) << "the host was not given back";
    }
}

TEST_F(DirectFetchTest, StopFlagDropsAFailedRequestWithoutRetry) {
    threads_.StopAll(10);
    int calls = 0;
    WebpageInfo request = Request(server_.Url("/missing"), TaskPicture);
    request.OnDownloaded = [&](WebpageInfo&) { ++calls; };
    ProcessDirectRequest(queues_, threads_, request);
    EXPECT_EQ(hits_.load(), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(LogLinesContaining("Get url resource error").isEmpty());
}

TEST_F(DirectFetchTest, IdleThreadWakesAtOnceAndEndsSoonAfterStop) {
    StartDirectFetchThread(threads_, queues_, kNeverIdleMs);
    ASSERT_TRUE(WaitUntil([this] { return threads_.Running() == 1; }));
    ASSERT_TRUE(WaitUntil([this] { return queues_.direct.Waiting() == 1; }, 15000))
        << "the thread never went to sleep on the empty queue";

    // Only the push can end its wait within the test's time.
    std::atomic<bool> downloaded{false};
    WebpageInfo request = Request(server_.Url("/ok"), TaskGuardRefresh);
    request.OnDownloaded = [&](WebpageInfo&) { downloaded = true; };
    queues_.PushDirect(request, false);
    ASSERT_TRUE(WaitUntil([&] { return downloaded.load(); }, 20000));

    // Asleep again, the thread sees the stop long before its idle period ends.
    ASSERT_TRUE(WaitUntil([this] { return queues_.direct.Waiting() == 1; }, 15000));
    EXPECT_TRUE(threads_.StopAll(20000));
    EXPECT_EQ(threads_.Running(), 0);
}

// Pictures that trickle for ever never take the last direct fetch thread: a page queued after
// them is downloaded while they are still arriving.
TEST_F(FetchQueuesTest, APageFindsAThreadWhilePicturesTrickle) {
    EndlessAnswers pictures;
    LoopbackServer pages;
    pages.Http().Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("page", "text/html");
    });
    pages.Start();
    constexpr int kThreads = 3;
    for (int i = 0; i < kThreads; ++i)
        StartDirectFetchThread(threads_, queues_);
    ASSERT_TRUE(WaitUntil([this] { return threads_.Running() == kThreads; }));

    queues_.SetPictureStore([](WebpageInfo&) {});
    PageTask picture;
    for (int i = 0; i < 8; ++i)
        queues_.QueuePicture(pictures.Url(QStringLiteral("/trickle/200/%1.jpg").arg(i)), picture);
    ASSERT_TRUE(WaitUntil([&] { return pictures.Started() == kThreads - 1; }));

    std::atomic<bool> downloaded{false};
    WebpageInfo request;
    request.address = pages.Url("/page");
    request.task.type = TaskGuardRefresh;
    request.OnDownloaded = [&](WebpageInfo& done) { downloaded = done.body == "page"; };
    QElapsedTimer waited;
    waited.start();
    queues_.PushDirect(request, false);
    EXPECT_TRUE(WaitUntil([&] { return downloaded.load(); }, 10000));
    std::cout << "the page waited " << waited.elapsed() << " ms behind trickling pictures\n";
    EXPECT_EQ(pictures.Started(), kThreads - 1) << "pictures took the page's thread";
    EXPECT_EQ(queues_.direct.Size(), 8 - (kThreads - 1));

    pictures.Release();
    threads_.StopAll(5000);
    queues_.SetPictureStore({});
}

TEST_F(FetchQueuesTest, ThreadsStartLoadersThenNavigatorThenFetchers) {
    std::atomic<int> loadersAtNavigatorStart{-1};
    StartFetchThreads(
        threads_, queues_, [&] { loadersAtNavigatorStart = threads_.Running(); }, 50);
    ASSERT_TRUE(WaitUntil(
        [this] { return threads_.Running() == kPageLoaderThreads + kDirectFetchThreads; }));
    EXPECT_EQ(loadersAtNavigatorStart.load(), kPageLoaderThreads);

    // A thread counts itself before it writes its begin line.
    QStringList begins;
    ASSERT_TRUE(WaitUntil([&] {
        begins.clear();
        for (const LogEntry& entry : LogEntries())
            if (entry.message.contains("begin!"))
                begins.append(entry.message.section(' ', 0, 0));
        return begins.size() == kPageLoaderThreads + kDirectFetchThreads;
    }));
    for (int i = 0; i < begins.size(); ++i)
        EXPECT_EQ(begins[i],
                  i < kPageLoaderThreads ? "BeginGetWebpageBase" : "BeginGetWebpageDirect")
            << i;
    EXPECT_TRUE(threads_.StopAll(5000));
}

} // namespace
