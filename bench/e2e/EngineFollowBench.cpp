// Following a 100-page thread of each other forum engine from the sample forum on loopback,
// through the real server driven by the stand-in reader, each in a temporary home. Prints the
// seconds from the follow request until the follow's walk has stored what it stores of a long
// thread (its newest pages and its first ten), and then until the reader's request for the
// pages between has stored every page; asserts nothing.
//   build/bin/bench_engine_follow [runs]
#include "common/Settings.h"
#include "store/Catalogue.h"
#include "store/ThreadDatabase.h"
#include "tests/e2e/StandInReader.h"
#include "tests/e2e/TestProcesses.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>
#include <cstdio>

namespace {

QJsonArray engineThreads(int port) {
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get("/__control/engines");
    return result && result->status == 200
               ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).array()
               : QJsonArray();
}

struct FollowTimes {
    double walk = -1;  // the newest pages and the first ten
    double whole = -1; // then the pages between, asked for by the reader
};

bool allStored(StandInReader& reader, const QString& db, const QList<int>& wanted) {
    return PumpUntil(
        [&] {
            QList<int> stored;
            if (!ListStoredPages(db, stored))
                return false;
            for (int page : wanted)
                if (!stored.contains(page))
                    return false;
            return true;
        },
        600000);
}

FollowTimes followSeconds(const QJsonObject& thread) {
    FollowTimes times;
    TempHome home;
    DemoForumProcess forum(home.File(QStringLiteral("Quillmere.ini")), {});
    // Measured without the pause a real site gets between two requests.
    WriteSettingText(QStringLiteral("OtherForums"), QStringLiteral("HostPauseMs"),
                     QStringLiteral("0"));
    StandInReader reader;
    ServerProcess server(home.Path());
    if (!forum.Ready() || !reader.Listening() || !server.Start() ||
        !reader.WaitFor(CDTSvrRun, 20000))
        return times;
    reader.WaitFor(CDTTianyaFocus, 40000); // the start-up work passes before the timing
    const int pages = thread.value(QStringLiteral("pages")).toInt();
    QElapsedTimer timer;
    timer.start();
    const qsizetype from = reader.All().size();
    reader.Follow(thread.value(QStringLiteral("firstPage")).toString(), {});
    const auto* answer = reader.WaitFor(CDTAddFocusWebpage, 60000, {}, from);
    FollowRecord row;
    if (!answer ||
        !ReadFollowedThread(FromLarge<AddFocusAnswer>(answer->record).focusPageNo.Get(), row))
        return times;
    QList<int> walk;
    for (int p = 1; p <= pages; ++p)
        if (p <= 10 || p >= pages - 20)
            walk.append(p);
    if (!allStored(reader, row.dbFileName, walk))
        return times;
    times.walk = double(timer.elapsed()) / 1000.0;
    reader.Send(MakeSmall(CDTReadNeedNext, row.focusPageNo, 10, pages - 21));
    QList<int> every;
    for (int p = 1; p <= pages; ++p)
        every.append(p);
    if (allStored(reader, row.dbFileName, every))
        times.whole = double(timer.elapsed()) / 1000.0;
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    TempHome probeHome;
    DemoForumProcess probe(probeHome.File(QStringLiteral("Quillmere.ini")), {});
    if (!probe.Ready())
        return 1;
    for (const QJsonValue& value : engineThreads(probe.Port())) {
        const QJsonObject thread = value.toObject();
        if (thread.value(QStringLiteral("pages")).toInt() < 100)
            continue;
        for (int run = 0; run < runs; ++run) {
            const FollowTimes times = followSeconds(thread);
            std::printf("follow %-10s %3d pages: walk (31 pages) %.2f s, every page %.2f s\n",
                        qPrintable(thread.value(QStringLiteral("engine")).toString()),
                        thread.value(QStringLiteral("pages")).toInt(), times.walk, times.whole);
            std::fflush(stdout);
        }
    }
    return 0;
}
