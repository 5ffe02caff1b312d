#include "tools/cli/CliCommands.h"

#include "common/FileLock.h"
#include "common/ProgramDirectory.h"
#include "common/ReplacingFile.h"
#include "common/Utilities.h"
#include "reader/export/ExportEpub.h"
#include "reader/export/ExportPosts.h"
#include "reader/model/ReadingModel.h"
#include "reader/model/UnreadPosts.h"
#include "search/SearchIndex.h"
#include "store/Catalogue.h"
#include "store/DbSession.h"
#include "store/ThreadDatabase.h"
#include "tools/cli/TerminalText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

namespace {

// The state as the reader's list names it; --json keeps the source text, whatever the language,
// for the scripts that read it.
const char* const kTemporaryState = QT_TRANSLATE_NOOP("quillmere-cli", "临时阅读");
const char* const kPermanentState = QT_TRANSLATE_NOOP("quillmere-cli", "永久阅读");

const char* StateSource(const FollowRecord& follow) {
    return follow.deleteFocus != 0 ? kTemporaryState : kPermanentState;
}

QString StateText(const FollowRecord& follow) {
    return QCoreApplication::translate("quillmere-cli", StateSource(follow));
}

void WriteJson(QTextStream& out, const QJsonValue& value) {
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    out << QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

// The home named by the arguments, checked and made the program's home; false (with the
// reason) when it is missing or holds no readable catalogue. Nothing is created.
bool UseHome(const CliArguments& arguments, QString& error) {
    QString home = arguments.home;
    if (home.isEmpty()) {
        char program[] = "quillmere-cli";
        char* argv[] = {program, nullptr};
        home = HomeFromArguments(1, argv);
    }
    home = QDir(home).absolutePath();
    const QFileInfo folder(home);
    const QFileInfo catalogue(QDir(home).filePath(kCatalogueName));
    if (!folder.isDir() || !catalogue.isFile() || !catalogue.isReadable()) {
        error =
            QCoreApplication::translate("quillmere-cli", "cannot read the home %1 (no %2 there)")
                .arg(TerminalField(home), kCatalogueName);
        return false;
    }
    SetProgramDirectory(home);
    return true;
}

// Whether another program keeps a database file's lock for the whole wait. A lock file that
// is missing is free; one that exists but cannot be taken counts as kept.
bool StaysLocked(const QString& databaseName, int waitSeconds) {
    const QString path = LockDirectory() + DatabaseLockName(databaseName);
    if (!QFileInfo::exists(path))
        return false;
    FileLock lock;
    return !lock.Lock(path, waitSeconds * 1000);
}

QString ThreadFilePath(const FollowRecord& follow) {
    return TerminalField(DatabasePath(follow.dbFileName));
}

int CatalogueLocked(const CliArguments& arguments, QString& error) {
    error =
        QCoreApplication::translate(
            "quillmere-cli", "the catalogue of the home is locked by another program (waited %1 s)")
            .arg(arguments.lockWaitSeconds);
    return CliNotWrittenOrLocked;
}

// Why the catalogue could not be read: a lock that did not clear, or a damaged file.
int CatalogueFailure(const CliArguments& arguments, QString& error) {
    if (StaysLocked(kCatalogueName, 0))
        return CatalogueLocked(arguments, error);
    error = QCoreApplication::translate("quillmere-cli",
                                        "cannot read the catalogue of the home (%1 is damaged)")
                .arg(TerminalField(DatabasePath(kCatalogueName)));
    return CliFailed;
}

int ThreadLocked(const CliArguments& arguments, const FollowRecord& follow, QString& error) {
    error =
        QCoreApplication::translate(
            "quillmere-cli", "the thread file of follow %1 is locked by another program (waited %2 "
                             "s): %3")
            .arg(follow.focusPageNo)
            .arg(arguments.lockWaitSeconds)
            .arg(ThreadFilePath(follow));
    return CliNotWrittenOrLocked;
}

// Why a thread file could not be read: a lock that did not clear, or a missing or damaged file.
int ThreadFailure(const CliArguments& arguments, const FollowRecord& follow, QString& error) {
    if (StaysLocked(follow.dbFileName, 0))
        return ThreadLocked(arguments, follow, error);
    error =
        QCoreApplication::translate(
            "quillmere-cli", "cannot read the thread file of follow %1 (missing or damaged): %2")
            .arg(follow.focusPageNo)
            .arg(ThreadFilePath(follow));
    return CliFailed;
}

// CliDone with the thread's stored pages, else the exit code with the reason: a lock that did
// not clear, or a file that cannot be read.
int StoredPages(const CliArguments& arguments, const FollowRecord& follow, QList<int>& pages,
                QString& error) {
    if (StaysLocked(follow.dbFileName, arguments.lockWaitSeconds))
        return ThreadLocked(arguments, follow, error);
    if (!ListStoredPages(follow.dbFileName, pages))
        return ThreadFailure(arguments, follow, error);
    return CliDone;
}

// CliDone with the follow, else the exit code with the reason.
int ReadFollow(const CliArguments& arguments, int number, FollowRecord& follow, QString& error) {
    if (ReadFollowedThread(number, follow))
        return CliDone;
    QList<FollowRecord> follows;
    if (!ListFollowedThreads(follows))
        return CatalogueFailure(arguments, error);
    error = QCoreApplication::translate("quillmere-cli", "no follow number %1 in this home")
                .arg(number);
    return CliFailed;
}

// Calls `each` with every follow whose thread file can be read, with its stored pages. One that
// cannot be read is left out and named: the first cause goes to `error`, and the worst code is
// returned (CliDone when every file was read), so a locked file never passes for an empty one.
int ForEachReadableFollow(const CliArguments& arguments, const QList<FollowRecord>& follows,
                          QString& error,
                          const std::function<void(const FollowRecord&, const QList<int>&)>& each) {
    int failed = CliDone;
    for (const FollowRecord& follow : follows) {
        QList<int> pages;
        QString why;
        if (const int code = StoredPages(arguments, follow, pages, why); code != CliDone) {
            if (failed == CliDone)
                error = why;
            failed = std::max(failed, code);
            continue;
        }
        each(follow, pages);
    }
    return failed;
}

int List(const CliArguments& arguments, QTextStream& out, QString& error) {
    QList<FollowRecord> follows;
    if (!ListFollowedThreads(follows))
        return CatalogueFailure(arguments, error);
    QJsonArray rows;
    // A thread file that cannot be read is left out of the list and named on standard error:
    // a row of "0/0" would pass for a thread with nothing stored.
    const int failed = ForEachReadableFollow(
        arguments, follows, error, [&](const FollowRecord& follow, const QList<int>& pages) {
            const int highest = pages.isEmpty() ? 0 : pages.last();
            UnreadPosts unread;
            CountUnreadPosts(follow.dbFileName, follow.webpageAuthor, unread);
            if (arguments.json) {
                rows.append(
                    QJsonObject{{QStringLiteral("number"), follow.focusPageNo},
                                {QStringLiteral("title"), follow.webpageName},
                                {QStringLiteral("starter"), follow.webpageAuthor},
                                {QStringLiteral("address"), follow.webpageUrl},
                                {QStringLiteral("storedPages"), pages.size()},
                                {QStringLiteral("highestPage"), highest},
                                {QStringLiteral("pageCount"), follow.pageCount},
                                {QStringLiteral("state"), QString::fromUtf8(StateSource(follow))},
                                {QStringLiteral("unread"), unread.count}});
            } else {
                out << follow.focusPageNo << '\t' << TerminalField(follow.webpageName) << '\t'
                    << TerminalField(follow.webpageAuthor) << '\t' << pages.size() << '/' << highest
                    << '\t' << StateText(follow) << '\t'
                    << QCoreApplication::translate("quillmere-cli", "未读%n", nullptr, unread.count)
                    << '\n';
            }
        });
    if (arguments.json)
        WriteJson(out, rows);
    if (failed != CliDone)
        return failed;
    if (follows.isEmpty()) {
        error = QCoreApplication::translate("quillmere-cli", "no followed threads in this home");
        return CliNothingFound;
    }
    return CliDone;
}

// The follows with unread posts, each with where its first unread post is.
int Unread(const CliArguments& arguments, QTextStream& out, QString& error) {
    QList<FollowRecord> follows;
    if (!ListFollowedThreads(follows))
        return CatalogueFailure(arguments, error);
    QJsonArray rows;
    int found = 0;
    // As in `list`: a thread file that cannot be read is named, not taken for nothing unread.
    const int failed = ForEachReadableFollow(
        arguments, follows, error, [&](const FollowRecord& follow, const QList<int>&) {
            UnreadPosts unread;
            if (!CountUnreadPosts(follow.dbFileName, follow.webpageAuthor, unread) ||
                unread.count == 0)
                return;
            ++found;
            if (arguments.json) {
                rows.append(QJsonObject{{QStringLiteral("number"), follow.focusPageNo},
                                        {QStringLiteral("title"), follow.webpageName},
                                        {QStringLiteral("unread"), unread.count},
                                        {QStringLiteral("mode"), unread.viewMode},
                                        {QStringLiteral("firstPage"), unread.first.pageNo},
                                        {QStringLiteral("firstAuthor"), unread.first.author},
                                        {QStringLiteral("firstTime"), unread.first.time}});
            } else {
                out << follow.focusPageNo << '\t' << TerminalField(follow.webpageName) << '\t'
                    << QCoreApplication::translate("quillmere-cli", "未读%n", nullptr, unread.count)
                    << '\t'
                    << QCoreApplication::translate("quillmere-cli", "第%1页")
                           .arg(unread.first.pageNo)
                    << '\t' << TerminalField(unread.first.author) << '\t'
                    << TerminalField(unread.first.time) << '\n';
            }
        });
    if (arguments.json)
        WriteJson(out, rows);
    if (failed != CliDone)
        return failed;
    if (found == 0) {
        error = QCoreApplication::translate("quillmere-cli", "nothing unread in this home");
        return CliNothingFound;
    }
    return CliDone;
}

QString OperationName(int operation) {
    switch (operation) {
    case OpFirst:
        return QStringLiteral("first");
    case OpPrevious:
        return QStringLiteral("previous");
    case OpOpen:
        return QStringLiteral("open");
    case OpNext:
        return QStringLiteral("next");
    case OpLatest:
        return QStringLiteral("latest");
    case OpGotoPage:
        return QStringLiteral("page");
    default:
        return QString();
    }
}

// A string as a JSON value, for the parts of a document written by hand.
QByteArray JsonString(const QString& text) {
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

bool SameScreen(const ReadingScreen& a, const ReadingScreen& b) {
    if (a.startPage != b.startPage || a.endPage != b.endPage || a.posts.size() != b.posts.size())
        return false;
    for (qsizetype i = 0; i < a.posts.size(); ++i)
        if (!a.posts[i].SamePost(b.posts[i]))
            return false;
    return true;
}

int Read(const CliArguments& arguments, QTextStream& out, QString& error) {
    FollowRecord follow;
    if (const int code = ReadFollow(arguments, arguments.follow, follow, error); code != CliDone)
        return code;
    if (StaysLocked(follow.dbFileName, arguments.lockWaitSeconds))
        return ThreadLocked(arguments, follow, error);
    // A model of its own, never registered: nobody hears of it, and it saves no position.
    ReadingModel model(arguments.follow);
    if (!model.Load())
        return ThreadFailure(arguments, follow, error);
    if (arguments.mode >= 0)
        model.SetViewMode(arguments.mode);

    // JSON goes out screen by screen, so that many screens never gather in memory.
    if (arguments.json) {
        out << "{\"number\":" << follow.focusPageNo
            << ",\"title\":" << QString::fromUtf8(JsonString(follow.webpageName))
            << ",\"mode\":" << model.GetViewMode() << ",\"screens\":[";
    }
    int shownPosts = 0;
    int screenNo = 0;
    ReadingScreen previous;
    for (int step = 0; step <= arguments.furtherScreens; ++step) {
        const int operation = step == 0 ? arguments.firstOp : arguments.furtherOp;
        const int value = operation == OpGotoPage ? arguments.page : 0;
        const int result = model.RunReadOperation(operation, value);
        ReadingScreen screen;
        model.GetScreen(screen);
        // Past the thread's end (or start) a step changes nothing: the screens end there
        // rather than repeating the last one.
        if (step > 0 && (result != 1 || SameScreen(screen, previous)))
            break;
        ++screenNo;
        if (arguments.json) {
            QJsonArray posts;
            for (const ReadingPost& post : screen.posts)
                posts.append(QJsonObject{{QStringLiteral("page"), post.pageNo},
                                         {QStringLiteral("author"), post.author},
                                         {QStringLiteral("time"), post.time},
                                         {QStringLiteral("colour"), post.colour},
                                         {QStringLiteral("content"), post.content}});
            const QJsonObject shown{{QStringLiteral("operation"), OperationName(operation)},
                                    {QStringLiteral("result"), result},
                                    {QStringLiteral("previousPage"), screen.previousPage},
                                    {QStringLiteral("nextPage"), screen.nextPage},
                                    {QStringLiteral("startPage"), screen.startPage},
                                    {QStringLiteral("endPage"), screen.endPage},
                                    {QStringLiteral("posts"), posts}};
            if (screenNo > 1)
                out << ',';
            out << '\n' << QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
        } else {
            out << QCoreApplication::translate(
                       "quillmere-cli",
                       "==== 第%1屏（%2）  起始页 %3  结束页 %4  上一屏 %5  下一屏 %6\n")
                       .arg(screenNo)
                       .arg(OperationName(operation))
                       .arg(screen.startPage)
                       .arg(screen.endPage)
                       .arg(screen.previousPage)
                       .arg(screen.nextPage);
            for (const ReadingPost& post : screen.posts) {
                out << QCoreApplication::translate("quillmere-cli",
                                                   "第%1页  作者：%2  发表日期：%3")
                           .arg(post.pageNo)
                           .arg(TerminalField(post.author), TerminalField(post.time));
                if (!post.colour.isEmpty())
                    out << QCoreApplication::translate("quillmere-cli", "  颜色：")
                        << TerminalField(post.colour);
                out << '\n' << TerminalBlock(post.content) << "\n\n";
            }
        }
        out.flush();
        if (result == 1)
            shownPosts += static_cast<int>(screen.posts.size());
        previous = std::move(screen);
    }
    if (arguments.json)
        out << "\n]}\n";
    if (shownPosts == 0) {
        error = QCoreApplication::translate("quillmere-cli", "no posts to show in follow %1")
                    .arg(arguments.follow);
        return CliNothingFound;
    }
    return CliDone;
}

// Why an export wrote nothing, found after the fact: a lock, a damaged thread file, no post in
// the range and choice, or else the file could not be written (a full disk, no permission).
int ExportFailure(const CliArguments& arguments, const FollowRecord& follow,
                  const QStringList& authors, const QString& path, QString& error) {
    if (StaysLocked(follow.dbFileName, 0))
        return ThreadLocked(arguments, follow, error);
    QList<ThreadPost> posts;
    if (!ReadWebpageFromDB(follow.dbFileName, arguments.firstPage, arguments.lastPage, posts))
        return ThreadFailure(arguments, follow, error);
    const bool anyKept = std::any_of(posts.begin(), posts.end(), [&](const ThreadPost& post) {
        return authors.contains(post.author);
    });
    if (!anyKept) {
        error = QCoreApplication::translate("quillmere-cli",
                                            "no posts in that range and choice in follow %1")
                    .arg(arguments.follow);
        return CliNothingFound;
    }
    error =
        QCoreApplication::translate(
            "quillmere-cli", "cannot write %1 (the disk may be full or the folder not writable); "
                             "nothing was written")
            .arg(TerminalField(path));
    return CliNotWrittenOrLocked;
}

int Export(const CliArguments& arguments, QTextStream& out, QString& error) {
    FollowRecord follow;
    if (const int code = ReadFollow(arguments, arguments.follow, follow, error); code != CliDone)
        return code;
    const QString folder = QDir(arguments.out).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        error = QCoreApplication::translate("quillmere-cli", "no such folder: %1")
                    .arg(TerminalField(folder));
        return CliFailed;
    }
    if (StaysLocked(follow.dbFileName, arguments.lockWaitSeconds))
        return ThreadLocked(arguments, follow, error);
    if (arguments.exportKind == QLatin1String("pictures")) {
        const int n = ExportAllImages(follow.dbFileName, folder);
        if (n < 0) {
            QList<PictureState> pictures;
            if (StaysLocked(follow.dbFileName, 0) || !ListImageStates(follow.dbFileName, pictures))
                return ThreadFailure(arguments, follow, error);
            error = QCoreApplication::translate(
                        "quillmere-cli",
                        "cannot write the pictures into %1 (the disk may be full or the "
                        "folder not writable); none were kept")
                        .arg(TerminalField(folder));
            return CliNotWrittenOrLocked;
        }
        out << n << " pictures\t" << TerminalField(folder) << '\n';
        if (n == 0) {
            error =
                QCoreApplication::translate("quillmere-cli", "no downloaded pictures in follow %1")
                    .arg(arguments.follow);
            return CliNothingFound;
        }
        return CliDone;
    }
    // Whose posts: as the range dialog's choice, the starter or the thread's chosen people.
    QStringList authors;
    if (arguments.people)
        ReadSomeBodyList(follow.dbFileName, 2, authors);
    else
        authors.append(follow.webpageAuthor);
    const bool epub = arguments.exportKind == QLatin1String("epub");
    const ExportKind kind =
        arguments.exportKind == QLatin1String("txt") ? ExportKind::Text : ExportKind::Html;
    const QString fileName =
        epub ? ExportFileName(follow.webpageName, follow.focusPageNo, QStringLiteral(".epub"))
             : ExportFileName(follow.webpageName, follow.focusPageNo, kind);
    const QString path = JoinPath(folder, fileName);
    // A folder or a link under the name is never replaced; say so rather than "nothing".
    if (const QString refused = RefusedTarget(path); !refused.isEmpty()) {
        error = QCoreApplication::translate("quillmere-cli", "cannot write %1: %2")
                    .arg(TerminalField(path), TerminalField(refused));
        return CliNotWrittenOrLocked;
    }
    const int n = epub ? ExportEpub(authors, follow.focusPageNo, arguments.firstPage,
                                    arguments.lastPage, folder)
                       : ExportPosts(kind, authors, follow.focusPageNo, arguments.firstPage,
                                     arguments.lastPage, folder);
    if (n == 0) {
        const int code = ExportFailure(arguments, follow, authors, path, error);
        // A text file with no post in it is still written (as the reader's menu does).
        if (code == CliNothingFound && !epub && QFileInfo::exists(path))
            error = QCoreApplication::translate("quillmere-cli",
                                                "no posts in that range and choice: %1")
                        .arg(TerminalField(path));
        return code;
    }
    out << n << " posts\t" << TerminalField(path) << '\n';
    return CliDone;
}

// The hit's excerpt with each marked range in 【】, for a terminal.
QString MarkedExcerpt(const SearchHit& hit) {
    QString text;
    int at = 0;
    QList<SearchMark> marks = hit.marks;
    std::sort(marks.begin(), marks.end(),
              [](const SearchMark& a, const SearchMark& b) { return a.start < b.start; });
    for (const SearchMark& mark : marks) {
        if (mark.start < at || mark.start + mark.length > hit.excerpt.size())
            continue;
        text += hit.excerpt.mid(at, mark.start - at);
        text +=
            QStringLiteral("【") + hit.excerpt.mid(mark.start, mark.length) + QStringLiteral("】");
        at = mark.start + mark.length;
    }
    text += hit.excerpt.mid(at);
    return text;
}

int Search(const CliArguments& arguments, QTextStream& out, QString& error) {
    if (SearchWords(arguments.words).isEmpty()) {
        error = QCoreApplication::translate("quillmere-cli", "nothing to search for in \"%1\"")
                    .arg(arguments.words);
        return CliFailed;
    }
    if (arguments.thread != 0) {
        FollowRecord follow;
        if (const int code = ReadFollow(arguments, arguments.thread, follow, error);
            code != CliDone)
            return code;
    }
    if (StaysLocked(kSearchIndexName, arguments.lockWaitSeconds)) {
        error = QCoreApplication::translate(
                    "quillmere-cli", "the search index of the home is locked by another program "
                                     "(waited %1 s)")
                    .arg(arguments.lockWaitSeconds);
        return CliNotWrittenOrLocked;
    }
    // Pages stored while no reader ran are indexed first; cheap when nothing is missing. In a
    // home this user may only read it fails, and the index is searched as it is.
    SynchroniseSearchIndex();
    SearchRequest request;
    request.words = arguments.words;
    request.focusPageNo = arguments.thread;
    request.author = arguments.author;
    request.limit = 500;
    QList<SearchHit> hits;
    bool synchronisedAgain = false;
    for (;;) {
        request.offset = static_cast<int>(hits.size());
        const SearchAnswer answer = SearchPosts(request);
        if (!answer.ok) {
            if (StaysLocked(kSearchIndexName, 0)) {
                error = QCoreApplication::translate(
                    "quillmere-cli", "the search index of the home is locked by another program");
                return CliNotWrittenOrLocked;
            }
            error = QCoreApplication::translate("quillmere-cli",
                                                "cannot read the search index of the home");
            return CliFailed;
        }
        // A damage found by the search itself made the index anew, empty: fill it again and
        // start over, rather than answer from the empty index.
        if (answer.incomplete && !synchronisedAgain) {
            synchronisedAgain = true;
            SynchroniseSearchIndex();
            hits.clear();
            continue;
        }
        hits += answer.hits;
        if (answer.hits.size() < request.limit)
            break;
    }
    QJsonArray rows;
    for (const SearchHit& hit : hits) {
        if (arguments.json) {
            QJsonArray marks;
            for (const SearchMark& mark : hit.marks)
                marks.append(QJsonObject{{QStringLiteral("start"), mark.start},
                                         {QStringLiteral("length"), mark.length}});
            rows.append(QJsonObject{{QStringLiteral("number"), hit.focusPageNo},
                                    {QStringLiteral("title"), hit.threadTitle},
                                    {QStringLiteral("page"), hit.pageNo},
                                    {QStringLiteral("author"), hit.author},
                                    {QStringLiteral("time"), hit.time},
                                    {QStringLiteral("excerpt"), hit.excerpt},
                                    {QStringLiteral("marks"), marks}});
        } else {
            out << hit.focusPageNo << '\t' << TerminalField(hit.threadTitle) << '\t'
                << QCoreApplication::translate("quillmere-cli", "第%1页").arg(hit.pageNo) << '\t'
                << TerminalField(hit.author) << '\t' << TerminalField(hit.time) << '\t'
                << TerminalField(MarkedExcerpt(hit)) << '\n';
        }
    }
    if (arguments.json)
        WriteJson(out, rows);
    if (hits.isEmpty()) {
        error = QCoreApplication::translate("quillmere-cli", "no posts found for \"%1\"")
                    .arg(arguments.words);
        return CliNothingFound;
    }
    return CliDone;
}

} // namespace

int RunCliCommand(const CliArguments& arguments, QTextStream& out, QString& error) {
    if (arguments.command == QLatin1String("help")) {
        out << CliUsage();
        return CliDone;
    }
    if (!UseHome(arguments, error))
        return CliFailed;
    if (StaysLocked(kCatalogueName, arguments.lockWaitSeconds))
        return CatalogueLocked(arguments, error);
    if (arguments.command == QLatin1String("list"))
        return List(arguments, out, error);
    if (arguments.command == QLatin1String("unread"))
        return Unread(arguments, out, error);
    if (arguments.command == QLatin1String("read"))
        return Read(arguments, out, error);
    if (arguments.command == QLatin1String("export"))
        return Export(arguments, out, error);
    if (arguments.command == QLatin1String("search"))
        return Search(arguments, out, error);
    error = QCoreApplication::translate("quillmere-cli", "unknown command \"%1\"")
                .arg(arguments.command);
    return CliFailed;
}
