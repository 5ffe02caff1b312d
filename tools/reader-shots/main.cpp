// Shows the reader's main window on each tab and each dialog, against a running server and
// the sample forum whose hosts are in the home's settings, and captures the screen around
// each into DIR/reader-<name>.png. Questions are answered "否" and notices taken, so nothing
// waits for a user.
//   ReaderShots --home HOME --screenshots DIR
#include "common/ProcessTree.h"
#include "common/ProgramDirectory.h"
#include "common/Settings.h"
#include "reader/CLoginDlg.h"
#include "reader/CMainDlg.h"
#include "reader/ReaderRuntime.h"
#include "reader/RegistryReadingWindows.h"
#include "reader/ServerLauncher.h"
#include "reader/follow/CAddFocusWebpageDlg.h"
#include "reader/follow/CQuillmereDlg.h"
#include "reader/model/FollowModels.h"
#include "reader/model/ReadingModelRegistry.h"
#include "reader/model/ReadingWindowRegistry.h"
#include "reader/notices/DesktopNotifier.h"
#include "reader/notices/UpdateNotices.h"
#include "reader/search/CSearchPanel.h"
#include "reader/session/ServerLink.h"
#include "reader/session/ServerMessages.h"
#include "reader/tabs/CTianyaFocusDlg.h"
#include "reader/ui/CBrowserPage.h"
#include "reader/ui/CExplorer1.h"
#include "reader/ui/CMsgBoxDlg.h"
#include "reader/ui/OpenInBrowser.h"
#include "reader/ui/ReaderLook.h"
#include "reader/ui/ShowMessage.h"
#include "reader/view/CShowContent.h"
#include "reader/view/WebEngineStartup.h"
#include "skin/SkinSettings.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/ThreadDatabase.h"
#include "tests/support/Wait.h"
#include "translations/UiTranslator.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Pumps events for 300 ms so the window has painted. It then grabs the screen area under the
// window's frame plus a 12-pixel margin, clipped to the screen, so frame edges and shadows are
// included. It prints "saved" or "FAILED" with the path, and returns false at once when the window
// has no screen.
bool Capture(QWidget* window, const QString& path) {
    QScreen* screen = window->screen();
    if (!screen)
        return false;
    PumpFor(300);
    const QRect area =
        window->frameGeometry().adjusted(-12, -12, 12, 12).intersected(screen->geometry());
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool saved = !shot.isNull() && shot.save(path, "PNG");
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

// Reads /proc, so it works only where that exists. It sums the PSS of every descendant process
// whose command line mentions QtWebEngineProcess and prints that beside the reader's own PSS, both
// converted from KB to MB.
void ReportMemory(const char* name) {
    const qint64 self = QCoreApplication::applicationPid();
    qint64 helpers = 0;
    int count = 0;
    for (qint64 pid : DescendantProcesses(self)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("QtWebEngineProcess")) {
            helpers += ProcessPssKb(pid);
            ++count;
        }
    }
    std::printf("memory %-14s reader %6.1f MB, %d web engine helpers %6.1f MB (PSS)\n", name,
                ProcessPssKb(self) / 1024.0, count, helpers / 1024.0);
}

// A verification picture like the forum's: four digits on a light noise.
QImage VerificationPicture() {
    QImage image(100, 30, QImage::Format_RGB32);
    image.fill(QColor(236, 242, 250));
    QPainter painter(&image);
    painter.setPen(QColor(40, 70, 140));
    QFont font;
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("4 7 1 9"));
    return image;
}

// Marks a follow as read up to its first post, as closing a reading window there does, so
// every later post counts as unread.
void ReadOnlyTheFirstPost(int followNo) {
    FollowRecord record;
    ThreadPost first;
    if (!ReadFollowedThread(followNo, record) || !ReadFirstPost(record.dbFileName, first))
        return;
    SaveViewPosition(record.dbFileName, first.author, first.time, 1, first.pageNo);
    SaveReadEnd(record.dbFileName, first.pageNo, first.author, first.time);
}

// Asks the sample forum's control page to add a page of posts to a thread.
void GrowThread(int thread) {
    const QString www = Hosts().forumWww;
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/__control/grow?thread=%2")
                                     .arg(www.section(QLatin1Char(':'), 1))
                                     .arg(thread)));
    QNetworkReply* reply = network.get(request);
    PumpUntil([&] { return reply->isFinished(); }, 10000);
    reply->deleteLater();
}

// The desktop notice as the notification service is sent it, drawn the way a desktop shows
// one: the icon, the summary in bold, the body; all of it plain text.
class NoticePicture : public QFrame {
public:
    // A frameless tooltip-style window, 380 pixels wide. Summary and body are set as plain text,
    // so any markup in a thread title appears literally, as it would in the notification.
    explicit NoticePicture(const NewPostNotice& notice, const QIcon& icon) {
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        setStyleSheet(QStringLiteral("QFrame { background: #2b2f36; border-radius: 8px; }"
                                     "QLabel { color: #f0f0f0; }"));
        auto* layout = new QHBoxLayout(this);
        auto* picture = new QLabel(this);
        picture->setPixmap(icon.pixmap(48, 48));
        picture->setAlignment(Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* summary = new QLabel(DesktopNotifier::Summary(notice), this);
        summary->setTextFormat(Qt::PlainText);
        QFont bold = summary->font();
        bold.setBold(true);
        summary->setFont(bold);
        auto* body = new QLabel(DesktopNotifier::Body(notice), this);
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        texts->addWidget(summary);
        texts->addWidget(body);
        layout->addWidget(picture);
        layout->addLayout(texts, 1);
        setFixedWidth(380);
    }
};

} // namespace

// The order matters. The web engine setup sees the arguments before QApplication exists, settings
// and skin are applied before any window, and the message and browser seams are set before the
// runtime can raise a dialog.
int main(int argc, char** argv) {
    if (!InitProgramDirectory(argc, argv))
        return 1;
    // The web engine starts as the reader starts it.
    WebEngineStartup engine(argc, argv);
    QApplication app(engine.Argc(), engine.Argv());
    engine.ChooseSceneBackend();
    const QStringList args = app.arguments();
    // Exits with 2 when --screenshots is missing or has no directory after it. Every picture's
    // path is that directory plus "/reader-" and a name.
    const int at = args.indexOf(QStringLiteral("--screenshots"));
    if (at < 0 || at + 1 >= args.size())
        return 2;
    const QString out = args[at + 1] + QStringLiteral("/reader-");
    const UiTranslator translator(ProgramUiLanguage(SettingsFilePath()));
    InitSkin(QString());
    ReaderLook::Apply(app);
    EnsureDeliveredFiles();
    EnsureCatalogueFile();
    // Every question is answered No and every other message OK, so no dialog blocks the run.
    SetMessageSeam([](int kind, QWidget*, const QString&, const QString&) {
        return kind == MessageQuestion ? int(ResultNo) : int(ResultOk);
    });
    // Links that would open the desktop browser do nothing.
    SetBrowserOpener([](const QString&) {});

    ReaderRuntime runtime;
    ServerLink& link = runtime.Link();
    // The notice's parts as the reader joins them; the shot draws what the service is sent.
    DesktopNotifier notifier(QDBusConnection::sessionBus());
    UpdateNotices notices(link, runtime.Watch(), notifier, nullptr, [](int, int) {});
    QList<NewPostNotice> noticed;
    QObject::connect(&runtime.Watch(), &NewPostWatch::noticeDue,
                     [&](const NewPostNotice& notice) { noticed.append(notice); });
    int runs = 0;
    // Counts each time the link reports the server running; the launcher is given to the link for
    // later starts and also started once here.
    QObject::connect(&link, &ServerLink::serverRunning, [&] { ++runs; });
    link.Start([] { ServerLauncher::Start(); });
    ServerLauncher::Start();

    CMainDlg window(&link, &runtime.Follows(), &runtime.Windows(), runtime.State());
    window.Initialise();
    window.show();
    // Waits up to 30 s for the server. If it does not come, the run goes on and the pictures show
    // whatever the window has.
    if (!PumpUntil([&] { return runs > 0; }, 30000))
        std::printf("the server did not start\n");

    const QString www = QStringLiteral("http://") + Hosts().forumWww;
    const QString bbs = QStringLiteral("http://") + Hosts().forumBbs;
    // Follows four of the sample forum's threads on both hosts, one of them a picture thread. 1004
    // is the one grown later.
    for (const QString& address :
         {www + QStringLiteral("/publicforum/content/free/1/1001-1.shtml"),
          www + QStringLiteral("/techforum/content/it/1/1007-1.shtml"),
          bbs + QStringLiteral("/post-photo-1003-1.shtml"),
          www + QStringLiteral("/publicforum/content/news/1/1004-1.shtml")})
        link.Follow(address, QLatin1Char('"') + address + QLatin1Char('"'));
    QTableWidget* follows = window.FollowList()->List();
    // Waits up to 60 s for the four rows, then captures the follows tab while the pages are still
    // arriving.
    PumpUntil([&] { return follows->rowCount() >= 4; }, 60000);
    // While the pages come in, the progress column shows.
    window.SwitchTab(CMainDlg::TabFollows);
    PumpFor(300);
    Capture(&window, out + QStringLiteral("tab-follows-progress.png"));
    PumpUntil([&] { return window.FocusPage()->List()->rowCount() > 0; }, 60000);
    PumpFor(8000); // pages arrive and the list counts them
    // Row 0 is made permanent, then row 1 is selected, so the tab pictures show one permanent
    // thread and a selection.
    if (follows->rowCount() > 0) {
        follows->selectRow(0);
        window.FollowList()->RunMenuCommand(CQuillmereDlg::CmdMakePermanent);
        follows->clearSelection();
        follows->selectRow(1);
    }

    const struct {
        int tab;
        const char* name;
    } tabs[] = {{CMainDlg::TabFollows, "tab-follows"},
                {CMainDlg::TabFocus, "tab-focus"},
                {CMainDlg::TabForum, "tab-forum"},
                {CMainDlg::TabDiscounts, "tab-discounts"},
                {CMainDlg::TabHelp, "tab-help"}};
    // Browser tabs wait up to 15 s for the page to finish loading and then 1.5 s more before the
    // capture. Other tabs are captured at once. The memory figures follow each tab.
    for (const auto& tab : tabs) {
        window.SwitchTab(tab.tab);
        if (auto* page = qobject_cast<CBrowserPage*>(window.Page(tab.tab))) {
            bool loaded = false;
            QObject::connect(page->Browser(), &QWebEngineView::loadFinished,
                             [&](bool) { loaded = true; });
            PumpUntil([&] { return loaded; }, 15000);
            PumpFor(1500);
        }
        Capture(&window, out + QString::fromLatin1(tab.name) + QStringLiteral(".png"));
        ReportMemory(tab.name);
    }
    window.SwitchTab(CMainDlg::TabFollows);

    {
        // Unread rows: two follows read up to their first post; then the growing thread's
        // starter writes a new page, the refresh stores it, and the notice is drawn.
        const int growing =
            FindFollowNumber(www + QStringLiteral("/publicforum/content/news/1/1004-1.shtml"));
        // The growing thread is made permanent, so its row shows the update reminder checked in
        // the menu picture.
        for (int row = 0; row < follows->rowCount(); ++row)
            if (follows->item(row, CQuillmereDlg::ColNumber)->text().toInt() == growing) {
                follows->clearSelection();
                follows->selectRow(row);
                window.FollowList()->RunMenuCommand(CQuillmereDlg::CmdMakePermanent);
            }
        // The watch must be running before the refresh so the new page raises a notice. The
        // growing thread and row 1 are rewound to their first post, so every later post counts as
        // unread.
        runtime.Watch().Start();
        ReadOnlyTheFirstPost(growing);
        if (follows->rowCount() > 1)
            ReadOnlyTheFirstPost(follows->item(1, CQuillmereDlg::ColNumber)->text().toInt());
        // Adds a page to thread 1004, then shortens the watch's quiet time to 1500 and refreshes
        // that follow, so the notice comes within the 30 s wait.
        GrowThread(1004);
        runtime.Watch().SetQuietMs(1500);
        link.Refresh(growing);
        PumpUntil([&] { return !noticed.isEmpty(); }, 30000);
        PumpFor(2500); // the list takes the new page from its queue
        window.FollowList()->RefreshUnread();
        follows->clearSelection();
        Capture(&window, out + QStringLiteral("tab-follows-unread.png"));
        // The menu below shows the growing thread's "更新提醒" checked.
        for (int row = 0; row < follows->rowCount(); ++row)
            if (follows->item(row, CQuillmereDlg::ColNumber)->text().toInt() == growing)
                follows->selectRow(row);
        // The notice is drawn 24 pixels in from the screen's top-right corner. When no notice
        // came, a FAILED line is printed instead.
        if (!noticed.isEmpty()) {
            NoticePicture picture(noticed.first(), window.windowIcon());
            picture.adjustSize();
            const QRect screen = window.screen()->geometry();
            picture.move(screen.right() - picture.width() - 24, screen.top() + 24);
            picture.show();
            Capture(&picture, out + QStringLiteral("notice-desktop.png"));
        } else {
            std::printf("FAILED no notice for the grown thread\n");
        }
    }

    // The follow list's menu over the window, its export commands among the others.
    QTimer::singleShot(500, [&] {
        // Scheduled before the menu is requested, so it runs while the menu is open. It captures
        // the main window with the popup over it and then closes the menu; when no popup is
        // active, nothing is captured.
        if (QWidget* menu = QApplication::activePopupWidget()) {
            Capture(&window, out + QStringLiteral("follow-menu.png"));
            menu->close();
        }
    });
    // Asks for the follow list's menu at a point near the top of the list, as a right click there
    // would.
    emit follows->customContextMenuRequested(QPoint(220, 30));

    {
        // The search of the follow tab: results in place of the list.
        CSearchPanel* search = window.FollowList()->SearchPanel();
        // Waits for any earlier search to finish, then searches for a single very common character
        // so hits are expected. The box is cleared afterwards so later pictures show the list
        // again.
        PumpUntil([&] { return search->Idle(); }, 30000);
        search->WordsBox()->setText(QStringLiteral("的"));
        search->StartSearch();
        PumpUntil([&] { return search->Idle() && !search->Hits().isEmpty(); }, 30000);
        Capture(&window, out + QStringLiteral("tab-follows-search.png"));
        search->WordsBox()->clear();
    }
    if (follows->rowCount() > 0) {
        // A reading window in night colours.
        const int followNo = follows->item(0, CQuillmereDlg::ColNumber)->text().toInt();
        // Opens the first row's thread. The same window is captured in night colours once its
        // posts are shown, and in day colours after switching back.
        window.FollowList()->OpenReadingWindow(followNo, QString());
        auto* reading =
            dynamic_cast<CShowContent*>(runtime.WindowRegistry().FindReadingWindow(followNo));
        if (reading) {
            reading->SetNightMode(true);
            PumpUntil([&] { return !reading->ShownPostList().isEmpty(); }, 15000);
            PumpFor(2500);
            Capture(reading, out + QStringLiteral("reading-night.png"));
            reading->SetNightMode(false);
            PumpFor(500);
            Capture(reading, out + QStringLiteral("reading-day.png"));
            // A notice of the reading window, in the reader's own message box: "回复" with
            // nothing written.
            const MessageFunction quiet = SetMessageSeam({});
            reading->Button(1029)->click();
            // Captures whichever modal box is active 500 ms later and closes it. Then all reading
            // windows are closed before the dialog pictures.
            QTimer::singleShot(500, [&] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    Capture(box, out + QStringLiteral("reading-notice.png"));
                    box->close();
                }
            });
            reading->Button(1016)->click();
            SetMessageSeam(quiet);
            runtime.Windows().CloseAll();
        }
    }

    {
        // The add-follow dialog is captured first with the address filled in. It is captured again
        // after the address box is disabled and three ticks have run, showing the waiting state.
        CAddFocusWebpageDlg dialog(&link, &window);
        dialog.AddressEdit()->setText(www +
                                      QStringLiteral("/publicforum/content/free/1/1001-1.shtml"));
        dialog.show();
        Capture(&dialog, out + QStringLiteral("dialog-add-follow.png"));
        dialog.AddressEdit()->setEnabled(false);
        for (int i = 0; i < 3; ++i)
            dialog.Tick();
        Capture(&dialog, out + QStringLiteral("dialog-add-follow-waiting.png"));
    }
    {
        // The login dialog is captured with the demo user's name and password typed in. It is
        // captured again after a login answer carrying an error message and the verification
        // picture.
        CLoginDlg dialog(&link, runtime.State().login, &window);
        dialog.UserEdit()->setText(QStringLiteral("demo"));
        dialog.PasswordEdit()->setText(QStringLiteral("demo123"));
        dialog.show();
        Capture(&dialog, out + QStringLiteral("dialog-login.png"));
        LoginAnswerInfo answer;
        answer.message = QStringLiteral("验证码错误，请重新输入");
        answer.picture = VerificationPicture();
        dialog.ShowLoginResult(answer);
        Capture(&dialog, out + QStringLiteral("dialog-login-picture.png"));
    }
    // Three message boxes: a notice, a question built from the server message and translated
    // pieces, and a notice whose thread title holds angle brackets, an ampersand and quotes.
    const struct {
        int type;
        const char* name;
        QString text;
    } boxes[] = {{MessageNotice, "dialog-notice",
                  QCoreApplication::translate("CQuillmereDlg", "设置永久阅读成功！")},
                 {MessageQuestion, "dialog-question",
                  ShownServerMessage(QStringLiteral("\"示例长帖：城南旧事\"添加关注成功!")) +
                      QCoreApplication::translate("CMainDlg", "是否立即阅读？") +
                      QStringLiteral("\n") +
                      QCoreApplication::translate("CMainDlg", "此贴为临时阅读状态，您可以在") +
                      QCoreApplication::translate("CMainDlg", "\"我的关注\"") +
                      QCoreApplication::translate("CMainDlg", "选项卡里将此贴改为永久阅读。")},
                 {MessageNotice, "dialog-wall",
                  QStringLiteral("“<b>Cabin build log</b> & \"the long winter\" (part 2)”") +
                      QCoreApplication::translate("CMainDlg", "需要登录才能阅读，暂时无法更新。")}};
    for (const auto& b : boxes) {
        // Each box gets the translated OK/Cancel and Yes/No texts and the title before its
        // message, as the reader's own message function sets them.
        CMsgBoxDlg box(&window);
        box.SetOkCancelTexts(QCoreApplication::translate("ShowMessage", "确定"),
                             QCoreApplication::translate("ShowMessage", "取消"));
        box.SetYesNoTexts(QCoreApplication::translate("ShowMessage", "是"),
                          QCoreApplication::translate("ShowMessage", "否"));
        box.SetMessage(b.type, b.text, QCoreApplication::translate("ShowMessage", "消息"));
        box.show();
        Capture(&box, out + QString::fromLatin1(b.name) + QStringLiteral(".png"));
    }

    // Closes the window, tells the server link the reader is leaving, then lets it finish pending
    // messages for up to 2000 before exiting with 0.
    window.close();
    link.AppExit();
    link.Drain(2000);
    return 0;
}
