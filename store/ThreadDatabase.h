#pragma once

#include "store/ThreadRecords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Operations on one thread's database file, named by `dbFile` (a name in the home, as the
// catalogue stores it). Each statement is one access cycle; false means the file could not
// be used, with the reason in the log.

// --- server ---

// A new file "<n>-<yyyymmdd>-<hhmmss>.db" with the six tables; n counts the files this
// process made, from 1. `fileName` receives the name even when a table fails (the file
// then stays on disk without the later tables).
bool CreateThreadDatabase(QString& fileName);

// Posts of one page that share page, time and author (one header over two bodies, or a
// date-only header) become one post, since the table keeps one row per key: their contents
// joined by a line feed in page order, the later post's picture indexes continued after the
// earlier one's. Pictures are matched to posts by their key, in page order, each post's
// indexes counting from 0.
void MergePostsSharingKey(QList<ThreadPost>& posts, QList<ThreadPicture>& pictures);

// One page with its posts (merged as above), the pictures they show, a waiting download row
// for each new picture address and, last, the page row, all in one transaction: a page
// counts as stored only when everything of it is, so a failure (a full disk) leaves it to
// be fetched again. A page stored before is not an error: missing posts and pictures are
// added, a post whose page now shows more of it (a merged post that grew) gets the longer
// content, and nothing is stored twice. `newPictures` receives the addresses that got a new
// download row, each once, in page order.
bool SavePage(const QString& dbFile, QList<ThreadPost> posts, QList<ThreadPicture> pictures,
              int pageNo, const QString& pageUrl, QStringList* newPictures = nullptr);
// The same without pictures.
bool SavePage(const QString& dbFile, const QList<ThreadPost>& posts, int pageNo,
              const QString& pageUrl);
// Removes a thread file with its lock file, under its lock; true when the file is gone.
bool RemoveThreadDatabase(const QString& dbFile);
// Removes the lock files of thread files that no longer exist (one that is held is left).
void RemoveOrphanLockFiles();
// Which post shows which picture.
bool SaveImageInfo(const QString& dbFile, const QList<ThreadPicture>& pictures);
// One row per new picture address, waiting for its download; known addresses keep theirs.
bool SaveImageData(const QString& dbFile, const QList<ThreadPicture>& pictures);
// The state of one address; true with `state` untouched when the address has no row.
bool ReadImageState(const QString& dbFile, const QString& address, PictureState& state);
// Stores a downloaded picture, or spends one of its two attempts when the download failed.
// `stored` (when given) tells whether this call wrote the picture's bytes: false when an earlier
// download had stored them already.
bool RecordImageDownload(const QString& dbFile, const QString& address, bool succeeded,
                         const QByteArray& bytes, bool* stored = nullptr);
// Stores the bytes and marks the picture fetched; false when nothing was written.
bool WriteImageData(const QString& dbFile, const QString& address, const QByteArray& bytes);
bool ListImageStates(const QString& dbFile, QList<PictureState>& states);
// Addresses of pictures on pages first..last still to be fetched, each once.
bool ListMissingImages(const QString& dbFile, int firstPage, int lastPage, QStringList& addresses);
// The posts that show a picture, in page order (the reader walks them and stops at the first
// page off its screen); always true (an unreadable file gives an empty list).
bool FindImagePosts(const QString& dbFile, const QString& address, QList<PicturePost>& posts);
// The address of the highest stored page; true with `url` untouched when none is stored.
bool GetLastPageUrl(const QString& dbFile, QString& url);
// Stored page numbers, ascending.
bool ListStoredPages(const QString& dbFile, QList<int>& pages);
// False when the page is not stored.
bool GetPageUrl(const QString& dbFile, int pageNo, QString& url);

// Whether the thread file cannot be read as a whole: no database, or pages that fail SQLite's
// quick check. A missing file, or one whose lock is not had, is not called damaged.
bool IsThreadFileDamaged(const QString& dbFile);
// Puts a damaged thread file aside as "<file>.damaged" (replacing an earlier one) and makes an
// empty thread file under its name, for the thread to be downloaded again.
bool ReplaceDamagedThreadFile(const QString& dbFile);

// --- reader ---

// The posts of pages first..last, in page order and within a page by time, then author.
bool ReadWebpageFromDB(const QString& dbFile, int firstPage, int lastPage,
                       QList<ThreadPost>& posts);
// The same without the contents (left empty): what a count by author needs, at a fraction of
// the reading.
bool ReadPostKeysFromDB(const QString& dbFile, int firstPage, int lastPage,
                        QList<ThreadPost>& posts);
// The posts of the highest stored page without their contents, in one access: what is newest in
// a thread. Empty when no page is stored.
bool ReadNewestPagePostKeys(const QString& dbFile, QList<ThreadPost>& posts);
// The first post of the lowest stored page / the last post of the highest one.
bool ReadFirstPost(const QString& dbFile, ThreadPost& post);
bool ReadLastPost(const QString& dbFile, ThreadPost& post);
bool ListPageImages(const QString& dbFile, int firstPage, int lastPage,
                    QList<ThreadPicture>& pictures);
// Writes a downloaded picture into `folder` under a new name and returns its full path;
// empty when the picture is not downloaded or cannot be written. Never replaces a file.
QString ExtractImage(const QString& dbFile, const QString& address, const QString& folder);
// The same for several pictures in one access to the file: the path written for each address
// whose picture is downloaded. Empty when the file cannot be read or a picture cannot be
// written whole (then none of them stays in the folder).
QHash<QString, QString> ExtractImages(const QString& dbFile, const QStringList& addresses,
                                      const QString& folder);
// Every downloaded picture into `folder`, each under its own new name; the number written.
// -1 when the thread file cannot be read or a picture cannot be written whole (a full disk):
// then none of the pictures stays in the folder.
int ExportAllImages(const QString& dbFile, const QString& folder);
// The bytes of a downloaded picture and its stored file extension; true with `bytes` empty when
// the address has no row or its picture is not downloaded.
bool ReadImageBytes(const QString& dbFile, const QString& address, QByteArray& bytes,
                    QString& fileExt);
// Not written (false) for page 0, the "newest posts" page, or an empty author or time.
bool SaveViewPosition(const QString& dbFile, const QString& author, const QString& time,
                      int viewMode, int pageNo);
// False when no position is stored.
bool ReadViewPosition(const QString& dbFile, ViewPosition& position);
// The last post the reader's screen covered when the position was saved: the posts after it
// are the unread ones. Kept in a table of the reader's own, made on first use, so files
// written before it existed read as having no such post (false).
bool SaveReadEnd(const QString& dbFile, int pageNo, const QString& author, const QString& time);
bool ReadReadEnd(const QString& dbFile, ThreadPost& post);

// Whose posts a count takes: everyone's, only the listed authors', or all but theirs.
struct AuthorChoice {
    enum Kind { Everyone, Only, AllBut };
    Kind kind = Everyone;
    QStringList authors;
};
// The chosen posts of the pages after one page: how many, and the first page holding one
// (0: none).
struct ChosenPostsAfter {
    int posts = 0;
    int firstPage = 0;
};

// What a list of followed threads shows of one, read in a single access to its file (one
// lock, one open): the stored page numbers (ascending) and the reading position where one is
// saved. For a thread read before (one with a position), also its read end if saved and the
// people and word lists by their number (as `ReadSomeBodyList` gives them). For a thread with
// a read end, when the caller's `CountChoice` names whose posts count for the position and
// lists read: the keys of the posts of the read end's page (as `ReadPostKeysFromDB` gives
// them) and the chosen posts after that page, counted by the file's engine.
struct ThreadOverview {
    QList<int> pages;
    bool hasPosition = false;
    ViewPosition position;
    bool hasReadEnd = false;
    ThreadPost readEnd;
    QHash<int, QStringList> lists;
    bool counted = false; // the two below were read
    QList<ThreadPost> stopPageKeys;
    ChosenPostsAfter chosenAfterStop;
};
// Whose posts count, from the position and lists already read; empty: none that the file's
// engine can count (the caller goes post by post).
using CountChoice = std::function<std::optional<AuthorChoice>(const ThreadOverview&)>;
// False when the file cannot be read; a file without a position or a read end reads fine.
bool ReadThreadOverview(const QString& dbFile, ThreadOverview& overview,
                        const CountChoice& choose = {});
// The follow's own "更新提醒" switch, once the user has set it; kept in a table of the reader's
// own like the read end, so a file that never had it reads as not set (false).
bool SaveNoticeSwitch(const QString& dbFile, bool on);
bool ReadNoticeSwitch(const QString& dbFile, bool& on);
// Replaces one filter list (2 show only, 3 highlight, 4 hide, 5 words; 3 is kept as 2).
bool SaveSomeBodyList(const QString& dbFile, const QStringList& entries, int listNo);
bool ReadSomeBodyList(const QString& dbFile, int listNo, QStringList& entries);
