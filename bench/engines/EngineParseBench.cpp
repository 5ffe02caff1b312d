// One thread page per engine: the whole parse (decoding, document tree, page and posts) beside
// gumbo's parse of the same bytes alone. Run: build/bin/bench_engines
#include "bench/engines/EnginePages.h"

#include "server/parse/engines/EngineMarkup.h"
#include "server/parse/engines/EngineThreadPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <gumbo.h>

namespace {

ForumEngine EngineOf(const benchmark::State& state) {
    // The benchmark's first argument, from its DenseRange, is used directly as the engine value.
    return ForumEngine(state.range(0));
}

// The engine, the page's size and, when it was parsed, its posts.
void Label(benchmark::State& state, const QByteArray& page, int posts = -1) {
    // The size is whole KB by integer division: 50,000 bytes shows as 48 KB.
    std::string label = EngineName(EngineOf(state)).toStdString() + ", " +
                        std::to_string(page.size() / 1024) + " KB";
    if (posts >= 0)
        label += ", " + std::to_string(posts) + " posts";
    state.SetLabel(label);
}

// For HTML engines, the page; for Discourse, each post's cooked HTML, after the JSON is read.
void BM_GumboAlone(benchmark::State& state) {
    const ForumEngine engine = EngineOf(state);
    const QByteArray page = EngineBenchPage(engine);
    if (page.isEmpty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    for (auto _ : state) {
        // HTML pages are parsed whole. The output is destroyed in every iteration so memory does
        // not grow over the run.
        if (engine != ForumEngine::Discourse) {
            GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(),
                                                           size_t(page.size()));
            benchmark::DoNotOptimize(output);
            gumbo_destroy_output(&kGumboDefaultOptions, output);
            continue;
        }
        // For Discourse the JSON is decoded inside the timed loop, so its cost is part of the
        // figure beside the gumbo parses of each post.
        const QJsonArray posts = QJsonDocument::fromJson(page)
                                     .object()
                                     .value(QStringLiteral("post_stream"))
                                     .toObject()
                                     .value(QStringLiteral("posts"))
                                     .toArray();
        for (const QJsonValue& post : posts) {
            const QByteArray cooked =
                post.toObject().value(QStringLiteral("cooked")).toString().toUtf8();
            GumboOutput* output = gumbo_parse_with_options(
                &kGumboDefaultOptions, cooked.constData(), size_t(cooked.size()));
            benchmark::DoNotOptimize(output);
            gumbo_destroy_output(&kGumboDefaultOptions, output);
        }
    }
    // Labelled after the loop, so the label's work is not timed.
    Label(state, page);
}
BENCHMARK(BM_GumboAlone)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_ParsePage(benchmark::State& state) {
    const ForumEngine engine = EngineOf(state);
    // The page and address are made once, outside the timed loop. A missing fixture gives an empty
    // page, which fails as "page not read".
    const QByteArray page = EngineBenchPage(engine);
    const QString address = EngineBenchAddress(engine);
    int posts = 0;
    for (auto _ : state) {
        // A fresh result for each iteration, so no posts carry over from the one before. The post
        // count shown is that of the last parse.
        EngineThreadPage parsed;
        if (!ParseEngineThreadPage(engine, page, address, &parsed)) {
            state.SkipWithError("page not read");
            return;
        }
        posts = int(parsed.posts.size());
        benchmark::DoNotOptimize(parsed);
    }
    Label(state, page, posts);
}
BENCHMARK(BM_ParsePage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The document tree alone, the larger part of a page's parse.
void BM_BuildDocument(benchmark::State& state) {
    const ForumEngine engine = EngineOf(state);
    if (engine == ForumEngine::Discourse) {
        state.SkipWithError("JSON, no page document");
        return;
    }
    const QByteArray page = EngineBenchPage(engine);
    // The address is built inside the loop, so its small cost is part of the timing.
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildEngineDocument(page, EngineBenchAddress(engine)));
    Label(state, page);
}
BENCHMARK(BM_BuildDocument)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
