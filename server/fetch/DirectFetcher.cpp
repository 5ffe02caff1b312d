#include "server/fetch/DirectFetcher.h"

#include "common/Log.h"
#include "common/ThreadRegistry.h"

namespace {

const QString kThreadName = QStringLiteral("BeginGetWebpageDirect");

// A reserved picture slot, given back on every way out.
class PictureSlot {
public:
    explicit PictureSlot(FetchQueues& queues)
        : queues_(queues), held_(queues.pictureSlots.TryReserve()) {}
    // Given back after a picture: threads that waited for a page only may take pictures again.
    ~PictureSlot() {
        if (held_) {
            Release();
            queues_.direct.WakeAll();
        }
    }
    PictureSlot(const PictureSlot&) = delete;
    PictureSlot& operator=(const PictureSlot&) = delete;
    bool Held() const { return held_; }
    void Release() {
        if (!held_)
            return;
        held_ = false;
        queues_.pictureSlots.Release();
    }

private:
    FetchQueues& queues_;
    bool held_;
};

// A picture counted for its host by PopDirect, given back on every way out.
class PictureHostClaim {
public:
    PictureHostClaim(FetchQueues& queues, const WebpageInfo& request)
        : queues_(queues),
          address_(request.task.type == TaskPicture ? request.address : QString()) {}
    ~PictureHostClaim() {
        if (!address_.isEmpty())
            queues_.PictureDone(address_);
    }
    PictureHostClaim(const PictureHostClaim&) = delete;
    PictureHostClaim& operator=(const PictureHostClaim&) = delete;

private:
    FetchQueues& queues_;
    QString address_;
};

} // namespace

void ProcessDirectRequest(FetchQueues& queues, const ThreadRegistry& threads,
                          WebpageInfo& request) {
    const bool isPicture = request.task.type == TaskPicture;
    FetchLimits attemptLimits = queues.Limits();
    if (isPicture)
        attemptLimits.totalMs = attemptLimits.pictureTotalMs;
    QByteArray body;
    bool fetched = false;
    for (int attempt = 0; attempt < 2 && !fetched; ++attempt) {
        fetched = FetchResource(request.address, isPicture, &body, attemptLimits);
        if (!fetched && threads.StopRequested())
            return; // shutting down: no retry, no report
    }
    if (!fetched) {
        if (isPicture && request.OnDownloaded) {
            request.body.clear();
            request.bodyLength = 0;
            request.OnDownloaded(request);
        }
        Log(QStringLiteral("Get url resource error: ") + request.address);
        if (!isPicture && request.OnLost)
            request.OnLost(request);
        return;
    }
    if (body.isEmpty() || !request.OnDownloaded) {
        if (!isPicture && request.OnLost)
            request.OnLost(request);
        return;
    }
    request.body = body;
    request.bodyLength = static_cast<int32_t>(body.size());
    request.OnDownloaded(request);
}

void RunDirectFetchThread(ThreadRegistry& threads, FetchQueues& queues, int idleMs) {
    threads.Begin(kThreadName);
    queues.pictureSlots.ThreadStarted();
    while (!threads.StopRequested()) {
        PictureSlot slot(queues);
        WebpageInfo request;
        if (queues.PopDirect(&request, slot.Held())) {
            const PictureHostClaim claim(queues, request);
            if (request.task.type != TaskPicture)
                slot.Release();
            ProcessDirectRequest(queues, threads, request);
        } else if (slot.Held()) {
            slot.Release();
            // Pictures of hosts at their share are not work for this thread: it waits
            // for a page, another host's picture, or a picture to finish.
            queues.WaitForDirectWork(idleMs);
        } else {
            queues.WaitForDirectPage(idleMs);
        }
    }
    queues.pictureSlots.ThreadEnded();
    threads.End(kThreadName);
}

bool StartDirectFetchThread(ThreadRegistry& threads, FetchQueues& queues, int idleMs) {
    return threads.Start(
        [&threads, &queues, idleMs] { RunDirectFetchThread(threads, queues, idleMs); });
}
