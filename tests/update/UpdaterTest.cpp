/*
 * Runs one sample forum process for the whole suite and checks the updater against it: the
 * download from a single address, the job that tries addresses in turn, the dialog that reports
 * the result, the reading of the updater's ini file, and the updater program that the reader
 * prepares. SetUpTestSuite fetches the package with a plain HTTP client, so each test can compare
 * the bytes it saved with those. The forum and package pointers are shared by all fixture tests,
 * and each test gets a fresh temporary folder. main creates a QApplication first because the job
 * and dialog tests need an event loop and widgets.
 */
#include "common/ProgramDirectory.h"
#include "reader/SoftUpdate.h"
#include "tests/demo-forum/ForumHttp.h"
#include "tests/support/DemoForumProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestRun.h"
#include "tools/updater/CUpdateSoftDlg.h"
#include "tools/updater/SoftDownloader.h"
#include "tools/updater/UpdateDescription.h"
#include "tools/updater/UpdateJob.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file can't be opened, so a missing file compares as an empty
// body instead of failing the call.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are listed too, sorted by name, so a leftover partial or temporary
// file from a download shows up in the comparisons.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// One sample forum for every test here; the package's bytes as a plain client gets them.
class UpdaterTest : public ::testing::Test {
protected:
    // The forum starts once for all tests; the assertions stop the suite setup unless the forum is
    // ready and the package is exactly 3145728 bytes, which the 1 MiB bound case below relies on
    // exceeding.
    static void SetUpTestSuite() {
        forum = new DemoForumProcess;
        ASSERT_TRUE(forum->Ready());
        const HttpAnswer answer = HttpGet(
            forum->Port(), Maker(), QStringLiteral("/Quillmere/Update/Quillmere-0.95.tar.gz"));
        ASSERT_TRUE(answer.ok);
        ASSERT_EQ(answer.status, 200);
        package = new QByteArray(answer.body.data(), static_cast<qsizetype>(answer.body.size()));
        ASSERT_EQ(package->size(), 3 * 1024 * 1024);
    }
    static void TearDownTestSuite() {
        delete forum;
        delete package;
    }
    // Every address below is built on this host as served by the shared forum process.
    static QString Maker() { return forum->Host(QStringLiteral("www.quillmere")); }
    static QString Address(const char* path) {
        return QStringLiteral("http://") + Maker() + QString::fromLatin1(path);
    }
    // Going by the cases below, Cut drops the connection partway, Missing names an absent file and
    // HelpPage answers with a web page rather than a file.
    static QString Good() { return Address("/Quillmere/Update/Quillmere-0.95.tar.gz"); }
    static QString Mirror() { return Address("/Quillmere/Update/mirror/Quillmere-0.95.tar.gz"); }
    static QString Cut() { return Address("/Quillmere/Update/cut/Quillmere-0.95.tar.gz"); }
    static QString Missing() { return Address("/Quillmere/Update/Quillmere-9.99.zip"); }
    static QString HelpPage() { return Address("/Quillmere/SoftHelp.html"); }

    static DemoForumProcess* forum;
    static QByteArray* package;
    // A new instance per test, so each test starts with an empty folder of its own.
    QTemporaryDir folder;
    // Passed as the cancel flag and left false, so no download here is cancelled.
    std::atomic<bool> noCancel{false};
};

DemoForumProcess* UpdaterTest::forum = nullptr;
QByteArray* UpdaterTest::package = nullptr;

TEST_F(UpdaterTest, OneDownloadSavesTheWholeFileOrLeavesTheEarlierOneAlone) {
    struct Case {
        const char* name;
        QString address;
        int64_t maxBytes;
        DownloadOutcome outcome;
    };
    const Case cases[] = {
        {"complete", Good(), 256 << 20, DownloadOutcome::Saved},
        {"connection dropped halfway", Cut(), 256 << 20, DownloadOutcome::Failed},
        {"not found", Missing(), 256 << 20, DownloadOutcome::Failed},
        {"a web page is not the program", HelpPage(), 256 << 20, DownloadOutcome::NotAFile},
        {"larger than the bound", Good(), 1 << 20, DownloadOutcome::TooLarge},
        {"no server", QStringLiteral("http://127.0.0.1:1/x.tar.gz"), 256 << 20,
         DownloadOutcome::Failed},
        {"not HTTP", QStringLiteral("file:///etc/passwd"), 256 << 20, DownloadOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder.filePath(QStringLiteral("Quillmere"));
        // Removing and rewriting "earlier" gives every case the same prior file, whatever the
        // previous case left behind.
        QFile::remove(target);
        {
            QFile earlier(target);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        int64_t lastProgress = 0;
        // The progress callback keeps only the latest received count, so after a save it must
        // equal the whole package size.
        const DownloadResult result = DownloadToFile(
            c.address, target, DownloadLimits{10000, 10000, c.maxBytes},
            [&lastProgress](int64_t received, int64_t) { lastProgress = received; }, noCancel);
        EXPECT_EQ(result.outcome, c.outcome) << result.detail.toStdString();
        // Only Saved may replace the target; every other outcome must leave the seven bytes
        // "earlier" untouched.
        EXPECT_EQ(ReadAll(target),
                  c.outcome == DownloadOutcome::Saved ? *package : QByteArray("earlier"));
        // The folder must hold only the target, so a failed or rejected download may not leave a
        // partial file beside it.
        EXPECT_EQ(FilesIn(folder.path()), QStringList{QStringLiteral("Quillmere")});
        if (c.outcome == DownloadOutcome::Saved) {
            EXPECT_EQ(lastProgress, package->size());
            // The saved package must not be marked executable.
            EXPECT_FALSE(QFileInfo(target).isExecutable());
        }
    }
}

TEST_F(UpdaterTest, EveryReceiverOfTheJobRunsOnTheThreadThatCreatedIt) {
    UpdateDescription description;
    description.addresses = {Missing(), Good()};
    description.savePath = folder.filePath(QStringLiteral("Quillmere"));
    description.maxBytes = kDefaultMaxUpdateBytes;
    UpdateJob job(description, DownloadLimits{});
    // Directly connected receivers run where the signal is emitted.
    QList<QThread*> threads;
    const auto record = [&threads] { threads.append(QThread::currentThread()); };
    QObject::connect(&job, &UpdateJob::Attempt, record);
    QObject::connect(&job, &UpdateJob::Progress, record);
    bool finished = false;
    QObject::connect(&job, &UpdateJob::Finished, [&] {
        record();
        finished = true;
    });
    job.Start();
    // Spins the event loop in 50 ms slices for up to 60 s so that signals the job delivers to this
    // thread are processed.
    const QDeadlineTimer deadline(60000);
    while (!finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(finished);
    ASSERT_GE(threads.size(), 4); // two attempts, some progress, the end
    // Every receiver, including the one for Finished, must have run on the test's own thread, the
    // one that created the job.
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST_F(UpdaterTest, TheJobFallsBackToTheNextAddressAndStopsAtTheFirstWholeFile) {
    UpdateDescription description;
    // Cut and Missing fail and Mirror is expected to be whole, so the job must stop at Mirror; the
    // attempts list proves Good() was never tried.
    description.addresses = {Cut(), Missing(), Mirror(), Good()};
    description.savePath = folder.filePath(QStringLiteral("Quillmere"));
    description.maxBytes = kDefaultMaxUpdateBytes;
    UpdateJob job(description, DownloadLimits{});
    QStringList attempts;
    QObject::connect(&job, &UpdateJob::Attempt, &job,
                     [&attempts](int, const QString& a) { attempts.append(a); });
    QSignalSpy finished(&job, &UpdateJob::Finished);
    job.Start();
    ASSERT_TRUE(finished.wait(60000));
    // Finished carries the saved path as its first argument.
    EXPECT_EQ(finished.first().at(0).toString(), description.savePath);
    EXPECT_EQ(attempts, (QStringList{Cut(), Missing(), Mirror()}));
    EXPECT_EQ(ReadAll(description.savePath), *package);
    EXPECT_EQ(FilesIn(folder.path()), QStringList{QStringLiteral("Quillmere")});
}

TEST_F(UpdaterTest, AStalledAnswerEndsWithinTheReceiveLimit) {
    // A second forum that delays every answer (share 100) by 20000 ms; with 1000 as the receive
    // limit the download must end as Failed long before that.
    DemoForumProcess slow({QStringLiteral("--faults"), QStringLiteral("slow"),
                           QStringLiteral("--fault-share"), QStringLiteral("100"),
                           QStringLiteral("--fault-delay-ms"), QStringLiteral("20000")});
    ASSERT_TRUE(slow.Ready());
    const QString target = folder.filePath(QStringLiteral("Quillmere"));
    const DownloadResult result =
        DownloadToFile(QStringLiteral("http://") + slow.Host(QStringLiteral("www.quillmere")) +
                           QStringLiteral("/Quillmere/Update/Quillmere-0.95.tar.gz"),
                       target, DownloadLimits{10000, 1000, 1 << 30}, {}, noCancel);
    EXPECT_EQ(result.outcome, DownloadOutcome::Failed);
    // Not even a partial file may remain in the folder.
    EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
}

TEST_F(UpdaterTest, TheWindowTellsWhereTheFileIsOrThatNothingCame) {
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works ? "saved" : "failed");
        UpdateDescription description;
        description.softName = QStringLiteral("Quillmere");
        // In the failing pass both addresses fail: Cut drops and HelpPage is a page, not a file.
        description.addresses = {Cut(), works ? Mirror() : HelpPage()};
        description.savePath = folder.filePath(QStringLiteral("Quillmere"));
        description.maxBytes = kDefaultMaxUpdateBytes;
        QStringList told;
        // The callback stands in for the message box and records title and text, so the test can
        // require exactly one message.
        CUpdateSoftDlg window(description, DownloadLimits{},
                              [&told](QWidget*, const QString& title, const QString& text) {
                                  told.append(title + QLatin1Char('|') + text);
                              });
        window.show();
        window.Start();
        // exec runs until the dialog closes: Accepted after a save, Rejected when nothing came.
        const int result = window.exec();
        EXPECT_EQ(result, works ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.first(),
                  QStringLiteral("Quillmere 升级|") +
                      (works ? UpdateSavedText(description.savePath) : UpdateFailedText()));
        EXPECT_EQ(QFile::exists(description.savePath), works);
        // Removed so the next pass starts without a saved file.
        QFile::remove(description.savePath);
    }
}

TEST(UpdateDescriptionTest, TheDownloadNeverLandsOutsideTheUpdaterFolder) {
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("my Update"));
    ASSERT_TRUE(QDir().mkpath(own));
    struct Case {
        const char* savePath; // "@" stands for the updater's folder
        const char* fileName;
        const char* expected;
    } cases[] = {
        {"@/Quillmere", "Quillmere", "Quillmere"},
        {"@/Other", "Quillmere", "Other"},
        {"/tmp/elsewhere/Quillmere", "Quillmere", "Quillmere"},
        {"@/../Quillmere", "Quillmere", "Quillmere"},
        {"@/UpdateSoft", "Quillmere", "Quillmere"},
        {"@/UpdateSoft.ini", "../../x", "x"},
        {"", "", "Quillmere"},
        {"", "UpdateSoft", "Quillmere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savePath);
        // The blank in the folder name is written as '*' in the ini value, while the expected
        // result still uses the real folder.
        QString savePath = QString::fromUtf8(c.savePath).replace(QLatin1Char('@'), own);
        savePath.replace(QLatin1Char(' '), QLatin1Char('*'));
        QFile ini(own + QStringLiteral("/UpdateSoft.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // SoftUrl2 is empty and MaxBytes is far beyond any bound, so the reader must skip the
        // empty address and cap maxBytes at kHardMaxUpdateBytes.
        ini.write("[Base]\nSoftUrl1=http://a/1\nSoftUrl2=\nSoftUrl3=http://a/3\nSavePath=" +
                  savePath.toUtf8() + "\nFileName=" + c.fileName + "\nMaxBytes=99999999999\n");
        ini.close();
        const UpdateDescription d = ReadUpdateDescription(ini.fileName(), own);
        // Whatever SavePath and FileName say (another folder, "..", the updater's own files, empty
        // values), the result is a file directly inside the canonical updater folder.
        EXPECT_EQ(d.savePath, QFileInfo(own).canonicalFilePath() + QLatin1Char('/') +
                                  QString::fromUtf8(c.expected));
        EXPECT_EQ(d.addresses,
                  (QStringList{QStringLiteral("http://a/1"), QStringLiteral("http://a/3")}));
        EXPECT_EQ(d.maxBytes, kHardMaxUpdateBytes);
    }
}

// The whole chain: the reader prepares a home whose path has blanks, the updater program runs
// from its copy and saves the mirror's file after the dropped first address.
TEST_F(UpdaterTest, TheProgramPreparedByTheReaderDownloadsIntoUpdateOnly) {
    TempHome temp;
    const QString home = temp.File(QStringLiteral("a home with blanks"));
    // The home's path has blanks, so the prepared updater must cope with spaces; the last line
    // points the program directory at the TempHome root.
    ASSERT_TRUE(SetProgramDirectory(home));
    EnsureUpdaterFiles();
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works ? "saved" : "failed");
        // The first address is Cut and the second is Mirror or Missing, so only the working pass
        // can save.
        const QString updater = PrepareUpdate(SoftVersionInfo{QStringLiteral("必须"),
                                                              {},
                                                              QStringLiteral("m"),
                                                              Cut(),
                                                              works ? Mirror() : Missing(),
                                                              HelpPage()});
        ASSERT_FALSE(updater.isEmpty());
        QProcess process;
        // Run without a window; the test expects exit code 0 with "saved PATH" on standard output,
        // or exit code 1 with "failed".
        process.start(updater, {QStringLiteral("/auto"), QStringLiteral("--unattended")});
        ASSERT_TRUE(process.waitForFinished(90000));
        const QString saved = home + QStringLiteral("/Update/Quillmere");
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        if (works) {
            EXPECT_EQ(process.exitCode(), 0);
            EXPECT_EQ(out, QStringLiteral("saved ") + saved);
            EXPECT_EQ(ReadAll(saved), *package);
            EXPECT_FALSE(QFileInfo(saved).isExecutable());
            ASSERT_TRUE(QFile::remove(saved));
        } else {
            EXPECT_EQ(process.exitCode(), 1);
            EXPECT_EQ(out, QStringLiteral("failed"));
        }
        // After either pass the Update folder holds only the updater and its ini, since the saved
        // file was removed above.
        EXPECT_EQ(FilesIn(home + QStringLiteral("/Update")),
                  (QStringList{QStringLiteral("UpdateSoft"), QStringLiteral("UpdateSoft.ini")}));
    }
    SetProgramDirectory(temp.Path());
}

} // namespace

// The QApplication must exist before any test builds the dialog or runs the job's event loop.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RunTests();
}
