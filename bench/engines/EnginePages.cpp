/*
 * Builds the benchmark thread pages from the engine test fixtures, which are read from the
 * fixtures folder given at build time. For each HTML engine one post of its fixture is cloned
 * until the page holds the posts asked for. Discourse's JSON fixture is returned as it is. Each
 * engine is also paired with the address its page is parsed as. A missing fixture gives empty
 * bytes: the search for `begin` in an empty page fails, so RepeatPost returns empty too.
 */
#include "bench/engines/EnginePages.h"

#include <QFile>

namespace {

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(QUILLMERE_ENGINE_FIXTURES "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page with the stretch from `begin` up to `end` (one post) repeated `copies` times after
// itself, `id` in each copy replaced by a number of its own.
QByteArray RepeatPost(const QByteArray& page, const QByteArray& begin, const QByteArray& end,
                      const QByteArray& id, int copies) {
    // `end` is searched only after `begin`, and the post runs from `begin` up to, but not
    // including, `end`. The copies are inserted at `end`, right after the original post. A missing
    // `begin` or `end` gives empty bytes.
    const qsizetype from = page.indexOf(begin);
    const qsizetype to = from < 0 ? -1 : page.indexOf(end, from + begin.size());
    if (to < 0)
        return {};
    const QByteArray post = page.mid(from, to - from);
    QByteArray repeated;
    // replace changes every occurrence of `id` in the copy, numbering the copies 700000, 700001
    // and so on. With `copies` at 0 or less the page comes back unchanged.
    for (int i = 0; i < copies; ++i)
        repeated += QByteArray(post).replace(id, QByteArray::number(700000 + i));
    QByteArray result = page;
    result.insert(to, repeated);
    return result;
}

} // namespace

QByteArray EngineBenchPage(ForumEngine engine, int posts) {
    switch (engine) {
    // With the default 30 posts, 27 copies are added. The same 3 are subtracted for XenForo and
    // phpBB.
    case ForumEngine::Discuz: // three posts of the page are shown
        return RepeatPost(Fixture("discuz/thread-page1.html"), "<div id=\"post_90002\"",
                          "<div id=\"post_90003\"", "90002", posts - 3);
    case ForumEngine::XenForo:
        return RepeatPost(Fixture("xenforo/thread-page2.html"),
                          "<article class=\"message message--post js-post js-inlineModContainer  "
                          "\"\n\t\tdata-author=\"&lt;Gear",
                          "<div class=\"samCodeUnit samAlignCenter\"", "2003", posts - 3);
    case ForumEngine::Phpbb:
        return RepeatPost(Fixture("phpbb/viewtopic-page1.html"), "<div id=\"p5002\"",
                          "<hr class=\"divider\" />", "5002", posts - 3);
    case ForumEngine::Discourse:
        return Fixture("discourse/t-24680.json");
    }
    // Reached only for a value outside the cases above, giving empty bytes.
    return {};
}

QString EngineBenchAddress(ForumEngine engine) {
    switch (engine) {
    case ForumEngine::Discuz:
        return QStringLiteral("http://bbs.jiucheng.test/thread-4417-1-1.html");
    case ForumEngine::XenForo:
        return QStringLiteral("https://forums.garagetalk.test/threads/v8-swap.12345/page-2");
    case ForumEngine::Phpbb:
        return QStringLiteral("https://www.modelrail.test/forum/viewtopic.php?f=4&t=812");
    case ForumEngine::Discourse:
        return QStringLiteral("https://talk.buildlog.test/t/24680.json");
    }
    return {};
}
