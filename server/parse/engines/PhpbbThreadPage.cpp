// phpBB 3, prosilver (viewtopic_body.html): each post is div#p<N>.post, its author in
// p.author's <strong>, its time a <time datetime> there (3.2 and later; 3.0 and 3.1 write the
// date as text), its message div.content; the signature, the "last edited" notice and the
// attachment box lie outside it. Pages: div.pagination, "Page <strong>c</strong> of
// <strong>n</strong>".
#include "server/parse/engines/EngineMarkup.h"
#include "server/parse/engines/EnginePageParts.h"
#include "server/parse/engines/EngineThreadPage.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// Under an attached file the board writes its name, size and a count of views or downloads,
// which changes on every visit: the last <dd> of a dl.file, plain text. A <dd> holding the
// uploader's comment stays.
bool IsNotMessage(const HtmlNode& node) {
    if (!node.HasTag("dd") || !node.ChildElements().empty())
        return false;
    const HtmlNode* list = node.Parent();
    if (!list || !HasClass(*list, QLatin1StringView("file")))
        return false;
    const std::vector<const HtmlNode*> items = list->ChildElements();
    return !items.empty() && items.back() == &node;
}

// Smilies, and the file-type icons beside attached files.
bool IsDecoration(const HtmlNode& image) {
    const QString source = image.Attribute(QStringLiteral("src"));
    return HasClass(image, QLatin1StringView("smilies")) ||
           source.contains(QLatin1String("images/smilies/")) ||
           source.contains(QLatin1String("images/upload_icons/"));
}

// The board's default date format, "D M d, Y g:i a", as 3.0 and 3.1 print it.
QString TimeFromDefaultFormat(const QString& text) {
    static const QRegularExpression date(QStringLiteral(
        "([A-Z][a-z]{2}) (\\d{1,2}), (\\d{4}),? (\\d{1,2}):(\\d{2})(?::(\\d{2}))? ?([AaPp][Mm])?"));
    const auto match = date.match(text);
    if (!match.hasMatch())
        return {};
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int month = int(months.indexOf(match.captured(1))) + 1;
    int hour = match.captured(4).toInt();
    const QString half = match.captured(7).toLower();
    if (half == QLatin1String("pm") && hour < 12)
        hour += 12;
    else if (half == QLatin1String("am") && hour == 12)
        hour = 0;
    const QDate day(match.captured(3).toInt(), month, match.captured(2).toInt());
    const QTime clock(hour, match.captured(5).toInt(), match.captured(6).toInt());
    if (!day.isValid() || !clock.isValid())
        return {};
    return QDateTime(day, clock).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString PostTime(const HtmlNode* byline) {
    const HtmlNode* time = FindFirst(byline, [](const HtmlNode& node) {
        return node.HasTag("time") && node.HasAttribute(QStringLiteral("datetime"));
    });
    if (time) {
        const QString local = LocalTimeFromIso(time->Attribute(QStringLiteral("datetime")));
        if (!local.isEmpty())
            return local;
    }
    const QString text = LineText(byline);
    const QString written = text.mid(text.lastIndexOf(QChar(0x00BB)) + 1);
    const QString english = TimeFromDefaultFormat(written);
    // A board set to a numeric date format ("Y-m-d H:i").
    return english.isEmpty() ? TimeFromDateText(written) : english;
}

QString Author(const HtmlNode* post, const HtmlNode* byline) {
    const HtmlNode* strong =
        FindFirst(byline, [](const HtmlNode& node) { return node.HasTag("strong"); });
    if (strong)
        return LineText(strong);
    const HtmlNode* profile =
        FindByClass(post, QLatin1StringView("dl"), QLatin1StringView("postprofile"));
    const HtmlNode* name = FindFirst(profile, [](const HtmlNode& node) {
        return HasClass(node, QLatin1StringView("username")) ||
               HasClass(node, QLatin1StringView("username-coloured"));
    });
    return LineText(name);
}

// Current page, page count and posts per page from the first page bar.
void ReadPagination(const HtmlDocument& document, ParsedPageInfo* info, int* postsPerPage) {
    info->currentPage = 1;
    info->pageCount = 1;
    const HtmlNode* bar =
        FindByClass(document.Root(), QLatin1StringView("div"), QLatin1StringView("pagination"));
    if (!bar)
        return;
    QList<int> strongs;
    int highest = 1;
    int active = 0;
    for (const HtmlNode& node : bar->Descendants()) {
        if (!node.IsElement())
            continue;
        // The page box of 3.1 and later states it; older pages tell it by their links.
        if (postsPerPage && node.HasAttribute(QStringLiteral("data-per-page"))) {
            const int perPage = PageNumberText(node.Attribute(QStringLiteral("data-per-page")));
            if (perPage > 0)
                *postsPerPage = perPage;
        }
        const QString text = LineText(&node);
        const int number = PageNumberText(text);
        if (number < 1)
            continue;
        if (node.HasTag("strong"))
            strongs << number;
        if (node.HasTag("span") && HasClass(node.Parent(), QLatin1StringView("active")))
            active = number;
        if (node.HasTag("a") || node.HasTag("span"))
            highest = qMax(highest, number);
        if (node.HasTag("a") && number > 1 && postsPerPage && *postsPerPage == 0) {
            const QUrlQuery query(QUrl(node.Attribute(QStringLiteral("href"))).query());
            const int start = query.queryItemValue(QStringLiteral("start")).toInt();
            if (start > 0 && start % (number - 1) == 0)
                *postsPerPage = start / (number - 1);
        }
    }
    if (strongs.size() >= 2) {
        info->currentPage = strongs[0];
        info->pageCount = qMax(strongs[1], strongs[0]);
    } else {
        info->currentPage = active > 0 ? active : 1;
        info->pageCount = qMax(highest, info->currentPage);
    }
}

// The board adds the visitor's session to its own links; a stored picture address must outlive it.
void DropSessions(QList<PictureRecord>* pictures, qsizetype from) {
    for (qsizetype i = from; i < pictures->size(); ++i) {
        QUrl url((*pictures)[i].address);
        QUrlQuery query(url);
        if (!query.hasQueryItem(QStringLiteral("sid")))
            continue;
        query.removeAllQueryItems(QStringLiteral("sid"));
        url.setQuery(query);
        (*pictures)[i].address = url.toString();
    }
}

} // namespace

bool ParsePhpbbThreadPage(const DocumentPtr& document, const QString& address,
                          EngineThreadPage* page) {
    if (!document || !page)
        return false;
    const HtmlNode* heading =
        FindByClass(document->Root(), QLatin1StringView("h2"), QLatin1StringView("topic-title"));
    if (!heading) // 3.0 has no class on it
        heading = FindFirst(document->ElementById(QStringLiteral("page-body")),
                            [](const HtmlNode& node) { return node.HasTag("h2"); });
    const QString title = LineText(heading);
    static const QRegularExpression postId(QStringLiteral("^p(\\d+)$"));
    const std::vector<const HtmlNode*> posts = FindAll(document->Root(), [](const HtmlNode& node) {
        return node.HasTag("div") && HasClass(node, QLatin1StringView("post")) &&
               postId.match(node.Id()).hasMatch();
    });
    if (title.isEmpty() || posts.empty())
        return false;

    EngineThreadPage result;
    result.engine = ForumEngine::Phpbb;
    result.info.title = title;
    ReadPagination(*document, &result.info, &result.postsPerPage);
    const HtmlNode* titleLink =
        FindFirst(heading, [](const HtmlNode& node) { return node.HasTag("a"); });
    if (titleLink)
        result.threadAddress =
            CanonicalOf(ResolveAgainst(address, titleLink->Attribute(QStringLiteral("href"))),
                        ForumEngine::Phpbb);
    if (result.threadAddress.isEmpty())
        result.threadAddress = CanonicalOf(address, ForumEngine::Phpbb);
    FillPageAddresses(result.threadAddress, result.postsPerPage, &result.info);

    const QString base = DocumentBase(*document, address);
    const PictureRule rule{IsDecoration, IsNotMessage, {}};
    for (const HtmlNode* post : posts) {
        const QString id = post->Id().mid(1);
        const HtmlNode* wrapper = document->ElementById(QStringLiteral("post_content") + id);
        // Soft-deleted posts and those of ignored members are folded away behind a notice.
        if (HasClass(post, QLatin1StringView("deleted")) || (wrapper && IsNotDisplayed(*wrapper)))
            continue;
        const HtmlNode* message =
            FindByClass(post, QLatin1StringView("div"), QLatin1StringView("content"));
        if (!message)
            continue;
        const HtmlNode* byline =
            FindByClass(post, QLatin1StringView("p"), QLatin1StringView("author"));
        PostRecord record;
        record.pageNo = result.info.currentPage;
        record.author = Author(post, byline);
        record.time = PostTime(byline);
        record.content = ContentText(message, IsNotMessage);
        KeepPostDistinct(result.posts, &record);
        result.posts.append(record);

        const PictureRecord picture{record.pageNo, record.author, record.time, 0, {}};
        int index = 0;
        AppendPictures(message, base, rule, picture, &index, &result.pictures);
        AppendPictures(FindByClass(post, QLatin1StringView("dl"), QLatin1StringView("attachbox")),
                       base, rule, picture, &index, &result.pictures);
        DropSessions(&result.pictures, result.pictures.size() - index);
    }
    *page = result;
    return true;
}
