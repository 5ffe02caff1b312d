#pragma once

#include "server/parse/HtmlDocument.h"
#include "server/parse/InnerText.h"
#include "server/parse/PictureRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

// The pieces the engines' thread-page parsers share: class tests, searches, text and pictures
// of a post, and the engines' ways of writing a time. Nothing here logs or throws.

using NodeTest = std::function<bool(const HtmlNode&)>;

// True when the element's class attribute lists `token` among its classes.
bool HasClass(const HtmlNode& node, QLatin1StringView token);
bool HasClass(const HtmlNode* node, QLatin1StringView token);

// The first element below `root` (not `root` itself) that passes `test`, in document order.
const HtmlNode* FindFirst(const HtmlNode* root, const NodeTest& test);
// Every element below `root` that passes `test`, in document order; the subtree of a match is
// searched too.
std::vector<const HtmlNode*> FindAll(const HtmlNode* root, const NodeTest& test);
// The first element below `root` with that tag (any tag for an empty one) and class.
const HtmlNode* FindByClass(const HtmlNode* root, QLatin1StringView tag, QLatin1StringView token);
// The nearest ancestor of `node` with that class; none when there is none.
const HtmlNode* AncestorWithClass(const HtmlNode* node, QLatin1StringView token);

// An element a browser does not display: a `hidden` attribute or "display: none" in its style.
bool IsNotDisplayed(const HtmlNode& node);

// The browser-like text of a post's content element (InnerText.h), leaving out what is not
// displayed and every element `leaveOut` names, without line breaks or spaces at either end.
QString ContentText(const HtmlNode* content, const NodeTest& leaveOut);
// A short text such as a name or a title: its text with each run of white space made one space
// and none at either end.
QString LineText(const HtmlNode* node, const NodeTest& leaveOut = {});

// Which pictures of a content element count and where they are.
struct PictureRule {
    // Images that are no picture of the post (smilies, avatars, the engine's icons).
    NodeTest isDecoration;
    // Elements left out with their pictures (those left out of the text too).
    NodeTest leaveOut;
    // An element around an image (up to three levels up) that holds the full picture, as a
    // lightbox's link or wrapper does: its data-src, else its href, wins over the image's own
    // `src`, but not over a lazy-loading attribute of the image.
    NodeTest isFullPictureHolder;
};

// The picture address of one image: the first of its lazy-loading or full-size attributes
// (zoomfile, file, data-src, data-url, data-original) that is set, else what the element around
// it that `rule` calls a full-picture holder names, else its `src`; made absolute against `base`.
// Empty for an image without one, and for any address that is not http or https (data:, file:,
// javascript:), which is no picture to download.
QString PictureAddress(const HtmlNode& image, const QString& base, const PictureRule& rule);
// Appends the pictures of `content` in document order, numbered on from `*index`.
void AppendPictures(const HtmlNode* content, const QString& base, const PictureRule& rule,
                    const PictureRecord& post, int* index, QList<PictureRecord>* pictures);

// `value` made absolute against `base`, as a browser resolves a link.
QString ResolveAgainst(const QString& base, const QString& value);
// The address a page's relative links resolve against: its <base href>, else its own address.
QString DocumentBase(const HtmlDocument& document, const QString& pageAddress);

// A page number written in a page bar: 1 to 9 decimal digits, white space around them allowed;
// -1 for anything else.
int PageNumberText(const QString& text);

// Times as "yyyy-MM-dd HH:mm:ss" in this computer's time zone; empty when not readable.
QString LocalTimeFromEpoch(qint64 seconds);
// An ISO 8601 time with its offset or "Z" ("2024-01-05T12:03:45+0000", "...45.123Z").
QString LocalTimeFromIso(const QString& text);
// The first date written "2024-1-5", "2024-01-05 12:03" or "2024-1-5 12:03:45" in `text`, taken
// as written (the forum's own zone); a missing time of day is midnight, missing seconds are 0.
QString TimeFromDateText(const QString& text);

// The text of a downloaded page: the charset its head declares (UTF-8, GBK/GB2312/GB18030,
// Big5), UTF-8 when it declares none; a byte order mark wins.
QString DecodeEngineHtml(const QByteArray& bytes);
// The whole page as a document tree whose links resolve against `address`; none for a page
// nested too deeply to be a real one.
DocumentPtr BuildEngineDocument(const QByteArray& bytes, const QString& address);
