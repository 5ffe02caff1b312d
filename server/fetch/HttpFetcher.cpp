#include "server/fetch/HttpFetcher.h"

#include "common/Log.h"
#include "common/curl/CurlEasy.h"

#include <QDateTime>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

const QString kHttpPrefix = QStringLiteral("http://");
const QString kHttpsPrefix = QStringLiteral("https://");

struct BodySink {
    CURL* handle = nullptr;
    QByteArray* body = nullptr;
    size_t errorLength = 0;
    bool tooLarge = false;
    bool sized = false;
    bool keepErrors = false; // an error answer's body is kept like a page's
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    // The body of an error answer is never returned, so it is only counted, but bounded alike:
    // an endless one would hold the thread for ever.
    if (!sink->keepErrors && (status < 200 || status > 299)) {
        sink->errorLength += bytes;
        if (sink->errorLength > static_cast<size_t>(kMaxBodyLength)) {
            sink->tooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        return bytes;
    }
    if (static_cast<size_t>(sink->body->size()) + bytes > static_cast<size_t>(kMaxBodyLength)) {
        sink->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!sink->sized) {
        // One allocation for an answer that names its length (within the limit).
        sink->sized = true;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
                CURLE_OK &&
            announced > 0 && announced <= kMaxBodyLength)
            sink->body->reserve(static_cast<qsizetype>(announced));
    }
    sink->body->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

} // namespace

bool SplitFetchAddress(const QString& address, FetchTarget* target) {
    QString rest = address.toLower();
    if (rest.startsWith(kHttpPrefix))
        rest.remove(0, kHttpPrefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    target->host = rest.left(slash);
    target->path = rest.mid(slash);
    return true;
}

namespace {

// One GET; `answer` gets the status, the body (an error's too when `keepErrors`) and
// Retry-After. False when no complete answer arrived or it was too long.
bool Transfer(const QString& address, bool withReferer, const FetchLimits& limits, bool keepErrors,
              FetchAnswer* answer) {
    *answer = FetchAnswer();
    // Other engines' sites mostly speak https; an address that says so is asked over it.
    const bool secure = address.startsWith(kHttpsPrefix, Qt::CaseInsensitive);
    FetchTarget target;
    if (!SplitFetchAddress(secure ? address.mid(kHttpsPrefix.size()) : address, &target))
        return false;

    CurlEasy easy;
    if (!easy) {
        Log(QStringLiteral("catch CInternetException"), LogError);
        return false;
    }
    // The exact header set, in order; curl's own Accept is replaced and nothing else is added.
    bool headersOk = easy.AddHeader("Accept: */*");
    if (withReferer)
        headersOk = headersOk && easy.AddHeader(("Referer: " + address.toUtf8()).constData());
    headersOk =
        headersOk && easy.AddHeader("Accept-Language: zh-cn") &&
        easy.AddHeader("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)") &&
        easy.AddHeader("Connection: Keep-Alive");
    if (!headersOk) {
        Log(QStringLiteral("catch CInternetException"), LogError);
        return false;
    }

    // The transfer's own buffer, handed to the caller only when the whole body came.
    QByteArray received;
    BodySink sink;
    sink.handle = easy.Get();
    sink.body = &received;
    sink.keepErrors = keepErrors;

    CURL* h = easy.Get();
    // The forum's own pages stay on http, redirects too; an https address, or another engine's
    // page (whose site may send http on to https), may use both.
    easy.PrepareGet(((secure ? kHttpsPrefix : kHttpPrefix) + target.host + target.path).toUtf8(),
                    secure || keepErrors ? "http,https" : "http", limits.connectTimeoutMs,
                    limits.receiveStallMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalMs));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    const CURLcode result = curl_easy_perform(h);
    if (sink.tooLarge) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299)
            Log(address + QString::asprintf(" download error, bQuery=1  dwStatusCode=%d",
                                            static_cast<int>(status)),
                LogError);
        return false;
    }
    if (result != CURLE_OK) {
        Log(QStringLiteral("catch CInternetException"), LogError);
        return false;
    }
    long status = 0;
    const bool queried =
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status != 0;
    if (!queried) {
        Log(address + QStringLiteral(" download error, bQuery=0  dwStatusCode=0"), LogError);
        return false;
    }
    answer->answered = true;
    answer->status = static_cast<int>(status);
    struct curl_header* header = nullptr;
    // -1: the last answer of a redirect chain.
    if (curl_easy_header(h, "Retry-After", 0, CURLH_HEADER, -1, &header) == CURLHE_OK && header)
        answer->retryAfterSeconds =
            RetryAfterSeconds(QByteArray(header->value), QDateTime::currentSecsSinceEpoch());
    answer->body = std::move(received);
    return true;
}

} // namespace

bool FetchResource(const QString& address, bool withReferer, QByteArray* body,
                   const FetchLimits& limits) {
    body->clear();
    FetchAnswer answer;
    if (!Transfer(address, withReferer, limits, false, &answer))
        return false;
    if (answer.status < 200 || answer.status > 299) {
        Log(address +
                QString::asprintf(" download error, bQuery=%d  dwStatusCode=%d", 1, answer.status),
            LogError);
        return false;
    }
    *body = std::move(answer.body);
    return true;
}

bool FetchWithStatus(const QString& address, bool withReferer, FetchAnswer* answer,
                     const FetchLimits& limits) {
    if (Transfer(address, withReferer, limits, true, answer))
        return true;
    *answer = FetchAnswer();
    return false;
}

int RetryAfterSeconds(const QByteArray& value, qint64 nowEpoch) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return -1;
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber)
        return seconds < 0 ? -1 : static_cast<int>(std::min<qlonglong>(seconds, INT_MAX));
    // An HTTP date, read by the library that read the answer.
    const time_t when = curl_getdate(text.constData(), nullptr);
    if (when == -1)
        return -1;
    return static_cast<int>(std::clamp<qint64>(static_cast<qint64>(when) - nowEpoch, 0, INT_MAX));
}
