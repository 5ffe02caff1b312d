// The unread counts of every follow as the follow list takes them at start: the catalogue,
// then each thread file. 200 follows of 500 pages of 20 posts of about 300 bytes, in a
// temporary home (or under $QUILLMERE_BENCH_DIR). One thread file is written, the others are
// copies of it, each given its own reading position per mix.
#include "common/ProgramDirectory.h"
#include "reader/model/NewPostWatch.h"
#include "reader/model/ReadingTypes.h"
#include "reader/model/UnreadPosts.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/DbAccess.h"
#include "store/ThreadDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFollows = 200;
constexpr int kPages = 500;
constexpr int kPostsPerPage = 20;
const QString kStarter = QStringLiteral("作者0");

QString TimeOf(int page, int index) {
    return QStringLiteral("2020-%1-%2 %3:%4:%5")
        .arg(1 + page / 28 % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + page % 28, 2, 10, QLatin1Char('0'))
        .arg(page % 24, 2, 10, QLatin1Char('0'))
        .arg(index / 60, 2, 10, QLatin1Char('0'))
        .arg(index % 60, 2, 10, QLatin1Char('0'));
}

QString PostText(int page, int index) {
    QString text = QStringLiteral("第%1页第%2楼 ").arg(page).arg(index);
    while (text.toUtf8().size() < 300)
        text += QStringLiteral("长帖子的新一段 a new part; ");
    return text;
}

struct BenchHome {
    QTemporaryDir dir{qEnvironmentVariable("QUILLMERE_BENCH_DIR", QDir::tempPath()) +
                      QStringLiteral("/bench_unread-XXXXXX")};
    QList<FollowRecord> follows;
    bool ok = false;

    bool Make() {
        SetProgramDirectory(dir.path());
        QString first;
        if (!EnsureCatalogueFile() || !CreateThreadDatabase(first))
            return false;
        DbError error;
        for (int from = 1; from <= kPages; from += 100) {
            DbRowList pages, posts;
            for (int page = from; page < from + 100; ++page) {
                pages.append(DbRow{QString::number(page),
                                   QStringLiteral("http://forum.example/p-%1.shtml").arg(page)});
                for (int i = 0; i < kPostsPerPage; ++i)
                    posts.append(DbRow{QString::number(page), TimeOf(page, i),
                                       QStringLiteral("作者%1").arg(i % 7), PostText(page, i)});
            }
            if (!InsertRows(pages, first, QStringLiteral("PageInfo"), false, 2, 60, error) ||
                !InsertRows(posts, first, QStringLiteral("TieInfo"), false, 4, 60, error))
                return false;
        }
        for (int n = 0; n < kFollows; ++n) {
            const QString file = n == 0 ? first : QStringLiteral("bench-%1.db").arg(n);
            if (n > 0 && !QFile::copy(ProgramDirectory() + first, ProgramDirectory() + file))
                return false;
            const QString address = QStringLiteral("http://forum.example/t-%1.shtml").arg(n);
            if (!AddFollowedThread(address, QStringLiteral("帖子%1").arg(n), kStarter, file,
                                   kPages))
                return false;
        }
        return ListFollowedThreads(follows) && follows.size() == kFollows;
    }

    // Where follow `n` was last read: `page` 0 leaves it never read.
    bool Position(const FollowRecord& follow, int page, int mode) {
        if (page == 0)
            return true; // a fresh copy has no position
        const int last = kPostsPerPage - 1;
        return SaveViewPosition(follow.dbFileName, QStringLiteral("作者0"), TimeOf(page, 0), mode,
                                page) &&
               SaveReadEnd(follow.dbFileName, page, QStringLiteral("作者%1").arg(last % 7),
                           TimeOf(page, last));
    }
};

std::unique_ptr<BenchHome> home;

// Mixes: 0 every follow read up to two pages before its newest; 1 a start of a day: a fifth
// never read, three fifths two pages behind, a fifth read to the middle (page 250); 2 the
// worst: every follow read only to its first page.
int PageFor(int mix, int n) {
    switch (mix) {
    case 0:
        return kPages - 2;
    case 1:
        return n % 5 == 0 ? 0 : n % 5 == 4 ? 250 : kPages - 2;
    default:
        return 1;
    }
}

void BM_UnreadAtStart(benchmark::State& state) {
    if (!home || !home->ok) {
        state.SkipWithError("no bench home");
        return;
    }
    const int mix = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    for (int n = 0; n < kFollows; ++n)
        if (!home->Position(home->follows[n], PageFor(mix, n), mode)) {
            state.SkipWithError("position not saved");
            return;
        }
    long long total = 0;
    for (auto _ : state) {
        total = 0;
        QList<FollowRecord> follows;
        ListFollowedThreads(follows);
        for (const FollowRecord& follow : follows) {
            UnreadPosts unread;
            CountUnreadPosts(follow.dbFileName, follow.webpageAuthor, unread);
            total += unread.count;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["unread_posts"] = static_cast<double>(total);
}
// The mix with follows never read first: no position is ever removed.
BENCHMARK(BM_UnreadAtStart)
    ->ArgNames({"mix", "mode"})
    ->Args({1, HighlightStarter})
    ->Args({0, HighlightStarter})
    ->Args({0, OnlyStarter})
    ->Args({2, HighlightStarter})
    ->Args({2, OnlyStarter})
    ->Unit(benchmark::kMillisecond);

// What the notices' watch reads at the reader's start, before the server may store anything:
// the newest stored post of every follow.
void BM_NoticeWatchStart(benchmark::State& state) {
    if (!home || !home->ok) {
        state.SkipWithError("no bench home");
        return;
    }
    for (auto _ : state) {
        NewPostWatch watch;
        watch.Start();
        benchmark::DoNotOptimize(watch.Settled(home->follows.last().focusPageNo));
    }
}
BENCHMARK(BM_NoticeWatchStart)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    home = std::make_unique<BenchHome>();
    home->ok = home->Make();
    if (!home->ok)
        std::fprintf(stderr, "cannot make the bench home\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.reset();
    return 0;
}
