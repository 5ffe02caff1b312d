#pragma once

#include "reader/model/ReadingWindows.h"

#include <functional>
#include <memory>

class ReadingModelRegistry;
class ReadingWindowRegistry;
class ServerLink;
class CShowContent;
struct ReaderState;

// The reading windows of the reader's registries: `CShowContent` windows, each with a link to
// its model, the server and the reader's shared state.
class RegistryReadingWindows : public ReadingWindows {
public:
    RegistryReadingWindows(ReadingModelRegistry& models, ReadingWindowRegistry& windows,
                           ServerLink& link, ReaderState& state);
    ~RegistryReadingWindows() override;
    ReadingWindowEvents* Find(int followNo) override;
    bool ShowOpen(int followNo) override;
    bool Open(int followNo, const QString& title, int pageCount, const QString& userName) override;
    bool GotoPage(int followNo, int page) override;
    bool Close(int followNo) override;
    void DestroyClosed() override;
    void CloseAll() override;
    void SetOnWindowClosed(std::function<void()> onClosed) override { onClosed_ = onClosed; }

private:
    class WindowEvents;
    ReadingModelRegistry& models_;
    ReadingWindowRegistry& windows_;
    ServerLink& link_;
    ReaderState& state_;
    std::function<void()> onClosed_;
    std::unique_ptr<WindowEvents> events_;
};
