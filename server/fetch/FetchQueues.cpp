/*
 * Wraps three request queues with the rules for taking from the direct one: pages before pictures,
 * at most kPicturesPerHost pictures downloading per host, and one rested request at a time on each
 * paced host. A popped request carries the host it holds, and its fetch thread gives the host back
 * with HostDone and a picture's count with PictureDone. Both of these wake every direct waiter to
 * recheck. QueueDownload routes each downloaded page to the loaded queue through its OnDownloaded.
 */
#include "server/fetch/FetchQueues.h"

#include "common/Log.h"

namespace {

bool IsNotPicture(const WebpageInfo& request) {
    return request.task.type != TaskPicture;
}
bool IsLogin(const WebpageInfo& request) {
    return request.task.type == TaskLogin;
}

// The host (with its port) a request is counted and paced for, whatever its scheme.
QString HostOf(const QString& address) {
    const QLatin1StringView secure("https://");
    const QString rest =
        address.startsWith(secure, Qt::CaseInsensitive) ? address.mid(secure.size()) : address;
    FetchTarget target;
    return SplitFetchAddress(rest, &target) ? target.host : address;
}

} // namespace

void FetchQueues::SetPictureStore(DownloadHandler store) {
    std::lock_guard lock(mutex_);
    pictureStore_ = std::move(store);
}

DownloadHandler FetchQueues::PictureStore() const {
    std::lock_guard lock(mutex_);
    return pictureStore_;
}

void FetchQueues::SetLimits(const FetchLimits& limits) {
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

FetchLimits FetchQueues::Limits() const {
    std::lock_guard lock(mutex_);
    return limits_;
}

void FetchQueues::QueueDownload(const QString& address, const PageTask& task,
                                DocumentHandler onDocument, bool atFront, LostHandler onLost) {
    WebpageInfo request;
    request.address = address;
    request.task = task;
    request.OnDocument = std::move(onDocument);
    request.OnLost = std::move(onLost);
    // The lambda keeps this, so the queues must outlive the request; the download goes to the back
    // of the loaded queue instead of straight to a handler.
    request.OnDownloaded = [this](WebpageInfo& downloaded) { PushLoaded(downloaded); };
    PushDirect(request, atFront);
}

void FetchQueues::QueueBrowse(const QString& address, const PageTask& task,
                              DocumentHandler onDocument, bool atFront) {
    WebpageInfo request;
    request.address = address;
    request.task = task;
    request.OnDocument = std::move(onDocument);
    PushBrowser(request, atFront);
}

void FetchQueues::QueuePicture(const QString& address, const PageTask& task) {
    WebpageInfo request;
    request.address = address;
    request.task = task;
    request.task.type = TaskPicture;
    request.OnDownloaded = PictureStore();
    // A thread's pictures are queued when their page is stored and again when the reader
    // opens the thread; one download each is enough.
    const bool pushed =
        direct.PushUnlessQueued(request, false, [&request](const WebpageInfo& queued) {
            // Matching includes the thread's file, so one picture queued for two threads is
            // downloaded once per thread.
            return queued.task.type == TaskPicture && queued.address == request.address &&
                   queued.task.databaseFile == request.task.databaseFile;
        });
    if (pushed)
        Log(QStringLiteral("PushWebpageInfoDirect   ") + request.address);
}

void FetchQueues::PushDirect(const WebpageInfo& request, bool atFront) {
    // Marked before the push, so no thread can pop the request while its host is still unpaced.
    if (request.paced)
        pacer.Mark(HostOf(request.address));
    direct.Push(request, atFront);
    Log(QStringLiteral("PushWebpageInfoDirect   ") + request.address);
}

void FetchQueues::DeferDirect(const WebpageInfo& request, int seconds) {
    WebpageInfo again = request;
    // The copy holds no host until PopDirect takes one for it again.
    again.heldHost.clear();
    // The wait is set before the push, so the copy cannot be taken before its host's wait begins.
    pacer.Defer(HostOf(again.address), seconds);
    PushDirect(again, true);
}

void FetchQueues::HostDone(const QString& host) {
    if (host.isEmpty())
        return;
    pacer.Release(host);
    // All waiters are woken because each waits on its own condition, pages only or any work.
    direct.WakeAll();
}

void FetchQueues::PushBrowser(const WebpageInfo& request, bool atFront) {
    navigation.Push(request, atFront);
    Log(QStringLiteral("PushWebpageInfoEx   ") + request.address);
}

void FetchQueues::PushLoaded(const WebpageInfo& request) {
    loaded.Push(request, false);
}

void FetchQueues::PromotePictures(const QStringList& addresses) {
    if (!direct.MayHaveWork())
        return;
    direct.Promote(addresses);
}

bool FetchQueues::ClaimPictureHost(const WebpageInfo& request, bool* taken) {
    if (request.task.type != TaskPicture)
        return false;
    const QString host = HostOf(request.address);
    std::lock_guard lock(hostsMutex_);
    // A new host starts at zero. With kPicturesPerHost 2, a third picture of a host is refused
    // until PictureDone lowers the count, and a paced host also needs TryTake to succeed.
    int& count = picturesPerHost_[host];
    if (count >= kPicturesPerHost || !pacer.TryTake(host, taken))
        return false;
    ++count;
    return true;
}

bool FetchQueues::PictureHostHasRoom(const WebpageInfo& request) const {
    const QString host = HostOf(request.address);
    std::lock_guard lock(hostsMutex_);
    const auto it = picturesPerHost_.find(host);
    return (it == picturesPerHost_.end() || it->second < kPicturesPerHost) && pacer.Ready(host);
}

void FetchQueues::PictureDone(const QString& address) {
    {
        std::lock_guard lock(hostsMutex_);
        const auto it = picturesPerHost_.find(HostOf(address));
        // A count reaching zero is erased; an unknown host is ignored.
        if (it != picturesPerHost_.end() && --it->second <= 0)
            picturesPerHost_.erase(it);
    }
    // The wake comes after hostsMutex_ is released, so waiters rechecking PictureHostHasRoom can
    // take it.
    direct.WakeAll();
}

bool FetchQueues::PopDirect(WebpageInfo* request, bool mayTakePicture) {
    if (!direct.MayHaveWork())
        return false;
    // Take stops at the first request the chooser accepts, so a host is counted only for the
    // request actually taken.
    bool taken = false;
    // A paced host is marked busy the moment the chooser accepts its page, so a page for a busy or
    // resting host is passed over and a later page for another host may be taken.
    const bool page = direct.Take(
        request,
        [this, &taken](const WebpageInfo& queued) {
            return IsNotPicture(queued) && pacer.TryTake(HostOf(queued.address), &taken);
        },
        false);
    if (page) {
        // taken is set only for a paced host, so other requests carry an empty heldHost and
        // HostDone ignores them.
        request->heldHost = taken ? HostOf(request->address) : QString();
    } else {
        // Without a picture slot only pages count, so a page miss means nothing is taken.
        if (!mayTakePicture || !direct.Take(
                                   request,
                                   [this, &taken](const WebpageInfo& queued) {
                                       return ClaimPictureHost(queued, &taken);
                                   },
                                   false))
            return false;
        request->heldHost = taken ? HostOf(request->address) : QString();
    }
    Log(QStringLiteral("PopWebpageInfoDirect   ") + request->address);
    return true;
}

bool FetchQueues::WaitForDirectPage(int milliseconds) {
    return direct.WaitForMatch(
        [this](const WebpageInfo& queued) {
            return IsNotPicture(queued) && pacer.Ready(HostOf(queued.address));
        },
        pacer.MsUntilReady(milliseconds));
}

bool FetchQueues::WaitForDirectWork(int milliseconds) {
    return direct.WaitForMatch(
        [this](const WebpageInfo& queued) {
            // Pictures count as work only when their host has room and is ready.
            return IsNotPicture(queued) ? pacer.Ready(HostOf(queued.address))
                                        : PictureHostHasRoom(queued);
        },
        pacer.MsUntilReady(milliseconds));
}

bool FetchQueues::PopBrowser(WebpageInfo* request) {
    if (!navigation.MayHaveWork())
        return false;
    if (!navigation.TakeFirst(request))
        return false;
    Log(QStringLiteral("PopWebpageInfoEx   ") + request->address);
    return true;
}

bool FetchQueues::PopBrowserLogin(WebpageInfo* request) {
    if (!navigation.MayHaveWork())
        return false;
    if (!navigation.Take(request, IsLogin, false))
        return false;
    Log(QStringLiteral("PopWebpageInfoEx   ") + request->address);
    return true;
}

bool FetchQueues::PopLoaded(WebpageInfo* request) {
    if (!loaded.MayHaveWork())
        return false;
    return loaded.TakeFirst(request);
}

void FetchQueues::Clear() {
    // Only queued requests go; pacer state and per-host picture counts are kept.
    direct.Clear();
    navigation.Clear();
    loaded.Clear();
}

void FetchQueues::WakeAll() {
    direct.WakeAll();
    navigation.WakeAll();
    loaded.WakeAll();
}

void FetchQueues::Stop() {
    direct.Stop();
    navigation.Stop();
    loaded.Stop();
}
