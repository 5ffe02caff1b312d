/*
 * Drives a NavigatingLoader against local HTTP servers and checks what its document handlers see.
 * The cases cover scripts that run, a report for the top frame only, a page that never finishes
 * coming back as timed out, an idle browser helper process exiting, and live-page actions such as
 * setting fields, clicking, logging in and replying. Each test starts a server, builds a LoaderRun
 * that owns the loader on a worker thread, queues a browse request through FetchQueues, and pumps
 * the GUI event loop until the handler's atomics show a result. A handler sets busy to true to be
 * called again on the page's next document, and to false to let the page go. Strings the handlers
 * fill are written under the fixture mutex, which the test takes before reading them.
 */
#include "server/fetch/web/NavigatingLoader.h"
#include "common/ProcessTree.h"
#include "common/ThreadRegistry.h"
#include "server/fetch/FetchQueues.h"
#include "server/fetch/forms/LoginForm.h"
#include "server/fetch/forms/ReplyForm.h"
#include "server/fetch/forms/VerificationPictureStore.h"
#include "server/parse/CParseHtml.h"
#include "tests/server/fetch/LoopbackServer.h"
#include "tests/server/fetch/RawHttpServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestRun.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Runs a navigating loader on a thread of its own while the test thread serves the GUI.
class LoaderRun {
public:
    // The lambda captures options by value, so the loader is built from a copy that outlives the
    // constructor's argument. The loader itself lives on the worker thread's stack, and loader_
    // publishes its address for the destructor.
    LoaderRun(FetchQueues& queues, const ThreadRegistry& threads, NavigatingLoaderOptions options) {
        thread_ = std::thread([this, &queues, &threads, options] {
            NavigatingLoader loader(queues, threads, options);
            // loader_ is stored before started_, so once the constructor's wait sees started_,
            // loader_ is non-null until Run returns.
            loader_ = &loader;
            started_ = true;
            loader.Run();
            // Clearing loader_ after Run returns is the signal that the destructor's wait watches.
            loader_ = nullptr;
        });
        // This pumps the GUI event loop rather than blocking, so work the loader posts to the GUI
        // thread can proceed while waiting. It gives up after 20 s.
        PumpUntil([this] { return started_.load(); }, 20000);
    }
    ~LoaderRun() {
        // If Run has already returned, loader_ is null and End is skipped.
        if (NavigatingLoader* loader = loader_.load())
            loader->End();
        // The loader's destructor posts the page's deletion to the GUI thread.
        PumpUntil([this] { return thread_joinable_done(); }, 60000);
        // The join comes only after PumpUntil has seen Run return. Until then the test thread
        // keeps serving GUI events, which a bare join would block.
        thread_.join();
        // The page and its profile go on the GUI thread, after the loader; let them finish
        // writing the profile before the home is removed.
        PumpFor(300);
    }

private:
    // True once the worker has cleared loader_ after Run returned.
    bool thread_joinable_done() const { return loader_.load() == nullptr; }

    std::atomic<NavigatingLoader*> loader_{nullptr};
    std::atomic<bool> started_{false};
    std::thread thread_;
};

// Builds a 60×30 PNG of one flat colour, served as the verification picture in the login test,
// whose decoded pixels are checked afterwards.
QByteArray CodePicturePng() {
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 10));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // QImage::save writes the PNG through the QBuffer into png.
    image.save(&buffer, "PNG");
    return png;
}

class NavigatingLoaderTest : public ::testing::Test {
protected:
    // Defaults are a 100 ms tick and a 1 s page time limit, which the timeout test relies on.
    // Options are copied when LoaderRun is built, so tests that need more time raise
    // timeLimitSeconds before that.
    void SetUp() override {
        options_.tickMs = 100;
        options_.timeLimitSeconds = 1;
        // The loader gets a pointer to loginCancel_, so the test can set and read the flag while
        // the loader runs.
        options_.loginCancelFlag = &loginCancel_;
    }
    // Removes the browser profile directory kept under the temporary home.
    void TearDown() override { QDir(home_.File("WebProfile")).removeRecursively(); }

    TempHome home_;
    FetchQueues queues_;
    ThreadRegistry threads_;
    NavigatingLoaderOptions options_;
    std::atomic<int> loginCancel_{0};
    // The login test's handler passes this store to ReadLoginAnswer, and the test reads the
    // decoded picture from it.
    VerificationPictureStore picture_;
    std::mutex mutex_;
};

TEST_F(NavigatingLoaderTest, RunsScriptsAndReportsTheTopFrameOnce) {
    LoopbackServer server;
    server.Http().Get("/script", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            "<html><body><div id=\"out\">before</div><iframe src=\"/frame\"></iframe>"
            "<script>document.getElementById('out').textContent='ran';</script></body></html>",
            "text/html");
    });
    server.Http().Get("/frame", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body>inner frame</body></html>", "text/html");
    });
    server.Start();

    std::atomic<int> calls{0};
    QString text;
    QString documentUrl;
    // The limit is raised to 60 s so a slow browser start is not reported as a timeout.
    options_.timeLimitSeconds = 60;
    LoaderRun run(queues_, threads_, options_);
    PageTask task;
    task.type = TaskUserPage;
    queues_.QueueBrowse(
        server.Url("/script"), task,
        [&](WebpageInfo& request, bool& busy, bool timedOut) {
            EXPECT_FALSE(timedOut);
            std::lock_guard lock(mutex_);
            ++calls;
            CParseHtml page(request.Document, request.address);
            text = CParseHtml::GetInnerText(page.GetElementById("out"));
            documentUrl = page.GetDocumentUrl();
            EXPECT_TRUE(request.Live);
            busy = false;
        },
        false);
    // The handler counts under the mutex, but calls is atomic so the pump predicate can read it
    // without the lock.
    ASSERT_TRUE(PumpUntil([&] { return calls.load() > 0; }, 15000));
    // Time for the inner frame's load to arrive if it were (wrongly) reported.
    PumpFor(800);
    // Exactly one call: the iframe's load did not produce a report of its own.
    EXPECT_EQ(calls.load(), 1);
    std::lock_guard lock(mutex_);
    EXPECT_EQ(text, "ran");
    EXPECT_EQ(documentUrl, server.Url("/script"));
}

TEST_F(NavigatingLoaderTest, SetsAFieldAndClicksAButtonWhoseScriptNavigates) {
    LoopbackServer server;
    std::string landedWith;
    server.Http().Get("/form", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            "<html><body><input id=\"field\" type=\"text\">"
            "<input id=\"go\" type=\"button\" value=\"go\" onclick=\"location.href='/landed?v='"
            "+encodeURIComponent(document.getElementById('field').value)\"></body></html>",
            "text/html");
    });
    server.Http().Get("/landed", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        landedWith = request.get_param_value("v");
        response.set_content("<html><body><p id=\"done\">landed</p></body></html>", "text/html");
    });
    server.Start();

    std::atomic<int> calls{0};
    std::atomic<bool> acted{false};
    std::atomic<bool> landed{false};
    QString secondUrl;
    LoaderRun run(queues_, threads_, options_);
    queues_.QueueBrowse(
        server.Url("/form"), PageTask(),
        [&](WebpageInfo& request, bool& busy, bool timedOut) {
            EXPECT_FALSE(timedOut);
            // On the first call the handler acts on the live page. Setting busy to true keeps the
            // request open, so the document after the click's navigation brings a second call.
            if (++calls == 1) {
                // && short-circuits, so the click happens only if setting the field succeeded, and
                // acted is false if either step fails.
                acted = request.Live->SetValue(SelectorForId("field"), "hello 你好") &&
                        request.Live->Click(SelectorForId("go"));
                busy = true;
                return;
            }
            {
                std::lock_guard lock(mutex_);
                secondUrl = CParseHtml(request.Document, request.address).GetDocumentUrl();
            }
            landed = true;
            busy = false;
        },
        false);
    ASSERT_TRUE(PumpUntil([&] { return landed.load(); }, 15000));
    EXPECT_TRUE(acted.load());
    std::lock_guard lock(mutex_);
    // The non-ASCII value survives the page's encodeURIComponent and the server's query decoding
    // unchanged.
    EXPECT_EQ(landedWith, "hello 你好");
    // startsWith is used because the landed URL carries the ?v= query after the path.
    EXPECT_TRUE(secondUrl.startsWith(server.Url("/landed"))) << secondUrl.toStdString();
}

TEST_F(NavigatingLoaderTest, APageThatNeverCompletesIsReportedAsTimedOut) {
    // This server is expected never to finish a response, so only the 1 s time limit from SetUp
    // ends the load.
    RawHttpServer silent(QByteArray{});
    std::atomic<int> timedOutCalls{0};
    std::atomic<int> otherCalls{0};
    LoaderRun run(queues_, threads_, options_);
    QElapsedTimer timer;
    timer.start();
    queues_.QueueBrowse(
        QStringLiteral("http://127.0.0.1:%1/never").arg(silent.Port()), PageTask(),
        [&](WebpageInfo&, bool&, bool timedOut) { ++(timedOut ? timedOutCalls : otherCalls); },
        false);
    ASSERT_TRUE(PumpUntil([&] { return timedOutCalls.load() > 0; }, 15000));
    // At least 1000 ms must pass, matching timeLimitSeconds of 1.
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_EQ(otherCalls.load(), 0);
    // Exactly one timed-out call: the timeout is reported once, with no normal call before or
    // after it.
    EXPECT_EQ(timedOutCalls.load(), 1);
}

// The browser helpers this test program runs: its children that are the helper program.
QList<qint64> BrowserHelpers() {
    // Reads each child's /proc/PID/exe link, which exists on Linux, and keeps the children whose
    // executable path ends with the helper's file name.
    QList<qint64> helpers;
    for (qint64 pid : ChildProcesses(QCoreApplication::applicationPid()))
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid))
                .symLinkTarget()
                .endsWith(QStringLiteral("/QuillmereBrowser")))
            helpers.append(pid);
    return helpers;
}

// The helper ends when its idle time is up, not at the loader's next look at the clock: with
// looks 30 s apart it is gone long before the next one.
TEST_F(NavigatingLoaderTest, AnUnusedHelperEndsAtItsIdleTime) {
    LoopbackServer server;
    server.Http().Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body>page</body></html>", "text/html");
    });
    server.Start();
    // With a 30 s tick the loader does not look at the clock again during the test, while the
    // helper's idle limit is 300 ms.
    options_.tickMs = 30000;
    options_.timeLimitSeconds = 60;
    options_.browserIdleMs = 300;
    LoaderRun run(queues_, threads_, options_);
    std::atomic<int> calls{0};
    queues_.QueueBrowse(
        server.Url("/page"), PageTask(),
        [&](WebpageInfo&, bool& busy, bool) {
            busy = false;
            ++calls;
        },
        false);
    ASSERT_TRUE(PumpUntil([&] { return calls.load() > 0; }, 15000));
    const QList<qint64> helpers = BrowserHelpers();
    // One page was loaded, so exactly one helper process is expected.
    ASSERT_EQ(helpers.size(), 1);
    // The helper must be gone within 15 s, well before the loader's next 30 s tick.
    EXPECT_TRUE(PumpUntil([&] { return !ProcessExists(helpers[0]); }, 15000));
}

// The login flow as the server drives it: the first request submits the form and waits;
// the reader's next request, with a new code, works on the same page without a navigation.
TEST_F(NavigatingLoaderTest, LoginWithWrongThenRightCode) {
    LoopbackServer server;
    std::atomic<int> loginPageHits{0};
    const QByteArray png = CodePicturePng();
    // The markup checks rmflag, yet the expected submissions say "forget", so the login submission
    // leaves rmflag unset.
    const std::string form =
        "<form id=\"loginForm\" action=\"/dologin\" method=\"get\">"
        "<input id=\"userName\" name=\"userName\" type=\"text\">"
        "<input id=\"password\" name=\"password\" type=\"password\">"
        "<input id=\"rmflag\" name=\"rmflag\" type=\"checkbox\" checked>"
        "<input id=\"vc\" name=\"vc\" type=\"text\"><img id=\"imgCode\" src=\"/code.png\">"
        "<a href=\"#\">换一张</a>"
        "<input type=\"button\" value=\"登录\" onclick=\"this.form.submit()\"></form>";
    server.Http().Get("/login", [&](const httplib::Request&, httplib::Response& response) {
        ++loginPageHits;
        response.set_content("<html><body>" + form + "</body></html>", "text/html; charset=utf-8");
    });
    server.Http().Get("/code.png", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(png.toStdString(), "image/png");
    });
    std::vector<std::string> submissions;
    server.Http().Get("/dologin", [&](const httplib::Request& request,
                                      httplib::Response& response) {
        const std::string code = request.get_param_value("vc");
        {
            std::lock_guard lock(mutex_);
            submissions.push_back(request.get_param_value("userName") + "/" +
                                  request.get_param_value("password") + "/" + code + "/" +
                                  (request.has_param("rmflag") ? "remember" : "forget"));
        }
        // Only the code 7K3P logs in. Any other code returns the error message followed by the
        // form again, on the same page.
        if (code == "7K3P")
            response.set_content(
                "<html><body><div id=\"top_nav_set\">欢迎</div><div id=\"errMsg\">登录成功</div>"
                "</body></html>",
                "text/html; charset=utf-8");
        else
            response.set_content("<html><body><div id=\"errMsg\">验证码错误</div>" + form +
                                     "</body></html>",
                                 "text/html; charset=utf-8");
    });
    server.Start();

    std::mutex answersMutex;
    QStringList answers;
    std::atomic<bool> loggedIn{false};
    // Works in stages. A timeout releases the page, and a logged-in page ends the flow. A first
    // document finds and submits the form, then waits for the next one. Later documents go to
    // ReadLoginAnswer.
    DocumentHandler handler = [&](WebpageInfo& request, bool& busy, bool timedOut) {
        if (timedOut) {
            busy = false;
            return;
        }
        if (IsLoggedIn(request.Document)) {
            loggedIn = true;
            busy = false;
            return;
        }
        // AwaitNext stays on the request between calls, so it tells the first document apart from
        // the reply to a submission.
        if (!request.AwaitNext) {
            LoginFormElements elements;
            if (!FindLoginForm(request.Document, &elements) || !SubmitLogin(request, elements)) {
                busy = false;
                return;
            }
            request.AwaitNext = true;
            busy = true;
            return;
        }
        QString message;
        // ReadLoginAnswer sets message and busy, and the picture checks below read the store it
        // was given.
        ReadLoginAnswer(request, request.Document, picture_, &message, &busy);
        std::lock_guard lock(answersMutex);
        answers.append(message);
    };
    options_.timeLimitSeconds = 30;
    LoaderRun run(queues_, threads_, options_);
    PageTask wrong;
    wrong.type = TaskLogin;
    wrong.SetLogin("reader", "secret", "XXXX");
    queues_.QueueBrowse(server.Url("/login"), wrong, handler, false);
    // The wait is for a non-empty message, because an empty one can be appended before the
    // server's answer is read.
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::lock_guard lock(answersMutex);
            return !answers.isEmpty() && !answers.last().isEmpty();
        },
        15000));
    {
        std::lock_guard lock(answersMutex);
        EXPECT_EQ(answers.last(), "验证码错误");
    }
    const VerificationPicture picture = picture_.Get();
    EXPECT_EQ(picture.width, 60);
    EXPECT_EQ(picture.height, 30);
    // 60 × 30 pixels × 4 bytes each gives 7200 bytes.
    ASSERT_EQ(picture.length, 60 * 30 * 4);
    // Blue, green, red, alpha of the drawn picture's first pixel.
    EXPECT_EQ(quint8(picture.bits[0]), 10);
    EXPECT_EQ(quint8(picture.bits[1]), 40);
    EXPECT_EQ(quint8(picture.bits[2]), 200);
    EXPECT_EQ(quint8(picture.bits[3]), 255);

    PageTask right;
    right.type = TaskLogin;
    right.SetLogin("reader", "secret", "7K3P");
    // A second request for the same URL. The hit count below shows it reused the page waiting from
    // the first request instead of loading it again.
    queues_.QueueBrowse(server.Url("/login"), right, handler, false);
    ASSERT_TRUE(PumpUntil([&] { return loggedIn.load(); }, 15000));
    EXPECT_EQ(loginPageHits.load(), 1) << "the second login works on the loaded page";
    std::lock_guard lock(mutex_);
    // Both submissions reached /dologin with the same user and password and the two codes in
    // order.
    EXPECT_EQ(submissions,
              std::vector<std::string>({"reader/secret/XXXX/forget", "reader/secret/7K3P/forget"}));
}

TEST_F(NavigatingLoaderTest, LoginCancelEndsTheWaitForTheNextRequest) {
    LoopbackServer server;
    server.Http().Get("/login", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body><p>form</p></body></html>", "text/html");
    });
    server.Start();
    options_.timeLimitSeconds = 30;
    std::atomic<int> calls{0};
    LoaderRun run(queues_, threads_, options_);
    PageTask login;
    login.type = TaskLogin;
    // Setting the flag here lets the test check, after the first call, that taking a login request
    // resets it to zero.
    loginCancel_ = 1; // left over from an earlier dialog: taking the request clears it
    queues_.QueueBrowse(
        server.Url("/login"), login,
        [&](WebpageInfo& request, bool& busy, bool) {
            ++calls;
            request.AwaitNext = true;
            // The handler never releases the page, so the loader stays waiting for a next request
            // on this login.
            busy = true;
        },
        false);
    ASSERT_TRUE(PumpUntil([&] { return calls.load() == 1; }, 15000));
    EXPECT_EQ(loginCancel_.load(), 0);
    // Gives the loader time to settle into waiting before the cancel is set.
    PumpFor(300);
    // Still waiting for the reader; a cancel frees the loader for the next request.
    std::atomic<int> nextCalls{0};
    loginCancel_ = 1;
    queues_.QueueBrowse(
        server.Url("/login"), PageTask(),
        [&](WebpageInfo&, bool& busy, bool) {
            ++nextCalls;
            busy = false;
        },
        false);
    ASSERT_TRUE(PumpUntil([&] { return nextCalls.load() == 1; }, 15000));
    // The cancelled login's handler was not called again; the next request took over the loader.
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(NavigatingLoaderTest, ReplyAppearsAsANewPost) {
    LoopbackServer server;
    std::vector<std::string> posts = {"第一楼"};
    // Renders every post in order, followed by the reply box and a button whose onclick sends the
    // textarea's value to /reply. Callers hold mutex_ because /reply changes posts.
    auto page = [&] {
        std::string html = "<html><body><div id=\"posts\">";
        for (const std::string& post : posts)
            html += "<div class=\"post\">" + post + "</div>";
        return html +
               "</div><textarea id=\"adsp_content_replybox_area\"></textarea>"
               "<input id=\"submit2\" type=\"button\" value=\"发表\" "
               "onclick=\"location.href='/reply?text='+"
               "encodeURIComponent(document.getElementById('adsp_content_replybox_area').value)\">"
               "</body></html>";
    };
    server.Http().Get("/thread", [&](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        response.set_content(page(), "text/html; charset=utf-8");
    });
    server.Http().Get("/reply", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        posts.push_back(request.get_param_value("text"));
        response.set_content(page(), "text/html; charset=utf-8");
    });
    server.Start();

    std::atomic<int> calls{0};
    std::atomic<bool> posted{false};
    std::atomic<bool> reloaded{false};
    QStringList postsSeen;
    options_.timeLimitSeconds = 30;
    LoaderRun run(queues_, threads_, options_);
    PageTask reply;
    reply.type = TaskReply;
    reply.SetReplyText("楼主辛苦了");
    queues_.QueueBrowse(
        server.Url("/thread"), reply,
        [&](WebpageInfo& request, bool& busy, bool) {
            if (++calls == 1) {
                // On the first call the reply is posted on the live page. busy stays true so the
                // document after the navigation to /reply comes back.
                posted = PostReply(request, request.Document);
                busy = true;
                return;
            }
            CParseHtml parsed(request.Document, request.address);
            QStringList seen;
            // Each child element of the posts container is one post, read in page order.
            for (const HtmlNode* element : parsed.GetElementById("posts")->ChildElements())
                seen.append(CParseHtml::GetInnerText(element));
            {
                std::lock_guard lock(mutex_);
                postsSeen = seen;
            }
            reloaded = true;
            busy = false;
        },
        false);
    ASSERT_TRUE(PumpUntil([&] { return reloaded.load(); }, 15000));
    EXPECT_TRUE(posted.load());
    std::lock_guard lock(mutex_);
    // The original post and then the reply, showing the text went through the form to the server
    // and back.
    EXPECT_EQ(postsSeen, QStringList({"第一楼", "楼主辛苦了"}));
}

} // namespace

int main(int argc, char** argv) {
    // QApplication is created first because the loader's page lives on the GUI thread, which the
    // tests serve through their pump loops.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RunTests();
}
