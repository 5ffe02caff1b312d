#pragma once

#include "server/fetch/HostPacer.h"
#include "server/fetch/HttpFetcher.h"
#include "server/fetch/PictureSlots.h"
#include "server/fetch/RequestQueue.h"

#include <QStringList>

#include <map>
#include <mutex>

// Pictures downloaded from one host at the same time: a host that answers slowly holds no
// more fetch threads than this, so other hosts' pictures keep arriving.
inline constexpr int kPicturesPerHost = 2;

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
    HostPacer pacer; // the hosts of other engines' threads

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

    // A `paced` request paces its host from now on.
    void PushDirect(const WebpageInfo& request, bool atFront);
    // Queues a request again at the front, its host left alone for `seconds` (capped).
    void DeferDirect(const WebpageInfo& request, int seconds);
    // The request PopDirect took `host` for has ended its transfer; wakes the threads that
    // wait for the host.
    void HostDone(const QString& host);
    void PushBrowser(const WebpageInfo& request, bool atFront);
    // Appends a downloaded request to the loaded queue (the OnDownloaded of QueueDownload
    // requests).
    void PushLoaded(const WebpageInfo& request);
    // Moves the queued downloads of these addresses ahead of the others.
    void PromotePictures(const QStringList& addresses);

    // Pages before pictures: the first request that is not a picture, else (when
    // `mayTakePicture`) the first picture whose host downloads fewer than kPicturesPerHost
    // now. A picture taken counts for its host until PictureDone. A request to a paced host
    // is taken only when the host is free and rested, and holds it (`heldHost`) until
    // HostDone.
    bool PopDirect(WebpageInfo* request, bool mayTakePicture = true);
    // A picture taken by PopDirect has finished (stored, failed or dropped); wakes the threads
    // that waited for its host.
    void PictureDone(const QString& address);
    // Waits until a request other than a picture is queued (or the time is up, or a paced
    // host's wait ends).
    bool WaitForDirectPage(int milliseconds);
    // Waits until a request is queued that PopDirect would take with a picture slot.
    bool WaitForDirectWork(int milliseconds);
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
    // Counts a picture for its host when the host has room; called under the direct queue's
    // lock, so the count and the take are one step.
    // `taken`: whether its host is paced and now held for it.
    bool ClaimPictureHost(const WebpageInfo& request, bool* taken);
    bool PictureHostHasRoom(const WebpageInfo& request) const;

    mutable std::mutex mutex_; // guards the picture store and the limits
    DownloadHandler pictureStore_;
    FetchLimits limits_;
    // Taken after the direct queue's lock, never before it.
    mutable std::mutex hostsMutex_;
    std::map<QString, int> picturesPerHost_; // pictures downloading now, by host
};
