// The desktop notifier on a private session bus: what it sends, how forum text is sent, what
// a click reports, and what happens without a notification service.
#include "reader/notices/DesktopNotifier.h"
#include "tests/reader/notices/NoticeBus.h"
#include "tests/support/Wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

NewPostNotice SampleNotice() {
    NewPostNotice notice;
    notice.followNo = 7;
    notice.title = QStringLiteral("<i>连载</i> & 更新");
    notice.authors = {QStringLiteral("楼主<b>"), QStringLiteral("甲")};
    notice.count = 3;
    notice.first =
        ThreadPost{12, notice.authors.first(), QStringLiteral("2024-01-02 03:04:05"), QString()};
    notice.firstLine = QStringLiteral("第一行 <a href=\"x\">链接</a> & 'AT&T'");
    return notice;
}

class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.Missing())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.Running()) << "dbus-daemon gave no address";
    }
    PrivateSessionBus bus;
};

TEST_F(DesktopNotifierTest, ForumTextIsEscapedExactlyWhenTheServiceReadsMarkup) {
    const NewPostNotice notice = SampleNotice();
    const QString plain =
        QStringLiteral("楼主<b>、甲发表了3条新回复\n第一行 <a href=\"x\">链接</a> & "
                       "'AT&T'");
    const struct {
        bool markup;
        QString body;
    } cases[] = {
        {false, plain},
        {true,
         QStringLiteral("楼主&lt;b&gt;、甲发表了3条新回复\n第一行 &lt;a href=&quot;x&quot;&gt;"
                        "链接&lt;/a&gt; &amp; &apos;AT&amp;T&apos;")},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        FakeNotificationService service;
        const QString suffix = QString::number(round++);
        ASSERT_TRUE(service.Register(bus.Connect(QStringLiteral("service") + suffix), c.markup));
        DesktopNotifier notifier(bus.Connect(QStringLiteral("reader") + suffix));
        QSignalSpy shown(&notifier, &DesktopNotifier::shown);
        notifier.Show(notice);
        ASSERT_TRUE(PumpUntil([&] { return shown.count() == 1; }));
        ASSERT_EQ(service.calls.size(), 1);
        const FakeNotificationService::Call& call = service.calls.first();
        EXPECT_EQ(call.appName, QStringLiteral("Quillmere"));
        // The summary is never markup.
        EXPECT_EQ(call.summary, notice.title);
        EXPECT_EQ(call.body, c.body);
        EXPECT_EQ(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("阅读")}));
        EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(),
                  QStringLiteral("quillmere"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service") + suffix);
    }
}

TEST_F(DesktopNotifierTest, TheDefaultActionOfAShownNoticeReportsItsFollowAndPage) {
    FakeNotificationService service;
    ASSERT_TRUE(service.Register(bus.Connect(QStringLiteral("service")), false));
    DesktopNotifier notifier(bus.Connect(QStringLiteral("reader")));
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    NewPostNotice other = SampleNotice();
    other.followNo = 9;
    other.first.pageNo = 4;
    notifier.Show(SampleNotice());
    notifier.Show(other);
    ASSERT_TRUE(PumpUntil([&] { return shown.count() == 2; }));
    ASSERT_EQ(service.calls.size(), 2);

    // Another action, an unknown notice: nothing. Then the second notice's click.
    service.InvokeAction(service.calls[0].id, QStringLiteral("dismiss"));
    service.InvokeAction(service.calls[1].id + 100, QStringLiteral("default"));
    service.InvokeAction(service.calls[1].id, QStringLiteral("default"));
    ASSERT_TRUE(PumpUntil([&] { return activated.count() >= 1; }));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 9);
    EXPECT_EQ(activated[0][1].toInt(), 4);
}

TEST_F(DesktopNotifierTest, WithoutAServiceTheNoticeIsReportedUnavailable) {
    DesktopNotifier notifier(bus.Connect(QStringLiteral("reader")));
    QSignalSpy unavailable(&notifier, &DesktopNotifier::unavailable);
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    notifier.Show(SampleNotice());
    ASSERT_TRUE(PumpUntil([&] { return unavailable.count() == 1; }, 10000));
    EXPECT_EQ(unavailable[0][0].value<NewPostNotice>().followNo, 7);
    EXPECT_EQ(shown.count(), 0);
}

} // namespace
