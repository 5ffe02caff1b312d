#pragma once

#include "reader/follow/CAddFocusWebpageDlg.h"
#include "reader/model/NewPageQueue.h"
#include "store/Catalogue.h"
#include "store/ThreadDatabase.h"

#include "skin/CSkinChildDialog.h"
#include <QPointer>

#include <QTimer>

class CSearchPanel;
class FollowModels;
class QPushButton;
class QTableWidget;
class ReadingWindows;
class ServerLink;
struct ReaderState;

// The follow list: one row per followed thread, read from the catalogue and the thread files
// and kept current by the server's new-page reports (through the model of a thread being read).
class CQuillmereDlg : public CSkinChildDialog {
    Q_OBJECT
public:
    enum Column {
        ColNumber,
        ColName,
        ColAuthor,
        ColDownload,
        ColReading,
        ColProgress,
        ColUnread,
        ColumnCount
    };
    // On a progress cell: the thread's page count the bar measures against.
    static constexpr int PageCountRole = Qt::UserRole + 1;
    // What a column sorts by where its text would sort wrongly ("10" before "9").
    static constexpr int SortRole = Qt::UserRole + 2;
    enum MenuCommand {
        CmdDelete = 1230,
        CmdExportText = 1231,
        CmdExportPictures = 1232,
        CmdMakePermanent = 1233,
        CmdExportHtml = 1234,
        CmdExportEpub = 1235,
        CmdNotices = 1236
    };
    static constexpr int kRowHeight = 25;
    static constexpr int kFollowLimit = 50;
    static constexpr int kFollowLimitDelayMs = 120000;

    CQuillmereDlg(ServerLink* link, FollowModels* models, ReadingWindows* windows,
                  ReaderState& state, QWidget* parent = nullptr);

    // The delay before the follow-limit check; set before `Initialise`.
    void SetFollowLimitDelayMs(int ms) { followLimitDelayMs_ = ms; }
    // The list's opening: columns, rows, timers. No reading model is opened.
    void Initialise();
    int FollowCount() const { return followCount_; }

    void OpenReadingWindow(int followNo, const QString& title);
    void DeleteFollowAt(int row);
    int DeleteFollow(int followNo);
    void QueueNewPage(int followNo, int page);
    // Adds the row of a follow the list does not show yet (one just followed), from the
    // catalogue and its thread file.
    void ShowFollow(int followNo);
    void RunMenuCommand(int command);
    // Runs the add-follow dialog modally.
    void RunAddFollowDialog();
    CAddFocusWebpageDlg* AddFollowDialog() const { return addFollowDialog_; }
    // Closes the reading windows, then the models (the main window is closing).
    void CloseAll();

    QTableWidget* List() const { return list_; }
    QPushButton* AddButton() const { return addButton_; }
    const NewPageQueue& Queue() const { return queue_; }
    // One tick of timer 1: hands the first waiting report to its model, or shows it in the
    // row of a thread whose model is not open.
    void HandOneNewPage();

    // "%d/%d" of a thread's stored pages.
    static QString DownloadText(const QList<int>& pages);
    // The percentage of a thread's pages stored: its page count is the larger of the count
    // known when it was followed and its highest stored page; -1 when no count is known.
    static int ProgressValue(const QList<int>& pages, int pageCount);
    // The progress cell's value of a follow's row, -1 when there is no row or no count.
    int ProgressOf(int followNo) const;
    // The unread posts a follow's row shows, -1 when there is no row.
    int UnreadOf(int followNo) const;
    // The unread posts of all rows.
    int UnreadTotal() const;
    // Whether a follow's "更新提醒" is on, and switching it (stored with the follow).
    static bool NoticesOn(int followNo);
    static bool SetNoticesOn(int followNo, bool on);
    // Counts a follow's unread posts again from its thread file; every follow when 0.
    void RefreshUnread(int followNo = 0);
    // Sorts the rows by a column, as a click on its header does: a second click on the same
    // header reverses the order.
    void SortByColumn(int column);

    CSearchPanel* SearchPanel() const { return search_; }
    // True while the search results stand in place of the list.
    bool SearchShown() const;
    // Opens a follow's reading window and shows a page in it (a search hit was clicked).
    void OpenReadingWindowAtPage(int followNo, int page);

signals:
    // A row's unread count changed.
    void unreadChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AppendRow(const FollowRecord& record, const QList<int>* pages = nullptr);
    int RowOf(int followNo) const;
    int FollowNoAt(int row) const;
    QList<int> SelectedRows() const;
    void OnModelOpened(int followNo);
    void OnModelNewPages(int followNo);
    // A follow's row shows its stored pages, its progress and its unread posts again.
    void ShowStoredPages(int followNo, const QList<int>& pages, const FollowRecord& record);
    void ShowMenu(const QPoint& globalPos);
    void MakeFirstSelectedPermanent();
    void SwitchSelectedNotices();
    void DeleteSelected();
    void CheckFollowLimit();
    void Arrange();

    ServerLink* link_;
    FollowModels* models_;
    ReadingWindows* windows_;
    ReaderState& state_;
    void SetProgress(int row, const QList<int>& pages, int pageCount);
    // With an overview of the thread file just read, counts from its position and read end.
    void SetUnread(int row, const FollowRecord& record, const ThreadOverview* overview = nullptr);

    QTableWidget* list_ = nullptr;
    QPushButton* addButton_ = nullptr;
    CSearchPanel* search_ = nullptr;
    NewPageQueue queue_;
    QTimer newPageTimer_;
    QTimer destroyTimer_;
    QPointer<CAddFocusWebpageDlg> addFollowDialog_;
    int followCount_ = 0;
    int followLimitDelayMs_ = kFollowLimitDelayMs;
    bool laidOut_ = false;
};
