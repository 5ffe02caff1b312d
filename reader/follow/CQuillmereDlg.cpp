#include "reader/follow/CQuillmereDlg.h"

#include "common/Log.h"
#include "reader/follow/CAddFocusWebpageDlg.h"
#include "reader/follow/ExportMenuCommands.h"
#include "reader/model/FollowModels.h"
#include "reader/model/NewPostWatch.h"
#include "reader/model/ReadingWindows.h"
#include "reader/model/UnreadPosts.h"
#include "reader/search/CSearchPanel.h"
#include "reader/session/ReaderState.h"
#include "reader/session/ServerLink.h"
#include "reader/ui/PlainToolTip.h"
#include "reader/ui/ReaderLook.h"
#include "reader/ui/ShowMessage.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinListCtrl.h"
#include "skin/CSkinListCtrlBase.h"
#include "skin/CTransparentStatic.h"
#include "store/ThreadDatabase.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

QString Temporary() {
    return QCoreApplication::translate("CQuillmereDlg", "临时阅读");
}
QString Permanent() {
    return QCoreApplication::translate("CQuillmereDlg", "永久阅读");
}

// A cell that sorts by its sort value where it has one, else by its text.
class ListCell : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant mine = data(CQuillmereDlg::SortRole);
        const QVariant theirs = other.data(CQuillmereDlg::SortRole);
        if (mine.isValid() && theirs.isValid())
            return mine.toLongLong() < theirs.toLongLong();
        return text().localeAwareCompare(other.text()) < 0;
    }
};

QTableWidgetItem* cell(const QString& text) {
    auto* item = new ListCell(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The progress column: the skin's progress bar while a thread's pages are being fetched,
// nothing once all are stored or while no page count is known.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant value = index.data(CSkinListCtrlBase::ProgressRole);
        if (!value.isValid() || value.toInt() < 0 || value.toInt() >= 100)
            return;
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        CSkinListCtrlBase::PaintProgressCell(
            *painter, option.rect.adjusted(0, 1, 0, -1), value.toInt(),
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text),
            option.font);
        painter->restore();
    }
};

} // namespace

CQuillmereDlg::CQuillmereDlg(ServerLink* link, FollowModels* models, ReadingWindows* windows,
                             ReaderState& state, QWidget* parent)
    : CSkinChildDialog(parent), link_(link), models_(models), windows_(windows), state_(state) {
    SetBackgroundBitmap(kPanelBitmap);
    auto* add = new CSkinButton(tr("添加关注网页"), this);
    add->SetButtonBitmaps(CSkinButton::kAccentNormalBitmap, CSkinButton::kAccentHoverBitmap,
                          CSkinButton::kAccentPressedBitmap);
    add->SetTextColours(Qt::white, QColor(200, 200, 200));
    addButton_ = add;
    list_ = new QTableWidget(0, ColumnCount, this);
    list_->setObjectName(QStringLiteral("FollowList"));
    list_->setItemDelegateForColumn(ColProgress, new ProgressDelegate(list_));
    search_ = new CSearchPanel(this);
    search_->setObjectName(QStringLiteral("FollowSearch"));
    // The results stand in place of the list while there are words or an author to search;
    // emptying the box brings the list back.
    auto rearrange = [this] { Arrange(); };
    connect(search_->WordsBox(), &QLineEdit::textChanged, this, rearrange);
    connect(search_->AuthorFilter(), &QLineEdit::textChanged, this, rearrange);
    connect(search_, &CSearchPanel::OpenPage, this, &CQuillmereDlg::OpenReadingWindowAtPage);
    connect(addButton_, &QPushButton::clicked, this, &CQuillmereDlg::RunAddFollowDialog);
    newPageTimer_.setInterval(1000);
    connect(&newPageTimer_, &QTimer::timeout, this, &CQuillmereDlg::HandOneNewPage);
    destroyTimer_.setSingleShot(true);
    destroyTimer_.setInterval(1000);
    connect(&destroyTimer_, &QTimer::timeout, this, [this] { windows_->DestroyClosed(); });
    // The closed window's position is saved by now, and with it what has been read.
    windows_->SetOnWindowClosed([this] {
        destroyTimer_.start();
        RefreshUnread();
    });
}

QString CQuillmereDlg::DownloadText(const QList<int>& pages) {
    return QStringLiteral("%1/%2").arg(pages.size()).arg(pages.isEmpty() ? 0 : pages.last());
}

int CQuillmereDlg::ProgressValue(const QList<int>& pages, int pageCount) {
    const int count = std::max(pageCount, pages.isEmpty() ? 0 : pages.last());
    if (count <= 0)
        return -1;
    return static_cast<int>(std::min<qint64>(100, qint64(pages.size()) * 100 / count));
}

int CQuillmereDlg::ProgressOf(int followNo) const {
    const int row = RowOf(followNo);
    const QTableWidgetItem* item = row >= 0 ? list_->item(row, ColProgress) : nullptr;
    return item ? item->data(CSkinListCtrlBase::ProgressRole).toInt() : -1;
}

void CQuillmereDlg::SetProgress(int row, const QList<int>& pages, int pageCount) {
    QTableWidgetItem* item = list_->item(row, ColProgress);
    if (!item)
        return;
    const int count = std::max(pageCount, item->data(PageCountRole).toInt());
    item->setData(PageCountRole, count);
    item->setData(CSkinListCtrlBase::ProgressRole, ProgressValue(pages, count));
    item->setData(SortRole, ProgressValue(pages, count));
}

void CQuillmereDlg::SetUnread(int row, const FollowRecord& record, const ThreadOverview* overview) {
    QTableWidgetItem* item = list_->item(row, ColUnread);
    QTableWidgetItem* name = list_->item(row, ColName);
    if (!item || !name)
        return;
    UnreadPosts unread;
    if (overview)
        CountUnreadPosts(record.dbFileName, record.webpageAuthor, *overview, unread);
    else
        CountUnreadPosts(record.dbFileName, record.webpageAuthor, unread);
    item->setText(unread.count > 0 ? QString::number(unread.count) : QString());
    item->setData(SortRole, unread.count);
    QFont font = name->font();
    font.setBold(unread.count > 0);
    name->setFont(font);
    emit unreadChanged();
}

int CQuillmereDlg::UnreadTotal() const {
    int total = 0;
    for (int row = 0; row < list_->rowCount(); ++row)
        if (const QTableWidgetItem* item = list_->item(row, ColUnread))
            total += item->data(SortRole).toInt();
    return total;
}

bool CQuillmereDlg::NoticesOn(int followNo) {
    FollowRecord record;
    return ReadFollowedThread(followNo, record) && FollowNoticesOn(record);
}

bool CQuillmereDlg::SetNoticesOn(int followNo, bool on) {
    FollowRecord record;
    return ReadFollowedThread(followNo, record) && SaveNoticeSwitch(record.dbFileName, on);
}

int CQuillmereDlg::UnreadOf(int followNo) const {
    const int row = RowOf(followNo);
    const QTableWidgetItem* item = row >= 0 ? list_->item(row, ColUnread) : nullptr;
    return item ? item->data(SortRole).toInt() : -1;
}

void CQuillmereDlg::RefreshUnread(int followNo) {
    // One read of the catalogue for all rows.
    QList<FollowRecord> follows;
    if (!ListFollowedThreads(follows))
        return;
    QHash<int, FollowRecord> byNumber;
    for (const FollowRecord& follow : follows)
        byNumber.insert(follow.focusPageNo, follow);
    for (int row = 0; row < list_->rowCount(); ++row) {
        const int rowFollow = FollowNoAt(row);
        const auto found = byNumber.constFind(rowFollow);
        if ((followNo == 0 || rowFollow == followNo) && found != byNumber.constEnd())
            SetUnread(row, *found);
    }
}

void CQuillmereDlg::SortByColumn(int column) {
    // As a click does: the header turns its indicator, which sorts the rows.
    QHeaderView* header = list_->horizontalHeader();
    const Qt::SortOrder order = header->sortIndicatorSection() == column &&
                                        header->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    header->setSortIndicator(column, order);
}

bool CQuillmereDlg::SearchShown() const {
    return !search_->WordsBox()->text().trimmed().isEmpty() ||
           !search_->AuthorFilter()->text().trimmed().isEmpty();
}

void CQuillmereDlg::OpenReadingWindowAtPage(int followNo, int page) {
    OpenReadingWindow(followNo, QString());
    windows_->GotoPage(followNo, page);
}

void CQuillmereDlg::Initialise() {
    list_->setHorizontalHeaderLabels(
        {tr("序号"), tr("名字"), tr("作者"), tr("下载"), tr("阅读"), tr("进度"), tr("未读")});
    const int widths[ColumnCount] = {50, 440, 100, 80, 80, 130, 60};
    for (int c = 0; c < ColumnCount; ++c)
        list_->setColumnWidth(c, widths[c]);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // Sorted once per click (the header turns its own indicator): rows stay where they are
    // while their counts change. No column is sorted until one is clicked.
    list_->horizontalHeader()->setSectionsClickable(true);
    list_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    list_->horizontalHeader()->setSortIndicatorShown(true);
    connect(list_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                if (column >= 0)
                    list_->sortItems(column, order);
            });
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAlternatingRowColors(true);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setMouseTracking(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowMenu(list_->viewport()->mapToGlobal(pos)); });

    QList<FollowRecord> follows;
    ListFollowedThreads(follows);
    // The rows come from the catalogue and the thread files; a thread's reading model is
    // opened only when the thread is read.
    list_->setUpdatesEnabled(false);
    for (const FollowRecord& follow : follows)
        AppendRow(follow);
    list_->setUpdatesEnabled(true);
    followCount_ = static_cast<int>(follows.size());
    connect(models_, &FollowModels::opened, this, &CQuillmereDlg::OnModelOpened);
    connect(models_, &FollowModels::newPages, this,
            [this](int followNo, int) { OnModelNewPages(followNo); });

    laidOut_ = true;
    Arrange();
    newPageTimer_.start();
    QTimer::singleShot(followLimitDelayMs_, this, &CQuillmereDlg::CheckFollowLimit);
}

void CQuillmereDlg::AppendRow(const FollowRecord& record, const QList<int>* knownPages) {
    // One access to the thread file gives the pages and what the unread count starts from.
    ThreadOverview overview;
    const bool overviewRead =
        !knownPages &&
        ReadThreadOverview(record.dbFileName, overview, UnreadCountChoice(record.webpageAuthor));
    const QList<int> pages = knownPages ? *knownPages : overview.pages;
    const int row = list_->rowCount();
    list_->insertRow(row);
    list_->setItem(row, ColNumber, cell(QString::number(record.focusPageNo)));
    list_->item(row, ColNumber)->setData(SortRole, record.focusPageNo);
    list_->setItem(row, ColName, cell(record.webpageName));
    list_->setItem(row, ColAuthor, cell(record.webpageAuthor));
    list_->setItem(row, ColDownload, cell(DownloadText(pages)));
    list_->item(row, ColDownload)->setData(SortRole, int(pages.size()));
    list_->setItem(row, ColReading, cell(record.deleteFocus != 0 ? Temporary() : Permanent()));
    list_->setItem(row, ColProgress, cell(QString()));
    list_->setItem(row, ColUnread, cell(QString()));
    SetProgress(row, pages, record.pageCount);
    // A file that could not be read is counted the long way, as its later updates are.
    SetUnread(row, record, overviewRead ? &overview : nullptr);
    list_->item(row, ColName)->setToolTip(PlainToolTip(record.webpageName));
}

int CQuillmereDlg::FollowNoAt(int row) const {
    const QTableWidgetItem* item = list_->item(row, ColNumber);
    return item ? item->text().toInt() : 0;
}

int CQuillmereDlg::RowOf(int followNo) const {
    for (int row = 0; row < list_->rowCount(); ++row)
        if (FollowNoAt(row) == followNo)
            return row;
    return -1;
}

QList<int> CQuillmereDlg::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CQuillmereDlg::OpenReadingWindow(int followNo, const QString& title) {
    if (windows_->ShowOpen(followNo))
        return;
    FollowRecord record;
    const bool known = ReadFollowedThread(followNo, record);
    const QString shownTitle = title.isEmpty() ? record.webpageName : title;
    const LoginState& login = state_.login;
    if (!windows_->Open(followNo, shownTitle, known ? record.pageCount : 0,
                        login.loggedIn ? login.userName : QString()))
        return;
    if (state_.modules.getImg)
        link_->ReadWebpage(followNo);
}

void CQuillmereDlg::DeleteFollowAt(int row) {
    if (row < 0 || row >= list_->rowCount())
        return;
    const int followNo = FollowNoAt(row);
    list_->removeRow(row);
    if (windows_->Close(followNo))
        destroyTimer_.start();
    MarkFollowDeleted(followNo);
    // The server walks it until the next start; the user asked to hear no more of it.
    SetNoticesOn(followNo, false);
    state_.helpTips.Lower(HelpTips::DelMyFocus);
    search_->Synchronise();
}

int CQuillmereDlg::DeleteFollow(int followNo) {
    const int row = RowOf(followNo);
    if (row < 0)
        return 0;
    DeleteFollowAt(row);
    return 1;
}

void CQuillmereDlg::QueueNewPage(int followNo, int page) {
    LogFormat(LogNormal, "OnCopyData NewGetWebpage ulFocusIndex=%d ulPageNO=%d", followNo, page);
    queue_.Put(followNo, page);
}

void CQuillmereDlg::HandOneNewPage() {
    const auto pair = queue_.Take();
    if (!pair)
        return;
    // An open model reloads its pages and tells the list; an unopened thread's row is read
    // from its file.
    if (models_->Exists(pair->first)) {
        models_->NewPagesStored(pair->first, pair->second);
        return;
    }
    FollowRecord record;
    QList<int> pages;
    if (ReadFollowedThread(pair->first, record) && ListStoredPages(record.dbFileName, pages))
        ShowStoredPages(pair->first, pages, record);
}

void CQuillmereDlg::ShowFollow(int followNo) {
    if (RowOf(followNo) >= 0)
        return;
    FollowRecord record;
    if (!ReadFollowedThread(followNo, record))
        return;
    AppendRow(record);
    search_->Synchronise();
}

void CQuillmereDlg::OnModelOpened(int followNo) {
    if (RowOf(followNo) >= 0)
        return;
    FollowRecord record;
    if (!models_->Record(followNo, record))
        return;
    const QList<int> pages = models_->StoredPages(followNo);
    AppendRow(record, &pages);
    search_->Synchronise();
}

void CQuillmereDlg::OnModelNewPages(int followNo) {
    if (!models_->Exists(followNo))
        return;
    FollowRecord record;
    if (models_->Record(followNo, record))
        ShowStoredPages(followNo, models_->StoredPages(followNo), record);
}

void CQuillmereDlg::ShowStoredPages(int followNo, const QList<int>& pages,
                                    const FollowRecord& record) {
    if (pages.isEmpty())
        return;
    for (int row = 0; row < list_->rowCount(); ++row)
        if (FollowNoAt(row) == followNo) {
            list_->item(row, ColDownload)->setText(DownloadText(pages));
            list_->item(row, ColDownload)->setData(SortRole, int(pages.size()));
            SetProgress(row, pages, 0);
            SetUnread(row, record);
        }
}

void CQuillmereDlg::ShowMenu(const QPoint& globalPos) {
    QMenu menu(this);
    const QList<QPair<int, QString>> commands = {
        {CmdMakePermanent, tr("设为永久阅读")},   {CmdDelete, tr("删除选中项")},
        {CmdExportText, tr("导出文本到TXT文件")}, {CmdExportHtml, tr("导出文本到HTML文件")},
        {CmdExportEpub, tr("导出电子书(EPUB)")},  {CmdExportPictures, tr("导出图片")}};
    for (const auto& [id, text] : commands) {
        QAction* action = menu.addAction(text);
        action->setData(id);
        if (id == CmdDelete)
            menu.addSeparator();
    }
    menu.addSeparator();
    // Checked as the first selected follow has it; choosing it switches every selected one.
    const QList<int> rows = SelectedRows();
    QAction* notices = menu.addAction(tr("更新提醒"));
    notices->setData(CmdNotices);
    notices->setCheckable(true);
    notices->setEnabled(!rows.isEmpty());
    notices->setChecked(!rows.isEmpty() && NoticesOn(FollowNoAt(rows.first())));
    if (QAction* chosen = menu.exec(globalPos))
        RunMenuCommand(chosen->data().toInt());
}

void CQuillmereDlg::RunMenuCommand(int command) {
    QList<int> followNos;
    for (int row : SelectedRows())
        followNos.append(FollowNoAt(row));
    switch (command) {
    case CmdMakePermanent:
        MakeFirstSelectedPermanent();
        break;
    case CmdDelete:
        DeleteSelected();
        break;
    case CmdNotices:
        SwitchSelectedNotices();
        break;
    case CmdExportText:
    case CmdExportHtml:
    case CmdExportEpub:
    case CmdExportPictures: {
        QList<FollowRecord> selected;
        for (int followNo : followNos) {
            FollowRecord record;
            if (ReadFollowedThread(followNo, record))
                selected.append(record);
        }
        if (selected.isEmpty())
            break;
        ExportUiSeams seams;
        seams.showMessage = &ShowMessage;
        if (command == CmdExportPictures)
            OnExportPictures(this, selected, seams);
        else if (command == CmdExportEpub)
            OnExportEpub(this, selected, seams);
        else
            OnExportText(this, command == CmdExportText ? ExportKind::Text : ExportKind::Html,
                         selected, seams);
        break;
    }
    default:
        break;
    }
}

void CQuillmereDlg::MakeFirstSelectedPermanent() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    if (!MarkFollowPermanent(FollowNoAt(row)))
        return;
    list_->item(row, ColReading)->setText(Permanent());
    ShowMessage(MessageNotice, this, tr("设置永久阅读成功！"));
}

void CQuillmereDlg::SwitchSelectedNotices() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const bool on = !NoticesOn(FollowNoAt(rows.first()));
    for (int row : rows)
        SetNoticesOn(FollowNoAt(row), on);
}

void CQuillmereDlg::DeleteSelected() {
    const QList<int> rows = SelectedRows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        DeleteFollowAt(*it);
    if (!rows.isEmpty())
        ShowMessage(MessageNotice, this,
                    tr("已删除%n项关注，程序退出并重新运行后生效！", nullptr, rows.size()));
}

void CQuillmereDlg::CheckFollowLimit() {
    QList<FollowRecord> follows;
    ListFollowedThreads(follows);
    if (follows.size() <= kFollowLimit)
        return;
    ShowMessage(MessageNotice, nullptr,
                tr("您关注的网页已经达到%n个，建议您从", nullptr, follows.size()) +
                    tr("\"我的关注\"") + tr("选项卡里删除不常阅读的帖！") + QStringLiteral("\n") +
                    tr("在您的关注帖上点鼠标右键，弹出菜单里选择删除选中项。"));
}

void CQuillmereDlg::RunAddFollowDialog() {
    CAddFocusWebpageDlg dialog(link_, this);
    // It stays open for more addresses; blocking only the main window leaves a reading window
    // opened from it usable meanwhile.
    dialog.setWindowModality(Qt::WindowModal);
    addFollowDialog_ = &dialog;
    dialog.exec();
    addFollowDialog_ = nullptr;
}

void CQuillmereDlg::CloseAll() {
    newPageTimer_.stop();
    windows_->CloseAll();
    models_->CloseAll();
}

bool CQuillmereDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool plain = !(mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
        const QModelIndex index = list_->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && plain && index.isValid()) {
            const int row = index.row();
            const QString title = list_->item(row, ColName)->text();
            // After the list has handled the release, so the row shows selected.
            QTimer::singleShot(0, this, [this, followNo = FollowNoAt(row), title] {
                OpenReadingWindow(followNo, title);
            });
        }
    }
    return CSkinChildDialog::eventFilter(watched, event);
}

void CQuillmereDlg::Arrange() {
    if (!laidOut_)
        return;
    addButton_->setGeometry(10, 8, 140, 30);
    // The search bar under the button; its results only while a search is wanted.
    const bool searching = SearchShown();
    search_->Results()->setVisible(searching);
    search_->Status()->setVisible(searching);
    search_->MoreButton()->setVisible(searching);
    list_->setVisible(!searching);
    const int innerWidth = std::max(0, width() - 12);
    const int barHeight = search_->WordsBox()->sizeHint().height() + 8;
    search_->setGeometry(6, 42, innerWidth, searching ? std::max(0, height() - 48) : barHeight);
    const int listTop = 42 + barHeight + 2;
    list_->setGeometry(10, listTop, std::max(0, width() - 20),
                       std::max(0, height() - listTop - 10));
}

void CQuillmereDlg::resizeEvent(QResizeEvent* event) {
    CSkinChildDialog::resizeEvent(event);
    Arrange();
}
