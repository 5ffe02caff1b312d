// Starts the reader with --quit-when-shown on homes of 0 and 200 follows (each thread file
// holding 20 pages; the 200 once never read and once each read to page 5) and reports the time from
// the launch to the first frame of the main window (the reader measures it against the launch time
// passed in QUILLMERE_LAUNCH_MS) and from the launch to the process's exit. Offscreen unless
// QT_QPA_PLATFORM says otherwise; no server.
//   bench_reader_start [runs] [reader program, default the Quillmere beside this one]
//   bench_reader_start --make-home DIR [read]   only makes the home of 200 follows in DIR
// QUILLMERE_START_TIMES=1 in the environment passes the reader's stage times through.
#include "common/ProgramDirectory.h"
#include "common/Utilities.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/ThreadDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A home with `follows` permanent follows; one thread file is made and copied for the rest.
// With `read`, each thread was read to the end of page 5 in the starter-only mode, so the
// follow list counts its unread posts from there.
bool MakeHome(const QString& home, int follows, bool read = false) {
    SetProgramDirectory(home);
    if (!EnsureCatalogueFile())
        return false;
    if (follows == 0)
        return true;
    QString first;
    if (!CreateThreadDatabase(first))
        return false;
    for (int page = 1; page <= 20; ++page) {
        QList<ThreadPost> posts;
        for (int i = 0; i < 10; ++i)
            posts.append({page, QStringLiteral("作者%1").arg(i),
                          TimeText(1700000000 + page * 100 + i),
                          QStringLiteral("内容").repeated(40)});
        SavePage(first, posts, page, QStringLiteral("http://x/%1").arg(page));
    }
    if (read && !(SaveViewPosition(first, QStringLiteral("作者0"), TimeText(1700000100), 0, 1) &&
                  SaveReadEnd(first, 5, QStringLiteral("作者9"), TimeText(1700000509))))
        return false;
    for (int n = 1; n <= follows; ++n) {
        const QString file = n == 1 ? first : QStringLiteral("copy-%1.db").arg(n);
        if (n > 1 && !QFile::copy(JoinPath(home, first), JoinPath(home, file)))
            return false;
        const QString address = QStringLiteral("http://www.forum.localhost/t/%1-1.shtml").arg(n);
        if (!AddFollowedThread(address, QStringLiteral("第%1个关注的帖子").arg(n),
                               QStringLiteral("楼主"), file, 20))
            return false;
        MarkFollowPermanent(FindFollowNumber(address));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--make-home") == 0) {
        // Only the home of 200 follows, kept, for profiling the start by hand.
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        const bool read = argc > 3 && std::strcmp(argv[3], "read") == 0;
        return MakeHome(QString::fromLocal8Bit(argv[2]), 200, read) ? 0 : 1;
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString reader =
        argc > 2 ? QString::fromLocal8Bit(argv[2])
                 : QCoreApplication::applicationDirPath() + QStringLiteral("/Quillmere");
    const struct {
        int follows;
        bool read;
    } cases[] = {{0, false}, {200, false}, {200, true}};
    for (const auto& [follows, read] : cases) {
        QTemporaryDir home;
        if (!MakeHome(home.path(), follows, read)) {
            std::printf("could not make a home with %d follows\n", follows);
            return 1;
        }
        QList<qint64> inside, outside;
        for (int run = 0; run < runs; ++run) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Offscreen unless the caller chose a platform (xcb under a virtual X server shows
            // what a desktop's start costs, OpenGL questions included).
            if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
            QElapsedTimer timer;
            timer.start();
            env.insert(QStringLiteral("QUILLMERE_LAUNCH_MS"),
                       QString::number(timer.msecsSinceReference()));
            process.setProcessEnvironment(env);
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(reader, {QStringLiteral("--home"), home.path(),
                                   QStringLiteral("--quit-when-shown")});
            if (!process.waitForFinished(60000)) {
                process.kill();
                std::printf("the reader did not finish\n");
                return 1;
            }
            const qint64 wall = timer.elapsed();
            const QByteArray out = process.readAllStandardOutput();
            const int at = out.indexOf("shown ");
            if (at < 0) {
                std::printf("no measurement: %s\n", out.constData());
                return 1;
            }
            inside.append(out.mid(at + 6).split(' ').first().toLongLong());
            outside.append(wall);
        }
        std::sort(inside.begin(), inside.end());
        std::sort(outside.begin(), outside.end());
        std::printf("%3d follows%s: launch to main window shown %lld ms (median of %d; min %lld, "
                    "max %lld); "
                    "launch to exit %lld ms\n",
                    follows, read ? " (read)" : "", inside[runs / 2], runs, inside.first(),
                    inside.last(), outside[runs / 2]);
    }
    return 0;
}
