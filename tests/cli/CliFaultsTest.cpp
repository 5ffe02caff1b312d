// quillmere-cli on a home with faults: locks that do not clear, a full disk, a folder in the
// way, damaged files, threads whose text would drive a terminal, and reading without end.
#include "common/FileLock.h"
#include "common/ProgramDirectory.h"
#include "reader/export/ExportPosts.h"
#include "search/SearchIndex.h"
#include "store/Catalogue.h"
#include "store/DbSession.h"
#include "store/ThreadDatabase.h"
#include "tests/cli/CliRun.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Bytes that make a terminal do something: C0 controls but tab and line feed, DEL, C1 controls
// (as UTF-8) and the marks that reorder text. Empty when there is none.
QString TerminalControls(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    QString found;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != u'\n' && c != u'\t') || (c >= 0x7F && c < 0xA0) ||
            (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            found += QStringLiteral("U+%1 ").arg(int(c), 4, 16, QLatin1Char('0'));
    }
    return found;
}

class CliFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two pages of a plain thread: 40 posts, every other one by the starter.
        QList<ThreadPost> posts;
        for (int i = 0; i < 40; ++i)
            posts.append(ThreadPost{1 + i / 20,
                                    i % 2 == 0 ? QStringLiteral("楼主") : QStringLiteral("路人"),
                                    QStringLiteral("2024-01-0%1 10:%2:00")
                                        .arg(1 + i / 20)
                                        .arg(i % 60, 2, 10, QLatin1Char('0')),
                                    QStringLiteral("第%1楼 天涯明月").arg(i + 1)});
        plain = home.Follow(QStringLiteral("平常的帖子"), QStringLiteral("楼主"), posts);
        follow = home.Record(plain);
        path = home.home.Path();
        path.chop(1);
    }

    QStringList Home() const { return {QStringLiteral("--home"), path}; }
    QString LockPath(const QString& databaseName) const {
        return LockDirectory() + DatabaseLockName(databaseName);
    }
    QString Number() const { return QString::number(plain); }
    QStringList Export(const char* kind, const QString& folder) const {
        return Home() + QStringList{QStringLiteral("export"), QLatin1String(kind), Number(),
                                    QStringLiteral("--out"), folder};
    }
    void SavePicture(const QByteArray& bytes) {
        const ThreadPicture picture{1, QStringLiteral("楼主"),
                                    QStringLiteral("2024-01-01 10:00:00"), 0,
                                    QStringLiteral("http://img.test/a.png")};
        ASSERT_TRUE(SaveImageData(follow.dbFileName, {picture}));
        ASSERT_TRUE(RecordImageDownload(follow.dbFileName, picture.imgUrl, true, bytes));
    }

    ExportHome home;
    int plain = 0;
    FollowRecord follow;
    QString path;
};

} // namespace

// Each cause gets its own message, and what may clear by itself (a lock that stayed, a write
// that failed) is code 3; nothing is taken for "not found" or "nothing in that range".
TEST_F(CliFaultsTest, EachFailureHasItsOwnMessageAndCode) {
    SavePicture(QByteArray(3000, 'p'));
    QTemporaryDir out;
    const QString txtName = ExportFileName(follow.webpageName, plain, ExportKind::Text);
    struct Case {
        const char* name;
        std::function<void()> arrange; // run before the tool, undone by the fixture's end
        QStringList arguments;
        long fileSizeLimit;
        int code;
        const char* message; // a part of the one line on standard error
    };
    FileLock held;
    const QString wait1 = QStringLiteral("--wait");
    const QList<Case> cases = {
        {"CatalogueLockedList", [&] { ASSERT_TRUE(held.Lock(LockPath(kCatalogueName), 0)); },
         Home() + QStringList{wait1, QStringLiteral("1"), QStringLiteral("list")}, -1, 3,
         "catalogue of the home is locked"},
        {"CatalogueLockedRead", [&] { ASSERT_TRUE(held.Lock(LockPath(kCatalogueName), 0)); },
         Home() + QStringList{wait1, QStringLiteral("1"), QStringLiteral("read"), Number()}, -1, 3,
         "catalogue of the home is locked"},
        {"ThreadLockedList", [&] { ASSERT_TRUE(held.Lock(LockPath(follow.dbFileName), 0)); },
         Home() + QStringList{wait1, QStringLiteral("1"), QStringLiteral("list")}, -1, 3,
         "thread file of follow"},
        {"ThreadLockedUnread", [&] { ASSERT_TRUE(held.Lock(LockPath(follow.dbFileName), 0)); },
         Home() + QStringList{wait1, QStringLiteral("1"), QStringLiteral("unread")}, -1, 3,
         "thread file of follow"},
        {"ThreadLockedRead", [&] { ASSERT_TRUE(held.Lock(LockPath(follow.dbFileName), 0)); },
         Home() + QStringList{wait1, QStringLiteral("1"), QStringLiteral("read"), Number()}, -1, 3,
         "is locked by another program"},
        {"ThreadLockedExport", [&] { ASSERT_TRUE(held.Lock(LockPath(follow.dbFileName), 0)); },
         QStringList{wait1, QStringLiteral("1")} + Export("txt", out.path()), -1, 3,
         "is locked by another program"},
        {"DiskFullText", [] {}, Export("txt", out.path()), 0, 3, "cannot write"},
        {"DiskFullEpub", [] {}, Export("epub", out.path()), 100, 3, "cannot write"},
        {"DiskFullPictures", [] {}, Export("pictures", out.path()), 1000, 3,
         "cannot write the pictures"},
        {"TargetIsAFolder", [&] { ASSERT_TRUE(QDir(out.path()).mkdir(txtName)); },
         Export("txt", out.path()), -1, 3, "is not a regular file"},
        {"NoSuchFollow", [] {}, Home() + QStringList{QStringLiteral("read"), QStringLiteral("77")},
         -1, 2, "no follow number 77"},
        {"NothingInRange", [] {},
         Home() + QStringList{QStringLiteral("export"), QStringLiteral("epub"), Number(),
                              QStringLiteral("--first"), QStringLiteral("9"),
                              QStringLiteral("--out"), out.path()},
         -1, 1, "no posts in that range and choice"},
    };
    for (const Case& c : cases) {
        c.arrange();
        const CliRun run = RunCli(c.arguments, c.fileSizeLimit);
        held.Unlock();
        EXPECT_EQ(run.code, c.code) << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << c.name << ": " << run.err.toStdString();
        // A failed write leaves nothing behind (the folder in the way aside).
        QStringList left =
            QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeAll(txtName);
        EXPECT_TRUE(left.isEmpty()) << c.name << ": " << left.join(' ').toStdString();
        QDir(out.path()).rmdir(txtName);
    }
    // With the faults gone the same commands work.
    EXPECT_EQ(RunCli(Export("txt", out.path())).code, 0);
    EXPECT_EQ(RunCli(Export("pictures", out.path())).code, 0);
}

TEST_F(CliFaultsTest, ADamagedThreadFileIsNamedNotListedAsEmpty) {
    QFile file(DatabasePath(follow.dbFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("not a database at all\n").repeated(300));
    file.close();
    QTemporaryDir out;
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("list")}, QStringList{QStringLiteral("unread")},
          QStringList{QStringLiteral("--json"), QStringLiteral("list")},
          QStringList{QStringLiteral("read"), Number()},
          QStringList{QStringLiteral("export"), QStringLiteral("txt"), Number(),
                      QStringLiteral("--out"), out.path()},
          QStringList{QStringLiteral("export"), QStringLiteral("pictures"), Number(),
                      QStringLiteral("--out"), out.path()}}) {
        const CliRun run = RunCli(Home() + arguments);
        EXPECT_EQ(run.code, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("missing or damaged")) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("0/0")) << run.out.toStdString();
    }
}

// Reading far past the end stops at the first step that changes nothing, in text and in JSON.
TEST_F(CliFaultsTest, ReadingOnStopsAtTheEndOfTheThread) {
    for (const char* further : {"--next", "--previous"}) {
        const QStringList read{QStringLiteral("read"), Number(),
                               QLatin1String(further) == QLatin1String("--next")
                                   ? QStringLiteral("--first")
                                   : QStringLiteral("--latest"),
                               QLatin1String(further), QStringLiteral("100000")};
        const CliRun json = RunCli(Home() + QStringList{QStringLiteral("--json")} + read);
        ASSERT_EQ(json.code, 0) << json.err.toStdString();
        QJsonParseError error;
        const QJsonObject answer = QJsonDocument::fromJson(json.out, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.left(300).toStdString();
        const QJsonArray screens = answer.value(QStringLiteral("screens")).toArray();
        // 40 posts make two screens at most; every screen differs from the one before.
        ASSERT_GE(screens.size(), 1) << further;
        EXPECT_LE(screens.size(), 3) << further;
        for (qsizetype i = 1; i < screens.size(); ++i)
            EXPECT_NE(screens[i].toObject().value(QStringLiteral("posts")),
                      screens[i - 1].toObject().value(QStringLiteral("posts")))
                << further << " screen " << i;
        const CliRun text = RunCli(Home() + read);
        ASSERT_EQ(text.code, 0);
        EXPECT_EQ(text.out.count("==== "), screens.size()) << further;
    }
}

// Titles, authors, posts and paths that carry escape sequences reach the terminal as visible
// escapes; JSON carries them exactly.
TEST_F(CliFaultsTest, TextFromTheThreadCannotDriveTheTerminal) {
    const QString title = QStringLiteral("标题\x1b]0;owned\x07\r覆盖\u202Etxt.exe");
    const QString author = QStringLiteral("作者\x1b[31m红");
    const QString content =
        QStringLiteral("清屏\x1b[2J\x1b[H\r假的提示$ \u0085\u009b31m 天涯明月") + QChar(0) +
        QStringLiteral("尾巴");
    const int hostile =
        home.Follow(title, author,
                    {ThreadPost{1, author, QStringLiteral("2024-02-01 10:00:00"), content},
                     ThreadPost{1, QStringLiteral("路人"), QStringLiteral("2024-02-01 10:01:00"),
                                QStringLiteral("回复\x1b[1A")}});
    const QString number = QString::number(hostile);
    QTemporaryDir out;
    const QList<QStringList> commands = {
        {QStringLiteral("list")},
        {QStringLiteral("read"), number},
        {QStringLiteral("search"), QStringLiteral("天涯明月")},
        {QStringLiteral("export"), QStringLiteral("txt"), number, QStringLiteral("--out"),
         out.path() + QStringLiteral("/\x1b[2J")},
    };
    for (const QStringList& command : commands) {
        const CliRun text = RunCli(Home() + command);
        const std::string label = command.first().toStdString();
        EXPECT_EQ(TerminalControls(text.out).toStdString(), "")
            << label << ": " << text.out.toStdString();
        EXPECT_EQ(TerminalControls(text.err).toStdString(), "")
            << label << ": " << text.err.toStdString();
        EXPECT_FALSE(text.out.isEmpty() && text.err.isEmpty()) << label;
    }
    // The escapes are visible, so the user sees that something was there.
    const CliRun read = RunCli(Home() + QStringList{QStringLiteral("read"), number});
    EXPECT_TRUE(read.out.contains("\\x1b[2J")) << read.out.toStdString();
    const CliRun list = RunCli(Home() + QStringList{QStringLiteral("list")});
    EXPECT_TRUE(list.out.contains("\\x1b]0;owned\\x07\\x0d")) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("\\u202e")) << list.out.toStdString();

    // JSON stays JSON, with the texts exactly as stored.
    const CliRun json =
        RunCli(Home() + QStringList{QStringLiteral("--json"), QStringLiteral("read"), number});
    ASSERT_EQ(json.code, 0);
    QJsonParseError error;
    const QJsonObject answer = QJsonDocument::fromJson(json.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    EXPECT_EQ(answer.value(QStringLiteral("title")).toString(), title);
    const QJsonObject first = answer.value(QStringLiteral("screens"))
                                  .toArray()
                                  .first()
                                  .toObject()
                                  .value(QStringLiteral("posts"))
                                  .toArray()
                                  .first()
                                  .toObject();
    EXPECT_EQ(first.value(QStringLiteral("author")).toString(), author);
    EXPECT_EQ(first.value(QStringLiteral("content")).toString(), content);
}

// A search index damaged where only a search looks is made anew and filled before the answer.
TEST_F(CliFaultsTest, ADamagedSearchIndexIsRebuiltBeforeTheAnswer) {
    const CliRun first =
        RunCli(Home() + QStringList{QStringLiteral("search"), QStringLiteral("明月")});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    const qsizetype hits = first.out.count('\n');
    ASSERT_EQ(hits, 40);
    // Every page of the file after the first few overwritten: the schema and the state still
    // read, the posts' full text does not.
    QFile file(DatabasePath(kSearchIndexName));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    for (qsizetype at = 4 * 4096; at < bytes.size(); at += 4096)
        for (int j = 0; j < 64; ++j)
            bytes[at + j] = static_cast<char>(0xff - j);
    file.seek(0);
    file.write(bytes);
    file.close();
    const CliRun again =
        RunCli(Home() + QStringList{QStringLiteral("search"), QStringLiteral("明月")});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.count('\n'), hits) << again.err.toStdString();
}

// A home this user may only read: the reading commands answer as on any home and write
// nothing. Root ignores permission bits, so the tool runs as "nobody" on a copy that user owns
// with every write bit cleared.
TEST_F(CliFaultsTest, ReadingCommandsWorkOnAHomeThatCannotBeWritten) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || setpriv.isEmpty() || !nobody)
        GTEST_SKIP() << "needs root, setpriv and the user nobody to run the tool as another user";
    // The search index exists before, as a reader would have made it.
    ASSERT_EQ(RunCli(Home() + QStringList{QStringLiteral("search"), QStringLiteral("明月")}).code,
              0);
    QTemporaryDir parent;
    ASSERT_TRUE(QFile::setPermissions(parent.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
    const QString copy = parent.path() + QStringLiteral("/home");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), path, copy}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                {QStringLiteral("-R"), QStringLiteral("nobody:"), copy}),
              0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("chmod"),
                                {QStringLiteral("-R"), QStringLiteral("a-w"), copy}),
              0);
    const QStringList before =
        QDir(copy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const QStringList asNobody{
        QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
        QStringLiteral("--clear-groups"), BinaryPath(QStringLiteral("quillmere-cli")),
        QStringLiteral("--home"),         copy};
    const struct {
        QStringList command;
        const char* shows; // a part of the answer
    } commands[] = {
        {{QStringLiteral("list")}, "平常的帖子"},
        {{QStringLiteral("--json"), QStringLiteral("read"), Number(), QStringLiteral("--next"),
          QStringLiteral("5")},
         "天涯明月"},
        {{QStringLiteral("search"), QStringLiteral("明月")}, "【明月】"},
    };
    for (const auto& c : commands) {
        QProcess cli;
        cli.start(setpriv, asNobody + c.command);
        ASSERT_TRUE(cli.waitForFinished(60000));
        const QByteArray out = cli.readAllStandardOutput();
        const QByteArray err = cli.readAllStandardError();
        const std::string label = c.command.join(' ').toStdString();
        EXPECT_EQ(cli.exitCode(), 0) << label << ": " << err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(out).contains(QString::fromUtf8(c.shows))) << label;
    }
    EXPECT_EQ(QDir(copy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), copy});
}
