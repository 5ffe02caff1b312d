#include "reader/notices/DesktopNotifier.h"

#include "common/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    const QString service = QString::fromLatin1(kService);
    const QString path = QString::fromLatin1(kPath);
    const QString interface = QString::fromLatin1(kInterface);
    bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(OnActionInvoked(uint, QString)));
    bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(OnNotificationClosed(uint, uint)));
}

QString DesktopNotifier::Summary(const NewPostNotice& notice) {
    return notice.title;
}

QString DesktopNotifier::Body(const NewPostNotice& notice) {
    QString body =
        tr("%1发表了%n条新回复", nullptr, notice.count).arg(notice.authors.join(tr("、")));
    if (!notice.firstLine.isEmpty())
        body += QLatin1Char('\n') + notice.firstLine;
    if (notice.otherFollows > 0)
        body += QLatin1Char('\n') + tr("另有%n个关注帖有新回复", nullptr, notice.otherFollows);
    return body;
}

QString DesktopNotifier::EscapeMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        case '\'':
            escaped += QStringLiteral("&apos;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void DesktopNotifier::Show(const NewPostNotice& notice) {
    WithCapabilities([this, notice] { Notify(notice); });
}

void DesktopNotifier::WithCapabilities(std::function<void()> then) {
    if (capabilitiesKnown_) {
        then();
        return;
    }
    // Whether the service reads the body as markup decides how forum text is sent.
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, then = std::move(then)] {
                watcher->deleteLater();
                QDBusPendingReply<QStringList> reply = *watcher;
                if (reply.isValid()) {
                    capabilitiesKnown_ = true;
                    bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                }
                then();
            });
}

void DesktopNotifier::Notify(const NewPostNotice& notice) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quillmere"));
    // Until the service said otherwise, the body is escaped: a literal "&amp;" is better than
    // forum text read as markup.
    const QString body =
        capabilitiesKnown_ && !bodyMarkup_ ? Body(notice) : EscapeMarkup(Body(notice));
    call << QStringLiteral("Quillmere") << uint(0) << QStringLiteral("quillmere") << Summary(notice)
         << body << QStringList{QStringLiteral("default"), tr("阅读")} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, notice] {
        watcher->deleteLater();
        QDBusPendingReply<uint> reply = *watcher;
        if (!reply.isValid()) {
            Log(QStringLiteral("Desktop notice not shown: ") + reply.error().message(), LogWarn);
            emit unavailable(notice);
            return;
        }
        const uint id = reply.value();
        shown_.insert(id, notice);
        order_.removeAll(id);
        order_.append(id);
        while (order_.size() > kRemembered)
            shown_.remove(order_.takeFirst());
        emit shown(notice);
    });
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    if (action != QLatin1String("default"))
        return;
    const auto found = shown_.constFind(id);
    if (found == shown_.constEnd())
        return;
    const NewPostNotice notice = *found;
    emit activated(notice.followNo, notice.first.pageNo);
}

void DesktopNotifier::OnNotificationClosed(uint id, uint) {
    shown_.remove(id);
    order_.removeAll(id);
}
