#include "server/fetch/web/BrowserProcess.h"

#include "common/Log.h"

#include <QStringList>

void BrowserCall::Finish(std::optional<QVariant> answer) {
    {
        std::lock_guard lock(mutex);
        if (done)
            return;
        done = true;
        value = std::move(answer);
    }
    answered.notify_all();
}

BrowserProcess::BrowserProcess(BrowserLinkOptions options, BrowserLink::CompletionSink sink,
                               std::atomic<qint64>& helperPid)
    : options_(std::move(options)), sink_(std::move(sink)), helperPid_(helperPid) {}

BrowserProcess::~BrowserProcess() {
    EndHelper();
}

bool BrowserProcess::EnsureStarted() {
    if (process_)
        return true;
    auto* process = new QProcess(this);
    process->setProgram(options_.program);
    process->setArguments({QStringLiteral("--profile"), options_.profileDirectory});
    // The engine's complaints go where the server's own go; only frames come on the pipe.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::readyReadStandardOutput, this, &BrowserProcess::OnOutput);
    process->start();
    if (!process->waitForStarted(options_.startTimeoutMs)) {
        Log(QStringLiteral("Browser helper failed to start: ") + options_.program, LogError);
        process->kill();
        process->waitForFinished(1000);
        delete process;
        return false;
    }
    // Connected once started, so a failed start is handled above and only once.
    connect(process, &QProcess::finished, this, &BrowserProcess::OnEnded);
    process_ = process;
    reader_ = BrowserMessageReader();
    navigation_ = 0;
    helperPid_ = process->processId();
    Log(QStringLiteral("Browser helper started: %1").arg(process->processId()));
    return true;
}

void BrowserProcess::Navigate(const QString& address, quint64 navigation) {
    if (!EnsureStarted()) {
        if (sink_)
            sink_(navigation, QString(), QString(), true);
        return;
    }
    navigation_ = navigation;
    address_ = address;
    answered_ = false;
    resent_ = false;
    Send({BrowserMessage::Navigate, navigation, address, {}, {}});
}

void BrowserProcess::Call(const QString& script, bool snapshot, std::shared_ptr<BrowserCall> call) {
    // A call acts on the loaded page; with no helper there is no page to act on.
    if (!process_) {
        call->Finish(std::nullopt);
        return;
    }
    const quint64 id = ++nextCall_;
    calls_[id] = std::move(call);
    if (snapshot)
        Send({BrowserMessage::Snapshot, id, {}, {}, {}});
    else
        Send({BrowserMessage::Script, id, script, {}, {}});
}

void BrowserProcess::Send(const BrowserMessage& message) {
    if (process_)
        process_->write(EncodeBrowserMessage(message));
}

void BrowserProcess::OnOutput() {
    if (!process_)
        return;
    reader_.Append(process_->readAllStandardOutput());
    BrowserMessage message;
    while (true) {
        const BrowserMessageReader::Result result = reader_.Next(&message);
        if (result == BrowserMessageReader::NeedMore)
            return;
        if (result == BrowserMessageReader::Broken) {
            Log(QStringLiteral("Browser helper sent a broken frame"), LogError);
            process_->kill();
            return;
        }
        if (message.kind == BrowserMessage::Loaded) {
            if (message.id == navigation_)
                answered_ = true;
            if (sink_)
                sink_(message.id, message.text, message.url, false);
        } else if (message.kind == BrowserMessage::Answer) {
            const auto found = calls_.find(message.id);
            if (found != calls_.end()) {
                found->second->Finish(message.value);
                calls_.erase(found);
            }
        }
    }
}

void BrowserProcess::FailOutstanding() {
    for (auto& [id, call] : calls_)
        call->Finish(std::nullopt);
    calls_.clear();
}

void BrowserProcess::OnEnded() {
    QProcess* process = process_;
    if (!process)
        return;
    // What it wrote last still counts.
    OnOutput();
    process_ = nullptr;
    helperPid_ = 0;
    Log(QStringLiteral("Browser helper ended: %1").arg(process->exitCode()));
    FailOutstanding();
    const quint64 navigation = navigation_;
    navigation_ = 0;
    process->deleteLater();
    if (navigation == 0)
        return;
    // A helper that died before it showed anything of the page (it may have died just
    // before the page was handed to it) gets one successor that loads it again.
    if (!answered_ && !resent_) {
        const QString address = address_;
        Navigate(address, navigation);
        resent_ = true;
        return;
    }
    if (sink_)
        sink_(navigation, QString(), QString(), true);
}

void BrowserProcess::EndHelper() {
    QProcess* process = process_;
    if (!process)
        return;
    // Its input closed, the helper lets its page go and writes its profile before it ends.
    disconnect(process, &QProcess::finished, this, &BrowserProcess::OnEnded);
    process_ = nullptr;
    helperPid_ = 0;
    navigation_ = 0;
    FailOutstanding();
    process->closeWriteChannel();
    if (!process->waitForFinished(options_.endTimeoutMs)) {
        Log(QStringLiteral("Browser helper did not end: killed"), LogError);
        process->kill();
        process->waitForFinished(1000);
    }
    Log(QStringLiteral("Browser helper ended"));
    delete process;
}
