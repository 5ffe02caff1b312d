// Speed and memory of the reading model on real files in a temporary home (or
// $QUILLMERE_BENCH_DIR). The thread: 2000 pages of 100 posts of about 1 KB; the starter
// "作者0" writes every 37th post, "稀客" one post in 1000 (post 50 of every tenth page).
#include "bench/support/BenchData.h"
#include "common/Log.h"
#include "common/ProgramDirectory.h"
#include "reader/model/ReadingModelRegistry.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/DbAccess.h"
#include "store/ThreadDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr int kPages = 2000;
constexpr int kPostsPerPage = 100;
const QString kStarter = QStringLiteral("作者0");
const QString kRareStarter = QStringLiteral("稀客");

// Appends the filler until the UTF-8 text reaches 1000 bytes, so every post is at least 1 KB and
// exceeds it by less than one filler. The Chinese characters count three bytes each.
QString PostText(int page, int index) {
    QString text = QStringLiteral("第%1页第%2楼 ").arg(page).arg(index);
    while (text.toUtf8().size() < 1000)
        text += QStringLiteral("天涯社区的长帖子 it's a long thread; -- reply ");
    return text;
}

// Index 50 on pages 10, 20, … 2000 goes to the rare starter: 200 of the 200,000 posts. 50 % 37 is
// 13, so the starter's three posts per page (indices 0, 37 and 74) are untouched.
QString Author(int page, int index) {
    if (index == 50 && page % 10 == 0)
        return kRareStarter;
    return QStringLiteral("作者%1").arg(index % 37);
}

// Within a page the time rises with the index: minute index / 60, second index % 60. Across pages
// it does not always rise: page 27 gets day 28 and page 28 day 1. Example: page 1000, index 75
// gives 2020-06-21 16:01:15.
QString TimeOf(int page, int index) {
    return QStringLiteral("2020-%1-%2 %3:%4:%5")
        .arg(1 + page / 200 % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + page % 28, 2, 10, QLatin1Char('0'))
        .arg(page % 24, 2, 10, QLatin1Char('0'))
        .arg(index / 60, 2, 10, QLatin1Char('0'))
        .arg(index % 60, 2, 10, QLatin1Char('0'));
}

struct BenchThread {
    // Both stay 0 when the thread could not be made.
    int follow = 0;     // starter "作者0"
    int rareFollow = 0; // the same file, starter "稀客"
};

// Made once: the home, the catalogue, the thread file (written in batches of 100 pages
// through the store's insert) and two follows of it.
const BenchThread& Thread() {
    // Static, so the home lives until the program exits and every benchmark shares it.
    static QTemporaryDir dir(BenchBaseFolder() + QStringLiteral("/bench_model-XXXXXX"));
    static const BenchThread thread = [] {
        BenchThread made;
        // Set before the catalogue and the thread file are made, so both land in the temporary
        // home.
        SetProgramDirectory(dir.path());
        QString db;
        if (!EnsureCatalogueFile() || !CreateThreadDatabase(db)) {
            std::fprintf(stderr, "cannot make the thread\n");
            return made;
        }
        DbError error;
        // Twenty batches, first = 1, 101, … 1901, each of 100 pages and 10,000 posts. The steps of
        // 100 assume kPages is a multiple of 100.
        for (int first = 1; first <= kPages; first += 100) {
            DbRowList pages, posts;
            for (int page = first; page < first + 100; ++page) {
                pages.append(DbRow{QString::number(page),
                                   QStringLiteral("http://forum.example/p-%1.shtml").arg(page)});
                for (int i = 0; i < kPostsPerPage; ++i)
                    posts.append(DbRow{QString::number(page), TimeOf(page, i), Author(page, i),
                                       PostText(page, i)});
            }
            // The 2 and the 4 match the fields in each row. The error is not looked at.
            InsertRows(pages, db, QStringLiteral("PageInfo"), false, 2, 60, error);
            InsertRows(posts, db, QStringLiteral("TieInfo"), false, 4, 60, error);
        }
        // Both follows point at the same database file and differ only in their starter.
        AddFollowedThread(QStringLiteral("http://forum.example/a.shtml"), QStringLiteral("t"),
                          kStarter, db, kPages);
        AddFollowedThread(QStringLiteral("http://forum.example/b.shtml"), QStringLiteral("t"),
                          kRareStarter, db, kPages);
        made.follow = FindFollowNumber(QStringLiteral("http://forum.example/a.shtml"));
        made.rareFollow = FindFollowNumber(QStringLiteral("http://forum.example/b.shtml"));
        return made;
    }();
    return thread;
}

// Quits a local event loop when the operation's result arrives.
class WaitingWindow : public ReadingObserver {
public:
    void OnReadingEvent(const ReadingEvent& event) override {
        if (event.Message() != UM_READ_OP_DONE)
            return;
        // Taken before quitting, so the measured time stops at the event's arrival rather than
        // when the loop unwinds.
        arrived = std::chrono::steady_clock::now();
        result = event.LParam();
        loop.quit();
    }
    QEventLoop loop;
    std::chrono::steady_clock::time_point arrived;
    int result = -1;
};

// Counts the store reads logged since the last ClearLog. BM_Operation clears just before each
// request, so this is the reads of one operation.
int ReadsLogged() {
    return static_cast<int>(LogLinesContaining(QStringLiteral("ReadWebpageFromDB")).size());
}

// From `RequestReadOperation` to `UM_READ_OP_DONE` in the requester, for one operation
// from a screen in the middle of the thread (page 1000).
void BM_Operation(benchmark::State& state, int operation, bool rare) {
    const BenchThread& thread = Thread();
    const int follow = rare ? thread.rareFollow : thread.follow;
    // The argument chooses between HighlightStarter and OnlyStarter.
    const int mode = static_cast<int>(state.range(0));
    ReadingModelRegistry models;
    models.OpenReadingModel(follow);
    const auto model = models.FindReadingModel(follow);
    if (!model) {
        state.SkipWithError("no model");
        return;
    }
    model->SetViewMode(mode);
    WaitingWindow window;
    models.AddModelObserver(follow, &window);
    int runs = 0;
    qsizetype posts = 0;
    for (auto _ : state) {
        // Puts the screen back on page 1000 before each request. This step is untimed because the
        // benchmark uses manual time.
        model->RunReadOperation(OpGotoPage, 1000);
        ClearLog();
        const auto requested = std::chrono::steady_clock::now();
        models.RequestReadOperation(follow, &window, operation, 1000);
        window.loop.exec();
        // Reported through SetIterationTime. The GotoPage reset and the exec overhead after
        // arrival stay out of the result.
        state.SetIterationTime(std::chrono::duration<double>(window.arrived - requested).count());
        // Both counters keep the values of the last iteration only.
        runs = ReadsLogged();
        ReadingScreen screen;
        model->GetScreen(screen);
        posts = screen.posts.size();
        if (window.result != 1)
            state.SkipWithError("the operation showed nothing");
    }
    state.counters["runs_read"] = runs;
    state.counters["posts"] = static_cast<double>(posts);
}

// Registered at run time because BM_Operation takes the operation and the rarity as extra
// arguments. main calls this before benchmark::Initialize so the names exist when filters are
// read.
void Register() {
    const std::pair<const char*, int> operations[] = {
        {"OpFirst", OpFirst}, {"OpPrevious", OpPrevious}, {"OpOpen", OpOpen},
        {"OpNext", OpNext},   {"OpLatest", OpLatest},     {"OpGotoPage", OpGotoPage}};
    for (const auto& [name, op] : operations)
        benchmark::RegisterBenchmark(name, BM_Operation, op, false)
            ->Arg(HighlightStarter)
            ->Arg(OnlyStarter)
            ->ArgName("mode")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    // The starter wrote one post in 1000: a screen of 12 needs about 120 pages.
    for (const auto& [name, op] : {std::pair{"OnlyStarterRare_OpNext", OpNext},
                                   std::pair{"OnlyStarterRare_OpPrevious", OpPrevious}})
        benchmark::RegisterBenchmark(name, BM_Operation, op, true)
            ->Arg(OnlyStarter)
            ->ArgName("mode")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
}

// The store's own cost of one run: ten pages, 1000 posts, for comparison with the above.
void BM_ReadTenPages(benchmark::State& state) {
    const BenchThread& thread = Thread();
    FollowRecord follow;
    ReadFollowedThread(thread.follow, follow);
    for (auto _ : state) {
        QList<ThreadPost> posts;
        // Pages 1000 to 1009 inclusive: ten pages of 100 posts.
        ReadWebpageFromDB(follow.dbFileName, 1000, 1009, posts);
        benchmark::DoNotOptimize(posts);
    }
    // Drops the log lines the reads left behind.
    ClearLog();
}
BENCHMARK(BM_ReadTenPages)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap in use with a model loaded and showing a screen of 30 posts, against without it.
void BM_ModelMemory(benchmark::State& state) {
    const BenchThread& thread = Thread();
    double held = 0;
    double screenText = 0;
    for (auto _ : state) {
        ClearLog();
        // Trims the free heap first, so the before value is not inflated by memory that earlier
        // benchmarks freed but kept.
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        {
            ReadingModelRegistry models;
            models.OpenReadingModel(thread.follow);
            // FindReadingModel is not checked for null here, unlike BM_Operation.
            const auto model = models.FindReadingModel(thread.follow);
            model->SetViewMode(HighlightStarter);
            // Jumps across the thread and then one OpNext. The model holds whatever these visits
            // leave in it when the heap is read.
            for (int page : {1, 700, 1400, 1991})
                model->RunReadOperation(OpGotoPage, page);
            model->RunReadOperation(OpNext);
            ClearLog();
            const size_t after = mallinfo2().uordblks;
            // Read while the registry is still in scope, so the model is counted. Subtracting as
            // doubles lets a shrunken heap show as a negative value instead of wrapping.
            held = static_cast<double>(after) - static_cast<double>(before);
            ReadingScreen screen;
            model->GetScreen(screen);
            screenText = 0;
            for (const ReadingPost& post : screen.posts)
                screenText += 2.0 * (post.content.size() + post.author.size() + post.time.size());
        }
    }
    state.counters["model_heap_bytes"] = held;
    state.counters["screen_text_bytes"] = screenText;
}
BENCHMARK(BM_ModelMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Needed before any benchmark, because WaitingWindow runs a QEventLoop.
    QCoreApplication app(argc, argv);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
