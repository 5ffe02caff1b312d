#include "reader/session/ServerMessages.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

constexpr const char* kContext = "ServerMessage";

// The server's texts for the user, as it sends them. Kept here because the server is not
// translated; tests/translations checks the server's named texts against this list.
const char* const kServerTexts[] = {
    QT_TRANSLATE_NOOP("ServerMessage", "添加关注网页超时！"),
    QT_TRANSLATE_NOOP("ServerMessage", "解析网页失败!"),
    QT_TRANSLATE_NOOP("ServerMessage", "指定页已经设为关注!"),
    QT_TRANSLATE_NOOP("ServerMessage", "创建数据库文件失败!"),
    QT_TRANSLATE_NOOP("ServerMessage", "保存基本信息到数据库失败!"),
    QT_TRANSLATE_NOOP("ServerMessage", "添加关注成功!"),
    QT_TRANSLATE_NOOP("ServerMessage", "解析网页失败导致登录失败！"),
    QT_TRANSLATE_NOOP("ServerMessage", "登录成功！"),
    QT_TRANSLATE_NOOP("ServerMessage", "回复成功！"),
    QT_TRANSLATE_NOOP("ServerMessage", "回复失败！"),
    QT_TRANSLATE_NOOP("ServerMessage", "未能下载该帖：网站没有答复（可能无法连接）!"),
    QT_TRANSLATE_NOOP("ServerMessage", "网站繁忙，多次等待后仍拒绝请求，未能读取该帖!"),
    QT_TRANSLATE_NOOP("ServerMessage", "该帖要求登录后才能查看，未能读取!"),
    QT_TRANSLATE_NOOP("ServerMessage", "网站要求先通过浏览器验证，未能读取该帖!"),
    QT_TRANSLATE_NOOP("ServerMessage", "论坛未给出该帖!"),
    QT_TRANSLATE_NOOP("ServerMessage",
                      "无法识别的网址。可以关注的帖子网址：\n"
                      "Discuz! X：forum.php?mod=viewthread&tid=N 或 thread-N-P-1.html\n"
                      "XenForo 2：/threads/标题.N/、/threads/N/、/threads/标题.N/page-P、/threads/"
                      "标题.N/post-M\n"
                      "phpBB 3：viewtopic.php?t=N（可带 f=、start=）或 viewtopic.php?p=M#pM\n"
                      "Discourse：/t/标题/N、/t/N、/t/标题/N/楼层"),
};

// Texts with a number in them (%1), such as the status a site answered with.
const char* const kServerNumberedTexts[] = {
    QT_TRANSLATE_NOOP("ServerMessage", "网站答复错误 %1，未能读取该帖!"),
};

// Leads the server puts before words quoted from a forum.
const char* const kServerLeads[] = {
    QT_TRANSLATE_NOOP("ServerMessage", "论坛提示："),
};

} // namespace

QString ShownServerMessage(const QString& message) {
    // A follow's answer comes after the reader's own label of the thread (its quoted title).
    for (const char* text : kServerTexts) {
        const QString source = QString::fromUtf8(text);
        if (message.endsWith(source))
            return message.left(message.size() - source.size()) +
                   QCoreApplication::translate(kContext, text);
    }
    for (const char* text : kServerNumberedTexts) {
        const QStringList parts = QString::fromUtf8(text).split(QStringLiteral("%1"));
        const QRegularExpression pattern(
            QRegularExpression::escape(parts.value(0)) + QStringLiteral("(\\d+)") +
            QRegularExpression::escape(parts.value(1)) + QStringLiteral("$"));
        const QRegularExpressionMatch match = pattern.match(message);
        if (match.hasMatch())
            return message.left(match.capturedStart()) +
                   QCoreApplication::translate(kContext, text).arg(match.captured(1));
    }
    for (const char* lead : kServerLeads) {
        const QString source = QString::fromUtf8(lead);
        const qsizetype at = message.indexOf(source);
        if (at >= 0)
            return message.left(at) + QCoreApplication::translate(kContext, lead) +
                   message.mid(at + source.size());
    }
    return message;
}
