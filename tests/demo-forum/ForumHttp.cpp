#include "tests/demo-forum/ForumHttp.h"

#include <QUrl>
#include <QUrlQuery>
#include <httplib.h>

// The multimap key compare is case-sensitive, and a missing name gives an empty string.
std::string HttpAnswer::Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

namespace {

HttpAnswer toAnswer(const httplib::Result& result) {
    HttpAnswer answer;
    // A request that got no response leaves ok false and status 0.
    if (!result)
        return answer;
    answer.ok = true;
    answer.status = result->status;
    answer.body = result->body;
    for (const auto& [k, v] : result->headers)
        answer.headers.emplace(k, v);
    return answer;
}

httplib::Headers headersFor(const QString& host, const QString& cookie) {
    httplib::Headers headers{{"Host", host.toStdString()}};
    if (!cookie.isEmpty())
        headers.emplace("Cookie", cookie.toStdString());
    return headers;
}

} // namespace

HttpAnswer HttpGet(int port, const QString& host, const QString& pathAndQuery,
                   const QString& cookie) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    return toAnswer(client.Get(pathAndQuery.toStdString().c_str(), headersFor(host, cookie)));
}

HttpAnswer HttpPost(int port, const QString& host, const QString& path,
                    const std::map<QString, QString>& fields, const QString& cookie) {
    QString body;
    // The std::map yields fields in name order, so {b:"x y", a:"1"} gives "a=1&b=x%20y".
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += QLatin1Char('&');
        body += QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=') +
                QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    return toAnswer(client.Post(path.toStdString().c_str(), headersFor(host, cookie),
                                body.toStdString(), "application/x-www-form-urlencoded"));
}

QString PathOf(const QString& address) {
    const QUrl url(address);
    QString path = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return path;
}

QString HostOf(const QString& address) {
    const QUrl url(address);
    // QUrl::port() returns -1 when the address names no port.
    return url.host() + QLatin1Char(':') + QString::number(url.port());
}
