// The reader's start-up steps and its single instance.
#include "common/ProgramDirectory.h"
#include "common/SingleInstance.h"
#include "common/Utilities.h"
#include "reader/CQuillmereApp.h"
#include "store/Catalogue.h"
#include "tests/reader/ReaderTestKit.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// Four follows: a temporary one, a permanent one, one later marked deleted, and a temporary one
// with no pages whose thread file is then removed. After the purge only the permanent follow may
// be left in the catalogue, with its file, so a missing file must not stop its record from being
// purged.
TEST(Startup, PurgeRemovesTemporaryAndDeletedFollowsWithTheirFiles) {
    TempHome home;
    const int temporary = AddFollow(QStringLiteral("临时"), {1}, 1);
    const int permanent = AddFollow(QStringLiteral("永久"), {1}, 0);
    const int deleted = AddFollow(QStringLiteral("删除"), {1}, 0);
    MarkFollowDeleted(deleted);
    const int missingFile = AddFollow(QStringLiteral("无文件"), {}, 1);
    FollowRecord t, p, d, m;
    ReadFollowedThread(temporary, t);
    ReadFollowedThread(permanent, p);
    ReadFollowedThread(deleted, d);
    ReadFollowedThread(missingFile, m);
    QFile::remove(home.File(m.dbFileName));

    CQuillmereApp::PurgeTemporaryFollows();
    QList<FollowRecord> left;
    ASSERT_TRUE(ListFollowedThreads(left));
    ASSERT_EQ(left.size(), 1);
    // The kept record's focusPageNo is compared with the number AddFollow returned for the
    // permanent follow.
    EXPECT_EQ(left[0].focusPageNo, permanent);
    EXPECT_FALSE(QFile::exists(home.File(t.dbFileName)));
    EXPECT_FALSE(QFile::exists(home.File(d.dbFileName)));
    EXPECT_TRUE(QFile::exists(home.File(p.dbFileName)));
    // No lock file outlives its thread file.
    for (const QString& name : QDir(LockDirectory()).entryList(QDir::Files))
        EXPECT_TRUE(QFile::exists(home.File(name))) << name.toStdString();
}

// A home the reader may only read: the user is told which folder and why, and the start fails.
// Root ignores permission bits, so the start runs as "nobody" on a copy that user owns.
TEST(Startup, AHomeThatCannotBeWrittenIsNamedInANoticeAndTheStartFails) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || setpriv.isEmpty() || !nobody)
        GTEST_SKIP() << "needs root, setpriv and the user nobody to start as another user";
    TempHome home;
    AddFollow(QStringLiteral("一个帖子"), {1}, 0);
    QTemporaryDir parent;
    // Others may read and enter the parent but not write it, so "nobody" reaches both copies, and
    // only each copy's own bits decide whether the start can write.
    ASSERT_TRUE(QFile::setPermissions(parent.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
    const QString writable = parent.path() + QStringLiteral("/writable");
    const QString readOnly = parent.path() + QStringLiteral("/read-only");
    QString source = home.Path();
    source.chop(1);
    for (const QString& copy : {writable, readOnly}) {
        // Each copy is an archive copy handed over recursively to "nobody"; the trailing colon in
        // "nobody:" gives it that user's login group too.
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, copy}), 0);
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                    {QStringLiteral("-R"), QStringLiteral("nobody:"), copy}),
                  0);
    }
    // a-w takes write permission from owner, group and others throughout the second copy; root
    // would ignore this, so the helper must run as "nobody".
    ASSERT_EQ(QProcess::execute(QStringLiteral("chmod"),
                                {QStringLiteral("-R"), QStringLiteral("a-w"), readOnly}),
              0);
    // The writable copy must start silently with exit code 0; the read-only copy must fail with 1
    // and print a notice.
    const struct {
        QString home;
        int code;
        bool told;
    } cases[] = {{writable, 0, false}, {readOnly, 1, true}};
    for (const auto& c : cases) {
        QProcess start;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the helper start without a display, and removing
        // QUILLMERE_HOME leaves --home as the only choice of home.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("QUILLMERE_HOME"));
        start.setProcessEnvironment(environment);
        // setpriv runs the helper with the real and effective user and group of "nobody" and no
        // supplementary groups, so no group the test's own user holds can grant write access.
        start.start(setpriv, {QStringLiteral("--reuid=nobody"),
                              QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                              QStringLiteral("--clear-groups"),
                              BinaryPath(QStringLiteral("home_check_helper")),
                              QStringLiteral("--home"), c.home});
        ASSERT_TRUE(start.waitForFinished(30000));
        const QString told = QString::fromUtf8(start.readAllStandardOutput());
        EXPECT_EQ(start.exitCode(), c.code) << c.home.toStdString() << ": " << told.toStdString()
                                            << start.readAllStandardError().toStdString();
        if (c.told) {
            // The notice comes as tab-separated fields: "0", the title, then the message naming
            // the home; exactly two tabs means one notice was printed.
            EXPECT_TRUE(told.startsWith(QStringLiteral("0\t无法启动\t无法写入数据目录 ") + c.home))
                << told.toStdString();
            EXPECT_EQ(told.count(QLatin1Char('\t')), 2) << "one notice";
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        }
    }
    // Owner write permission is given back to the read-only copy before the temporary directory is
    // removed.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("u+w"), readOnly});
}

// Both files directly in Img must go, including one left readable only by its owner, while the
// file in the subfolder stays, so only the top level is emptied.
TEST(Startup, PictureFolderIsEmptiedButItsFoldersStay) {
    TempHome home;
    home.WriteFile(QStringLiteral("Img/a.jpg"), "x");
    home.WriteFile(QStringLiteral("Img/b.png"), "y");
    home.WriteFile(QStringLiteral("Img/sub/c.png"), "z");
    QFile::setPermissions(home.File(QStringLiteral("Img/b.png")), QFile::ReadOwner);
    CQuillmereApp::ClearPictureDirectory();
    EXPECT_FALSE(QFile::exists(home.File(QStringLiteral("Img/a.jpg"))));
    EXPECT_FALSE(QFile::exists(home.File(QStringLiteral("Img/b.png"))));
    EXPECT_TRUE(QFile::exists(home.File(QStringLiteral("Img/sub/c.png"))));
}

// The test holds the single-instance name itself, so the reader started next is the second one; it
// must exit with 0 and leave the temporary follow, the picture and the run folder's
// QuillmereServerMainDlg entry as they were, so purging and clearing never ran.
TEST(Startup, ASecondReaderEndsAtOnceAndTouchesNothing) {
    TempHome home;
    const int temporary = AddFollow(QStringLiteral("临时"), {1}, 1);
    home.WriteFile(QStringLiteral("Img/a.jpg"), "x");
    // This relies on the reader claiming the same name, "QuillmereClientExe"; under any other name
    // the started reader would run as the first.
    SingleInstance first(QStringLiteral("QuillmereClientExe"));
    ASSERT_TRUE(first.IsFirst());
    QProcess second;
    second.start(BinaryPath(QStringLiteral("Quillmere")), {QStringLiteral("--home"), home.Path()});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    FollowRecord record;
    EXPECT_TRUE(ReadFollowedThread(temporary, record));
    EXPECT_TRUE(QFile::exists(home.File(QStringLiteral("Img/a.jpg"))));
    EXPECT_FALSE(QFile::exists(home.File(QStringLiteral("run/QuillmereServerMainDlg"))));
}

} // namespace
