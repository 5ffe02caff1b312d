/*
 * Builds the HTML fragments of the post view. These are the post header in two layouts, the
 * picture element, the next and previous links that point at the sentinel addresses, and the rule
 * over new posts. Only their words go through Qt translation. The address checks recognise the
 * sentinel links when the engine reports them back.
 */
#include "reader/reading/PostHtml.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

const QString kHighlightColour = QStringLiteral("#FF0000");
// The shared opening of both sentinel links; each caller closes the href after the address.
const QString kLinkHead = QStringLiteral("<p></p><center><a target=\"_blank\" href=\"");

} // namespace

QString BuildPostHeader(const ShownPost& post) {
    // Only the words are translated; the markup around them stays the same in every language.
    const QString page = QCoreApplication::translate("PostHtml", "第%1页").arg(post.pageNo);
    const QString author = QCoreApplication::translate("PostHtml", "作者：");
    const QString date = QCoreApplication::translate("PostHtml", "发表日期：");
    const QString name = post.author.toHtmlEscaped();
    const QString time = post.time.toHtmlEscaped();
    // The colour is compared as exact text. The red layout nests a red font around the name inside
    // the green one and pads with fewer tabs.
    if (post.colour == kHighlightColour)
        return QStringLiteral("<p></p><center><font color=#00A000>") + page +
               QStringLiteral("&nbsp&nbsp&nbsp&nbsp\t\t\t") + author +
               QStringLiteral("<font color=#FF0000>") + name +
               QStringLiteral("</font>&nbsp&nbsp&nbsp&nbsp\t\t\t") + date + time +
               QStringLiteral("</font></center><p></p>");
    return QStringLiteral("<p></p><center><font color=#00A000>") + page +
           QStringLiteral("&nbsp&nbsp&nbsp&nbsp\t\t\t\t\t   ") + author + name +
           QStringLiteral("&nbsp&nbsp&nbsp&nbsp\t\t\t\t\t   ") + date + time +
           QStringLiteral("</font></center><p></p>");
}

QString PictureSource(const QString& localPath) {
    // Percent-encoded so that a "#", "?" or quote in the home's path stays part of the path.
    return QString::fromLatin1(QUrl::toPercentEncoding(localPath, "/"));
}

QString BuildPictureHtml(const QString& localPath) {
    return QStringLiteral("<img src=\"%1\"   /></p>").arg(PictureSource(localPath));
}

QString NextLinkHtml() {
    return kLinkHead + kNextPageSentinelUrl + QStringLiteral("\">") +
           QCoreApplication::translate("PostHtml", "下一页") + QStringLiteral("</a></center>");
}

QString NewPostsRuleHtml() {
    return QStringLiteral("<p></p><hr size=\"1\" color=\"#C0C0C0\"><center><font "
                          "color=\"#808080\">") +
           QCoreApplication::translate("PostHtml", "以下是新回复") +
           QStringLiteral("</font></center>");
}

QString PrevLinkHtml() {
    return kLinkHead + kPrevPageSentinelUrl + QStringLiteral("\">") +
           QCoreApplication::translate("PostHtml", "上一页") + QStringLiteral("</a></center>");
}

bool IsNextLinkAddress(const QString& href) {
    // The engine's address ends in a slash, so the bare sentinel never matches here.
    return href == kNextPageSentinelUrl + QLatin1Char('/');
}

bool IsPrevLinkAddress(const QString& href) {
    return href == kPrevPageSentinelUrl + QLatin1Char('/');
}
