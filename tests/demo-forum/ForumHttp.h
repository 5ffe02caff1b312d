#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>

// Plain requests to the sample forum, as a browser would make them, for its tests.

struct HttpAnswer {
    bool ok = false; // a complete answer arrived
    int status = 0;
    std::string body;
    std::multimap<std::string, std::string> headers;
    std::string Header(const std::string& name) const;
};

// A plain GET or form POST to 127.0.0.1 with the Host header of a virtual host.
// Redirects are not followed.
HttpAnswer HttpGet(int port, const QString& host, const QString& pathAndQuery,
                   const QString& cookie = {});
HttpAnswer HttpPost(int port, const QString& host, const QString& path,
                    const std::map<QString, QString>& fields, const QString& cookie = {});
// The path and query of an absolute address.
QString PathOf(const QString& address);
// The host (with port) of an absolute address.
QString HostOf(const QString& address);
