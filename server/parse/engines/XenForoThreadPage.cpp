// XenForo 2, default style (thread_view, post_macros): each post is an article
// ".message--post" (".message--article" for an article thread's first) with data-author and
// data-content="post-<N>", its time a <time> in the attribution header, its message the .bbWrapper
// of article.message-body; signatures, "last edited" and the reaction bar lie outside that wrapper.
// Pages: ul.pageNav-main.
#include "server/parse/engines/EngineMarkup.h"
#include "server/parse/engines/EnginePageParts.h"
#include "server/parse/engines/EngineThreadPage.h"

#include <QSet>

namespace {

// The "Click to expand..." link of a long quote is the style's, not the quote's.
bool IsNotMessage(const HtmlNode& node) {
    return HasClass(node, QLatin1StringView("bbCodeBlock-expandLink")) ||
           HasClass(node, QLatin1StringView("js-selectToQuoteEnd"));
}

bool IsDecoration(const HtmlNode& image) {
    return HasClass(image, QLatin1StringView("smilie")) ||
           HasClass(image, QLatin1StringView("avatar"));
}

// The lightbox's wrapper of an image (data-src) or link to an attachment (href).
bool IsLightbox(const HtmlNode& node) {
    return HasClass(node, QLatin1StringView("js-lbImage")) ||
           HasClass(node, QLatin1StringView("file-preview"));
}

bool IsPrefixLabel(const HtmlNode& node) {
    return HasClass(node, QLatin1StringView("label")) ||
           HasClass(node, QLatin1StringView("label-append")) ||
           HasClass(node, QLatin1StringView("labelLink"));
}

QString PostTime(const HtmlNode* post) {
    const HtmlNode* header = FindByClass(post, {}, QLatin1StringView("message-attribution"));
    const HtmlNode* time =
        FindFirst(header ? header : post, [](const HtmlNode& node) { return node.HasTag("time"); });
    if (!time)
        return {};
    // Newer versions write the moment as data-timestamp, older ones as data-time.
    for (const QString& name : {QStringLiteral("data-timestamp"), QStringLiteral("data-time")}) {
        bool number = false;
        const qint64 seconds = time->Attribute(name).toLongLong(&number);
        if (number && seconds > 0)
            return LocalTimeFromEpoch(seconds);
    }
    return LocalTimeFromIso(time->Attribute(QStringLiteral("datetime")));
}

bool IsDeleted(const HtmlNode* post) {
    return HasClass(post, QLatin1StringView("message--deleted")) ||
           FindByClass(post, {}, QLatin1StringView("messageNotice--deleted"));
}

void ReadPageNavigation(const HtmlDocument& document, ParsedPageInfo* info) {
    info->currentPage = 1;
    info->pageCount = 1;
    const HtmlNode* pages =
        FindByClass(document.Root(), QLatin1StringView("ul"), QLatin1StringView("pageNav-main"));
    if (!pages)
        return;
    for (const HtmlNode* item : FindAll(pages, [](const HtmlNode& node) {
             return HasClass(node, QLatin1StringView("pageNav-page"));
         })) {
        const QString text = LineText(item);
        const int number = PageNumberText(text);
        if (number < 1)
            continue; // the "..." of skipped pages
        info->pageCount = qMax(info->pageCount, number);
        if (HasClass(item, QLatin1StringView("pageNav-page--current")))
            info->currentPage = number;
    }
}

QString ThreadAddress(const HtmlDocument& document, const QString& address) {
    const HtmlNode* canonical = FindFirst(document.Root(), [](const HtmlNode& node) {
        return node.HasTag("link") &&
               node.Attribute(QStringLiteral("rel")) == QLatin1String("canonical");
    });
    if (canonical) {
        const QString named =
            CanonicalOf(ResolveAgainst(address, canonical->Attribute(QStringLiteral("href"))),
                        ForumEngine::XenForo);
        if (!named.isEmpty())
            return named;
    }
    return CanonicalOf(address, ForumEngine::XenForo);
}

} // namespace

bool ParseXenForoThreadPage(const DocumentPtr& document, const QString& address,
                            EngineThreadPage* page) {
    if (!document || !page)
        return false;
    const HtmlNode* heading =
        FindByClass(document->Root(), QLatin1StringView("h1"), QLatin1StringView("p-title-value"));
    const QString title = LineText(heading, IsPrefixLabel);
    // An article thread shows its first post as ".message--article".
    const std::vector<const HtmlNode*> posts = FindAll(document->Root(), [](const HtmlNode& node) {
        return (HasClass(node, QLatin1StringView("message--post")) ||
                HasClass(node, QLatin1StringView("message--article"))) &&
               node.Attribute(QStringLiteral("data-content")).startsWith(QLatin1String("post-"));
    });
    if (title.isEmpty() || posts.empty())
        return false;

    EngineThreadPage result;
    result.engine = ForumEngine::XenForo;
    result.info.title = title;
    ReadPageNavigation(*document, &result.info);
    result.threadAddress = ThreadAddress(*document, address);
    FillPageAddresses(result.threadAddress, 0, &result.info);

    const QString base = DocumentBase(*document, address);
    const PictureRule rule{IsDecoration, IsNotMessage, IsLightbox};
    // A question thread shows its chosen answer a second time, above the others.
    QSet<QString> seen;
    for (const HtmlNode* post : posts) {
        const QString id = post->Attribute(QStringLiteral("data-content"));
        if (IsDeleted(post) || seen.contains(id))
            continue;
        seen.insert(id);
        const HtmlNode* body =
            FindByClass(post, QLatin1StringView("article"), QLatin1StringView("message-body"));
        // The message is the post's first wrapper; a signature's comes after it.
        const HtmlNode* message = FindFirst(body ? body : post, [](const HtmlNode& node) {
            return node.HasTag("div") && HasClass(node, QLatin1StringView("bbWrapper")) &&
                   !AncestorWithClass(&node, QLatin1StringView("message-signature"));
        });
        if (!message)
            continue;
        PostRecord record;
        record.pageNo = result.info.currentPage;
        record.author = post->Attribute(QStringLiteral("data-author")).trimmed();
        if (record.author.isEmpty())
            record.author = LineText(FindByClass(post, {}, QLatin1StringView("message-name")));
        record.time = PostTime(post);
        record.content = ContentText(message, IsNotMessage);
        KeepPostDistinct(result.posts, &record);
        result.posts.append(record);

        const PictureRecord picture{record.pageNo, record.author, record.time, 0, {}};
        int index = 0;
        AppendPictures(message, base, rule, picture, &index, &result.pictures);
        AppendPictures(FindByClass(post, {}, QLatin1StringView("message-attachments")), base, rule,
                       picture, &index, &result.pictures);
    }
    *page = result;
    return true;
}
