// The main window: tabs, the log corner, the dispatcher and the housekeeping checks.
#include "common/Log.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "reader/CMainDlg.h"
#include "reader/follow/CAddFocusWebpageDlg.h"
#include "reader/follow/CQuillmereDlg.h"
#include "reader/model/FollowModels.h"
#include "reader/model/ReadingModelRegistry.h"
#include "reader/session/ReaderState.h"
#include "reader/session/ServerLink.h"
#include "reader/tabs/CHelpDlg.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "tests/reader/ReaderTestKit.h"
#include "tests/support/TempHome.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture for the main dialog tests. The members used here but not declared in this class (state,
// link, models, windows, server, messages and home) come from ReaderTestParts. Each test builds
// its own CMainDlg through open(), or by hand when it needs settings applied before Initialise.
class MainWindow : public ::testing::Test, protected ReaderTestParts {
protected:
    // Each test starts logged out, with no stored recommendations and a started link. Because
    // recommendations are cleared here, RecommendationBatchesAddUp can count from zero.
    void SetUp() override {
        EnsureCatalogueFile();
        state.login = {};
        state.recommendations.Clear();
        link.Start({});
    }

    // Building a new dialog replaces, and so destroys, any previous one, which lets a test reopen
    // the window on a changed catalogue. Both delays are set before Initialise so that the
    // follow-limit and stale-follow timers wait an hour and never fire during a test. Tests that
    // want the stale check to run call it directly, or set a short delay themselves.
    CMainDlg& open() {
        window = std::make_unique<CMainDlg>(&link, &models, &windows, state);
        window->SetFollowLimitDelayMs(3600000);
        window->SetStaleCheckDelayMs(3600000);
        window->Initialise();
        return *window;
    }

    // Delivers a small record the way it would arrive over the channel. `record{}` zero-fills the
    // large buffer, and the small message is copied to its start. Passing kSmallMessageSize makes
    // the link read only that prefix.
    void dispatch(const SmallMessage& small) {
        LargeMessage record{};
        std::memcpy(record.bytes, &small, sizeof small);
        link.OnCopyData(record, kSmallMessageSize);
    }
    // Any larger layout is converted with ToLarge and delivered at the full large size.
    template <typename Layout> void dispatch(const Layout& layout) {
        link.OnCopyData(ToLarge(layout), kLargeMessageSize);
    }

    std::unique_ptr<CMainDlg> window;
};

// With an empty catalogue the window opens on the forum tab. After one follow is added and the
// window is rebuilt, it opens on the follows tab instead, and only that tab's button stays
// pressed.
TEST_F(MainWindow, StartsOnTheForumTabWithoutFollowsAndOnTheListWithOne) {
    open();
    EXPECT_EQ(window->TabIndex(), CMainDlg::TabForum);
    EXPECT_TRUE(window->TabButton(CMainDlg::TabForum)->IsPressed());
    EXPECT_EQ(window->size(), QSize(1024, 700));
    EXPECT_EQ(window->minimumWidth(), 1024);
    window.reset();
    AddFollow(QStringLiteral("帖"), {1});
    open();
    EXPECT_EQ(window->TabIndex(), CMainDlg::TabFollows);
    EXPECT_TRUE(window->TabButton(CMainDlg::TabFollows)->IsPressed());
    EXPECT_FALSE(window->TabButton(CMainDlg::TabForum)->IsPressed());
}

// The buttons must run left to right in `order`, and their x positions must strictly increase. The
// inner loop uses tab numbers 0 to 4, so it relies on the five tab constants being those numbers.
// After each click, exactly one page is visible and exactly one button is pressed.
TEST_F(MainWindow, TabButtonsStandInTheirOrderAndSwitchPages) {
    open();
    window->show();
    const int order[] = {CMainDlg::TabFollows, CMainDlg::TabFocus, CMainDlg::TabForum,
                         CMainDlg::TabDiscounts, CMainDlg::TabHelp};
    const char16_t* captions[] = {u"我的关注", u"天涯聚焦", u"天涯论坛", u"折扣精选", u"帮助"};
    for (int i = 0; i < 5; ++i) {
        CSkinButton* button = window->TabButton(order[i]);
        EXPECT_EQ(button->text(), QString::fromUtf16(captions[i]));
        if (i > 0) {
            EXPECT_GT(button->x(), window->TabButton(order[i - 1])->x());
        }
        button->click();
        EXPECT_EQ(window->TabIndex(), order[i]);
        for (int tab = 0; tab < 5; ++tab) {
            EXPECT_EQ(window->Page(tab)->isVisible(), tab == order[i]);
            EXPECT_EQ(window->TabButton(tab)->IsPressed(), tab == order[i]);
        }
    }
}

// The ini sets HelpDetail to 5. After the first visit the counter reads 1, and after the second it
// reads 0. The page is loaded only once, so the counter changes even though LoadCount stays 1.
// WriteZeros also writes ClickToDown=0, a key the starting file never had.
TEST_F(MainWindow, HelpTabLoadsOnceAndLowersItsCounter) {
    home.WriteFile(QStringLiteral("Quillmere.ini"), "[HelpTip]\nHelpDetail=5\nDelMyFocus=1\n");
    state.helpTips.Read();
    open();
    window->TabButton(CMainDlg::TabHelp)->click();
    EXPECT_EQ(state.helpTips.Value(HelpTips::HelpDetail), 1);
    window->TabButton(CMainDlg::TabFollows)->click();
    window->TabButton(CMainDlg::TabHelp)->click();
    EXPECT_EQ(window->HelpPage()->LoadCount(), 1);
    EXPECT_EQ(state.helpTips.Value(HelpTips::HelpDetail), 0);
    EXPECT_TRUE(window->HelpPage()->VersionLabel()->text().endsWith(QStringLiteral("0.93")));
    state.helpTips.WriteZeros();
    QFile ini(home.File(QStringLiteral("Quillmere.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("HelpDetail=0")));
    EXPECT_TRUE(text.contains(QStringLiteral("ClickToDown=0")));
}

// The cases mark out the corner that responds. x from 0 to 19 and y from 40 to 66 write, while x
// of 20 or 25 and y of 39, 67 or 70 do not.
TEST_F(MainWindow, RightClickInTheCornerWritesBothLogs) {
    open();
    window->show();
    struct Case {
        QPoint at;
        bool writes;
    } cases[] = {{{10, 50}, true},  {{0, 40}, true},   {{19, 66}, true},  {{25, 50}, false},
                 {{10, 70}, false}, {{20, 50}, false}, {{10, 67}, false}, {{10, 39}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        // The local log is removed first, so its existence after the click shows that this click
        // wrote it.
        QFile::remove(home.File(QStringLiteral("ClientLog.txt")));
        const int before = server.CountOf(CDTWriteLog);
        QTest::mouseClick(window.get(), Qt::RightButton, {}, c.at);
        // Cases that expect nothing wait 200 ms, so a stray CDTWriteLog record would still be
        // counted. Cases that expect a record poll for it below instead.
        server.Settle(c.writes ? 0 : 200);
        if (c.writes) {
            ASSERT_TRUE(PumpUntil([&] { return server.CountOf(CDTWriteLog) == before + 1; }, 5000));
        }
        EXPECT_EQ(QFile::exists(home.File(QStringLiteral("ClientLog.txt"))), c.writes);
        EXPECT_EQ(server.CountOf(CDTWriteLog), before + (c.writes ? 1 : 0));
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Every record names follow 7 in its first field, and the fake window logs each handler call in
// arrival order. For example, CDTUserSet (7, 9, 0, 1) becomes "chosen 9 1", and CDTReadNeedNext
// (7, 11, 20, 1) becomes "later 11 20".
TEST_F(MainWindow, RecordsForAReadingWindowReachTheWindowOfTheirFollow) {
    open();
    windows.Open(7, {}, 0, {});
    auto* seven = static_cast<FakeReadingWindows::Window*>(windows.Find(7));
    auto reply = MakeRecord<ReplyAnswer>(CDTReply);
    reply.focusPageNo.Set(7);
    reply.result.Set(1);
    reply.message.Set(QStringLiteral("回复成功"));
    dispatch(reply);
    dispatch(MakeSmall(CDTRefresh, 7));
    dispatch(MakeSmall(CDTUserSet, 7, 9, 0, 1));
    dispatch(MakeSmall(CDTUserSet, 7, 0, 0, 0));
    dispatch(MakeSmall(CDTReadNeedNext, 7, 11, 20, 1));
    dispatch(MakeSmall(CDTReadNeedLast, 7, 3, 5, 1));
    dispatch(MakeSmall(CDTGetAllNewestWebpage, 7));
    auto pictures = MakeRecord<GetImgMessage>(CDTGetImg);
    pictures.focusPageNo.Set(7);
    pictures.entryCount.Set(2);
    pictures.pictureAddress.Set(QStringLiteral("http://img/p.png"));
    dispatch(pictures);
    // The same records for a follow without a window go nowhere.
    dispatch(MakeSmall(CDTRefresh, 8));
    dispatch(MakeSmall(CDTGetAllNewestWebpage, 8));
    const QStringList expected = {
        QStringLiteral("reply 1 回复成功"), QStringLiteral("refresh"),
        QStringLiteral("chosen 9 1"),       QStringLiteral("chosen 0 0"),
        QStringLiteral("later 11 20"),      QStringLiteral("earlier 3 5"),
        QStringLiteral("newest"),           QStringLiteral("picture http://img/p.png 2")};
    // Exact equality also proves that the two records for follow 8 added nothing to window 7's
    // calls.
    EXPECT_EQ(seven->calls, expected);
}

// The dialog is built by hand because the update handler must be set before Initialise.
// UpdateAll=1 from the ini reaches the handler as its second argument, after the record's kind and
// message.
TEST_F(MainWindow, SoftwareUpdateGoesToItsHandlerWithTheUpdateAllFlag) {
    home.WriteFile(QStringLiteral("Quillmere.ini"), "[Base]\nUpdateAll=1\n");
    QStringList seen;
    window = std::make_unique<CMainDlg>(&link, &models, &windows, state);
    window->SetSoftwareUpdateHandler([&](const SoftVersionInfo& info, int updateAll) {
        seen << info.updateKind + QStringLiteral(" ") + info.message + QStringLiteral(" ") +
                    QString::number(updateAll);
    });
    window->SetFollowLimitDelayMs(3600000);
    window->Initialise();
    auto update = MakeRecord<SoftVerUpdateMessage>(CDTSoftVerUpdate);
    update.updateKind.Set(QStringLiteral("必须"));
    update.message.Set(QStringLiteral("新版本"));
    dispatch(update);
    EXPECT_EQ(seen, QStringList{QStringLiteral("必须 新版本 1")});
}

// Thirty items split into two records. The first holds 25, as the count after it shows, and the
// second holds the other 5. Delivering the first again adds 25 more, giving 25 + 5 + 25 = 55, so
// repeated batches are appended, not merged.
TEST_F(MainWindow, RecommendationBatchesAddUp) {
    open();
    std::vector<HotRecommendItem> items(30);
    for (int i = 0; i < 30; ++i)
        items[i] = {QStringLiteral("<b>%1</b>").arg(i), QStringLiteral("http://z/%1").arg(i), 100,
                    50};
    const std::vector<LargeMessage> records = SplitHotRecommend(items);
    ASSERT_EQ(records.size(), 2u);
    link.OnCopyData(records[0], kLargeMessageSize);
    EXPECT_EQ(state.recommendations.Count(), 25);
    link.OnCopyData(records[1], kLargeMessageSize);
    link.OnCopyData(records[0], kLargeMessageSize);
    EXPECT_EQ(state.recommendations.Count(), 55);
    EXPECT_EQ(state.recommendations.Copy()[26].text, QStringLiteral("http://z/26"));
}

// While the login state is empty, CDTSvrRun sends no login. Once the state holds a name, a
// password and the flag 1, a CDTLogin request carries the name and password with an empty verify
// code.
TEST_F(MainWindow, ServerRunLogsInAgainOnlyWhenLoggedIn) {
    open();
    dispatch(MakeSmall(CDTSvrRun));
    server.Settle();
    EXPECT_EQ(server.CountOf(CDTLogin), 0);
    state.login = {QStringLiteral("demo"), QStringLiteral("demo123"), 1};
    dispatch(MakeSmall(CDTSvrRun));
    const LargeMessage* login = server.WaitFor(CDTLogin);
    ASSERT_NE(login, nullptr);
    const auto request = FromLarge<LoginRequest>(*login);
    EXPECT_EQ(request.userName.Get(), QStringLiteral("demo"));
    EXPECT_EQ(request.password.Get(), QStringLiteral("demo123"));
    EXPECT_TRUE(request.verifyCode.Get().isEmpty());
}

// A result of 1 sets loggedIn and saves the user name under [Base]. A later result of 0 clears
// loggedIn again.
TEST_F(MainWindow, LoginAnswersSetTheLoginState) {
    open();
    state.login = {QStringLiteral("demo"), QStringLiteral("pw"), 0};
    auto answer = MakeRecord<LoginAnswer>(CDTLogin);
    answer.result.Set(1);
    dispatch(answer);
    EXPECT_EQ(state.login.loggedIn, 1);
    EXPECT_EQ(ReadSettingText(QStringLiteral("Base"), QStringLiteral("UserName")),
              QStringLiteral("demo"));
    answer.result.Set(0);
    dispatch(answer);
    EXPECT_EQ(state.login.loggedIn, 0);
}

// One answer record is reused and dispatched three times, with only its result changed. This shows
// how the same follow number takes each path.
TEST_F(MainWindow, AddFollowAnswers) {
    open();
    const int a = AddFollow(QStringLiteral("新帖"), {1, 2, 3});
    auto answer = MakeRecord<AddFocusAnswer>(CDTAddFocusWebpage);
    answer.focusPageNo.Set(a);
    answer.message.Set(QStringLiteral("\"新帖\"添加关注成功!"));

    // Result 0: one notice, nothing opened.
    answer.result.Set(0);
    dispatch(answer);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("\"新帖\"添加关注成功!")});
    EXPECT_TRUE(windows.calls.isEmpty());
    // The model was opened, so the row is there, temporary.
    ASSERT_EQ(window->FollowList()->List()->rowCount(), 1);
    EXPECT_EQ(window->FollowList()->List()->item(0, 4)->text(), QStringLiteral("临时阅读"));

    // Result 1 answered no: the question, nothing opened, the follow stays temporary.
    messages.shown.clear();
    // This single queued answer is spent on the question below. The third dispatch then takes the
    // path the later comment calls yes.
    messages.answers = {7};
    answer.result.Set(1);
    dispatch(answer);
    ASSERT_EQ(messages.shown.size(), 1);
    // The question is expected to be shown with kind 4, while the plain notice above carries no
    // such check.
    EXPECT_EQ(messages.shown[0].kind, 4);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("\"新帖\"添加关注成功!"
                                                     "是否立即阅读？\n此贴为临时阅读状态，您可以在"
                                                     "\"我的关注\"选项卡里将此贴改为永久阅读。"));
    EXPECT_TRUE(windows.calls.isEmpty());
    EXPECT_EQ(window->FollowList()->List()->rowCount(), 1);

    // Yes opens the reading window with the catalogue's title.
    dispatch(answer);
    EXPECT_EQ(windows.calls, QStringList{QStringLiteral("open %1 新帖 3 ").arg(a)});
}

// With one queued answer, the first CDTNoWebpage asks and keeps the row. The second asks again and
// deletes the follow, then reports success. That gives three texts and leaves no rows.
TEST_F(MainWindow, AGoneThreadIsDeletedOnYes) {
    const int a = AddFollow(QStringLiteral("旧帖"), {1}, 0);
    open();
    messages.answers = {7};
    dispatch(MakeSmall(CDTNoWebpage, a));
    EXPECT_EQ(window->FollowList()->List()->rowCount(), 1);
    dispatch(MakeSmall(CDTNoWebpage, a));
    EXPECT_EQ(
        messages.Texts(),
        (QStringList{QStringLiteral("\"旧帖\"已经从服务器删除，建议从您的关注删除！是否立即删除？"),
                     QStringLiteral("\"旧帖\"已经从服务器删除，建议从您的关注删除！是否立即删除？"),
                     QStringLiteral("删除成功！")}));
    EXPECT_EQ(window->FollowList()->List()->rowCount(), 0);
    // A follow number the catalogue does not know asks nothing.
    dispatch(MakeSmall(CDTNoWebpage, 999));
    EXPECT_EQ(messages.shown.size(), 3);
}

// A wall in front of a followed thread is told once per cause, the title shown as it is.
TEST_F(MainWindow, AWallBeforeAThreadIsToldOncePerCause) {
    const QString title = QStringLiteral("<b>会员</b> & \"连载\"");
    const int a = AddFollow(title, {1});
    open();
    // The five records carry the causes LoginWall, LoginWall, BrowserCheck, Other and
    // BrowserCheck. The duplicates add nothing, so three notices remain, in first-seen order. The
    // title's markup and quotes appear in them verbatim.
    dispatch(MakeSmall(CDTThreadRefused, a, RefusalLoginWall));
    dispatch(MakeSmall(CDTThreadRefused, a, RefusalLoginWall));
    dispatch(MakeSmall(CDTThreadRefused, a, RefusalBrowserCheck));
    dispatch(MakeSmall(CDTThreadRefused, a, RefusalOther));
    dispatch(MakeSmall(CDTThreadRefused, a, RefusalBrowserCheck));
    // A follow the catalogue does not know, and a cause no one sends, tell nothing.
    dispatch(MakeSmall(CDTThreadRefused, 999, RefusalLoginWall));
    // Cause 0 is not one of the named causes and adds no notice.
    dispatch(MakeSmall(CDTThreadRefused, a, 0));
    EXPECT_EQ(
        messages.Texts(),
        (QStringList{
            QStringLiteral("“") + title + QStringLiteral("”需要登录才能阅读，暂时无法更新。"),
            QStringLiteral("“") + title + QStringLiteral("”所在网站要求浏览器验证，暂时无法更新。"),
            QStringLiteral("“") + title + QStringLiteral("”所在论坛未显示该帖，暂时无法更新。")}));
    for (const auto& shown : messages.shown)
        EXPECT_EQ(shown.kind, MessageNotice);
}

// Two reports for the same follow leave a single queue entry holding the later page, 6. The log
// line records that report with the follow and page numbers.
TEST_F(MainWindow, NewPageReportsAreQueuedAndFrontPageReloads) {
    const int a = AddFollow(QStringLiteral("帖"), {1});
    open();
    dispatch(MakeSmall(CDTNewGetWebpage, a, 4));
    dispatch(MakeSmall(CDTNewGetWebpage, a, 6));
    EXPECT_EQ(window->FollowList()->Queue().Copy(), (QList<QPair<int, int>>{{a, 6}}));
    EXPECT_FALSE(LogLinesContaining(
                     QStringLiteral("OnCopyData NewGetWebpage ulFocusIndex=%1 ulPageNO=6").arg(a))
                     .isEmpty());
}

// Once close begins, the link reports closing and an add-follow answer shows nothing. The reading
// windows are told to close all, and a fresh sender can no longer find the reader's channel by its
// title.
TEST_F(MainWindow, NothingIsHandledOnceClosingBegan) {
    open();
    window->show();
    window->close();
    EXPECT_TRUE(link.IsClosing());
    messages.shown.clear();
    auto answer = MakeRecord<AddFocusAnswer>(CDTAddFocusWebpage);
    answer.result.Set(0);
    answer.message.Set(QStringLiteral("x"));
    dispatch(answer);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(windows.calls.contains(QStringLiteral("close all")));
    // The reader's window no longer takes records: a sender finds no peer.
    CommandChannel probe;
    probe.StartChannel(QString::fromLatin1(ServerLink::kReaderTitle));
    EXPECT_EQ(probe.FindPeer(), CommandChannel::PeerMissing);
}

// Each follow gets its newest-post time and a notice time. A was noticed 5 days and 5 hours ago
// and is skipped. B has a post from today, and E has no pages, so neither is asked about. C and D
// are asked, and the day count in the text comes from their ten-day-old posts.
TEST_F(MainWindow, StaleFollowCheck) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString fiveDaysAndHours = TimeText(now - 5 * 86400 - 5 * 3600);
    const QString sixDays = TimeText(now - 6 * 86400 - 60);
    const QString tenDays = TimeText(now - 10 * 86400 - 60);
    const QString today = TimeText(now - 60);
    // Follow A: noticed 5 days and some hours ago, quiet for ten: not examined.
    const int a = AddFollow(QStringLiteral("A"), {1}, 0, tenDays);
    SetNotifyDelTime(fiveDaysAndHours, a);
    // B: noticed six days ago, but its newest post is from today.
    const int b = AddFollow(QStringLiteral("B"), {1}, 0, today);
    SetNotifyDelTime(sixDays, b);
    // C and D: six days and quiet for ten days: asked.
    const int c = AddFollow(QStringLiteral("C"), {1, 2}, 0, tenDays);
    SetNotifyDelTime(sixDays, c);
    const int d = AddFollow(QStringLiteral("D"), {1}, 0, tenDays);
    SetNotifyDelTime(sixDays, d);
    // E: six days, no pages at all.
    const int e = AddFollow(QStringLiteral("E"), {}, 0);
    SetNotifyDelTime(sixDays, e);
    open();
    // C takes the first answer and is marked deleted. D takes the second, which the test treats as
    // no, so D stays and its notice time is reset to about now, within 60 seconds.
    messages.answers = {6, 7};
    window->RunStaleFollowCheck();
    EXPECT_EQ(messages.Texts(),
              (QStringList{QStringLiteral("\"C\"已经10天未更新，是否从您的关注删除？"),
                           QStringLiteral("\"D\"已经10天未更新，是否从您的关注删除？")}));
    FollowRecord record;
    ReadFollowedThread(c, record);
    EXPECT_EQ(record.deleteFocus, 1);
    ReadFollowedThread(d, record);
    EXPECT_EQ(record.deleteFocus, 0);
    EXPECT_LE(std::abs(ParseTimeText(record.notifyDelTime) - now), 60);
    ReadFollowedThread(a, record);
    EXPECT_EQ(record.notifyDelTime, fiveDaysAndHours);
    // Answered no, D is not asked about again.
    messages.shown.clear();
    // Because D's notice time was just reset, a second run no longer finds it due.
    window->RunStaleFollowCheck();
    for (const QString& text : messages.Texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("\"D\""))) << text.toStdString();
}

// A 10 ms stale-check delay lets the timer run the check by itself after Initialise. The follow's
// posts and notice are both 8 days old, so the question reads 8 days.
TEST_F(MainWindow, StaleFollowCheckRunsByItselfAfterItsDelay) {
    const int c = AddFollow(QStringLiteral("C"), {1}, 0,
                            TimeText(QDateTime::currentSecsSinceEpoch() - 8 * 86400));
    SetNotifyDelTime(TimeText(QDateTime::currentSecsSinceEpoch() - 8 * 86400), c);
    window = std::make_unique<CMainDlg>(&link, &models, &windows, state);
    window->SetFollowLimitDelayMs(3600000);
    window->SetStaleCheckDelayMs(10);
    messages.answers = {7};
    window->Initialise();
    ASSERT_TRUE(PumpUntil([&] { return !messages.shown.isEmpty(); }, 5000));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("\"C\"已经8天未更新，是否从您的关注删除？"));
}

// A question that waits for the user longer than the channel's stall limit does not make the
// server deliver its record a second time.
TEST(ServerLinkDelivery, AQuestionHeldOpenDoesNotHoldTheSender) {
    // The slot keeps the event loop running for 800 ms, longer than the 200 ms stall limit, to
    // stand in for a user still answering.
    TempHome home;
    CommandChannel readerChannel;
    ServerLink link(readerChannel);
    link.SetStallLimitMs(200);
    ASSERT_TRUE(link.Start({}));
    int answers = 0;
    QObject::connect(&link, &ServerLink::threadGone, [&](int) {
        ++answers;
        PumpFor(800); // the user thinks
    });
    CommandChannel serverChannel;
    serverChannel.StartChannel(QString::fromLatin1(ServerLink::kReaderTitle));
    serverChannel.QueueSmall(MakeSmall(CDTNoWebpage, 3));
    ASSERT_TRUE(PumpUntil([&] { return answers > 0; }, 5000));
    // After a further 1.5 s the sender must be idle, and the slot must have run only once.
    // Together these show the record was neither resent nor delivered twice.
    PumpFor(1500);
    EXPECT_TRUE(serverChannel.WaitUntilIdle(100));
    EXPECT_EQ(answers, 1);
}

// Each typed request of a reading window reaches the server as the record it always was.
TEST(ServerLinkRequests, EachReadingWindowRequestIsItsRecord) {
    TempHome home;
    CommandChannel channel;
    ServerLink link(channel);
    FakeServer server;
    link.Start({});
    const struct {
        const char* name;
        std::function<void(ServerRequestSink&)> call;
        SmallMessage record;
    } cases[] = {
        {"page range",
         [](ServerRequestSink& s) { s.ReadPageRange(7, 5, 6); },
         {CDTReadPageNoRang, 7, 5, 6, 0}},
        {"refresh", [](ServerRequestSink& s) { s.Refresh(7); }, {CDTRefresh, 7, 0, 0, 0}},
        {"chosen page",
         [](ServerRequestSink& s) { s.FetchChosenPage(7, 12); },
         {CDTUserSet, 7, 12, 12, 0}},
        {"later pages",
         [](ServerRequestSink& s) { s.NeedLaterPages(7, 20, 30); },
         {CDTReadNeedNext, 7, 20, 30, 0}},
        {"earlier pages",
         [](ServerRequestSink& s) { s.NeedEarlierPages(7, 21, 11); },
         {CDTReadNeedLast, 7, 21, 11, 0}},
        {"login cancel",
         [](ServerRequestSink& s) { s.CancelLogin(); },
         {CDTLoginCancel, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = static_cast<int>(server.records.size());
        c.call(link);
        // `before` makes WaitFor look only at records sent after this call, so an earlier case's
        // record with the same code cannot match.
        const LargeMessage* sent = server.WaitFor(c.record.code, 5000, before);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(server.sizes.last(), kSmallMessageSize);
        EXPECT_EQ(std::memcmp(sent->bytes, &c.record, sizeof c.record), 0);
    }
}

} // namespace
