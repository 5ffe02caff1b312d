// Discuz! X 3.x, default template (forum/viewthread.htm, viewthread_node.htm): the posts are
// tables "pid<N>" in #postlist, each with its author in the left cell, its time in
// em#authorposton<N> and its message in td#postmessage_<N>; the page bar is div.pg in #pgt.
#include "server/parse/engines/EngineMarkup.h"
#include "server/parse/engines/EnginePageParts.h"
#include "server/parse/engines/EngineThreadPage.h"

#include <QRegularExpression>

namespace {

// What the message cell holds besides the message: the edit notice, the anti-copy filler the
// template hides by its class, notices of hidden or paid content, in-post ads, the copy button
// of code blocks and the closing cross of tips.
bool IsNotMessage(const HtmlNode& node) {
    if (HasClass(node, QLatin1StringView("pstatus")) ||
        HasClass(node, QLatin1StringView("jammer")) ||
        HasClass(node, QLatin1StringView("locked")) ||
        HasClass(node, QLatin1StringView("attach_nopermission")) ||
        HasClass(node, QLatin1StringView("a_pr")) || HasClass(node, QLatin1StringView("tip")) ||
        HasClass(node, QLatin1StringView("atips_close")))
        return true;
    return node.HasTag("em") &&
           node.Attribute(QStringLiteral("onclick")).contains(QLatin1String("copycode"));
}

bool HasFullPicture(const HtmlNode& image) {
    return image.HasAttribute(QStringLiteral("zoomfile")) ||
           image.HasAttribute(QStringLiteral("file"));
}

// Smilies and the template's own icons (file types, placeholders) come from static/image/.
bool IsDecoration(const HtmlNode& image) {
    if (image.HasAttribute(QStringLiteral("smilieid")))
        return true;
    return !HasFullPicture(image) &&
           image.Attribute(QStringLiteral("src")).contains(QLatin1String("static/image/"));
}

// Below the message, the attachment list shows the pictures not placed in the text.
bool IsNotAttachedPicture(const HtmlNode& image) {
    return !HasFullPicture(image) && !image.HasAttribute(QStringLiteral("aid"));
}

QString Author(const HtmlNode* post) {
    const HtmlNode* left = FindByClass(post, QLatin1StringView("td"), QLatin1StringView("pls"));
    const HtmlNode* link = FindFirst(FindByClass(left, {}, QLatin1StringView("authi")),
                                     [](const HtmlNode& node) { return node.HasTag("a"); });
    if (link)
        return LineText(link);
    // The author above the message, when the template does not show it on the left.
    const HtmlNode* right = FindByClass(post, QLatin1StringView("td"), QLatin1StringView("plc"));
    link = FindFirst(FindByClass(right, {}, QLatin1StringView("authi")), [](const HtmlNode& node) {
        const QString href = node.Attribute(QStringLiteral("href"));
        return node.HasTag("a") && (href.contains(QLatin1String("space-uid-")) ||
                                    href.contains(QLatin1String("mod=space")));
    });
    if (link)
        return LineText(link);
    // Guests and removed members: a plain name in the left cell, a remark after it.
    const HtmlNode* plain = FindByClass(left, QLatin1StringView("div"), QLatin1StringView("pi"));
    return LineText(plain, [](const HtmlNode& node) { return node.HasTag("em"); });
}

QString PostTime(const HtmlDocument& document, const QString& pid) {
    const HtmlNode* posted = document.ElementById(QStringLiteral("authorposton") + pid);
    if (!posted)
        return {};
    // A recent post shows "3 小时前" and carries its date in the title.
    const HtmlNode* exact = FindFirst(posted, [](const HtmlNode& node) {
        return node.HasTag("span") && node.HasAttribute(QStringLiteral("title"));
    });
    if (exact) {
        const QString time = TimeFromDateText(exact->Attribute(QStringLiteral("title")));
        if (!time.isEmpty())
            return time;
    }
    return TimeFromDateText(LineText(posted));
}

void ReadPageBar(const HtmlDocument& document, ParsedPageInfo* info) {
    info->currentPage = 1;
    info->pageCount = 1;
    const HtmlNode* bar = FindByClass(document.ElementById(QStringLiteral("pgt")),
                                      QLatin1StringView("div"), QLatin1StringView("pg"));
    if (!bar)
        return;
    static const QRegularExpression total(QStringLiteral("(\\d+)"));
    int highest = 1;
    for (const HtmlNode& node : bar->Descendants()) {
        if (!node.IsElement())
            continue;
        const QString text = LineText(&node);
        if (node.HasTag("strong") && PageNumberText(text) > 0) {
            info->currentPage = PageNumberText(text);
        } else if (node.HasTag("span") && node.Parent() && node.Parent()->HasTag("label") &&
                   node.HasAttribute(QStringLiteral("title"))) {
            // The page box's total: "共 12 页", in other language packs "Total 12 pages".
            const auto match = total.match(node.Attribute(QStringLiteral("title")));
            if (match.hasMatch())
                info->pageCount = match.captured(1).toInt();
        } else if (node.HasTag("a")) {
            // The last page's link reads "... 12".
            highest = qMax(highest, PageNumberText(QString(text).remove(QLatin1String("..."))));
        }
    }
    highest = qMax(highest, info->currentPage);
    if (info->pageCount < highest)
        info->pageCount = highest;
}

} // namespace

bool ParseDiscuzThreadPage(const DocumentPtr& document, const QString& address,
                           EngineThreadPage* page) {
    if (!document || !page)
        return false;
    const HtmlNode* subject = document->ElementById(QStringLiteral("thread_subject"));
    const HtmlNode* list = document->ElementById(QStringLiteral("postlist"));
    const QString title = LineText(subject);
    if (title.isEmpty() || !list)
        return false;

    EngineThreadPage result;
    result.engine = ForumEngine::Discuz;
    result.info.title = title;
    ReadPageBar(*document, &result.info);
    result.threadAddress = CanonicalOf(address, ForumEngine::Discuz);
    FillPageAddresses(result.threadAddress, 0, &result.info);

    const QString base = DocumentBase(*document, address);
    static const QRegularExpression postId(QStringLiteral("^pid(\\d+)$"));
    const PictureRule inText{IsDecoration, IsNotMessage, {}};
    const PictureRule attached{IsNotAttachedPicture, IsNotMessage, {}};
    for (const HtmlNode* post : FindAll(list, [](const HtmlNode& node) {
             return node.HasTag("table") && postId.match(node.Id()).hasMatch();
         })) {
        const QString pid = post->Id().mid(3);
        const HtmlNode* message = document->ElementById(QStringLiteral("postmessage_") + pid);
        // A banned author's or a hidden reply has a notice in place of the message.
        if (!message)
            continue;
        PostRecord record;
        record.pageNo = result.info.currentPage;
        record.author = Author(post);
        record.time = PostTime(*document, pid);
        record.content = ContentText(message, IsNotMessage);
        KeepPostDistinct(result.posts, &record);
        result.posts.append(record);

        const PictureRecord picture{record.pageNo, record.author, record.time, 0, {}};
        int index = 0;
        AppendPictures(message, base, inText, picture, &index, &result.pictures);
        const HtmlNode* body = AncestorWithClass(message, QLatin1StringView("pcb"));
        AppendPictures(FindByClass(body, QLatin1StringView("div"), QLatin1StringView("pattl")),
                       base, attached, picture, &index, &result.pictures);
    }
    *page = result;
    return true;
}
