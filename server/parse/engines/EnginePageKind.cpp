/*
 * Tells what kind of page an engine served before anything is parsed from it as a thread. A
 * protection service's browser check is looked for in the raw bytes first; Discourse answers are
 * then read as JSON, while the other engines' pages are built into a document and checked for that
 * engine's markers. Each engine's check looks for thread markers before login or notice markers,
 * so a thread page that also carries a login form still counts as a thread. The verdict carries
 * the engine's own message for login walls and notices, empty when none is found.
 */
#include "server/parse/engines/EnginePageKind.h"

#include "server/parse/engines/EngineMarkup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The markers of the browser checks of the protection services in front of forums: their
// scripts and ids, which a forum's own page never carries.
bool IsBrowserCheck(const QByteArray& bytes) {
    // Plain byte strings, matched as written against the undecoded page.
    static const char* const markers[] = {"/cdn-cgi/challenge-platform/",
                                          "_cf_chl_opt",
                                          "cf-browser-verification",
                                          "id=\"challenge-form\"",
                                          "<title>Just a moment...</title>",
                                          "ddos-guard.net/",
                                          "__ddg1",
                                          "sucuri_cloudproxy_js"};
    // Only the first 64 KiB are searched, which keeps the cost bounded on long pages; a marker
    // further down is not seen.
    const QByteArray head = bytes.left(64 * 1024);
    for (const char* marker : markers)
        if (head.contains(marker))
            return true;
    return false;
}

EnginePageVerdict Verdict(EnginePageKind kind, const QString& message = {}) {
    return {kind, message};
}

// Expects a document; ClassifyEnginePage returns before this when none could be built.
const HtmlNode* ById(const DocumentPtr& document, const char* id) {
    return document->ElementById(QString::fromLatin1(id));
}

// The document element's data-template, which names the XenForo template that made the page.
QString XenForoTemplate(const DocumentPtr& document) {
    const HtmlNode* html =
        FindFirst(document->Root(), [](const HtmlNode& node) { return node.HasTag("html"); });
    return html ? html->Attribute(QStringLiteral("data-template")) : QString();
}

EnginePageVerdict Discuz(const DocumentPtr& document) {
    // Both ids are required, so a page with only a post list or only a subject is not taken for a
    // thread.
    if (ById(document, "postlist") && ById(document, "thread_subject"))
        return Verdict(EnginePageKind::Thread);
    const HtmlNode* message = ById(document, "messagetext");
    if (!message)
        return Verdict(EnginePageKind::Other);
    // The notice's first paragraph; with none, LineText of no node gives an empty message.
    const QString text =
        LineText(FindFirst(message, [](const HtmlNode& node) { return node.HasTag("p"); }));
    // The login form follows the notice when the visitor has to log in.
    if (ById(document, "messagelogin"))
        return Verdict(EnginePageKind::LoginWall, text);
    return Verdict(EnginePageKind::Notice, text);
}

EnginePageVerdict XenForo(const DocumentPtr& document) {
    const QString name = XenForoTemplate(document);
    // "thread_view", or "thread_view_type_article" and the like for the other thread types.
    if (name.startsWith(QLatin1String("thread_view")))
        return Verdict(EnginePageKind::Thread);
    // The message is read before the template is looked at but used only for the login and error
    // templates.
    const QString message = LineText(
        FindByClass(document->Root(), QLatin1StringView("div"), QLatin1StringView("blockMessage")));
    if (name == QLatin1String("login"))
        return Verdict(EnginePageKind::LoginWall, message);
    if (name == QLatin1String("error") || name == QLatin1String("no_permission"))
        return Verdict(EnginePageKind::Notice, message);
    return Verdict(EnginePageKind::Other);
}

EnginePageVerdict Phpbb(const DocumentPtr& document) {
    // The id must be "p" followed by digits only: "p123" passes, "p12a" and "preview" do not.
    static const QRegularExpression postId(QStringLiteral("^p\\d+$"));
    if (FindFirst(document->Root(), [](const HtmlNode& node) {
            return node.HasTag("div") && HasClass(node, QLatin1StringView("post")) &&
                   postId.match(node.Id()).hasMatch();
        }))
        return Verdict(EnginePageKind::Thread);
    const HtmlNode* login = FindFirst(document->Root(), [](const HtmlNode& node) {
        return node.HasTag("form") &&
               node.Attribute(QStringLiteral("action")).contains(QLatin1String("mode=login"));
    });
    if (login) {
        // The reason stands above the form ("The board requires you to be registered...").
        const HtmlNode* reason = FindFirst(document->Root(), [](const HtmlNode& node) {
            return node.HasTag("h2") && HasClass(node, QLatin1StringView("login-title"));
        });
        return Verdict(EnginePageKind::LoginWall, LineText(reason));
    }
    const HtmlNode* message = ById(document, "message");
    if (message) {
        const HtmlNode* text =
            FindFirst(message, [](const HtmlNode& node) { return node.HasTag("p"); });
        // Without a paragraph the whole message element's text is used.
        return Verdict(EnginePageKind::Notice, LineText(text ? text : message));
    }
    return Verdict(EnginePageKind::Other);
}

EnginePageVerdict Discourse(const QByteArray& bytes) {
    // Bytes that are no JSON object give an empty object, which falls through every check to
    // Other.
    const QJsonObject answer = QJsonDocument::fromJson(bytes).object();
    if (answer.value(QStringLiteral("post_stream")).isObject())
        return Verdict(EnginePageKind::Thread);
    const QString type = answer.value(QStringLiteral("error_type")).toString();
    const QJsonArray errors = answer.value(QStringLiteral("errors")).toArray();
    // Only the first listed error is kept as the message.
    const QString message = errors.isEmpty() ? QString() : errors.at(0).toString();
    if (type == QLatin1String("not_logged_in"))
        return Verdict(EnginePageKind::LoginWall, message);
    // Either an error type or a message alone is enough for a Notice, even when the message is
    // empty.
    if (!type.isEmpty() || !message.isEmpty())
        return Verdict(EnginePageKind::Notice, message);
    return Verdict(EnginePageKind::Other);
}

} // namespace

EnginePageVerdict ClassifyEnginePage(ForumEngine engine, const QByteArray& bytes) {
    // Checked before the engine is looked at, since a check page can take the place of a Discourse
    // JSON answer as well as an HTML page.
    if (IsBrowserCheck(bytes))
        return Verdict(EnginePageKind::BrowserCheck);
    if (engine == ForumEngine::Discourse)
        return Discourse(bytes);
    // No address is given because only the page's structure is read and no link needs resolving.
    const DocumentPtr document = BuildEngineDocument(bytes, QString());
    if (!document)
        return Verdict(EnginePageKind::Other);
    switch (engine) {
    case ForumEngine::Discuz:
        return Discuz(document);
    case ForumEngine::XenForo:
        return XenForo(document);
    case ForumEngine::Phpbb:
        return Phpbb(document);
    // Discourse was answered above; the case keeps every engine listed in the switch.
    case ForumEngine::Discourse:
        break;
    }
    return Verdict(EnginePageKind::Other);
}
