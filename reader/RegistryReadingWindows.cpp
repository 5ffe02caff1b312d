/*
 * Builds, finds and closes the reader's reading windows on top of the window registry and the
 * reading-model registry. Open makes each window through a factory that is set only for one
 * CreateReadingWindow call. That factory pairs a CShowContent with a ReaderWindowLink it owns,
 * which reaches the model, the server link and the reader's state. The new window observes its
 * model, is shown and opened, and only then is handed to the registry. Find hands the dispatcher
 * one shared WindowEvents object aimed at the window it last looked up, so each answer lands on
 * that window.
 */
#include "reader/RegistryReadingWindows.h"

#include "common/Log.h"
#include "reader/CLoginDlg.h"
#include "reader/model/ReadingModelRegistry.h"
#include "reader/model/ReadingWindowRegistry.h"
#include "reader/session/ReaderState.h"
#include "reader/session/ServerLink.h"
#include "reader/ui/OpenInBrowser.h"
#include "reader/view/CShowContent.h"
#include "reader/view/ModelReadingWindowLink.h"
#include "server/parse/engines/EngineAddress.h"
#include "store/Catalogue.h"

#include <QRandomGenerator>

namespace {

// A reading window's link: its model through the registry, the server through the reader's
// link, and the reader's login, help tips, recommendations and window registry.
class ReaderWindowLink : public ModelReadingWindowLink {
public:
    ReaderWindowLink(ReadingModelRegistry& models, ReadingWindowRegistry& windows, ServerLink& link,
                     ReaderState& state, int followNo, std::function<void()> onClosed)
        : ModelReadingWindowLink(models, followNo, &link), windows_(windows), link_(link),
          state_(state), onClosed_(std::move(onClosed)) {}

    void SetWindow(ReadingWindow* window) { window_ = window; }

    void QueueReply(const QString& text) override { link_.Reply(focusPageNo_, text); }
    // Only the value 1 counts as logged in; any other value makes the window ask for a login.
    bool IsLoggedIn() override { return state_.login.loggedIn == 1; }
    void RunLogin(QWidget* parent) override {
        // The window tells the server of a login that did not happen.
        CLoginDlg dialog(&link_, state_.login, parent);
        dialog.exec();
    }
    // Every counter index is checked, and each one whose key equals the name is lowered. An
    // unknown name lowers nothing.
    void LowerHelpTip(const QString& name) override {
        for (int i = 0; i < HelpTips::kCount; ++i)
            if (HelpTips::KeyOf(i) == name)
                state_.helpTips.Lower(static_cast<HelpTips::Counter>(i));
    }
    void OpenAddress(const QString& address) override { OpenInBrowser(address); }
    // Picks one entry at random from a copy of the list. With three items, bounded(3) gives 0, 1
    // or 2. On an empty list it returns false and leaves the recommendation untouched.
    bool PickRecommendation(SideRecommendation& recommendation) override {
        const QList<HotRecommendItem> items = state_.recommendations.Copy();
        if (items.isEmpty())
            return false;
        const HotRecommendItem& item =
            items[QRandomGenerator::global()->bounded(static_cast<int>(items.size()))];
        recommendation = {item.html, item.text, item.first, item.second};
        return true;
    }
    // The registry is asked to close the window only once SetWindow has run; the closed callback
    // runs either way.
    void CloseRequested() override {
        if (window_)
            windows_.CloseReadingWindow(window_);
        if (onClosed_)
            onClosed_();
    }

private:
    ReadingWindowRegistry& windows_;
    ServerLink& link_;
    ReaderState& state_;
    std::function<void()> onClosed_;
    ReadingWindow* window_ = nullptr;
};

// The link is held in a base listed before CShowContent, because bases are built in declaration
// order and destroyed in reverse. A member would be built only after CShowContent, which already
// receives the link's pointer.
struct LinkHolder {
    std::unique_ptr<ReaderWindowLink> link;
};

// The reading window together with its link, which must outlive it.
class ReaderShowContent : private LinkHolder, public CShowContent {
public:
    ReaderShowContent(std::unique_ptr<ReaderWindowLink> ownLink, const ReadingWindowSetup& setup)
        : LinkHolder{std::move(ownLink)}, CShowContent(setup, LinkHolder::link.get()) {
        // The link needs this window's pointer so that CloseRequested can hand the window back to
        // the registry.
        LinkHolder::link->SetWindow(this);
    }
};

} // namespace

// Hands the dispatcher's calls to one window.
class RegistryReadingWindows::WindowEvents : public ReadingWindowEvents {
public:
    // This field is overwritten by each Find. Because the object is shared, every answer must be
    // delivered before the next Find retargets it.
    CShowContent* window = nullptr;
    void OnReplyAnswer(int result, const QString& message) override {
        window->OnReplyAnswer(result, message);
    }
    void OnRefreshDone() override { window->OnRefreshAnswer(); }
    // A page that was not stored is passed on as page 0.
    void OnChosenPageFetched(int page, bool stored) override {
        window->OnUserSetAnswer(stored ? page : 0);
    }
    void OnLaterPagesStored(int firstWanted, int) override {
        window->OnReadNeedNextAnswer(firstWanted);
    }
    void OnEarlierPagesStored(int firstWanted, int) override {
        window->OnReadNeedLastAnswer(firstWanted);
    }
    void OnNewestPagesStored() override { window->OnAllNewestPages(); }
    void OnPictureStored(const QString& address, const QList<PicturePost>& posts) override {
        window->OnPicturesStored(address, posts);
    }
};

RegistryReadingWindows::RegistryReadingWindows(ReadingModelRegistry& models,
                                               ReadingWindowRegistry& windows, ServerLink& link,
                                               ReaderState& state)
    : models_(models), windows_(windows), link_(link), state_(state),
      events_(std::make_unique<WindowEvents>()) {}

RegistryReadingWindows::~RegistryReadingWindows() = default;

// Returns null when the registry has no window for the follow, or when that window is not a
// CShowContent.
ReadingWindowEvents* RegistryReadingWindows::Find(int followNo) {
    auto* window = dynamic_cast<CShowContent*>(windows_.FindReadingWindow(followNo));
    if (!window)
        return nullptr;
    events_->window = window;
    return events_.get();
}

// For a window that is already open, this asks the model for an open operation on it, then brings
// it to the front. It returns false when no window exists.
bool RegistryReadingWindows::ShowOpen(int followNo) {
    ReadingWindow* window = windows_.FindReadingWindow(followNo);
    if (!window)
        return false;
    models_.RequestReadOperation(followNo, window, OpOpen);
    if (auto* widget = dynamic_cast<QWidget*>(window)) {
        widget->show();
        widget->raise();
        widget->activateWindow();
    }
    return true;
}

bool RegistryReadingWindows::Open(int followNo, const QString& title, int pageCount,
                                  const QString& userName) {
    // Models are opened when their thread is first read, not at the reader's start.
    models_.OpenReadingModel(followNo);
    FollowRecord record;
    ReadFollowedThread(followNo, record);
    ReadingWindowSetup setup;
    setup.focusPageNo = followNo;
    setup.title = title;
    setup.dbFile = record.dbFileName;
    setup.starter = record.webpageAuthor;
    setup.pageCount = pageCount;
    // Replies go through the forum's own forms; threads of other engines are read only.
    setup.replyModule = state_.modules.reply != 0 && !IsOtherEngineThread(record.webpageUrl);
    setup.pictureModule = state_.modules.getImg != 0;
    // The registry makes the window, closing the oldest when ten are open.
    windows_.SetWindowFactory([&]() -> std::unique_ptr<ReadingWindow> {
        return std::make_unique<ReaderShowContent>(
            std::make_unique<ReaderWindowLink>(models_, windows_, link_, state_, followNo,
                                               [this] {
                                                   if (onClosed_)
                                                       onClosed_();
                                               }),
            setup);
    });
    std::unique_ptr<ReadingWindow> window = windows_.CreateReadingWindow();
    // The factory captures setup and followNo by reference, so it is cleared right after the one
    // call that uses it.
    windows_.SetWindowFactory({});
    auto* content = dynamic_cast<CShowContent*>(window.get());
    // Any window that is not a CShowContent is destroyed with the unique_ptr when this returns
    // false.
    if (!content)
        return false;
    if (!userName.isEmpty())
        content->SetUserName(userName);
    // The window hears of new pages from its model; the registry removes it when it goes.
    models_.AddModelObserver(followNo, content);
    content->show();
    content->Open();
    // Ownership moves to the registry. The content pointer stays usable afterwards, because moving
    // the unique_ptr does not move the window itself.
    windows_.RecordReadingWindow(followNo, std::move(window));
    content->activateWindow();
    return true;
}

bool RegistryReadingWindows::GotoPage(int followNo, int page) {
    auto* window = dynamic_cast<CShowContent*>(windows_.FindReadingWindow(followNo));
    if (!window)
        return false;
    window->GotoPage(page);
    return true;
}

bool RegistryReadingWindows::Close(int followNo) {
    ReadingWindow* window = windows_.FindReadingWindow(followNo);
    if (!window)
        return false;
    // The window is hidden at once and only marked closed in the registry; DestroyClosed frees
    // such windows later.
    window->HideWindow();
    windows_.CloseReadingWindow(window);
    return true;
}

void RegistryReadingWindows::DestroyClosed() {
    windows_.DestroyClosedReadingWindows();
}

void RegistryReadingWindows::CloseAll() {
    windows_.CloseAllReadingWindows();
}
