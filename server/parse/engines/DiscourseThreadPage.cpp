// Discourse: a topic is read through its JSON. "t/N.json" gives the title, the stream of every
// post id and the first posts; "t/N/posts.json?post_ids[]=..." gives any others. Each post's
// "cooked" is its HTML.
#include "server/parse/PageDocumentBuilder.h"
#include "server/parse/engines/EngineMarkup.h"
#include "server/parse/engines/EnginePageParts.h"
#include "server/parse/engines/EngineThreadPage.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The file name and size a picture's lightbox shows under it.
bool IsNotMessage(const HtmlNode& node) {
    // Only a .meta inside a lightbox link is left out; a .meta elsewhere stays. Elements of class
    // quote-controls are left out wherever they stand. The same test serves as ContentText's
    // filter and as the second rule of PictureRule.
    return (HasClass(node, QLatin1StringView("meta")) &&
            AncestorWithClass(&node, QLatin1StringView("lightbox"))) ||
           HasClass(node, QLatin1StringView("quote-controls"));
}

// Images with any of these classes are not collected as the post's pictures. This is the first
// rule of PictureRule.
bool IsDecoration(const HtmlNode& image) {
    return HasClass(image, QLatin1StringView("avatar")) ||
           HasClass(image, QLatin1StringView("emoji")) ||
           HasClass(image, QLatin1StringView("site-icon"));
}

bool IsLightbox(const HtmlNode& node) {
    return node.HasTag("a") && HasClass(node, QLatin1StringView("lightbox"));
}

// Moderators' small actions ("closed the topic"), whispers, and deleted or hidden posts are no
// posts of the thread to a reader.
bool IsShown(const QJsonObject& post) {
    // A post without a numeric post_type counts as type 1 and passes; types 3 and 4 do not.
    const int type = post.value(QStringLiteral("post_type")).toInt(1);
    if (type == 3 || type == 4)
        return false;
    // Any deleted_at other than null or absent, such as a time string, hides the post.
    if (!post.value(QStringLiteral("deleted_at")).isNull() &&
        !post.value(QStringLiteral("deleted_at")).isUndefined())
        return false;
    return !post.value(QStringLiteral("user_deleted")).toBool() &&
           !post.value(QStringLiteral("hidden")).toBool() &&
           !post.value(QStringLiteral("cooked_hidden")).toBool();
}

// The thread's folder, which cooked HTML's relative addresses resolve against.
QString SiteOf(const QString& address) {
    // An address that is not recognised is used as it is.
    const auto thread = RecogniseThreadAddress(address);
    return thread ? thread->site : address;
}

void AppendPost(const QJsonObject& post, int pageNo, const QString& site, EngineThreadPage* page) {
    PostRecord record;
    record.pageNo = pageNo;
    record.author = post.value(QStringLiteral("username")).toString();
    record.time = LocalTimeFromIso(post.value(QStringLiteral("created_at")).toString());
    const QString cooked = post.value(QStringLiteral("cooked")).toString();
    // Cooked HTML is only a fragment, so it is wrapped in a full document to parse with a body and
    // to resolve relative addresses against site. When document is null, body is null too.
    DocumentPtr document =
        ParseSnapshotDocument(QStringLiteral("<!DOCTYPE html><html><head></head><body>") + cooked +
                                  QStringLiteral("</body></html>"),
                              site);
    const HtmlNode* body = document ? document->Body() : nullptr;
    record.content = ContentText(body, IsNotMessage);
    KeepPostDistinct(page->posts, &record);
    page->posts.append(record);
    const PictureRecord picture{record.pageNo, record.author, record.time, 0, {}};
    // The picture index restarts at 0 for every post.
    int index = 0;
    AppendPictures(body, site, PictureRule{IsDecoration, IsNotMessage, IsLightbox}, picture, &index,
                   &page->pictures);
}

// Appends the shown posts among `ids`, in the order of `ids`; false when one is missing.
bool AppendPosts(const QJsonArray& posts, const QList<qint64>& ids, int pageNo, const QString& site,
                 EngineThreadPage* page) {
    // QHash insert replaces, so a repeated id keeps its last post, and a post without an id is
    // filed under 0.
    QHash<qint64, QJsonObject> byId;
    for (const QJsonValue& value : posts) {
        const QJsonObject post = value.toObject();
        byId.insert(post.value(QStringLiteral("id")).toInteger(), post);
    }
    for (qint64 id : ids) {
        const auto found = byId.constFind(id);
        // Posts before the missing id have already been appended. Both callers work on a copy and
        // leave *page unchanged when this returns false.
        if (found == byId.constEnd())
            return false;
        // A post that is found but not shown still counts as present, so a page can hold fewer
        // posts than it has ids.
        if (IsShown(*found))
            AppendPost(*found, pageNo, site, page);
    }
    return true;
}

// Needs info.pageCount and info.currentPage set beforehand. For an address that is not a Discourse
// thread nothing changes, so earlier addresses stay. Example: with pageCount 3 and currentPage 2,
// first and previous are page 1, the topic's .json, and next and last are the posts.json address
// of page 3.
void FillDiscourseAddresses(const QString& address, EngineThreadPage* page) {
    ParsedPageInfo& info = page->info;
    const auto thread = RecogniseThreadAddress(address);
    if (!thread || thread->engine != ForumEngine::Discourse)
        return;
    page->threadAddress = thread->canonical;
    info.firstPageAddress = DiscoursePageAddress(*thread, page->stream, 1);
    info.lastPageAddress = DiscoursePageAddress(*thread, page->stream, info.pageCount);
    info.prevPageAddress = info.currentPage > 1
                               ? DiscoursePageAddress(*thread, page->stream, info.currentPage - 1)
                               : QString();
    info.nextPageAddress = info.currentPage < info.pageCount
                               ? DiscoursePageAddress(*thread, page->stream, info.currentPage + 1)
                               : QString();
}

} // namespace

// Invalid JSON gives an empty object, hence no title and false. Only page 1's ids are looked up in
// "posts", so the topic answer must carry each of them. *page is written only on success.
bool ParseDiscourseTopic(const QByteArray& bytes, const QString& address, EngineThreadPage* page) {
    if (!page)
        return false;
    const QJsonObject topic = QJsonDocument::fromJson(bytes).object();
    const QString title = topic.value(QStringLiteral("title")).toString().trimmed();
    const QJsonObject postStream = topic.value(QStringLiteral("post_stream")).toObject();
    const QJsonArray posts = postStream.value(QStringLiteral("posts")).toArray();
    if (title.isEmpty() || !postStream.contains(QStringLiteral("posts")))
        return false;

    EngineThreadPage result;
    result.engine = ForumEngine::Discourse;
    result.info.title = title;
    for (const QJsonValue& id : postStream.value(QStringLiteral("stream")).toArray())
        result.stream.append(id.toInteger());
    if (result.stream.isEmpty()) // an answer without the stream has all posts in hand
        for (const QJsonValue& post : posts)
            result.stream.append(post.toObject().value(QStringLiteral("id")).toInteger());
    result.info.currentPage = 1;
    // With K posts per page, a stream of K + 1 ids gives two pages.
    result.info.pageCount = DiscoursePageCount(result.stream.size());
    FillDiscourseAddresses(address, &result);
    if (!AppendPosts(posts, DiscoursePageIds(result.stream, 1), 1, SiteOf(address), &result))
        return false;
    *page = result;
    return true;
}

// Needs *page already filled by ParseDiscourseTopic, because pageNo's ids come from its stream. A
// pageNo past the stream's end yields no ids, and the call returns false. Title, stream and thread
// address carry over, while posts and pictures are replaced.
bool ParseDiscoursePostsPage(const QByteArray& bytes, const QString& address, int pageNo,
                             EngineThreadPage* page) {
    if (!page || pageNo < 1)
        return false;
    const QList<qint64> ids = DiscoursePageIds(page->stream, pageNo);
    const QJsonObject answer = QJsonDocument::fromJson(bytes).object();
    const QJsonObject postStream = answer.value(QStringLiteral("post_stream")).toObject();
    if (ids.isEmpty() || !postStream.contains(QStringLiteral("posts")))
        return false;
    EngineThreadPage result = *page;
    result.posts.clear();
    result.pictures.clear();
    result.info.currentPage = pageNo;
    if (!AppendPosts(postStream.value(QStringLiteral("posts")).toArray(), ids, pageNo,
                     SiteOf(address), &result))
        return false;
    // Runs after the page number changes, so previous and next follow pageNo.
    FillDiscourseAddresses(address, &result);
    *page = result;
    return true;
}
