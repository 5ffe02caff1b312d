/*
 * Starts the sample forum binary as a child process and reads its standard output line by line
 * until a "ready <port>" line gives the listening port; earlier lines are kept as the preamble.
 * Host, Url and Control build on that port, or on the settings file the hosts were written to, so
 * they only make sense once Ready is true. The destructor closes the child's input first, then
 * escalates to terminate and kill.
 */
#include "tests/support/DemoForumProcess.h"

#include "common/IniFile.h"
#include "tests/support/TestPaths.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <httplib.h>

DemoForumProcess::DemoForumProcess(QStringList arguments) {
    // contains matches whole arguments only, so "--port=80" would not count and a second --port
    // would be added.
    if (!arguments.contains(QStringLiteral("--port")))
        arguments << QStringLiteral("--port") << QStringLiteral("0");
    if (!arguments.contains(QStringLiteral("--exit-on-stdin-eof")))
        arguments << QStringLiteral("--exit-on-stdin-eof");
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(BinaryPath(QStringLiteral("QuillmereDemoForum")), arguments);
    if (!process_.waitForStarted(5000))
        return;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        // Waiting in 200 ms slices notices a child that has died long before the 30 s deadline
        // runs out.
        if (!process_.canReadLine() && !process_.waitForReadyRead(200)) {
            if (process_.state() == QProcess::NotRunning)
                return;
            continue;
        }
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine());
            if (line.startsWith(QLatin1String("ready "))) {
                // "ready 8080\n" gives mid(6) "8080\n", then 8080; a non-number gives 0, leaving
                // Ready false.
                port_ = line.mid(6).trimmed().toInt();
                return;
            }
            preamble_ += line;
        }
    }
}

DemoForumProcess::DemoForumProcess(const QString& settingsFile, const QStringList& extra)
    : DemoForumProcess(QStringList{QStringLiteral("--write-hosts"), settingsFile} + extra) {
    // Assigned after the delegated start, so settingsFile_ is still empty while the child starts
    // up.
    settingsFile_ = settingsFile;
}

DemoForumProcess::~DemoForumProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // Closing input lets --exit-on-stdin-eof end the child by itself before terminate is needed.
    process_.closeWriteChannel();
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

QString DemoForumProcess::Host(const QString& name) const {
    return name + QStringLiteral(".localhost:") + QString::number(port_);
}

QString DemoForumProcess::HostOf(const QString& hostKey) const {
    return IniFile(settingsFile_).ReadText(QStringLiteral("Hosts"), hostKey);
}

QString DemoForumProcess::Url(const QString& hostKey, const QString& path) const {
    return QStringLiteral("http://") + HostOf(hostKey) + path;
}

QByteArray DemoForumProcess::Control(const QString& pathAndQuery) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    const auto result = client.Get(pathAndQuery.toStdString());
    // A refused connection, a timeout or any non-200 status all give the same empty array.
    return result && result->status == 200 ? QByteArray::fromStdString(result->body) : QByteArray();
}

QJsonObject DemoForumProcess::ThreadPosts(int id) const {
    // An empty or non-object reply parses to an empty object.
    return QJsonDocument::fromJson(Control(QStringLiteral("/__control/posts?thread=%1").arg(id)))
        .object();
}
