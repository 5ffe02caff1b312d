// Speed and size of the search index over 1,000,000 posts: 200 threads of 5,000 posts,
// 100 posts a page, about 100 characters a post drawn from 3,500 Chinese characters with the
// skewed frequencies of real text, a Latin word now and then. The index is built once in
// $QUILLMERE_BENCH_DIR (default: the temp folder) under "search-bench" and reused.
#include "common/ProgramDirectory.h"
#include "search/SearchIndex.h"
#include "search/SearchIndexer.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/DbAccess.h"
#include "store/ThreadDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kThreads = 200;
constexpr int kPostsPerThread = 5000;
constexpr int kPostsPerPage = 100;
constexpr int kAlphabet = 3500;

// Every path this file builds or reads is joined onto this folder, and it ends with a slash so
// callers can append a bare file name.
QString BenchHome() {
    const QString base = qEnvironmentVariable("QUILLMERE_BENCH_DIR", QDir::tempPath());
    return base + QStringLiteral("/search-bench/");
}

// Characters by rank: rank r is U+4E00 + a fixed scatter of r, so common characters are
// spread over the block as in real text.
QChar CharOfRank(int rank) {
    // 7919 shares no factor with 20000, so the 3,500 ranks land on 3,500 different code points:
    // rank 0 gives U+4E00, and rank 3 gives 23757 % 20000 = 3757 above it.
    return QChar(0x4E00 + (rank * 7919) % 20000);
}

// Draws post text whose character ranks follow weights 1/(r+1), so low ranks are far more frequent
// than high ones.
class TextSource {
public:
    // The fixed seed makes every run produce the same text, which a reused index depends on. The
    // cumulative table is the running sum of the normalised weights; rank 0 alone takes about
    // 1/8.74, or 11%, of all characters.
    TextSource() : engine_(20261210) {
        double total = 0;
        for (int r = 0; r < kAlphabet; ++r)
            total += 1.0 / (r + 1);
        double sum = 0;
        cumulative_.reserve(kAlphabet);
        for (int r = 0; r < kAlphabet; ++r) {
            sum += 1.0 / (r + 1) / total;
            cumulative_.push_back(sum);
        }
    }

    // The serial must be unique over the corpus (thread * 5000 + post runs from 0 to 999,999),
    // since the Latin-word rules below key on it.
    QString Post(int serial) {
        // Both bounds are inclusive, so a post has 20 to 180 drawn characters before the commas,
        // newlines and words added below.
        std::uniform_int_distribution<int> length(20, 180);
        const int n = length(engine_);
        QString text;
        text.reserve(n + 16);
        for (int i = 0; i < n; ++i) {
            std::uniform_real_distribution<double> u(0, 1);
            const double x = u(engine_);
            // Inverse-CDF lookup: the first cumulative entry not below x gives the rank. If
            // rounding leaves the last sum just under 1, lower_bound can return end(), which is
            // why the result is clamped.
            const int rank = static_cast<int>(
                std::lower_bound(cumulative_.begin(), cumulative_.end(), x) - cumulative_.begin());
            text.append(CharOfRank(std::min(rank, kAlphabet - 1)));
            // A comma follows every 37th character and a newline every 61st, so a 180-character
            // post has four commas and two newlines.
            if (i % 37 == 36)
                text.append(QStringLiteral("，"));
            if (i % 61 == 60)
                text.append(QLatin1Char('\n'));
        }
        // Two serials in a hundred, 20,000 posts in all, get the phrase that the latin_phrase case
        // looks for.
        if (serial % 50 == 7)
            text.append(QStringLiteral(" iPhone Forum"));
        // The rare word: in 20 posts of the million.
        if (serial % 50000 == 123)
            text.append(QStringLiteral(" Quillmere"));
        return text;
    }

private:
    std::mt19937 engine_;
    std::vector<double> cumulative_;
};

// Posts in a thread are 900 seconds apart, and threads are offset 7 seconds from each other so
// their times differ. The last post of thread 199 is 4,499,393 seconds from the start.
QString PostTime(int thread, int post) {
    const qint64 seconds = qint64(post) * 900 + thread * 7;
    const QDateTime t = QDateTime(QDate(2008, 1, 1), QTime(0, 0), Qt::UTC).addSecs(seconds);
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Pages are 1-based: page 2 holds post numbers 100 to 199 of the thread. The author cycles over
// 997 names. The UTF-8 size of each post's content is added to textBytes so the index size can be
// set against it.
QList<ThreadPost> PagePosts(TextSource& source, int thread, int page, qint64& textBytes) {
    QList<ThreadPost> posts;
    for (int i = 0; i < kPostsPerPage; ++i) {
        const int post = (page - 1) * kPostsPerPage + i;
        ThreadPost p{page, QStringLiteral("作者%1").arg((post * 31 + thread) % 997),
                     PostTime(thread, post), source.Post(thread * kPostsPerThread + post)};
        textBytes += p.content.toUtf8().size();
        posts.append(p);
    }
    return posts;
}

// Measurements shared by every benchmark: the size of the text indexed, the size of the index
// file, and the build time.
struct Corpus {
    qint64 textBytes = 0;
    qint64 indexBytes = 0;
    double buildSeconds = 0;
};

Corpus& TheCorpus() {
    // A function-local static, so the corpus is loaded or built once per process, whichever
    // benchmark asks first.
    static Corpus corpus = [] {
        Corpus c;
        QDir().mkpath(BenchHome());
        SetProgramDirectory(BenchHome());
        // The marker holds "textBytes buildSeconds" and is written only after a full build. An
        // interrupted build therefore leaves no marker, and the next run starts again from empty
        // files.
        const QString done = BenchHome() + QStringLiteral("built");
        QFile marker(done);
        if (marker.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> parts = marker.readAll().split(' ');
            c.textBytes = parts.value(0).toLongLong();
            c.buildSeconds = parts.value(1).toDouble();
        } else {
            // Without a marker, any databases left from an earlier build are deleted before
            // starting.
            for (const char* name : {"ForumData.db", "SearchIndex.db"})
                QFile::remove(BenchHome() + QString::fromLatin1(name));
            EnsureCatalogueFile();
            std::fprintf(stderr, "building the index of %d posts...\n", kThreads * kPostsPerThread);
            TextSource source;
            QElapsedTimer clock;
            clock.start();
            // Every followed thread is registered before indexing, so the listing below holds all
            // 200.
            for (int t = 0; t < kThreads; ++t) {
                const QString file = QStringLiteral("bench-%1.db").arg(t);
                AddFollowedThread(QStringLiteral("http://forum/%1").arg(t),
                                  QStringLiteral("长帖%1").arg(t), QStringLiteral("楼主"), file,
                                  50);
            }
            QList<FollowRecord> follows;
            ListFollowedThreads(follows);
            // Pages arrive thread after thread, as the server fetches them.
            for (int t = 0; t < kThreads; ++t) {
                // Fifty pages of 100 posts fill each thread's 5,000. Posts are generated in this
                // loop and never stored in thread files; only the index receives them.
                for (int page = 1; page <= kPostsPerThread / kPostsPerPage; ++page)
                    IndexPagePosts(follows[t].focusPageNo, follows[t].dbFileName, page,
                                   PagePosts(source, t, page, c.textBytes));
                if (t % 20 == 19)
                    std::fprintf(stderr, "  %d threads, %.0f s\n", t + 1, clock.elapsed() / 1000.0);
            }
            SynchroniseSearchIndex(); // marks the index complete; the thread files are absent
            c.buildSeconds = clock.elapsed() / 1000.0;
            if (marker.open(QIODevice::WriteOnly))
                marker.write(QByteArray::number(c.textBytes) + ' ' +
                             QByteArray::number(c.buildSeconds));
        }
        // The index size is always read from the file, even when the marker was used, so it
        // reflects the index as it is now.
        c.indexBytes = QFileInfo(BenchHome() + kSearchIndexName).size();
        std::fprintf(stderr,
                     "index %.1f MB for %.1f MB of post text (%.2f x; the index keeps a copy of "
                     "the text), built in %.0f s\n",
                     c.indexBytes / 1e6, c.textBytes / 1e6,
                     static_cast<double>(c.indexBytes) / static_cast<double>(c.textBytes),
                     c.buildSeconds);
        return c;
    }();
    return corpus;
}

void Search(benchmark::State& state, const QString& words, int thread) {
    // The corpus is built before the timing loop, so the build never counts toward a search's
    // time.
    TheCorpus();
    SearchRequest request;
    request.words = words;
    request.focusPageNo = thread;
    qsizetype hits = 0;
    for (auto _ : state) {
        const SearchAnswer answer = SearchPosts(request);
        // Only the last iteration's hit count reaches the counter; every iteration runs the same
        // request, so the count should match.
        hits = answer.hits.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

// Ranks 0 and 1 are the two most frequent characters, ranks 30 and 40 are middling, and ranks 3000
// and 3400 are among the rarest.
const QString kCommonPair = QString(CharOfRank(0)) + CharOfRank(1);
const QString kMediumPair = QString(CharOfRank(30)) + CharOfRank(40);
const QString kRarePair = QString(CharOfRank(3000)) + CharOfRank(3400);

void BM_Search(benchmark::State& state, int which) {
    switch (which) {
    case 0:
        Search(state, kCommonPair, 0);
        break;
    case 1:
        Search(state, kMediumPair, 0);
        break;
    case 2:
        Search(state, kRarePair, 0);
        break;
    case 3:
        Search(state, QString(CharOfRank(5)), 0);
        break;
    case 4:
        Search(state, QStringLiteral("quillmere"), 0);
        break;
    case 5:
        Search(state, QStringLiteral("\"iphone forum\""), 0);
        break;
    case 6:
        Search(state, kCommonPair + CharOfRank(2) + CharOfRank(3), 0);
        break;
    case 7:
        // The only case that sets focusPageNo to something other than 0, so it shows what that
        // field changes for the same medium pair.
        Search(state, kMediumPair, 57);
        break;
    default:
        break;
    }
}
BENCHMARK_CAPTURE(BM_Search, two_chars_common, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_chars_medium, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_chars_rare, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, one_char, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, rare_word, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, latin_phrase, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, four_chars, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_chars_one_thread, 7)->Unit(benchmark::kMillisecond);

// What indexing adds to storing a 100-post page, beside storing the page alone:
// - with_indexer: what the server does, handing the page to its indexer thread (the
//   indexing itself runs beside the next pages, as in the server);
// - indexed_at_once: reading the page back and indexing it into the full index on the
//   storing thread, which is the indexer's work per page.
enum class Indexing { None, Indexer, AtOnce };

// Each run stores its pages in a fresh thread database under a new follow, kept apart from the 200
// corpus threads.
void BM_StorePage(benchmark::State& state, Indexing indexing) {
    TheCorpus();
    QString file;
    CreateThreadDatabase(file);
    AddFollowedThread(QStringLiteral("http://forum/new-") + file, QStringLiteral("新帖"),
                      QStringLiteral("楼主"), file, 1);
    const int follow = FindFollowNumber(QStringLiteral("http://forum/new-") + file);
    TextSource source;
    qint64 bytes = 0;
    int page = 0;
    {
        std::unique_ptr<SearchIndexer> indexer;
        if (indexing == Indexing::Indexer)
            indexer = std::make_unique<SearchIndexer>();
        // Generating the posts is left out of the timing. Thread 500 gives serials from 2,500,000
        // upward, outside the corpus's range.
        for (auto _ : state) {
            state.PauseTiming();
            ++page;
            QList<ThreadPost> posts = PagePosts(source, 500, page, bytes);
            state.ResumeTiming();
            SavePage(file, posts, page, QStringLiteral("http://forum/p%1").arg(page));
            if (indexing == Indexing::Indexer)
                indexer->PageStored(follow, file, page);
            else if (indexing == Indexing::AtOnce)
                IndexStoredPage(follow, file, page);
        }
        // Flush runs after the state loop, so finishing queued indexing is untimed. The enclosing
        // block destroys the indexer before the cleanup below touches the index.
        if (indexer)
            indexer->Flush();
    }
    // Leave the index as it was for the next run.
    RemoveThreadFromIndex(follow);
    // The follow is removed from the index first, then deleted along with its file, so the corpus
    // index is back to its built contents for later runs.
    DeleteFollowedThread(follow);
    QFile::remove(BenchHome() + file);
}
BENCHMARK_CAPTURE(BM_StorePage, without_index, Indexing::None)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_StorePage, with_indexer, Indexing::Indexer)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_StorePage, indexed_at_once, Indexing::AtOnce)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// What the reader's synchronisation at start costs when the index is up to date: 200
// follows of 50 stored pages each (in a home of its own).
void BM_SynchroniseUpToDate(benchmark::State& state) {
    TheCorpus();
    // A temporary home next to search-bench, removed when dir goes out of scope; the shared corpus
    // index is never touched.
    QTemporaryDir dir(BenchHome() + QStringLiteral("../sync-XXXXXX"));
    SetProgramDirectory(dir.path());
    EnsureCatalogueFile();
    for (int t = 0; t < kThreads; ++t) {
        QString file;
        CreateThreadDatabase(file);
        DbRowList pages;
        for (int p = 1; p <= 50; ++p)
            pages.append(DbRow{QString::number(p), QStringLiteral("http://forum/%1").arg(p)});
        DbError error;
        // Each thread file gets page rows 1 to 50 but no posts, so synchronisation has pages to
        // index.
        InsertRows(pages, file, QStringLiteral("PageInfo"), false, 2, kDbLockWaitSeconds, error);
        AddFollowedThread(QStringLiteral("http://forum/t%1").arg(t), QStringLiteral("帖%1").arg(t),
                          QStringLiteral("楼主"), file, 50);
    }
    SearchSyncReport report;
    // 200 threads of 50 pages give the 10,000 pages indexed before timing, so every timed pass
    // finds the index already up to date.
    SynchroniseSearchIndex(&report); // indexes the 10,000 pages once
    for (auto _ : state) {
        SynchroniseSearchIndex(&report);
        benchmark::DoNotOptimize(report.pagesIndexed);
    }
    state.counters["pagesIndexed"] = report.pagesIndexed;
    // The home is reset to the corpus folder so benchmarks that run after this one find the shared
    // index.
    SetProgramDirectory(BenchHome());
}
BENCHMARK(BM_SynchroniseUpToDate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
