/*
 * Wraps one libcurl easy handle together with its header list, and sets the options that every GET
 * shares. The process-wide libcurl initialisation runs once, on whichever thread first builds a
 * CurlEasy. The handle and the header list are freed together in the destructor.
 */
#include "common/curl/CurlEasy.h"

#include <mutex>

namespace {

// curl_global_init is not thread-safe, and the fetch threads may race into their first
// transfer; constant-initialised, so no thread sees it half made.
std::once_flag curlInitialised;

CURL* InitialisedEasyHandle() {
    std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // This may return null; operator bool lets callers check for that.
    return curl_easy_init();
}

} // namespace

CurlEasy::CurlEasy() : handle_(InitialisedEasyHandle()) {}

CurlEasy::~CurlEasy() {
    if (handle_)
        curl_easy_cleanup(handle_);
    if (headers_)
        curl_slist_free_all(headers_);
}

bool CurlEasy::AddHeader(const char* line) {
    // curl_slist_append returns null on failure without freeing the old list, so headers_ is
    // replaced only on success and no header already added is lost.
    curl_slist* grown = curl_slist_append(headers_, line);
    if (!grown)
        return false;
    headers_ = grown;
    return true;
}

void CurlEasy::PrepareGet(const QByteArray& url, const char* protocols, int connectTimeoutMs,
                          int receiveStallMs) {
    // libcurl copies string options, so the temporaries may go.
    CURL* h = handle_;
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, NoProxyList().constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up to whole seconds: 1500 ms gives 2 s and 1 ms gives 1 s, so the bound is never
    // shorter than asked.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>((receiveStallMs + 999) / 1000));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
}

QByteArray NoProxyList() {
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    // A lone "*" already exempts every host, so nothing is appended to it.
    if (list.trimmed() == "*")
        return list;
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}
