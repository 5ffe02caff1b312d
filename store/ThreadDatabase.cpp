/*
 * Stores each followed thread in its own SQLite file and exports stored pictures to folders. A
 * file holds the thread's pages, posts, picture references, downloaded picture bytes, reading
 * position, read end, notice switch and name lists. Simple reads and writes go through the
 * DbAccess helpers, with statement text built by FormatSql. Work that needs bound values, blobs,
 * transactions or several statements on one connection opens a DbSession and uses prepared
 * statements, reporting failures through session.Fail. SavePage is the write path for a downloaded
 * page: it merges posts sharing a key, then stores posts, pictures and the page row in one
 * transaction. Each file's lock file guards its removal and replacement, and RemoveOrphanLockFiles
 * clears lock files whose thread file is gone.
 */
#include "store/ThreadDatabase.h"

#include "common/FileLock.h"
#include "common/Log.h"
#include "common/ProgramDirectory.h"
#include "common/Utilities.h"
#include "store/DbAccess.h"
#include "store/DbSession.h"
#include "store/SqlText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <QHash>

#include <atomic>
#include <cstring>
#include <variant>
#include <vector>

namespace {

// Shared by the whole process and only incremented, so files created in the same second get
// different leading numbers. It is atomic, so concurrent creations draw distinct values.
std::atomic<int> databaseCounter{0};

// The schema of a thread file, run in order by CreateThreadDatabase and ReplaceDamagedThreadFile.
// TieInfo's key (PageNo, Time, Author) is the identity that SavePage's upsert and
// MergePostsSharingKey work with. ImgData has one row per picture address. Its GetOK becomes 1
// once the bytes are stored, and GetNum counts the download tries left. ReadEnd and Notice are not
// part of it: they are created on their first save.
const char* const kCreateStatements[] = {
    "create Table PageInfo( PageNo Integer primary key not null, PageUrl TEXT );",
    "create Table TieInfo( PageNo Integer not null, Time TIMESTAMP not null, Author TEXT not "
    "null, Content TEXT, primary key (PageNo, Time, Author) );",
    "create table ImgInfo( PageNo Integer not null, Author TEXT not null, Time TIMESTAMP not "
    "null, ImgIndex Integer not null, ImgUrl TEXT not null, primary key (PageNo, Author, Time, "
    "ImgIndex) );",
    "create table ImgData( ImgUrl TEXT not null, GetOK Integer not null, GetNum Integer not "
    "null, FileExt TEXT not null, DATA blob, primary key (ImgUrl) );",
    "create Table ViewInfo( Renovate Integer not null, ViewMode Integer not null, PageNo "
    "Integer not null, Author TEXT not null, Time TIMESTAMP not null );",
    "create Table SomeBody( SomeBody TEXT not null, nStyle Integer not null );",
};

// Written as ViewInfo's Renovate value on every save of the view position.
constexpr int kRenovate = 300;

// These wrappers drop the DbError detail and keep only success or failure.
bool Execute(const QString& dbFile, const QString& statement) {
    DbError error;
    return ExecuteSql(statement, dbFile, error);
}

bool Query(const QString& dbFile, const QString& statement, DbRowList& rows) {
    DbError error;
    return QueryRows(statement, rows, error, dbFile);
}

// `columns` is the number of values in each row. The table name is given as Latin-1 text.
bool Insert(const QString& dbFile, const char* table, const DbRowList& rows, int columns) {
    DbError error;
    return InsertRows(rows, dbFile, QString::fromLatin1(table), false, columns, kDbLockWaitSeconds,
                      error);
}

// The name has the shape "<number>-<yyyymmdd>-<hhmmss>.db", with month, day and time parts
// zero-padded. With a four-digit year this is exactly the pattern RemoveOrphanLockFiles
// recognises.
QString ThreadFileName(int number, const QDateTime& now) {
    const QDate d = now.date();
    const QTime t = now.time();
    return QString::asprintf("%d-%d%02d%02d-%02d%02d%02d.db", number, d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second());
}

// Lists 2 and 3 share storage. For example, saving list 3 deletes and writes the rows with nStyle
// 2, and reading list 3 returns them. Other numbers pass through unchanged.
int NormalisedList(int listNo) {
    return listNo == 3 ? 2 : listNo;
}

// The extension as a safe part of a file name: the stored FileExt comes from a web address
// and may carry a query string with "/" or ".." in it.
QString SafeExtension(const QString& fileExt) {
    // After the forbidden characters go, NUL characters and leading dots are removed too, so the
    // extension cannot start a hidden or parent name. At most 32 characters are kept, and an empty
    // result falls back to jpg.
    QString ext = RemoveForbiddenFileChars(fileExt);
    ext.remove(QChar(0));
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    ext.truncate(32);
    return ext.isEmpty() ? QStringLiteral("jpg") : ext;
}

// Writes the bytes under "<random>.<ext>" in `folder`, drawing again while a name is taken,
// so pictures never replace each other or anything else already there. A picture that cannot
// be written whole (a full disk, a size limit) is removed again: the bytes are flushed before
// the file counts, since a buffered write reports success for bytes that never reach the disk.
QString WritePictureFile(const QString& folder, const QString& fileExt, const char* data,
                         int size) {
    // The result of mkpath is not checked. A folder that cannot be made shows up as an open
    // failure below and is logged there.
    QDir().mkpath(folder);
    const QString ext = SafeExtension(fileExt);
    // At most 100 names are drawn. If all of them are taken, an empty path is returned without a
    // log entry.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is a random number below 2^31 plus the extension, for example "1234567.png".
        const QString path =
            JoinPath(folder, QString::number(QRandomGenerator::global()->bounded(1u << 31)) +
                                 QLatin1Char('.') + ext);
        QFile file(path);
        // NewOnly makes the open fail when the name exists, so an existing file is not opened for
        // writing. Only that case draws another name; any other open failure ends the call.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            Log(QStringLiteral("writing a picture failed: ") + path, LogError);
            return {};
        }
        // A size of zero or less writes nothing and still leaves an empty file. The flush pushes
        // buffered bytes out, so a short write shows up here rather than after the file counts.
        const bool written = (size <= 0 || file.write(data, size) == size) && file.flush() &&
                             file.error() == QFileDevice::NoError;
        file.close();
        // close() writes out too and may fail itself, so the error state is checked again after
        // it.
        if (!written || file.error() != QFileDevice::NoError) {
            file.remove();
            Log(QStringLiteral("writing a picture failed: ") + path, LogError);
            return {};
        }
        return path;
    }
    return {};
}

// Runs a picture-data query and writes every downloaded row's bytes into `folder`.
// Returns the paths written; false when the query itself failed or a picture could not be
// written, in which case the pictures written so far are removed again.
// With `addresses`, the query's first column is the picture's address, noted for each path.
bool WritePictureRows(const QString& dbFile, const QString& statement, const QString& folder,
                      QStringList& paths, QStringList* addresses = nullptr) {
    DbError error;
    DbSession session;
    // The session is opened directly rather than through Query because blob columns are read here.
    if (!session.Open(dbFile, kDbLockWaitMs, error))
        return false;
    const QByteArray text = statement.toUtf8();
    SqliteStatement query;
    int rc = sqlite3_prepare_v2(session.db(), text.constData(), static_cast<int>(text.size()),
                                query.out(), nullptr);
    if (rc != SQLITE_OK || !query.get())
        return session.Fail(QStringLiteral("查询数据库文件准备失败："), rc, error);
    bool complete = true;
    // Without `addresses` the columns are GetOK, FileExt and DATA. With it, ImgUrl comes first and
    // the others move one place right: DATA is then column 3 instead of 2.
    const int at = addresses ? 1 : 0; // GetOK, FileExt, DATA
    // Reads a text column together with its byte length. A NULL value gives an empty string, which
    // SafeExtension turns into jpg.
    auto column = [&query](int index) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), index));
        return value ? QString::fromUtf8(value, sqlite3_column_bytes(query.get(), index))
                     : QString();
    };
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
        // A row not yet downloaded (GetOK 0) holds no picture. It is skipped and is not a failure.
        if (sqlite3_column_int(query.get(), at) == 0)
            continue;
        const auto* data = static_cast<const char*>(sqlite3_column_blob(query.get(), at + 2));
        const int size = sqlite3_column_bytes(query.get(), at + 2);
        const QString path = WritePictureFile(folder, column(at + 1), data, size);
        // The first picture that cannot be written stops the loop. rc then still holds SQLITE_ROW,
        // so `stepped` below is false.
        if (path.isEmpty()) {
            complete = false;
            break;
        }
        paths.append(path);
        if (addresses)
            addresses->append(column(0));
    }
    // Success needs every picture written and stepping to end with SQLITE_DONE. Any other step
    // result is an error from the engine.
    const bool stepped = complete && rc == SQLITE_DONE;
    rc = query.Finalize();
    if (!stepped || rc != SQLITE_OK) {
        // All or nothing: a half export would be taken for a whole one, and a second try
        // would write the same pictures again under new names.
        for (const QString& path : std::as_const(paths))
            QFile::remove(path);
        paths.clear();
        // A write failure returns without session.Fail. Only failures of the engine go through it.
        if (!complete)
            return false;
        return session.Fail(QStringLiteral("清除查询数据失败："), rc, error);
    }
    return true;
}

// TieInfo stores Time before Author, while ThreadPost takes the author before the time, hence the
// swapped columns.
ThreadPost PostOfRow(const DbRow& row) {
    // select * from TieInfo: PageNo, Time, Author, Content
    return ThreadPost{row.Int(0), row[2], row[1], row[3]};
}

// Distinguishes "no position stored" (true, empty list) from an unreadable file (false).
bool QueryViewRows(const QString& dbFile, DbRowList& rows) {
    return Query(dbFile, QStringLiteral("select * from ViewInfo;"), rows);
}

// `found` tells a missing row apart from a failed query. `state` is left untouched when nothing
// matched.
bool QueryImageState(const QString& dbFile, const QString& address, PictureState& state,
                     bool& found) {
    DbRowList rows;
    found = false;
    if (!Query(dbFile,
               FormatSql("select ImgUrl, GetOK, GetNum from ImgData WHERE ImgUrl='%s';", {address}),
               rows))
        return false;
    if (!rows.isEmpty()) {
        found = true;
        state = PictureState{rows.first()[0], rows.first().Int(1), rows.first().Int(2)};
    }
    return true;
}

} // namespace

bool CreateThreadDatabase(QString& fileName) {
    const QDateTime now = QDateTime::currentDateTime();
    // A name left by an earlier run in the same second is skipped rather than reused, so a
    // new thread never lands in another thread's file.
    do
        fileName = ThreadFileName(++databaseCounter, now);
    while (QFile::exists(DatabasePath(fileName)));
    // The first statement creates the file. A failing statement stops the sequence and returns
    // false, with fileName already set.
    for (const char* statement : kCreateStatements)
        if (!Execute(fileName, QString::fromLatin1(statement)))
            return false;
    return true;
}

namespace {

// The identity of a post as TieInfo's primary key sees it. Two posts with equal fields would
// collide in the table.
struct PostKey {
    int pageNo;
    QString time;
    QString author;
    bool operator==(const PostKey&) const = default;
};

// Needed for QHash lookups by PostKey. It combines all three fields with the seed.
size_t qHash(const PostKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.pageNo, key.time, key.author);
}

// One prepared statement run once per row with its values bound, so no text of a page ever
// becomes part of a statement.
class RowStatement {
public:
    // Prepares once. A failed prepare is kept in rc_, and Ready and Error report it before any
    // Run.
    RowStatement(const DbSession& session, const char* sql) : session_(session) {
        rc_ = sqlite3_prepare_v2(session.db(), sql, -1, statement_.out(), nullptr);
    }
    bool Ready() const { return rc_ == SQLITE_OK && statement_.get(); }
    int Error() const { return rc_; }

    // Runs the statement with the values; SQLITE_DONE or SQLITE_CONSTRAINT (a duplicate
    // key) leave rc_ alone, anything else is kept for the caller.
    bool Run(std::initializer_list<std::variant<int, QString>> values, bool* inserted = nullptr) {
        // Reset and cleared before binding, so no value from an earlier Run stays bound to a
        // parameter this call leaves out.
        sqlite3_reset(statement_.get());
        sqlite3_clear_bindings(statement_.get());
        int index = 1;
        // The UTF-8 buffers must live until the step, because SQLITE_STATIC binds them without a
        // copy. The vector is reserved to the value count so it never reallocates while earlier
        // bindings point into it.
        std::vector<QByteArray> texts;
        texts.reserve(values.size());
        for (const auto& value : values) {
            if (const int* number = std::get_if<int>(&value)) {
                sqlite3_bind_int(statement_.get(), index++, *number);
            } else {
                texts.push_back(std::get<QString>(value).toUtf8());
                sqlite3_bind_text(statement_.get(), index++, texts.back().constData(),
                                  static_cast<int>(texts.back().size()), SQLITE_STATIC);
            }
        }
        const int rc = sqlite3_step(statement_.get());
        // Reset right after the step, so the statement is not left running until the next Run.
        sqlite3_reset(statement_.get());
        // `inserted` is true only when the step finished and changed a row. A duplicate address in
        // ImgData gives SQLITE_CONSTRAINT and so false, as does an upsert whose condition left the
        // row alone.
        if (inserted)
            *inserted = rc == SQLITE_DONE && sqlite3_changes(session_.db()) > 0;
        // A duplicate counts as success, so saving a page whose rows already exist is not an
        // error.
        if (rc == SQLITE_DONE || rc == SQLITE_CONSTRAINT)
            return true;
        rc_ = rc;
        return false;
    }

private:
    const DbSession& session_;
    SqliteStatement statement_;
    int rc_ = SQLITE_OK;
};

} // namespace

// Posts that share page, time and author would collide on TieInfo's key. They are joined into the
// first of them in list order, their contents separated by newlines. For example, posts A, B, C
// where A and C share a key become A holding "A\nC", followed by B. Afterwards the picture indexes
// of those keys are renumbered so they stay unique.
void MergePostsSharingKey(QList<ThreadPost>& posts, QList<ThreadPicture>& pictures) {
    QHash<PostKey, qsizetype> firstOfKey;
    QHash<PostKey, int> postsOfKey;
    QList<ThreadPost> merged;
    merged.reserve(posts.size());
    for (ThreadPost& post : posts) {
        const PostKey key{post.pageNo, post.time, post.author};
        // Counted before merging, so the picture pass knows which keys had more than one post.
        ++postsOfKey[key];
        const auto found = firstOfKey.constFind(key);
        if (found == firstOfKey.constEnd()) {
            firstOfKey.insert(key, merged.size());
            // The post is moved out of `posts`. That list is replaced as a whole below, so the
            // emptied entries are never read.
            merged.append(std::move(post));
        } else {
            ThreadPost& into = merged[*found];
            into.content += QLatin1Char('\n') + post.content;
        }
    }
    posts = std::move(merged);

    // A picture whose index does not grow past the last one of its key starts the next post
    // of that key; its indexes continue after everything its key has shown so far.
    struct Numbering {
        int last = -1;  // the last index given out
        int offset = 0; // added to the parser's index in the current post
        int lastRaw = -1;
    };
    QHash<PostKey, Numbering> numbering;
    for (ThreadPicture& picture : pictures) {
        const PostKey key{picture.pageNo, picture.time, picture.author};
        // Pictures of a key with a single post keep their indexes.
        if (postsOfKey.value(key) < 2)
            continue;
        Numbering& n = numbering[key];
        // Suppose a key's first post has pictures 0, 1, 2 and its second post starts again at 0.
        // At that 0, offset becomes 2+1 = 3, so the second post's pictures become 3, 4 and so on.
        // Another restart adds past the highest index given, which keeps ImgInfo's key unique
        // after the merge.
        if (n.lastRaw >= 0 && picture.imgIndex <= n.lastRaw)
            n.offset = n.last + 1;
        n.lastRaw = picture.imgIndex;
        picture.imgIndex += n.offset;
        n.last = std::max(n.last, picture.imgIndex);
    }
}

// Posts and pictures are taken by value because the merge changes them.
bool SavePage(const QString& dbFile, QList<ThreadPost> posts, QList<ThreadPicture> pictures,
              int pageNo, const QString& pageUrl, QStringList* newPictures) {
    MergePostsSharingKey(posts, pictures);
    DbError error;
    DbSession session;
    if (!session.Open(dbFile, kDbLockWaitMs, error))
        return false;
    // One transaction covers the whole page: either all its rows are stored or none.
    int rc = sqlite3_exec(session.db(), "BEGIN;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return session.Fail(QStringLiteral("启动事务失败："), rc, error);
    // Closing the connection with the transaction open discards everything of the page.
    RowStatement post(session, "insert into TieInfo values( ?, ?, ?, ? ) on conflict(PageNo, "
                               "Time, Author) do update set Content=excluded.Content where "
                               "length(excluded.Content) > length(Content);");
    RowStatement shown(session, "insert into ImgInfo values( ?, ?, ?, ?, ? );");
    // A new picture address starts as not downloaded, with two tries left and empty extension and
    // data. An address that is already known hits the key and is left as it is.
    RowStatement waiting(session, "insert into ImgData values( ?, 0, 2, '', '' );");
    RowStatement page(session, "insert into PageInfo values( ?, ? );");
    // All four statements are checked before any row is written, so a prepare failure leaves
    // nothing half done.
    for (const RowStatement* s : {&post, &shown, &waiting, &page})
        if (!s->Ready())
            return session.Fail(QStringLiteral("插入数据失败："), s->Error(), error);
    for (const ThreadPost& p : posts)
        if (!post.Run({p.pageNo, p.time, p.author, p.content}))
            return session.Fail(QStringLiteral("插入数据失败："), post.Error(), error);
    QStringList fresh;
    for (const ThreadPicture& p : pictures) {
        if (!shown.Run({p.pageNo, p.author, p.time, p.imgIndex, p.imgUrl}))
            return session.Fail(QStringLiteral("插入数据失败："), shown.Error(), error);
        bool inserted = false;
        if (!waiting.Run({p.imgUrl}, &inserted))
            return session.Fail(QStringLiteral("插入数据失败："), waiting.Error(), error);
        // Only addresses first stored by this page are collected. An address already stored by an
        // earlier page, or by an earlier picture of this page, is not collected again.
        if (inserted)
            fresh.append(p.imgUrl);
    }
    // The page row is written last. An existing page number is a duplicate and keeps its stored
    // address.
    if (!page.Run({pageNo, pageUrl}))
        return session.Fail(QStringLiteral("插入数据失败："), page.Error(), error);
    rc = sqlite3_exec(session.db(), "COMMIT;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return session.Fail(QStringLiteral("结束事务失败："), rc, error);
    // Set only after the commit, so a failed save leaves the caller's list untouched.
    if (newPictures)
        *newPictures = std::move(fresh);
    return true;
}

bool SavePage(const QString& dbFile, const QList<ThreadPost>& posts, int pageNo,
              const QString& pageUrl) {
    return SavePage(dbFile, posts, {}, pageNo, pageUrl);
}

bool RemoveThreadDatabase(const QString& dbFile) {
    // The file's lock is taken first, waiting up to kDbLockWaitMs for another holder. If it cannot
    // be had, nothing is removed.
    const QString lockPath = LockDirectory() + DatabaseLockName(dbFile);
    FileLock lock;
    if (!lock.Lock(lockPath, kDbLockWaitMs))
        return false;
    const QString path = DatabasePath(dbFile);
    // Side files that SQLite may keep next to the database are removed first; failures to remove
    // them are ignored.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    // A file already gone counts as removed, and its lock file is then removed as well.
    const bool removed = !QFile::exists(path) || QFile::remove(path);
    // Unlinked while held: a waiter that opened it before gets a lock on a file of nobody.
    if (removed)
        QFile::remove(lockPath);
    return removed;
}

bool IsThreadFileDamaged(const QString& dbFile) {
    // A missing file is not damaged.
    if (!QFile::exists(DatabasePath(dbFile)))
        return false;
    DbError error;
    DbSession session;
    if (!session.Open(dbFile, kDbLockWaitMs, error))
        return (error.code & 0xff) == SQLITE_CORRUPT || (error.code & 0xff) == SQLITE_NOTADB;
    SqliteStatement check;
    // quick_check returns the single row "ok" for a sound file; anything else in its first row
    // means damage.
    int rc = sqlite3_prepare_v2(session.db(), "pragma quick_check;", -1, check.out(), nullptr);
    bool damaged = false;
    if (rc == SQLITE_OK && check.get()) {
        rc = sqlite3_step(check.get());
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            damaged = !text || std::strcmp(text, "ok") != 0;
            // rc is reset, so a check that ran is judged by its text alone. A failed prepare or
            // step keeps its code for the test below.
            rc = SQLITE_OK;
        }
    }
    const int primary = rc & 0xff;
    return damaged || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool ReplaceDamagedThreadFile(const QString& dbFile) {
    {
        // The lock is held only while the file is moved aside. It is released before the fresh
        // file is built through the ordinary access path.
        FileLock lock;
        if (!lock.Lock(LockDirectory() + DatabaseLockName(dbFile), kDbLockWaitMs))
            return false;
        const QString path = DatabasePath(dbFile);
        const QString aside = path + QStringLiteral(".damaged");
        // Only one earlier copy is kept: an older ".damaged" file is replaced.
        QFile::remove(aside);
        // A file that is already missing is simply made anew.
        if (QFile::exists(path) && !QFile::rename(path, aside)) {
            Log(QStringLiteral("damaged thread file not put aside: ") + path, LogError);
            return false;
        }
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
    Log(QStringLiteral("damaged thread file put aside, made anew: ") + dbFile, LogWarn);
    // Same schema as CreateThreadDatabase. Nothing of the damaged file's content is carried over.
    for (const char* statement : kCreateStatements)
        if (!Execute(dbFile, QString::fromLatin1(statement)))
            return false;
    return true;
}

void RemoveOrphanLockFiles() {
    // Only names this program gives thread files: other lock files belong to files elsewhere.
    static const QRegularExpression threadFile(QStringLiteral("^\\d+-\\d{8}-\\d{6}\\.db$"));
    // A lock file here carries its thread file's name, so each matching name is checked against
    // the database folder.
    const QDir folder(LockDirectory());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!threadFile.match(name).hasMatch() || QFile::exists(DatabasePath(name)))
            continue;
        const QString lockPath = folder.filePath(name);
        FileLock lock;
        // The wait is zero, so a lock someone holds is left alone. Existence is checked again
        // under the lock, because a thread file of that name may have been created in the
        // meantime.
        if (lock.Lock(lockPath, 0) && !QFile::exists(DatabasePath(name)))
            QFile::remove(lockPath);
    }
}

bool SaveImageInfo(const QString& dbFile, const QList<ThreadPicture>& pictures) {
    DbRowList rows;
    rows.reserve(pictures.size());
    // Numbers go in as text. Each row has five values in ImgInfo's column order: page, author,
    // time, index, address.
    for (const ThreadPicture& picture : pictures)
        rows.append(DbRow{QString::number(picture.pageNo), picture.author, picture.time,
                          QString::number(picture.imgIndex), picture.imgUrl});
    return Insert(dbFile, "ImgInfo", rows, 5);
}

bool SaveImageData(const QString& dbFile, const QList<ThreadPicture>& pictures) {
    DbRowList rows;
    rows.reserve(pictures.size());
    // Same starting values as SavePage's ImgData insert: not downloaded and two tries left.
    for (const ThreadPicture& picture : pictures)
        rows.append(
            DbRow{picture.imgUrl, QStringLiteral("0"), QStringLiteral("2"), QString(), QString()});
    return Insert(dbFile, "ImgData", rows, 5);
}

bool ReadImageState(const QString& dbFile, const QString& address, PictureState& state) {
    bool found = false;
    return QueryImageState(dbFile, address, state, found);
}

// Suppose a picture has GetOK 0 and GetNum 2. Two failed downloads take GetNum to 0, after which
// ListMissingImages no longer lists it. A successful download stores the bytes and sets `stored`.
bool RecordImageDownload(const QString& dbFile, const QString& address, bool succeeded,
                         const QByteArray& bytes, bool* stored) {
    if (stored)
        *stored = false;
    PictureState state;
    bool found = false;
    if (!QueryImageState(dbFile, address, state, found))
        return false;
    // An address not in ImgData is ignored and still reports success.
    if (!found)
        return true; // not one of this thread's pictures
    if (succeeded) {
        if (state.getOK == 1)
            return true; // stored by an earlier download, which was announced then
        if (!WriteImageData(dbFile, address, bytes))
            return false;
        if (stored)
            *stored = true;
        return true;
    }
    // A failure counts down only a picture that is not yet downloaded and has tries left. At 0 the
    // count stays at 0.
    if (state.getOK == 0 && state.getNum > 0)
        return Execute(dbFile, FormatSql("UPDATE ImgData SET GetNum=%d WHERE ImgUrl='%s';",
                                         {state.getNum - 1, address}));
    return true;
}

bool WriteImageData(const QString& dbFile, const QString& address, const QByteArray& bytes) {
    // The extension comes from the address through PictureExtension. The bytes are bound as a
    // blob, never placed in the statement text.
    const QString statement = FormatSql("UPDATE ImgData SET GetOK=1, FileExt='%s', DATA=? WHERE "
                                        "ImgUrl='%s';",
                                        {PictureExtension(address), address});
    DbError error;
    DbSession session;
    if (!session.Open(dbFile, kDbLockWaitMs, error))
        return false;
    const QByteArray text = statement.toUtf8();
    SqliteStatement update;
    int rc = sqlite3_prepare_v2(session.db(), text.constData(), static_cast<int>(text.size()),
                                update.out(), nullptr);
    // SQLITE_STATIC is enough here, because `bytes` outlives the step.
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_blob(update.get(), 1, bytes.constData(), static_cast<int>(bytes.size()),
                               SQLITE_STATIC);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(update.get());
        // An update finishes with SQLITE_DONE, which also happens when no row matched. That is
        // mapped to SQLITE_OK for the checks below.
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    // Finalize is checked too, since it can report an error the step did not.
    if (rc == SQLITE_OK)
        rc = update.Finalize();
    if (rc != SQLITE_OK)
        return session.Fail(QStringLiteral("执行SQL语句失败：") + statement + QStringLiteral("   "),
                            rc, error);
    return true;
}

bool ListImageStates(const QString& dbFile, QList<PictureState>& states) {
    states.clear();
    DbRowList rows;
    if (!Query(dbFile, QStringLiteral("select ImgUrl, GetOK, GetNum from ImgData;"), rows))
        return false;
    for (const DbRow& row : rows)
        states.append(PictureState{row[0], row.Int(1), row.Int(2)});
    return true;
}

bool ListMissingImages(const QString& dbFile, int firstPage, int lastPage, QStringList& addresses) {
    addresses.clear();
    DbRowList rows;
    // INTERSECT yields each address once, even when several posts in the page range show it. Only
    // pictures not downloaded and with tries left remain.
    if (!Query(dbFile,
               FormatSql("select ImgUrl from ImgInfo where PageNo>=%d and PageNo<=%d INTERSECT "
                         "select ImgUrl from ImgData where GetOK=0 and GetNum>0;",
                         {firstPage, lastPage}),
               rows))
        return false;
    for (const DbRow& row : rows)
        addresses.append(row[0]);
    return true;
}

bool FindImagePosts(const QString& dbFile, const QString& address, QList<PicturePost>& posts) {
    posts.clear();
    DbRowList rows;
    // The address comes from a web page: quoted like every other caller text.
    if (!Query(dbFile,
               FormatSql("select PageNo, Author, Time from ImgInfo where ImgUrl='%s' order by "
                         "PageNo, Time, Author;",
                         {address}),
               rows))
        return true;
    for (const DbRow& row : rows)
        posts.append(PicturePost{row.Int(0), row[1], row[2]});
    return true;
}

bool GetLastPageUrl(const QString& dbFile, QString& url) {
    DbRowList rows;
    // An empty PageInfo returns true and leaves `url` untouched. That tells "no pages" apart from
    // a failed read.
    if (!Query(dbFile, QStringLiteral("select count(*) from PageInfo;"), rows) || rows.isEmpty())
        return false;
    if (rows.first().Int(0) <= 0)
        return true;
    // With max() and a bare column, SQLite takes PageUrl from the row holding the highest page
    // number.
    if (!Query(dbFile, QStringLiteral("select max(PageNo), PageUrl from PageInfo;"), rows) ||
        rows.isEmpty())
        return false;
    url = rows.first()[1];
    return true;
}

bool ListStoredPages(const QString& dbFile, QList<int>& pages) {
    pages.clear();
    DbRowList rows;
    if (!Query(dbFile, QStringLiteral("select PageNo from PageInfo order by PageNo asc;"), rows))
        return false;
    for (const DbRow& row : rows)
        pages.append(row.Int(0));
    return true;
}

bool GetPageUrl(const QString& dbFile, int pageNo, QString& url) {
    DbRowList rows;
    if (!Query(dbFile, FormatSql("select * from PageInfo where PageNo=%d;", {pageNo}), rows) ||
        rows.isEmpty())
        return false;
    url = rows.first()[1];
    return true;
}

bool ReadWebpageFromDB(const QString& dbFile, int firstPage, int lastPage,
                       QList<ThreadPost>& posts) {
    LogFormat(LogNormal, "ReadWebpageFromDB ulBegin=%d ulEnd=%d ", firstPage, lastPage);
    posts.clear();
    DbRowList rows;
    // Ordered by page only. The order of posts within a page is left to the engine.
    if (!Query(dbFile,
               FormatSql("select * from TieInfo where PageNo >= %d and PageNo <= %d order by "
                         "PageNo;",
                         {firstPage, lastPage}),
               rows))
        return false;
    posts.reserve(rows.size());
    for (const DbRow& row : rows)
        posts.append(PostOfRow(row));
    return true;
}

namespace {

// The keys (page, time, author) of the posts a query of those three columns gives.
bool QueryPostKeys(const QString& dbFile, const QString& sql, QList<ThreadPost>& posts) {
    posts.clear();
    DbRowList rows;
    if (!Query(dbFile, sql, rows))
        return false;
    posts.reserve(rows.size());
    for (const DbRow& row : rows)
        posts.append(ThreadPost{row.Int(0), row[2], row[1], QString()});
    return true;
}

} // namespace

bool ReadPostKeysFromDB(const QString& dbFile, int firstPage, int lastPage,
                        QList<ThreadPost>& posts) {
    return QueryPostKeys(dbFile,
                         FormatSql("select PageNo, Time, Author from TieInfo where PageNo >= %d "
                                   "and PageNo <= %d order by PageNo;",
                                   {firstPage, lastPage}),
                         posts);
}

namespace {

// Counted by the file's engine, which is far faster than handing out the posts one by one.
bool CountChosenPostsAfter(DbSession& session, int page, const AuthorChoice& choice,
                           ChosenPostsAfter& chosen, DbError& error) {
    // Reset first, so every early return leaves zero posts and page 0.
    chosen = ChosenPostsAfter();
    // Only an empty Only list counts nothing. An Except choice with no names adds no author clause
    // and counts every later post.
    if (choice.kind == AuthorChoice::Only && choice.authors.isEmpty())
        return true;
    QByteArray sql = "select count(*), min(PageNo) from TieInfo where PageNo > ?";
    if (choice.kind != AuthorChoice::Everyone && !choice.authors.isEmpty()) {
        // For example, Only with two authors builds "... where PageNo > ? and Author in (?, ?);".
        // Parameter 1 is the page and parameters 2 and 3 are the names.
        sql += choice.kind == AuthorChoice::Only ? " and Author in (?" : " and Author not in (?";
        for (qsizetype i = 1; i < choice.authors.size(); ++i)
            sql += ", ?";
        sql += ')';
    }
    sql += ';';
    SqliteStatement query;
    const int rc = sqlite3_prepare_v2(session.db(), sql.constData(), -1, query.out(), nullptr);
    if (rc != SQLITE_OK || !query.get())
        return session.Fail(QStringLiteral("查询数据库文件准备失败："), rc, error);
    sqlite3_bind_int(query.get(), 1, page);
    if (choice.kind != AuthorChoice::Everyone)
        for (qsizetype i = 0; i < choice.authors.size(); ++i) {
            const QByteArray name = choice.authors[i].toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the name, because `name` is destroyed at the
            // end of each loop pass.
            sqlite3_bind_text(query.get(), static_cast<int>(i) + 2, name.constData(),
                              static_cast<int>(name.size()), SQLITE_TRANSIENT);
        }
    // count(*) returns a row even when nothing matches. min(PageNo) is then NULL, which column_int
    // reads as 0.
    if (sqlite3_step(query.get()) == SQLITE_ROW) {
        chosen.posts = sqlite3_column_int(query.get(), 0);
        chosen.firstPage = sqlite3_column_int(query.get(), 1);
    }
    if (const int done = query.Finalize(); done != SQLITE_OK)
        return session.Fail(QStringLiteral("清除查询数据失败："), done, error);
    return true;
}

} // namespace

bool ReadFirstPost(const QString& dbFile, ThreadPost& post) {
    QList<int> pages;
    QList<ThreadPost> posts;
    // The lowest stored page is read, and its first post is taken in the order the query returned.
    if (!ListStoredPages(dbFile, pages) || pages.isEmpty() ||
        !ReadWebpageFromDB(dbFile, pages.first(), pages.first(), posts) || posts.isEmpty())
        return false;
    post = posts.first();
    return true;
}

bool ReadNewestPagePostKeys(const QString& dbFile, QList<ThreadPost>& posts) {
    return QueryPostKeys(dbFile,
                         QStringLiteral("select PageNo, Time, Author from TieInfo where PageNo = "
                                        "(select max(PageNo) from PageInfo);"),
                         posts);
}

bool ReadLastPost(const QString& dbFile, ThreadPost& post) {
    QList<int> pages;
    QList<ThreadPost> posts;
    if (!ListStoredPages(dbFile, pages) || pages.isEmpty() ||
        !ReadWebpageFromDB(dbFile, pages.last(), pages.last(), posts) || posts.isEmpty())
        return false;
    post = posts.last();
    return true;
}

bool ListPageImages(const QString& dbFile, int firstPage, int lastPage,
                    QList<ThreadPicture>& pictures) {
    pictures.clear();
    DbRowList rows;
    if (!Query(dbFile,
               FormatSql("select PageNo, Author, Time, ImgIndex, ImgUrl from ImgInfo where "
                         "PageNo>=%d and PageNo<=%d;",
                         {firstPage, lastPage}),
               rows))
        return false;
    for (const DbRow& row : rows)
        pictures.append(ThreadPicture{row.Int(0), row[1], row[2], row.Int(3), row[4]});
    return true;
}

QHash<QString, QString> ExtractImages(const QString& dbFile, const QStringList& addresses,
                                      const QString& folder) {
    QHash<QString, QString> extracted;
    if (addresses.isEmpty())
        return extracted;
    QString list;
    // Each address is escaped and quoted into the list. For example, two addresses a and b give
    // "'a','b'".
    for (const QString& address : addresses)
        list += (list.isEmpty() ? QStringLiteral("'") : QStringLiteral(",'")) +
                EscapeSqlText(address) + QLatin1Char('\'');
    QStringList paths, found;
    if (!WritePictureRows(dbFile,
                          QStringLiteral("select ImgUrl, GetOK, FileExt, DATA from ImgData where "
                                         "ImgUrl in (%1);")
                              .arg(list),
                          folder, paths, &found))
        return extracted;
    // WritePictureRows appends to `paths` and `found` together, so index i pairs a stored address
    // with its file.
    for (qsizetype i = 0; i < paths.size(); ++i)
        extracted.insert(found[i], paths[i]);
    return extracted;
}

QString ExtractImage(const QString& dbFile, const QString& address, const QString& folder) {
    // The path is empty when the picture is not stored, not downloaded, or could not be written.
    return ExtractImages(dbFile, {address}, folder).value(address);
}

int ExportAllImages(const QString& dbFile, const QString& folder) {
    QStringList paths;
    if (!WritePictureRows(dbFile, QStringLiteral("select GetOK, FileExt, DATA from ImgData;"),
                          folder, paths))
        return -1;
    return static_cast<int>(paths.size());
}

bool ReadImageBytes(const QString& dbFile, const QString& address, QByteArray& bytes,
                    QString& fileExt) {
    bytes.clear();
    fileExt.clear();
    DbError error;
    DbSession session;
    if (!session.Open(dbFile, kDbLockWaitMs, error))
        return false;
    const QByteArray text =
        FormatSql("select GetOK, FileExt, DATA from ImgData where ImgUrl='%s';", {address})
            .toUtf8();
    SqliteStatement query;
    int rc = sqlite3_prepare_v2(session.db(), text.constData(), static_cast<int>(text.size()),
                                query.out(), nullptr);
    if (rc != SQLITE_OK || !query.get())
        return session.Fail(QStringLiteral("查询数据库文件准备失败："), rc, error);
    // A missing or undownloaded picture is not an error: the call returns true with empty bytes
    // and extension.
    if (sqlite3_step(query.get()) == SQLITE_ROW && sqlite3_column_int(query.get(), 0) != 0) {
        const auto* ext = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 1));
        if (ext)
            fileExt = QString::fromUtf8(ext, sqlite3_column_bytes(query.get(), 1));
        const auto* data = static_cast<const char*>(sqlite3_column_blob(query.get(), 2));
        // The data is copied into `bytes` before Finalize frees the column memory.
        bytes = QByteArray(data, sqlite3_column_bytes(query.get(), 2));
    }
    rc = query.Finalize();
    if (rc != SQLITE_OK)
        return session.Fail(QStringLiteral("清除查询数据失败："), rc, error);
    return true;
}

bool SaveViewPosition(const QString& dbFile, const QString& author, const QString& time,
                      int viewMode, int pageNo) {
    // Page 0, the latest-page sentinel, an empty author and an empty time are refused without
    // touching the file.
    if (pageNo == 0 || pageNo == LatestSentinelPage || author.isEmpty() || time.isEmpty())
        return false;
    DbRowList rows;
    // An unreadable file is not taken for "no position yet": that would add a second row.
    if (!QueryViewRows(dbFile, rows))
        return false;
    // The update has no where clause and rewrites every row, so ViewInfo keeps the one row the
    // insert below created.
    if (!rows.isEmpty())
        return Execute(dbFile, FormatSql("update ViewInfo set Renovate=%d, ViewMode=%d, "
                                         "PageNO=%d, Author='%s', Time='%s';",
                                         {kRenovate, viewMode, pageNo, author, time}));
    return Execute(dbFile, FormatSql("insert into ViewInfo values( %d, %d, %d, '%s', '%s' );",
                                     {kRenovate, viewMode, pageNo, author, time}));
}

bool ReadViewPosition(const QString& dbFile, ViewPosition& position) {
    DbRowList rows;
    if (!QueryViewRows(dbFile, rows) || rows.isEmpty())
        return false;
    const DbRow& row = rows.first();
    // Columns in table order: Renovate, ViewMode, PageNo, Author, Time.
    position = ViewPosition{row.Int(0), row.Int(1), row.Int(2), row[3], row[4]};
    return true;
}

bool SaveReadEnd(const QString& dbFile, int pageNo, const QString& author, const QString& time) {
    // Unlike SaveViewPosition, negative page numbers are refused too.
    if (pageNo <= 0 || pageNo == LatestSentinelPage || author.isEmpty() || time.isEmpty())
        return false;
    // One transaction: the table never holds a second row.
    return Execute(dbFile, FormatSql("begin; create table if not exists ReadEnd( PageNo Integer "
                                     "not null, Author TEXT not null, Time TIMESTAMP not null ); "
                                     "delete from ReadEnd; insert into ReadEnd values( %d, '%s', "
                                     "'%s' ); commit;",
                                     {pageNo, author, time}));
}

bool ReadReadEnd(const QString& dbFile, ThreadPost& post) {
    DbError error;
    DbSession session;
    if (!session.Open(dbFile, kDbLockWaitMs, error))
        return false;
    // A file without the table (written before it existed) simply has no end: one access,
    // and nothing in the log.
    SqliteStatement query;
    if (sqlite3_prepare_v2(session.db(), "select PageNo, Author, Time from ReadEnd;", -1,
                           query.out(), nullptr) != SQLITE_OK ||
        !query.get() || sqlite3_step(query.get()) != SQLITE_ROW)
        return false;
    auto text = [&](int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), column));
        return value ? QString::fromUtf8(value, sqlite3_column_bytes(query.get(), column))
                     : QString();
    };
    // Author before time, as in PostOfRow. The content stays empty.
    post = ThreadPost{sqlite3_column_int(query.get(), 0), text(1), text(2), QString()};
    return true;
}

bool SaveNoticeSwitch(const QString& dbFile, bool on) {
    // Stored as 1 or 0 in a one-row table that is created on the first save.
    return Execute(dbFile, FormatSql("begin; create table if not exists Notice( Enabled Integer "
                                     "not null ); delete from Notice; insert into Notice values( "
                                     "%d ); commit;",
                                     {on ? 1 : 0}));
}

bool ReadNoticeSwitch(const QString& dbFile, bool& on) {
    DbError error;
    DbSession session;
    if (!session.Open(dbFile, kDbLockWaitMs, error))
        return false;
    SqliteStatement query;
    if (sqlite3_prepare_v2(session.db(), "select Enabled from Notice;", -1, query.out(), nullptr) !=
            SQLITE_OK ||
        !query.get() || sqlite3_step(query.get()) != SQLITE_ROW)
        return false;
    // `on` is left unchanged whenever false is returned, for example for a file never given a
    // switch.
    on = sqlite3_column_int(query.get(), 0) != 0;
    return true;
}

// Reads every part on one session instead of one access per part. Each later part runs only when
// the earlier ones show it is needed: the read end only with a view position, and counting only
// with a read end and a chooser.
bool ReadThreadOverview(const QString& dbFile, ThreadOverview& overview,
                        const CountChoice& choose) {
    // Reset first, so an early return leaves the flags false and the lists empty.
    overview = ThreadOverview();
    DbError error;
    DbSession session;
    if (!session.Open(dbFile, kDbLockWaitMs, error))
        return false;
    auto text = [](const SqliteStatement& query, int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), column));
        return value ? QString::fromUtf8(value, sqlite3_column_bytes(query.get(), column))
                     : QString();
    };
    {
        SqliteStatement query;
        const int rc =
            sqlite3_prepare_v2(session.db(), "select PageNo from PageInfo order by PageNo asc;", -1,
                               query.out(), nullptr);
        if (rc != SQLITE_OK || !query.get())
            return session.Fail(QStringLiteral("查询数据库文件准备失败："), rc, error);
        while (sqlite3_step(query.get()) == SQLITE_ROW)
            overview.pages.append(sqlite3_column_int(query.get(), 0));
        if (const int done = query.Finalize(); done != SQLITE_OK)
            return session.Fail(QStringLiteral("清除查询数据失败："), done, error);
    }
    {
        SqliteStatement query;
        // A failed or empty ViewInfo read is not an error. It only leaves hasPosition false.
        if (sqlite3_prepare_v2(session.db(), "select * from ViewInfo;", -1, query.out(), nullptr) ==
                SQLITE_OK &&
            query.get() && sqlite3_step(query.get()) == SQLITE_ROW) {
            overview.hasPosition = true;
            overview.position =
                ViewPosition{sqlite3_column_int(query.get(), 0), sqlite3_column_int(query.get(), 1),
                             sqlite3_column_int(query.get(), 2), text(query, 3), text(query, 4)};
        }
    }
    // A thread never read needs nothing more.
    if (!overview.hasPosition)
        return true;
    {
        // As in ReadReadEnd: a file written before the table existed has no end.
        SqliteStatement query;
        if (sqlite3_prepare_v2(session.db(), "select PageNo, Author, Time from ReadEnd;", -1,
                               query.out(), nullptr) == SQLITE_OK &&
            query.get() && sqlite3_step(query.get()) == SQLITE_ROW) {
            overview.hasReadEnd = true;
            overview.readEnd =
                ThreadPost{sqlite3_column_int(query.get(), 0), text(query, 1), text(query, 2), {}};
        }
    }
    {
        SqliteStatement query;
        const int rc =
            sqlite3_prepare_v2(session.db(), "select * from SomeBody;", -1, query.out(), nullptr);
        if (rc != SQLITE_OK || !query.get())
            return session.Fail(QStringLiteral("查询数据库文件准备失败："), rc, error);
        while (sqlite3_step(query.get()) == SQLITE_ROW)
            overview.lists[text(query, 1).toInt()].append(text(query, 0));
        if (const int done = query.Finalize(); done != SQLITE_OK)
            return session.Fail(QStringLiteral("清除查询数据失败："), done, error);
    }
    if (!overview.hasReadEnd || !choose)
        return true;
    // A chooser that returns nothing stops here with `counted` still false.
    const std::optional<AuthorChoice> choice = choose(overview);
    if (!choice)
        return true;
    {
        SqliteStatement query;
        const int rc = sqlite3_prepare_v2(
            session.db(),
            "select PageNo, Time, Author from TieInfo where PageNo = ? order by PageNo;", -1,
            query.out(), nullptr);
        if (rc != SQLITE_OK || !query.get())
            return session.Fail(QStringLiteral("查询数据库文件准备失败："), rc, error);
        // Collects the keys of every post on the read end's page, author before time.
        sqlite3_bind_int(query.get(), 1, overview.readEnd.pageNo);
        while (sqlite3_step(query.get()) == SQLITE_ROW)
            overview.stopPageKeys.append(
                ThreadPost{sqlite3_column_int(query.get(), 0), text(query, 2), text(query, 1), {}});
        if (const int done = query.Finalize(); done != SQLITE_OK)
            return session.Fail(QStringLiteral("清除查询数据失败："), done, error);
    }
    // Counts only posts on pages after the read end's page.
    if (!CountChosenPostsAfter(session, overview.readEnd.pageNo, *choice, overview.chosenAfterStop,
                               error))
        return false;
    overview.counted = true;
    return true;
}

bool SaveSomeBodyList(const QString& dbFile, const QStringList& entries, int listNo) {
    // Replaces the whole list: its rows are deleted, then the entries are inserted. If the insert
    // fails, the list is left empty.
    const int list = NormalisedList(listNo);
    if (!Execute(dbFile, FormatSql("delete from somebody where nStyle = %d;", {list})))
        return false;
    DbRowList rows;
    rows.reserve(entries.size());
    const QString listText = QString::number(list);
    for (const QString& entry : entries)
        rows.append(DbRow{entry, listText});
    return Insert(dbFile, "SomeBody", rows, 2);
}

bool ReadSomeBodyList(const QString& dbFile, int listNo, QStringList& entries) {
    entries.clear();
    DbRowList rows;
    if (!Query(dbFile,
               FormatSql("select * from SomeBody where nStyle=%d;", {NormalisedList(listNo)}),
               rows))
        return false;
    for (const DbRow& row : rows)
        entries.append(row[0]);
    return true;
}
