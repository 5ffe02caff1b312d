#pragma once

#include "server/fetch/HttpFetcher.h"
#include "server/fetch/PictureSlots.h"
#include "server/fetch/RequestQueue.h"

#include <QStringList>

#include <mutex>

// What the fetch threads share: the three queues of network work, the picture store that
// every picture request carries, the limits of the direct fetch threads and their picture
// slots. The server's owner holds one and hands it to every thread and workflow that queues
// or takes requests.
class FetchQueues {
public:
    FetchQueues() = default;
    FetchQueues(const FetchQueues&) = delete;
    FetchQueues& operator=(const FetchQueues&) = delete;

    RequestQueue direct;     // downloads for the direct fetch threads
    RequestQueue navigation; // addresses for the navigating loader
    RequestQueue loaded;     // downloaded pages waiting for a page loader
    PictureSlots pictureSlots;

    // The picture store that every QueuePicture request carries; set once at start by the
    // engine.
    void SetPictureStore(DownloadHandler store);
    DownloadHandler PictureStore() const;
    // Limits the direct fetch threads use for each attempt (tests shorten them).
    void SetLimits(const FetchLimits& limits);
    FetchLimits Limits() const;

    // A page (or front, discount or version page) to download and then load into a document.
    void QueueDownload(const QString& address, const PageTask& task, DocumentHandler onDocument,
                       bool atFront, LostHandler onLost = {});
    // An address for the navigating loader.
    void QueueBrowse(const QString& address, const PageTask& task, DocumentHandler onDocument,
                     bool atFront);
    // A picture to download (type 16, at the back; nothing when the same picture of the same
    // thread is already queued), stored by the handler set with SetPictureStore.
    void QueuePicture(const QString& address, const PageTask& task);

    void PushDirect(const WebpageInfo& request, bool atFront);
    void PushBrowser(const WebpageInfo& request, bool atFront);
    // Appends a downloaded request to the loaded queue (the OnDownloaded of QueueDownload
    // requests).
    void PushLoaded(const WebpageInfo& request);
    // Moves the queued downloads of these addresses ahead of the others.
    void PromotePictures(const QStringList& addresses);

    // Pages before pictures: the first request that is not a picture, else (when
    // `mayTakePicture`) the first picture.
    bool PopDirect(WebpageInfo* request, bool mayTakePicture = true);
    // Waits until a request other than a picture is queued (or the time is up).
    bool WaitForDirectPage(int milliseconds);
    bool PopBrowser(WebpageInfo* request);
    // The first login request, leaving the others in place.
    bool PopBrowserLogin(WebpageInfo* request);
    bool PopLoaded(WebpageInfo* request);

    // Empties all three queues (exit, tests).
    void Clear();
    // Releases every consumer waiting on a queue.
    void WakeAll();
    // Releases every consumer and makes every later wait return at once: called by a stop.
    void Stop();

private:
    mutable std::mutex mutex_; // guards the picture store and the limits
    DownloadHandler pictureStore_;
    FetchLimits limits_;
};
