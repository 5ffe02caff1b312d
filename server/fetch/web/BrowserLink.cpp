#include "server/fetch/web/BrowserLink.h"

#include "common/ProgramDirectory.h"
#include "server/fetch/web/BrowserProcess.h"

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace {

// Long enough for the helper's bounded end; the thread then has nothing left to wait on.
constexpr int kThreadEndMs = 15000;

} // namespace

BrowserLink::BrowserLink(BrowserLinkOptions options, CompletionSink sink)
    : thread_(std::make_unique<QThread>()) {
    if (options.program.isEmpty())
        options.program = HelperProgramPath(QStringLiteral("QuillmereBrowser"));
    process_ = new BrowserProcess(std::move(options), std::move(sink), helperPid_);
    thread_->setObjectName(QStringLiteral("BrowserLink"));
    process_->moveToThread(thread_.get());
    thread_->start();
}

BrowserLink::~BrowserLink() {
    BrowserProcess* process = process_;
    QThread* thread = thread_.get();
    QMetaObject::invokeMethod(
        process,
        [process, thread] {
            delete process;
            thread->quit();
        },
        Qt::QueuedConnection);
    if (!thread_->wait(QDeadlineTimer(kThreadEndMs))) {
        // The helper's end is bounded, so this does not happen; a thread still running must
        // not be destroyed, so it is left to the process's end.
        (void)thread_.release();
    }
}

void BrowserLink::Navigate(const QString& address, quint64 navigation) {
    BrowserProcess* process = process_;
    QMetaObject::invokeMethod(
        process, [process, address, navigation] { process->Navigate(address, navigation); },
        Qt::QueuedConnection);
}

void BrowserLink::EndHelper() {
    BrowserProcess* process = process_;
    QMetaObject::invokeMethod(
        process, [process] { process->EndHelper(); }, Qt::QueuedConnection);
}

bool BrowserLink::Await(const QString& script, bool snapshot, int timeoutMs, QVariant* result) {
    // Waiting on the link's thread for the link's thread would never end.
    if (QThread::currentThread() == thread_.get())
        return false;
    auto call = std::make_shared<BrowserCall>();
    BrowserProcess* process = process_;
    QMetaObject::invokeMethod(
        process, [process, script, snapshot, call] { process->Call(script, snapshot, call); },
        Qt::QueuedConnection);
    std::unique_lock lock(call->mutex);
    if (!call->answered.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return call->done; }))
        return false;
    if (!call->value)
        return false;
    *result = *call->value;
    return true;
}

bool BrowserLink::RunScript(const QString& script, int timeoutMs, QVariant* result) {
    return Await(script, false, timeoutMs, result);
}

bool BrowserLink::Snapshot(int timeoutMs, QString* html, QString* url) {
    QVariant value;
    if (!Await(QString(), true, timeoutMs, &value))
        return false;
    const QStringList parts = value.toStringList();
    if (parts.size() != 2)
        return false;
    *html = parts[0];
    *url = parts[1];
    return true;
}
