/*
 * The main reader window: a row of five tab buttons over five pages, one page shown at a time, and
 * the handler for the ServerLink's signals. ConnectLink routes each server signal either to a page
 * or to the reading window open for that follow, found through ReadingWindows. Initialise must run
 * after construction: it reads settings, wires the tray, picks the first tab, sizes the window,
 * and starts the periodic server search and a delayed background check for follows that have gone
 * quiet. Closing either hides the window to the tray or shuts the link and reading windows down
 * once.
 */
#include "reader/CMainDlg.h"

#include "common/Log.h"
#include "common/Records.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "reader/SoftUpdate.h"
#include "reader/follow/CAddFocusWebpageDlg.h"
#include "reader/follow/CQuillmereDlg.h"
#include "reader/model/FollowModels.h"
#include "reader/model/ReadingWindows.h"
#include "reader/notices/ReaderTray.h"
#include "reader/session/ReaderState.h"
#include "reader/session/ServerLink.h"
#include "reader/session/ServerMessages.h"
#include "reader/tabs/CHelpDlg.h"
#include "reader/tabs/CHotRecommend.h"
#include "reader/tabs/CTianyaFocusDlg.h"
#include "reader/tabs/CTianyaForumDlg.h"
#include "reader/ui/ReaderLook.h"
#include "reader/ui/ShowMessage.h"
#include "store/Catalogue.h"
#include "store/ThreadDatabase.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

// The tab buttons from left to right: caption and tab index.
struct TabButtonSpec {
    const char* caption;
    int tab;
};
// The array order sets where a button sits in the row; its tab value picks the page and the slot
// in tabButtons_.
constexpr TabButtonSpec kTabButtons[] = {
    {QT_TRANSLATE_NOOP("CMainDlg", "我的关注"), CMainDlg::TabFollows},
    {QT_TRANSLATE_NOOP("CMainDlg", "天涯聚焦"), CMainDlg::TabFocus},
    {QT_TRANSLATE_NOOP("CMainDlg", "天涯论坛"), CMainDlg::TabForum},
    {QT_TRANSLATE_NOOP("CMainDlg", "折扣精选"), CMainDlg::TabDiscounts},
    {QT_TRANSLATE_NOOP("CMainDlg", "帮助"), CMainDlg::TabHelp}};

constexpr int kTabTop = 40;
constexpr int kTabHeight = 28;
constexpr int kTabWidth = 104;
// Pages start just below the tab row: 40 + 28 = 68.
constexpr int kPageTop = kTabTop + kTabHeight;

// Whole days from a stored time to now; -1 when the text is not a time.
int WholeDaysSince(const QString& timeText) {
    const int64_t then = ParseTimeText(timeText);
    // A negative parse result means the text is not a time.
    if (then < 0)
        return -1;
    // Integer division truncates: 47 hours since the stored time gives 1 day.
    return static_cast<int>((QDateTime::currentSecsSinceEpoch() - then) / 86400);
}

} // namespace

CMainDlg::CMainDlg(ServerLink* link, FollowModels* models, ReadingWindows* windows,
                   ReaderState& state, QWidget* parent)
    : CSkinDialogEx(parent), link_(link), models_(models), windows_(windows), state_(state) {
    SetSkinCaption(QStringLiteral("Quillmere"));
    SetSkinIcon();
    SetMinimiseBox(true);
    SetMaximiseBox(true);
    SetResizable(true);
    followList_ = new CQuillmereDlg(link_, models_, windows_, state_, this);
    discountPage_ = new CHotRecommend(this);
    focusPage_ = new CTianyaFocusDlg(link_, this);
    forumPage_ = new CTianyaForumDlg(link_, this);
    helpPage_ = new CHelpDlg(this);
    // All pages start hidden; SwitchTab shows exactly one.
    for (QWidget* page : {static_cast<QWidget*>(followList_), static_cast<QWidget*>(discountPage_),
                          static_cast<QWidget*>(focusPage_), static_cast<QWidget*>(forumPage_),
                          static_cast<QWidget*>(helpPage_)})
        page->hide();
    for (const TabButtonSpec& entry : kTabButtons) {
        auto* button = new CSkinButton(tr(entry.caption), this);
        button->UseTabBitmaps();
        button->setCursor(Qt::PointingHandCursor);
        // Indexed by tab value, not by array position, so SwitchTab and Arrange find a button from
        // its tab.
        tabButtons_[entry.tab] = button;
        const int tab = entry.tab;
        // A pressed tab stays pressed: a click on it only shows it again.
        connect(button, &CSkinButton::clicked, this, [this, tab] {
            SwitchTab(tab);
            if (tab == TabHelp)
                state_.helpTips.Lower(HelpTips::HelpDetail);
        });
    }
    // Each timeout asks the link to look for the server again. The timer starts in Initialise and
    // stops on close.
    findServerTimer_.setInterval(kFindServerMs);
    connect(&findServerTimer_, &QTimer::timeout, this, [this] { link_->FindServer(); });
    ConnectLink();
}

CMainDlg::~CMainDlg() {
    // FindStaleFollows reads this flag between follows, so the join waits at most for the follow
    // being checked. The thread also skips posting its results once the flag is set.
    stopping_ = true;
    if (staleThread_.joinable())
        staleThread_.join();
}

QWidget* CMainDlg::Page(int index) const {
    // Any index outside the five tabs gives null.
    switch (index) {
    case TabFollows:
        return followList_;
    case TabDiscounts:
        return discountPage_;
    case TabFocus:
        return focusPage_;
    case TabForum:
        return forumPage_;
    case TabHelp:
        return helpPage_;
    default:
        return nullptr;
    }
}

void CMainDlg::ConnectLink() {
    connect(link_, &ServerLink::followAnswered, this, &CMainDlg::OnFollowAnswered);
    connect(link_, &ServerLink::pageStored, this,
            [this](int followNo, int page) { followList_->QueueNewPage(followNo, page); });
    connect(link_, &ServerLink::loginAnswered, this, &CMainDlg::OnLoginAnswered);
    connect(link_, &ServerLink::replyAnswered, this,
            [this](int followNo, int result, const QString& message) {
                // A signal for a follow that has no open reading window is dropped.
                if (ReadingWindowEvents* window = windows_->Find(followNo))
                    window->OnReplyAnswer(result, ShownServerMessage(message));
            });
    connect(link_, &ServerLink::refreshDone, this, [this](int followNo) {
        if (ReadingWindowEvents* window = windows_->Find(followNo))
            window->OnRefreshDone();
    });
    connect(link_, &ServerLink::chosenPageFetched, this,
            [this](int followNo, int page, bool stored) {
                if (ReadingWindowEvents* window = windows_->Find(followNo))
                    window->OnChosenPageFetched(page, stored);
            });
    connect(link_, &ServerLink::frontPageRefreshed, this, [this] { focusPage_->Fill(); });
    connect(link_, &ServerLink::threadGone, this, &CMainDlg::OnThreadGone);
    connect(link_, &ServerLink::threadRefused, this, &CMainDlg::OnThreadRefused);
    connect(link_, &ServerLink::laterPagesStored, this,
            [this](int followNo, int firstWanted, int lastParsed) {
                if (ReadingWindowEvents* window = windows_->Find(followNo))
                    window->OnLaterPagesStored(firstWanted, lastParsed);
            });
    connect(link_, &ServerLink::earlierPagesStored, this,
            [this](int followNo, int firstWanted, int lastParsed) {
                if (ReadingWindowEvents* window = windows_->Find(followNo))
                    window->OnEarlierPagesStored(firstWanted, lastParsed);
            });
    connect(link_, &ServerLink::newestPagesStored, this, [this](int followNo) {
        if (ReadingWindowEvents* window = windows_->Find(followNo))
            window->OnNewestPagesStored();
    });
    connect(link_, &ServerLink::serverRunning, this, &CMainDlg::OnServerRunning);
    connect(link_, &ServerLink::pictureStored, this, [this](const PictureStoredInfo& info) {
        if (ReadingWindowEvents* window = windows_->Find(info.followNo))
            window->OnPictureStored(info.address, info.posts);
    });
    connect(link_, &ServerLink::softwareUpdateOffered, this, [this](const SoftVersionInfo& info) {
        // When a softwareUpdate_ handler has been set, it takes the offer in place of the desktop
        // prompts.
        if (softwareUpdate_)
            softwareUpdate_(info, updateAll_);
        else
            OnSoftVersion(info, updateAll_, DesktopSoftUpdateSeams(this, &ShowMessage));
    });
    connect(link_, &ServerLink::hotRecommendArrived, this,
            [this](const QList<HotRecommendItem>& items) { state_.recommendations.Append(items); });
}

void CMainDlg::Initialise() {
    // Both settings are read once here, not on each use.
    updateAll_ = ReadSettingInt(QStringLiteral("Base"), QStringLiteral("UpdateAll"), 0);
    closeToTray_ = ReadSettingInt(QStringLiteral("Base"), QStringLiteral("CloseToTray"), 0) != 0;
    // A negative delay means none was set, and the list keeps its own.
    if (followLimitDelayMs_ >= 0)
        followList_->SetFollowLimitDelayMs(followLimitDelayMs_);
    // The tray connections are made only when a tray was given before Initialise.
    if (tray_) {
        connect(followList_, &CQuillmereDlg::unreadChanged, tray_,
                [this] { tray_->SetUnread(followList_->UnreadTotal()); });
        connect(tray_, &ReaderTray::quitRequested, this, &CMainDlg::Quit);
    }
    followList_->Initialise();
    // The window opens on the follow list when there are follows, and on the forum tab otherwise.
    SwitchTab(followList_->FollowCount() > 0 ? TabFollows : TabForum);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(kWidth, kHeight);
    // The minimum height is capped at the screen height, so a short screen can still hold the
    // window.
    setMinimumSize(kWidth, std::min(kHeight, screenSize.height()));
    resize(kWidth, kHeight);
    // Centred on the screen: on a 1920-wide screen the left edge is (1920 - kWidth) / 2. Without a
    // screen, the fallback size puts the window at 0,0.
    move((screenSize.width() - kWidth) / 2, (screenSize.height() - kHeight) / 2);
    // Arrange does nothing until this is set, so resize events during construction are ignored.
    opened_ = true;
    Arrange();
    findServerTimer_.start();
    QTimer::singleShot(staleDelayMs_, this, [this] {
        // staleThread_ stays joinable after its run, so the check runs at most once per window,
        // and never once closing has begun.
        if (staleThread_.joinable() || closing_)
            return;
        staleThread_ = std::thread([this] {
            // The scan runs off the GUI thread and hands its list back through a queued call, so
            // the questions are shown on the GUI thread.
            QList<StaleFollow> stale = FindStaleFollows(stopping_);
            if (!stopping_)
                QMetaObject::invokeMethod(
                    this, [this, stale] { AskAboutStaleFollows(stale); }, Qt::QueuedConnection);
        });
    });
}

void CMainDlg::SwitchTab(int index) {
    // Out-of-range indexes are ignored. tabIndex_ itself is used unchecked on tabButtons_, so it
    // must always hold a valid tab.
    if (index < 0 || index > TabHelp)
        return;
    if (QWidget* current = Page(tabIndex_))
        current->hide();
    tabButtons_[tabIndex_]->SetPressed(false);
    tabButtons_[tabIndex_]->update();
    QWidget* page = Page(index);
    page->show();
    tabButtons_[index]->SetPressed(true);
    tabIndex_ = index;
    // Only these three pages get ShowPage, on every switch, including a click on the tab already
    // shown.
    if (index == TabDiscounts)
        discountPage_->ShowPage();
    else if (index == TabForum)
        forumPage_->ShowPage();
    else if (index == TabHelp)
        helpPage_->ShowPage();
}

void CMainDlg::OnFollowAnswered(int result, int followNo, const QString& message) {
    // A positive follow number selects that follow in the list before any message is shown.
    if (followNo > 0)
        followList_->ShowFollow(followNo);
    if (CAddFocusWebpageDlg* dialog = followList_->AddFollowDialog())
        dialog->ShowAddFollowResult();
    // Result 0 only shows the server's message. Result 1 means the thread was added for temporary
    // reading, and the user is offered to open it now. Other results show nothing here.
    if (result == 0) {
        ShowMessage(MessageNotice, this, ShownServerMessage(message));
    } else if (result == 1) {
        const QString question = ShownServerMessage(message) + tr("是否立即阅读？") +
                                 QStringLiteral("\n") + tr("此贴为临时阅读状态，您可以在") +
                                 tr("\"我的关注\"") + tr("选项卡里将此贴改为永久阅读。");
        if (ShowMessage(MessageQuestion, this, question) == ResultYes)
            followList_->OpenReadingWindow(followNo, QString());
    }
}

void CMainDlg::OnLoginAnswered(const LoginAnswerInfo& answer) {
    LoginState& state = state_.login;
    if (answer.result == 1) {
        // Settings are written only on the change from logged out to logged in, so a repeated
        // login such as the one OnServerRunning sends does not rewrite them. Any result other than
        // 1 logs out.
        if (state.loggedIn == 0) {
            state.loggedIn = 1;
            WriteSettingText(QStringLiteral("Base"), QStringLiteral("UserName"), state.userName);
        }
    } else {
        state.loggedIn = 0;
    }
}

void CMainDlg::OnThreadGone(int followNo) {
    FollowRecord record;
    // A follow no longer in the records is not asked about.
    if (!ReadFollowedThread(followNo, record))
        return;
    const QString question = QLatin1Char('"') + record.webpageName + QLatin1Char('"') +
                             tr("已经从服务器删除，建议从您的关注删除！是否立即删除？");
    if (ShowMessage(MessageQuestion, this, question) != ResultYes)
        return;
    // DeleteFollow returns 1 on success.
    const bool deleted = followList_->DeleteFollow(followNo) == 1;
    ShowMessage(MessageNotice, this, deleted ? tr("删除成功！") : tr("删除失败！"));
}

void CMainDlg::OnThreadRefused(int followNo, int cause) {
    QString reason;
    switch (cause) {
    case RefusalLoginWall:
        reason = tr("需要登录才能阅读，暂时无法更新。");
        break;
    case RefusalBrowserCheck:
        reason = tr("所在网站要求浏览器验证，暂时无法更新。");
        break;
    case RefusalOther:
        reason = tr("所在论坛未显示该帖，暂时无法更新。");
        break;
    default:
        return;
    }
    FollowRecord record;
    // The record is read first, so an unknown follow takes no slot. Each (follow, cause) pair is
    // then shown once per run: emplace fails on a repeat, while a new cause for the same follow is
    // still shown. Unknown causes returned earlier and show nothing.
    if (!ReadFollowedThread(followNo, record) || !refusalsShown_.emplace(followNo, cause).second)
        return;
    ShowMessage(MessageNotice, this,
                QStringLiteral("“") + record.webpageName + QStringLiteral("”") + reason);
}

void CMainDlg::OnServerRunning() {
    const LoginState& state = state_.login;
    // The remembered account is sent again, without a code, whenever the server reports it is
    // running.
    if (state.loggedIn == 1)
        link_->Login(state.userName, state.password, QString());
}

// This runs on the stale thread, or on the caller's thread from RunStaleFollowCheck, and only
// reads records. A follow is stale when both its notifyDelTime and its newest stored post are more
// than kStaleDays old. A notifyDelTime that is not a time gives -1, so that follow is skipped.
QList<CMainDlg::StaleFollow> CMainDlg::FindStaleFollows(const std::atomic<bool>& stop) {
    QList<StaleFollow> stale;
    QList<FollowRecord> follows;
    if (!ListFollowedThreads(follows))
        return stale;
    for (const FollowRecord& follow : follows) {
        if (stop)
            break;
        if (WholeDaysSince(follow.notifyDelTime) <= kStaleDays)
            continue;
        QList<int> pages;
        if (!ListStoredPages(follow.dbFileName, pages) || pages.isEmpty())
            continue;
        QList<ThreadPost> posts;
        // Only the last stored page is read, and its last post is taken as the newest.
        if (!ReadWebpageFromDB(follow.dbFileName, pages.last(), pages.last(), posts) ||
            posts.isEmpty())
            continue;
        const int days = WholeDaysSince(posts.last().time);
        if (days <= kStaleDays)
            continue;
        stale.append({follow.focusPageNo, follow.webpageName, days});
    }
    return stale;
}

void CMainDlg::AskAboutStaleFollows(const QList<StaleFollow>& follows) {
    for (const StaleFollow& follow : follows) {
        // This is checked before each question because the window may start closing while a
        // question is open.
        if (closing_)
            return;
        const QString question = QLatin1Char('"') + follow.title + QLatin1Char('"') +
                                 tr("已经%n天未更新，是否从您的关注删除？", nullptr, follow.days);
        // Answering no stamps notifyDelTime with now, so that follow is not asked about again
        // until another kStaleDays have passed.
        if (ShowMessage(MessageQuestion, this, question) == ResultYes)
            followList_->DeleteFollow(follow.followNo);
        else
            SetNotifyDelTime(TimeText(QDateTime::currentSecsSinceEpoch()), follow.followNo);
    }
}

void CMainDlg::RunStaleFollowCheck() {
    // Runs the whole check on the calling thread, with no way to stop it, and asks its questions
    // at once.
    std::atomic<bool> never{false};
    AskAboutStaleFollows(FindStaleFollows(never));
}

void CMainDlg::Quit() {
    // quitting_ makes closeEvent skip the tray and really close.
    quitting_ = true;
    close();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    // Only to a tray the user can bring the window back from.
    if (closeToTray_ && !quitting_ && !closing_ && tray_ && tray_->Available()) {
        // A reading window closed meanwhile must not end the program behind the tray.
        if (QGuiApplication::quitOnLastWindowClosed()) {
            QGuiApplication::setQuitOnLastWindowClosed(false);
            quitTurnedOff_ = true;
        }
        hide();
        event->ignore();
        return;
    }
    // Once the tray path has turned automatic quitting off, closing the last window no longer ends
    // the program, so the program is quit explicitly.
    if (quitTurnedOff_)
        QCoreApplication::quit();
    // The shutdown steps run only once, even when close events repeat.
    if (!closing_) {
        closing_ = true;
        link_->SetClosing();
        findServerTimer_.stop();
        followList_->CloseAll();
    }
    CSkinDialogEx::closeEvent(event);
    event->accept();
}

void CMainDlg::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the right button inside LogCorner writes the client log and asks the server to
    // write its own.
    if (event->button() == Qt::RightButton && LogCorner().contains(event->position().toPoint())) {
        WriteLogFile(QStringLiteral("ClientLog.txt"));
        link_->WriteServerLog();
        event->accept();
        return;
    }
    CSkinDialogEx::mouseReleaseEvent(event);
}

void CMainDlg::Arrange() {
    if (!opened_)
        return;
    // Buttons sit at x = 20 + i * 108, that is 20, 128, 236, 344 and 452, in array order.
    for (int i = 0; i < 5; ++i)
        tabButtons_[kTabButtons[i].tab]->setGeometry(20 + i * (kTabWidth + 4), kTabTop, kTabWidth,
                                                     kTabHeight);
    // The pages fill the client area below the tab row, inside the frame line.
    const QRect pageRect(1, kPageTop, std::max(0, width() - 2),
                         std::max(0, height() - kPageTop - 1));
    // Every page gets the same rectangle, and only the shown page is visible.
    for (int i = 0; i < 5; ++i)
        Page(i)->setGeometry(pageRect);
}

void CMainDlg::resizeEvent(QResizeEvent* event) {
    CSkinDialogEx::resizeEvent(event);
    // A resize to the size already laid out is skipped.
    if (event->size() == lastSize_)
        return;
    lastSize_ = event->size();
    Arrange();
}

void CMainDlg::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed, so it does not close the dialog as QDialog would by default.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CSkinDialogEx::keyPressEvent(event);
}
