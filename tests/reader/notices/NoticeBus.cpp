/*
 * Starts a private dbus-daemon for one test, hands out named connections to its address, and
 * serves the notification interface on one of them. The constructor finds and launches the daemon,
 * then waits a bounded time for its first output line, which becomes the address. An empty address
 * means the start failed. Connect records every connection name so the destructor can close them
 * before it kills the daemon. The service object registers its path and the service name on the
 * bus it is given. It records each Notify call under an id counting up from 1, and it can send
 * ActionInvoked back over that same connection.
 */
#include "tests/reader/notices/NoticeBus.h"

#include "tests/support/Wait.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStandardPaths>

PrivateSessionBus::PrivateSessionBus() {
    // findExecutable gives an empty string when no dbus-daemon is on the path; missing_ then lets
    // the test skip, and address_ stays empty so Running() is false.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        missing_ = true;
        return;
    }
    daemon_.setProgram(program);
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    daemon_.start();
    // A daemon that does not start within 10 s leaves address_ empty, which Running() reports as
    // false.
    if (!daemon_.waitForStarted(10000))
        return;
    // The first line it prints is the address; a bounded wait for it.
    QByteArray output;
    // Standard output can arrive in pieces, so it is gathered until a newline shows up or the
    // daemon has exited.
    PumpUntil(
        [&] {
            output += daemon_.readAllStandardOutput();
            return output.contains('\n') || daemon_.state() == QProcess::NotRunning;
        },
        10000);
    // If the daemon exited without a newline, indexOf gives -1 and left(-1) keeps the whole
    // output.
    address_ = QString::fromUtf8(output.left(output.indexOf('\n'))).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
    // Connections are closed by the names Connect recorded, while the daemon is still there to
    // close them on.
    for (const QString& name : names_)
        QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

QDBusConnection PrivateSessionBus::Connect(const QString& name) const {
    // names_ is mutable so this const method can record the name for the destructor.
    names_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

bool FakeNotificationService::Register(QDBusConnection bus, bool bodyMarkup) {
    bus_ = bus;
    bodyMarkup_ = bodyMarkup;
    // The object is registered before the name is claimed, and a bus that is not connected fails
    // at once without trying either.
    return bus_.isConnected() &&
           bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                               QDBusConnection::ExportAllSlots) &&
           bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

void FakeNotificationService::InvokeAction(uint id, const QString& action) {
    // The signal goes out from the service's own path and interface, carrying the notice id and
    // the action key.
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << action;
    bus_.send(signal);
}

uint FakeNotificationService::Notify(const QString& appName, uint replacesId, const QString& icon,
                                     const QString& summary, const QString& body,
                                     const QStringList& actions, const QVariantMap& hints,
                                     int timeout) {
    // Ids start at 1 and grow with each call; replacesId is only recorded, so every call gets a
    // new id.
    const uint id = nextId_++;
    calls.append({appName, replacesId, icon, summary, body, actions, hints, timeout, id});
    return id;
}

QStringList FakeNotificationService::GetCapabilities() {
    // "body-markup" is advertised only when Register asked for it, which decides whether the
    // notifier escapes the text it sends.
    QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
    if (bodyMarkup_)
        capabilities << QStringLiteral("body-markup");
    return capabilities;
}

// Closing changes nothing, so calls keeps every notice that was ever sent.
void FakeNotificationService::CloseNotification(uint) {}

QString FakeNotificationService::GetServerInformation(QString& vendor, QString& version,
                                                      QString& specVersion) {
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}
