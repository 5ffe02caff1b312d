// The desktop notice against the real server and the sample forum, sent to a notification
// service of the test's own on a private session bus.
#include "reader/model/NewPostWatch.h"
#include "reader/notices/DesktopNotifier.h"
#include "reader/notices/UpdateNotices.h"
#include "store/ThreadDatabase.h"
#include "tests/demo-forum/ForumHttp.h"
#include "tests/reader/ReaderEndToEndFixture.h"
#include "tests/reader/notices/NoticeBus.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace quillmere_e2e;

// The thread's number on the sample forum; ThreadPosts and the grow control use it, and
// kGrowingPath is its page there.
constexpr int kGrowingThread = 1004;
const char* const kGrowingPath = "/publicforum/content/news/1/1004-1.shtml";

class NoticesEndToEnd : public ReaderEndToEnd {
protected:
    void SetUp() override {
        // The bus is made before the parent SetUp, so a missing daemon skips the test before the
        // forum and window are started.
        bus = std::make_unique<PrivateSessionBus>();
        if (bus->Missing())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus->Running()) << "dbus-daemon gave no address";
        // The service gets its own connection and advertises body markup, so the reader's text
        // reaches it escaped.
        ASSERT_TRUE(service.Register(bus->Connect(QStringLiteral("service")), true));
        ReaderEndToEnd::SetUp();
        // A fatal assertion inside the parent SetUp only leaves that function, so this check stops
        // the rest of the setup.
        if (HasFatalFailure())
            return;
        watch = std::make_unique<NewPostWatch>();
        // Loopback pages of one pass come well within this; a refresh's end closes it anyway.
        watch->SetQuietMs(1500);
        watch->Start();
        // This counts what the watch decided, separately from what the service received, which
        // arrives later over the bus.
        QObject::connect(watch.get(), &NewPostWatch::noticeDue,
                         [this](const NewPostNotice&) { ++noticesDue; });
        // The reader's notifier uses a second connection on the same private bus, so its Notify
        // calls reach the service.
        notifier = std::make_unique<DesktopNotifier>(bus->Connect(QStringLiteral("reader")));
        notices = std::make_unique<UpdateNotices>(
            *link, *watch, *notifier, nullptr, [this](int followNo, int page) {
                window->FollowList()->OpenReadingWindowAtPage(followNo, page);
            });
    }

    void TearDown() override {
        // notices holds the link, watch and notifier, so it goes first. The bus goes last, after
        // everything that used its connections.
        notices.reset();
        notifier.reset();
        watch.reset();
        ReaderEndToEnd::TearDown();
        bus.reset();
    }

    // Follows the growing thread as a permanent follow with notices on, and waits until its
    // first walk is stored and over.
    int FollowGrowingThread() {
        messages.answers = {7}; // not read now
        int followNo = 0;
        // The connection is removed once the answer has come, because the lambda writes into
        // followNo, a local of this function.
        auto connection = QObject::connect(link.get(), &ServerLink::followAnswered,
                                           [&](int result, int number, const QString&) {
                                               // Before any pass looks: its switch is on.
                                               if (result == 1 && MarkFollowPermanent(number))
                                                   followNo = number;
                                           });
        link->Follow(threadUrl(kGrowingPath), QString());
        EXPECT_TRUE(PumpUntil([&] { return followNo > 0; }, 60000));
        QObject::disconnect(connection);
        // The wait ends when the download column reads "pages/pages" (for example "3/3" for three
        // pages), the watch has settled this follow, and no pass is pending.
        const int pages = forum->ThreadPosts(kGrowingThread).value("pages").toInt();
        EXPECT_TRUE(PumpUntil(
            [&] {
                return cell(followNo, CQuillmereDlg::ColDownload) ==
                           QStringLiteral("%1/%1").arg(pages) &&
                       watch->Settled(followNo) && !watch->Pending();
            },
            90000))
            << cell(followNo, CQuillmereDlg::ColDownload).toStdString();
        return followNo;
    }

    // Asks the server for the thread's new pages and waits for the pass that follows.
    void RefreshAndWaitForThePass(int followNo) {
        int done = 0;
        auto connection = QObject::connect(link.get(), &ServerLink::refreshDone,
                                           [&](int number) { done += number == followNo; });
        link->Refresh(followNo);
        // The watch hears the refresh's end first and closes the pass there.
        EXPECT_TRUE(PumpUntil([&] { return done > 0 && !watch->Pending(); }, 60000));
        QObject::disconnect(connection);
    }

    // The posts the forum added after the first `known` of them, by `author`.
    QList<QJsonObject> PostsAfter(int known, const QString& author) const {
        // Posts from index known onward are the ones added since the count was taken; for example,
        // with known = 20, posts 20 and later are checked.
        const QJsonArray posts = forum->ThreadPosts(kGrowingThread).value("posts").toArray();
        QList<QJsonObject> found;
        for (qsizetype i = known; i < posts.size(); ++i)
            if (posts[i].toObject().value("author").toString() == author)
                found.append(posts[i].toObject());
        return found;
    }

    std::unique_ptr<PrivateSessionBus> bus;
    FakeNotificationService service;
    std::unique_ptr<NewPostWatch> watch;
    std::unique_ptr<DesktopNotifier> notifier;
    std::unique_ptr<UpdateNotices> notices;
    int noticesDue = 0; // what the watch decided; the service hears of it a moment later
};

TEST_F(NoticesEndToEnd, TheStartersNewPageMakesOneNoticeAndItsClickOpensTheFirstNewPost) {
    const int followNo = FollowGrowingThread();
    ASSERT_GT(followNo, 0);
    // The first walk of a new follow stores pages but must not raise a notice.
    EXPECT_EQ(noticesDue, 0) << "a notice for the first walk";

    const QJsonObject before = forum->ThreadPosts(kGrowingThread);
    const int known = before.value("posts").toArray().size();
    const QString starter =
        before.value("posts").toArray().first().toObject().value("author").toString();
    // The control call adds posts to the thread on the forum; an empty answer means it did not
    // work.
    ASSERT_FALSE(
        forum->Control(QStringLiteral("/__control/grow?thread=%1").arg(kGrowingThread)).isEmpty());
    const QList<QJsonObject> starterPosts = PostsAfter(known, starter);
    ASSERT_FALSE(starterPosts.isEmpty()) << "the grown page has no post of the starter";

    RefreshAndWaitForThePass(followNo);
    // The watch decided exactly one notice for the pass, however many pages it stored.
    EXPECT_EQ(noticesDue, 1);
    // The notice reaches the service asynchronously, so the test pumps events until it has
    // arrived.
    ASSERT_TRUE(PumpUntil([&] { return !service.calls.isEmpty(); }));
    ASSERT_EQ(service.calls.size(), 1);
    const FakeNotificationService::Call& call = service.calls.first();
    FollowRecord record;
    ASSERT_TRUE(ReadFollowedThread(followNo, record));
    EXPECT_EQ(call.appName, QStringLiteral("Quillmere"));
    EXPECT_EQ(call.summary, record.webpageName);
    // The body starts with the starter's name and the number of their new posts, for example
    // "…发表了2条新回复" for two posts.
    EXPECT_TRUE(call.body.startsWith(
        QStringLiteral("%1发表了%2条新回复").arg(starter).arg(starterPosts.size())))
        << call.body.toStdString();
    const QString firstLine = FirstLineOf(starterPosts.first().value("content").toString());
    ASSERT_FALSE(firstLine.isEmpty());
    // The service reads markup, so the forum's text reaches it escaped.
    EXPECT_TRUE(call.body.contains(DesktopNotifier::EscapeMarkup(firstLine)))
        << call.body.toStdString();
    EXPECT_TRUE(call.actions.contains(QStringLiteral("default")));

    EXPECT_TRUE(windows.calls.isEmpty());
    // This sends the click as the service would. The reader should answer with an "open" call for
    // the follow and then a "goto" to the page of the starter's first new post.
    service.InvokeAction(call.id, QStringLiteral("default"));
    const int firstPage = starterPosts.first().value("page").toInt();
    ASSERT_TRUE(PumpUntil([&] { return windows.calls.size() >= 2; }, 10000));
    EXPECT_TRUE(windows.calls[0].startsWith(QStringLiteral("open %1 ").arg(followNo)))
        << windows.calls[0].toStdString();
    EXPECT_EQ(windows.calls[1], QStringLiteral("goto %1 %2").arg(followNo).arg(firstPage));
    // Handling the click must not raise another notice or send another Notify.
    EXPECT_EQ(noticesDue, 1);
    EXPECT_EQ(service.calls.size(), 1);
}

TEST_F(NoticesEndToEnd, NoNoticeForOtherAuthorsInStarterOnlyNorForAFollowSwitchedOff) {
    const int followNo = FollowGrowingThread();
    ASSERT_GT(followNo, 0);
    FollowRecord record;
    ASSERT_TRUE(ReadFollowedThread(followNo, record));
    // Read in "只看楼主".
    ThreadPost first;
    ASSERT_TRUE(ReadFirstPost(record.dbFileName, first));
    // The view position is saved in OnlyStarter mode, so the reader counts only the starter's
    // posts as news.
    ASSERT_TRUE(SaveViewPosition(record.dbFileName, first.author, first.time, OnlyStarter, 1));

    // Someone else replies on the forum.
    const QString passport = forum->Host(QStringLiteral("passport.forum"));
    // The reply needs a logged-in user. The cookie is the first part of Set-Cookie, up to its
    // first ';'.
    const HttpAnswer login = HttpPost(forum->Port(), passport, QStringLiteral("/login"),
                                      {{QStringLiteral("userName"), QStringLiteral("demo")},
                                       {QStringLiteral("password"), QStringLiteral("demo123")}});
    const QString cookie =
        QString::fromStdString(login.Header("Set-Cookie")).section(QLatin1Char(';'), 0, 0);
    ASSERT_FALSE(cookie.isEmpty());
    const HttpAnswer reply =
        HttpPost(forum->Port(), HostOf(threadUrl(kGrowingPath)), QStringLiteral("/reply"),
                 {{QStringLiteral("thread"), QString::number(kGrowingThread)},
                  {QStringLiteral("content"), QStringLiteral("楼主加油")}},
                 cookie);
    // A 303 answer from /reply means the forum took the reply.
    ASSERT_EQ(reply.status, 303);
    RefreshAndWaitForThePass(followNo);
    ThreadPost last;
    ASSERT_TRUE(ReadLastPost(record.dbFileName, last));
    EXPECT_EQ(last.author, QStringLiteral("demo")); // the reply was stored
    // In starter-only reading, another author's stored reply raises no notice.
    EXPECT_EQ(noticesDue, 0);

    // The starter writes, but the follow's notices are off.
    selectOnly(followNo);
    EXPECT_TRUE(CQuillmereDlg::NoticesOn(followNo));
    window->FollowList()->RunMenuCommand(CQuillmereDlg::CmdNotices);
    EXPECT_FALSE(CQuillmereDlg::NoticesOn(followNo));
    const int known = forum->ThreadPosts(kGrowingThread).value("posts").toArray().size();
    ASSERT_FALSE(
        forum->Control(QStringLiteral("/__control/grow?thread=%1").arg(kGrowingThread)).isEmpty());
    // The growth must include a starter post; otherwise "no notice" would prove nothing about the
    // switch.
    ASSERT_FALSE(PostsAfter(known, record.webpageAuthor).isEmpty());
    const int pages = forum->ThreadPosts(kGrowingThread).value("pages").toInt();
    RefreshAndWaitForThePass(followNo);
    QList<int> stored;
    ASSERT_TRUE(ListStoredPages(record.dbFileName, stored));
    // The refresh still stored the new last page; only the notice was held back.
    EXPECT_EQ(stored.last(), pages);
    EXPECT_EQ(noticesDue, 0);
    EXPECT_TRUE(service.calls.isEmpty());
}

} // namespace
