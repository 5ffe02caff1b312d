// The pipe to the browser helper: its frames, and the server's end with helpers that die,
// cannot start, or run for real.
#include "server/fetch/web/BrowserLink.h"
#include "common/Log.h"
#include "common/ProcessTree.h"
#include "server/browser/BrowserMessage.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QtEndian>

#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

// Compares the five fields the tests fill in; value is compared as a QVariant, so lists and null
// values must survive encoding with their types.
bool SameMessage(const BrowserMessage& a, const BrowserMessage& b) {
    return a.kind == b.kind && a.id == b.id && a.text == b.text && a.url == b.url &&
           a.value == b.value;
}

// Non-Latin text, quotes in a URL, a null answer and a 300000-character body make sure the
// encoding is lossless and that one message can span many reads.
TEST(BrowserMessageTest, MessagesArriveWholeHoweverTheBytesAreCut) {
    const std::vector<BrowserMessage> sent = {
        {BrowserMessage::Navigate,
         1,
         QStringLiteral("http://bbs.example/登录?a=1&b=\"2\""),
         {},
         {}},
        {BrowserMessage::Script, 2, QStringLiteral("return [1,'二'];"), {}, {}},
        {BrowserMessage::Snapshot, 3, {}, {}, {}},
        {BrowserMessage::Loaded,
         1,
         QString(300000, QChar(0x5929)),
         QStringLiteral("http://x/"),
         {}},
        {BrowserMessage::Answer, 2, {}, {}, QVariantList{1.0, QStringLiteral("二"), true}},
        {BrowserMessage::Answer, 3, {}, {}, QStringList{QStringLiteral("<html></html>"), {}}},
        {BrowserMessage::Answer, 4, {}, {}, QVariant()}, // a script that gave nothing
    };
    QByteArray stream;
    for (const BrowserMessage& message : sent)
        stream += EncodeBrowserMessage(message);

    // A chunk of 1 even splits the four-byte length prefix, and the last chunk size sends the
    // whole stream in one Append.
    for (const qsizetype chunk : {qsizetype(1), qsizetype(7), qsizetype(4096), stream.size()}) {
        SCOPED_TRACE(chunk);
        BrowserMessageReader reader;
        std::vector<BrowserMessage> received;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.Append(stream.mid(at, chunk));
            BrowserMessage message;
            BrowserMessageReader::Result result;
            // After each Append, every complete message is drained. The loop must stop at
            // NeedMore, never at Broken, because every prefix of a well-formed stream is only
            // incomplete.
            while ((result = reader.Next(&message)) == BrowserMessageReader::Ready)
                received.push_back(message);
            ASSERT_EQ(result, BrowserMessageReader::NeedMore);
        }
        ASSERT_EQ(received.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_TRUE(SameMessage(received[i], sent[i])) << i;
    }
}

// Four corrupt streams are built from one good frame. Each must make the reader return Broken at
// once and keep returning it.
TEST(BrowserMessageTest, ABrokenStreamStopsTheReaderForGood) {
    const QByteArray good = EncodeBrowserMessage({BrowserMessage::Snapshot, 9, {}, {}, {}});
    QByteArray unknownKind = good;
    // Byte 4 is the first byte after the big-endian length prefix, and the test uses it as the
    // kind.
    unknownKind[4] = char(99);
    QByteArray tooLong(4, '\0');
    // The length prefix alone, one past the limit and with no body, must be rejected without
    // waiting for bytes that will never come.
    qToBigEndian(quint32(kMaxBrowserFrameBytes + 1), tooLong.data());
    QByteArray trailing = good + "xx";
    // The body length is good.size() - 4; adding 2 makes the frame claim the trailing "xx" as part
    // of its body.
    qToBigEndian(quint32(good.size() - 4 + 2), trailing.data());
    QByteArray shortBody(4, '\0');
    qToBigEndian(quint32(3), shortBody.data());
    shortBody += "abc";

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"unknown kind", unknownKind},
                 {"frame longer than any page", tooLong},
                 {"bytes after the message", trailing},
                 {"body too short for a message", shortBody}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserMessageReader reader;
        reader.Append(c.bytes);
        BrowserMessage message;
        EXPECT_EQ(reader.Next(&message), BrowserMessageReader::Broken);
        // Nothing after a break is trusted, not even a good frame.
        reader.Append(good);
        EXPECT_EQ(reader.Next(&message), BrowserMessageReader::Broken);
    }
}

// What the link reports to its loader.
struct Completions {
    struct Entry {
        quint64 navigation;
        QString html;
        QString url;
        bool lost;
    };
    // The sink may run on the link's own thread while the test polls, so both appending and
    // copying out happen under this lock.
    std::mutex mutex;
    std::vector<Entry> entries;

    BrowserLink::CompletionSink Sink() {
        return [this](quint64 navigation, const QString& html, const QString& url, bool lost) {
            std::lock_guard lock(mutex);
            entries.push_back({navigation, html, url, lost});
        };
    }
    std::vector<Entry> Get() {
        std::lock_guard lock(mutex);
        return entries;
    }
};

class BrowserLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ClearLog(); }
    // The profile directory sits in the test's temporary home, so every test starts with a profile
    // of its own.
    BrowserLinkOptions Options(const QString& program = {}) const {
        BrowserLinkOptions options;
        options.program = program;
        options.profileDirectory = home_.File(QStringLiteral("WebProfile"));
        return options;
    }

    TempHome home_;
    Completions completions_;
};

// A page whose helper cannot run fails at once, after one more try, instead of holding the
// loader until its time limit.
TEST_F(BrowserLinkTest, APageWithoutAWorkingHelperIsReportedLost) {
    // starts is the expected count of "Browser helper started" lines: a missing program never
    // starts, while /bin/true starts, ends, and is tried once more.
    const struct {
        const char* name;
        QString program;
        int starts;
    } cases[] = {{"missing program", QStringLiteral("/nonexistent/QuillmereBrowser"), 0},
                 {"helper that ends at once", QStringLiteral("/bin/true"), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        Completions completions;
        {
            // The link is scoped so that it is destroyed before its start lines are counted.
            BrowserLink link(Options(c.program), completions.Sink());
            link.Navigate(QStringLiteral("http://127.0.0.1:9/"), 5);
            ASSERT_TRUE(WaitUntil([&] { return !completions.Get().empty(); }, 20000));
            const auto got = completions.Get();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].navigation, 5u);
            EXPECT_TRUE(got[0].lost);
            EXPECT_TRUE(got[0].html.isEmpty());
            QVariant value;
            // With no helper running, a script fails instead of running.
            EXPECT_FALSE(link.RunScript(QStringLiteral("1"), 20000, &value));
            EXPECT_FALSE(link.HelperRunning());
        }
        EXPECT_EQ(LogLinesContaining(QStringLiteral("Browser helper started")).size(), c.starts);
    }
}

// The first page starts the helper. Killing it must end that helper without a new page, the next
// page must bring up a new process, and EndHelper must stop it without a lost report.
TEST_F(BrowserLinkTest, AKilledHelperIsReplacedByTheNextPageAndEndsWhenAsked) {
    BrowserLink link(Options(), completions_.Sink());
    EXPECT_FALSE(link.HelperRunning()) << "nothing starts before the first page";
    const QString page =
        QStringLiteral("data:text/html,<html><body><p id=\"p\">one</p></body></html>");
    link.Navigate(page, 1);
    ASSERT_TRUE(WaitUntil([&] { return !completions_.Get().empty(); }, 60000));
    EXPECT_FALSE(completions_.Get()[0].lost);
    EXPECT_TRUE(completions_.Get()[0].html.contains(QStringLiteral("one")));
    QVariant value;
    ASSERT_TRUE(
        link.RunScript(QStringLiteral("document.getElementById('p').textContent"), 20000, &value));
    EXPECT_EQ(value.toString(), QStringLiteral("one"));

    // A pid of 0 would mean no helper, so the kill below could not hit anything.
    const qint64 first = link.HelperPid();
    ASSERT_NE(first, 0);
    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(WaitUntil([&] { return !link.HelperRunning(); }, 20000));
    EXPECT_FALSE(link.RunScript(QStringLiteral("1"), 20000, &value)) << "no page to act on";

    // The second navigation must start a fresh helper, so the pid has to differ from the killed
    // one.
    link.Navigate(QStringLiteral("data:text/html,<p>two</p>"), 2);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto got = completions_.Get();
            return !got.empty() && got.back().navigation == 2;
        },
        60000));
    EXPECT_FALSE(completions_.Get().back().lost);
    EXPECT_TRUE(completions_.Get().back().html.contains(QStringLiteral("two")));
    const qint64 second = link.HelperPid();
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    QString html;
    QString url;
    ASSERT_TRUE(link.Snapshot(20000, &html, &url));
    EXPECT_TRUE(html.contains(QStringLiteral("two")));

    // The count is taken before EndHelper, so any completion caused by the deliberate end would
    // show as growth.
    const size_t reported = completions_.Get().size();
    link.EndHelper();
    ASSERT_TRUE(WaitUntil([&] { return !link.HelperRunning(); }, 20000));
    // HelperRunning going false is not enough, so the OS process itself must be gone too.
    EXPECT_TRUE(WaitUntil([&] { return !ProcessExists(second); }, 20000));
    // Ended on purpose, the helper leaves no page reported lost.
    EXPECT_EQ(completions_.Get().size(), reported);
}

} // namespace
