#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A session bus of the test's own: a dbus-daemon started for it and ended with the object.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // False when dbus-daemon is missing (the test skips) or did not start in time.
    bool Running() const { return !address_.isEmpty(); }
    bool Missing() const { return missing_; }
    const QString& Address() const { return address_; }
    // A connection of its own to the bus, under `name`.
    QDBusConnection Connect(const QString& name) const;

private:
    QProcess daemon_;
    QString address_;
    bool missing_ = false;
    mutable QStringList names_; // the connections made, closed at the end
};

// Plays the desktop's notification service on a bus and writes down every notice it is sent.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;
    };

    // Registers the service on `bus`; false when the name or the object cannot be had.
    bool Register(QDBusConnection bus, bool bodyMarkup);
    // The service's signal, as a click on a notice sends it.
    void InvokeAction(uint id, const QString& action);

    QList<Call> calls;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    QDBusConnection bus_{QString()};
    bool bodyMarkup_ = false;
    uint nextId_ = 1;
};
