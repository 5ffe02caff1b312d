// Export speed: a 2000-page thread of 200,000 posts to TXT, to HTML and to EPUB, in a temporary
// home (or under $QUILLMERE_BENCH_DIR). MB/s counts the bytes of the file written.
#include "bench/support/BenchData.h"
#include "common/ProgramDirectory.h"
#include "reader/export/ExportEpub.h"
#include "reader/export/ExportPosts.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/ThreadDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <optional>

namespace {

constexpr int kPages = 2000;
constexpr int kPostsPerPage = 100;
// 2000 pages of 100 posts make the 200,000 posts the export must report; the posts' authors cycle
// through 37 names.
constexpr int kAuthors = 37;

// About 1 KB of mixed CJK and ASCII text in two lines, different per post, with the characters
// the HTML export escapes.
QString PostText(int page, int index) {
    // The first line grows to at least 500 UTF-8 bytes, then the second to at least 1000 bytes in
    // all. Each CJK character is 3 bytes, and the checks come before each addition, so a post
    // overshoots by at most one piece.
    QString text = QStringLiteral("第%1页第%2楼 ").arg(page).arg(index);
    while (text.toUtf8().size() < 500)
        text += QStringLiteral("天涯社区的长帖子 it's a \"long\" thread; <reply> & ");
    text += QLatin1Char('\n');
    while (text.toUtf8().size() < 1000)
        text += QStringLiteral("第二行的内容，继续写下去。 ");
    return text;
}

// The temporary folder, the export folder inside it, the follow's number and the author names the
// exports are given.
struct BenchThread {
    QTemporaryDir dir;
    QString exportFolder;
    int focusPageNo = 0;
    QStringList authors;
};

BenchThread& Thread() {
    // Built on the first call and shared by all three benchmarks. Export calls it before its timed
    // loop, so the set-up is never timed.
    static BenchThread* thread = [] {
        auto* t = new BenchThread{
            QTemporaryDir(BenchBaseFolder() + QStringLiteral("/bench_export-XXXXXX")), {}, 0, {}};
        // Set before the catalogue and database calls so that those calls use the temporary
        // folder; the database's name is later resolved against that folder.
        SetProgramDirectory(t->dir.path());
        EnsureCatalogueFile();
        t->exportFolder = t->dir.filePath(QStringLiteral("out"));
        QDir().mkpath(t->exportFolder);
        const auto start = std::chrono::steady_clock::now();
        QString db;
        CreateThreadDatabase(db);
        for (int page = 1; page <= kPages; ++page) {
            SavePage(db, BenchPagePosts(page, kPostsPerPage, kAuthors, PostText), page,
                     QStringLiteral("http://forum.example/post-%1.shtml").arg(page));
        }
        const QString address = QStringLiteral("http://forum.example/post-1.shtml");
        AddFollowedThread(address, QStringLiteral("两千页的长帖"), QStringLiteral("作者0"), db,
                          kPages);
        t->focusPageNo = FindFollowNumber(address);
        for (int i = 0; i < kAuthors; ++i)
            t->authors.append(QStringLiteral("作者%1").arg(i));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Printed to stderr so it does not mix with the benchmark table.
        std::fprintf(stderr, "set-up: %d pages, %d posts stored in %.1f s, database %.0f MB\n",
                     kPages, kPages * kPostsPerPage, seconds,
                     QFileInfo(t->dir.filePath(db)).size() / 1e6);
        return t;
    }();
    return *thread;
}

// `kind` empty: the EPUB book.
void Export(benchmark::State& state, std::optional<ExportKind> kind) {
    BenchThread& t = Thread();
    int posts = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        posts = kind ? ExportPosts(*kind, t.authors, t.focusPageNo, 1, 10000, t.exportFolder)
                     : ExportEpub(t.authors, t.focusPageNo, 1, 10000, t.exportFolder);
        // Timing pauses while the written file's size is read. The file is named after the
        // thread's title, with the extension of the kind.
        state.PauseTiming();
        const QString name = !kind ? QStringLiteral("/两千页的长帖.epub")
                             : *kind == ExportKind::Text ? QStringLiteral("/两千页的长帖.txt")
                                                         : QStringLiteral("/两千页的长帖.html");
        bytes += QFileInfo(t.exportFolder + name).size();
        state.ResumeTiming();
    }
    // Checks the count of the last iteration against 200,000.
    if (posts != kPages * kPostsPerPage)
        state.SkipWithError("not every post was exported");
    state.SetBytesProcessed(bytes);
    state.counters["posts"] = posts;
    // The average file size per iteration; 0 when no iteration ran.
    state.counters["file_MB"] = state.iterations() ? bytes / 1e6 / state.iterations() : 0;
}

void BM_ExportText(benchmark::State& state) {
    Export(state, ExportKind::Text);
}
void BM_ExportHtml(benchmark::State& state) {
    Export(state, ExportKind::Html);
}

void BM_ExportEpub(benchmark::State& state) {
    Export(state, std::nullopt);
}

// Three fixed iterations each, timed on the wall clock so waits on the files written are counted.
BENCHMARK(BM_ExportText)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ExportEpub)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
