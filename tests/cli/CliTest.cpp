// quillmere-cli as a user runs it, against a home the real server filled from the sample forum.
#include "common/ProgramDirectory.h"
#include "common/Records.h"
#include "common/Settings.h"
#include "reader/export/ExportThreads.h"
#include "reader/model/ReadingModel.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/ThreadDatabase.h"
#include "tests/cli/CliRun.h"
#include "tests/e2e/StandInReader.h"
#include "tests/e2e/TestProcesses.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The home filled once for all tests: threads 1001 (12 pages, some pictures) and 1003 (6 pages,
// pictures in every post) followed through the real server from the sample forum, each with
// people and word lists of its own.
struct FilledHome {
    // The temporary home shared by every test of the suite. It is declared before `path` so that
    // it exists when the initializer of `path` reads it.
    TempHome home;
    // The forum, reader and server are made in that order by Fill. The server is dropped once both
    // threads are stored. The forum and the reader live until TearDownTestSuite deletes this
    // object.
    std::unique_ptr<DemoForumProcess> forum;
    std::unique_ptr<StandInReader> reader;
    std::unique_ptr<ServerProcess> server;
    // One catalogue row for each successful Follow, in follow order. SetUp requires exactly two:
    // the thread of 1001 first, the thread of 1003 second.
    QList<FollowRecord> follows;
    // Holds the reason the last step of Fill stopped. It stays empty when the home was filled, and
    // SetUp fails every test with it otherwise.
    QString failure;
    // A default CliRun has code -1, so Follow runs this list only on its first call. That call
    // happens while the server is still storing pages, and the list test checks the result.
    CliRun listWhileStoring;

    // Fixed at the start: the tests make other homes current on the way.
    const QString path = [this] {
        // The final character of the home's path is dropped before it is passed as --home. Fixing
        // the path here keeps it valid after a test makes another home current.
        QString p = home.Path();
        p.chop(1);
        return p;
    }();
    QString Path() const { return path; }

    // Follows a thread and waits until its pages are stored and its pictures settled.
    bool Follow(const QString& address, int pages) {
        // Counts what the reader held before this follow. The count is passed to WaitFor as its
        // starting point, so an answer to an earlier follow is not taken for this one.
        const qsizetype from = reader->All().size();
        reader->Follow(address);
        const auto* answer = reader->WaitFor(CDTAddFocusWebpage, 60000, {}, from);
        // A null answer (nothing within a minute) or any result other than 1 counts as a failed
        // follow.
        if (!answer || FromLarge<AddFocusAnswer>(answer->record).result.Get() != 1)
            return Fail(QStringLiteral("not followed: ") + address);
        FollowRecord row;
        // The catalogue row is looked up by the number the server put in its answer. Later steps
        // use that row's file name for the thread's own database.
        if (!ReadFollowedThread(FromLarge<AddFocusAnswer>(answer->record).focusPageNo.Get(), row))
            return Fail(QStringLiteral("no catalogue row for ") + address);
        if (listWhileStoring.code < 0)
            listWhileStoring = RunCli({QStringLiteral("--home"), Path(), QStringLiteral("--json"),
                                       QStringLiteral("list")});
        // Polls for up to three minutes. It stops only when the stored page count equals `pages`
        // exactly and no picture has getOK at 0 while getNum is above 0. Fewer pages, or any
        // unreadable list, keeps it waiting.
        const bool complete = PumpUntil(
            [&] {
                QList<int> stored;
                QList<PictureState> pictures;
                if (!ListStoredPages(row.dbFileName, stored) || stored.size() != pages ||
                    !ListImageStates(row.dbFileName, pictures))
                    return false;
                for (const PictureState& picture : pictures)
                    if (picture.getOK == 0 && picture.getNum > 0)
                        return false;
                return true;
            },
            180000);
        if (!complete)
            return Fail(QStringLiteral("pages or pictures not stored for ") + address);
        follows.append(row);
        return true;
    }

    // Records why filling stopped and returns false, so each step can end with `return Fail(...)`.
    bool Fail(const QString& why) {
        failure = why;
        return false;
    }

    // Fills the home once, stopping at the first step that fails. The forum is given the home's
    // Quillmere.ini and must be ready before ReloadHosts. The reader must be listening before the
    // server starts and reports CDTSvrRun. The lists and the saved position are written only after
    // the server has ended.
    bool Fill() {
        forum =
            std::make_unique<DemoForumProcess>(home.File(QStringLiteral("Quillmere.ini")),
                                               QStringList{QStringLiteral("--exit-on-stdin-eof")});
        if (!forum->Ready())
            return Fail(QStringLiteral("the sample forum did not start"));
        ReloadHosts();
        reader = std::make_unique<StandInReader>();
        server = std::make_unique<ServerProcess>(Path());
        if (!reader->Listening() || !server->Start() || !reader->WaitFor(CDTSvrRun, 30000))
            return Fail(QStringLiteral("the server did not start"));
        // The page counts 12 and 6 are exact, because Follow waits for that many stored pages and
        // no other number.
        if (!Follow(forum->Url(QStringLiteral("ForumWwwHost"),
                               QStringLiteral("/publicforum/content/free/1/1001-1.shtml")),
                    12) ||
            !Follow(forum->Url(QStringLiteral("ForumBbsHost"),
                               QStringLiteral("/post-photo-1003-1.shtml")),
                    6))
            return false;
        // The server ends as the reader closes it; the home stays as it left it.
        reader->Send(MakeSmall(CDTAppExit));
        // The server must be gone before the thread files are written below, so only this process
        // changes them from here on.
        server->WaitForEnd(20000);
        server.reset();
        // Lists for the filtering modes, and a saved position on the second thread.
        for (const FollowRecord& follow : follows) {
            QList<ThreadPost> posts;
            // Pages 1 to 3 must give at least 12 posts, because the lists below index posts 1, 2,
            // 5 and 7.
            if (!ReadWebpageFromDB(follow.dbFileName, 1, 3, posts) || posts.size() < 12)
                return Fail(QStringLiteral("too few posts in ") + follow.webpageName);
            const QStringList people{posts[1].author, posts[5].author};
            // The word list is the first two characters of post 7, with spaces trimmed. The lists
            // go in as kinds 2, 4 and 5.
            const QStringList words{posts[7].content.trimmed().left(2)};
            if (!SaveSomeBodyList(follow.dbFileName, people, 2) ||
                !SaveSomeBodyList(follow.dbFileName, {posts[2].author}, 4) ||
                !SaveSomeBodyList(follow.dbFileName, words, 5))
                return Fail(QStringLiteral("lists not saved"));
        }
        QList<ThreadPost> page3;
        // The result is not checked here because an empty page3 fails the next test anyway. The
        // saved position on page 3 of the second thread is what the unread counts in the list and
        // unread tests are computed from.
        ReadWebpageFromDB(follows[1].dbFileName, 3, 3, page3);
        if (page3.isEmpty() || !SaveViewPosition(follows[1].dbFileName, page3[0].author,
                                                 page3[0].time, HighlightStarter, 3))
            return Fail(QStringLiteral("position not saved"));
        return true;
    }
};

// Made in SetUpTestSuite and deleted in TearDownTestSuite. Every test reads the same filled home,
// so a test that changes it affects the ones after it.
FilledHome* filled = nullptr;

class CliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The result of Fill is not checked here. Its reason stays in `failure` for SetUp to
        // report in each test.
        filled = new FilledHome;
        filled->Fill();
    }
    static void TearDownTestSuite() {
        delete filled;
        filled = nullptr;
    }
    void SetUp() override {
        // A failed fill stops each test here instead of letting it run on a half-filled home.
        ASSERT_TRUE(filled->failure.isEmpty()) << filled->failure.toStdString();
        ASSERT_EQ(filled->follows.size(), 2);
        // In-process reading and exports work on the filled home too.
        SetProgramDirectory(filled->Path());
        ReloadHosts();
    }
    static QStringList Home() { return {QStringLiteral("--home"), filled->Path()}; }
    static const FollowRecord& Follow(int i) { return filled->follows[i]; }
};

// A parse error fails the current test through EXPECT and still returns an empty object. A caller
// that expects an array then gets an empty one instead of crashing.
QJsonValue Parse(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.left(300).toStdString();
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Every file of a folder but the locks and sockets, by name, with a hash of its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    // Maps each file's path relative to the folder to the SHA-1 of its bytes. Files under lock/
    // and run/ are left out so the comparison covers only stored data. A file that cannot be
    // opened gets the marker "unreadable" and still appears under its name.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (name.startsWith(QLatin1String("lock/")) || name.startsWith(QLatin1String("run/")))
            continue;
        QFile file(path);
        files.insert(name, file.open(QIODevice::ReadOnly)
                               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                               : QByteArray("unreadable"));
    }
    return files;
}

// A file that cannot be opened reads as "missing". Two absent files therefore compare equal, while
// an absent file and a written one do not.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

// A book of the starter's posts from a thread as the server stored it: valid, with a chapter
// for each page the starter wrote on and each downloaded picture of those posts once. Returns
// the number of pictures.
qsizetype ExpectBookOfStarter(const FollowRecord& follow, const QString& path) {
    // An epub check that reports any problem fails the test with the problem text.
    EXPECT_EQ(EpubCheckProblems(path).toStdString(), "");
    QList<ThreadPost> posts;
    EXPECT_TRUE(ReadWebpageFromDB(follow.dbFileName, 1, 10000, posts));
    QSet<int> pages;
    QSet<QString> starterPosts;
    // A post is keyed by page, author and time joined together. The same key is built for each
    // picture below to tell whether it belongs to a starter's post.
    for (const ThreadPost& post : posts)
        if (post.author == follow.webpageAuthor) {
            pages.insert(post.pageNo);
            starterPosts.insert(QString::number(post.pageNo) + post.author + post.time);
        }
    QList<ThreadPicture> pictures;
    EXPECT_TRUE(ListPageImages(follow.dbFileName, 1, 10000, pictures));
    QSet<QString> shown;
    // A picture counts only if it belongs to a starter's post and has non-empty stored bytes. The
    // set keys on URL, so a picture used twice counts once.
    for (const ThreadPicture& picture : pictures) {
        QByteArray bytes;
        QString ext;
        if (starterPosts.contains(QString::number(picture.pageNo) + picture.author +
                                  picture.time) &&
            ReadImageBytes(follow.dbFileName, picture.imgUrl, bytes, ext) && !bytes.isEmpty())
            shown.insert(picture.imgUrl);
    }
    const ZipEntries zip = ReadZip(path);
    // Chapters are the OEBPS/page-N.xhtml entries, one for each page the starter wrote on. Images
    // are the entries under OEBPS/images/, one for each counted picture.
    EXPECT_EQ(
        zip.names.filter(QRegularExpression(QStringLiteral("^OEBPS/page-\\d+\\.xhtml$"))).size(),
        pages.size())
        << follow.webpageName.toStdString();
    EXPECT_EQ(zip.names.filter(QStringLiteral("OEBPS/images/")).size(), shown.size())
        << follow.webpageName.toStdString();
    return shown.size();
}

// Compares the page span and each post through SamePost. previousPage and nextPage are not
// compared. This is the test used to find the step that changes nothing.
bool SameScreen(const ReadingScreen& a, const ReadingScreen& b) {
    if (a.startPage != b.startPage || a.endPage != b.endPage || a.posts.size() != b.posts.size())
        return false;
    for (qsizetype i = 0; i < a.posts.size(); ++i)
        if (!a.posts[i].SamePost(b.posts[i]))
            return false;
    return true;
}

// The stored posts of a thread from the first post of `page` on.
QList<ThreadPost> PostsFrom(const FollowRecord& follow, int page) {
    QList<ThreadPost> posts;
    // 10000 serves as an upper page bound beyond any stored page, so all posts from `page` on are
    // read.
    EXPECT_TRUE(ReadWebpageFromDB(follow.dbFileName, page, 10000, posts));
    return posts;
}

// Reads a thread as the reader does and closes it: the position is saved with what was read.
void ReadAndClose(const FollowRecord& follow, int mode, int operation) {
    // Opens the thread in `mode`, runs OpOpen and then `operation`, and requires result 1 from
    // each before saving the position. This writes to the thread file of the shared home.
    ReadingModel model(follow.focusPageNo);
    ASSERT_TRUE(model.Load());
    model.SetViewMode(mode);
    ASSERT_EQ(model.RunReadOperation(OpOpen), 1);
    ASSERT_EQ(model.RunReadOperation(operation), 1);
    ASSERT_TRUE(model.SaveReadingPosition());
}

} // namespace

TEST_F(CliTest, ListShowsEveryFollowAsTheStoreHasIt) {
    // While the server stored pages the tool already read the home.
    EXPECT_EQ(filled->listWhileStoring.code, 0) << filled->listWhileStoring.err.toStdString();
    // Parse yields an empty array if that run printed no JSON, so this also catches unparsable
    // output.
    EXPECT_FALSE(Parse(filled->listWhileStoring.out).toArray().isEmpty());

    const CliRun json =
        RunCli(Home() + QStringList{QStringLiteral("--json"), QStringLiteral("list")});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    // The rows come in follow order, which lets row i be checked against Follow(i).
    const QJsonArray rows = Parse(json.out).toArray();
    ASSERT_EQ(rows.size(), 2);
    const CliRun text = RunCli(Home() + QStringList{QStringLiteral("list")});
    ASSERT_EQ(text.code, 0);
    const QStringList lines =
        QString::fromUtf8(text.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const FollowRecord& follow = Follow(i);
        const QJsonObject row = rows[i].toObject();
        QList<int> stored;
        ASSERT_TRUE(ListStoredPages(follow.dbFileName, stored));
        EXPECT_EQ(row.value(QStringLiteral("number")).toInt(), follow.focusPageNo);
        EXPECT_EQ(row.value(QStringLiteral("title")).toString(), follow.webpageName);
        EXPECT_EQ(row.value(QStringLiteral("starter")).toString(), follow.webpageAuthor);
        EXPECT_EQ(row.value(QStringLiteral("storedPages")).toInt(), stored.size());
        // stored.last() is taken as the highest page, so this relies on ListStoredPages returning
        // pages in ascending order.
        EXPECT_EQ(row.value(QStringLiteral("highestPage")).toInt(), stored.last());
        EXPECT_EQ(row.value(QStringLiteral("state")).toString(), QStringLiteral("临时阅读"));
        // The first thread was never read; the second was left at page 3 by a reader that
        // kept no read end, so its screen of 30 posts from there counts as read.
        const int unread = i == 0 ? 0 : std::max(0, int(PostsFrom(follow, 3).size()) - 30);
        EXPECT_EQ(row.value(QStringLiteral("unread")).toInt(-1), unread);
        // The text line holds six tab-separated fields: number, title, starter, stored/highest
        // pages, state, and 未读 followed by the unread count.
        EXPECT_EQ(lines[i], QStringLiteral("%1\t%2\t%3\t%4/%5\t临时阅读\t未读%6")
                                .arg(follow.focusPageNo)
                                .arg(follow.webpageName, follow.webpageAuthor)
                                .arg(stored.size())
                                .arg(stored.last())
                                .arg(unread));
    }
    // The home also comes from the environment.
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without --home, the tool must take the home from QUILLMERE_HOME and print the same bytes as
    // the run with --home.
    environment.insert(QStringLiteral("QUILLMERE_HOME"), filled->Path());
    cli.setProcessEnvironment(environment);
    cli.start(BinaryPath(QStringLiteral("quillmere-cli")), {QStringLiteral("list")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(cli.readAllStandardOutput(), text.out);
}

// In English the table's words change; what --json gives scripts does not.
TEST_F(CliTest, EnglishChangesTheTablesWordsButNotTheJson) {
    // Runs the tool with QUILLMERE_LANGUAGE set and returns only its standard output. A run that
    // does not end within 30 seconds fails the test through EXPECT.
    const auto run = [&](const char* language, const QStringList& arguments) {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMERE_LANGUAGE"), QString::fromLatin1(language));
        cli.setProcessEnvironment(environment);
        cli.start(BinaryPath(QStringLiteral("quillmere-cli")), Home() + arguments);
        EXPECT_TRUE(cli.waitForFinished(30000));
        return cli.readAllStandardOutput();
    };
    const QStringList json{QStringLiteral("--json"), QStringLiteral("list")};
    const QByteArray chineseJson = run("zh", json);
    ASSERT_FALSE(chineseJson.isEmpty());
    // The JSON must be byte for byte the same in both languages.
    EXPECT_EQ(run("en", json), chineseJson);
    const QStringList lines = QString::fromUtf8(run("en", {QStringLiteral("list")}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 6) << line.toStdString();
        // Field 4 is the state and field 5 the unread count, which must now read in English.
        EXPECT_EQ(fields[4], QStringLiteral("for now"));
        EXPECT_TRUE(fields[5].endsWith(QStringLiteral(" unread"))) << line.toStdString();
    }
}

TEST_F(CliTest, ReadInEveryModeShowsTheReadingModelsScreensAndChangesNothing) {
    // Taken before any read, so the final comparison shows whether reading wrote anything to the
    // home.
    const QMap<QString, QByteArray> before = Snapshot(filled->Path());
    struct Start {
        QStringList arguments;
        int operation;
        int value;
    };
    // No start argument maps to OpOpen. --page 4 maps to OpGotoPage with value 4.
    const QList<Start> starts = {{{}, OpOpen, 0},
                                 {{QStringLiteral("--first")}, OpFirst, 0},
                                 {{QStringLiteral("--latest")}, OpLatest, 0},
                                 {{QStringLiteral("--page"), QStringLiteral("4")}, OpGotoPage, 4}};
    struct Further {
        QStringList arguments;
        int operation;
        int count;
    };
    const QList<Further> furthers = {
        {{QStringLiteral("--next"), QStringLiteral("3")}, OpNext, 3},
        {{QStringLiteral("--previous"), QStringLiteral("2")}, OpPrevious, 2}};
    int casesWithPosts = 0;
    for (int thread = 0; thread < 2; ++thread) {
        const int number = Follow(thread).focusPageNo;
        // Mode -1 means no --mode is given, so the tool and the model both keep the thread's own
        // mode. The other values run from 0 to OnlyWords. With four starts and two further-steps,
        // each thread gives (OnlyWords + 2) × 8 cases.
        for (int mode = -1; mode <= OnlyWords; ++mode) {
            for (const Start& start : starts) {
                for (const Further& further : furthers) {
                    QStringList arguments =
                        Home() + QStringList{QStringLiteral("--json"), QStringLiteral("read"),
                                             QString::number(number)};
                    if (mode >= 0)
                        arguments << QStringLiteral("--mode") << QString::number(mode);
                    arguments += start.arguments + further.arguments;
                    // mid(3) drops --home, its path and --json, so the label names only the read
                    // arguments.
                    const std::string label = arguments.mid(3).join(' ').toStdString();
                    const CliRun run = RunCli(arguments);

                    ReadingModel model(number);
                    ASSERT_TRUE(model.Load());
                    if (mode >= 0)
                        model.SetViewMode(mode);
                    // The start comes first, then one entry for each further step. For example,
                    // --page 4 --next 3 gives four operations: (OpGotoPage, 4) and three (OpNext,
                    // 0).
                    QList<std::pair<int, int>> operations{{start.operation, start.value}};
                    for (int i = 0; i < further.count; ++i)
                        operations.append({further.operation, 0});
                    const QJsonObject answer = Parse(run.out).toObject();
                    EXPECT_EQ(answer.value(QStringLiteral("mode")).toInt(), model.GetViewMode())
                        << label;
                    const QJsonArray screens = answer.value(QStringLiteral("screens")).toArray();
                    // The tool may show fewer screens than operations, because it stops early, but
                    // never more.
                    ASSERT_LE(screens.size(), operations.size()) << label;
                    int posts = 0;
                    ReadingScreen previous;
                    for (qsizetype s = 0; s < operations.size(); ++s) {
                        const int result =
                            model.RunReadOperation(operations[s].first, operations[s].second);
                        ReadingScreen screen;
                        model.GetScreen(screen);
                        // The screens end at the first step that changes nothing.
                        if (s > 0 && (result != 1 || SameScreen(screen, previous))) {
                            EXPECT_EQ(screens.size(), s) << label;
                            break;
                        }
                        ASSERT_LT(s, screens.size()) << label;
                        const QJsonObject shown = screens[s].toObject();
                        EXPECT_EQ(shown.value(QStringLiteral("result")).toInt(), result) << label;
                        EXPECT_EQ(shown.value(QStringLiteral("previousPage")).toInt(),
                                  screen.previousPage)
                            << label;
                        EXPECT_EQ(shown.value(QStringLiteral("nextPage")).toInt(), screen.nextPage)
                            << label;
                        EXPECT_EQ(shown.value(QStringLiteral("startPage")).toInt(),
                                  screen.startPage)
                            << label;
                        EXPECT_EQ(shown.value(QStringLiteral("endPage")).toInt(), screen.endPage)
                            << label;
                        const QJsonArray shownPosts =
                            shown.value(QStringLiteral("posts")).toArray();
                        ASSERT_EQ(shownPosts.size(), screen.posts.size())
                            << label << " screen " << s;
                        for (qsizetype p = 0; p < shownPosts.size(); ++p) {
                            const QJsonObject post = shownPosts[p].toObject();
                            const ReadingPost& want = screen.posts[p];
                            EXPECT_EQ(post.value(QStringLiteral("page")).toInt(), want.pageNo)
                                << label;
                            EXPECT_EQ(post.value(QStringLiteral("author")).toString(), want.author)
                                << label;
                            EXPECT_EQ(post.value(QStringLiteral("time")).toString(), want.time)
                                << label;
                            EXPECT_EQ(post.value(QStringLiteral("colour")).toString(), want.colour)
                                << label;
                            EXPECT_EQ(post.value(QStringLiteral("content")).toString(),
                                      want.content)
                                << label;
                        }
                        // Only screens whose result is 1 add to the count. If every step failed,
                        // the count stays 0 and the tool must exit with 1 instead of 0.
                        if (result == 1)
                            posts += static_cast<int>(screen.posts.size());
                        previous = screen;
                    }
                    EXPECT_EQ(run.code, posts > 0 ? 0 : 1) << label << run.err.toStdString();
                    if (posts > 0)
                        ++casesWithPosts;
                }
            }
        }
    }
    // Nearly every case shows posts, so the comparison above is not of empty screens.
    EXPECT_GE(casesWithPosts, 80);

    // The plain text shows the same posts, one after another with page, author and time.
    const CliRun text =
        RunCli(Home() + QStringList{QStringLiteral("read"), QString::number(Follow(0).focusPageNo),
                                    QStringLiteral("--first")});
    ASSERT_EQ(text.code, 0);
    ReadingModel model(Follow(0).focusPageNo);
    ASSERT_TRUE(model.Load());
    ASSERT_EQ(model.RunReadOperation(OpFirst), 1);
    ReadingScreen screen;
    model.GetScreen(screen);
    const QString shown = QString::fromUtf8(text.out);
    qsizetype at = 0;
    // Each head is searched from the position where the previous one was found, so the posts must
    // appear in screen order.
    for (const ReadingPost& post : screen.posts) {
        const QString head = QStringLiteral("第%1页  作者：%2  发表日期：%3")
                                 .arg(post.pageNo)
                                 .arg(post.author, post.time);
        at = shown.indexOf(head, at);
        ASSERT_GE(at, 0) << head.toStdString();
        // The content must start right after the head's line. For example, a head at 100 whose
        // line ends with a newline at 130 needs the content at 131.
        EXPECT_EQ(shown.indexOf(post.content, at), shown.indexOf(QLatin1Char('\n'), at) + 1);
    }

    // Reading saved nothing: no position, no file touched.
    EXPECT_EQ(Snapshot(filled->Path()), before);
}

TEST_F(CliTest, ExportWritesTheReadersFilesByteForByte) {
    struct Case {
        QString kind;
        bool people;
        int first;
        int last;
    };
    // Each case gives the export kind, whether it is starter-only, and the page range. The ranges
    // 1 to 10000 stand for the whole thread and add no --first or --last option.
    const QList<Case> cases = {{QStringLiteral("txt"), false, 1, 10000},
                               {QStringLiteral("html"), true, 2, 5},
                               {QStringLiteral("epub"), false, 1, 10000},
                               {QStringLiteral("epub"), true, 3, 6},
                               {QStringLiteral("pictures"), false, 1, 10000}};
    for (int thread = 0; thread < 2; ++thread) {
        const FollowRecord& follow = Follow(thread);
        for (const Case& c : cases) {
            const std::string label =
                QStringLiteral("%1 %2 %3").arg(c.kind).arg(thread).arg(c.people).toStdString();
            QTemporaryDir byReader;
            QTemporaryDir byTool;
            // The seams replace the reader's dialogs: the folder is the reader's temporary folder,
            // the range is the case's own, and each notice is collected instead of shown.
            ExportSeams seams;
            seams.chooseFolder = [&] { return byReader.path(); };
            seams.chooseRange = [&](const FollowRecord&) -> std::optional<ExportRange> {
                // The third field is the inverse of `people`, so the reader is given the same
                // choice as --people gives the tool.
                return ExportRange{c.first, c.last, !c.people};
            };
            QStringList notices;
            seams.notify = [&](const QString& text) { notices.append(text); };
            if (c.kind == QLatin1String("txt"))
                ExportThreadText(ExportKind::Text, {follow}, seams);
            else if (c.kind == QLatin1String("html"))
                ExportThreadText(ExportKind::Html, {follow}, seams);
            else if (c.kind == QLatin1String("epub"))
                ExportThreadEpub({follow}, seams);
            else
                ExportThreadPictures({follow}, seams);

            QStringList arguments = Home() + QStringList{QStringLiteral("export"), c.kind,
                                                         QString::number(follow.focusPageNo),
                                                         QStringLiteral("--out"), byTool.path()};
            if (c.people)
                arguments << QStringLiteral("--people");
            // --first and --last are added only when they differ from 1 and 10000. This also
            // checks that the tool's defaults match that range.
            if (c.first != 1)
                arguments << QStringLiteral("--first") << QString::number(c.first);
            if (c.last != 10000)
                arguments << QStringLiteral("--last") << QString::number(c.last);
            const CliRun run = RunCli(arguments);

            const QStringList readerFiles =
                QDir(byReader.path()).entryList(QDir::Files, QDir::Name);
            const QStringList toolFiles = QDir(byTool.path()).entryList(QDir::Files, QDir::Name);
            ASSERT_FALSE(readerFiles.isEmpty()) << label;
            EXPECT_EQ(run.code, 0) << label << run.err.toStdString();
            // Picture files get new names on each run, so the two sets are compared as sorted
            // lists of bytes, not by name.
            if (c.kind == QLatin1String("pictures")) {
                // New names each time: the same pictures, by their bytes.
                QList<QByteArray> readerBytes;
                QList<QByteArray> toolBytes;
                for (const QString& name : readerFiles)
                    readerBytes.append(FileBytes(QDir(byReader.path()).filePath(name)));
                for (const QString& name : toolFiles)
                    toolBytes.append(FileBytes(QDir(byTool.path()).filePath(name)));
                std::sort(readerBytes.begin(), readerBytes.end());
                std::sort(toolBytes.begin(), toolBytes.end());
                EXPECT_EQ(toolBytes, readerBytes) << label;
                continue;
            }
            // The other kinds must produce the same file names. The first file in each folder must
            // also have the same bytes.
            ASSERT_EQ(toolFiles, readerFiles) << label;
            EXPECT_EQ(FileBytes(QDir(byTool.path()).filePath(toolFiles[0])),
                      FileBytes(QDir(byReader.path()).filePath(readerFiles[0])))
                << label;
            // The tool must print the full path of the file it wrote.
            EXPECT_TRUE(run.out.contains(QDir(byTool.path()).filePath(toolFiles[0]).toUtf8()))
                << label;
            // The thread of pictures (1003) has pictures in the starter's posts.
            if (c.kind == QLatin1String("epub") && !c.people) {
                EXPECT_GT(ExpectBookOfStarter(follow, QDir(byTool.path()).filePath(toolFiles[0])),
                          thread == 1 ? 0 : -1);
            }
            // Exactly one notice is expected, with its count taken from the first word of the
            // tool's output. For example, output starting with "1 " must match the notice 已导出1个帖！.
            EXPECT_EQ(notices,
                      QStringList{
                          QStringLiteral("已导出%1个帖！").arg(run.out.split(' ').first().toInt())})
                << label;
        }
    }
}

// The first two Chinese characters in a row of a text; empty when there are none.
QString TwoChineseCharacters(const QString& text) {
    // Looks at each adjacent pair of characters in the CJK unified ideograph block 0x4E00 to
    // 0x9FFF. For example, "ab天涯c" gives "天涯", while "天a涯" gives an empty string.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const auto isHan = [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; };
        if (isHan(text[i]) && isHan(text[i + 1]))
            return text.mid(i, 2);
    }
    return {};
}

TEST_F(CliTest, SearchFindsThePostsOfTheStoredThreadsWithItsFilters) {
    for (int thread = 0; thread < 2; ++thread) {
        const FollowRecord& follow = Follow(thread);
        QList<ThreadPost> posts;
        ASSERT_TRUE(ReadWebpageFromDB(follow.dbFileName, 2, 2, posts));
        ASSERT_GT(posts.size(), 3);
        // The fourth post of page 2 is the one the search must find. Its first two Chinese
        // characters serve as the search word.
        const ThreadPost& wanted = posts[3];
        const QString word = TwoChineseCharacters(wanted.content);
        ASSERT_FALSE(word.isEmpty()) << wanted.content.toStdString();
        const QString number = QString::number(follow.focusPageNo);
        // A hit is matched to the wanted post by page, author and time.
        const auto contains = [&](const QJsonArray& hits) {
            for (const QJsonValue& value : hits) {
                const QJsonObject hit = value.toObject();
                if (hit.value(QStringLiteral("page")).toInt() == wanted.pageNo &&
                    hit.value(QStringLiteral("author")).toString() == wanted.author &&
                    hit.value(QStringLiteral("time")).toString() == wanted.time)
                    return true;
            }
            return false;
        };

        const CliRun inThread =
            RunCli(Home() + QStringList{QStringLiteral("--json"), QStringLiteral("search"), word,
                                        QStringLiteral("--thread"), number});
        ASSERT_EQ(inThread.code, 0) << inThread.err.toStdString();
        const QJsonArray hits = Parse(inThread.out).toArray();
        EXPECT_TRUE(contains(hits)) << word.toStdString();
        // Starts above any stored time, so the first hit passes. The time strings are compared as
        // text, so each hit must not be newer than the one before.
        QString previousTime = QStringLiteral("9999");
        for (const QJsonValue& value : hits) {
            const QJsonObject hit = value.toObject();
            EXPECT_EQ(hit.value(QStringLiteral("number")).toInt(), follow.focusPageNo);
            EXPECT_EQ(hit.value(QStringLiteral("title")).toString(), follow.webpageName);
            EXPECT_LE(hit.value(QStringLiteral("time")).toString(), previousTime); // newest first
            previousTime = hit.value(QStringLiteral("time")).toString();
            const QString excerpt = hit.value(QStringLiteral("excerpt")).toString();
            const QJsonArray marks = hit.value(QStringLiteral("marks")).toArray();
            ASSERT_FALSE(marks.isEmpty());
            const QJsonObject mark = marks[0].toObject();
            // The first mark, given as start and length within the excerpt, must cover exactly the
            // search word.
            EXPECT_EQ(excerpt.mid(mark.value(QStringLiteral("start")).toInt(),
                                  mark.value(QStringLiteral("length")).toInt()),
                      word);
        }

        const CliRun byAuthor =
            RunCli(Home() + QStringList{QStringLiteral("--json"), QStringLiteral("search"), word,
                                        QStringLiteral("--author"), wanted.author});
        ASSERT_EQ(byAuthor.code, 0) << byAuthor.err.toStdString();
        const QJsonArray authorHits = Parse(byAuthor.out).toArray();
        EXPECT_TRUE(contains(authorHits));
        // With --author, every hit must be by that author, and the wanted post must still be among
        // them.
        for (const QJsonValue& value : authorHits)
            EXPECT_EQ(value.toObject().value(QStringLiteral("author")).toString(), wanted.author);

        const CliRun text = RunCli(Home() + QStringList{QStringLiteral("search"), word,
                                                        QStringLiteral("--thread"), number});
        ASSERT_EQ(text.code, 0);
        const QStringList lines =
            QString::fromUtf8(text.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The text output must list the same number of hits as the JSON. Each line starts with the
        // thread number and a tab, and shows the word inside 【】.
        EXPECT_EQ(lines.size(), hits.size());
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith(number + QLatin1Char('\t'))) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("【") + word + QStringLiteral("】")))
                << line.toStdString();
        }
    }
    // A word that matches nothing must give code 1, nothing on standard output and one line on
    // standard error.
    const CliRun none =
        RunCli(Home() + QStringList{QStringLiteral("search"), QStringLiteral("zqxjwvkplm")});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_EQ(none.err.count('\n'), 1);
    // A query of punctuation only, an unknown thread and --author without a name must each give
    // code 2.
    for (const QStringList& bad : {QStringList{QStringLiteral("search"), QStringLiteral("，。！")},
                                   QStringList{QStringLiteral("search"), QStringLiteral("天涯"),
                                               QStringLiteral("--thread"), QStringLiteral("99999")},
                                   QStringList{QStringLiteral("search"), QStringLiteral("天涯"),
                                               QStringLiteral("--author")}}) {
        const CliRun run = RunCli(Home() + bad);
        EXPECT_EQ(run.code, 2) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.err.count('\n'), 1);
    }
}

TEST_F(CliTest, BadArgumentsAndUnreadableHomesGiveCodeTwoAndOneLine) {
    QTemporaryDir out;
    QTemporaryDir empty;
    const QString number = QString::number(Follow(0).focusPageNo);
    const QStringList h = Home();
    // Each case is a wrong argument, a missing value or a home that cannot be used. The --bogus
    // argument contains a newline, yet standard error must still be a single line.
    const QList<QStringList> cases = {
        {},
        h + QStringList{QStringLiteral("fly")},
        h + QStringList{QStringLiteral("list"), QStringLiteral("extra")},
        h + QStringList{QStringLiteral("list"), QStringLiteral("--mode"), QStringLiteral("1")},
        h + QStringList{QStringLiteral("read")},
        h + QStringList{QStringLiteral("read"), QStringLiteral("abc")},
        h + QStringList{QStringLiteral("read"), QStringLiteral("0")},
        h + QStringList{QStringLiteral("read"), QStringLiteral("99999")},
        h + QStringList{QStringLiteral("read"), number, QStringLiteral("--mode"),
                        QStringLiteral("6")},
        h + QStringList{QStringLiteral("read"), number, QStringLiteral("--mode")},
        h + QStringList{QStringLiteral("read"), number, QStringLiteral("--first"),
                        QStringLiteral("--latest")},
        h + QStringList{QStringLiteral("read"), number, QStringLiteral("--page"),
                        QStringLiteral("0")},
        h + QStringList{QStringLiteral("read"), number, QStringLiteral("--next"),
                        QStringLiteral("-1")},
        h + QStringList{QStringLiteral("read"), number, QStringLiteral("--next"),
                        QStringLiteral("1"), QStringLiteral("--previous"), QStringLiteral("1")},
        h + QStringList{QStringLiteral("read"), number, QStringLiteral("--bogus\nsecond line")},
        h + QStringList{QStringLiteral("export"), QStringLiteral("doc"), number,
                        QStringLiteral("--out"), out.path()},
        h + QStringList{QStringLiteral("export"), QStringLiteral("txt"), number},
        h + QStringList{QStringLiteral("export"), QStringLiteral("txt"), number,
                        QStringLiteral("--out"), out.path() + QStringLiteral("/missing")},
        h + QStringList{QStringLiteral("export"), QStringLiteral("txt"), number,
                        QStringLiteral("--first"), QStringLiteral("5"), QStringLiteral("--last"),
                        QStringLiteral("2"), QStringLiteral("--out"), out.path()},
        h + QStringList{QStringLiteral("search")},
        {QStringLiteral("--home")},
        {QStringLiteral("--home"), empty.path() + QStringLiteral("/none"), QStringLiteral("list")},
        {QStringLiteral("--home"), empty.path(), QStringLiteral("list")},
        {QStringLiteral("--home"), empty.path(), QStringLiteral("read"), QStringLiteral("1")},
    };
    for (const QStringList& arguments : cases) {
        const CliRun run = RunCli(arguments);
        const std::string label = arguments.join(' ').toStdString();
        EXPECT_EQ(run.code, 2) << label;
        EXPECT_TRUE(run.out.isEmpty()) << label;
        // Exactly one newline, at the end, means exactly one line of message.
        EXPECT_TRUE(run.err.endsWith('\n') && run.err.count('\n') == 1)
            << label << ": " << run.err.toStdString();
    }
    // Nothing was made in a home that is not one, nor written by the failed exports.
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(CliTest, NothingFoundGivesCodeOne) {
    // EnsureCatalogueFile runs while `bare` is in place, so this home has a catalogue with no
    // follows. Listing it must give code 1.
    TempHome bare;
    ASSERT_TRUE(EnsureCatalogueFile());
    QString path = bare.Path();
    path.chop(1);
    QTemporaryDir out;
    const QString number = QString::number(Follow(0).focusPageNo);
    const QList<QStringList> cases = {
        {QStringLiteral("--home"), path, QStringLiteral("list")},
        Home() + QStringList{QStringLiteral("export"), QStringLiteral("epub"), number,
                             QStringLiteral("--first"), QStringLiteral("500"),
                             QStringLiteral("--out"), out.path()},
    };
    for (const QStringList& arguments : cases) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.code, 1) << arguments.join(QLatin1Char(' ')).toStdString()
                               << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
}

// Last: it reads the threads of the shared home, which changes their positions.
TEST_F(CliTest, UnreadListsTheFollowsWithNewPostsAndWhereTheFirstIs) {
    // The first thread read starter-only on its first screen: the starter's posts after the
    // first twelve are unread.
    ReadAndClose(Follow(0), OnlyStarter, OpFirst);
    QList<ThreadPost> starterPosts;
    for (const ThreadPost& post : PostsFrom(Follow(0), 1))
        if (post.author == Follow(0).webpageAuthor)
            starterPosts.append(post);
    ASSERT_GT(starterPosts.size(), 12) << "the sample thread should have more starter posts";
    const QList<ThreadPost> later = PostsFrom(Follow(1), 3);

    struct Expected {
        const FollowRecord* follow;
        int unread;
        ThreadPost first;
    };
    // The first screen is counted as twelve starter posts. For example, 20 starter posts give 8
    // unread, and the first unread is starterPosts[12], the thirteenth.
    QList<Expected> expected = {{&Follow(0), int(starterPosts.size()) - 12, starterPosts[12]}};
    // The second thread is listed only if more than 30 posts follow its position on page 3, which
    // was saved in Fill.
    if (later.size() > 30)
        expected.append({&Follow(1), int(later.size()) - 30, later[30]});

    const CliRun json =
        RunCli(Home() + QStringList{QStringLiteral("--json"), QStringLiteral("unread")});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonArray rows = Parse(json.out).toArray();
    const CliRun text = RunCli(Home() + QStringList{QStringLiteral("unread")});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    const QStringList lines =
        QString::fromUtf8(text.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The JSON rows and the text lines must both follow the order of `expected`: the first thread,
    // then possibly the second.
    ASSERT_EQ(rows.size(), expected.size());
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const QJsonObject row = rows[i].toObject();
        EXPECT_EQ(row.value(QStringLiteral("number")).toInt(), e.follow->focusPageNo);
        EXPECT_EQ(row.value(QStringLiteral("title")).toString(), e.follow->webpageName);
        EXPECT_EQ(row.value(QStringLiteral("unread")).toInt(), e.unread);
        EXPECT_EQ(row.value(QStringLiteral("firstPage")).toInt(), e.first.pageNo);
        EXPECT_EQ(row.value(QStringLiteral("firstAuthor")).toString(), e.first.author);
        EXPECT_EQ(row.value(QStringLiteral("firstTime")).toString(), e.first.time);
        // The unread text line holds six fields: number, title, 未读 with the count, 第N页, and the
        // first unread post's author and time.
        EXPECT_EQ(lines[i], QStringLiteral("%1\t%2\t未读%3\t第%4页\t%5\t%6")
                                .arg(e.follow->focusPageNo)
                                .arg(e.follow->webpageName)
                                .arg(e.unread)
                                .arg(e.first.pageNo)
                                .arg(e.first.author, e.first.time));
    }

    // Both read to their newest posts: nothing is unread, which is code 1 with one line.
    ReadAndClose(Follow(0), OnlyStarter, OpLatest);
    ReadAndClose(Follow(1), HighlightStarter, OpLatest);
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("unread")},
          QStringList{QStringLiteral("--json"), QStringLiteral("unread")}}) {
        const CliRun run = RunCli(Home() + arguments);
        EXPECT_EQ(run.code, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
    const CliRun list =
        RunCli(Home() + QStringList{QStringLiteral("--json"), QStringLiteral("list")});
    ASSERT_EQ(list.code, 0);
    for (const QJsonValue& row : Parse(list.out).toArray())
        EXPECT_EQ(row.toObject().value(QStringLiteral("unread")).toInt(-1), 0);
}
