// The two programs as real processes: single instance, start and end together.
#include "common/ChannelSocketPath.h"
#include "common/CommandChannel.h"
#include "tests/support/ProgramProcesses.h"
#include "tests/support/ServerLog.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace {

// An X server of the test's own, on a free display, ended when the test says so.
class XServer {
public:
    XServer() {
        process_.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(10000))
            display_ = QStringLiteral(":") + QString::fromLatin1(process_.readLine().trimmed());
    }
    ~XServer() { End(); }
    bool Ready() const { return display_.size() > 1; }
    const QString& Display() const { return display_; }
    void End() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

private:
    QProcess process_;
    QString display_;
};

class ProgramsTest : public ::testing::Test {
protected:
    void TearDown() override {
        KillProgramProcesses({QStringLiteral("Quillmere"), QStringLiteral("QuillmereServer")},
                             homePath());
    }
    QString homePath() const {
        QString path = home.Path();
        path.chop(1);
        return path;
    }
    // Starts a program detached (as the user would) with this home.
    void startDetached(const QString& program) const {
        ASSERT_TRUE(
            QProcess::startDetached(BinaryPath(program), {QStringLiteral("--home"), homePath()}));
    }
    // Starts the reader on an X display, with the platform a desktop sets; the server it
    // starts inherits both.
    void startOnDisplay(const XServer& x) const {
        QProcess reader;
        reader.setProgram(BinaryPath(QStringLiteral("Quillmere")));
        reader.setArguments({QStringLiteral("--home"), homePath()});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x.Display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        reader.setProcessEnvironment(environment);
        ASSERT_TRUE(reader.startDetached());
    }
    bool bothRunning() const {
        return ProgramProcesses(QStringLiteral("Quillmere"), homePath()).size() == 1 &&
               ProgramProcesses(QStringLiteral("QuillmereServer"), homePath()).size() == 1 &&
               channelTo(QStringLiteral("Quillmere")) &&
               channelTo(QStringLiteral("QuillmereServerMainDlg"));
    }
    static bool channelTo(const QString& title) {
        CommandChannel probe;
        probe.StartChannel(title);
        return probe.FindPeer() == CommandChannel::PeerFound;
    }
    static ino_t inodeOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }
    // Runs a second copy in the foreground; it must end at once.
    void expectSecondCopyEndsAtOnce(const QString& program) const {
        QProcess second;
        // One that waited for the first would wait as long as the first runs: for ever here.
        second.start(BinaryPath(program), {QStringLiteral("--home"), homePath()});
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), 0);
    }

    TempHome home;
};

TEST_F(ProgramsTest, ReaderStartsTheServerAndClosingItEndsBoth) {
    startDetached(QStringLiteral("Quillmere"));
    ASSERT_TRUE(WaitUntil([&] { return bothRunning(); }, 15000));
    const ino_t readerSocket = inodeOf(ChannelSocketPath(QStringLiteral("Quillmere")));
    const ino_t serverSocket = inodeOf(ChannelSocketPath(QStringLiteral("QuillmereServerMainDlg")));

    expectSecondCopyEndsAtOnce(QStringLiteral("Quillmere"));
    expectSecondCopyEndsAtOnce(QStringLiteral("QuillmereServer"));
    EXPECT_TRUE(bothRunning());
    EXPECT_EQ(inodeOf(ChannelSocketPath(QStringLiteral("Quillmere"))), readerSocket);
    EXPECT_EQ(inodeOf(ChannelSocketPath(QStringLiteral("QuillmereServerMainDlg"))), serverSocket);

    // The server writes its log when asked. It announces itself while the reader may still be
    // building its window, so the announcement shows in a log asked for a moment later.
    CommandChannel channel;
    channel.StartChannel(QStringLiteral("QuillmereServerMainDlg"));
    ServerLog log;
    EXPECT_TRUE(WaitUntil(
        [&] {
            log =
                RequestServerLog(home.Path(), [&] { channel.QueueSmall(MakeSmall(CDTWriteLog)); });
            return log.complete && log.text.contains(QStringLiteral("SendData = CDTSvrRun"));
        },
        15000));
    EXPECT_TRUE(log.complete) << "no log, or not the one asked for";
    EXPECT_TRUE(log.text.contains(QStringLiteral("SendData = CDTSvrRun")));

    // Closing the reader (as the system asks it to) ends the server too.
    for (qint64 pid : ProgramProcesses(QStringLiteral("Quillmere"), homePath()))
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(WaitUntil(
        [&] { return ProgramProcesses(QStringLiteral("Quillmere"), homePath()).isEmpty(); },
        30000));
    EXPECT_TRUE(WaitUntil(
        [&] { return ProgramProcesses(QStringLiteral("QuillmereServer"), homePath()).isEmpty(); },
        30000));
}

TEST_F(ProgramsTest, KilledProgramsDoNotBlockTheNextStartAndAnOrphanedServerEnds) {
    startDetached(QStringLiteral("Quillmere"));
    ASSERT_TRUE(WaitUntil([&] { return bothRunning(); }, 15000));
    KillProgramProcesses({QStringLiteral("Quillmere"), QStringLiteral("QuillmereServer")},
                         homePath());
    ASSERT_TRUE(WaitUntil(
        [&] { return ProgramProcesses(QStringLiteral("QuillmereServer"), homePath()).isEmpty(); },
        30000));

    startDetached(QStringLiteral("Quillmere"));
    ASSERT_TRUE(WaitUntil([&] { return bothRunning(); }, 15000));

    // A reader that dies without a word leaves a server that notices and ends.
    for (qint64 pid : ProgramProcesses(QStringLiteral("Quillmere"), homePath()))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(WaitUntil(
        [&] { return ProgramProcesses(QStringLiteral("QuillmereServer"), homePath()).isEmpty(); },
        30000));
}

} // namespace

namespace {

// The desktop's display goes away under the running programs (the session ends, the X server
// dies): the reader dies with it, and the server, which shows nothing, must end by itself and
// free its lock, so that the next reader start gets a working server.
TEST_F(ProgramsTest, DisplayEndedUnderTheProgramsLeavesNoServerBehind) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    XServer first;
    ASSERT_TRUE(first.Ready());
    startOnDisplay(first);
    ASSERT_TRUE(WaitUntil([&] { return bothRunning(); }, 20000));
    const QList<qint64> firstServer =
        ProgramProcesses(QStringLiteral("QuillmereServer"), homePath());

    first.End();
    EXPECT_TRUE(WaitUntil(
        [&] { return ProgramProcesses(QStringLiteral("Quillmere"), homePath()).isEmpty(); },
        30000));
    EXPECT_TRUE(WaitUntil(
        [&] { return ProgramProcesses(QStringLiteral("QuillmereServer"), homePath()).isEmpty(); },
        30000))
        << "the server outlived the display";

    XServer second;
    ASSERT_TRUE(second.Ready());
    startOnDisplay(second);
    ASSERT_TRUE(WaitUntil([&] { return bothRunning(); }, 20000));
    EXPECT_NE(ProgramProcesses(QStringLiteral("QuillmereServer"), homePath()), firstServer);
}

} // namespace
