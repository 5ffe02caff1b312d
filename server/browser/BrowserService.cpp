/*
 * Reads the server's requests from the input descriptor whenever the notifier reports it readable,
 * cuts them into messages and has the page carry them out. Script and snapshot results, and every
 * finished load, go back through Send as frames on the output descriptor. An end or error of
 * either pipe, or a kind the helper does not accept, goes through Finish, which stops reading and
 * quits the event loop once; after it, Send writes nothing.
 */
#include "server/browser/BrowserService.h"

#include <QCoreApplication>
#include <QPointer>

#include <cerrno>
#include <unistd.h>

BrowserService::BrowserService(int inputFd, int outputFd, BrowserPage& page, QObject* parent)
    : QObject(parent), inputFd_(inputFd), outputFd_(outputFd), page_(page),
      notifier_(inputFd, QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &BrowserService::OnReadable);
    connect(&page_, &BrowserPage::Loaded, this,
            [this](quint64 navigation, const QString& html, const QString& url) {
                Send({BrowserMessage::Loaded, navigation, html, url, {}});
            });
}

void BrowserService::OnReadable() {
    char buffer[65536];
    // One read per notification, at most 64 KiB; a longer frame is assembled over several reads.
    const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
    // Transient: the notifier fires again when there is data.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        // The server closed the pipe (idle, its end, or it died): nothing more will be asked.
        Finish();
        return;
    }
    reader_.Append(QByteArray(buffer, n));
    BrowserMessage message;
    // Every whole frame already read is handled now, since the notifier fires only for new bytes.
    while (true) {
        const BrowserMessageReader::Result result = reader_.Next(&message);
        if (result == BrowserMessageReader::NeedMore)
            return;
        if (result == BrowserMessageReader::Broken) {
            Finish();
            return;
        }
        Handle(message);
    }
}

void BrowserService::Handle(const BrowserMessage& message) {
    // An answer may arrive after this service is destroyed; it is sent only if the service still
    // exists.
    QPointer<BrowserService> self(this);
    const quint64 id = message.id;
    switch (message.kind) {
    case BrowserMessage::Navigate:
        page_.Navigate(message.text, id);
        break;
    case BrowserMessage::Script:
        page_.RunScript(message.text, [self, id](const QVariant& value) {
            if (self)
                self->Send({BrowserMessage::Answer, id, {}, {}, value});
        });
        break;
    case BrowserMessage::Snapshot:
        page_.Snapshot([self, id](const QString& html, const QString& url) {
            // A snapshot's answer is the two-item list [html, url].
            if (self)
                self->Send({BrowserMessage::Answer, id, {}, {}, QStringList{html, url}});
        });
        break;
    default:
        // Only the helper sends the other kinds.
        Finish();
        break;
    }
}

void BrowserService::Send(const BrowserMessage& message) {
    if (finished_)
        return;
    const QByteArray frame = EncodeBrowserMessage(message);
    qsizetype written = 0;
    // write may take only part of the frame, so it loops until every byte is out; a return of zero
    // counts as failure.
    while (written < frame.size()) {
        const ssize_t n = ::write(outputFd_, frame.constData() + written, frame.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Finish();
            return;
        }
        written += n;
    }
}

void BrowserService::Finish() {
    if (finished_)
        return;
    finished_ = true;
    // Disabled so no further reads happen while the event loop winds down.
    notifier_.setEnabled(false);
    QCoreApplication::quit();
}
