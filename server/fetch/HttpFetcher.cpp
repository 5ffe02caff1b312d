#include "server/fetch/HttpFetcher.h"

#include "common/Log.h"
#include "common/curl/CurlEasy.h"

#include <utility>

namespace {

const QString kHttpPrefix = QStringLiteral("http://");

struct BodySink {
    CURL* handle = nullptr;
    QByteArray* body = nullptr;
    size_t errorLength = 0;
    bool tooLarge = false;
    bool sized = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    // The body of an error answer is never returned, so it is only counted, but bounded alike:
    // an endless one would hold the thread for ever.
    if (status < 200 || status > 299) {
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

bool FetchResource(const QString& address, bool withReferer, QByteArray* body,
                   const FetchLimits& limits) {
    body->clear();
    FetchTarget target;
    if (!SplitFetchAddress(address, &target))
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

    CURL* h = easy.Get();
    easy.PrepareGet((kHttpPrefix + target.host + target.path).toUtf8(), "http",
                    limits.connectTimeoutMs, limits.receiveStallMs);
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
    if (!queried || status < 200 || status > 299) {
        Log(address + QString::asprintf(" download error, bQuery=%d  dwStatusCode=%d",
                                        queried ? 1 : 0, static_cast<int>(status)),
            LogError);
        return false;
    }
    *body = std::move(received);
    return true;
}
