/*
 * Shared helpers for the engines' thread-page parsers: downloaded bytes are decoded by byte order
 * mark or declared charset and built into a document tree, elements are found by class or test,
 * and a post's displayed text, picture addresses and times are read out. ContentText and
 * AppendPictures both skip what IsNotDisplayed or the caller's leaveOut test names, so a post's
 * text and its pictures leave out the same parts. PictureAddress makes each address absolute
 * through ResolveAgainst, usually against the base DocumentBase gives. Every time reader returns
 * the one format kTimeFormat holds, or empty.
 */
#include "server/parse/engines/EngineMarkup.h"

#include "common/Utilities.h"
#include "server/parse/PageDocumentBuilder.h"
#include "server/parse/TextDecoding.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUrl>
#include <vector>

namespace {

// One format for all three time readers, so a time has the same shape whether the engine wrote an
// epoch, an ISO time or a plain date.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The charset a page's head declares in a meta tag, lower case; empty without one.
QByteArray DeclaredCharset(const QByteArray& bytes) {
    // Only all-lower and all-upper closing tags are looked for; a mixed-case one such as "</Head>"
    // falls back to the first 4096 bytes.
    qsizetype headEnd = bytes.indexOf("</head>");
    if (headEnd < 0)
        headEnd = bytes.indexOf("</HEAD>");
    // Lower-casing lets the pattern stay lower case, and reading the bytes as Latin-1 maps each
    // byte to one character, so nothing is decoded before the charset is known: `<meta
    // charset="GBK">` gives "gbk".
    const QByteArray head = (headEnd < 0 ? bytes.left(4096) : bytes.left(headEnd)).toLower();
    static const QRegularExpression charset(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([a-z0-9_\\-]+)"));
    const auto match = charset.match(QString::fromLatin1(head));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

bool IsImage(const HtmlNode& node) {
    return node.IsElement() && node.HasTag("img");
}

} // namespace

// Searches the class string for `token` as a substring, then keeps only a hit bounded by white
// space or an end: in "message-post post", "post" first hits at 8 after '-', is rejected, and the
// search goes on to the hit at 13.
bool HasClass(const HtmlNode& node, QLatin1StringView token) {
    if (!node.IsElement())
        return false;
    const QString classes = node.ClassName();
    qsizetype at = 0;
    while ((at = classes.indexOf(token, at)) >= 0) {
        const qsizetype end = at + token.size();
        const bool startsWord = at == 0 || classes[at - 1].isSpace();
        const bool endsWord = end == classes.size() || classes[end].isSpace();
        if (startsWord && endsWord)
            return true;
        // Resumes after the rejected hit, so the same position is not matched again.
        at = end;
    }
    return false;
}

bool HasClass(const HtmlNode* node, QLatin1StringView token) {
    return node && HasClass(*node, token);
}

// Stops at the first match; text and other non-element nodes are never handed to `test`.
const HtmlNode* FindFirst(const HtmlNode* root, const NodeTest& test) {
    if (!root)
        return nullptr;
    for (const HtmlNode& node : root->Descendants())
        if (node.IsElement() && test(node))
            return &node;
    return nullptr;
}

std::vector<const HtmlNode*> FindAll(const HtmlNode* root, const NodeTest& test) {
    std::vector<const HtmlNode*> found;
    if (!root)
        return found;
    for (const HtmlNode& node : root->Descendants())
        if (node.IsElement() && test(node))
            found.push_back(&node);
    return found;
}

// The lambda captures `tag` and `token` by reference, which holds because FindFirst runs it only
// during this call.
const HtmlNode* FindByClass(const HtmlNode* root, QLatin1StringView tag, QLatin1StringView token) {
    return FindFirst(root, [&](const HtmlNode& node) {
        return (tag.isEmpty() || node.Tag() == tag) && HasClass(node, token);
    });
}

// Starts at the parent, so `node` itself is never returned even when it has the class.
const HtmlNode* AncestorWithClass(const HtmlNode* node, QLatin1StringView token) {
    for (const HtmlNode* up = node ? node->Parent() : nullptr; up; up = up->Parent())
        if (HasClass(*up, token))
            return up;
    return nullptr;
}

bool IsNotDisplayed(const HtmlNode& node) {
    if (!node.IsElement())
        return false;
    if (node.HasAttribute(QStringLiteral("hidden")))
        return true;
    QString style = node.Attribute(QStringLiteral("style"));
    if (style.isEmpty())
        return false;
    // White space is removed first so "display : none" and "display:\tnone" match too; with case
    // ignored, "Display: None" becomes "Display:None" and matches.
    style.remove(u' ');
    style.remove(u'\t');
    style.remove(u'\n');
    return style.contains(QLatin1String("display:none"), Qt::CaseInsensitive);
}

QString ContentText(const HtmlNode* content, const NodeTest& leaveOut) {
    if (!content)
        return {};
    // Hidden elements and the caller's leaveOut elements are passed as one test, so both are left
    // out with everything inside them.
    const QString text = ComputeInnerText(*content, [&](const HtmlNode& node) {
        return IsNotDisplayed(node) || (leaveOut && leaveOut(node));
    });
    // Line breaks left at either end by a notice taken out (or a message ending in <br>).
    auto blank = [](QChar c) { return c == u'\n' || c == u' ' || c == u'\t'; };
    // Only newline, space and tab are cut, and only at the ends; spacing inside the text is kept
    // as the inner-text reader produced it.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString LineText(const HtmlNode* node, const NodeTest& leaveOut) {
    return ContentText(node, leaveOut).simplified();
}

QString PictureAddress(const HtmlNode& image, const QString& base, const PictureRule& rule) {
    static const QString lazy[] = {QStringLiteral("zoomfile"), QStringLiteral("file"),
                                   QStringLiteral("data-src"), QStringLiteral("data-url"),
                                   QStringLiteral("data-original")};
    QString address;
    for (const QString& name : lazy) {
        address = image.Attribute(name).trimmed();
        if (!address.isEmpty())
            break;
    }
    if (address.isEmpty() && rule.isFullPictureHolder) {
        const HtmlNode* up = image.Parent();
        // Looks at most three ancestors up; ancestors that are no holder still count towards the
        // three, and the first holder that names an address ends the search.
        for (int level = 0; up && level < 3 && address.isEmpty(); ++level, up = up->Parent()) {
            if (!up->IsElement() || !rule.isFullPictureHolder(*up))
                continue;
            address = up->Attribute(QStringLiteral("data-src")).trimmed();
            if (address.isEmpty())
                address = up->Attribute(QStringLiteral("href")).trimmed();
        }
    }
    if (address.isEmpty())
        address = image.Attribute(QStringLiteral("src")).trimmed();
    if (address.isEmpty())
        return {};
    // The downloader would follow any scheme it knows: a post naming file:///home/... must not
    // have a local file read for it. Pictures come over http or https only.
    const QString resolved = ResolveAgainst(base, address);
    if (!resolved.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !resolved.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return {};
    return resolved;
}

void AppendPictures(const HtmlNode* content, const QString& base, const PictureRule& rule,
                    const PictureRecord& post, int* index, QList<PictureRecord>* pictures) {
    if (!content || !pictures)
        return;
    const auto nodes = content->Descendants();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const HtmlNode& node = nodes[i];
        if (!node.IsElement())
            continue;
        if (IsNotDisplayed(node) || (rule.leaveOut && rule.leaveOut(node))) {
            // Descendants are a flat list in document order, so adding a left-out element's
            // descendant count jumps over its whole subtree: at i = 5 with 3 descendants, i
            // becomes 8 and the loop's increment moves on to 9.
            i += node.Descendants().size();
            continue;
        }
        if (!IsImage(node) || (rule.isDecoration && rule.isDecoration(node)))
            continue;
        const QString address = PictureAddress(node, base, rule);
        if (address.isEmpty())
            continue;
        // Each picture starts as a copy of `post`, so whatever the caller filled in for the post
        // is carried on every picture.
        PictureRecord picture = post;
        // A shared counter keeps numbering on across calls for one post; without a counter every
        // picture gets 0.
        picture.index = index ? (*index)++ : 0;
        picture.address = address;
        pictures->append(picture);
    }
}

QString ResolveAgainst(const QString& base, const QString& value) {
    const QString trimmed = value.trimmed();
    const QUrl baseUrl(base);
    // Without a usable base the value comes back only trimmed and possibly still relative.
    if (base.isEmpty() || !baseUrl.isValid())
        return trimmed;
    return baseUrl.resolved(QUrl(trimmed)).toString();
}

QString DocumentBase(const HtmlDocument& document, const QString& pageAddress) {
    const HtmlNode* base = FindFirst(document.Root(), [](const HtmlNode& node) {
        return node.HasTag("base") && node.HasAttribute(QStringLiteral("href"));
    });
    if (!base)
        return pageAddress;
    // The base's href may itself be relative, so it is resolved against the page's own address.
    return ResolveAgainst(pageAddress, base->Attribute(QStringLiteral("href")));
}

int PageNumberText(const QString& text) {
    const QString digits = text.trimmed();
    // Nine digits at most keeps the value within int: 999,999,999 is below 2,147,483,647, so toInt
    // cannot overflow.
    if (digits.isEmpty() || digits.size() > 9 || !IsAllDigits(digits))
        return -1;
    return digits.toInt();
}

QString LocalTimeFromEpoch(qint64 seconds) {
    // Zero or a negative epoch is taken as no time at all.
    if (seconds <= 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
        .toLocalTime()
        .toString(kTimeFormat);
}

QString LocalTimeFromIso(const QString& text) {
    QString iso = text.trimmed();
    // Qt reads an offset written "+00:00" or "Z"; the engines also write "+0000".
    static const QRegularExpression compactOffset(QStringLiteral("([+-]\\d\\d)(\\d\\d)$"));
    // "+0000" at the end becomes "+00:00"; "Z" and offsets that already have a colon are not
    // matched and stay as they are.
    iso.replace(compactOffset, QStringLiteral("\\1:\\2"));
    // Tried with fractional seconds first, then in the plain ISO form.
    QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(iso, Qt::ISODate);
    if (!time.isValid())
        return {};
    return time.toLocalTime().toString(kTimeFormat);
}

QString TimeFromDateText(const QString& text) {
    static const QRegularExpression date(
        QStringLiteral("(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?"));
    const auto match = date.match(text);
    if (!match.hasMatch())
        return {};
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(),
                    match.captured(3).toInt());
    // Groups that did not take part come back empty and toInt gives 0, so "2024-1-5" is midnight
    // and "2024-1-5 12:03" has 0 seconds.
    const QTime clock(match.captured(4).toInt(), match.captured(5).toInt(),
                      match.captured(6).toInt());
    // Numbers that fit the pattern but no calendar, such as "2024-13-40", give an empty result.
    if (!day.isValid() || !clock.isValid())
        return {};
    // Built without a time zone conversion, so the clock stays as the forum wrote it.
    return QDateTime(day, clock).toString(kTimeFormat);
}

QString DecodeEngineHtml(const QByteArray& bytes) {
    // A UTF-8 byte order mark decides the decoding whatever the head declares, and the mark itself
    // is dropped.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const QByteArray charset = DeclaredCharset(bytes);
    // GB18030 is a superset of GBK and GB2312, so the whole family is decoded one way.
    if (charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "x-gbk")
        return DecodeGb18030(bytes);
    // Big5 is decoded as its HKSCS extension; when that conversion fails the bytes are read as
    // UTF-8.
    if (charset == "big5" || charset == "big5-hkscs")
        return DecodeWithIconv(bytes, "BIG5-HKSCS").value_or(QString::fromUtf8(bytes));
    // Any other declared charset is read as UTF-8 as well.
    return QString::fromUtf8(bytes);
}

DocumentPtr BuildEngineDocument(const QByteArray& bytes, const QString& address) {
    return ParseSnapshotDocument(DecodeEngineHtml(bytes), address);
}
