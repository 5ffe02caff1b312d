/*
 * Runs the follow tab's search panel. The widgets live on the GUI thread, while a SearchWorker on
 * its own QThread searches and synchronises the index; it is reached only through queued calls and
 * answers through signals. Each search carries a serial, and an answer whose serial is no longer
 * the newest is dropped. searching_ and synchronising_ count outstanding work. syncAgain_ folds a
 * synchronise call made during one into a single rerun, and searchAfterSync_ repeats the search
 * once an incomplete index has caught up. hits_ holds the listed results that rows and the
 * owner-drawn excerpts index into.
 */
#include "reader/search/CSearchPanel.h"

#include "reader/search/SearchWorker.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinListCtrl.h"
#include "skin/CTransparentStatic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A search waits this long after the last key stroke.
constexpr int kTypingPauseMs = 350;
const QColor kHitColour(0xC8, 0x28, 0x1E);
const QColor kHitBackground(0xFF, 0xEB, 0x9C);

} // namespace

CSearchPanel::CSearchPanel(QWidget* parent) : QWidget(parent) {
    words_ = new QLineEdit(this);
    words_->setPlaceholderText(tr("搜索所有关注的帖子：输入词语，词语之间用空格"));
    words_->setClearButtonEnabled(true);
    thread_ = new QComboBox(this);
    // Item data 0 stands for all threads and is sent as the request's focus page number.
    thread_->addItem(tr("全部帖子"), 0);
    thread_->setMinimumWidth(180);
    author_ = new QLineEdit(this);
    author_->setPlaceholderText(tr("作者"));
    author_->setClearButtonEnabled(true);
    author_->setMaximumWidth(140);
    search_ = new CSkinButton(tr("搜索"), this);
    more_ = new CSkinButton(tr("更多"), this);
    more_->setEnabled(false);
    status_ = new CTransparentStatic(this);

    results_ = new CSkinListCtrl(this);
    results_->InsertColumn(ColumnThread, tr("帖子"), 180);
    results_->InsertColumn(ColumnPage, tr("页"), 50);
    results_->InsertColumn(ColumnAuthor, tr("作者"), 100);
    results_->InsertColumn(ColumnTime, tr("时间"), 150);
    results_->InsertColumn(ColumnExcerpt, tr("内容"), 520);
    // Excerpts are painted by DrawExcerpt so that the marked spans can be coloured.
    results_->SetOwnerDrawColumn(
        ColumnExcerpt, [this](QPainter& painter, const QRect& cell, const QModelIndex& index,
                              bool selected) { DrawExcerpt(painter, cell, index, selected); });

    auto* top = new QHBoxLayout;
    top->addWidget(words_, 1);
    top->addWidget(thread_);
    top->addWidget(author_);
    top->addWidget(search_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(more_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(results_, 1);
    layout->addLayout(bottom);

    typing_.setSingleShot(true);
    typing_.setInterval(kTypingPauseMs);
    connect(&typing_, &QTimer::timeout, this, &CSearchPanel::StartSearch);
    // Each edit restarts the single-shot timer, so StartSearch runs once, after the pause that
    // follows the last edit.
    connect(words_, &QLineEdit::textEdited, &typing_, qOverload<>(&QTimer::start));
    connect(author_, &QLineEdit::textEdited, &typing_, qOverload<>(&QTimer::start));
    connect(words_, &QLineEdit::returnPressed, this, &CSearchPanel::StartSearch);
    connect(author_, &QLineEdit::returnPressed, this, &CSearchPanel::StartSearch);
    connect(search_, &QPushButton::clicked, this, &CSearchPanel::StartSearch);
    // activated fires only on a user's choice, so refilling the box in ShowFollows starts no
    // search.
    connect(thread_, &QComboBox::activated, this, &CSearchPanel::StartSearch);
    // The offset is the number of hits already listed, so each press fetches the page after them.
    connect(more_, &QPushButton::clicked, this,
            [this] { RunSearch(static_cast<int>(hits_.size())); });
    connect(results_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int row = index.row();
        if (row >= 0 && row < hits_.size())
            emit OpenPage(hits_[row].focusPageNo, hits_[row].pageNo);
    });

    // The worker holds cancel_ by address. deleteLater on the thread's finish destroys it on its
    // own thread.
    worker_ = new SearchWorker(&cancel_);
    worker_->moveToThread(&workerThread_);
    connect(&workerThread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &SearchWorker::Searched, this, &CSearchPanel::ShowAnswer);
    connect(worker_, &SearchWorker::Synchronised, this,
            [this](bool, int pagesIndexed, const QList<FollowRecord>& follows) {
                // Each answer ends one outstanding synchronisation. A call made meanwhile runs
                // again first. Otherwise the search is rerun when it was waiting for the index, or
                // when pages were indexed while words are shown.
                --synchronising_;
                ShowFollows(follows);
                if (syncAgain_) {
                    syncAgain_ = false;
                    Synchronise();
                } else if (searchAfterSync_ || (pagesIndexed > 0 && !shown_.words.isEmpty())) {
                    searchAfterSync_ = false;
                    if (!words_->text().trimmed().isEmpty())
                        StartSearch();
                }
                // Puts the found count back once nothing is outstanding and hits are listed.
                if (synchronising_ == 0 && searching_ == 0 && !hits_.isEmpty())
                    status_->SetText(FoundText());
                emit Synchronised();
            });
    workerThread_.setObjectName(QStringLiteral("SearchWorker"));
    workerThread_.start();
    // Counted from now, so the panel is busy until it has synchronised once; the work itself
    // waits for the first showing (see showEvent).
    ++synchronising_;
    status_->SetText(tr("正在更新搜索索引…"));
}

void CSearchPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing starts work; showing the panel again does nothing.
    if (firstSyncStarted_)
        return;
    firstSyncStarted_ = true;
    // From the event loop, once the window around the panel is up: at the reader's start
    // the synchronisation reads every thread file, which the window's own reads and first
    // frame need not share a machine with.
    QTimer::singleShot(0, this, [this] {
        // Calls the worker directly rather than Synchronise(), because the constructor already
        // counted this synchronisation.
        QMetaObject::invokeMethod(worker_, &SearchWorker::Synchronise, Qt::QueuedConnection);
    });
}

CSearchPanel::~CSearchPanel() {
    // A synchronisation in progress stops at its next step.
    cancel_ = true;
    workerThread_.quit();
    // Waiting for the thread keeps the worker from running on after cancel_, which it reads by
    // address, has gone.
    workerThread_.wait();
}

bool CSearchPanel::Idle() const {
    return searching_ == 0 && synchronising_ == 0;
}

void CSearchPanel::Synchronise() {
    // A call during a synchronisation only sets syncAgain_; the running one's answer starts the
    // next.
    if (synchronising_ > 0) {
        syncAgain_ = true;
        return;
    }
    ++synchronising_;
    if (hits_.isEmpty())
        status_->SetText(tr("正在更新搜索索引…"));
    QMetaObject::invokeMethod(worker_, &SearchWorker::Synchronise, Qt::QueuedConnection);
}

void CSearchPanel::StartSearch() {
    typing_.stop();
    RunSearch(0);
}

void CSearchPanel::RunSearch(int offset) {
    SearchRequest request;
    request.words = words_->text();
    request.focusPageNo = thread_->currentData().toInt();
    request.author = author_->text().trimmed();
    request.limit = kPageSize;
    request.offset = offset;
    // With no words to search, the list is cleared here without asking the worker. The status
    // stays blank for an all-blank box and asks for words otherwise.
    if (offset == 0 && SearchWords(request.words).isEmpty()) {
        ++serial_; // answers still on their way are stale now
        hits_.clear();
        shown_ = request;
        results_->DeleteAllItems();
        more_->setEnabled(false);
        status_->SetText(request.words.trimmed().isEmpty() ? QString() : tr("请输入要搜索的词语"));
        emit ResultsShown();
        return;
    }
    ++searching_;
    // ShowAnswer shows an answer only while its serial still equals serial_.
    const quint64 serial = ++serial_;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, serial, request] { worker->Search(serial, request); },
        Qt::QueuedConnection);
}

void CSearchPanel::ShowAnswer(quint64 serial, const SearchRequest& request,
                              const SearchAnswer& answer) {
    // Counted down before the stale check, so a dropped answer still ends its search.
    --searching_;
    if (serial != serial_)
        return; // the user has typed on since
    // An incomplete index starts a synchronisation that searches again when it is done; the
    // partial hits are still shown now.
    if (answer.incomplete) {
        searchAfterSync_ = true;
        Synchronise();
    }
    // Offset 0 replaces the list; a later offset appends to it.
    if (request.offset == 0) {
        hits_.clear();
        results_->DeleteAllItems();
    }
    shown_ = request;
    for (const SearchHit& hit : answer.hits) {
        const int row = results_->InsertItem(results_->GetItemCount(), hit.threadTitle);
        results_->SetItemText(row, ColumnPage, QString::number(hit.pageNo));
        results_->SetItemText(row, ColumnAuthor, hit.author);
        results_->SetItemText(row, ColumnTime, hit.time);
        results_->SetItemText(row, ColumnExcerpt, hit.excerpt);
        results_->SetItemData(row, hit.focusPageNo);
        hits_.append(hit);
    }
    // "More" stays enabled only when a full page came back: with a limit of 50, 50 hits enable it
    // and 49 disable it.
    more_->setEnabled(answer.ok && answer.hits.size() == request.limit);
    if (!answer.ok)
        status_->SetText(tr("搜索索引暂时无法读取"));
    else if (answer.incomplete)
        status_->SetText(tr("正在重建搜索索引，结果可能不全…"));
    else if (hits_.isEmpty())
        status_->SetText(tr("没有找到"));
    else
        status_->SetText(FoundText());
    emit ResultsShown();
}

QString CSearchPanel::FoundText() const {
    const int count = static_cast<int>(hits_.size());
    return more_->isEnabled() ? tr("找到 %n 条以上", nullptr, count)
                              : tr("找到 %n 条", nullptr, count);
}

void CSearchPanel::ShowFollows(const QList<FollowRecord>& follows) {
    // The chosen thread is kept by its focus page number. If it is no longer followed, the choice
    // falls back to all threads.
    const int chosen = thread_->currentData().toInt();
    thread_->clear();
    thread_->addItem(tr("全部帖子"), 0);
    for (const FollowRecord& follow : follows)
        thread_->addItem(follow.webpageName, follow.focusPageNo);
    const int at = thread_->findData(chosen);
    thread_->setCurrentIndex(at >= 0 ? at : 0);
}

void CSearchPanel::DrawExcerpt(QPainter& painter, const QRect& cell, const QModelIndex& index,
                               bool selected) const {
    const int row = index.row();
    // A row with no hit behind it paints nothing.
    if (row < 0 || row >= hits_.size())
        return;
    const SearchHit& hit = hits_[row];
    const QRect area = cell.adjusted(4, 0, -4, 0);
    const QFontMetrics metrics(painter.font());
    const QColor normal = selected ? QColor(Qt::white) : QColor(0x33, 0x33, 0x33);
    painter.save();
    painter.setClipRect(area);
    int x = area.left();
    int at = 0;
    auto draw = [&](int from, int to, bool marked) {
        // Drawing stops once x passes the right edge; the clip rect cuts the part that straddles
        // it.
        if (to <= from || x >= area.right())
            return;
        const QString part = hit.excerpt.mid(from, to - from);
        const int width = metrics.horizontalAdvance(part);
        const QRect box(x, area.top(), width, area.height());
        if (marked) {
            if (!selected)
                painter.fillRect(box.adjusted(0, 4, 0, -4), kHitBackground);
            painter.setPen(selected ? QColor(Qt::yellow) : kHitColour);
        } else {
            painter.setPen(normal);
        }
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, part);
        x += width;
    };
    // Marks are drawn in order with the plain text between them. For the excerpt "abcdef" and a
    // mark at 2 of length 2, "ab" is drawn plain, "cd" marked, then "ef" plain.
    for (const SearchMark& mark : hit.marks) {
        draw(at, mark.start, false);
        draw(mark.start, mark.start + mark.length, true);
        at = mark.start + mark.length;
    }
    draw(at, static_cast<int>(hit.excerpt.size()), false);
    painter.restore();
}
