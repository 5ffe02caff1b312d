// Timed end-to-end runs of the fetch server against the sample forum on loopback, driven by
// the stand-in reader, each in a temporary home. Prints its figures; asserts nothing.
//   build/bin/bench_server_e2e [runs] [follows]
#include "store/Catalogue.h"
#include "store/ThreadDatabase.h"
#include "tests/e2e/StandInReader.h"
#include "tests/e2e/TestProcesses.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

struct ProcessUse {
    // Clock ticks of user and system time converted to seconds.
    double cpuSeconds = 0; // user + system
    // The resident high-water mark from /proc status. It stays 0 when the file cannot be read or
    // has no such line.
    long peakKb = 0;       // VmHWM
};

// Fields 11 and 12 of what ProcessStatFields returns are summed and divided by the ticks per
// second: 250 ticks at 100 per second gives 2.5 s. With 12 or fewer fields, as when the process is
// gone, CPU stays 0.
ProcessUse UseOf(qint64 pid) {
    ProcessUse use;
    const QList<QByteArray> fields = ProcessStatFields(pid);
    if (fields.size() > 12)
        use.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) /
                         double(sysconf(_SC_CLK_TCK));
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                use.peakKb = line.mid(6).trimmed().split(' ').first().toLong();
    }
    return use;
}

// One server with its forum, home and stand-in reader.
class Run {
public:
    // Each "NAME=value" entry is put into this process's environment only around the server's
    // start, so the server inherits it and later runs do not. section('=', 1) keeps everything
    // after the first '=', so "A=b=c" sets A to "b=c".
    explicit Run(const QStringList& serverEnv = {}) {
        for (const QString& setting : serverEnv)
            qputenv(setting.section('=', 0, 0).toUtf8(), setting.section('=', 1).toUtf8());
        reader = std::make_unique<StandInReader>();
        server = std::make_unique<ServerProcess>(home.Path());
        // The checks stop at the first failure, so a forum that is not ready means no server is
        // started.
        ok = forum.Ready() && reader->Listening() && server->Start() &&
             reader->WaitFor(CDTSvrRun, 20000);
        for (const QString& setting : serverEnv)
            qunsetenv(setting.section('=', 0, 0).toUtf8());
        // Let the start-up work (version, front page, discounts) pass before anything is timed.
        if (ok)
            reader->WaitFor(CDTTianyaFocus, 40000);
    }

    // Uses a new client for each call on the forum's port. It returns empty bytes on a failed
    // request or any status other than 200.
    QByteArray Control(const QString& path) {
        httplib::Client client("127.0.0.1", forum.Port());
        auto result = client.Get(path.toStdString());
        return result && result->status == 200 ? QByteArray::fromStdString(result->body)
                                               : QByteArray();
    }

    QString FirstPage(int thread) {
        const QJsonArray threads =
            QJsonDocument::fromJson(Control(QStringLiteral("/__control/threads"))).array();
        for (const auto& value : threads)
            if (value.toObject().value(QStringLiteral("thread")).toInt() == thread)
                return value.toObject().value(QStringLiteral("firstPage")).toString();
        return {};
    }

    // Follows a thread; milliseconds until every wanted page has been reported, or -1.
    qint64 TimeFollow(const QString& address, const QList<int>& wanted, int* focus) {
        // The record count and the reader clock are both taken before the follow request. The time
        // returned runs from here to the arrival of the last wanted page, not to the poll that
        // noticed it.
        const qsizetype from = reader->All().size();
        const qint64 start = reader->ElapsedMs();
        reader->Follow(address);
        const auto* answer = reader->WaitFor(CDTAddFocusWebpage, 30000, {}, from);
        if (!answer || FromLarge<AddFocusAnswer>(answer->record).result.Get() != 1)
            return -1;
        *focus = FromLarge<AddFocusAnswer>(answer->record).focusPageNo.Get();
        // Repeated wanted pages collapse into one entry.
        QSet<int> missing(wanted.begin(), wanted.end());
        qint64 lastAt = -1;
        const bool done = PumpUntil(
            [&] {
                for (const auto* r : reader->OfCode(CDTNewGetWebpage)) {
                    // remove is true only the first time a page is found, so lastAt moves only
                    // when a newly seen page arrives, and a page reported again later does not
                    // stretch the time.
                    if (r->Small().a == *focus && missing.remove(r->Small().b))
                        lastAt = r->atMs;
                }
                return missing.isEmpty();
            },
            120000);
        // The result is -1 when the follow is refused or not every wanted page arrives within 120
        // s.
        return done ? lastAt - start : -1;
    }

    TempHome home;
    DemoForumProcess forum{home.File(QStringLiteral("Quillmere.ini")),
                           {QStringLiteral("--exit-on-stdin-eof")}};
    std::unique_ptr<StandInReader> reader;
    std::unique_ptr<ServerProcess> server;
    bool ok = false;
};

// Both ends are included: Range(140, 160) has 21 pages, and when from is greater than to the list
// is empty.
QList<int> Range(int from, int to) {
    QList<int> pages;
    for (int p = from; p <= to; ++p)
        pages.append(p);
    return pages;
}

// Sorts its own copy, so the values print in ascending order rather than run order. The median is
// the upper middle value.
void PrintSeries(const char* what, QList<qint64> values) {
    std::sort(values.begin(), values.end());
    std::printf("%-58s", what);
    for (qint64 v : values)
        std::printf(" %6lld", static_cast<long long>(v));
    if (!values.isEmpty())
        std::printf("   median %lld ms\n", static_cast<long long>(values[values.size() / 2]));
    else
        std::printf("   (no run)\n");
}

// Each helper contributes its own high-water mark, summed. Helpers that have already exited are
// not counted.
long PeakOfServerAndHelpers(const ServerProcess& server, long* helpersKb) {
    *helpersKb = 0;
    for (qint64 helper : DescendantProcesses(server.Pid()))
        *helpersKb += UseOf(helper).peakKb;
    return UseOf(server.Pid()).peakKb;
}

// Each run has its own home, forum and server. The peaks kept are the largest seen over all runs.
void FollowTimes(int runs) {
    QList<qint64> twenty, long150;
    long peakServer = 0, peakHelpers = 0;
    for (int i = 0; i < runs; ++i) {
        Run run;
        if (!run.ok) {
            std::printf("the server or the forum did not start\n");
            return;
        }
        // The growing thread, grown from 3 to 20 pages.
        for (int g = 0; g < 17; ++g)
            run.Control(QStringLiteral("/__control/grow?thread=1004"));
        int focus = 0;
        const qint64 ms20 = run.TimeFollow(run.FirstPage(1004), Range(1, 20), &focus);
        if (ms20 >= 0)
            twenty.append(ms20);
        // The long thread of 160 pages: its newest 21 and its first 10 pages.
        const qint64 ms150 =
            run.TimeFollow(run.FirstPage(1002), Range(140, 160) + Range(1, 10), &focus);
        if (ms150 >= 0)
            long150.append(ms150);
        long helpers = 0;
        peakServer = std::max(peakServer, PeakOfServerAndHelpers(*run.server, &helpers));
        peakHelpers = std::max(peakHelpers, helpers);
    }
    PrintSeries("follow of a 20-page thread, ms to the last page stored:", twenty);
    PrintSeries("follow of a 160-page thread (31 pages taken), ms:", long150);
    // Integer division of kB by 1024, so anything under 1024 kB prints as 0 MB.
    std::printf("peak memory: server %ld MB, web engine helpers together %ld MB\n",
                peakServer / 1024, peakHelpers / 1024);
}

void QuietGuardPass(int follows) {
    // Passed to the restarted server through the environment. It also bounds the wait for the
    // guard's pass below.
    constexpr int kGuardIntervalMs = 15000;
    Run run;
    if (!run.ok)
        return;
    // One real follow makes the thread file that the other follows copy.
    const QString address = run.FirstPage(1001);
    int focus = 0;
    if (run.TimeFollow(address, Range(1, 12), &focus) < 0) {
        std::printf("the seed follow did not complete\n");
        return;
    }
    FollowRecord seed;
    // Only dbFileName is used from the seed, for the copies.
    ReadFollowedThread(focus, seed);
    // The follows are in the catalogue before the server reads it, so the server is restarted.
    run.reader.reset();
    run.server->WaitForEnd(15000);
    // Counting from 1 keeps the seed among the follows: 200 follows means the seed plus 199 guard
    // files.
    for (int i = 1; i < follows; ++i) {
        const QString name = QStringLiteral("guard_%1.db").arg(i);
        QFile::copy(run.home.File(seed.dbFileName), run.home.File(name));
        AddFollowedThread(address, QStringLiteral("guard %1").arg(i), QStringLiteral("bench"), name,
                          12);
    }
    // Set just before the new server starts and removed once its running record has come, so only
    // this server inherits the interval.
    qputenv("QUILLMERE_GUARD_INTERVAL_MS", QByteArray::number(kGuardIntervalMs));
    run.reader = std::make_unique<StandInReader>();
    run.server = std::make_unique<ServerProcess>(run.home.Path());
    const qint64 started = run.reader->ElapsedMs();
    if (!run.server->Start() || !run.reader->WaitFor(CDTSvrRun, 20000)) {
        std::printf("the server did not start again\n");
        return;
    }
    qunsetenv("QUILLMERE_GUARD_INTERVAL_MS");
    // The start-up refresh reports every follow once; the guard's first pass does it again.
    auto reportsAfter = [&](qint64 fromMs) {
        int n = 0;
        for (const auto* r : run.reader->OfCode(CDTNewGetWebpage))
            n += r->atMs >= fromMs;
        return n;
    };
    // Not checked: after 60 s the quiet window starts regardless.
    PumpUntil([&] { return reportsAfter(started) >= follows; }, 60000);
    const qint64 startupDoneAt = run.reader->ElapsedMs();

    // A quiet while of the same length as the pass measures what the idle server costs.
    PumpFor(2000);
    // Two samples 2 s apart give the idle server's CPU use per second: 0.04 s between them gives
    // 0.02 s/s.
    const ProcessUse quietStart = UseOf(run.server->Pid());
    PumpFor(2000);
    const ProcessUse quietEnd = UseOf(run.server->Pid());
    // Taken right after quietEnd, as the start of the pass window.
    const ProcessUse beforePass = UseOf(run.server->Pid());
    const qint64 passFrom = run.reader->ElapsedMs();
    // Reports from before passFrom are the start-up refresh's, so only the guard pass's reports
    // count. The pass may begin up to a whole interval later, hence the interval plus 60 s.
    if (!PumpUntil([&] { return reportsAfter(passFrom) >= follows; }, kGuardIntervalMs + 60000)) {
        std::printf("the guard pass did not report every follow\n");
        return;
    }
    // The first and last report times since passFrom give the span of the pass itself.
    qint64 first = -1, last = -1;
    for (const auto* r : run.reader->OfCode(CDTNewGetWebpage)) {
        if (r->atMs < passFrom)
            continue;
        if (first < 0)
            first = r->atMs;
        last = r->atMs;
    }
    // A short wait so the CPU of the pass's last page is included.
    PumpFor(300);
    const ProcessUse afterPass = UseOf(run.server->Pid());
    const double idlePerSecond = (quietEnd.cpuSeconds - quietStart.cpuSeconds) / 2.0;
    const double passSeconds = double(run.reader->ElapsedMs() - passFrom) / 1000.0;
    std::printf("start-up refresh of %d follows: %lld ms to the last report\n", follows,
                static_cast<long long>(startupDoneAt - started));
    std::printf(
        "quiet guard pass over %d follows: %lld ms from first to last report (+ one page ~5 ms)\n",
        follows, static_cast<long long>(last - first));
    // The idle rate times the window's length is subtracted and the result floored at 0. For
    // example, 1.5 s of CPU in a 20 s window at 0.02 s/s gives 1.5 − 0.4 = 1.1 s.
    const double windowCpu = afterPass.cpuSeconds - beforePass.cpuSeconds;
    std::printf("CPU of the server for the pass: %.2f s (%.2f s in a %.1f s window, less %.3f s/s "
                "of idle)\n",
                std::max(0.0, windowCpu - idlePerSecond * passSeconds), windowCpu, passSeconds,
                idlePerSecond);
    long helpers = 0;
    const long peak = PeakOfServerAndHelpers(*run.server, &helpers);
    std::printf("peak memory with %d follows: server %ld MB, web engine helpers together %ld MB\n",
                follows, peak / 1024, helpers / 1024);
}

} // namespace

int main(int argc, char** argv) {

    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication app(argc, argv);
    // Defaults are 3 runs and 200 follows; a value atoi reads as 0 becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int follows = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    FollowTimes(runs);
    QuietGuardPass(follows);
    return 0;
}
