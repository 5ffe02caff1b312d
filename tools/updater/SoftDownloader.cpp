/*
 * Downloads one address into a file through libcurl and refuses bodies that are not the wanted
 * file. DownloadToFile writes into a QSaveFile and shares a Transfer record with two libcurl
 * callbacks: WriteBody vets and writes each chunk, and OnProgress polls the cancel flag and
 * reports progress. Either callback records its reason when it stops the transfer. Only a clean
 * success commits the file.
 */
#include "tools/updater/SoftDownloader.h"

#include "common/curl/CurlEasy.h"

#include <QFile>
#include <QSaveFile>

namespace {

// State shared by the callbacks of one transfer; refusal staying Saved means no callback stopped
// it, and received counts only bytes written to the file.
struct Transfer {
    CURL* handle = nullptr;
    QSaveFile* file = nullptr;
    int64_t maxBytes = 0;
    int64_t received = 0;
    const DownloadProgress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    DownloadOutcome refusal = DownloadOutcome::Saved; // set when the transfer is stopped
    QString detail;
};

// Gives 0 when no response code is known, which callers treat as outside 2xx.
long StatusOf(CURL* handle) {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool IsHtml(CURL* handle) {
    const char* type = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) != CURLE_OK || !type)
        return false;
    // Matches by prefix, so a type with parameters such as text/html; charset=utf-8 counts; a
    // missing type counts as not HTML.
    return QByteArray(type).trimmed().toLower().startsWith("text/html");
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const long status = StatusOf(t->handle);
    // Checked on every chunk, so an error reply's body never reaches the file.
    if (status < 200 || status > 299) {
        t->refusal = DownloadOutcome::Failed;
        t->detail = QStringLiteral("status %1").arg(status);
        return CURL_WRITEFUNC_ERROR;
    }
    // Only the first chunk is inspected, since the declared type covers the whole body.
    if (t->received == 0 && IsHtml(t->handle)) {
        t->refusal = DownloadOutcome::NotAFile;
        t->detail = QStringLiteral("an HTML page");
        return CURL_WRITEFUNC_ERROR;
    }
    // Example: with maxBytes 1000 and 900 received, a 200-byte chunk makes 1100 and is refused
    // before any of it is written.
    if (t->received + static_cast<int64_t>(bytes) > t->maxBytes) {
        t->refusal = DownloadOutcome::TooLarge;
        t->detail = QStringLiteral("larger than %1 bytes").arg(t->maxBytes);
        return CURL_WRITEFUNC_ERROR;
    }
    if (t->file->write(data, static_cast<qint64>(bytes)) != static_cast<qint64>(bytes)) {
        t->refusal = DownloadOutcome::Failed;
        t->detail = QStringLiteral("write failed: ") + t->file->errorString();
        return CURL_WRITEFUNC_ERROR;
    }
    t->received += static_cast<int64_t>(bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return makes libcurl abort the transfer, so a cancel takes effect mid-download.
    if (t->cancel->load()) {
        t->refusal = DownloadOutcome::Cancelled;
        t->detail = QStringLiteral("cancelled");
        return 1;
    }
    if (*t->progress)
        (*t->progress)(static_cast<int64_t>(now), static_cast<int64_t>(total));
    return 0;
}

} // namespace

DownloadResult DownloadToFile(const QString& address, const QString& target,
                              const DownloadLimits& limits, const DownloadProgress& progress,
                              const std::atomic<bool>& cancel) {
    DownloadResult result;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        result.detail =
            QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString();
        return result;
    }
    CurlEasy easy;
    if (!easy || !easy.AddHeader("Accept: */*")) {
        result.detail = QStringLiteral("no HTTP client");
        return result;
    }
    Transfer t;
    t.handle = easy.Get();
    t.file = &file;
    t.maxBytes = limits.maxBytes;
    t.progress = &progress;
    t.cancel = &cancel;

    CURL* h = easy.Get();
    easy.PrepareGet(address.toUtf8(), "http,https", limits.connectTimeoutMs, limits.receiveStallMs);
    // A length announced above the bound is refused before any byte is written.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);

    const CURLcode code = curl_easy_perform(h);
    result.bytes = t.received;
    const long status = StatusOf(h);
    // A refusal is checked first because a callback's stop surfaces from libcurl only as a generic
    // write or abort error, while the refusal holds the real reason.
    if (t.refusal != DownloadOutcome::Saved) {
        result.outcome = t.refusal;
        result.detail = t.detail;
    } else if (code == CURLE_FILESIZE_EXCEEDED) {
        result.outcome = DownloadOutcome::TooLarge;
        result.detail = QStringLiteral("announced larger than %1 bytes").arg(limits.maxBytes);
    } else if (code != CURLE_OK) {
        result.detail = QString::fromUtf8(curl_easy_strerror(code));
    } else if (status < 200 || status > 299) {
        result.detail = QStringLiteral("status %1").arg(status);
    } else if (t.received == 0) {
        result.outcome = DownloadOutcome::NotAFile;
        result.detail = QStringLiteral("empty body");
    } else if (!file.commit()) {
        result.detail =
            QStringLiteral("cannot save ") + target + QStringLiteral(": ") + file.errorString();
    } else {
        result.outcome = DownloadOutcome::Saved;
        return result;
    }
    // Every failing branch ends here, discarding the partly written file so the target is left
    // untouched.
    file.cancelWriting();
    return result;
}
