// The server's owner of its workers: an exit() while every worker waits, an orderly stop, and
// a runtime created and destroyed twice in one process.
#include "common/Log.h"
#include "common/Settings.h"
#include "common/ThreadRegistry.h"
#include "server/engine/ServerRuntime.h"
#include "server/fetch/FetchThreads.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Wait.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

class ServerLifetime : public ::testing::Test {
protected:
    void SetUp() override { ClearLog(); }

    // Runs the helper to its end; false when it had to be killed.
    bool runHelper(const QStringList& extra, QByteArray* output, int* exitCode) {
        QProcess helper;
        helper.setProcessChannelMode(QProcess::MergedChannels);
        if (extra.isEmpty() && qEnvironmentVariableIsSet("TSAN_OPTIONS")) {
            // An exit() that leaves the workers behind is what this case is about: the
            // start-up thread, done by then, is left unjoined on purpose.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TSAN_OPTIONS"),
                       env.value(QStringLiteral("TSAN_OPTIONS")) +
                           QStringLiteral(" report_thread_leaks=0"));
            helper.setProcessEnvironment(env);
        }
        helper.start(BinaryPath(QStringLiteral("server_exit_helper")),
                     QStringList{QStringLiteral("--home"), home.Path()} + extra);
        if (!helper.waitForStarted(5000))
            return false;
        // Starting takes a while (the web engine); ending must not.
        QElapsedTimer timer;
        timer.start();
        while (!helper.waitForFinished(100)) {
            output->append(helper.readAll());
            const bool announced = output->contains("waiting\n") || output->contains("stopped ");
            if (timer.elapsed() > 60000 ||
                (announced && endTimer_.isValid() && endTimer_.elapsed() > kEndLimitMs)) {
                helper.kill();
                helper.waitForFinished(5000);
                return false;
            }
            if (announced && !endTimer_.isValid())
                endTimer_.start();
        }
        output->append(helper.readAll());
        *exitCode = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
        return true;
    }

    // A hang never ends; a busy machine may take a while.
    static constexpr int kEndLimitMs = 30000;
    QElapsedTimer endTimer_;
    TempHome home;
};

// exit() runs the static destructors while the workers still wait: none of them may wait on
// anything those destructors take away, or the process never ends (and keeps its lock).
TEST_F(ServerLifetime, ExitWhileEveryWorkerWaitsEndsTheProcess) {
    QByteArray output;
    int exitCode = -2;
    ASSERT_TRUE(runHelper({}, &output, &exitCode))
        << "the process hung in exit(): " << output.toStdString();
    EXPECT_TRUE(output.contains("waiting\n")) << output.toStdString();
    EXPECT_EQ(exitCode, 0) << output.toStdString();
}

TEST_F(ServerLifetime, OrderlyStopJoinsEveryWorkerWithinTheBound) {
    QByteArray output;
    int exitCode = -2;
    ASSERT_TRUE(runHelper({QStringLiteral("--stop")}, &output, &exitCode)) << output.toStdString();
    EXPECT_TRUE(output.contains("stopped 1 in ")) << output.toStdString();
    EXPECT_EQ(exitCode, 0) << output.toStdString();
}

// A worker about to wait on a queue when the stop comes must not sleep out its wait.
TEST_F(ServerLifetime, StopEndsEveryQueueWaitAtOnce) {
    constexpr int kLongWaitMs = 600000;
    ServerRuntime runtime;
    FetchQueues& queues = runtime.Queues();
    auto direct =
        std::async(std::launch::async, [&queues] { return queues.WaitForDirectPage(kLongWaitMs); });
    auto loaded = std::async(std::launch::async,
                             [&queues] { return queues.loaded.WaitForWork(kLongWaitMs); });
    EXPECT_TRUE(runtime.Stop(5000));
    for (auto* wait : {&direct, &loaded}) {
        const bool ended = wait->wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(ended);
        if (!ended) { // released, so a failing test does not sit out the long wait
            queues.PushDirect(WebpageInfo(), false);
            queues.PushLoaded(WebpageInfo());
        }
        wait->get();
    }
    // And a wait that starts after the stop returns at once.
    auto late = std::async(std::launch::async,
                           [&queues] { return queues.navigation.WaitForWork(kLongWaitMs); });
    const bool ended = late.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(ended);
    if (!ended)
        queues.PushBrowser(WebpageInfo(), false);
    late.get();
}

// Without the web engine: what a test (or a second run in one process) sees of the owner.
TEST_F(ServerLifetime, RuntimeCreatedAndDestroyedTwiceStartsFresh) {
    // Every address fails at once: nothing leaves the machine.
    for (const char* key : {"ForumFocusHost", "MakerSiteHost", "DiscountSiteHost"})
        WriteSettingText(QStringLiteral("Hosts"), QString::fromLatin1(key),
                         QStringLiteral("127.0.0.1:9"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ClearLog();
        ServerRuntime runtime;
        EXPECT_FALSE(runtime.Threads().StopRequested());
        EXPECT_EQ(runtime.Engine().loginCancel.load(), 0);
        EXPECT_EQ(runtime.Engine().follows.Rows().size(), 0);
        runtime.Engine().loginCancel = 1;
        ServerRuntimeOptions options;
        options.navigatingLoader = false;
        options.fetchPauseMs = 0;
        options.versionTries = 1;
        runtime.Start(options);
        const int workers = kPageLoaderThreads + kDirectFetchThreads;
        ASSERT_TRUE(WaitUntil([&] { return runtime.Threads().Running() >= workers; }, 30000));
        EXPECT_TRUE(runtime.Stop(15000));
        EXPECT_EQ(runtime.Threads().Running(), 0);
        EXPECT_EQ(LogLinesContaining(QStringLiteral("All thread exit")).size(), 1);
        // A worker started after the stop is refused rather than left running.
        EXPECT_FALSE(runtime.Threads().Start([] {}));
    }
}

} // namespace
