/*
 * A modeless reading window that shows screens of a thread's stored posts in a `CShowCtl` web
 * view. Page navigation, filter modes and refreshes become requests through `link_`. The answers
 * arrive as reading events, and `OnReadingEvent` passes them on to `OnOperationDone` (a new
 * screen) or `OnNewPages` (posts appended). A screen goes into the loaded document at once, or
 * waits until the render poll finds the document ready. `renderGeneration_` makes the view's
 * callbacks from older screens do nothing. Pictures are extracted from the thread file into Img/
 * and cached by address. A reply panel, filter radio buttons and an optional side panel fill the
 * rest of the window.
 */
#include "reader/view/CShowContent.h"

#include "common/ProgramDirectory.h"
#include "common/Settings.h"
#include "reader/reading/PostHtml.h"
#include "reader/reading/SomeBodyRules.h"
#include "reader/ui/ShowMessage.h"
#include "reader/view/CShowCtl.h"
#include "reader/view/CStateDlg.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinCRButton.h"
#include "skin/CTransparentStatic.h"
#include "store/Catalogue.h"
#include "store/ThreadDatabase.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

namespace {

// Context-menu commands.
enum : int {
    // The command number travels as the menu action's data; `RunMenuCommand` reads it back.
    CmdCopy = 32772,
    CmdOnlySelectedContent = 32776,
    CmdAddToChosen = 32780,
    CmdAddToBlocked = 32781,
    CmdOnlyThisPerson = 32783,
};

constexpr int kMaxReplyLength = 5000;
constexpr int kRightColumn = 220;
// Measured in seconds, since `now_` returns seconds since the epoch.
constexpr qint64 kRefreshComeback = 30;

// The array index is the filter mode. `ModeOfRadio` and `RadioOfMode` translate between index and
// id using this array.
const int kRadioIds[6] = {1005, 1006, 1007, 1008, 1011, 1009};
const char* const kRadioCaptions[6] = {QT_TRANSLATE_NOOP("CShowContent", "只看楼主"),
                                       QT_TRANSLATE_NOOP("CShowContent", "高亮楼主"),
                                       QT_TRANSLATE_NOOP("CShowContent", "只看某些人"),
                                       QT_TRANSLATE_NOOP("CShowContent", "高亮某些人"),
                                       QT_TRANSLATE_NOOP("CShowContent", "屏蔽某些人"),
                                       QT_TRANSLATE_NOOP("CShowContent", "只看某些内容")};

// At least `nominal`, wider when the button's caption needs it.
int FittingWidth(const QPushButton* button, int nominal) {
    // Example: a caption 70 px wide needs 70 + 16 = 86 px, more than a nominal 58, so the button
    // gets 86 px.
    return std::max(nominal, button->fontMetrics().horizontalAdvance(button->text()) + 16);
}

} // namespace

// An unknown id gives mode 0.
int CShowContent::ModeOfRadio(int radioId) {
    for (int mode = 0; mode < 6; ++mode)
        if (kRadioIds[mode] == radioId)
            return mode;
    return 0;
}

int CShowContent::RadioOfMode(int mode) {
    // An out-of-range mode gives the first radio's id, so mode 9 maps back to mode 0.
    return mode >= 0 && mode < 6 ? kRadioIds[mode] : kRadioIds[0];
}

// `requests_` gets a function that lists the pages stored in this thread's file, plus the link's
// request queue. `now_` is the clock the refresh timing reads.
CShowContent::CShowContent(const ReadingWindowSetup& setup, ReadingWindowLink* link,
                           QWidget* parent)
    : CSkinDialogEx(parent), setup_(setup), link_(link),
      requests_(
          [dbFile = setup.dbFile](QList<int>& pages) { return ListStoredPages(dbFile, pages); },
          &link->Requests()),
      now_([] { return QDateTime::currentSecsSinceEpoch(); }) {
    SetSkinCaption(setup_.title);
    SetSkinIcon();
    SetMinimiseBox(true);
    SetMaximiseBox(true);
    SetResizable(true);
    setModal(false);
    BuildControls();
    SetMinTrackSize(900, 670);
    resize(900, 670);
}

CShowContent::~CShowContent() {
    // Stops the reading events first, so none can reach a window that is half destroyed. The
    // filter is then removed from the engine's input widget.
    StopReadingEvents();
    if (watchedViewInput_)
        watchedViewInput_->removeEventFilter(this);
}

void CShowContent::BuildControls() {
    auto button = [this](const QString& caption) {
        auto* b = new CSkinButton(caption, this);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    first_ = button(CShowContent::tr("首页"));
    previous_ = button(CShowContent::tr("上一页"));
    next_ = button(CShowContent::tr("下一页"));
    latest_ = button(CShowContent::tr("最新页"));
    refresh_ = button(CShowContent::tr("立即刷新"));
    goThread_ = button(CShowContent::tr("前往原帖"));
    close_ = button(CShowContent::tr("关闭"));
    reply_ = button(CShowContent::tr("回复"));
    // A captionless bar drawn with the toggle bitmaps; clicking it steps the reply panel's size.
    toggle_ = button(QString());
    toggle_->setToolTip(CShowContent::tr("回复"));
    toggle_->SetButtonBitmaps(CSkinButton::kToggleNormalBitmap, CSkinButton::kToggleHoverBitmap,
                              CSkinButton::kToggleHoverBitmap);
    // Disabled until the first screen reports whether there are earlier or later pages.
    previous_->setEnabled(false);
    next_->setEnabled(false);
    rangeLabel_ = new CTransparentStatic(QString(), this); // the first screen names its range
    rangeLabel_->setAlignment(Qt::AlignCenter);
    loginLabel_ = new CTransparentStatic(CShowContent::tr("登录状态"), this);

    view_ = new CShowCtl(this);
    // Zoom and night mode are read back from the settings; changes are written back from the
    // handlers below.
    view_->SetZoomPercent(
        ReadSettingInt(QString::fromLatin1(kComfortSection), QString::fromLatin1(kZoomKey), 100));
    night_ = button(CShowContent::tr("夜间"));
    SetNightMode(ReadSettingInt(QString::fromLatin1(kComfortSection),
                                QString::fromLatin1(kNightKey), 0) != 0);
    connect(night_, &QPushButton::clicked, this, [this] {
        SetNightMode(!view_->NightMode());
        WriteSettingText(QString::fromLatin1(kComfortSection), QString::fromLatin1(kNightKey),
                         view_->NightMode() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(view_, &CShowCtl::ZoomChanged, this, [](int percent) {
        WriteSettingText(QString::fromLatin1(kComfortSection), QString::fromLatin1(kZoomKey),
                         QString::number(percent));
    });
    // The page strip uses the same request queue as the window, so pages asked for from the strip
    // join the same downloads.
    strip_ = new CStateDlg(setup_.focusPageNo, &link_->Requests(), this);

    editor_ = new QPlainTextEdit(this);
    display_ = new QPlainTextEdit(this);
    display_->setReadOnly(true);
    // Focus changes on these two are caught in `eventFilter`, which swaps the editable box with
    // the read-only copy.
    editor_->installEventFilter(this);
    display_->installEventFilter(this);

    radios_ = new QButtonGroup(this);
    radios_->setExclusive(true);
    // Each radio's group id is its mode, so `idClicked` delivers the mode directly.
    for (int mode = 0; mode < 6; ++mode) {
        auto* radio = new CSkinCRButton(CSkinCRButton::Kind::Radio,
                                        CShowContent::tr(kRadioCaptions[mode]), this);
        radio->setFocusPolicy(Qt::NoFocus);
        radios_->addButton(radio, mode);
    }

    renderTimer_ = new QTimer(this);
    // The render poll ticks every 100 ms, the refresh check every second and the side
    // recommendation every 30 seconds.
    renderTimer_->setInterval(100);
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(1000);
    recommendTimer_ = new QTimer(this);
    recommendTimer_->setInterval(30000);

    connect(first_, &QPushButton::clicked, this, [this] { Navigate(OpFirst); });
    connect(latest_, &QPushButton::clicked, this, [this] { Navigate(OpLatest); });
    connect(previous_, &QPushButton::clicked, this, &CShowContent::PreviousPage);
    connect(next_, &QPushButton::clicked, this, &CShowContent::NextPage);
    connect(refresh_, &QPushButton::clicked, this, &CShowContent::RefreshNow);
    connect(goThread_, &QPushButton::clicked, this, &CShowContent::GoToThread);
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
    connect(reply_, &QPushButton::clicked, this, &CShowContent::Reply);
    connect(toggle_, &QPushButton::clicked, this, &CShowContent::ToggleReplyPanel);
    connect(radios_, &QButtonGroup::idClicked, this, &CShowContent::OnRadioClicked);
    // Keys for reading without the mouse, wherever the focus is in the window; a disabled
    // button ignores its key as it ignores a click.
    const struct {
        QKeySequence key;
        QPushButton* button;
    } keys[] = {{QKeySequence(Qt::ALT | Qt::Key_Right), next_},
                {QKeySequence(Qt::ALT | Qt::Key_Left), previous_},
                {QKeySequence(Qt::ALT | Qt::Key_Home), first_},
                {QKeySequence(Qt::ALT | Qt::Key_End), latest_},
                {QKeySequence(Qt::Key_F5), refresh_}};
    // Each shortcut clicks its button, so a disabled button's key has no effect. The button's
    // tooltip shows the key in the platform's notation.
    for (const auto& [key, target] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, target, &QPushButton::click);
        target->setToolTip(key.toString(QKeySequence::NativeText));
    }
    connect(renderTimer_, &QTimer::timeout, this, &CShowContent::PollRender);
    connect(refreshTimer_, &QTimer::timeout, this, &CShowContent::OnRefreshTick);
    connect(recommendTimer_, &QTimer::timeout, this, &CShowContent::ShowRecommendation);
    connect(view_, &CShowCtl::NewWindowRequested, this, &CShowContent::OnNewWindow);
    // The document's load counts as a tick of the render poll.
    connect(view_, &CShowCtl::DocumentLoaded, this, [this](bool) {
        // A load can bring a new focus proxy, so the right-click filter is attached again before
        // rendering is checked.
        WatchViewInput();
        PollRender();
    });
    connect(strip_, &CStateDlg::ReadPageRequested, this,
            [this](int page) { link_->RequestReadOperation(this, OpGotoPage, page); });
    connect(strip_, &CStateDlg::CellClicked, this, [this](int state) {
        if (state == CellMissing)
            link_->LowerHelpTip(QStringLiteral("ClickToDown"));
        else if (state == CellStored)
            link_->LowerHelpTip(QStringLiteral("ClickToRead"));
    });
    // Text pasted or typed beyond 5000 characters is cut back to 5000. The blocker stops
    // `setPlainText` from triggering this handler again.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = editor_->toPlainText();
        if (text.size() <= kMaxReplyLength)
            return;
        QSignalBlocker block(editor_);
        editor_->setPlainText(CutText(text, kMaxReplyLength));
        editor_->moveCursor(QTextCursor::End);
    });

    // Without the reply module the panel can't be opened; `replySize_` stays 0, so
    // `LayoutControls` keeps the editor hidden.
    if (!setup_.replyModule)
        toggle_->hide();
    display_->hide();
    LayoutControls();
}

void CShowContent::OnReadingEvent(const ReadingEvent& event) {
    if (event.Message() == UM_READ_OP_DONE)
        OnOperationDone(event.WParam(), event.LParam());
    else if (event.Message() == UM_READ_NEW_PAGES)
        OnNewPages(event.WParam(), event.LParam());
}

// Queued, so the close runs after the current event has finished; `closeEvent` then only hides the
// window and tells the link.
void CShowContent::RequestClose() {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CShowContent::HideWindow() {
    hide();
}

void CShowContent::Open() {
    viewMode_ = link_->ModelViewMode();
    // A zero return from the open request means nothing was opened, so the thread file is checked
    // for damage.
    if (link_->RequestReadOperation(this, OpOpen, 0) == 0)
        CheckThreadFile();
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    editor_->setFocus();
    SelectRadioOfMode(viewMode_);
    // The side panel is created only when a discount site is configured; otherwise no web view is
    // started for it.
    if (!Hosts().discountSite.isEmpty())
        SidePanel()->load(QUrl(QStringLiteral("http://") + Hosts().discountSite +
                               QStringLiteral("/zhe/item.php")));
    recommendTimer_->start();
    LayoutControls();
}

void CShowContent::GotoPage(int page) {
    if (page > 0)
        link_->RequestReadOperation(this, OpGotoPage, page);
}

void CShowContent::SetNightMode(bool on) {
    view_->SetNightMode(on);
    night_->SetPressed(on);
    night_->setToolTip(on ? tr("换回日间颜色") : tr("夜间阅读：深色背景"));
}

void CShowContent::SetTitle(const QString& title) {
    setup_.title = title;
    SetSkinCaption(title);
}

void CShowContent::SetUserName(const QString& name) {
    userName_ = name;
    loginLabel_->setText(tr("已登录账户：") + name);
}

QPushButton* CShowContent::Button(int id) const {
    // Maps control ids to buttons; any other id returns null.
    switch (id) {
    case 6:
        return first_;
    case 3:
        return previous_;
    case 4:
        return next_;
    case 5:
        return latest_;
    case 1019:
        return refresh_;
    case 1018:
        return goThread_;
    case 1017:
        return close_;
    case 1016:
        return reply_;
    case 1029:
        return toggle_;
    default:
        return nullptr;
    }
}

QAbstractButton* CShowContent::Radio(int mode) const {
    return radios_->button(mode);
}

ScreenEdges CShowContent::Edges() const {
    return {setup_.focusPageNo, setup_.pageCount, firstPage_, lastPage_, hasPrevious_, hasNext_};
}

// --- layout ---

void CShowContent::resizeEvent(QResizeEvent* event) {
    CSkinDialogEx::resizeEvent(event);
    LayoutControls();
}

// Example with a client area 900 px wide starting at 0: `left` is 12 and the right column starts
// at 680. The left width is 680-12-8 = 660. Four 58 px buttons end at x = 260. With 50+80+80+12 =
// 222 px of right-hand buttons, the range label gets 12+660-260-222 = 190 px.
void CShowContent::LayoutControls() {
    // Inside the skin's frame and caption band.
    const QRect client = contentsRect();
    const int w = client.right() + 1, h = client.bottom() + 1;
    const int left = client.left() + 12, top = client.top() + 8, rowHeight = 28;
    const int columnX = w - kRightColumn;
    const int leftWidth = std::max(100, columnX - left - 8);

    // Narrow buttons leave the range label room for four-digit pages at the smallest size; a
    // caption that needs more (longer words in some languages) widens its button.
    int x = left;
    for (QPushButton* b : {first_, previous_, next_, latest_}) {
        const int width = FittingWidth(b, 58);
        b->setGeometry(x, top, width, rowHeight);
        x += width + 4;
    }
    const int nightWidth = FittingWidth(night_, 50);
    const int refreshWidth = FittingWidth(refresh_, 80);
    const int goWidth = FittingWidth(goThread_, 80);
    const int rightButtons = nightWidth + refreshWidth + goWidth + 12;
    rangeLabel_->setGeometry(x, top, std::max(60, left + leftWidth - x - rightButtons), rowHeight);
    const int rightEdge = left + leftWidth;
    goThread_->setGeometry(rightEdge - goWidth, top, goWidth, rowHeight);
    refresh_->setGeometry(rightEdge - goWidth - 4 - refreshWidth, top, refreshWidth, rowHeight);
    // Night, refresh and go-to-thread are aligned to the left column's right edge. Each is 4 px
    // from the next, and the 12 in `rightButtons` covers those gaps.
    night_->setGeometry(rightEdge - rightButtons + 4, top, nightWidth, rowHeight);

    // Two columns of filter modes when every caption fits half the column, else one.
    int radioWidth = 0;
    for (int mode = 0; mode < 6; ++mode)
        radioWidth = std::max(radioWidth, radios_->button(mode)->sizeHint().width());
    // Two columns of 104 px with a 106 px pitch fit the 220 px column. If any caption needs more
    // than 104 px, all six radios go into one full-width column.
    const int columns = radioWidth <= 104 ? 2 : 1;
    for (int mode = 0; mode < 6; ++mode)
        radios_->button(mode)->setGeometry(columnX + 4 + (mode % columns) * 106,
                                           top + (mode / columns) * 26,
                                           columns == 2 ? 104 : kRightColumn - 8, 24);
    // There are 3 rows of radios in two columns and 6 rows in one, so the page strip sits 78 or
    // 156 px below `top` plus 10.
    const int stripY = top + (6 / columns) * 26 + 10;
    strip_->move(columnX + (kRightColumn - strip_->width()) / 2, stripY);
    const int sideY = stripY + strip_->height() + 10;
    if (side_)
        side_->setGeometry(columnX + (kRightColumn - recommendation_.width) / 2, sideY,
                           recommendation_.width, recommendation_.height);

    const int viewTop = top + rowHeight + 8;
    const int open = setup_.replyModule ? replySize_ : 0;
    // Each step of `replySize_` (1 or 3) adds 120 px of panel. With a client height of 670 and
    // size 1, the view ends at 528 and the editor starts at 540, 86 px tall.
    const int viewBottom = h - (open > 0 ? 120 * open + 22 : 12);
    view_->setGeometry(left, viewTop, leftWidth, std::max(50, viewBottom - viewTop));
    toggle_->setGeometry(left + (leftWidth - 70) / 2, viewBottom + 2, 70, 8);

    const bool panel = open > 0;
    const int editorTop = viewBottom + 12;
    const int editorHeight = std::max(30, h - 44 - editorTop);
    editor_->setGeometry(left, editorTop, leftWidth, editorHeight);
    display_->setGeometry(left, editorTop, leftWidth, editorHeight);
    loginLabel_->setGeometry(left, h - 36, leftWidth - 180, 28);
    const int replyWidth = FittingWidth(reply_, 80);
    const int closeWidth = FittingWidth(close_, 80);
    reply_->setGeometry(left + leftWidth - 4 - replyWidth, h - 36, replyWidth, 28);
    close_->setGeometry(left + leftWidth - 12 - replyWidth - closeWidth, h - 36, closeWidth, 28);
    // The login label, Close and Reply are shown only while the reply panel is open.
    for (QWidget* widget : {static_cast<QWidget*>(loginLabel_), static_cast<QWidget*>(close_),
                            static_cast<QWidget*>(reply_)})
        widget->setVisible(panel);
    if (!panel) {
        editor_->hide();
        display_->hide();
    } else if (!editor_->isVisible() && !display_->isVisible()) {
        editor_->show();
    }
}

// --- screens ---

void CShowContent::SetRange(int startPage, int endPage) {
    rangeLabel_->setText(tr("阅读范围：第%1页-第%2页").arg(startPage).arg(endPage));
    firstPage_ = startPage;
    lastPage_ = endPage;
}

void CShowContent::EnableNavigation() {
    previous_->setEnabled(hasPrevious_ != 0);
    next_->setEnabled(hasNext_ != 0);
}

void CShowContent::CheckThreadFile() {
    // The damage question is asked at most once per window, and only for a file that exists by
    // name and is reported damaged.
    if (damageNoticeShown_ || setup_.dbFile.isEmpty() || !IsThreadFileDamaged(setup_.dbFile))
        return;
    damageNoticeShown_ = true;
    const int answer = ShowMessage(MessageQuestion, this,
                                   tr("这个帖子保存在本机的文件已损坏，部分或全部内容无法读取。\n\n"
                                      "是否重新下载这个帖子？损坏的文件会改名保留。"));
    if (answer != ResultYes)
        return;
    if (!ReplaceDamagedThreadFile(setup_.dbFile)) {
        ShowMessage(MessageNotice, this,
                    tr("无法替换损坏的帖子文件，请稍后重新打开这个帖子再试。"));
        return;
    }
    // Every page again, before anything else; the screen fills as the pages are stored.
    link_->Requests().ReadPageRange(setup_.focusPageNo, 1, std::max(1, setup_.pageCount));
    link_->RequestReadOperation(this, OpOpen, 0);
}

void CShowContent::OnOperationDone(int, int result) {
    // A zero result means no screen came back, which may come from a thread file that can't be
    // read.
    if (result == 0) {
        // Nothing to show may be a thread file that cannot be read.
        CheckThreadFile();
        return;
    }
    ShownScreen screen;
    if (!link_->GetScreen(screen))
        return;
    shown_ = screen.posts;
    newFrom_ = screen.newFrom;
    SetRange(screen.startPage, screen.endPage);
    // Raising the generation makes any poll or render callback for an earlier screen do nothing.
    ++renderGeneration_;
    hasPrevious_ = screen.previousPage;
    hasNext_ = screen.nextPage;
    EnableNavigation();
    QList<int> stored;
    int start = 0, end = 0;
    if (link_->GetPageState(stored, start, end))
        strip_->RefreshForScreen(stored, start, end);
    // Pictures for the whole screen are gathered now and handed to the document with the posts.
    screenPictures_ = CollectPictures(shown_, 0);
    renderPending_ = true;
    // The loaded document takes the new screen in place; only the first screen, or one after
    // the document was lost, waits for a load.
    if (view_->ShowsDocument())
        BuildScreen();
    else if (!view_->IsLoading())
        ReloadForScreen();
    else
        renderTimer_->start();
}

// `renderPending_` is set before navigating, so the load's `DocumentLoaded` poll builds this
// screen.
void CShowContent::ReloadForScreen() {
    renderPending_ = true;
    view_->NavigateToShow();
    renderTimer_->start();
}

void CShowContent::PollRender() {
    // Only one readiness query runs at a time, and none starts while the view is loading.
    if (!renderPending_ || pollInFlight_ || view_->IsLoading())
        return;
    pollInFlight_ = true;
    const quint64 generation = renderGeneration_;
    // The QPointer lets a reply arriving after the window is destroyed do nothing. The generation
    // check drops a reply meant for a screen that has since been replaced.
    view_->IsDocumentReady([self = QPointer<CShowContent>(this), generation](bool ready) {
        if (!self)
            return;
        self->pollInFlight_ = false;
        if (ready && generation == self->renderGeneration_ && self->renderPending_)
            self->BuildScreen();
    });
}

void CShowContent::BuildScreen() {
    renderPending_ = false;
    renderTimer_->stop();
    ScreenDocument screen{shown_, newFrom_, screenPictures_, hasPrevious_ != 0, hasNext_ != 0};
    // The pictures now belong to this render. If the render fails they have to be collected again,
    // which the callback below does.
    screenPictures_.clear();
    const quint64 generation = renderGeneration_;
    view_->ShowScreen(screen, [self = QPointer<CShowContent>(this), generation](bool shown) {
        if (!self || generation != self->renderGeneration_)
            return;
        if (shown) {
            emit self->ScreenRendered();
        } else if (!self->renderPending_) {
            // No document to show it in (it was replaced meanwhile): load it and build again.
            self->screenPictures_ = self->CollectPictures(self->shown_, 0);
            self->ReloadForScreen();
        }
    });
    // Runs right after the render is started, without waiting for the view's callback.
    AfterPosts(true);
}

void CShowContent::AfterPosts(bool newScreen) {
    // When later pages exist, a Next link is added. With the picture module on, the shown range is
    // queued for reading. At the thread's end a new screen asks for later pages instead. Earlier
    // pages are handled the same way, without the range read.
    if (hasNext_ != 0) {
        if (setup_.pictureModule)
            link_->Requests().ReadPageRange(setup_.focusPageNo, firstPage_, lastPage_);
        view_->AddNextLink();
    } else if (newScreen) {
        requests_.RequestLaterPages(Edges());
    }
    if (hasPrevious_ != 0)
        view_->AddPrevLink();
    else if (newScreen)
        requests_.RequestEarlierPages(Edges());
}

// A cache hit counts only while the file still exists in Img/. Failed extractions are not cached,
// so they are tried again next time.
QString CShowContent::LocalPicture(const QString& address) {
    // Each screen would otherwise write every picture again into Img/.
    const auto known = localPictures_.constFind(address);
    if (known != localPictures_.constEnd() && QFile::exists(*known))
        return *known;
    const QString path =
        ExtractImage(setup_.dbFile, address, ProgramDirectory() + QStringLiteral("Img"));
    if (!path.isEmpty())
        localPictures_.insert(address, path);
    return path;
}

int CShowContent::ShownIndexOf(int pageNo, const QString& author, const QString& time) const {
    // Posts are matched on page, author and time together; -1 means the post is not on screen.
    for (qsizetype i = 0; i < shown_.size(); ++i)
        if (shown_[i].pageNo == pageNo && shown_[i].author == author && shown_[i].time == time)
            return int(i);
    return -1;
}

QList<ScreenPicture> CShowContent::CollectPictures(const ShownPosts& posts, int firstIndex) {
    QList<ScreenPicture> found;
    if (posts.isEmpty())
        return found;
    // Images are listed only for the pages the posts cover, in one range query.
    int low = posts.first().pageNo, high = posts.first().pageNo;
    for (const ShownPost& post : posts) {
        low = std::min(low, post.pageNo);
        high = std::max(high, post.pageNo);
    }
    QList<ThreadPicture> pictures;
    if (!ListPageImages(setup_.dbFile, low, high, pictures))
        return found;
    // Each under the first post with its page, author and time.
    QList<std::pair<int, QString>> placed; // index in `posts`, address
    for (const ThreadPicture& picture : pictures) {
        const auto post = std::find_if(posts.begin(), posts.end(), [&](const ShownPost& p) {
            return p.pageNo == picture.pageNo && p.author == picture.author &&
                   p.time == picture.time;
        });
        if (post != posts.end())
            placed.append({int(post - posts.begin()), picture.imgUrl});
    }
    // The pictures not yet written out are written together, in one access to the file.
    QStringList missing;
    for (const auto& [index, address] : placed) {
        const auto known = localPictures_.constFind(address);
        if ((known == localPictures_.constEnd() || !QFile::exists(*known)) &&
            !missing.contains(address))
            missing.append(address);
    }
    // Missing pictures are extracted in a single call, and the results go into the cache that
    // `LocalPicture` reads below.
    if (!missing.isEmpty())
        localPictures_.insert(
            ExtractImages(setup_.dbFile, missing, ProgramDirectory() + QStringLiteral("Img")));
    for (const auto& [index, address] : placed) {
        const QString path = LocalPicture(address);
        const ScreenPicture picture{firstIndex + index, path};
        // A picture listed twice for the same post is placed only once.
        if (!path.isEmpty() && !found.contains(picture))
            found.append(picture);
    }
    return found;
}

void CShowContent::OnNewPages(int, int newestPage) {
    // A hidden window gets no new posts. `OnOperationDone` brings it up to date when it next opens
    // a screen.
    if (!isVisible())
        return;
    // A screen with pages on both sides is in the middle of the thread, so new pages don't extend
    // it; only the page strip is updated.
    if (!(hasPrevious_ != 0 && hasNext_ != 0)) {
        ShownScreen copy;
        if (link_->GetScreen(copy)) {
            if (hasNext_ == 0 || shown_.isEmpty()) {
                ShownPosts fresh;
                qsizetype freshFrom = 0; // where `fresh` begins in the model's screen
                if (shown_.isEmpty()) {
                    fresh = copy.posts;
                } else {
                    const ShownPost& last = shown_.last();
                    // The fresh posts are those after the last shown post in the model's screen.
                    // If the last shown post isn't found there, nothing is appended, though the
                    // range and buttons are still updated.
                    for (qsizetype i = 0; i < copy.posts.size(); ++i)
                        if (copy.posts[i].SamePost(last)) {
                            fresh = copy.posts.mid(i + 1);
                            freshFrom = i + 1;
                            break;
                        }
                }
                if (!fresh.isEmpty()) {
                    // The new posts may begin among those arriving now; one rule a screen.
                    int ruleAt = -1;
                    // Example: 20 posts are shown, the last one sits at index 19 of the model's
                    // screen, and the model's new posts start at 22. Then `freshFrom` is 20, the
                    // rule goes before fresh post 2, and `newFrom_` becomes 22. Once a rule is
                    // placed, later batches add none.
                    if (newFrom_ < 0 && copy.newFrom >= freshFrom) {
                        ruleAt = int(copy.newFrom - freshFrom);
                        newFrom_ = int(shown_.size()) + ruleAt;
                    }
                    shown_ += fresh;
                    const QList<ScreenPicture> pictures =
                        CollectPictures(fresh, int(shown_.size() - fresh.size()));
                    const int count = static_cast<int>(fresh.size());
                    // The posts are already in `shown_`, so the pending build shows them. A
                    // trivial script still delivers `PostsAppended` asynchronously, as the other
                    // path does.
                    if (renderPending_) {
                        // A screen still waiting for its document gets them with the rest.
                        screenPictures_ += pictures;
                        view_->RunScript(QStringLiteral("1"), [self = QPointer<CShowContent>(this),
                                                               count](const QVariant&) {
                            if (self)
                                emit self->PostsAppended(count);
                        });
                    } else {
                        view_->AppendPosts(fresh, ruleAt, pictures,
                                           [self = QPointer<CShowContent>(this), count](bool) {
                                               if (self)
                                                   emit self->PostsAppended(count);
                                           });
                    }
                    QApplication::alert(this);
                }
            }
            SetRange(copy.startPage, copy.endPage);
            hasPrevious_ = copy.previousPage;
            hasNext_ = copy.nextPage;
            EnableNavigation();
            // While a build is pending, that build calls `AfterPosts` itself.
            if (!renderPending_)
                AfterPosts(false);
        }
    }
    QList<int> stored;
    int start = 0, end = 0;
    // The strip is updated for every visible window, including when no posts were appended.
    if (link_->GetPageState(stored, start, end))
        strip_->RefreshForNewPages(stored, start, end, newestPage);
}

// --- navigation ---

void CShowContent::Navigate(int operation) {
    link_->RequestReadOperation(this, operation, 0);
}

void CShowContent::PreviousPage() {
    if (hasPrevious_ != 0)
        link_->RequestReadOperation(this, OpPrevious, 0);
    // The help tip is lowered even when the button's page doesn't exist.
    link_->LowerHelpTip(QStringLiteral("TurnReadContent"));
}

void CShowContent::NextPage() {
    if (hasNext_ != 0)
        link_->RequestReadOperation(this, OpNext, 0);
    link_->LowerHelpTip(QStringLiteral("TurnReadContent"));
}

// The document's Next and Previous links open as new-window requests; any other address is ignored
// here.
void CShowContent::OnNewWindow(const QString& href) {
    if (IsNextLinkAddress(href))
        NextPage();
    else if (IsPrevLinkAddress(href))
        PreviousPage();
}

void CShowContent::OnUserSetAnswer(int page) {
    // No request is made when the answered page is already the first page of the screen.
    if (isVisible() && page != firstPage_)
        link_->RequestReadOperation(this, OpGotoPage, page);
}

// --- filter modes ---

void CShowContent::SelectRadioOfMode(int mode) {
    // Going through the radio id turns an unknown mode into mode 0 before the radio is checked.
    const int radioMode = ModeOfRadio(RadioOfMode(mode));
    radios_->button(radioMode)->setChecked(true);
}

// The model is switched and the thread opened again, so the screen is rebuilt under the new
// filter.
void CShowContent::ApplyMode(int mode) {
    viewMode_ = mode;
    link_->SetModelViewMode(mode);
    link_->RequestReadOperation(this, OpOpen, 0);
}

void CShowContent::OnRadioClicked(int mode) {
    // Modes 0 and 1 need no list. Clicking the current one again does nothing.
    if (mode == 0 || mode == 1) {
        if (viewMode_ == mode)
            return;
        ApplyMode(mode);
        link_->LowerHelpTip(QStringLiteral("ChangeViewModel"));
        return;
    }
    // The other modes first run their list dialog. If it is cancelled, the radio goes back to the
    // current mode and the mode stays.
    if (link_->RunListDialog(this, mode, setup_.dbFile, setup_.starter, setup_.focusPageNo)) {
        if (mode == ChosenWordsList)
            link_->ReloadList(setup_.focusPageNo, ChosenWordsList);
        ApplyMode(mode);
    } else {
        SelectRadioOfMode(viewMode_);
    }
    link_->LowerHelpTip(QStringLiteral("ChangeViewModel"));
}

// --- refresh, the thread on the forum ---

void CShowContent::RefreshNow() {
    link_->Requests().Refresh(setup_.focusPageNo);
    // Refresh stays disabled until an answer arrives or the time runs out. Example: started at 100
    // s, it comes back on the first tick after 130 s, because 131-100 > 30.
    refreshTime_ = now_();
    refresh_->setEnabled(false);
    refreshTimer_->start();
}

void CShowContent::OnRefreshTick() {
    if (now_() - refreshTime_ > kRefreshComeback) {
        refreshTimer_->stop();
        refresh_->setEnabled(true);
    }
}

void CShowContent::OnRefreshAnswer() {
    refreshTimer_->stop();
    refresh_->setEnabled(true);
}

void CShowContent::GoToThread() {
    FollowRecord follow;
    // The forum address comes from the followed-thread record; without one, only a notice is
    // shown.
    if (!ReadFollowedThread(setup_.focusPageNo, follow)) {
        ShowMessage(MessageNotice, this, tr("获取原始网页地址失败！"));
        return;
    }
    link_->OpenAddress(follow.webpageUrl);
}

// --- reply ---

void CShowContent::ToggleReplyPanel() {
    if (!setup_.replyModule)
        return;
    // Each click moves the panel through sizes 0, 1 and 3, then back to 0, that is 120 or 360 px
    // of reply area.
    replySize_ = replySize_ == 0 ? 1 : replySize_ == 1 ? 3 : 0;
    LayoutControls();
    if (replySize_ > 0)
        editor_->setFocus();
}

void CShowContent::Reply() {
    const QString text = editor_->toPlainText();
    if (text.isEmpty()) {
        ShowMessage(MessageNotice, this, tr("请在编辑框输入回复内容！"));
        return;
    }
    // `RunLogin` is given one chance. If the user still isn't logged in afterwards, the login
    // request is cancelled and nothing is queued.
    if (!link_->IsLoggedIn()) {
        link_->RunLogin(this);
        if (!link_->IsLoggedIn()) {
            link_->Requests().CancelLogin();
            return;
        }
    }
    link_->QueueReply(text);
    // Editor and button stay disabled until `OnReplyAnswer`, so a reply can't be queued twice.
    editor_->setEnabled(false);
    reply_->setEnabled(false);
}

void CShowContent::OnReplyAnswer(int result, const QString& message) {
    ShowMessage(MessageNotice, this, message);
    editor_->setEnabled(true);
    reply_->setEnabled(true);
    // The text is cleared only when the result is 1, so a failed reply can be sent again.
    if (result == 1) {
        editor_->clear();
        display_->clear();
    }
}

// --- answers about pages and pictures ---

void CShowContent::OnReadNeedNextAnswer(int page) {
    if (!isVisible())
        return;
    // Marks the page answered and asks again, so later pages are fetched one after another while
    // the window is visible.
    requests_.Answered(page);
    requests_.RequestLaterPages(Edges());
}

void CShowContent::OnReadNeedLastAnswer(int page) {
    if (!isVisible())
        return;
    requests_.Answered(page);
    requests_.RequestEarlierPages(Edges());
}

void CShowContent::OnAllNewestPages() {
    requests_.RequestEarlierPages(Edges());
}

void CShowContent::OnPicturesStored(const QString& address, const QList<PicturePost>& posts) {
    if (!isVisible())
        return;
    QString path;
    // The first post off the screen stops the walk. The picture is extracted at most once, and
    // only if a post on screen needs it; if extraction fails, every post is skipped.
    for (const PicturePost& post : posts) {
        // The entries come in page order: the first one off the screen ends the walk.
        if (post.pageNo < firstPage_ || post.pageNo > lastPage_)
            break;
        if (path.isEmpty())
            path = LocalPicture(address);
        if (path.isEmpty())
            continue;
        const int index = ShownIndexOf(post.pageNo, post.author, post.time);
        if (index < 0)
            continue;
        const ScreenPicture picture{index, path};
        // A screen still waiting for its document takes the picture with the rest.
        if (renderPending_) {
            if (!screenPictures_.contains(picture))
                screenPictures_.append(picture);
        } else {
            view_->InsertPicture(picture);
        }
    }
}

// --- context menu ---

void CShowContent::WatchViewInput() {
    // The engine draws into a child widget of its own; right clicks are taken from it.
    QObject* input = view_->focusProxy();
    // Nothing is done if there is no focus proxy yet or it is already being watched; the old
    // proxy's filter is moved to the new one.
    if (!input || input == watchedViewInput_)
        return;
    if (watchedViewInput_)
        watchedViewInput_->removeEventFilter(this);
    input->installEventFilter(this);
    watchedViewInput_ = input;
}

bool CShowContent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedViewInput_) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Right presses and double clicks on the engine's input widget open this window's menu
            // and are consumed. The engine's own context-menu events are swallowed as well.
            if (mouse->button() == Qt::RightButton) {
                ShowContextMenu(mouse->globalPosition().toPoint());
                return true;
            }
        }
        if (event->type() == QEvent::ContextMenu)
            return true;
    } else if (watched == editor_ && event->type() == QEvent::FocusOut && replySize_ > 0) {
        display_->setPlainText(editor_->toPlainText());
        editor_->hide();
        display_->show();
    } else if (watched == display_ && event->type() == QEvent::FocusIn) {
        // The swap back happens 50 ms later, outside the focus change that caused it.
        QTimer::singleShot(50, this, [this] {
            display_->hide();
            editor_->show();
            editor_->setFocus();
        });
    }
    return CSkinDialogEx::eventFilter(watched, event);
}

void CShowContent::ShowContextMenu(const QPoint& globalPosition) {
    // The menu appears only when text is selected in the view.
    if (view_->selectedText().isEmpty())
        return;
    QMenu menu(this);
    const std::pair<int, const char*> items[] = {
        {CmdCopy, QT_TR_NOOP("复制")},
        {CmdOnlySelectedContent, QT_TR_NOOP("只看选择内容")},
        {CmdOnlyThisPerson, QT_TR_NOOP("只看此人")},
        {CmdAddToChosen, QT_TR_NOOP("添加到只看某些人")},
        {CmdAddToBlocked, QT_TR_NOOP("添加到屏蔽某些人")},
    };
    for (const auto& [command, caption] : items)
        menu.addAction(tr(caption))->setData(command);
    if (QAction* chosen = menu.exec(globalPosition))
        RunMenuCommand(chosen->data().toInt());
}

void CShowContent::RunMenuCommand(int command) {
    // The selection is read again here, after the menu closes.
    const QString selected = view_->selectedText();
    MenuItemOutcome outcome;
    switch (command) {
    case CmdCopy:
        if (selected.isEmpty()) {
            ShowMessage(MessageNotice, this, tr("未选择任何文字！"));
        } else {
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(selected);
        }
        return;
    case CmdOnlySelectedContent:
        outcome = OnlySelectedContent(setup_.dbFile, setup_.focusPageNo, selected, link_);
        break;
    case CmdOnlyThisPerson:
        outcome = OnlyThisPerson(setup_.dbFile, setup_.focusPageNo, selected, link_);
        break;
    case CmdAddToChosen:
        outcome = AddSelectionToList(setup_.dbFile, setup_.focusPageNo, selected, ChosenPeopleList,
                                     link_);
        break;
    case CmdAddToBlocked:
        outcome = AddSelectionToList(setup_.dbFile, setup_.focusPageNo, selected, BlockedPeopleList,
                                     link_);
        break;
    default:
        return;
    }
    if (!outcome.notice.isEmpty())
        ShowMessage(MessageNotice, this, outcome.notice);
    if (outcome.switchToMode >= 0) {
        // The mode is clamped through the radios, and `ApplyMode` is given the radio that is
        // actually checked.
        SelectRadioOfMode(outcome.switchToMode);
        ApplyMode(radios_->checkedId());
    }
}

// --- side panel ---

QWebEngineView* CShowContent::SidePanel() {
    // Each call after the first returns the same view, until `closeEvent` deletes it.
    if (side_)
        return side_;
    // Made on first use: a web view starts a renderer even while it shows nothing.
    side_ = new QWebEngineView(this);
    side_->setContextMenuPolicy(Qt::NoContextMenu);
    // An unreachable offer page leaves the panel blank rather than showing an error page.
    side_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Links in the panel that ask for a new window are opened by `OnSideNewWindow` instead of
    // inside the panel.
    connect(side_->page(), &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                OnSideNewWindow(request.requestedUrl().toString());
            });
    LayoutControls();
    side_->show();
    return side_;
}

void CShowContent::ShowRecommendation() {
    SideRecommendation picked;
    if (!link_->PickRecommendation(picked))
        return;
    // The HTML is element 0 of a JSON array, so its quotes and line breaks reach the script as a
    // string literal. Nothing is written until the panel has a body.
    const QString json =
        QString::fromUtf8(QJsonDocument(QJsonArray{picked.html}).toJson(QJsonDocument::Compact));
    SidePanel()->page()->runJavaScript(
        QStringLiteral("(function(h){if(document.body)document.body.innerHTML=h[0];})(%1)")
            .arg(json),
        QWebEngineScript::ApplicationWorld);
    // A new layout is needed only when the recommendation's size changes.
    const bool resized =
        picked.width != recommendation_.width || picked.height != recommendation_.height;
    recommendation_ = picked;
    if (resized)
        LayoutControls();
}

void CShowContent::OnSideNewWindow(const QString& href) {
    if (href.isEmpty())
        return;
    link_->OpenAddress(href);
    if (recommendation_.followUpAddress.isEmpty())
        return;
    // The follow-up address is read when the timer fires, so a later recommendation's address
    // replaces this one.
    delayedAddress_ = recommendation_.followUpAddress;
    QTimer::singleShot(10000, this, [self = QPointer<CShowContent>(this)] {
        if (self && !self->delayedAddress_.isEmpty())
            self->link_->OpenAddress(self->delayedAddress_);
    });
}

// --- closing ---

void CShowContent::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // Enter is swallowed, so it doesn't reach the dialog's default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // The zoom keys work wherever the focus is in the window.
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            view_->ZoomIn();
            return;
        case Qt::Key_Minus:
            view_->ZoomOut();
            return;
        case Qt::Key_0:
            view_->SetZoomPercent(100);
            return;
        default:
            break;
        }
    }
    CSkinDialogEx::keyPressEvent(event);
}

void CShowContent::closeEvent(QCloseEvent* event) {
    // The registry destroys the window a moment later; until then it only hides.
    event->ignore();
    renderTimer_->stop();
    recommendTimer_->stop();
    view_->load(QUrl(QStringLiteral("about:blank")));
    // The side panel's renderer goes now; a window shown again makes a new panel when it
    // has something to show.
    delete side_;
    side_ = nullptr;
    link_->CloseRequested();
    hide();
}
