#include "bench/support/BenchData.h"

#include <QDir>

QString BenchBaseFolder() {
    const QString base = qEnvironmentVariable("QUILLMERE_BENCH_DIR", QDir::tempPath());
    QDir().mkpath(base);
    return base;
}

QList<ThreadPost> BenchPagePosts(int page, int count, int authors,
                                 const std::function<QString(int, int)>& text) {
    QList<ThreadPost> posts;
    posts.reserve(count);
    for (int i = 0; i < count; ++i)
        posts.append(ThreadPost{page, QStringLiteral("作者%1").arg(i % authors),
                                QStringLiteral("2020-%1-%2 %3:%4:00")
                                    .arg(1 + page % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + page % 28, 2, 10, QLatin1Char('0'))
                                    .arg(i / 60, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0')),
                                text(page, i)});
    return posts;
}
