/*
 * Reads and writes the catalogue database. It holds two tables: the follow table WebpageBaseInfo
 * and the front-page recommendation table. Every call is a separate access through the shared
 * DbAccess helpers, and it keeps only a boolean result: the DbError detail is dropped here. Follow
 * rows become FollowRecord by column position, so the order of `select *` must match the table
 * layout. Lookups by address load the whole follow list and scan it in memory. PurgeDeletedFollows
 * ties the catalogue to the thread files: it removes a follow's row only after that follow's
 * thread file is gone.
 */
#include "store/Catalogue.h"

#include "common/Log.h"
#include "common/Utilities.h"
#include "store/DbAccess.h"
#include "store/SqlText.h"
#include "store/ThreadDatabase.h"

#include <ctime>

namespace {

// Columns are read by position, in table order: number, address, name, NotifyDelTime, author,
// thread file, RenovateSpan, DeleteFocus and page count.
FollowRecord FollowOfRow(const DbRow& row) {
    FollowRecord follow;
    follow.focusPageNo = row.Int(0);
    follow.webpageUrl = row[1];
    follow.webpageName = row[2];
    follow.notifyDelTime = row[3];
    follow.webpageAuthor = row[4];
    follow.dbFileName = row[5];
    follow.renovateSpan = row.Int(6);
    follow.deleteFocus = row.Int(7);
    follow.pageCount = row.Int(8);
    return follow;
}

bool Execute(const QString& statement) {
    DbError error;
    return ExecuteSql(statement, kCatalogueName, error);
}

} // namespace

bool ListFollowedThreads(QList<FollowRecord>& follows) {
    follows.clear();
    DbRowList rows;
    DbError error;
    if (!QueryRows(QStringLiteral("select * from WebpageBaseInfo order by FocusPageNo;"), rows,
                   error, kCatalogueName))
        return false;
    for (const DbRow& row : rows)
        follows.append(FollowOfRow(row));
    return true;
}

bool IsThreadFollowed(const QString& address) {
    QList<FollowRecord> follows;
    if (!ListFollowedThreads(follows))
        return false;
    const QString lower = address.toLower();
    for (const FollowRecord& follow : follows)
        if (follow.webpageUrl.toLower() == lower)
            return true;
    return false;
}

int FindFollowNumber(const QString& address) {
    QList<FollowRecord> follows;
    if (!ListFollowedThreads(follows))
        return 0;
    // Unlike IsThreadFollowed, this comparison is exact, so an address that differs only in letter
    // case gives 0. An unreadable catalogue also gives 0.
    for (const FollowRecord& follow : follows)
        if (follow.webpageUrl == address)
            return follow.focusPageNo;
    return 0;
}

bool AddFollowedThread(const QString& address, const QString& title, const QString& author,
                       const QString& dbFileName, int pageCount) {
    // NotifyDelTime starts as the moment of adding: TimeText of the current seconds since the
    // epoch.
    const QString now = TimeText(static_cast<int64_t>(std::time(nullptr)));
    // The number column is null, so the database assigns it. RenovateSpan is fixed at 5*60 and
    // DeleteFocus at 1, so each new follow is temporary until MarkFollowPermanent clears the flag.
    // The values fill address, name, time, author and thread file, in that order.
    return Execute(FormatSql("insert into WebpageBaseInfo values( null, '%s', '%s', '%s', "
                             "'%s', '%s', 5*60, 1, '%d' );",
                             {address, title, now, author, dbFileName, pageCount}));
}

bool ReadFollowedThread(int focusPageNo, FollowRecord& follow) {
    DbRowList rows;
    DbError error;
    // An empty result reads as "no such follow", the same as a failed query. If a number matched
    // several rows, only the first would be used.
    if (!QueryRows(FormatSql("select * from WebpageBaseInfo where FocusPageNo=%d;", {focusPageNo}),
                   rows, error, kCatalogueName) ||
        rows.isEmpty())
        return false;
    follow = FollowOfRow(rows.first());
    return true;
}

bool ReplaceFrontPageItems(const QList<FocusItem>& items) {
    // If the delete fails, nothing is inserted and the old items stay as they were.
    if (!Execute(QStringLiteral("delete from TianyaFocusInfo;")))
        return false;
    DbRowList rows;
    rows.reserve(items.size());
    for (const FocusItem& item : items)
        rows.append(DbRow{item.focusType, item.focusTitle, item.focusUrl});
    DbError error;
    // Each row carries three values (type, title, address) and no row number. ListFrontPageItems
    // later orders by that number.
    return InsertRows(rows, kCatalogueName, QStringLiteral("TianyaFocusInfo"), true, 3,
                      kDbLockWaitSeconds, error);
}

bool MarkFollowDeleted(int focusPageNo) {
    return Execute(
        FormatSql("update WebpageBaseInfo set DeleteFocus=1 where FocusPageNo=%d;", {focusPageNo}));
}

bool MarkFollowPermanent(int focusPageNo) {
    return Execute(
        FormatSql("update WebpageBaseInfo set DeleteFocus=0 where FocusPageNo=%d;", {focusPageNo}));
}

bool SetNotifyDelTime(const QString& timeText, int focusPageNo) {
    return Execute(FormatSql("update WebpageBaseInfo set NotifyDelTime='%s' where FocusPageNo=%d;",
                             {timeText, focusPageNo}));
}

bool DeleteFollowedThread(int focusPageNo) {
    return Execute(FormatSql("delete from WebpageBaseInfo where FocusPageNo=%d;", {focusPageNo}));
}

void PurgeDeletedFollows() {
    QList<FollowRecord> follows;
    if (ListFollowedThreads(follows)) {
        for (const FollowRecord& follow : follows) {
            // Any nonzero DeleteFocus counts as marked. Only 0, a permanent follow, is kept.
            if (follow.deleteFocus == 0)
                continue;
            // A follow without a thread file is dropped at once. If a follow's file cannot be
            // removed, the follow is logged and skipped.
            if (!follow.dbFileName.isEmpty() && !RemoveThreadDatabase(follow.dbFileName)) {
                Log(QStringLiteral("Purge could not delete ") + follow.dbFileName, LogWarn);
                continue; // kept in the catalogue, so the next start tries again
            }
            // Its result is not checked. A row whose delete fails stays marked, so a later purge
            // meets it again.
            DeleteFollowedThread(follow.focusPageNo);
        }
    }
    // This runs even when the follow list could not be read, so lock files of vanished thread
    // files are still cleared.
    RemoveOrphanLockFiles();
}

bool ListFrontPageItems(QList<FocusItem>& items) {
    items.clear();
    DbRowList rows;
    DbError error;
    if (!QueryRows(QStringLiteral("select * from TianyaFocusInfo order by TianyaFocusNo;"), rows,
                   error, kCatalogueName))
        return false;
    // Column 0 is the row number and is skipped. Columns 1 to 3 give type, title and address.
    for (const DbRow& row : rows)
        items.append(FocusItem{row[1], row[2], row[3]});
    return true;
}
