/*
 * Downloads an update on a worker thread, trying the description's addresses in order until one is
 * saved, and reports back through signals queued to the job's own thread. Start launches Run once.
 * The atomic cancel_ flag, set by Cancel or the destructor, is checked before each address and
 * passed into DownloadToFile. Each run ends with exactly one Finished signal.
 */
#include "tools/updater/UpdateJob.h"

#include "common/Log.h"

UpdateJob::UpdateJob(UpdateDescription description, DownloadLimits limits, QObject* parent)
    : QObject(parent), description_(std::move(description)), limits_(limits) {
    // The description's limit replaces whatever maxBytes the caller put in limits.
    limits_.maxBytes = description_.maxBytes;
}

UpdateJob::~UpdateJob() {
    // Raising the flag first lets the running download stop before the join waits on it.
    cancel_ = true;
    if (thread_.joinable())
        thread_.join();
}

void UpdateJob::Start() {
    // A second call is ignored, even after Run has ended, because the thread is never joined
    // before destruction.
    if (!thread_.joinable())
        thread_ = std::thread([this] { Run(); });
}

void UpdateJob::Run() {
    int index = 0;
    for (const QString& address : description_.addresses) {
        if (cancel_)
            break;
        // The index counts only attempts actually started.
        OnOwnThread([this, i = index++, address] { emit Attempt(i, address); });
        const DownloadResult result = DownloadToFile(
            address, description_.savePath, limits_,
            [this](int64_t received, int64_t total) {
                OnOwnThread([this, received, total] { emit Progress(received, total); });
            },
            cancel_);
        if (result.outcome == DownloadOutcome::Saved) {
            Log(QStringLiteral("update saved from ") + address);
            OnOwnThread([this, path = description_.savePath] { emit Finished(path, false); });
            return;
        }
        Log(QStringLiteral("update download failed: ") + address + QStringLiteral(", ") +
                result.detail,
            LogWarn);
    }
    // Reached when every address failed or cancel stopped the loop; with two failing addresses and
    // no cancel, this emits Finished with an empty path and false.
    OnOwnThread([this, cancelled = cancel_.load()] { emit Finished(QString(), cancelled); });
}

void UpdateJob::OnOwnThread(std::function<void()> emitSignal) {
    // Emitted from the download thread, a signal would run directly connected receivers
    // there; queued to the job, every receiver runs on the thread that owns it.
    QMetaObject::invokeMethod(this, std::move(emitSignal), Qt::QueuedConnection);
}
