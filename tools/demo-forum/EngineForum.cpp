/*
 * Simulates threads of four forum engines in memory and serves their pages the way each engine
 * lays them out. The constructor builds the fixed threads from kThreads, with posts drawn
 * deterministically from the seed, and Grow appends posts later. Answer routes an engine request
 * to a thread id and page, checks the busy spell and then the access wall, and renders HTML
 * (GBK-encoded where flagged) or JSON. Describe and List report what a reader should extract from
 * those pages. Public entry points take mutex_, and the helpers they call (Find, AnswerBusy,
 * AnswerWall, the renderers) run under it.
 */
#include "tools/demo-forum/EngineForum.h"

#include "tools/demo-forum/DemoRandom.h"
#include "tools/demo-forum/DemoText.h"
#include "tools/demo-forum/GbkEncoder.h"
#include "tools/demo-forum/HtmlText.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>

namespace {

// A thread the forum always has.
struct ThreadSeed {
    // Key of threads_ and part of every address. It also seeds the thread's random stream (0xE000
    // + id) and prefixes every post id.
    int id;
    DemoEngine engine;
    const char* title;
    // Part of the XenForo and Discourse addresses. It is empty for engines whose addresses carry
    // only the id.
    const char* slug;
    // Serves the page body encoded as GBK, with the content type and meta charset naming gbk,
    // instead of UTF-8.
    bool gbk;
    // Drives PageCount, the post range of each rendered page, and the phpBB start offset step.
    int perPage;
    // Number of posts generated at start. For example, 61 posts at 10 per page gives (61 + 9) / 10
    // = 7 pages.
    int posts;
};

// Each engine's default posts per page; the post counts leave a last page of one post.
const ThreadSeed kThreads[] = {
    {3001, DemoEngine::Discuz, "【连载】山城旧事：老邮差的三十年", "", false, 10, 61},
    {3002, DemoEngine::Discuz, "【GBK】江南小镇的茶馆往事", "", true, 10, 21},
    {3101, DemoEngine::XenForo, "Build Thread - V8 swap into a '72 pickup & more", "build-thread",
     false, 20, 81},
    {3201, DemoEngine::Phpbb, "Layout build: <Harbour> branch line in N scale", "", false, 10, 41},
    {3301, DemoEngine::Discourse, "Cabin build log: from piers to roof", "cabin-build-log", false,
     20, 61},
    // Long threads for measuring a whole walk.
    {3901, DemoEngine::Discuz, "百页长帖：城南旧事", "", false, 10, 1000},
    {3902, DemoEngine::XenForo, "Hundred pages of restoration", "hundred-pages", false, 20, 2000},
    {3903, DemoEngine::Phpbb, "Hundred pages of track plans", "", false, 10, 1000},
    {3904, DemoEngine::Discourse, "Hundred pages of woodworking", "hundred-pages", false, 20, 2000},
};

// Index 0 always writes a thread's first post. The quotes, brackets and ampersand make every
// renderer's escaping visible in names.
const char* const kEnglishAuthors[] = {"Rusty Nuts", "Sparky",      "<Gear> & \"Head\" 's",
                                       "pinecone",   "sawdust_sam", "northwoods"};
const char* const kChineseAuthors[] = {"老邮差", "<雾> & \"山\"'s", "茶客", "山城读者", "江南"};
// Word pool for englishSentence. Which word comes out depends only on the draws from the post's
// random stream.
const char* const kWords[] = {"the",   "frame", "rail",  "was",  "cleaned", "and",   "painted",
                              "today", "next",  "step",  "is",   "wiring",  "a",     "small",
                              "piece", "of",    "brass", "fits", "well",    "after", "sanding"};

// 2024-01-05 08:00 UTC: the first post of every thread.
constexpr int64_t kThreadStart = 1704441600;

// Draw order matters: the count, each word and the chance of the markup token all come from the
// same stream, so adding or reordering a draw changes every later text of the post.
QString englishSentence(DemoRandom& random) {
    QStringList words;
    const int count = random.Between(4, 10);
    for (int i = 0; i < count; ++i)
        words << QString::fromLatin1(kWords[random.Below(std::size(kWords))]);
    // Capitalizes the first letter of the first word in place.
    words[0][0] = words[0][0].toUpper();
    // Some texts carry the characters markup must escape.
    if (random.Chance(10))
        words << QStringLiteral("<1\" & 'x'");
    return words.join(QLatin1Char(' ')) + QLatin1Char('.');
}

// UTC view, used where a page or JSON states an explicit offset.
QDateTime utc(int64_t epoch) {
    return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
}
// Local-time view, which depends on the time zone of the machine running the demo. Describe uses
// it too, so the expected times match the rendered ones.
QDateTime local(int64_t epoch) {
    return QDateTime::fromSecsSinceEpoch(epoch);
}
// The suffix is literal "+0000", which is correct only because the time is UTC.
QString isoUtc(int64_t epoch) {
    return utc(epoch).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+0000"));
}
QString esc(const QString& text) {
    return HtmlEscape(text);
}
QString num(int64_t n) {
    return QString::number(n);
}

// A post written in the last week shows its time as the engines do, relative to now.
bool recent(int64_t epoch) {
    // The window is 7 * 86400 = 604800 seconds. Posts stamped by Grow from the current time fall
    // inside it and get each engine's relative or short form.
    return QDateTime::currentSecsSinceEpoch() - epoch < 7 * 86400;
}

} // namespace

// Each thread's stream depends only on the seed and its id, so a thread's posts do not change when
// rows of kThreads are added or reordered. A lastEpoch of 0 selects the generation schedule in
// AddPosts.
EngineForum::EngineForum(uint64_t seed, QString pictureOrigin,
                         std::map<DemoEngine, QString> origins)
    : seed_(seed), pictureOrigin_(std::move(pictureOrigin)), origins_(std::move(origins)) {
    for (const ThreadSeed& s : kThreads) {
        Thread thread;
        thread.id = s.id;
        thread.engine = s.engine;
        thread.title = QString::fromUtf8(s.title);
        thread.slug = QString::fromUtf8(s.slug);
        thread.gbk = s.gbk;
        thread.perPage = s.perPage;
        thread.stream = MixSeed(seed, 0xE000 + s.id);
        AddPosts(thread, s.posts, 0);
        threads_.emplace(s.id, std::move(thread));
    }
}

// Each post draws from MixSeed(stream, index), so a post's author, text, quote and pictures depend
// only on its position. With lastEpoch 0, times follow the start schedule. Otherwise the count
// posts end at lastEpoch, one minute apart. A final pass over the whole thread moves any quote off
// a hidden post to the post before it, or drops it at index 0.
void EngineForum::AddPosts(Thread& thread, int count, int64_t lastEpoch) const {
    const bool chinese = thread.engine == DemoEngine::Discuz;
    for (int k = 0; k < count; ++k) {
        const int index = static_cast<int>(thread.posts.size());
        DemoRandom random(MixSeed(thread.stream, static_cast<uint64_t>(index)));
        EnginePost post;
        // For example, thread 3001, index 0 gives 300100001. Ids stay distinct while a thread has
        // fewer than 100000 posts.
        post.id = thread.id * 100000LL + index + 1;
        if (chinese)
            post.author =
                QString::fromUtf8(kChineseAuthors[random.Below(std::size(kChineseAuthors))]);
        else
            post.author =
                QString::fromUtf8(kEnglishAuthors[random.Below(std::size(kEnglishAuthors))]);
        // The author draw above still runs for index 0, so every post makes its later draws at the
        // same position in its stream.
        if (index == 0)
            post.author = chinese ? QString::fromUtf8(kChineseAuthors[0])
                                  : QString::fromUtf8(kEnglishAuthors[0]);
        // Whole minutes: Discuz! shows older times to the minute. Every post is later than the
        // one before, so no author has two posts of one time on a page (a reader keys a post by
        // page, author and time).
        post.epoch = lastEpoch > 0 ? lastEpoch - (count - 1 - k) * 60
                                   : kThreadStart + index * 3000LL + random.Below(40) * 60;
        // Grow mode example: count 3 and lastEpoch T give T-120, T-60 and T. The clamp below keeps
        // times rising. If a second Grow lands in the same minute T, its posts move to T+60, T+120
        // and T+180.
        if (index > 0)
            post.epoch = std::max(post.epoch, thread.posts.back().epoch + 60);
        const int lines = random.Between(1, 3);
        for (int i = 0; i < lines; ++i)
            post.lines << (chinese ? DemoSentence(random) : englishSentence(random));
        // Indexes 2, 9, 16 and so on quote one of the few posts just before them. For index 9 the
        // quoted index is 8 - random.Below(3).
        if (index > 1 && index % 7 == 2)
            post.quoted = index - 1 - random.Below(std::min(index - 1, 3));
        // Indexes 1, 6, 11 and so on get pictures. The paths are relative, such as
        // "/pic/3001/p300100002-0.png", and the renderers put pictureOrigin_ in front. The
        // trailing number counts the post's pictures from 0.
        if (index % 5 == 1)
            for (int p = random.Between(1, 2); p > 0; --p)
                post.pictures << QStringLiteral("/pic/%1/p%2-%3.png")
                                     .arg(thread.id)
                                     .arg(post.id)
                                     .arg(post.pictures.size());
        // Indexes 0, 4, 8 and so on carry a signature.
        if (index % 4 == 0)
            post.signature = chinese ? QStringLiteral("山城的雾，邮包的绿。")
                                     : QStringLiteral("'72 C10 | 350 SBC");
        // A deleted or hidden post now and then, never the first or the last.
        post.hidden = index % 13 == 6 && lastEpoch == 0 && index + 1 < count;
        if (post.hidden && post.quoted >= 0)
            post.quoted = -1;
        thread.posts.push_back(std::move(post));
    }
    // A quote never names a hidden post.
    for (EnginePost& post : thread.posts)
        if (post.quoted >= 0 && thread.posts[post.quoted].hidden)
            post.quoted = post.quoted > 0 ? post.quoted - 1 : -1;
}

// Returns nullptr for an unknown id, including the 0 that Answer leaves for an unmatched path.
EngineForum::Thread* EngineForum::Find(int id) {
    const auto found = threads_.find(id);
    return found == threads_.end() ? nullptr : &found->second;
}

namespace {

// Monotonic time, so the waits recorded in BusySpell do not jump when the wall clock is changed.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Replaces any earlier spell for the thread, counters included, so Busy reports only this spell.
// The next count requests to the thread get status, with Retry-After set to seconds, either as a
// number or as a date.
void EngineForum::SetBusy(int id, int count, int status, int seconds, bool asDate) {
    std::lock_guard lock(mutex_);
    BusySpell& spell = busy_[id];
    spell = BusySpell();
    spell.left = count;
    spell.status = status;
    spell.seconds = seconds;
    spell.asDate = asDate;
}

QJsonObject EngineForum::Busy(int id) {
    std::lock_guard lock(mutex_);
    // Checks count first, so reading an unknown id does not insert an entry into busy_.
    const BusySpell spell = busy_.count(id) ? busy_[id] : BusySpell();
    return QJsonObject{{"thread", id},
                       {"left", spell.left},
                       {"answered", spell.answered},
                       {"waitedMs", static_cast<qint64>(spell.waitedMs)}};
}

// Only "login" and "check" are stored. Any other kind clears the wall, and the empty return tells
// the caller that none is in force.
QString EngineForum::SetWall(int id, const QString& kind) {
    std::lock_guard lock(mutex_);
    if (kind == QLatin1String("login") || kind == QLatin1String("check")) {
        walls_[id] = kind;
        return kind;
    }
    walls_.erase(id);
    return QString();
}

// Runs under the lock Answer holds. "check" answers the same 403 page for every engine. "login"
// answers in each engine's own form, and for Discuz and phpBB with status 200, so only the body
// tells it apart from a thread page.
bool EngineForum::AnswerWall(const Thread& thread, EngineAnswer* answer) const {
    const auto it = walls_.find(thread.id);
    if (it == walls_.end())
        return false;
    answer->contentType = "text/html; charset=utf-8";
    answer->headers.clear();
    if (it->second == QLatin1String("check")) {
        // A protection service's interstitial, the same in front of every engine.
        answer->status = 403;
        answer->body = "<!DOCTYPE html><html lang=\"en-US\"><head><title>Just a moment...</title>"
                       "</head><body><div class=\"main-wrapper\"><form id=\"challenge-form\" "
                       "action=\"/?__cf_chl_f_tk=x\" method=\"POST\"></form></div><script>"
                       "window._cf_chl_opt={cType:'managed'};</script><script "
                       "src=\"/cdn-cgi/challenge-platform/h/g/orchestrate/chl_page/v1\">"
                       "</script></body></html>";
        return true;
    }
    switch (thread.engine) {
    case DemoEngine::Discuz:
        answer->status = 200;
        answer->body =
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>提示信息"
                           "</title></head><body><div id=\"wp\" class=\"wp\"><div id=\"ct\" "
                           "class=\"wp cl w\"><div class=\"nfl\" id=\"main_succeed\" "
                           "style=\"display: none\"></div><div class=\"nfl\" "
                           "id=\"main_messaqge\"><div id=\"messagetext\"><p>抱歉，您尚未登录，"
                           "没有权限访问该版块</p></div><div id=\"messagelogin\"></div></div>"
                           "</div></div></body></html>")
                .toUtf8();
        break;
    case DemoEngine::XenForo:
        answer->status = 403;
        answer->body = "<!DOCTYPE html><html id=\"XF\" lang=\"en-US\" data-app=\"public\" "
                       "data-template=\"login\"><head><title>Log in | Forum</title></head>"
                       "<body><div class=\"p-body-pageContent\"><div class=\"blockMessage\">"
                       "You must be logged-in to do that.</div></div></body></html>";
        break;
    case DemoEngine::Phpbb:
        answer->status = 200;
        answer->body = "<!DOCTYPE html><html dir=\"ltr\" lang=\"en-gb\"><head><title>Login"
                       "</title></head><body id=\"phpbb\"><form action=\"./ucp.php?mode=login\""
                       " method=\"post\" id=\"login\"><div class=\"panel\"><h2 "
                       "class=\"login-title\">The board requires you to be registered and logged "
                       "in to view this forum.</h2></div></form></body></html>";
        break;
    case DemoEngine::Discourse:
        answer->status = 403;
        answer->contentType = "application/json; charset=utf-8";
        answer->body = R"({"errors":["You are not permitted to view the requested resource."],)"
                       R"("error_type":"not_logged_in"})";
        break;
    }
    return true;
}

// Runs under the lock Answer holds. While requests remain in the spell, each one gets the busy
// status and is counted. The first request after the spell runs out records waitedMs, once, while
// it is still negative. For example, with the last busy answer at 1000 ms and the next request at
// 3500 ms, waitedMs is 2500.
bool EngineForum::AnswerBusy(int id, EngineAnswer* answer) {
    const auto it = busy_.find(id);
    if (it == busy_.end())
        return false;
    BusySpell& spell = it->second;
    const int64_t now = SteadyMs();
    if (spell.left <= 0) {
        if (spell.answered > 0 && spell.waitedMs < 0)
            spell.waitedMs = now - spell.lastMs;
        return false;
    }
    --spell.left;
    ++spell.answered;
    spell.lastMs = now;
    answer->status = spell.status;
    answer->contentType = "text/html; charset=utf-8";
    answer->body = spell.status == 429
                       ? "<html><body><h1>429 Too Many Requests</h1></body></html>"
                       : "<html><body><h1>503 Service Unavailable</h1></body></html>";
    // With asDate the value is an HTTP date: the current UTC time plus seconds, written with a
    // literal 'GMT'. Otherwise it is the plain count, such as "30".
    const QString retry = spell.asDate
                              ? QDateTime::currentDateTimeUtc()
                                    .addSecs(spell.seconds)
                                    .toString(QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                              : QString::number(spell.seconds);
    answer->headers.emplace_back("Retry-After", retry.toStdString());
    return true;
}

bool EngineForum::Knows(int id) {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

// Rounds up, and an empty thread still has one page. For example, 61 posts at 10 per page gives 7.
int EngineForum::PageCount(const Thread& thread) const {
    return std::max<int>(1, (static_cast<int>(thread.posts.size()) + thread.perPage - 1) /
                                thread.perPage);
}

// Adds three posts ending at the current minute, rounded down by / 60 * 60, and returns the new
// page count, or 0 for an unknown id. For example, 61 posts grow to 64 and stay on 7 pages, while
// 60 posts would grow to 63 on 7 pages.
int EngineForum::Grow(int id) {
    std::lock_guard lock(mutex_);
    Thread* thread = Find(id);
    if (!thread)
        return 0;
    ++thread->grown;
    AddPosts(*thread, 3, QDateTime::currentSecsSinceEpoch() / 60 * 60);
    return PageCount(*thread);
}

// An engine with no origin yields an empty string, so its addresses become bare paths.
QString EngineForum::ThreadOrigin(const Thread& thread) const {
    const auto found = origins_.find(thread.engine);
    return found == origins_.end() ? QString() : found->second;
}

// For page 3: the Discuz form appends "&page=3", XenForo appends "page-3" after
// "/threads/slug.id/", and phpBB appends "&start=20" at 10 per page. Discourse has one address per
// topic, so page is ignored.
QString EngineForum::PageAddress(const Thread& thread, int page) const {
    const QString origin = ThreadOrigin(thread);
    switch (thread.engine) {
    case DemoEngine::Discuz:
        return origin + QStringLiteral("/forum.php?mod=viewthread&tid=%1").arg(thread.id) +
               (page > 1 ? QStringLiteral("&page=%1").arg(page) : QString());
    case DemoEngine::XenForo:
        return origin + QStringLiteral("/threads/%1.%2/").arg(thread.slug).arg(thread.id) +
               (page > 1 ? QStringLiteral("page-%1").arg(page) : QString());
    case DemoEngine::Phpbb:
        return origin + QStringLiteral("/viewtopic.php?t=%1").arg(thread.id) +
               (page > 1 ? QStringLiteral("&start=%1").arg((page - 1) * thread.perPage)
                         : QString());
    case DemoEngine::Discourse:
        return origin + QStringLiteral("/t/%1/%2").arg(thread.slug).arg(thread.id);
    }
    return {};
}

// Returns an empty string for an unknown id.
QString EngineForum::FirstPage(int id) {
    std::lock_guard lock(mutex_);
    const Thread* thread = Find(id);
    return thread ? PageAddress(*thread, 1) : QString();
}

// What a reader of the engine's page takes for the post's text: a quote keeps its heading and
// text, pictures and signatures are not text.
QString EngineForum::ExpectedContent(const Thread& thread, const EnginePost& post) const {
    QString text;
    // Each engine's quote heading mirrors how that renderer's quote block reads as text, using the
    // same time format and taking only the quoted post's first line. Change the two together, or
    // Describe will no longer match the pages.
    if (post.quoted >= 0) {
        const EnginePost& q = thread.posts[post.quoted];
        switch (thread.engine) {
        case DemoEngine::Discuz:
            text = q.author + QStringLiteral(" 发表于 ") +
                   local(q.epoch).toString(QStringLiteral("yyyy-M-d HH:mm")) + QLatin1Char('\n') +
                   q.lines.first() + QStringLiteral("\n\n");
            break;
        case DemoEngine::XenForo:
            text = q.author + QStringLiteral(" said:\n") + q.lines.first() + QLatin1Char('\n');
            break;
        case DemoEngine::Phpbb:
            text = q.author + QStringLiteral(" wrote: ↑") +
                   local(q.epoch).toString(QStringLiteral("ddd MMM dd, yyyy h:mm ap")) +
                   QLatin1Char(' ') + q.lines.first() + QLatin1Char('\n');
            break;
        case DemoEngine::Discourse:
            text = q.author + QStringLiteral(":\n") + q.lines.first() + QLatin1Char('\n');
            break;
        }
    }
    // The post's own lines follow, joined by newlines. Pictures and signatures are left out.
    return text + post.lines.join(QLatin1Char('\n'));
}

// Hidden posts are skipped, but page numbers come from each post's index among all posts, so
// hidden posts still take their place on a page. For example, index 19 at 10 per page is on page
// 2. Picture addresses are made absolute. An unknown id gives an empty object.
QJsonObject EngineForum::Describe(int id) {
    std::lock_guard lock(mutex_);
    const Thread* thread = Find(id);
    if (!thread)
        return {};
    QJsonArray posts;
    for (size_t i = 0; i < thread->posts.size(); ++i) {
        const EnginePost& post = thread->posts[i];
        if (post.hidden)
            continue;
        QJsonArray pictures;
        for (const QString& path : post.pictures)
            pictures.append(pictureOrigin_ + path);
        posts.append(
            QJsonObject{{"page", static_cast<int>(i) / thread->perPage + 1},
                        {"author", post.author},
                        {"time", local(post.epoch).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                        {"content", ExpectedContent(*thread, post)},
                        {"pictures", pictures}});
    }
    return QJsonObject{{"thread", thread->id},
                       {"title", thread->title},
                       {"pages", PageCount(*thread)},
                       {"firstPage", PageAddress(*thread, 1)},
                       {"posts", posts}};
}

QJsonArray EngineForum::List() {
    std::lock_guard lock(mutex_);
    // The names are indexed by the engine's enum value, in this order.
    static const char* const names[] = {"discuz", "xenforo", "phpbb", "discourse"};
    QJsonArray list;
    for (const auto& [id, thread] : threads_)
        list.append(QJsonObject{{"thread", id},
                                {"engine", QString::fromLatin1(names[int(thread.engine)])},
                                {"title", thread.title},
                                {"gbk", thread.gbk},
                                {"pages", PageCount(thread)},
                                {"firstPage", PageAddress(thread, 1)}});
    return list;
}

// Per engine, the path and query are turned into an id and page. A path that matches nothing
// leaves id 0, which no thread has, so the default EngineAnswer is returned. A thread is served
// only on its own engine's host. Busy is checked before the wall, so a walled thread that is also
// busy answers busy until the spell runs out.
EngineAnswer EngineForum::Answer(DemoEngine engine, const QString& path, const QString& query) {
    std::lock_guard lock(mutex_);
    const QUrlQuery items(query);
    int id = 0;
    int page = 1;
    const QString lower = path.toLower();
    EngineAnswer answer;
    switch (engine) {
    case DemoEngine::Discuz: {
        // Matched against the lowercased path. The second number is the page.
        static const QRegularExpression rewritten(
            QStringLiteral("^/thread-(\\d{1,9})-(\\d{1,9})-\\d+\\.html$"));
        // Two address forms: the query form below and the rewritten
        // "thread-<tid>-<page>-<n>.html". A page value that does not parse gives 0, which the
        // clamp later turns into 1.
        if (lower == QLatin1String("/forum.php") &&
            items.queryItemValue(QStringLiteral("mod")) == QLatin1String("viewthread")) {
            id = items.queryItemValue(QStringLiteral("tid")).toInt();
            if (items.hasQueryItem(QStringLiteral("page")))
                page = items.queryItemValue(QStringLiteral("page")).toInt();
        } else if (const auto m = rewritten.match(lower); m.hasMatch()) {
            id = m.captured(1).toInt();
            page = m.captured(2).toInt();
        }
        break;
    }
    case DemoEngine::XenForo: {
        // The slug is optional and not compared with the thread's. For example,
        // "/threads/anything.3101/page-3" and "/threads/3101/" both reach thread 3101, at pages 3
        // and 1.
        static const QRegularExpression thread(
            QStringLiteral("^/threads/(?:[a-z0-9-]*\\.)?(\\d{1,9})/(?:page-(\\d{1,9}))?$"));
        if (const auto m = thread.match(lower); m.hasMatch()) {
            id = m.captured(1).toInt();
            page = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        }
        break;
    }
    case DemoEngine::Phpbb:
        // The page is taken from start further down, once the thread's perPage is known.
        if (lower == QLatin1String("/viewtopic.php")) {
            id = items.queryItemValue(QStringLiteral("t")).toInt();
            page = 1;
        }
        break;
    case DemoEngine::Discourse: {
        // Accepts "/t/slug/id", "/t/id.json" and "/t/id/posts.json". This branch answers directly
        // because Discourse pages are JSON and have no page number.
        static const QRegularExpression topic(
            QStringLiteral("^/t/(?:[a-z0-9-]+/)?(\\d{1,9})(\\.json|/posts\\.json)?/?$"));
        const auto m = topic.match(lower);
        if (!m.hasMatch())
            return answer;
        Thread* thread = Find(m.captured(1).toInt());
        if (!thread || thread->engine != engine)
            return answer;
        if (AnswerBusy(thread->id, &answer) || AnswerWall(*thread, &answer))
            return answer;
        answer.status = 200;
        answer.contentType = "application/json; charset=utf-8";
        if (m.captured(2) == QLatin1String("/posts.json")) {
            QList<int64_t> ids;
            // Decoded fully, so a bracket sent percent-encoded in "post_ids[]" still matches the
            // key. Every repeat of the key adds one id.
            for (const auto& [key, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded))
                if (key == QLatin1String("post_ids[]"))
                    ids.append(value.toLongLong());
            answer.body = DiscoursePosts(*thread, ids);
        } else {
            // The HTML address is answered with the same JSON: the reader asks for the JSON.
            answer.body = DiscourseTopic(*thread);
        }
        return answer;
    }
    }
    Thread* thread = Find(id);
    if (!thread || thread->engine != engine)
        return answer;
    if (AnswerBusy(thread->id, &answer) || AnswerWall(*thread, &answer))
        return answer;
    // For example, start=20 or start=25 at 10 per page both give page 3. A missing start gives 0,
    // which means page 1.
    if (engine == DemoEngine::Phpbb)
        page = items.queryItemValue(QStringLiteral("start")).toInt() / thread->perPage + 1;
    // Past the last page the engines show the last page; before the first, the first.
    page = std::clamp(page, 1, PageCount(*thread));
    answer.status = 200;
    QString html;
    if (engine == DemoEngine::Discuz)
        html = RenderDiscuz(*thread, page);
    else if (engine == DemoEngine::XenForo)
        html = RenderXenForo(*thread, page);
    else
        html = RenderPhpbb(*thread, page);
    // Only the body encoding changes here. RenderDiscuz declares gbk in its meta charset from the
    // same flag.
    if (thread->gbk) {
        answer.contentType = "text/html; charset=gbk";
        answer.body = EncodeGbk(html);
    } else {
        answer.body = html.toUtf8();
    }
    return answer;
}

// Discuz! X3.2's default template (forum/viewthread and viewthread_node), its clutter cut to a
// part of each kind: navigation, page boxes, the author column, signatures, the reply box.
QString EngineForum::RenderDiscuz(const Thread& thread, int page) const {
    const int pages = PageCount(thread);
    const QString tid = num(thread.id);
    // The links are relative and resolve against the <base href> set to the thread's origin in the
    // head.
    auto pageLink = [&](int p) { return QStringLiteral("thread-%1-%2-1.html").arg(tid).arg(p); };
    QString bar = QStringLiteral("<div class=\"pg\">");
    if (page > 1)
        bar += QStringLiteral("<a href=\"%1\" class=\"prev\">&nbsp;&nbsp;</a>")
                   .arg(pageLink(page - 1));
    // Shows from page - 4 to page + 5, within the thread's range. For example, page 7 of 100 shows
    // 3 to 12, and then a last link "... 100", because 100 > 12.
    for (int p = std::max(1, page - 4); p <= std::min(pages, page + 5); ++p)
        bar += p == page ? QStringLiteral("<strong>%1</strong>").arg(p)
                         : QStringLiteral("<a href=\"%1\">%2</a>").arg(pageLink(p)).arg(p);
    if (pages > page + 5)
        bar += QStringLiteral("<a href=\"%1\" class=\"last\">... %2</a>")
                   .arg(pageLink(pages))
                   .arg(pages);
    // A page-number input and the total, as the engine's jump box shows them.
    bar += QStringLiteral(
               "<label><input type=\"text\" name=\"custompage\" class=\"px\" size=\"2\" "
               "title=\"输入页码，按回车快速跳转\" value=\"%1\" /><span title=\"共 %2 页\"> / %2 "
               "页</span></label>")
               .arg(page)
               .arg(pages);
    if (page < pages)
        bar += QStringLiteral("<a href=\"%1\" class=\"nxt\">下一页</a>").arg(pageLink(page + 1));
    bar += QStringLiteral("</div>");

    // The multi-argument arg fills %1 to %6 in one pass, so text it inserts, such as the escaped
    // title, is not scanned again for placeholders. %1 is the charset, %3 the page suffix for page
    // 2 and later, and %4 the base origin.
    QString html =
        QStringLiteral(
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n<meta "
            "http-equiv=\"Content-Type\" "
            "content=\"text/html; charset=%1\" />\n<title>%2%3 - 原创文学 -  示例论坛 -  Powered "
            "by "
            "Discuz!</title>\n<meta name=\"generator\" content=\"Discuz! X3.2\" />\n<base "
            "href=\"%4/\" "
            "/>\n<script type=\"text/javascript\">var STYLEID = '1', charset = '%1', discuz_uid = "
            "'0';</script>\n</head>\n<body id=\"nv_forum\" class=\"pg_viewthread\">\n<div "
            "id=\"hd\"><div class=\"wp\"><div id=\"nv\"><ul><li class=\"a\" id=\"mn_forum\"><a "
            "href=\"forum.php\">论坛<span>BBS</span></a></li></ul></div></div></div>\n<div "
            "id=\"wp\" "
            "class=\"wp\">\n<div id=\"pt\" class=\"bm cl\"><div class=\"z\"><a href=\"./\" "
            "class=\"nvhm\" title=\"首页\">示例论坛</a><em>&raquo;</em><a "
            "href=\"forum.php\">论坛</a> "
            "<em>&rsaquo;</em> <a href=\"%5\">%2</a></div></div>\n<div id=\"ct\" class=\"wp "
            "cl\">\n<div "
            "id=\"pgt\" class=\"pgs mbm cl \">\n<div class=\"pgt\">%6</div>\n<span class=\"y pgb\" "
            "id=\"visitedforums\"><a href=\"forum-36-1.html\">返回列表</a></span>\n</div>\n<div "
            "id=\"postlist\" class=\"pl bm\">\n<table cellspacing=\"0\" cellpadding=\"0\"><tr><td "
            "class=\"pls ptn pbn\"><div class=\"hm ptn\"><span class=\"xg1\">查看:</span> <span "
            "class=\"xi1\">20871</span></div></td>\n<td class=\"plc ptm pbn vwthd\"><h1 "
            "class=\"ts\"><span id=\"thread_subject\">%2</span></h1></td></tr></table>\n")
            .arg(thread.gbk ? QStringLiteral("gbk") : QStringLiteral("utf-8"), esc(thread.title),
                 page > 1 ? QStringLiteral(" - 第%1页").arg(page) : QString(), ThreadOrigin(thread),
                 pageLink(1), bar);
    // For example, page 7 at 10 per page with 61 posts covers only index 60.
    const int first = (page - 1) * thread.perPage;
    const int last = std::min<int>(first + thread.perPage, thread.posts.size());
    for (int i = first; i < last; ++i) {
        const EnginePost& post = thread.posts[i];
        const QString pid = num(post.id);
        // A user id from 1000 to 9999, derived from the author name, so the same author shows the
        // same id throughout the page.
        const QString uid = num(1000 + qHash(post.author) % 9000);
        QString when;
        // Recent posts show a whole number of minutes, at least 1, with the exact time in the
        // title. For example, a post 150 seconds old shows 2. Older posts show the date to the
        // minute.
        if (recent(post.epoch))
            when = QStringLiteral("发表于 <span title=\"%1\">%2&nbsp;分钟前</span>")
                       .arg(local(post.epoch).toString(QStringLiteral("yyyy-M-d HH:mm:ss")))
                       .arg(std::max<int64_t>(1, (QDateTime::currentSecsSinceEpoch() - post.epoch) /
                                                     60));
        else
            when = QStringLiteral("发表于 ") +
                   local(post.epoch).toString(QStringLiteral("yyyy-M-d HH:mm"));
        html +=
            QStringLiteral(
                "<div id=\"post_%1\" ><table id=\"pid%1\" class=\"plhin\" summary=\"pid%1\" "
                "cellspacing=\"0\" cellpadding=\"0\">\n<tr>\n<td class=\"pls\" "
                "rowspan=\"2\">\n<div "
                "id=\"favatar%1\" class=\"pls cl favatar\">\n<div class=\"pi\">\n<div "
                "class=\"authi\"><a href=\"space-uid-%2.html\" target=\"_blank\" "
                "class=\"xw1\">%3</a>\n</div>\n</div>\n<div><div class=\"avatar\"><a "
                "href=\"space-uid-%2.html\" class=\"avtm\" target=\"_blank\"><img "
                "src=\"uc_server/avatar.php?uid=%2&size=middle\" /></a></div></div>\n</td>\n<td "
                "class=\"plc\">\n<div class=\"pi\">\n<strong><a "
                "href=\"forum.php?mod=redirect&goto=findpost&ptid=%4&pid=%1\" "
                "id=\"postnum%1\"><em>%5</em><sup>#</sup></a></strong>\n"
                "<div class=\"pti\">\n<div class=\"pdbt\"></div>\n<div class=\"authi\">\n<img "
                "class=\"authicn vm\" id=\"authicon%1\" "
                "src=\"static/image/common/online_member.gif\" "
                "/>\n<em id=\"authorposton%1\">%6</em>\n<span class=\"pipe\">|</span>\n<a "
                "href=\"forum.php?mod=viewthread&amp;tid=%4&amp;page=1&amp;authorid=%2\" "
                "rel=\"nofollow\">只看该作者</a>\n</div>\n</div>\n</div><div class=\"pct\"><div "
                "class=\"pcb\">\n")
                .arg(pid, uid, esc(post.author), tid, num(i + 1), when);
        // A hidden post shows only a locked notice in place of its message. The signature row
        // below is still filled.
        if (post.hidden) {
            html += QStringLiteral(
                "<div class=\"locked\">提示: <em>作者被禁止或删除 内容自动屏蔽</em></div>\n");
        } else {
            QString message;
            // The quote heading uses the same author and "yyyy-M-d HH:mm" local time that
            // ExpectedContent expects, followed by the quoted post's first line.
            if (post.quoted >= 0) {
                const EnginePost& q = thread.posts[post.quoted];
                message += QStringLiteral(
                               "<div class=\"quote\"><blockquote><font size=\"2\"><a "
                               "href=\"%1/"
                               "forum.php?mod=redirect&amp;goto=findpost&amp;pid=%2&amp;ptid=%3\" "
                               "target=\"_blank\"><font color=\"#999999\">%4 发表于 "
                               "%5</font></a></font><br "
                               "/>\n%6</blockquote></div><br />\n")
                               .arg(ThreadOrigin(thread), num(q.id), tid, esc(q.author),
                                    local(q.epoch).toString(QStringLiteral("yyyy-M-d HH:mm")),
                                    esc(q.lines.first()));
            }
            QStringList lines;
            for (const QString& line : post.lines)
                lines << esc(line);
            message += lines.join(QStringLiteral("<br />\n"));
            // The picture address is in the file attribute, while src points to a static
            // placeholder, so a reader must take file.
            for (int k = 0; k < post.pictures.size(); ++k)
                message +=
                    QStringLiteral(
                        "<br />\n<img id=\"aimg_%1_%2\" onclick=\"zoom(this, this.src, 0, 0, 0)\" "
                        "class=\"zoom\" file=\"%3\" onmouseover=\"img_onmouseoverfunc(this)\" "
                        "lazyloadthumb=\"1\" border=\"0\" alt=\"\" "
                        "src=\"static/image/common/none.gif\" />")
                        .arg(pid)
                        .arg(k)
                        .arg(pictureOrigin_ + post.pictures[k]);
            html += QStringLiteral(
                        "<div class=\"t_fsz\">\n<table cellspacing=\"0\" cellpadding=\"0\"><tr><td "
                        "class=\"t_f\" id=\"postmessage_%1\">\n%2</td></tr></table>\n</div>\n<div "
                        "id=\"comment_%1\" class=\"cm\"></div>\n")
                        .arg(pid, message);
        }
        html += QStringLiteral("</div></div>\n</td></tr>\n<tr><td class=\"plc plm\">");
        if (!post.signature.isEmpty())
            html += QStringLiteral("<div class=\"sign\" style=\"max-height:100px;\">") +
                    esc(post.signature) + QStringLiteral("</div>");
        html += QStringLiteral("</td></tr>\n<tr id=\"_postposition%1\"></tr>\n</table>\n</div>")
                    .arg(pid);
    }
    // The same page bar is repeated under the posts.
    html +=
        QStringLiteral(
            "<div id=\"postlistreply\" class=\"pl\"><div id=\"post_new\" "
            "class=\"viewthread_table\" style=\"display: none\"></div></div>\n</div>\n<div "
            "class=\"pgs mtm mbm cl\">%1</div>\n</div></div>\n<div id=\"ft\" class=\"wp "
            "cl\"><p>Powered by <strong><a href=\"http://www.discuz.net\" "
            "target=\"_blank\">Discuz!</a></strong> <em>X3.2</em></p></div>\n</body>\n</html>\n")
            .arg(bar);
    return html;
}

namespace {

// XenForo's own short forms of a recent time, beside the exact moment in its attributes.
QString xenForoTimeText(int64_t epoch) {
    // Within recent's window the text is "Today at" and the clock time. Otherwise it is month, day
    // and year. The exact moment stays in the datetime, data-timestamp and title attributes.
    const QDateTime when = local(epoch);
    if (recent(epoch))
        return QStringLiteral("Today at ") + when.toString(QStringLiteral("h:mm AP"));
    return when.toString(QStringLiteral("MMM d, yyyy"));
}

} // namespace

// XenForo 2's default style (thread_view, post_macros, bb_code_tag_quote, page_nav).
QString EngineForum::RenderXenForo(const Thread& thread, int page) const {
    const int pages = PageCount(thread);
    const QString base = QStringLiteral("/threads/%1.%2/").arg(thread.slug).arg(thread.id);
    // Page 1 is the bare thread address without "page-1", matching PageAddress.
    auto pageLink = [&](int p) { return p == 1 ? base : base + QStringLiteral("page-%1").arg(p); };
    QString nav;
    // A thread of one page gets no page navigation at all.
    if (pages > 1) {
        nav = QStringLiteral(
            "<nav class=\"pageNavWrapper pageNavWrapper--mixed \">\n<div class=\"pageNav  \">\n");
        if (page > 1)
            nav += QStringLiteral(
                       "\t<a href=\"%1\" class=\"pageNav-jump pageNav-jump--prev\">Prev</a>\n")
                       .arg(pageLink(page - 1));
        nav += QStringLiteral("\t<ul class=\"pageNav-main\">\n");
        // Lists page 1, the pages within two of the current one inside 2 to pages - 1, and the
        // last page. For example, page 5 of 10 lists 1, 3, 4, 5, 6, 7 and 10, with a skip item
        // before 3 and before 10.
        QList<int> shown{1};
        for (int p = std::max(2, page - 2); p <= std::min(pages - 1, page + 2); ++p)
            shown << p;
        if (pages > 1)
            shown << pages;
        int previous = 0;
        for (int p : shown) {
            if (p > previous + 1)
                nav += QStringLiteral(
                    "\t\t<li class=\"pageNav-page pageNav-page--skip\"><a>…</a></li>\n");
            nav += QStringLiteral("\t\t<li class=\"pageNav-page %1\"><a href=\"%2\">%3</a></li>\n")
                       .arg(p == page ? QStringLiteral("pageNav-page--current ") : QString(),
                            pageLink(p))
                       .arg(p);
            previous = p;
        }
        nav += QStringLiteral("\t</ul>\n");
        if (page < pages)
            nav += QStringLiteral(
                       "\t<a href=\"%1\" class=\"pageNav-jump pageNav-jump--next\">Next</a>\n")
                       .arg(pageLink(page + 1));
        nav += QStringLiteral("</div>\n<div class=\"pageNavSimple\"><a class=\"pageNavSimple-el "
                              "pageNavSimple-el--current\">%1 of %2</a></div>\n</nav>\n")
                   .arg(page)
                   .arg(pages);
    }
    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html id=\"XF\" lang=\"en-US\" dir=\"LTR\" data-app=\"public\" "
            "data-template=\"thread_view\" class=\"has-no-js template-thread_view\">\n<head>\n"
            "\t<meta charset=\"utf-8\" />\n\t<title>%1%2 | Garage Talk Forums</title>\n"
            "\t<link rel=\"canonical\" href=\"%3%4\" />\n</head>\n<body "
            "data-template=\"thread_view\">\n"
            "<div class=\"p-pageWrapper\" id=\"top\">\n<header class=\"p-header\" "
            "id=\"header\"><div "
            "class=\"p-header-logo p-header-logo--image\"><a href=\"/\">Garage "
            "Talk</a></div></header>\n"
            "<div class=\"p-body\"><div class=\"p-body-inner\">\n<div class=\"p-body-header\">\n"
            "<div class=\"p-title \"><h1 class=\"p-title-value\">%1</h1></div>\n</div>\n"
            "<div class=\"p-body-main  \"><div class=\"p-body-content\"><div "
            "class=\"p-body-pageContent\">\n"
            "<div class=\"block-outer\"><div class=\"block-outer-main\">%5</div></div>\n"
            "<div class=\"block block--messages\" data-type=\"post\"><div class=\"block-container "
            "lbContainer\"><div class=\"block-body js-replyNewMessageContainer\">\n")
            .arg(esc(thread.title), page > 1 ? QStringLiteral(" | Page %1").arg(page) : QString(),
                 ThreadOrigin(thread), pageLink(page), nav);
    // Same post range as in RenderDiscuz.
    const int first = (page - 1) * thread.perPage;
    const int last = std::min<int>(first + thread.perPage, thread.posts.size());
    for (int i = first; i < last; ++i) {
        const EnginePost& post = thread.posts[i];
        const QString id = num(post.id);
        // A profile id from 100 to 999, derived from the author name.
        const QString user = num(100 + qHash(post.author) % 900);
        // The nine-argument call fills %1 to %9. The chained .arg(i + 1) then fills the lowest
        // placeholder left, %10, with the post's position in the thread. The time appears three
        // ways: UTC ISO in datetime, epoch seconds in data-timestamp, and local text in title.
        html +=
            QStringLiteral(
                "\t<article class=\"message message--post %1js-post js-inlineModContainer\"\n"
                "\t\tdata-author=\"%2\"\n\t\tdata-content=\"post-%3\"\n\t\tid=\"js-post-%3\">\n"
                "\t\t<span class=\"u-anchorTarget\" id=\"post-%3\"></span>\n"
                "\t\t<div class=\"message-inner\">\n\t\t\t<div class=\"message-cell "
                "message-cell--user\">\n"
                "\t<section class=\"message-user\">\n\t\t<div class=\"message-userDetails\">\n"
                "\t\t\t<h4 class=\"message-name\"><a href=\"/members/%4/\" class=\"username \" "
                "dir=\"auto\" "
                "data-user-id=\"%4\"><span itemprop=\"name\">%2</span></a></h4>\n"
                "\t\t\t<h5 class=\"userTitle message-userTitle\" dir=\"auto\">Well-known "
                "member</h5>\n"
                "\t\t</div>\n\t</section>\n\t\t\t</div>\n"
                "\t\t\t<div class=\"message-cell message-cell--main\">\n\t\t\t\t<div "
                "class=\"message-main "
                "js-quickEditTarget\">\n\t\t\t\t\t<header class=\"message-attribution "
                "message-attribution--split\">\n\t\t\t\t\t\t<ul class=\"message-attribution-main "
                "listInline "
                "\">\n\t\t\t\t\t\t\t<li class=\"u-concealed\"><a href=\"%5post-%3\" "
                "rel=\"nofollow\"><time  "
                "class=\"u-dt\" dir=\"auto\" datetime=\"%6\" data-timestamp=\"%7\" title=\"%8\" "
                "itemprop=\"datePublished\">%9</time></a></li>\n\t\t\t\t\t\t</ul>\n"
                "\t\t\t\t\t\t<ul class=\"message-attribution-opposite "
                "message-attribution-opposite--list "
                "\"><li><a href=\"%5post-%3\" "
                "rel=\"nofollow\">#%10</a></li></ul>\n\t\t\t\t\t</header>\n")
                .arg(post.hidden ? QStringLiteral("message--deleted ") : QString(),
                     esc(post.author), id, user, base, isoUtc(post.epoch), num(post.epoch),
                     local(post.epoch).toString(QStringLiteral("MMM d, yyyy 'at' h:mm AP")),
                     xenForoTimeText(post.epoch))
                .arg(i + 1);
        if (post.hidden) {
            html += QStringLiteral(
                "\t\t\t\t\t<div class=\"messageNotice messageNotice--deleted\">Deleted by "
                "<a href=\"/members/admin.1/\" class=\"username \">Admin</a></div>\n"
                "\t\t\t\t\t<div class=\"message-content js-messageContent\"><div "
                "class=\"message-body\"><div class=\"bbWrapper\">Removed "
                "text.</div></div></div>\n");
        } else {
            QString body;
            if (post.quoted >= 0) {
                const EnginePost& q = thread.posts[post.quoted];
                body +=
                    QStringLiteral(
                        "<blockquote data-attributes=\"member: 1\" data-quote=\"%1\" "
                        "data-source=\"post: %2\" "
                        "class=\"bbCodeBlock bbCodeBlock--expandable bbCodeBlock--quote "
                        "js-expandWatch\">\n"
                        "\t<div class=\"bbCodeBlock-title\">\n\t\t<a href=\"/goto/post?id=%2\" "
                        "class=\"bbCodeBlock-sourceJump\" rel=\"nofollow\">%1 said:</a>\n\t</div>\n"
                        "\t<div class=\"bbCodeBlock-content\">\n\t\t<div "
                        "class=\"bbCodeBlock-expandContent "
                        "js-expandContent \">\n\t\t\t%3\n\t\t</div>\n\t\t<div "
                        "class=\"bbCodeBlock-expandLink "
                        "js-expandLink\"><a role=\"button\" tabindex=\"0\">Click to "
                        "expand...</a></div>\n"
                        "\t</div>\n</blockquote>")
                        .arg(esc(q.author), num(q.id), esc(q.lines.first()));
            }
            QStringList lines;
            for (const QString& line : post.lines)
                lines << esc(line);
            body += lines.join(QStringLiteral("<br />\n"));
            // src holds an inline data image, and the picture's address is in data-src.
            for (int k = 0; k < post.pictures.size(); ++k)
                body += QStringLiteral(
                            "<br />\n<img src=\"data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///"
                            "yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\" data-src=\"%1\" class=\"bbImage "
                            "lazyload\" data-zoom-target=\"1\" alt=\"p%2.png\" loading=\"lazy\" />")
                            .arg(pictureOrigin_ + post.pictures[k])
                            .arg(k);
            html +=
                QStringLiteral(
                    "\t\t\t\t\t<div class=\"message-content js-messageContent\">\n"
                    "\t\t\t\t\t\t<div class=\"message-userContent lbContainer js-lbContainer \">\n"
                    "\t\t\t\t\t\t\t<article class=\"message-body js-selectToQuote\">\n"
                    "\t\t\t\t\t\t\t\t<div itemprop=\"text\">\n\t\t\t\t<div "
                    "class=\"bbWrapper\">%1</div>\n"
                    "\t\t\t\t\t\t\t\t</div>\n\t\t\t\t\t\t\t</article>\n\t\t\t\t\t\t</div>\n")
                    .arg(body);
            // Only visible posts reach here, so a hidden post never shows a signature.
            if (!post.signature.isEmpty())
                html += QStringLiteral(
                            "\t\t\t\t\t\t<aside class=\"message-signature\">\n\t\t\t\t\t\t\t<div "
                            "class=\"bbWrapper\">%1</div>\n\t\t\t\t\t\t</aside>\n")
                            .arg(esc(post.signature));
            html += QStringLiteral("\t\t\t\t\t</div>\n");
        }
        html +=
            QStringLiteral(
                "\t\t\t\t\t<footer class=\"message-footer\"><div class=\"message-actionBar "
                "actionBar\"><div class=\"actionBar-set actionBar-set--external\"><a "
                "href=\"%1post-%2\" class=\"actionBar-action actionBar-action--reply\">Reply</a>"
                "</div></div></footer>\n\t\t\t\t</div>\n\t\t\t</div>\n\t\t</div>\n\t</article>\n")
                .arg(base, id);
    }
    // The navigation is repeated after the posts, and is empty for a single page.
    html +=
        QStringLiteral(
            "</div></div></div>\n<div class=\"block-outer block-outer--after\"><div "
            "class=\"block-outer-main\">%1</div></div>\n</div></div></div>\n</div></div>\n"
            "<footer class=\"p-footer\" id=\"footer\"><div class=\"p-footer-copyright\">Community "
            "platform by XenForo&reg;</div></footer>\n</div>\n</body>\n</html>\n")
            .arg(nav);
    return html;
}

// phpBB 3.3's prosilver (viewtopic_body, pagination, bbcode quote).
QString EngineForum::RenderPhpbb(const Thread& thread, int page) const {
    const int pages = PageCount(thread);
    const int total = static_cast<int>(thread.posts.size());
    // "&amp;" because the address goes into href attributes. Each start offset is a multiple of
    // perPage, as Answer expects.
    const QString topic = QStringLiteral("./viewtopic.php?f=4&amp;t=%1").arg(thread.id);
    auto pageLink = [&](int p) {
        return p == 1 ? topic
                      : topic + QStringLiteral("&amp;start=%1").arg((p - 1) * thread.perPage);
    };
    auto timeText = [](int64_t epoch) {
        return local(epoch).toString(QStringLiteral("ddd MMM dd, yyyy h:mm ap"));
    };
    // The total counts hidden posts too.
    QString pagination = QStringLiteral("<div class=\"pagination\">\n\t\t\t%1 posts\n").arg(total);
    if (pages > 1) {
        pagination +=
            QStringLiteral(
                "\t\t\t<ul>\n\t<li class=\"dropdown-container dropdown-button-control "
                "page-jump page-jump\"><a class=\"button button-icon-only dropdown-trigger\" "
                "href=\"#\" title=\"Click to jump to page…\"><span>Page <strong>%1</strong> "
                "of <strong>%2</strong></span></a><div class=\"dropdown\"><div "
                "class=\"page-jump-form\"><input type=\"number\" name=\"page-number\" "
                "min=\"1\" max=\"999999\" class=\"inputbox tiny\" data-per-page=\"%3\" "
                "data-start-name=\"start\" /></div></div></li>\n")
                .arg(page)
                .arg(pages)
                .arg(thread.perPage);
        if (page > 1)
            pagination += QStringLiteral(
                              "\t<li class=\"arrow previous\"><a class=\"button button-icon-only\" "
                              "href=\"%1\" rel=\"prev\" role=\"button\"><span "
                              "class=\"sr-only\">Previous</span></a></li>\n")
                              .arg(pageLink(page - 1));
        int previous = 0;
        // Shows page 1, the last page and pages within 2 of the current one. For example, page 5
        // of 10 shows 1, a gap mark, 3 to 7, another gap mark, and 10.
        for (int p = 1; p <= pages; ++p) {
            if (p != 1 && p != pages && std::abs(p - page) > 2)
                continue;
            if (p > previous + 1)
                pagination += QStringLiteral(
                    "\t<li class=\"ellipsis\" role=\"separator\"><span>…</span></li>\n");
            pagination +=
                p == page ? QStringLiteral("\t<li class=\"active\"><span>%1</span></li>\n").arg(p)
                          : QStringLiteral("\t<li><a class=\"button\" href=\"%1\" "
                                           "role=\"button\">%2</a></li>\n")
                                .arg(pageLink(p))
                                .arg(p);
            previous = p;
        }
        if (page < pages)
            pagination +=
                QStringLiteral("\t<li class=\"arrow next\"><a class=\"button button-icon-only\" "
                               "href=\"%1\" rel=\"next\" role=\"button\"><span "
                               "class=\"sr-only\">Next</span></a></li>\n")
                    .arg(pageLink(page + 1));
        pagination += QStringLiteral("</ul>\n");
    } else {
        // A single page shows plain text instead of the list.
        pagination +=
            QStringLiteral("\t\t\t&bull; Page <strong>1</strong> of <strong>1</strong>\n");
    }
    pagination += QStringLiteral("\t\t\t</div>\n");

    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html dir=\"ltr\" lang=\"en-gb\">\n<head>\n<meta charset=\"utf-8\" "
            "/>\n"
            "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n<title>%1%2 - Harbour "
            "Modellers</title>\n"
            "<link href=\"./styles/prosilver/theme/stylesheet.css?assets_version=12\" "
            "rel=\"stylesheet\">\n"
            "</head>\n<body id=\"phpbb\" class=\"nojs notouch section-viewtopic ltr \">\n"
            "<div id=\"wrap\" class=\"wrap\">\n\t<a id=\"top\" class=\"top-anchor\" "
            "accesskey=\"t\"></a>\n"
            "\t<div id=\"page-header\"><div class=\"headerbar\" role=\"banner\"><div "
            "class=\"inner\"><div "
            "id=\"site-description\" class=\"site-description\"><h1>Harbour "
            "Modellers</h1></div></div></div>\n"
            "\t<div class=\"navbar\" role=\"navigation\"><ul id=\"nav-breadcrumbs\" "
            "class=\"nav-breadcrumbs "
            "linklist navlinks\"><li class=\"breadcrumbs\"><span class=\"crumb\"><a "
            "href=\"./index.php\">Board "
            "index</a></span><span class=\"crumb\"><a "
            "href=\"./viewforum.php?f=4\">Layouts</a></span></li>"
            "</ul></div>\n\t</div>\n\t<div id=\"page-body\" class=\"page-body\" role=\"main\">\n"
            "<h2 class=\"topic-title\"><a href=\"%3\">%1</a></h2>\n<div class=\"action-bar "
            "bar-top\">\n"
            "\t<a href=\"./posting.php?mode=reply&amp;f=4&amp;t=%4\" class=\"button\" title=\"Post "
            "a "
            "reply\"><span>Post Reply</span></a>\n\t%5</div>\n")
            .arg(esc(thread.title), page > 1 ? QStringLiteral(" - Page %1").arg(page) : QString(),
                 topic, num(thread.id), pagination);
    const int first = (page - 1) * thread.perPage;
    const int last = std::min<int>(first + thread.perPage, thread.posts.size());
    for (int i = first; i < last; ++i) {
        const EnginePost& post = thread.posts[i];
        const QString id = num(post.id);
        // Profile id from 100 to 999, derived from the author name. Quote headings always link
        // profile 1.
        const QString user = QStringLiteral("./memberlist.php?mode=viewprofile&amp;u=%1")
                                 .arg(100 + qHash(post.author) % 900);
        const QString name =
            QStringLiteral("<a href=\"%1\" class=\"username\">%2</a>").arg(user, esc(post.author));
        QString content;
        if (post.quoted >= 0) {
            const EnginePost& q = thread.posts[post.quoted];
            content +=
                QStringLiteral(
                    "<blockquote cite=\"./viewtopic.php?p=%1#p%1\"><div><cite><a "
                    "href=\"./memberlist.php?mode=viewprofile&amp;u=1\">%2</a> wrote: <a "
                    "href=\"./viewtopic.php?p=%1#p%1\" data-post-id=\"%1\" "
                    "onclick=\"if(document.getElementById(hash.substr(1)))href=hash\">↑</a><span "
                    "class=\"responsive-hide\">%3</span></cite>\n%4</div></blockquote>\n")
                    .arg(num(q.id), esc(q.author), timeText(q.epoch), esc(q.lines.first()));
        }
        QStringList lines;
        for (const QString& line : post.lines)
            lines << esc(line);
        content += lines.join(QStringLiteral("<br>\n"));
        for (const QString& picture : post.pictures)
            content += QStringLiteral("<br>\n<img src=\"%1\" class=\"postimage\" alt=\"Image\">")
                           .arg(pictureOrigin_ + picture);
        // Rows alternate bg1 and bg2 by the post's index in the thread, and only the page's first
        // post gets class "first". Recent posts show fixed text, and older ones the local time in
        // the same format as ExpectedContent.
        html +=
            QStringLiteral(
                "\t\t<div id=\"p%1\" class=\"post has-profile %2%3\">\n\t\t<div class=\"inner\">\n"
                "\t\t<dl class=\"postprofile\" id=\"profile%1\">\n\t\t\t<dt "
                "class=\"no-profile-rank "
                "no-avatar\">%4</dt>\n\t\t\t<dd class=\"profile-posts\"><strong>Posts:</strong> "
                "340</dd>\n"
                "\t\t</dl>\n\t\t<div class=\"postbody\">\n\t\t\t<div id=\"post_content%1\">\n"
                "\t\t\t<h3 %5><a href=\"#p%1\">Re: %6</a></h3>\n\t\t\t<p class=\"author\"><a "
                "class=\"unread\" href=\"./viewtopic.php?p=%1#p%1\" title=\"Post\"><span "
                "class=\"sr-only\">Post</span></a><span class=\"responsive-hide\">by "
                "<strong>%4</strong> "
                "&raquo; </span><time datetime=\"%7\">%8</time></p>\n")
                .arg(id, i % 2 ? QStringLiteral("bg1") : QStringLiteral("bg2"),
                     post.hidden ? QStringLiteral(" deleted") : QString(), name,
                     i == first ? QStringLiteral("class=\"first\"") : QString(), esc(thread.title),
                     utc(post.epoch).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+00:00")),
                     recent(post.epoch) ? QStringLiteral("Less than a minute ago")
                                        : timeText(post.epoch));
        if (post.hidden)
            html += QStringLiteral(
                        "\t\t\t<div class=\"ignore\">This post was deleted by <a href=\"%1\" "
                        "class=\"username\">moderator</a>.</div>\n\t\t\t<div class=\"content\" "
                        "style=\"display: none;\">Removed.</div>\n")
                        .arg(user);
        else
            html += QStringLiteral("\t\t\t<div class=\"content\">%1</div>\n").arg(content);
        // Signatures appear only on visible posts.
        if (!post.signature.isEmpty() && !post.hidden)
            html += QStringLiteral("\t\t\t<div id=\"sig%1\" class=\"signature\">%2</div>\n")
                        .arg(id, esc(post.signature));
        html += QStringLiteral(
            "\t\t\t</div>\n\t\t</div>\n\t\t<div class=\"back2top\"><a href=\"#top\" class=\"top\" "
            "title=\"Top\">Top</a></div>\n\t\t</div>\n\t\t</div>\n\t<hr class=\"divider\" />\n");
    }
    html += QStringLiteral("<div class=\"action-bar bar-bottom\">\n\t%1</div>\n\t</div>\n\t<div "
                           "id=\"page-footer\" "
                           "class=\"page-footer\"><div class=\"copyright\">Powered by <a "
                           "href=\"https://www.phpbb.com/\">phpBB</a>&reg; Forum Software &copy; "
                           "phpBB Limited</div></div>\n"
                           "</div>\n</body>\n</html>\n")
                .arg(pagination);
    return html;
}

// Discourse's JSON: the topic with its post stream, and later posts by id.
QJsonObject EngineForum::DiscoursePost(const Thread& thread, const EnginePost& post,
                                       int number) const {
    // A hidden post gets empty cooked HTML, and its hidden flags are set instead.
    QString cooked;
    if (!post.hidden) {
        // data-post is the quoted post's post_number, that is, its index + 1.
        if (post.quoted >= 0) {
            const EnginePost& q = thread.posts[post.quoted];
            cooked +=
                QStringLiteral(
                    "<aside class=\"quote no-group\" data-username=\"%1\" data-post=\"%2\" "
                    "data-topic=\"%3\">\n<div class=\"title\">\n<div "
                    "class=\"quote-controls\"></div>\n"
                    "<img loading=\"lazy\" alt=\"\" width=\"24\" height=\"24\" "
                    "src=\"/user_avatar/a/48/1_2.png\" class=\"avatar\"> %1:</div>\n<blockquote>\n"
                    "<p>%4</p>\n</blockquote>\n</aside>\n")
                    .arg(esc(q.author))
                    .arg(post.quoted + 1)
                    .arg(thread.id)
                    .arg(esc(q.lines.first()));
        }
        QStringList lines;
        for (const QString& line : post.lines)
            lines << esc(line);
        cooked +=
            QStringLiteral("<p>") + lines.join(QStringLiteral("<br>\n")) + QStringLiteral("</p>");
        for (const QString& picture : post.pictures)
            cooked += QStringLiteral(
                          "\n<p><div class=\"lightbox-wrapper\"><a class=\"lightbox\" href=\"%1\" "
                          "title=\"picture\"><img src=\"%1\" alt=\"picture\" width=\"690\" "
                          "height=\"460\" "
                          "loading=\"lazy\"><div class=\"meta\"><span "
                          "class=\"filename\">picture</span></div></a></div></p>")
                          .arg(pictureOrigin_ + picture);
    }
    // created_at is UTC with milliseconds and a Z suffix.
    return QJsonObject{
        {"id", QJsonValue(qint64(post.id))},
        {"name", post.author},
        {"username", post.author},
        {"created_at", utc(post.epoch).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))},
        {"cooked", cooked},
        {"post_number", number},
        {"post_type", 1},
        {"hidden", post.hidden},
        {"cooked_hidden", post.hidden},
        {"user_deleted", false},
        {"deleted_at", QJsonValue()},
        {"topic_id", thread.id}};
}

// The stream lists every post id, hidden posts included. Only the first 20 posts are sent in full,
// matching chunk_size, and a reader fetches the rest through posts.json using ids from the stream.
// For example, 61 posts give 20 inline and 41 to request.
QByteArray EngineForum::DiscourseTopic(const Thread& thread) const {
    QJsonArray stream;
    QJsonArray posts;
    for (size_t i = 0; i < thread.posts.size(); ++i) {
        stream.append(QJsonValue(qint64(thread.posts[i].id)));
        if (i < 20)
            posts.append(DiscoursePost(thread, thread.posts[i], static_cast<int>(i) + 1));
    }
    // fancy_title carries the escaped form of the title, while title stays raw.
    const QJsonObject topic{{"post_stream", QJsonObject{{"posts", posts}, {"stream", stream}}},
                            {"id", thread.id},
                            {"title", thread.title},
                            {"fancy_title", esc(thread.title)},
                            {"slug", thread.slug},
                            {"posts_count", static_cast<int>(thread.posts.size())},
                            {"chunk_size", 20},
                            {"archetype", "regular"}};
    return QJsonDocument(topic).toJson(QJsonDocument::Compact);
}

// Posts come back in thread order, whatever the order of ids. Unknown ids are ignored, and a
// repeated id still yields its post once.
QByteArray EngineForum::DiscoursePosts(const Thread& thread, const QList<int64_t>& ids) const {
    QJsonArray posts;
    for (size_t i = 0; i < thread.posts.size(); ++i)
        if (ids.contains(thread.posts[i].id))
            posts.append(DiscoursePost(thread, thread.posts[i], static_cast<int>(i) + 1));
    return QJsonDocument(
               QJsonObject{{"post_stream", QJsonObject{{"posts", posts}}}, {"id", thread.id}})
        .toJson(QJsonDocument::Compact);
}
