#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// One running sample forum for a test, on a free loopback port, ended with the object (it
// also ends by itself when the test process goes and its input closes).
class DemoForumProcess {
public:
    // Started with `arguments` (a port of 0 unless they name one).
    explicit DemoForumProcess(QStringList arguments = {});
    // Started with its hosts written into the settings file of a test's home.
    DemoForumProcess(const QString& settingsFile, const QStringList& extra);
    ~DemoForumProcess();
    DemoForumProcess(const DemoForumProcess&) = delete;
    DemoForumProcess& operator=(const DemoForumProcess&) = delete;

    // True once the program printed its "ready <port>" line.
    bool Ready() const { return port_ > 0; }
    int Port() const { return port_; }
    // What the program printed before its ready line.
    const QString& Preamble() const { return preamble_; }
    // "name.localhost:port".
    QString Host(const QString& name) const;
    // With a settings file: the host written for a key, and an address on it, e.g.
    // Url("ForumBbsHost", "/post-a-1-1.shtml").
    QString HostOf(const QString& hostKey) const;
    QString Url(const QString& hostKey, const QString& path) const;
    // A control page of the forum ("/__control/..."): its body, empty unless it answered 200.
    QByteArray Control(const QString& pathAndQuery) const;
    // "/__control/posts?thread=ID": the thread as the forum serves it, with its posts.
    QJsonObject ThreadPosts(int id) const;

private:
    QProcess process_;
    QString settingsFile_;
    QString preamble_;
    int port_ = 0;
};
