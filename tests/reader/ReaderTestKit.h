#pragma once

#include "common/ChannelReceiver.h"
#include "common/CommandChannel.h"
#include "reader/model/FollowModels.h"
#include "reader/model/ReadingModelRegistry.h"
#include "reader/model/ReadingWindows.h"
#include "reader/session/ReaderState.h"
#include "reader/session/ServerLink.h"
#include "tests/reader/view/MessageRecorder.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Plays the server for the reader's windows: listens as the server's window in the current
// home and keeps every record the reader sends.
class FakeServer {
public:
    FakeServer();
    QList<std::shared_ptr<LargeMessage>> records;
    QList<int> sizes;
    QList<int> Codes() const;
    int CountOf(int code) const;
    // Pumps events until a record of `code` has arrived (beyond `from`); null on time-out.
    const LargeMessage* WaitFor(int code, int timeoutMs = 5000, int from = 0);
    // Lets the reader's channel deliver what is queued.
    void Settle(int ms = 300);

private:
    ChannelReceiver receiver_;
};

// The reading windows the list and the dispatcher reach, recorded.
class FakeReadingWindows : public ReadingWindows {
public:
    struct Window : ReadingWindowEvents {
        QStringList calls;
        void OnReplyAnswer(int result, const QString& message) override;
        void OnRefreshDone() override;
        void OnChosenPageFetched(int page, bool stored) override;
        void OnLaterPagesStored(int firstWanted, int lastParsed) override;
        void OnEarlierPagesStored(int firstWanted, int lastParsed) override;
        void OnNewestPagesStored() override;
        void OnPictureStored(const QString& address, const QList<PicturePost>& posts) override;
    };
    QMap<int, std::shared_ptr<Window>> open;
    QStringList calls;
    ReadingWindowEvents* Find(int followNo) override;
    bool ShowOpen(int followNo) override;
    bool Open(int followNo, const QString& title, int pageCount, const QString& userName) override;
    bool GotoPage(int followNo, int page) override;
    bool Close(int followNo) override;
    void DestroyClosed() override;
    void CloseAll() override;
    void SetOnWindowClosed(std::function<void()> onClosed) override { onClosed_ = onClosed; }
    std::function<void()> onClosed_;
};

// What the reader's windows stand on in a widget test: a home, the link over a channel, the
// shared state, a fake server, the registries and the recorders, in the order they must end.
// A fixture derives from it and adds its window last, so the window goes first.
struct ReaderTestParts {
    TempHome home;
    CommandChannel channel;
    ServerLink link{channel};
    ReaderState state;
    // Ends before the channel, so a delivery in progress is never left waiting for it.
    FakeServer server;
    ReadingModelRegistry registry;
    FollowModels models{registry};
    FakeReadingWindows windows;
    MessageRecorder messages;
};

// A followed thread in the current home's catalogue with `pages` stored; its follow number.
int AddFollow(const QString& title, const QList<int>& pages, int deleteFocus = 1,
              const QString& lastPostTime = {});
// A catalogue row alone, its thread file missing; its follow number.
int AddBareFollow(const QString& title);
