/*
 * Recognises thread addresses of four forum engines and builds page addresses back from the
 * result. RecogniseThreadAddress parses the address strictly and reduces it to an origin and a
 * path. It then picks a parser by the path's last segment, in a fixed order: Discuz, phpBB,
 * XenForo by query, XenForo by path, XenForo's post link, and Discourse for whatever remains. Each
 * parser fills an EngineThreadAddress with the forum's folder as site, the thread id, page and
 * post found in the address, and a canonical address built from site and id. Numbers pass through
 * PositiveNumber, so differently written addresses of one thread share one canonical address.
 * Discourse pages after the first are built from the topic's stream of post ids.
 */
#include "server/parse/engines/EngineAddress.h"

#include "common/Utilities.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A positive decimal number as its plain text ("007" gives "7"), so that one thread has one
// canonical address; empty for anything else, a number too long for 64 bits included.
QString PositiveNumber(const QString& text) {
    // At most 18 digits are accepted, which any qint64 holds, so toLongLong cannot overflow. "0"
    // and "000" give empty.
    if (text.isEmpty() || text.size() > 18)
        return {};
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return {};
    const qint64 value = text.toLongLong();
    return value > 0 ? QString::number(value) : QString();
}

int PageNumber(const QString& text) {
    const QString number = PositiveNumber(text);
    // Anything but a positive number of at most 9 digits is page 1, the empty text included: "0",
    // "abc" and "1234567890" each give 1.
    if (number.isEmpty() || number.size() > 9)
        return 1;
    return number.toInt();
}

// Scheme, host and a port other than the scheme's default; empty for an address that is not
// an absolute http or https one.
QString Origin(const QUrl& url) {
    // Example: https on port 443 gives no port in the origin, while http on 8080 gives ":8080".
    // port() returns -1 when the address names no port.
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    QString host = url.host(QUrl::FullyEncoded).toLower();
    // QUrl's host() gives an IPv6 address without its brackets.
    if (host.contains(u':'))
        host = u'[' + host + u']'; // an IPv6 address
    QString origin = scheme + QStringLiteral("://") + host;
    const int port = url.port();
    const int defaultPort = scheme == QLatin1String("http") ? 80 : 443;
    if (port > 0 && port != defaultPort)
        origin += u':' + QString::number(port);
    return origin;
}

QString Folder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // Keeps the trailing slash: "/bbs/forum.php" gives "/bbs/", and a path without a slash gives
    // "/".
    return slash < 0 ? QStringLiteral("/") : path.left(slash + 1);
}

QString LastSegment(const QString& path) {
    // Without a slash, lastIndexOf gives -1, and the whole path is returned.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Three forms name a thread: forum.php with mod=viewthread (tid, page), forum.php with
// mod=redirect and goto=findpost (ptid, pid), and the rewritten "thread-T-P-X.html". Example:
// "thread-123-2-1.html" gives thread 123, page 2, and the canonical address site +
// "forum.php?mod=viewthread&tid=123".
std::optional<EngineThreadAddress> Discuz(const QString& origin, const QString& path,
                                          const QUrlQuery& query) {
    EngineThreadAddress thread;
    thread.engine = ForumEngine::Discuz;
    thread.site = origin + Folder(path);
    const QString file = LastSegment(path);
    if (file == QLatin1String("forum.php")) {
        const QString mod = query.queryItemValue(QStringLiteral("mod"));
        if (mod == QLatin1String("viewthread")) {
            thread.threadId = PositiveNumber(query.queryItemValue(QStringLiteral("tid")));
            thread.page = PageNumber(query.queryItemValue(QStringLiteral("page")));
        } else if (mod == QLatin1String("redirect") &&
                   query.queryItemValue(QStringLiteral("goto")) == QLatin1String("findpost")) {
            thread.threadId = PositiveNumber(query.queryItemValue(QStringLiteral("ptid")));
            thread.post = PositiveNumber(query.queryItemValue(QStringLiteral("pid")));
        }
    } else {
        static const QRegularExpression rewritten(
            QStringLiteral("^thread-(\\d+)-(\\d+)-\\d+\\.html$"));
        const auto match = rewritten.match(file);
        if (match.hasMatch()) {
            thread.threadId = PositiveNumber(match.captured(1));
            thread.page = PageNumber(match.captured(2));
        }
    }
    // Without a thread id, as for a findpost link lacking ptid, the caller goes on to the other
    // engines.
    if (thread.threadId.isEmpty())
        return std::nullopt;
    thread.canonical =
        thread.site + QStringLiteral("forum.php?mod=viewthread&tid=") + thread.threadId;
    return thread;
}

// `route` is what follows the forum's folder: "threads/slug.N/page-P" and the like.
std::optional<EngineThreadAddress> XenForo(const QString& site, const QString& route,
                                           const QString& fragment) {
    // Matches "threads/", an optional slug ending in a dot, the id, then optionally page-P,
    // post-M, unread or latest, and an optional slash. Example: "threads/some-title.42/page-3"
    // gives id 42 and page 3; "threads/42/" gives page 1 from the empty capture.
    static const QRegularExpression pattern(QStringLiteral(
        "^threads/(?:[^/]*\\.)?(\\d+)(?:/(?:page-(\\d+)|post-(\\d+)|unread|latest)?)?/?$"));
    const auto match = pattern.match(route);
    if (!match.hasMatch())
        return std::nullopt;
    EngineThreadAddress thread;
    thread.engine = ForumEngine::XenForo;
    thread.site = site;
    thread.threadId = PositiveNumber(match.captured(1));
    if (thread.threadId.isEmpty())
        return std::nullopt;
    thread.page = PageNumber(match.captured(2));
    thread.post = PositiveNumber(match.captured(3));
    // A post named only in the fragment "#post-M" is taken from there.
    if (thread.post.isEmpty() && fragment.startsWith(QLatin1String("post-")))
        thread.post = PositiveNumber(fragment.mid(5));
    // The trailing slash lets ThreadPageAddress append "page-P" directly.
    thread.canonical = site + QStringLiteral("threads/") + thread.threadId + u'/';
    return thread;
}

// XenForo's short link to a post, "posts/M/", which leads to the post's page of its thread.
std::optional<EngineThreadAddress> XenForoPost(const QString& origin, const QString& path) {
    static const QRegularExpression pattern(QStringLiteral("^(.*/)posts/(\\d+)/?$"));
    const auto match = pattern.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    // No thread id is set, so ThreadPageAddress gives nothing for this result and
    // IsOtherEngineThread refuses it.
    EngineThreadAddress thread;
    thread.engine = ForumEngine::XenForo;
    thread.site = origin + match.captured(1);
    thread.post = PositiveNumber(match.captured(2));
    if (thread.post.isEmpty())
        return std::nullopt;
    return thread;
}

std::optional<EngineThreadAddress> Phpbb(const QString& origin, const QString& path,
                                         const QUrlQuery& query, const QString& fragment) {
    EngineThreadAddress thread;
    thread.engine = ForumEngine::Phpbb;
    thread.site = origin + Folder(path);
    thread.threadId = PositiveNumber(query.queryItemValue(QStringLiteral("t")));
    thread.post = PositiveNumber(query.queryItemValue(QStringLiteral("p")));
    // When p= is absent, a post named in the fragment "#pM" is used.
    if (thread.post.isEmpty() && fragment.startsWith(u'p'))
        thread.post = PositiveNumber(fragment.mid(1));
    if (thread.threadId.isEmpty() && thread.post.isEmpty())
        return std::nullopt;
    const QString start = query.queryItemValue(QStringLiteral("start"));
    // start=0 records offset 0 and leaves the page alone. A positive offset under 10 digits sets
    // the page at 10 posts a page, so start=20 gives page 3. Any other start is ignored.
    if (start == QLatin1String("0")) {
        thread.startOffset = 0;
    } else if (const QString offset = PositiveNumber(start);
               !offset.isEmpty() && offset.size() < 10) {
        thread.startOffset = offset.toInt();
        thread.page = thread.startOffset / 10 + 1;
    }
    // A link by post alone (p=M) gets no canonical address.
    if (!thread.threadId.isEmpty())
        thread.canonical = thread.site + QStringLiteral("viewtopic.php?t=") + thread.threadId;
    return thread;
}

std::optional<EngineThreadAddress> Discourse(const QString& origin, const QString& path) {
    // Captures the folder before "t/" and up to three segments after it.
    static const QRegularExpression pattern(
        QStringLiteral("^(.*/)t/([^/]+)(?:/([^/]+))?(?:/([^/]+))?/?$"));
    const auto match = pattern.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList segments;
    for (int i = 2; i <= 4; ++i)
        if (!match.captured(i).isEmpty())
            segments << match.captured(i);
    // The JSON of a later page: "t/N/posts.json?post_ids[]=...".
    if (segments.size() == 2 && segments.last() == QLatin1String("posts.json"))
        segments.removeLast();
    // Example: "t/42/posts.json" loses its last segment and leaves "42", and "t/title/42.json"
    // becomes "title", "42". Capture 2 is never empty, so segments always holds an item.
    if (segments.last().endsWith(QLatin1String(".json")))
        segments.last().chop(5);
    auto number = [](const QString& text) { return PositiveNumber(text); };
    QString id;
    QString post;
    // One segment is "t/N", and three are "t/slug/N/M", where M must be a number. Two segments are
    // "t/slug/N" unless both are numbers. Example: "/t/some-title/42/7" gives topic 42, post 7 and
    // the canonical address origin + "/t/42".
    if (segments.size() == 1) {
        id = number(segments[0]);
    } else if (segments.size() == 2) {
        // Two numbers are a topic and a post number, as the engine routes them.
        if (!number(segments[0]).isEmpty() && !number(segments[1]).isEmpty()) {
            id = number(segments[0]);
            post = number(segments[1]);
        } else {
            id = number(segments[1]);
        }
    } else {
        id = number(segments[1]);
        post = number(segments[2]);
        if (post.isEmpty())
            return std::nullopt;
    }
    if (id.isEmpty())
        return std::nullopt;
    EngineThreadAddress thread;
    thread.engine = ForumEngine::Discourse;
    thread.site = origin + match.captured(1);
    thread.threadId = id;
    thread.post = post;
    thread.canonical = thread.site + QStringLiteral("t/") + id;
    return thread;
}

} // namespace

QString EngineName(ForumEngine engine) {
    switch (engine) {
    case ForumEngine::Discuz:
        return QStringLiteral("Discuz! X");
    case ForumEngine::XenForo:
        return QStringLiteral("XenForo 2");
    case ForumEngine::Phpbb:
        return QStringLiteral("phpBB 3");
    case ForumEngine::Discourse:
        return QStringLiteral("Discourse");
    }
    // Reached only for a value outside the four cases, which gives empty.
    return {};
}

std::optional<EngineThreadAddress> RecogniseThreadAddress(const QString& address) {
    // StrictMode makes QUrl refuse a malformed address instead of repairing it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString origin = Origin(url);
    if (origin.isEmpty())
        return std::nullopt;
    // An empty path becomes "/" so that Folder and the site built from it end in a slash.
    const QString path =
        url.path(QUrl::FullyEncoded).isEmpty() ? QStringLiteral("/") : url.path(QUrl::FullyEncoded);
    const QUrlQuery query(url);
    const QString fragment = url.fragment();
    const QString file = LastSegment(path);

    // A forum.php page that is not a thread, such as another mod, falls through to the checks
    // below.
    if (file == QLatin1String("forum.php") || file.startsWith(QLatin1String("thread-"))) {
        if (auto thread = Discuz(origin, path, query))
            return thread;
    }
    // viewtopic.php is decided by phpBB alone, with no fall-through.
    if (file == QLatin1String("viewtopic.php"))
        return Phpbb(origin, path, query, fragment);
    // The test is made on the encoded query. The route is the decoded query up to its first '&',
    // and the site ends in "index.php?", so the canonical address becomes "index.php?threads/N/".
    if (file == QLatin1String("index.php") && url.query().startsWith(QLatin1String("threads/"))) {
        // XenForo without friendly addresses: the route is the query's first item.
        const QString route = url.query(QUrl::FullyDecoded).section(u'&', 0, 0);
        return XenForo(origin + path + u'?', route, fragment);
    }
    const qsizetype threads = path.lastIndexOf(QLatin1String("/threads/"));
    // The last "/threads/" splits the path, and everything before it is the site. When the route
    // does not match, the result is nothing, and Discourse is not tried.
    if (threads >= 0)
        return XenForo(origin + path.left(threads + 1), path.mid(threads + 1), fragment);
    if (auto post = XenForoPost(origin, path))
        return post;
    return Discourse(origin, path);
}

// Needs a thread id and a page of at least 1. phpBB counts in posts: page 3 at 25 a page gives
// "&start=50", and with no size given, 10 a page is used, as Phpbb assumes when reading start.
// Discourse gets only page 1, its topic JSON; later pages come from DiscoursePageAddress.
QString ThreadPageAddress(const EngineThreadAddress& thread, int page, int postsPerPage) {
    if (thread.threadId.isEmpty() || page < 1)
        return {};
    switch (thread.engine) {
    case ForumEngine::Discuz:
        return page == 1 ? thread.canonical
                         : thread.canonical + QStringLiteral("&page=") + QString::number(page);
    case ForumEngine::XenForo:
        return page == 1 ? thread.canonical
                         : thread.canonical + QStringLiteral("page-") + QString::number(page);
    case ForumEngine::Phpbb: {
        if (page == 1)
            return thread.canonical;
        const qint64 perPage = postsPerPage > 0 ? postsPerPage : 10;
        return thread.canonical + QStringLiteral("&start=") + QString::number((page - 1) * perPage);
    }
    case ForumEngine::Discourse:
        return page == 1 ? thread.canonical + QStringLiteral(".json") : QString();
    }
    return {};
}

QList<qint64> DiscoursePageIds(const QList<qint64>& stream, int page) {
    if (page < 1)
        return {};
    // The offset is computed as qint64 so a large page number cannot overflow; mid clips the last
    // page to the ids that remain.
    const qint64 first = qint64(page - 1) * kDiscoursePostsPerPage;
    if (first >= stream.size())
        return {};
    return stream.mid(first, kDiscoursePostsPerPage);
}

int DiscoursePageCount(qsizetype streamSize) {
    if (streamSize <= 0)
        return 1;
    // Ceiling division: with K a page, K ids give 1 page and K + 1 give 2. An empty stream still
    // counts as one page.
    return int((streamSize + kDiscoursePostsPerPage - 1) / kDiscoursePostsPerPage);
}

QString DiscoursePageAddress(const EngineThreadAddress& thread, const QList<qint64>& stream,
                             int page) {
    if (thread.engine != ForumEngine::Discourse || thread.threadId.isEmpty())
        return {};
    if (page == 1)
        return ThreadPageAddress(thread, 1);
    const QList<qint64> ids = DiscoursePageIds(stream, page);
    if (ids.isEmpty())
        return {};
    // Example: ids 5 and 6 give canonical + "/posts.json?post_ids[]=5&post_ids[]=6", which
    // RecogniseThreadAddress reads back as the same topic.
    QString address = thread.canonical + QStringLiteral("/posts.json?");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            address += u'&';
        address += QStringLiteral("post_ids[]=") + QString::number(ids[i]);
    }
    return address;
}

bool IsOtherEngineThread(const QString& address) {
    // True only when ClassifyForumAddress gives 0 and the address names a thread id. Post-only
    // links, such as phpBB's p=M or XenForo's posts/M/, give false.
    if (ClassifyForumAddress(address) != 0)
        return false;
    const auto thread = RecogniseThreadAddress(address);
    return thread && !thread->threadId.isEmpty();
}

// Each form listed matches a branch of RecogniseThreadAddress.
QString UnrecognisedThreadAddressMessage() {
    return QStringLiteral(
        "无法识别的网址。可以关注的帖子网址：\n"
        "Discuz! X：forum.php?mod=viewthread&tid=N 或 thread-N-P-1.html\n"
        "XenForo 2：/threads/标题.N/、/threads/N/、/threads/标题.N/page-P、/threads/标题.N/post-M\n"
        "phpBB 3：viewtopic.php?t=N（可带 f=、start=）或 viewtopic.php?p=M#pM\n"
        "Discourse：/t/标题/N、/t/N、/t/标题/N/楼层");
}
