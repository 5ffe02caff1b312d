#pragma once

#include <QByteArray>

#include <curl/curl.h>

// Owns one libcurl easy handle and the header list sent with it; both are released together.
// Shared by the fetch server's downloads and the updater, so both make their requests alike.
class CurlEasy {
public:
    // Initialises libcurl for the process first (once, whichever thread comes first).
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Appends one header line; false when libcurl runs out of memory.
    bool AddHeader(const char* line);
    curl_slist* Headers() const { return headers_; }

    // The options every transfer shares: a GET of `url` over `protocols` (also for
    // redirects, at most ten of which are followed) with the header list; loopback never
    // through a proxy; a connection bound, and a stall bound (under one byte a second for
    // `receiveStallMs` ends the transfer); no signals, since any thread may transfer.
    void PrepareGet(const QByteArray& url, const char* protocols, int connectTimeoutMs,
                    int receiveStallMs);

private:
    CURL* handle_ = nullptr;
    curl_slist* headers_ = nullptr;
};

// The environment's proxy exceptions with loopback added (unless everything is excepted).
QByteArray NoProxyList();
