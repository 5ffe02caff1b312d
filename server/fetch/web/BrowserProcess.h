#pragma once

#include "server/browser/BrowserMessage.h"
#include "server/fetch/web/BrowserLink.h"

#include <QObject>
#include <QProcess>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

// A call that a thread waits for while the helper answers it.
struct BrowserCall {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::optional<QVariant> value; // none when the call failed

    // The first answer counts; later ones (a late reply after a failure) are dropped.
    void Finish(std::optional<QVariant> answer);
};

// The helper's process and the pipe to it. Lives on the BrowserLink's thread and is used
// only there; the link posts work to it.
class BrowserProcess : public QObject {
    Q_OBJECT
public:
    BrowserProcess(BrowserLinkOptions options, BrowserLink::CompletionSink sink,
                   std::atomic<qint64>& helperPid);
    ~BrowserProcess() override;

    void Navigate(const QString& address, quint64 navigation);
    void Call(const QString& script, bool snapshot, std::shared_ptr<BrowserCall> call);
    // Closes the helper's input and waits (bounded) for it to end; kills it otherwise.
    void EndHelper();

private:
    bool EnsureStarted();
    void OnOutput();
    void OnEnded();
    void Send(const BrowserMessage& message);
    void FailOutstanding();

    BrowserLinkOptions options_;
    BrowserLink::CompletionSink sink_;
    std::atomic<qint64>& helperPid_;
    QProcess* process_ = nullptr; // the running helper, or none
    BrowserMessageReader reader_;
    quint64 nextCall_ = 0;
    quint64 navigation_ = 0; // the last navigation handed to the running helper
    QString address_;        // its address
    bool answered_ = false;  // whether the helper reported a page for it
    bool resent_ = false;    // whether it was handed to a second helper already
    std::map<quint64, std::shared_ptr<BrowserCall>> calls_;
};
