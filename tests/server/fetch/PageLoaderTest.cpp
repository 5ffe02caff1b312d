/*
 * Tests PageLoader, which turns downloaded HTML bytes into a document and hands it to the
 * request's OnDocument callback. Three paths are covered: HandHtml directly, LoadQueuedPages
 * draining the FetchQueues loaded queue, and a background thread started by StartPageLoaderThread.
 * Downloaded builds a request whose callback records in a Seen what the document showed. The tests
 * use it to check charset decoding, the document URL and link resolution, rejected pages, very
 * large or malformed input, and a replacement thread after a throwing handler.
 */
#include "server/fetch/PageLoader.h"
#include "common/Log.h"
#include "common/ThreadRegistry.h"
#include "server/fetch/FetchQueues.h"
#include "tests/server/fetch/FetchMachineryTest.h"
#include "tests/support/TempHome.h"

#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

namespace {

// Filled by the OnDocument callback from Downloaded, and read back by the test after the loader
// returns.
struct Seen {
    int calls = 0;
    QString bodyText;
    QString documentUrl;
    QString firstHref;
};

// OnDownloaded is set to a no-op because a queued page without it is not loaded. firstHref is the
// first a element in document order, resolved against address.
WebpageInfo Downloaded(const QByteArray& bytes, Seen* seen,
                       const QString& address = "http://bbs.forum.cn/post/1.shtml") {
    WebpageInfo request;
    request.address = address;
    request.body = bytes;
    request.bodyLength = int32_t(bytes.size());
    request.OnDownloaded = [](WebpageInfo&) {};
    request.OnDocument = [seen](WebpageInfo& loaded, bool&, bool timedOut) {
        EXPECT_FALSE(timedOut);
        ASSERT_TRUE(loaded.Document);
        const HtmlDocument& document = *loaded.Document;
        ++seen->calls;
        seen->bodyText = document.InnerText(document.Body());
        seen->documentUrl = document.DocumentUrl();
        for (const HtmlNode* element : document.Body()->DescendantElements()) {
            if (element->HasTag("a")) {
                // break keeps only the first link found.
                seen->firstHref = document.ResolvedHref(element);
                break;
            }
        }
    };
    return request;
}

using PageLoaderTest = FetchMachineryTest;

TEST_F(PageLoaderTest, DecodesByTheDeclarationAndPoursTheBodyIntoTheShell) {
    // "中文" as GBK bytes and as UTF-8 bytes.
    const QByteArray gbk("\xD6\xD0\xCE\xC4");
    const QByteArray utf8 = QString::fromUtf8("中文").toUtf8();
    struct Case {
        const char* name;
        QByteArray page;
        QString text;
    };
    // A meta charset is honoured only inside head. Without one, or with one in body, the bytes are
    // read as GB18030, of which the GBK bytes are a part.
    const Case cases[] = {
        {"utf-8 meta in head",
         "<html><head><meta charset=utf-8></head><body>" + utf8 + "</body></html>", "中文"},
        {"no declaration: GB18030", "<html><head></head><body>" + gbk + "</body></html>", "中文"},
        {"declaration after head stays GB18030",
         "<html><head></head><body><meta charset=utf-8>" + gbk + "</body></html>", "中文"},
    };
    PageLoader loader(queues_, threads_);
    for (const Case& c : cases) {
        Seen seen;
        WebpageInfo request = Downloaded(c.page, &seen);
        EXPECT_TRUE(loader.HandHtml(request)) << c.name;
        EXPECT_EQ(seen.calls, 1) << c.name;
        EXPECT_EQ(seen.bodyText.trimmed(), c.text) << c.name;
        // HandHtml clears request.Document once the callback has returned.
        EXPECT_FALSE(request.Document) << "the loader releases the document after the call";
    }
}

TEST_F(PageLoaderTest, DocumentIsTheLocalShellWithLinksOfThePage) {
    PageLoader loader(queues_, threads_);
    Seen seen;
    WebpageInfo request = Downloaded("<body><a href=\"next/2.shtml\">next</a></body>", &seen);
    ASSERT_TRUE(loader.HandHtml(request));
    // The document's URL is the local Show.html under the home directory. Links still resolve
    // against the page address: next/2.shtml against .../post/1.shtml gives .../post/next/2.shtml.
    EXPECT_EQ(seen.documentUrl, QUrl::fromLocalFile(home_.File("Show.html")).toString());
    EXPECT_FALSE(seen.documentUrl.startsWith("http"));
    EXPECT_EQ(seen.firstHref, "http://bbs.forum.cn/post/next/2.shtml");
}

TEST_F(PageLoaderTest, QueuedPagesThatCannotBeLoaded) {
    PageLoader loader(queues_, threads_);
    Seen seen;
    // Four pages that must not reach a handler: uppercase tags, no body tag, no OnDownloaded, and
    // an empty body. Two of them are logged as errors.
    queues_.PushLoaded(Downloaded("<HTML><BODY>shouting</BODY></HTML>", &seen));
    queues_.PushLoaded(Downloaded("<html>no body tag at all</html>", &seen));
    WebpageInfo withoutHandler = Downloaded("<body>x</body>", &seen);
    withoutHandler.OnDownloaded = nullptr;
    queues_.PushLoaded(withoutHandler);
    WebpageInfo empty = Downloaded("", &seen);
    queues_.PushLoaded(empty);
    ASSERT_TRUE(loader.LoadQueuedPages());
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(LogLinesContaining("HandHtml error!\n").size(), 2);
    EXPECT_EQ(queues_.loaded.Size(), 0) << "one pass empties the queue";
}

TEST_F(PageLoaderTest, HugeAndBrokenPagesStillGiveDocuments) {
    QByteArray huge = "<html><head></head><body>";
    // Repeats the block until the page is at least 2097000 bytes, about 2 MB.
    while (huge.size() < 2097000)
        huge += "<div class=\"post\"><p>text <b>bold</b> "
                "tail</p><table><tr><td>c</td></tr></table></div>\n";
    huge += "</body></html>";
    const QByteArray broken =
        "<body><div><<table><td><p>\">\x01\xff<a href='x\n<div></span></body>";
    PageLoader loader(queues_, threads_);
    for (const QByteArray& page : {huge, broken}) {
        Seen seen;
        WebpageInfo request = Downloaded(page, &seen);
        EXPECT_TRUE(loader.HandHtml(request));
        EXPECT_EQ(seen.calls, 1);
    }
}

TEST_F(PageLoaderTest, LoaderThreadWakesOnAPageAndIsReplacedAfterAFailingHandler) {
    std::mutex mutex;
    QStringList handled;
    auto page = [&](const QString& address, bool fail) {
        WebpageInfo request;
        request.address = address;
        request.body = "<body>page</body>";
        request.bodyLength = int32_t(request.body.size());
        request.OnDownloaded = [](WebpageInfo&) {};
        // fail is captured by value, so each request decides for itself whether its handler
        // throws.
        request.OnDocument = [&, fail](WebpageInfo& loaded, bool&, bool) {
            if (fail)
                throw std::runtime_error("handler fault");
            std::lock_guard lock(mutex);
            handled.append(loaded.address);
        };
        return request;
    };
    StartPageLoaderThread(threads_, queues_, kNeverIdleMs);
    ASSERT_TRUE(WaitUntil([this] { return threads_.Running() == 1; }));
    // A Waiting count of 1 means the loader thread is blocked on the empty loaded queue.
    ASSERT_TRUE(WaitUntil([this] { return queues_.loaded.Waiting() == 1; }, 15000))
        << "the loader never went to sleep on the empty queue";

    // Only the push can end the loader's wait within the test's time.
    queues_.PushLoaded(page("http://h/1", false));
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return handled.size() == 1;
        },
        20000));

    queues_.PushLoaded(page("http://h/bad", true));
    // The handler's exception is logged, after which the loader thread is replaced.
    ASSERT_TRUE(WaitUntil([] { return !LogLinesContaining("HandHtml exception").isEmpty(); }));
    queues_.PushLoaded(page("http://h/2", false));
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(mutex);
        return handled.size() == 2;
    }));
    EXPECT_EQ(handled, QStringList({"http://h/1", "http://h/2"}));
    // Running is 1 again: the failed thread is gone and a single replacement runs.
    EXPECT_EQ(threads_.Running(), 1) << "the cancelled loader was replaced by exactly one";
    // Two "begin!" lines, one from the first loader thread and one from its replacement.
    EXPECT_EQ(LogLinesContaining("BeginGetWebpageBase").filter("begin!").size(), 2);

    // The replacement waits with the same long tick: only the stop can end it in time.
    ASSERT_TRUE(WaitUntil([this] { return queues_.loaded.Waiting() == 1; }, 15000));
    // StopAll must end the replacement while it sleeps on the empty queue, within 20 s.
    EXPECT_TRUE(threads_.StopAll(20000)) << "a waiting loader does not see the stop flag";
}

} // namespace
