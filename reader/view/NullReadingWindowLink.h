#pragma once

#include "reader/view/ReadingWindowLink.h"

// A reading window's link with no reader around it, for previews, benchmarks and tests: no
// model, no login, no services, and requests to the server go to `requests` or nowhere.
// Every call does nothing; a use overrides the calls it plays itself.
class NullReadingWindowLink : public ReadingWindowLink {
public:
    explicit NullReadingWindowLink(ServerRequestSink* requests = nullptr) : requests_(requests) {}

    ServerRequestSink& Requests() override { return requests_ ? *requests_ : dropped_; }
    int RequestReadOperation(ReadingObserver*, int, int) override { return 0; }
    bool GetScreen(ShownScreen&) override { return false; }
    bool GetPageState(QList<int>&, int&, int&) override { return false; }
    int ModelViewMode() override { return 0; }
    void SetModelViewMode(int) override {}
    void ReloadList(int, int) override {}
    void QueueReply(const QString&) override {}
    bool IsLoggedIn() override { return false; }
    void RunLogin(QWidget*) override {}
    bool RunListDialog(QWidget*, int, const QString&, const QString&, int) override {
        return false;
    }
    void LowerHelpTip(const QString&) override {}
    void OpenAddress(const QString&) override {}
    bool PickRecommendation(SideRecommendation&) override { return false; }
    void CloseRequested() override {}

private:
    // Without a sink the requests are dropped here.
    class Dropped : public ServerRequestSink {
    public:
        void ReadPageRange(int, int, int) override {}
        void Refresh(int) override {}
        void FetchChosenPage(int, int) override {}
        void NeedLaterPages(int, int, int) override {}
        void NeedEarlierPages(int, int, int) override {}
        void CancelLogin() override {}
    };

    ServerRequestSink* requests_;
    Dropped dropped_;
};
