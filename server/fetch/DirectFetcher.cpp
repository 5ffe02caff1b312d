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

// The paced host PopDirect took for a request, given back once its transfer is over (or on any
// way out).
class HostTurn {
public:
    HostTurn(FetchQueues& queues, const QString& host) : queues_(queues), host_(host) {}
    ~HostTurn() { End(); }
    HostTurn(const HostTurn&) = delete;
    HostTurn& operator=(const HostTurn&) = delete;
    void End() {
        queues_.HostDone(host_);
        host_.clear();
    }

private:
    FetchQueues& queues_;
    QString host_;
};

// A page of another engine: one transfer per turn on its host, a lost one or a server error
// queued again (once) behind the pause; whatever the host answered, an error with its body too,
// goes to the engine's code, which alone can tell a busy site from a login or a check page.
void ProcessPacedRequest(FetchQueues& queues, const ThreadRegistry& threads, WebpageInfo& request,
                         HostTurn& turn) {
    FetchAnswer answer;
    const bool answered = FetchWithStatus(request.address, false, &answer, queues.Limits());
    turn.End();
    // A server's error other than "come back later" is tried once more, as a lost answer is.
    const bool serverError = answered && answer.status >= 500 && answer.status != 503;
    if (!answered || serverError) {
        if (threads.StopRequested())
            return; // shutting down: no retry, no report
        Log(QStringLiteral("Get url resource error: ") + request.address);
        if (++request.failedTries < 2) {
            request.heldHost.clear();
            queues.PushDirect(request, true);
            return;
        }
        if (!answered) {
            if (request.OnLost)
                request.OnLost(request);
            return;
        }
    }
    if (!request.OnDownloaded) {
        if (request.OnLost)
            request.OnLost(request);
        return;
    }
    request.status = answer.status;
    request.retryAfterSeconds = answer.retryAfterSeconds;
    request.body = std::move(answer.body);
    request.bodyLength = static_cast<int32_t>(request.body.size());
    request.OnDownloaded(request);
}

} // namespace

void ProcessDirectRequest(FetchQueues& queues, const ThreadRegistry& threads,
                          WebpageInfo& request) {
    HostTurn turn(queues, request.heldHost);
    if (request.paced) {
        ProcessPacedRequest(queues, threads, request, turn);
        return;
    }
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
