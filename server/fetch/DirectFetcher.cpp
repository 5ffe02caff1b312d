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

} // namespace

void ProcessDirectRequest(FetchQueues& queues, const ThreadRegistry& threads, WebpageInfo& request,
                          std::vector<char>& workBuffer) {
    const bool isPicture = request.task.type == TaskPicture;
    FetchLimits attemptLimits = queues.Limits();
    if (isPicture)
        attemptLimits.totalMs = attemptLimits.pictureTotalMs;
    QByteArray body;
    bool fetched = false;
    for (int attempt = 0; attempt < 2 && !fetched; ++attempt) {
        fetched = FetchResource(request.address, workBuffer, isPicture, &body, attemptLimits);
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
    {
        std::vector<char> workBuffer(kFetchBufferSize);
        while (!threads.StopRequested()) {
            PictureSlot slot(queues);
            WebpageInfo request;
            if (queues.PopDirect(&request, slot.Held())) {
                if (request.task.type != TaskPicture)
                    slot.Release();
                ProcessDirectRequest(queues, threads, request, workBuffer);
            } else if (slot.Held()) {
                slot.Release();
                queues.direct.WaitForWork(idleMs);
            } else {
                queues.WaitForDirectPage(idleMs);
            }
        }
    }
    queues.pictureSlots.ThreadEnded();
    threads.End(kThreadName);
}

bool StartDirectFetchThread(ThreadRegistry& threads, FetchQueues& queues, int idleMs) {
    return threads.Start(
        [&threads, &queues, idleMs] { RunDirectFetchThread(threads, queues, idleMs); });
}
