#pragma once

#include "server/fetch/PageTask.h"
#include "server/parse/HtmlDocument.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class LivePage;
struct WebpageInfo;

// Called on a loader thread with `Document` set. Setting `busy` keeps the navigating loader
// on its page; `timedOut` is true when the navigating loader gave up waiting.
using DocumentHandler = std::function<void(WebpageInfo& request, bool& busy, bool timedOut)>;
// Called on the direct fetch thread after a download (body empty for a failed picture).
using DownloadHandler = std::function<void(WebpageInfo& request)>;
// Called when a page request ends without reaching its OnDocument: the download failed or
// was empty, or the page had no body to load.
using LostHandler = std::function<void(const WebpageInfo& request)>;

// One request of network work. Copied by value into and out of every queue, so no two
// threads ever share one.
struct WebpageInfo {
    QString address;
    DocumentPtr Document;
    // The page as it lives in the navigating loader, for form work; empty for downloaded pages.
    std::shared_ptr<LivePage> Live;
    DocumentHandler OnDocument;
    DownloadHandler OnDownloaded;
    LostHandler OnLost;
    QByteArray body; // the downloaded bytes (QByteArray keeps a zero byte after them)
    int32_t bodyLength = 0;
    bool AwaitNext = false;
    int32_t RepollSeconds = 0;
    PageTask task;
    // Pages of other forum engines: their host is paced, and an error answer reaches
    // OnDownloaded with its status, body and Retry-After, for the engine's code to judge.
    bool paced = false;
    int32_t status = 0;             // the HTTP status of `body` (paced requests)
    int32_t retryAfterSeconds = -1; // what the answer's Retry-After asked for, -1 for nothing
    int32_t busyAnswers = 0;        // 429 and 503 answers this request has had so far
    int32_t failedTries = 0;        // transfers of this request that got no answer
    QString heldHost;               // the paced host PopDirect took for this request
};
