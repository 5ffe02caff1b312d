#pragma once

#include "server/browser/BrowserMessage.h"
#include "server/browser/BrowserPage.h"

#include <QObject>
#include <QSocketNotifier>

// The helper's end of the pipe: reads the server's messages from `inputFd`, carries them out
// on the page and writes the answers to `outputFd`. Quits the application when the input
// ends or breaks, or the output can no longer be written.
class BrowserService : public QObject {
    Q_OBJECT
public:
    BrowserService(int inputFd, int outputFd, BrowserPage& page, QObject* parent = nullptr);

private:
    void OnReadable();
    void Handle(const BrowserMessage& message);
    void Send(const BrowserMessage& message);
    void Finish();

    int inputFd_;
    int outputFd_;
    BrowserPage& page_;
    QSocketNotifier notifier_;
    BrowserMessageReader reader_;
    bool finished_ = false;
};
