// Records from the reader become the typed calls that serve them; nothing else gets through.
#include "server/engine/CommandDispatcher.h"
#include "common/Log.h"
#include "server/engine/EngineRequests.h"
#include "server/engine/FollowWorkflow.h"
#include "server/fetch/forms/LoginForm.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "tests/server/engine/RecordingSink.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Writes each call as "Name(values)".
class CallLog : public ReaderRequests {
public:
    // Each override appends one entry, so a test can join them and compare the whole sequence of
    // calls; an empty list means the dispatcher made no call at all.
    QStringList calls;

    void Exit() override { calls << QStringLiteral("Exit()"); }
    void Follow(const QString& address, const QString& label) override {
        calls << QStringLiteral("Follow(%1|%2)").arg(address, label);
    }
    // Arguments are joined with "|", so an empty verify code still shows as a trailing separator,
    // as in "Login(demo|demo123|)".
    void Login(const QString& userName, const QString& password,
               const QString& verifyCode) override {
        calls << QStringLiteral("Login(%1|%2|%3)").arg(userName, password, verifyCode);
    }
    void CancelLogin() override { calls << QStringLiteral("CancelLogin()"); }
    void Reply(int focusPageNo, const QString& text) override {
        calls << QStringLiteral("Reply(%1|%2)").arg(focusPageNo).arg(text);
    }
    void Refresh(int focusPageNo) override {
        calls << QStringLiteral("Refresh(%1)").arg(focusPageNo);
    }
    // All three numbers are kept in the order received; Small(CDTUserSet, 7, 30, 30) is expected
    // as "FetchChosenPage(7,30,30)".
    void FetchChosenPage(int focusPageNo, int wantedPage, int wantedAgain) override {
        calls << QStringLiteral("FetchChosenPage(%1,%2,%3)")
                     .arg(focusPageNo)
                     .arg(wantedPage)
                     .arg(wantedAgain);
    }
    void NeedLaterPages(int focusPageNo, int firstPage, int lastPage) override {
        calls << QStringLiteral("NeedLaterPages(%1,%2,%3)")
                     .arg(focusPageNo)
                     .arg(firstPage)
                     .arg(lastPage);
    }
    // The test sends first page 9 and last page 4 and expects them in that order, so the
    // dispatcher must pass them on as they arrive, unsorted.
    void NeedEarlierPages(int focusPageNo, int firstPage, int lastPage) override {
        calls << QStringLiteral("NeedEarlierPages(%1,%2,%3)")
                     .arg(focusPageNo)
                     .arg(firstPage)
                     .arg(lastPage);
    }
    void FetchThreadPictures(int focusPageNo) override {
        calls << QStringLiteral("FetchThreadPictures(%1)").arg(focusPageNo);
    }
    void PrioritisePictures(int focusPageNo, int firstPage, int lastPage) override {
        calls << QStringLiteral("PrioritisePictures(%1,%2,%3)")
                     .arg(focusPageNo)
                     .arg(firstPage)
                     .arg(lastPage);
    }
    void WriteLog() override { calls << QStringLiteral("WriteLog()"); }
};

// A received block: the record zero-padded to the large size, and the bytes that came.
struct Received {
    // The buffer always has the large size, even for small messages, so Dispatch is handed the
    // same record type whatever arrived; size tells how many bytes really came.
    std::shared_ptr<LargeMessage> record = std::make_shared<LargeMessage>();
    int size = kSmallMessageSize;
};

// Zeroes the whole large buffer before copying the small message to its start, so every byte past
// it is defined zero padding; unused values a to d default to 0.
Received Small(int code, int a = 0, int b = 0, int c = 0, int d = 0) {
    Received r;
    std::memset(r.record->bytes, 0, kLargeMessageSize);
    const SmallMessage small = MakeSmall(code, a, b, c, d);
    std::memcpy(r.record->bytes, &small, sizeof small);
    return r;
}

// ToLarge lays the typed record out as a large block, and the whole block counts as received.
template <typename Layout> Received Large(const Layout& layout) {
    Received r;
    *r.record = ToLarge(layout);
    r.size = kLargeMessageSize;
    return r;
}

// The same large layout cut to a small record's length.
template <typename Layout> Received Cut(const Layout& layout) {
    // Starts from the full large record and then throws away everything past the small size.
    Received r = Large(layout);
    // Fields that lie past the small length now read as zeros; the cases using Cut expect no call,
    // so the dispatcher must refuse these by size rather than read the padding as empty values.
    std::memset(r.record->bytes + kSmallMessageSize, 0, kLargeMessageSize - kSmallMessageSize);
    r.size = kSmallMessageSize;
    return r;
}

// The record carries code CDTAddFocusWebpage, with address and label written through each field's
// Set.
AddFocusRequest FollowRequestRecord(const QString& address, const QString& label) {
    auto add = MakeRecord<AddFocusRequest>(CDTAddFocusWebpage);
    add.address.Set(address);
    add.label.Set(label);
    return add;
}

LoginRequest LoginRequestRecord(const QString& user, const QString& password, const QString& code) {
    auto login = MakeRecord<LoginRequest>(CDTLogin);
    login.userName.Set(user);
    login.password.Set(password);
    login.verifyCode.Set(code);
    return login;
}

// The reply number and text are written into a CDTReply record, which Large then sends in a large
// block.
ReplyRequest ReplyRequestRecord(int focusPageNo, const QString& text) {
    auto reply = MakeRecord<ReplyRequest>(CDTReply);
    reply.focusPageNo.Set(focusPageNo);
    reply.text.Set(text);
    return reply;
}

TEST(CommandDispatcher, EachRecordReachesItsCallWithItsValues) {
    // A reply text that fills its field with no terminator is read to the field's end.
    auto unterminated = ReplyRequestRecord(3, QString());
    // The text field is cleared and then filled with 5001 two-byte UTF-16 units of one character,
    // leaving no zero unit to end it, so the read must stop at the field's end.
    std::memset(unterminated.text.bytes, 0, sizeof unterminated.text.bytes);
    for (int i = 0; i < 5001; ++i) {
        const char16_t unit = u'字';
        std::memcpy(unterminated.text.bytes + 2 * i, &unit, 2);
    }
    const QString filled(5001, QChar(u'字'));
    // A record the reader sends small may come in a large block: the code decides.
    auto refreshInLarge = MakeRecord<ReplyRequest>(CDTRefresh);
    refreshInLarge.focusPageNo.Set(41);

    const struct {
        const char* name;
        Received received;
        // An empty call means both no call in the log and a false return from Dispatch, as checked
        // below.
        QString call; // empty: ignored
    } cases[] = {
        {"exit", Small(CDTAppExit), "Exit()"},
        {"follow",
         Large(
             FollowRequestRecord("http://bbs.forum.localhost/post-free-1002-1.shtml", "\"标题\"")),
         "Follow(http://bbs.forum.localhost/post-free-1002-1.shtml|\"标题\")"},
        {"login", Large(LoginRequestRecord("demo", "demo123", "AB12")), "Login(demo|demo123|AB12)"},
        {"login without a code", Large(LoginRequestRecord("demo", "demo123", "")),
         "Login(demo|demo123|)"},
        {"login cancel", Small(CDTLoginCancel), "CancelLogin()"},
        {"reply", Large(ReplyRequestRecord(9, "顶一下")), "Reply(9|顶一下)"},
        {"reply text without its end", Large(unterminated), "Reply(3|" + filled + ")"},
        {"refresh", Small(CDTRefresh, 7), "Refresh(7)"},
        {"refresh in a large block", Large(refreshInLarge), "Refresh(41)"},
        {"chosen page", Small(CDTUserSet, 7, 30, 30), "FetchChosenPage(7,30,30)"},
        {"write log", Small(CDTWriteLog), "WriteLog()"},
        {"later pages", Small(CDTReadNeedNext, 7, 3, 9), "NeedLaterPages(7,3,9)"},
        {"earlier pages", Small(CDTReadNeedLast, 7, 9, 4), "NeedEarlierPages(7,9,4)"},
        {"thread pictures", Small(CDTReadWebpage, 7), "FetchThreadPictures(7)"},
        {"pictures on screen", Small(CDTReadPageNoRang, 7, 2, 4), "PrioritisePictures(7,2,4)"},
        // Nothing to do, or not a request at all.
        {"change verify code", Small(CDTChangeVerifyCode), ""},
        {"find server", Small(CDTFindSvr), ""},
        {"an answer's code", Small(CDTNewGetWebpage, 7, 2), ""},
        {"a picture record's code", Small(CDTGetImg, 7), ""},
        {"unknown code", Small(22, 7), ""},
        {"negative code", Small(-1, 7), ""},
        {"largest code", Small(INT_MAX, 7), ""},
        // A large request cut to a small record would be read from the padding.
        {"follow in a small record", Cut(FollowRequestRecord("http://a", "x")), ""},
        {"login in a small record", Cut(LoginRequestRecord("demo", "demo123", "")), ""},
        {"reply in a small record", Cut(ReplyRequestRecord(9, "x")), ""},
    };
    // Each case gets a fresh CallLog and dispatcher, so a call from one case cannot show up in the
    // next.
    for (const auto& c : cases) {
        CallLog log;
        const CommandDispatcher dispatcher(log);
        const bool called = dispatcher.Dispatch(*c.received.record, c.received.size);
        // Joining with ';' means that two calls made for one record would read "A;B" and fail the
        // match.
        EXPECT_EQ(log.calls.join(QLatin1Char(';')).toStdString(), c.call.toStdString()) << c.name;
        // Dispatch's result must say whether a request call was made; ignored and rejected records
        // return false.
        EXPECT_EQ(called, !c.call.isEmpty()) << c.name;
    }
}

TEST(CommandDispatcher, PageRequestsLogTheirOwnNames) {
    // Clearing the log first means that only lines from the two dispatches below are counted.
    ClearLog();
    CallLog log;
    const CommandDispatcher dispatcher(log);
    dispatcher.Dispatch(*Small(CDTReadNeedNext, 7, 3, 9).record, kSmallMessageSize);
    dispatcher.Dispatch(*Small(CDTReadNeedLast, 8, 9, 4).record, kSmallMessageSize);
    // Exactly one line mentions focus 7, so the second record, with focus 8, is not logged under
    // the first one's values.
    EXPECT_EQ(LogLinesContaining(QStringLiteral("ulFocusIndex=7")).size(), 1);
    EXPECT_EQ(LogLinesContaining(
                  QStringLiteral("CDTReadNeedNext ulFocusIndex=7 ulBeginPageNO=3 ulEndPageNO=9"))
                  .size(),
              1);
    EXPECT_EQ(LogLinesContaining(
                  QStringLiteral("CDTReadNeedLast ulFocusIndex=8 ulBeginPageNO=9 ulEndPageNO=4"))
                  .size(),
              1);
}

// The engine's own parts, without any thread running: what a request queues is left in the
// queues for the test to read.
class EngineRequestsTest : public ::testing::Test {
protected:
    // One followed thread is put in the catalogue and loaded, and its focus number is read back
    // from the loaded row rather than assumed, because every test addresses the follow by that
    // number.
    void SetUp() override {
        ASSERT_TRUE(EnsureCatalogueFile());
        ASSERT_TRUE(AddFollowedThread(kThreadAddress, QStringLiteral("标题"),
                                      QStringLiteral("楼主"), QStringLiteral("t1.db"), 12));
        ASSERT_TRUE(state_.follows.Load());
        ASSERT_EQ(state_.follows.Rows().size(), 1);
        followNo_ = state_.follows.Rows()[0].focusPageNo;
    }

    // The record and its received size are passed on unchanged, as the reader's channel would
    // deliver them.
    bool Dispatch(const Received& received) {
        return dispatcher_.Dispatch(*received.record, received.size);
    }

    const QString kThreadAddress =
        QStringLiteral("http://www.forum.localhost/publicforum/content/free/1/1001-1.shtml");
    // Members are built in declaration order, so the sink, queues, state, indexer and registry
    // exist before reader_ and engine_ take references to them; moving these lines would hand over
    // references to unbuilt objects.
    TempHome home_;
    RecordingSink sink_;
    ReaderLink reader_{sink_};
    FetchQueues queues_;
    EngineState state_;
    SearchIndexer indexer_;
    ThreadRegistry threads_;
    const EngineContext engine_{threads_, queues_, state_, reader_, indexer_};
    // The dispatcher is built on real EngineRequests, so its calls fill queues_ and state_ instead
    // of a call log.
    EngineRequests requests_{engine_};
    const CommandDispatcher dispatcher_{requests_};
    int followNo_ = 0;
};

TEST_F(EngineRequestsTest, RecordsStartTheirWorkflows) {
    // The chosen page goes to the navigating loader at the front, for the follow's address.
    ASSERT_TRUE(Dispatch(Small(CDTUserSet, followNo_, 5, 5)));
    // One request object is reused for every pop in this test, and each pop overwrites it.
    WebpageInfo request;
    // The chosen page comes out of the navigation queue; payload number 0 holds the wanted page,
    // 5, taken from the record.
    ASSERT_TRUE(queues_.PopBrowser(&request));
    EXPECT_EQ(request.address, kThreadAddress);
    EXPECT_EQ(request.task.type, TaskUserPage);
    EXPECT_EQ(request.task.followNumber, followNo_);
    EXPECT_EQ(request.task.databaseFile, QStringLiteral("t1.db"));
    EXPECT_EQ(request.task.PayloadNumber(0), 5);

    // A follow number nobody follows queues nothing.
    ASSERT_TRUE(Dispatch(Small(CDTUserSet, followNo_ + 100, 5, 5)));
    EXPECT_EQ(queues_.navigation.Size(), 0);

    // A login carries its values into the loader's task.
    ASSERT_TRUE(Dispatch(Large(LoginRequestRecord("demo", "demo123", "AB12"))));
    ASSERT_TRUE(queues_.PopBrowserLogin(&request));
    EXPECT_EQ(request.task.LoginUserName(), QStringLiteral("demo"));
    EXPECT_EQ(request.task.LoginPassword(), QStringLiteral("demo123"));
    EXPECT_EQ(request.task.LoginCode(), QStringLiteral("AB12"));

    // A follow of a page address is downloaded with its label kept for the answer.
    const QString address =
        QStringLiteral("http://www.forum.localhost/publicforum/content/free/1/2002-1.shtml");
    ASSERT_TRUE(Dispatch(Large(FollowRequestRecord(address, QStringLiteral("\"新帖\"")))));
    // A follow goes to the direct queue rather than to the navigation queue used for the chosen
    // page.
    ASSERT_TRUE(queues_.PopDirect(&request));
    EXPECT_EQ(request.address, address);
    EXPECT_EQ(request.task.type, TaskFollowFirstPage);
    EXPECT_EQ(request.task.Label(), QStringLiteral("\"新帖\""));

    // A login cancel only raises the shared loginCancel flag from 0 to 1 and queues nothing.
    EXPECT_EQ(state_.loginCancel.load(), 0);
    ASSERT_TRUE(Dispatch(Small(CDTLoginCancel)));
    EXPECT_EQ(state_.loginCancel.load(), 1);

    // None of these answers the reader by itself.
    EXPECT_TRUE(sink_.queued.empty());
}

TEST_F(EngineRequestsTest, ExitRunsTheProgramsActionOnceItIsSet) {
    // Dispatch returns true even before an action is set, because the Exit call itself was made.
    EXPECT_TRUE(Dispatch(Small(CDTAppExit))) << "no action yet: nothing happens";
    int exits = 0;
    // Once an action is set, one exit record runs it exactly once.
    requests_.SetExitAction([&exits] { ++exits; });
    ASSERT_TRUE(Dispatch(Small(CDTAppExit)));
    EXPECT_EQ(exits, 1);
}

} // namespace
