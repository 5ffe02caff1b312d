/*
 * Serves the sample forum over HTTP on the IPv4 loopback and, when the same port is free there, on
 * the IPv6 loopback too, sending every request through Handle. Handle sends control addresses
 * straight to Control. For every other request it keeps concurrency counts for the engine hosts,
 * applies the fault plan, and passes the request to Route, which dispatches on the Host header to
 * thread pages, login, pictures, the maker, discount and engine hosts. Bind must succeed before
 * Serve. It fixes the port and builds the host table, renderers and engine threads. Serve then
 * blocks until Stop is called from another thread.
 */
#include "tools/demo-forum/ForumServer.h"

#include "tools/demo-forum/DemoRandom.h"
#include "tools/demo-forum/GbkEncoder.h"
#include "tools/demo-forum/HtmlText.h"
#include "tools/demo-forum/PngWriter.h"
#include "tools/demo-forum/ThreadAddress.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <httplib.h>
#include <sys/socket.h>
#include <thread>

namespace {

// Counted in QString units of the trimmed reply text, matching the 5000-character limit named in
// the error message.
constexpr int kMaxReplyLength = 5000;
// One mebibyte. It is both the library's payload limit and the cap the POST reader in Configure
// enforces itself.
constexpr size_t kMaxBodyBytes = 1 << 20;

// The content type is left at DemoReply's default, and the text is sent as UTF-8.
DemoReply htmlReply(const QString& html, int status = 200) {
    DemoReply r;
    r.status = status;
    r.body = html.toUtf8();
    return r;
}

// The Location header carries the target. The small body is only what a client sees if it does not
// follow the redirect.
DemoReply redirect(const QString& address, int status = 302) {
    DemoReply r;
    r.status = status;
    r.headers.emplace_back("Location", address.toStdString());
    r.body = QByteArray("<html><body>moved</body></html>");
    return r;
}

// Compact JSON, so control answers carry no whitespace.
DemoReply jsonReply(const QJsonDocument& doc, int status = 200) {
    DemoReply r;
    r.status = status;
    r.contentType = "application/json; charset=utf-8";
    r.body = doc.toJson(QJsonDocument::Compact);
    return r;
}

DemoReply textReply(const QString& text, int status = 200) {
    DemoReply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text.toUtf8();
    return r;
}

DemoReply notFound() {
    return htmlReply(ThreadPageRenderer::NotFoundPage(), 404);
}

// Wraps the escaped message in the forum's own page layout while still carrying an error status,
// so refusals look like forum pages.
DemoReply messagePage(const QString& message, int status) {
    return htmlReply(HtmlDocument(QStringLiteral("天涯社区"), Utf8Meta(),
                                  QStringLiteral("<div class=\"msg\">") + HtmlEscape(message) +
                                      QStringLiteral("</div>")),
                     status);
}

QString param(const httplib::Request& request, const char* name) {
    return QString::fromStdString(request.get_param_value(name));
}

// Fields of a form posted as application/x-www-form-urlencoded.
QUrlQuery formFields(const std::string& bytes) {
    // Url-encoded forms use '+' for a space, but QUrlQuery keeps '+' as it is. Each '+' is
    // therefore turned into %20 before parsing. A literal plus arrives as %2B and decodes to '+'.
    QString body = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    body.replace(QLatin1Char('+'), QStringLiteral("%20"));
    return QUrlQuery(body);
}

QString field(const QUrlQuery& fields, const QString& name) {
    return fields.queryItemValue(name, QUrl::FullyDecoded);
}

// Local wall time written as if it were UTC: the local offset is added to the UTC seconds. At
// UTC+8, 12:00 UTC yields the epoch value of 20:00 UTC.
int64_t wallClockNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toSecsSinceEpoch() + now.offsetFromUtc();
}

// Bbs, and any value not listed, falls through to "bbs".
QString siteName(ThreadSite site) {
    switch (site) {
    case ThreadSite::PublicForum:
        return QStringLiteral("publicforum");
    case ThreadSite::TechForum:
        return QStringLiteral("techforum");
    case ThreadSite::City:
        return QStringLiteral("city");
    case ThreadSite::Bbs:
        break;
    }
    return QStringLiteral("bbs");
}

// The library listens with a backlog of 5: seven fetch threads connecting at once while
// its accept thread waits for a core overflow it, and a dropped connection attempt costs
// the client a one-second retry. Listening again on the bound socket only widens the queue.
void WidenBacklog(int socket) {
    // A negative socket means the socket-option callback never recorded one, and nothing is done.
    if (socket >= 0)
        ::listen(socket, SOMAXCONN);
}

} // namespace

// The fault plan takes its modes, share, delay, first-hit count and seed from the options. Each
// server records its own listening socket for WidenBacklog.
ForumServer::ForumServer(ForumModel& model, const DemoOptions& options)
    : model_(model), options_(options), login_(options.seed),
      server_(std::make_unique<httplib::Server>()), server6_(std::make_unique<httplib::Server>()) {
    faults_.SetModes(options.faults);
    faults_.SetShare(options.faultShare);
    faults_.SetDelayMs(options.faultDelayMs);
    faults_.SetFirstHits(options.faultFirst);
    faults_.SetSeed(options.seed);
    Configure(*server_, &socket4_);
    Configure(*server6_, &socket6_);
}

ForumServer::~ForumServer() = default;

void ForumServer::Configure(httplib::Server& server, int* listenSocket) {
    // Browsers keep several connections per host open; enough workers that idle
    // keep-alive connections never starve new requests.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Idle keep-alive connections close after two seconds, which frees pool workers.
    server.set_keep_alive_timeout(2);
    server.set_payload_max_length(kMaxBodyBytes);
    // Only SO_REUSEADDR: a second forum on a taken port must fail, not share it.
    server.set_socket_options([listenSocket](int socket) {
        const int yes = 1;
        // Runs on the listening socket as the library creates it. Recording the socket here is
        // what lets Bind widen its backlog afterwards.
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listenSocket = socket;
    });
    // GET requests have no body to read, so Handle gets an empty one.
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response, {});
    });
    // Bodies are read here rather than by the library, whose limit for url-encoded forms
    // (8 KB) is below a reply of 5000 Chinese characters.
    server.Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) {
        std::string body;
        // Returning false from the callback stops the read, so a body over the cap is never kept
        // in memory beyond the limit.
        const bool whole = reader([&body](const char* data, size_t length) {
            if (body.size() + length > kMaxBodyBytes)
                return false;
            body.append(data, length);
            return true;
        });
        // A body cut short is never taken for the whole form.
        if (!whole) {
            response.status = 413;
            response.set_content("request body too large or incomplete", "text/plain");
            return;
        }
        Handle(request, response, body);
    });
}

// Port 0 lets the library pick a free port. Any failure returns -1, and only then do the later
// steps not run.
int ForumServer::Bind(int port) {
    int bound = port;
    if (port == 0)
        bound = server_->bind_to_any_port("127.0.0.1");
    else if (!server_->bind_to_port("127.0.0.1", port))
        bound = -1;
    if (bound <= 0)
        return -1;
    // Some clients try the IPv6 loopback first for ".localhost" names; that address is
    // served too when the same port is free there.
    bound6_ = server6_->bind_to_port("::1", bound);
    WidenBacklog(socket4_);
    if (bound6_)
        WidenBacklog(socket6_);
    // The host table needs the final port, so the renderers and engine threads are built here
    // rather than in the constructor.
    hosts_ = std::make_unique<DemoHosts>(bound);
    threads_ = std::make_unique<ThreadPageRenderer>(*hosts_);
    site_ = std::make_unique<SitePageRenderer>(*hosts_, model_);
    engines_ = std::make_unique<EngineForum>(
        options_.seed, hosts_->Origin(DemoHost::Picture),
        std::map<DemoEngine, QString>{
            {DemoEngine::Discuz, hosts_->Origin(DemoHost::Discuz)},
            {DemoEngine::XenForo, hosts_->Origin(DemoHost::XenForo)},
            {DemoEngine::Phpbb, hosts_->Origin(DemoHost::Phpbb)},
            {DemoEngine::Discourse, hosts_->Origin(DemoHost::Discourse)}});
    // The board index offers one thread of each engine, for trying them in the demo.
    std::vector<std::pair<QString, QString>> offered;
    for (const QJsonValue& value : engines_->List()) {
        const QJsonObject thread = value.toObject();
        // Only threads of at most ten pages that are not GBK-encoded are offered. A missing "gbk"
        // key reads as false.
        if (thread.value(QStringLiteral("pages")).toInt() <= 10 &&
            !thread.value(QStringLiteral("gbk")).toBool())
            offered.emplace_back(thread.value(QStringLiteral("title")).toString(),
                                 thread.value(QStringLiteral("firstPage")).toString());
    }
    site_->SetOtherEngineThreads(std::move(offered));
    return bound;
}

bool ForumServer::Serve() {
    // Without a successful Bind there are no hosts or renderers, so nothing is served.
    if (!hosts_)
        return false;
    // Counts the listeners still inside listen_after_bind. Each listener thread decrements it on
    // return.
    std::atomic<int> running{bound6_ ? 2 : 1};
    // The lambda captures running by reference, which holds because Serve joins both threads
    // before it returns.
    const auto listen = [&running](httplib::Server* server) {
        server->listen_after_bind();
        --running;
    };
    std::thread main4(listen, server_.get());
    if (bound6_)
        thread6_ = std::thread(listen, server6_.get());
    {
        std::unique_lock lock(stopMutex_);
        // The predicate guards against a Stop that arrives before the wait begins, and against
        // spurious wakeups.
        stopWake_.wait(lock, [this] { return stopping_; });
    }
    // A stop can come before a listener has started; repeat it until both have ended.
    while (running > 0) {
        // Both servers are stopped on each round, even when only IPv4 was bound.
        server_->stop();
        server6_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    main4.join();
    if (thread6_.joinable())
        thread6_.join();
    return true;
}

// The flag is set under the mutex so the waiting predicate in Serve cannot miss it. The notify
// follows once the lock is released.
void ForumServer::Stop() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopWake_.notify_all();
}

// Looks for an exact "qm_session=<token>" among the semicolon-separated cookies. Any match yields
// the single test user. No match, or no Cookie header, yields an empty string.
QString ForumServer::LoggedInUser(const httplib::Request& request) const {
    const QString cookies = QString::fromStdString(request.get_header_value("Cookie"));
    const QString wanted = QStringLiteral("qm_session=") + login_.SessionToken();
    for (const QString& cookie : cookies.split(QLatin1Char(';')))
        if (cookie.trimmed() == wanted)
            return LoginDesk::TestUser();
    return {};
}

void ForumServer::Handle(const httplib::Request& request, httplib::Response& response,
                         const std::string& body) {
    // request.path excludes the query, so faults and routes ignore it.
    const QString path = QString::fromStdString(request.path);
    DemoReply reply;
    FaultKind fault = FaultKind::None;
    // Checked before the Host header is read, so control addresses work on every host.
    if (path.startsWith(QLatin1String("/__control/"))) {
        // Control addresses never misbehave: tests steer the forum through them.
        reply = Control(path, request);
    } else {
        const DemoHost host =
            DemoHosts::FromHeader(QString::fromStdString(request.get_header_value("Host")));
        const bool engineHost = host == DemoHost::Discuz || host == DemoHost::XenForo ||
                                host == DemoHost::Phpbb || host == DemoHost::Discourse;
        const auto nowMs = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        // For engine hosts: a total of requests, the number in flight, and the most ever in flight
        // at once.
        if (engineHost) {
            std::lock_guard lock(loadMutex_);
            HostLoad& load = load_[DemoHostName(host)];
            ++load.requests;
            load.most = std::max(load.most, ++load.now);
            // A gap is measured only when a request starts on an idle host. It runs from the end
            // of the previous request. For example, if that request ended at 1000 ms and the next
            // starts at 1250 ms, the gap is 250 ms.
            if (load.now == 1 && load.lastEndMs >= 0) {
                const int64_t gap = nowMs() - load.lastEndMs;
                load.shortestGapMs =
                    load.shortestGapMs < 0 ? gap : std::min(load.shortestGapMs, gap);
            }
        }
        // The delay falls inside the counted span, so it raises the concurrency that hostload
        // reports.
        if (engineHost && options_.engineDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options_.engineDelayMs));
        // The fault key is the host name plus the path, without the query. FaultPlan lower-cases
        // it itself.
        fault = faults_.Decide(DemoHostName(host) + path);
        if (fault == FaultKind::Slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(faults_.DelayMs()));
        // A server error replaces routing entirely, so the page is never built.
        if (fault == FaultKind::ServerError)
            reply = htmlReply(ThreadPageRenderer::ServerErrorPage(), 500);
        else
            reply = Route(host, path, request, body);
        if (engineHost) {
            std::lock_guard lock(loadMutex_);
            HostLoad& load = load_[DemoHostName(host)];
            // Decremented once the reply is built, before it is sent, so lastEndMs marks the end
            // of building rather than of sending.
            --load.now;
            load.lastEndMs = nowMs();
        }
    }
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name.c_str(), value);
    // Shared so the content providers below keep the body alive after Handle has returned.
    auto content = std::make_shared<std::string>(reply.body.constData(),
                                                 static_cast<size_t>(reply.body.size()));
    // UpdatePackage sets cutHalfway for its "cut/" address, which forces the half-body path
    // whatever the fault plan chose.
    if (reply.cutHalfway)
        fault = FaultKind::Truncate;
    if (fault == FaultKind::Drop || fault == FaultKind::Truncate) {
        // The length promises the whole body; the connection closes after none or half of it.
        const size_t sent = fault == FaultKind::Drop ? 0 : content->size() / 2;
        response.set_content_provider(
            content->size(), reply.contentType,
            [content, sent](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset < sent)
                    sink.write(content->data() + offset, sent - offset);
                // Returning false ends the transfer before the promised length is reached.
                return false;
            });
        return;
    }
    if (fault == FaultKind::Trickle) {
        // Two bytes a second, each pair a chunk of its own, until the client gives up.
        response.set_content_provider(
            content->size(), reply.contentType,
            [content](size_t offset, size_t, httplib::DataSink& sink) {
                // The first pair goes out at once, and each later pair after a one-second wait.
                if (offset > 0)
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                // Capped by the bytes left, so an odd-length body ends with a single byte.
                const size_t n = std::min<size_t>(2, content->size() - offset);
                // Stops once the socket is no longer writable or a write fails. A 10-byte body
                // needs five writes and about four seconds.
                return sink.is_writable() && sink.write(content->data() + offset, n);
            });
        return;
    }
    response.set_content(*content, reply.contentType);
}

DemoReply ForumServer::Route(DemoHost host, const QString& path, const httplib::Request& request,
                             const std::string& body) {
    // Matching is done in lower case, while the original path is kept for the redirect targets
    // built from it.
    const QString lower = path.toLower();
    const bool post = request.method == "POST";
    switch (host) {
    case DemoHost::Bare:
        // The bare domain forwards to the hosts that serve its pages, as the forum does.
        if (lower.startsWith(QLatin1String("/bbs/post-")))
            return redirect(hosts_->Origin(DemoHost::Bbs) + path.mid(4));
        if (lower == QLatin1String("/") || lower.startsWith(QLatin1String("/bbs/")))
            return redirect(hosts_->Origin(DemoHost::Www) + QStringLiteral("/bbs/index.shtml"));
        return notFound();
    case DemoHost::Www:
    case DemoHost::Bbs:
    case DemoHost::City: {
        // Only a POST to /reply posts a reply. A GET falls through to thread-path parsing.
        if (lower == QLatin1String("/reply") && post)
            return Reply(request, body);
        if (lower == QLatin1String("/goto"))
            return Goto(request);
        if (host == DemoHost::Www && lower == QLatin1String("/bbs/index.shtml"))
            return htmlReply(site_->ForumIndex());
        if (lower == QLatin1String("/"))
            return redirect(hosts_->Origin(DemoHost::Www) + QStringLiteral("/bbs/index.shtml"));
        bool handled = false;
        // handled stays false when the path is not a thread address, and then the plain not-found
        // page answers.
        DemoReply reply = ThreadPageReply(host, path, request, &handled);
        return handled ? reply : notFound();
    }
    case DemoHost::Passport:
        return Passport(lower, request, body);
    case DemoHost::Focus:
        return lower == QLatin1String("/") ? htmlReply(site_->FrontPage()) : notFound();
    case DemoHost::Picture: {
        // Compiled once. It accepts "/pic/<digits>/<slug>.png" or "/pic/loading.png" and nothing
        // else.
        static const QRegularExpression picture(
            QStringLiteral("^/pic/(\\d{1,9}/[a-z0-9-]{1,40}|loading)\\.png$"));
        if (!picture.match(lower).hasMatch())
            return notFound();
        // Late pictures let a test see a screen first and its pictures arrive afterwards.
        if (options_.pictureDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options_.pictureDelayMs));
        DemoReply r;
        r.contentType = "image/png";
        // Seeded by the seed and the lower-cased path, so one address always yields the same
        // picture.
        r.body = MakeThreadPicture(MixSeed(options_.seed, HashText(lower)));
        return r;
    }
    case DemoHost::Maker:
        if (lower == QLatin1String("/quillmere/softver.html"))
            return htmlReply(site_->VersionPage(options_.version));
        if (lower == QLatin1String("/quillmere/softhelp.html") || lower == QLatin1String("/"))
            return htmlReply(site_->HelpPage());
        if (lower.startsWith(QLatin1String("/quillmere/update/")))
            return UpdatePackage(lower);
        return notFound();
    case DemoHost::Discount:
        if (lower == QLatin1String("/zhe/") || lower == QLatin1String("/zhe") ||
            lower == QLatin1String("/"))
            return htmlReply(site_->DiscountTab());
        if (lower == QLatin1String("/zhe/readadvert.php"))
            return htmlReply(site_->DiscountList());
        if (lower == QLatin1String("/zhe/item.php"))
            return htmlReply(site_->DiscountItem(param(request, "id").toInt()));
        return notFound();
    case DemoHost::Discuz:
    case DemoHost::XenForo:
    case DemoHost::Phpbb:
    case DemoHost::Discourse: {
        static const std::map<DemoHost, DemoEngine> engines{
            {DemoHost::Discuz, DemoEngine::Discuz},
            {DemoHost::XenForo, DemoEngine::XenForo},
            {DemoHost::Phpbb, DemoEngine::Phpbb},
            {DemoHost::Discourse, DemoEngine::Discourse}};
        // The query is cut from the raw target because request.path omits it. Without a '?' the
        // query is empty.
        const QString target = QString::fromStdString(request.target);
        const qsizetype mark = target.indexOf(QLatin1Char('?'));
        EngineAnswer answer =
            engines_->Answer(engines.at(host), path, mark < 0 ? QString() : target.mid(mark + 1));
        // An engine's 404 is replaced by the forum's own not-found page. Any other status passes
        // through with its headers.
        if (answer.status == 404)
            return notFound();
        DemoReply reply;
        reply.status = answer.status;
        reply.contentType = answer.contentType;
        reply.body = answer.body;
        reply.headers = answer.headers;
        return reply;
    }
    case DemoHost::Unknown:
        break;
    }
    // Only an unknown host reaches this point. Its root lists the hosts.
    if (lower == QLatin1String("/"))
        return textReply(QStringLiteral("Quillmere sample forum. Hosts:\n") +
                         hosts_->SettingsSection());
    return notFound();
}

// The download the version page offers: the same generated bytes at the address and its
// mirror, under "cut/" an answer that promises them all and drops the connection halfway, and
// under "disguised/" the help page sent as a package.
DemoReply ForumServer::UpdatePackage(const QString& lowerPath) const {
    // Capture 1 is the optional prefix and capture 2 the version, for example "1.2". The path is
    // already lower case.
    static const QRegularExpression package(
        QStringLiteral("^/quillmere/update/(mirror/|cut/|disguised/"
                       ")?quillmere-(\\d{1,3}\\.\\d{1,3})\\.tar\\.gz$"));
    const QRegularExpressionMatch match = package.match(lowerPath);
    if (!match.hasMatch())
        return notFound();
    DemoReply reply;
    reply.contentType = "application/gzip";
    if (match.captured(1) == QLatin1String("disguised/")) {
        reply.contentType = "application/octet-stream";
        // The help page is preceded by a newline and two spaces and labelled as a binary stream.
        reply.body = "\n  " + site_->HelpPage().toUtf8();
        return reply;
    }
    // The bytes depend only on the seed and the version, so the plain address and the mirror serve
    // identical bytes.
    reply.body = UpdatePackageBytes(options_.seed, match.captured(2));
    reply.cutHalfway = match.captured(1) == QLatin1String("cut/");
    return reply;
}

DemoReply ForumServer::ThreadPageReply(DemoHost host, const QString& path,
                                       const httplib::Request& request, bool* handled) {
    ThreadLocation location;
    *handled = ParseThreadPath(host, path, &location);
    if (!*handled)
        return {};
    const auto summary = model_.Summary(location.id);
    // The site and board must match the thread's own, so a real id under the wrong board is not
    // found.
    if (!summary || summary->site != location.site || summary->board != location.board)
        return notFound();
    // A removed thread answers with the forum's own notice page, not an HTTP error.
    if (summary->deleted)
        return htmlReply(threads_->DeletedPage());
    ThreadPage page;
    if (!model_.Page(location.id, location.page, &page))
        return notFound();
    // Guests are rendered with an empty user name.
    const QString html = threads_->Render(page, LoggedInUser(request));
    DemoReply reply;
    // GBK threads are re-encoded and labelled GBK, and every other page is sent as UTF-8.
    if (page.gbk) {
        reply.contentType = "text/html; charset=GBK";
        reply.body = EncodeGbk(html);
    } else {
        reply.body = html.toUtf8();
    }
    return reply;
}

DemoReply ForumServer::Goto(const httplib::Request& request) {
    const auto summary = model_.Summary(param(request, "thread").toInt());
    if (!summary || summary->deleted)
        return notFound();
    // A missing or non-numeric page reads as 0. The clamp turns 0 into page 1, and 99 in a
    // seven-page thread into page 7.
    const int wanted = param(request, "page").trimmed().toInt();
    const int page = std::clamp(wanted, 1, summary->pageCount);
    return redirect(ThreadAddress(*hosts_, summary->site, summary->board, summary->id, page));
}

DemoReply ForumServer::Reply(const httplib::Request& request, const std::string& body) {
    const QString user = LoggedInUser(request);
    // The login check comes before the form is read, so a guest gets 403 whatever the form holds.
    if (user.isEmpty())
        return messagePage(QStringLiteral("请先登录后再回复。"), 403);
    const QUrlQuery fields = formFields(body);
    const int id = field(fields, QStringLiteral("thread")).toInt();
    const QString content = field(fields, QStringLiteral("content")).trimmed();
    if (content.isEmpty())
        return messagePage(QStringLiteral("回复内容不能为空。"), 400);
    if (content.size() > kMaxReplyLength)
        return messagePage(QStringLiteral("回复内容不能超过5000字。"), 400);
    // A result of 0 means no thread with that id took the reply.
    const int pages = model_.AppendReply(id, user, content, wallClockNow());
    if (pages == 0)
        return notFound();
    const auto summary = model_.Summary(id);
    // 303 makes the browser fetch the thread's last page with GET after the POST.
    return redirect(ThreadAddress(*hosts_, summary->site, summary->board, id, pages), 303);
}

DemoReply ForumServer::Passport(const QString& path, const httplib::Request& request,
                                const std::string& body) {
    // The cookie names the shared cookie domain, so the session set on the passport host reaches
    // every forum host.
    const QString cookieTail =
        QStringLiteral("; Domain=") + DemoHosts::CookieDomain() + QStringLiteral("; Path=/");
    if (path == QLatin1String("/vcode")) {
        DemoReply r;
        r.contentType = "image/png";
        r.headers.emplace_back("Cache-Control", "no-store");
        // The picture is seeded by the code's serial, so the same code renders the same. no-store
        // makes each fetch ask again.
        r.body =
            MakeVerificationPicture(login_.Code(), MixSeed(options_.seed, login_.CodeSerial()));
        return r;
    }
    if (path == QLatin1String("/logout")) {
        DemoReply r = redirect(hosts_->Origin(DemoHost::Passport) + QStringLiteral("/login"));
        // Max-Age=0 with the same domain and path removes the session cookie.
        r.headers.emplace_back(
            "Set-Cookie", (QStringLiteral("qm_session=; Max-Age=0") + cookieTail).toStdString());
        return r;
    }
    if (path != QLatin1String("/login"))
        return notFound();
    if (request.method != "POST") {
        // A visitor who is already logged in sees the logged-in page instead of the form.
        if (!LoggedInUser(request).isEmpty())
            return htmlReply(site_->LoggedInPage(LoggedInUser(request)));
        // "new=1" asks for a fresh verification code before the form is shown.
        if (param(request, "new") == QLatin1String("1"))
            login_.NewCode();
        LoginView view;
        view.captcha = login_.CodeRequired();
        view.codeSerial = login_.CodeSerial();
        return htmlReply(site_->LoginPage(view));
    }
    const QUrlQuery fields = formFields(body);
    const QString user = field(fields, QStringLiteral("userName"));
    const LoginDesk::Outcome outcome = login_.Submit(
        user, field(fields, QStringLiteral("password")), field(fields, QStringLiteral("vc")));
    // Success sets the session cookie and shows the logged-in page for the test user.
    if (outcome == LoginDesk::Outcome::LoggedIn) {
        DemoReply r = htmlReply(site_->LoggedInPage(LoginDesk::TestUser()));
        r.headers.emplace_back(
            "Set-Cookie",
            (QStringLiteral("qm_session=") + login_.SessionToken() + cookieTail).toStdString());
        return r;
    }
    LoginView view;
    // Any failure other than a wrong code is reported as a wrong user name or password.
    view.message = outcome == LoginDesk::Outcome::WrongCode
                       ? QStringLiteral("验证码错误，请重新输入")
                       : QStringLiteral("用户名或密码错误");
    // After any failed submit the form always shows the verification code.
    view.captcha = true;
    view.codeSerial = login_.CodeSerial();
    view.userName = user;
    return htmlReply(site_->LoginPage(view));
}

DemoReply ForumServer::Control(const QString& path, const httplib::Request& request) {
    const int id = param(request, "thread").toInt();
    // Engine thread ids are tried first, so for grow, posts and wall an engine id is never handled
    // as a model thread.
    if (engines_->Knows(id)) {
        if (path == QLatin1String("/__control/grow"))
            return jsonReply(
                QJsonDocument(QJsonObject{{"thread", id}, {"pages", engines_->Grow(id)}}));
        if (path == QLatin1String("/__control/posts"))
            return jsonReply(QJsonDocument(engines_->Describe(id)));
        if (path == QLatin1String("/__control/wall"))
            return jsonReply(QJsonDocument(QJsonObject{
                {"thread", id}, {"wall", engines_->SetWall(id, param(request, "kind"))}}));
    }
    if (path == QLatin1String("/__control/busy") && engines_->Knows(id)) {
        // Without "count" the request only reads the current busy state.
        if (request.has_param("count")) {
            // Any status other than 503 becomes 429. A negative retry time becomes 0.
            const int status = param(request, "status").toInt() == 503 ? 503 : 429;
            engines_->SetBusy(id, param(request, "count").toInt(), status,
                              std::max(0, param(request, "retry").toInt()),
                              param(request, "date") == QLatin1String("1"));
        }
        return jsonReply(QJsonDocument(engines_->Busy(id)));
    }
    if (path == QLatin1String("/__control/hostload")) {
        std::lock_guard lock(loadMutex_);
        QJsonObject hosts;
        // Only hosts that have had a request appear. A shortestGapMs of -1 means no gap was ever
        // measured.
        for (const auto& [name, load] : load_)
            hosts.insert(name,
                         QJsonObject{{"requests", load.requests},
                                     {"mostAtOnce", load.most},
                                     {"shortestGapMs", static_cast<qint64>(load.shortestGapMs)}});
        return jsonReply(QJsonDocument(hosts));
    }
    if (path == QLatin1String("/__control/engines"))
        return jsonReply(QJsonDocument(engines_->List()));
    if (path == QLatin1String("/__control/grow")) {
        // Reached for ids the engines do not know. A result of 0 means the model has no such
        // thread either.
        const int pages = model_.Grow(id);
        if (pages == 0)
            return jsonReply(QJsonDocument(QJsonObject{{"error", "unknown thread"}}), 404);
        return jsonReply(QJsonDocument(QJsonObject{{"thread", id}, {"pages", pages}}));
    }
    if (path == QLatin1String("/__control/delete")) {
        if (!model_.Delete(id))
            return jsonReply(QJsonDocument(QJsonObject{{"error", "unknown thread"}}), 404);
        return jsonReply(QJsonDocument(QJsonObject{{"thread", id}, {"deleted", true}}));
    }
    if (path == QLatin1String("/__control/posts")) {
        const auto summary = model_.Summary(id);
        if (!summary || summary->deleted)
            return jsonReply(QJsonDocument(QJsonObject{{"error", "unknown thread"}}), 404);
        QJsonArray posts;
        // Each post is listed with its page, author, time, text and picture addresses, the same
        // facts a page shows.
        for (const auto& [page, post] : model_.Posts(id)) {
            QJsonArray pictures;
            for (const DemoPicture& picture : post.pictures)
                pictures.append(threads_->PictureAddress(picture));
            posts.append(QJsonObject{{"page", page},
                                     {"author", post.author},
                                     {"time", WallTimeText(post.wallTime)},
                                     {"content", ThreadPageRenderer::ContentText(post)},
                                     {"pictures", pictures}});
        }
        const QString first = ThreadAddress(*hosts_, summary->site, summary->board, id, 1);
        return jsonReply(QJsonDocument(QJsonObject{{"thread", id},
                                                   {"layout", summary->layout},
                                                   {"title", summary->title},
                                                   {"pages", summary->pageCount},
                                                   {"firstPage", first},
                                                   {"posts", posts}}));
    }
    if (path == QLatin1String("/__control/threads")) {
        QJsonArray list;
        // Lists the model's main threads, each with the address of its first page.
        for (const ThreadSummary& t : model_.MainThreads())
            list.append(
                QJsonObject{{"thread", t.id},
                            {"kind", t.kind},
                            {"layout", t.layout},
                            {"site", siteName(t.site)},
                            {"pages", t.pageCount},
                            {"gbk", t.gbk},
                            {"deleted", t.deleted},
                            {"title", t.title},
                            {"firstPage", ThreadAddress(*hosts_, t.site, t.board, t.id, 1)}});
        return jsonReply(QJsonDocument(list));
    }
    // Gives tests the current verification code so they can log in.
    if (path == QLatin1String("/__control/vcode"))
        return textReply(login_.Code());
    if (path == QLatin1String("/__control/hosts"))
        return textReply(hosts_->SettingsSection());
    // Any other control address, including engine-only addresses used with an unknown thread id,
    // gets this 404.
    return textReply(QStringLiteral("unknown control address\n"), 404);
}
