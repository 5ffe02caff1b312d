// The fetch server's start and idle cost with many follows, against the sample forum on
// loopback, driven by the stand-in reader in a temporary home. Prints its figures (each run,
// then the median); asserts nothing.
//   build/bin/bench_server_start [runs] [follows] [--no-idle-wait]
// The programs measured are those of $QUILLMERE_BIN_DIR (default: beside this one), so one
// build's benchmark measures another build's server (bench/server-start.sh compares two).
#include "common/ProcessTree.h"
#include "common/Records.h"
#include "store/Catalogue.h"
#include "tests/e2e/StandInReader.h"
#include "tests/e2e/TestProcesses.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Resident memory of a process in kB (VmRSS); 0 when it is gone.
long RssKb(qint64 pid) {
    // Reads the kernel's status file for the pid. Once the process has exited there is no such
    // file, so the open fails and 0 is returned.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line reads like "VmRSS:\t   2048 kB". mid(6) drops the label, trimmed drops the tab and
    // spaces, and the first part before a space is "2048". A status with no VmRSS line gives 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The server's resident memory and what runs under it.
struct Footprint {
    long serverKb = 0;
    int helpers = 0;    // processes under the server (the browser and its engine's)
    long helpersKb = 0; // their resident memory added up (shared pages counted in each)
};

// A helper that exits between the listing and its read still counts in `helpers`, but adds 0 kB.
Footprint FootprintOf(qint64 server) {
    Footprint f;
    f.serverKb = RssKb(server);
    for (qint64 pid : DescendantProcesses(server)) {
        ++f.helpers;
        f.helpersKb += RssKb(pid);
    }
    return f;
}

struct RunFigures {
    qint64 launchMs = -1;     // process start to the "running" record
    Footprint idle;           // after the start-up refresh of every follow, quiet
    Footprint loggedIn;       // just after a login was answered
    Footprint afterIdle;      // once nothing runs under the server again
    qint64 helperGoneMs = -1; // login answer to no process under the server
};

// Takes the list by value, so sorting leaves the caller's list in run order. With an even count
// the upper middle is picked: [10, 20, 30, 40] gives index 2, so 30. An empty list gives -1.
qint64 Median(QList<qint64> values) {
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The values are printed in run order; only the median comes from a sorted copy.
void PrintLine(const char* what, const QList<qint64>& values, const char* unit) {
    std::printf("%-52s", what);
    for (qint64 v : values)
        std::printf(" %7lld", static_cast<long long>(v));
    std::printf("   median %lld %s\n", static_cast<long long>(Median(values)), unit);
}

class Bench {
public:
    // home_ is declared before forum_, so it is built first; that order matters because forum_'s
    // settings path comes from home_. The one forum process lives as long as the Bench, across
    // Seed and every Measure.
    Bench()
        : forum_(home_.File(QStringLiteral("Quillmere.ini")),
                 {QStringLiteral("--exit-on-stdin-eof")}) {}

    QByteArray Control(const QString& path) const { return forum_.Control(path); }

    // Asks the forum's control endpoint for its thread list and returns the first page address of
    // the thread with that number. A failed request parses as an empty array, so it returns an
    // empty string, as it does when the number is absent.
    QString FirstPage(int thread) const {
        const QJsonArray threads =
            QJsonDocument::fromJson(Control(QStringLiteral("/__control/threads"))).array();
        for (const auto& value : threads)
            if (value.toObject().value(QStringLiteral("thread")).toInt() == thread)
                return value.toObject().value(QStringLiteral("firstPage")).toString();
        return {};
    }

    // The reader is made and listening before the server starts, so the server's first records are
    // not missed. On failure reader_ and server_ stay set.
    bool StartServer(qint64* launchMs) {
        reader_ = std::make_unique<StandInReader>();
        server_ = std::make_unique<ServerProcess>(home_.Path());
        if (!reader_->Listening())
            return false;
        // Taken before Start, so the launch time includes spawning the process; both ends are read
        // on the reader's clock.
        const qint64 from = reader_->ElapsedMs();
        if (!server_->Start())
            return false;
        const auto* running = reader_->WaitFor(CDTSvrRun, 20000);
        if (!running)
            return false;
        *launchMs = running->atMs - from;
        return true;
    }

    // Asks the server to exit through the reader and allows it 20 s. The server is released before
    // the reader it talks to.
    void StopServer() {
        if (!server_)
            return;
        reader_->Send(MakeSmall(CDTAppExit));
        server_->WaitForEnd(20000);
        server_.reset();
        reader_.reset();
    }

    // One real follow makes the thread file the other follows copy; they are in the catalogue
    // before the next start reads it.
    bool Seed(int follows) {
        qint64 launch = 0;
        if (!forum_.Ready() || !StartServer(&launch))
            return false;
        // Thread 1001 of the sample forum. The 12 pages waited for below match the page count
        // given to each copied follow.
        const QString address = FirstPage(1001);
        const qsizetype from = reader_->All().size();
        reader_->Follow(address);
        // The record count taken just before the request is passed to the wait.
        const auto* answer = reader_->WaitFor(CDTAddFocusWebpage, 30000, {}, from);
        // Any result other than 1 ends the seed with false.
        if (!answer || FromLarge<AddFocusAnswer>(answer->record).result.Get() != 1)
            return false;
        const int focus = FromLarge<AddFocusAnswer>(answer->record).focusPageNo.Get();
        QSet<int> missing;
        for (int p = 1; p <= 12; ++p)
            missing.insert(p);
        // Each poll rescans every page report and removes the pages reported for this follow (a is
        // the follow number, b the page). Removing a page twice is harmless, so rescans do no
        // damage. The seed fails if the 12 pages are not all reported within 120 s.
        if (!PumpUntil(
                [&] {
                    for (const auto* r : reader_->OfCode(CDTNewGetWebpage))
                        if (r->Small().a == focus)
                            missing.remove(r->Small().b);
                    return missing.isEmpty();
                },
                120000))
            return false;
        // The server is stopped before the catalogue gets the copies, so the next start reads
        // every follow.
        StopServer();
        FollowRecord seed;
        if (!ReadFollowedThread(focus, seed))
            return false;
        // Counting from 1 makes the seed one of the follows: 200 follows means the seed plus 199
        // copies named start_1.db to start_199.db, all with the same address.
        for (int i = 1; i < follows; ++i) {
            const QString name = QStringLiteral("start_%1.db").arg(i);
            QFile::copy(home_.File(seed.dbFileName), home_.File(name));
            AddFollowedThread(address, QStringLiteral("start %1").arg(i), QStringLiteral("bench"),
                              name, 12);
        }
        return true;
    }

    // Each run starts a fresh server and reader over the same home, forum and catalogue that Seed
    // prepared.
    bool Measure(int follows, bool idleWait, RunFigures* figures) {
        if (!StartServer(&figures->launchMs))
            return false;
        // Page reports timestamped before the running record are not counted toward the start-up
        // refresh.
        const qint64 started = reader_->ElapsedMs();
        // The start-up refresh reports every follow once; then the server is idle.
        PumpUntil(
            [&] {
                int n = 0;
                for (const auto* r : reader_->OfCode(CDTNewGetWebpage))
                    n += r->atMs >= started;
                return n >= follows;
            },
            120000);
        // A 3 s quiet spell before the idle sample.
        PumpFor(3000);
        figures->idle = FootprintOf(server_->Pid());

        const qsizetype from = reader_->All().size();
        // Logs in as the sample forum's demo user. The footprint taken right after the answer
        // shows what the login left running under the server.
        auto login = MakeRecord<LoginRequest>(CDTLogin);
        login.userName.Set(QStringLiteral("demo"));
        login.password.Set(QStringLiteral("demo123"));
        reader_->Send(ToLarge(login));
        const auto* answer = reader_->WaitFor(CDTLogin, 60000, {}, from);
        if (!answer)
            return false;
        figures->loggedIn = FootprintOf(server_->Pid());
        if (idleWait) {
            const qint64 answeredAt = answer->atMs;
            // Polls for up to 90 s until nothing runs under the server. If helpers remain,
            // helperGoneMs stays -1, which the printed line labels.
            if (PumpUntil([&] { return DescendantProcesses(server_->Pid()).isEmpty(); }, 90000))
                figures->helperGoneMs = reader_->ElapsedMs() - answeredAt;
            // One more second before the last sample.
            PumpFor(1000);
            figures->afterIdle = FootprintOf(server_->Pid());
        }
        StopServer();
        return true;
    }

private:
    TempHome home_;
    DemoForumProcess forum_;
    std::unique_ptr<StandInReader> reader_;
    std::unique_ptr<ServerProcess> server_;
};

} // namespace

int main(int argc, char** argv) {
    // Set before QCoreApplication and any child process, so the server and helpers started later
    // inherit them. The web engine's sandbox is disabled only when running as root.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication app(argc, argv);
    // When unset, the server measured is the one in this program's own folder.
    if (qEnvironmentVariableIsEmpty("QUILLMERE_BIN_DIR"))
        qputenv("QUILLMERE_BIN_DIR", QCoreApplication::applicationDirPath().toUtf8());
    int runs = 3;
    int follows = 200;
    bool idleWait = true;
    int positional = 0;
    // --no-idle-wait may stand anywhere. The first other argument sets runs; every later one sets
    // follows, the last winning. For example, "5 50 --no-idle-wait" gives 5 runs, 50 follows and
    // no idle wait. Text that atoi reads as 0 becomes 1.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-idle-wait") == 0)
            idleWait = false;
        else if (positional++ == 0)
            runs = std::max(1, atoi(argv[i]));
        else
            follows = std::max(1, atoi(argv[i]));
    }
    std::printf("server: %s/QuillmereServer, %d follows, %d runs\n",
                qEnvironmentVariable("QUILLMERE_BIN_DIR").toUtf8().constData(), follows, runs);

    Bench bench;
    if (!bench.Seed(follows)) {
        std::printf("the seed follow did not complete\n");
        return 1;
    }
    // The MB lists are integer kB divided by 1024, so 2047 kB prints as 1.
    QList<qint64> launch, idleMb, idleHelpers, idleHelpersMb, loginMb, loginHelpers, loginHelpersMb,
        goneMs, afterMb, afterHelpers;
    for (int i = 0; i < runs; ++i) {
        RunFigures f;
        // A failed run ends the program with 1, and nothing is printed for the runs before it.
        if (!bench.Measure(follows, idleWait, &f)) {
            std::printf("run %d did not complete\n", i + 1);
            return 1;
        }
        launch.append(f.launchMs);
        idleMb.append(f.idle.serverKb / 1024);
        idleHelpers.append(f.idle.helpers);
        idleHelpersMb.append(f.idle.helpersKb / 1024);
        loginMb.append(f.loggedIn.serverKb / 1024);
        loginHelpers.append(f.loggedIn.helpers);
        loginHelpersMb.append(f.loggedIn.helpersKb / 1024);
        // Without the idle wait these three lists stay empty and their lines are not printed.
        if (idleWait) {
            goneMs.append(f.helperGoneMs);
            afterMb.append(f.afterIdle.serverKb / 1024);
            afterHelpers.append(f.afterIdle.helpers);
        }
    }
    PrintLine("launch to the \"running\" record", launch, "ms");
    PrintLine("idle server RSS", idleMb, "MB");
    PrintLine("idle: processes under the server", idleHelpers, "");
    PrintLine("idle: their RSS added up", idleHelpersMb, "MB");
    PrintLine("after a login: server RSS", loginMb, "MB");
    PrintLine("after a login: processes under the server", loginHelpers, "");
    PrintLine("after a login: their RSS added up", loginHelpersMb, "MB");
    if (idleWait) {
        PrintLine("login answer to no process under the server", goneMs, "ms (-1: not in 90 s)");
        PrintLine("then: server RSS", afterMb, "MB");
        PrintLine("then: processes under the server", afterHelpers, "");
    }
    return 0;
}
