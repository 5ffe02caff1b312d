// The message box, the add-follow dialog and the login dialog, offscreen.
#include "common/Settings.h"
#include "reader/CLoginDlg.h"
#include "reader/follow/CAddFocusWebpageDlg.h"
#include "reader/session/ReaderState.h"
#include "reader/session/ServerLink.h"
#include "reader/ui/CMsgBoxDlg.h"
#include "reader/ui/ShowMessage.h"
#include "skin/CSkinButton.h"
#include "skin/CTransparentStatic.h"
#include "tests/reader/ReaderTestKit.h"
#include "tests/support/TempHome.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Breaks at width 440. A \r\n pair counts as one break and the \r is dropped, an empty line
// between two line feeds stays as an empty line, and a long run with no blank, Latin or Chinese,
// is cut wherever it reaches the width.
TEST(MessageBox, BreaksAtLineFeedsAndAt440Pixels) {
    QWidget probe;
    const QFontMetrics metrics(probe.font());
    const QString longWord(200, QLatin1Char('x'));
    const QString longChinese = QString(80, QChar(0x5b57)); // 字
    struct Case {
        QString text;
        QStringList expectedStart; // the first lines exactly, when given
        int minLines;
    } cases[] = {
        {QStringLiteral("一\n二\r\n三"),
         {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")},
         3},
        {QStringLiteral("a\n\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}, 3},
        {longWord, {}, 2},
        {longChinese, {}, 2},
        {QStringLiteral("short"), {QStringLiteral("short")}, 1},
    };
    for (const Case& c : cases) {
        const QStringList lines = CMsgBoxDlg::BreakText(c.text, metrics, 440);
        SCOPED_TRACE(c.text.left(20).toStdString());
        EXPECT_GE(lines.size(), c.minLines);
        // value() gives an empty string past the end, so too few lines fail the comparison instead
        // of reading out of range.
        for (qsizetype i = 0; i < c.expectedStart.size(); ++i)
            EXPECT_EQ(lines.value(i), c.expectedStart[i]);
        QString joined;
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), 440) << line.toStdString();
            EXPECT_FALSE(line.contains(QLatin1Char('\r')));
            joined += line;
        }
        // Nothing is lost but the line breaks.
        QString flat = c.text;
        flat.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        EXPECT_EQ(joined, flat);
    }
}

TEST(MessageBox, BreaksAtABlankWhenTheLineHasOne) {
    QWidget probe;
    const QFontMetrics metrics(probe.font());
    // Two words of about 300 pixels each.
    const int n = 300 / metrics.horizontalAdvance(QLatin1Char('a'));
    const QString text =
        QString(n, QLatin1Char('a')) + QLatin1Char(' ') + QString(n, QLatin1Char('b'));
    const QStringList lines = CMsgBoxDlg::BreakText(text, metrics, 440);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(n, QLatin1Char('a')));
    EXPECT_EQ(lines[1], QString(n, QLatin1Char('b')));
}

// Type 0 shows only yes with result 1, type 1 adds cancel, type 4 shows yes and no with yes
// returning 6, and type 1128 shows a single button like type 0. The height is the text lines plus
// 120, the text starts at (80, 50), and the width is the text width plus 100.
TEST(MessageBox, SizeButtonsAndResultsByType) {
    struct Case {
        int type;
        bool yesShown, noShown, cancelShown;
        int yesResult;
    } cases[] = {{0, true, false, false, 1},
                 {1, true, false, true, 1},
                 {4, true, true, false, 6},
                 {1128, true, false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CMsgBoxDlg box;
        box.SetOkCancelTexts(QStringLiteral("确定"), QStringLiteral("取消"));
        box.SetYesNoTexts(QStringLiteral("是"), QStringLiteral("否"));
        box.SetMessage(c.type, QStringLiteral("一行\n两行"), QStringLiteral("消息"));
        EXPECT_EQ(box.YesButton()->isVisibleTo(&box), c.yesShown);
        EXPECT_EQ(box.NoButton()->isVisibleTo(&box), c.noShown);
        EXPECT_EQ(box.CancelButton()->isVisibleTo(&box), c.cancelShown);
        const int lineHeight = QFontMetrics(box.font()).height();
        EXPECT_EQ(box.height(), 2 * lineHeight + 120);
        EXPECT_EQ(box.TextRect().topLeft(), QPoint(80, 50));
        EXPECT_EQ(box.width(), box.TextRect().width() + 100);
        // The buttons stand 10 pixels above the bottom edge, one centred or two around the centre.
        EXPECT_EQ(box.YesButton()->geometry().bottom(), box.height() - 11);
        if (c.noShown || c.cancelShown)
            EXPECT_EQ(box.YesButton()->geometry().right(), box.width() / 2 - 6);
        else
            EXPECT_EQ(box.YesButton()->geometry().center().x(), box.width() / 2 - 1);
        // Queued on a zero timer so the click happens inside the event loop of exec(), which then
        // returns the result of the yes button.
        QTimer::singleShot(0, box.YesButton(), &QPushButton::click);
        EXPECT_EQ(box.exec(), c.yesResult);
    }
}

TEST(MessageBox, TextHeightStopsAt420) {
    CMsgBoxDlg box;
    box.SetMessage(0, QString(200, QLatin1Char('\n')), QStringLiteral("消息"));
    // 200 line feeds make 201 lines, but the text height stops at 420, so the box is 540 high.
    EXPECT_EQ(box.height(), 420 + 120);
}

TEST(MessageBox, EscDoesNothingEnterActsAsTheFocusedButton) {
    CMsgBoxDlg box;
    box.SetYesNoTexts(QStringLiteral("是"), QStringLiteral("否"));
    box.SetMessage(4, QStringLiteral("是否？"), QStringLiteral("消息"));
    int result = -1;
    // The keys are sent from inside the event loop of exec(). Escape must leave the box open, and
    // Return with focus on no must end it with 7.
    QTimer::singleShot(0, &box, [&] {
        QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_TRUE(box.isVisible());
        box.NoButton()->setFocus();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    result = box.exec();
    EXPECT_EQ(result, 7);
}

// Called with no caption, the recorder sees the default caption, returns its queued answer, and
// records kind 4 for MessageQuestion.
TEST(ShowMessageSeam, EmptyCaptionBecomesMessage) {
    MessageRecorder recorder;
    recorder.answers = {7};
    EXPECT_EQ(ShowMessage(MessageQuestion, nullptr, QStringLiteral("问")), 7);
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].caption, QStringLiteral("消息"));
    EXPECT_EQ(recorder.shown[0].kind, 4);
}

TEST(AddFollowDialog, AddressRule) {
    const QString host = QStringLiteral("forum.localhost:8080");
    struct Case {
        const char* typed;
        const char* sent; // empty: rejected
    } cases[] = {
        {"http://www.forum.localhost:8080/t/1-1.shtml",
         "http://www.forum.localhost:8080/t/1-1.shtml"},
        {"HTTP://WWW.FORUM.LOCALHOST:8080/T/1-1.SHTML",
         "http://www.forum.localhost:8080/t/1-1.shtml"},
        {"www.forum.localhost:8080/t/1-1.shtml", "http://www.forum.localhost:8080/t/1-1.shtml"},
        {"see http://x/ forum.localhost:8080", "see http://x/ forum.localhost:8080"},
        {"https://www.forum.localhost:8080/t", "https://www.forum.localhost:8080/t"},
        {"http://www.other.localhost/t/1-1.shtml", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAddFocusWebpageDlg::AcceptedAddress(QString::fromUtf8(c.typed), host),
                  QString::fromUtf8(c.sent))
            << c.typed;
}

TEST(AddFollowDialog, ProgressDotsCycleBySix) {
    // ProgressText(tick) appends tick mod 6 dots, so tick 6 gives none and tick 7 gives one.
    const int expected[] = {1, 2, 3, 4, 5, 0, 1, 2};
    const QString base = QStringLiteral("正在处理，可能需要十几秒钟，请耐心等候");
    for (int tick = 1; tick <= 8; ++tick)
        EXPECT_EQ(CAddFocusWebpageDlg::ProgressText(tick),
                  base + QString(expected[tick - 1], QLatin1Char('.')));
}

TEST(AddFollowDialog, SendsTheAcceptedAddressAndWaitsForTheAnswer) {
    TempHome home;
    // ReloadHosts makes the settings' forum host take effect before the dialog checks addresses
    // against it.
    home.WriteFile(QStringLiteral("Quillmere.ini"), "[Hosts]\nForumBareHost=forum.localhost\n");
    ReloadHosts();
    CommandChannel channel;
    ServerLink link(channel);
    FakeServer server;
    link.Start({});
    MessageRecorder messages;
    CAddFocusWebpageDlg dialog(&link);

    // An address on another host is refused with a message, and the edit keeps its text and stays
    // enabled for correction.
    dialog.AddressEdit()->setText(QStringLiteral("www.example.com/1.shtml"));
    dialog.Add();
    EXPECT_EQ(messages.Texts(),
              QStringList{QStringLiteral("输入网址不合法，请输入天涯论坛帖子的网址！")});
    EXPECT_TRUE(dialog.AddressEdit()->isEnabled());
    EXPECT_EQ(dialog.AddressEdit()->text(), QStringLiteral("www.example.com/1.shtml"));

    dialog.AddressEdit()->setText(QStringLiteral("WWW.Forum.Localhost/T/7-1.shtml"));
    dialog.Add();
    const LargeMessage* sent = server.WaitFor(CDTAddFocusWebpage);
    ASSERT_NE(sent, nullptr);
    const auto request = FromLarge<AddFocusRequest>(*sent);
    EXPECT_EQ(request.address.Get(), QStringLiteral("http://www.forum.localhost/t/7-1.shtml"));
    EXPECT_EQ(request.label.Get(), QStringLiteral("\"http://www.forum.localhost/t/7-1.shtml\""));
    EXPECT_FALSE(dialog.AddressEdit()->isEnabled());
    EXPECT_FALSE(dialog.AddButton()->isEnabled());
    EXPECT_TRUE(dialog.Waiting());
    dialog.Tick();
    dialog.Tick();
    EXPECT_TRUE(dialog.StatusLabel()->text().endsWith(QStringLiteral("等候..")));

    // The answer ends the wait and clears the status line and the edit for the next address.
    dialog.ShowAddFollowResult();
    EXPECT_FALSE(dialog.Waiting());
    EXPECT_TRUE(dialog.StatusLabel()->text().isEmpty());
    EXPECT_TRUE(dialog.AddressEdit()->isEnabled());
    EXPECT_TRUE(dialog.AddressEdit()->text().isEmpty());
    EXPECT_EQ(dialog.AddressEdit()->maxLength(), 1024);
}

// Result 0 is a failure carrying the verification-code message, and any other result is a success.
// withPicture adds a single-colour 100x30 picture so a test can find it by one pixel.
LoginAnswerInfo answer(int result, bool withPicture) {
    LoginAnswerInfo info;
    info.result = result;
    info.message = result ? QStringLiteral("登录成功") : QStringLiteral("验证码错误，请重新输入");
    if (withPicture) {
        info.picture = QImage(100, 30, QImage::Format_RGB32);
        info.picture.fill(QColor(10, 20, 30));
    }
    return info;
}

// Without a picture the dialog is 165 high with the login button at 130. A failed answer with a
// picture grows it to 210, moves the button to 170 and shows the code edit.
TEST(LoginDialog, PictureGrowsAndShrinksTheDialog) {
    TempHome home;
    CommandChannel channel;
    ServerLink link(channel);
    FakeServer server;
    link.Start({});
    MessageRecorder messages;
    LoginState login;
    CLoginDlg dialog(&link, login);
    EXPECT_EQ(dialog.height(), 165);
    EXPECT_EQ(dialog.LoginButton()->y(), 130);
    EXPECT_FALSE(dialog.CodeEdit()->isVisibleTo(&dialog));

    dialog.UserEdit()->setText(QStringLiteral("demo"));
    dialog.PasswordEdit()->setText(QStringLiteral("wrong"));
    dialog.LogIn();
    EXPECT_FALSE(dialog.LoginButton()->isEnabled());
    EXPECT_EQ(login.userName, QStringLiteral("demo"));

    dialog.ShowLoginResult(answer(0, true));
    EXPECT_TRUE(dialog.PictureShown());
    EXPECT_EQ(dialog.height(), 210);
    EXPECT_EQ(dialog.LoginButton()->y(), 170);
    EXPECT_TRUE(dialog.CodeEdit()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.LoginButton()->isEnabled());
    // The picture sits at (134, 115); adding half its 100x30 size samples its centre.
    EXPECT_EQ(dialog.grab().toImage().pixelColor(134 + 50, 115 + 15), QColor(10, 20, 30));

    QTest::keyClicks(dialog.CodeEdit(), QStringLiteral("123456789"));
    // Nine characters typed, eight kept: the code edit's length limit.
    EXPECT_EQ(dialog.CodeEdit()->text(), QStringLiteral("12345678"));
    dialog.LogIn();
    const LargeMessage* second = nullptr;
    // Waits for the first login request, then pumps until the second arrives, so the last record
    // is the one carrying the code.
    server.WaitFor(CDTLogin);
    ASSERT_TRUE(PumpUntil([&] { return server.CountOf(CDTLogin) == 2; }, 5000));
    second = server.records.last().get();
    const auto request = FromLarge<LoginRequest>(*second);
    EXPECT_EQ(request.userName.Get(), QStringLiteral("demo"));
    EXPECT_EQ(request.password.Get(), QStringLiteral("wrong"));
    EXPECT_EQ(request.verifyCode.Get(), QStringLiteral("12345678"));

    // A failed answer without a picture shrinks the dialog back to 165. Both answers so far
    // produced a message, the first being the server's text.
    dialog.ShowLoginResult(answer(0, false));
    EXPECT_FALSE(dialog.PictureShown());
    EXPECT_EQ(dialog.height(), 165);
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("验证码错误，请重新输入"));

    // The server's answer arrives through the link.
    dialog.show();
    // The success answer arrives as a raw message through OnCopyData, as it would from the server;
    // the dialog accepts and shows its text.
    auto success = MakeRecord<LoginAnswer>(CDTLogin);
    success.result.Set(1);
    success.message.Set(QStringLiteral("登录成功"));
    link.OnCopyData(ToLarge(success), kLargeMessageSize);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("登录成功"));
}

TEST(LoginDialog, TakesTheRememberedAccount) {
    TempHome home;
    home.WriteFile(QStringLiteral("Quillmere.ini"), "[Base]\nUserName=saved\n");
    CommandChannel channel;
    ServerLink link(channel);
    LoginState login;
    {
        // With an empty login state the user name comes from UserName in [Base] and the password
        // stays empty. A state holding a user and a password takes precedence over the file.
        CLoginDlg dialog(&link, login);
        EXPECT_EQ(dialog.UserEdit()->text(), QStringLiteral("saved"));
        EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
    }
    login = {QStringLiteral("me"), QStringLiteral("pw"), 1};
    CLoginDlg dialog(&link, login);
    EXPECT_EQ(dialog.UserEdit()->text(), QStringLiteral("me"));
    EXPECT_EQ(dialog.PasswordEdit()->text(), QStringLiteral("pw"));
}

} // namespace
