#pragma once

#include "reader/model/NewPostWatch.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// The desktop notice through the session bus's notification service: one notification per
// notice, with a default action that reports the click. Every call is asynchronous with a
// time limit, so a missing or stuck service never holds the reader.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";
    static constexpr int kCallTimeoutMs = 3000;
    // The notifications whose click is still awaited; older ones are forgotten.
    static constexpr int kRemembered = 20;

    explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    // Sends the notice; `unavailable` follows when no service takes it.
    void Show(const NewPostNotice& notice);

    // The notification's summary and its body as plain text.
    static QString Summary(const NewPostNotice& notice);
    static QString Body(const NewPostNotice& notice);
    // The body as a service that reads markup must be given it.
    static QString EscapeMarkup(const QString& text);

signals:
    // The user clicked a notice: open the follow at the page of its first new post.
    void activated(int followNo, int page);
    // No notification service took the notice.
    void unavailable(const NewPostNotice& notice);
    // A notice was taken by the service.
    void shown(const NewPostNotice& notice);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    void WithCapabilities(std::function<void()> then);
    void Notify(const NewPostNotice& notice);

    QDBusConnection bus_;
    QHash<uint, NewPostNotice> shown_;
    QList<uint> order_;
    bool capabilitiesKnown_ = false;
    bool bodyMarkup_ = false;
};
