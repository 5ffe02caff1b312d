#include "reader/notices/UpdateNotices.h"

#include "common/Log.h"
#include "reader/notices/DesktopNotifier.h"
#include "reader/notices/ReaderTray.h"
#include "reader/session/ServerLink.h"

UpdateNotices::UpdateNotices(ServerLink& link, NewPostWatch& watch, DesktopNotifier& notifier,
                             ReaderTray* tray, OpenPage open, QObject* parent)
    : QObject(parent), tray_(tray), open_(std::move(open)) {
    connect(&link, &ServerLink::pageStored, &watch, &NewPostWatch::OnPageStored);
    connect(&link, &ServerLink::refreshDone, &watch, &NewPostWatch::OnRefreshDone);
    connect(&link, &ServerLink::pagesAsked, &watch, &NewPostWatch::OnReaderAsked);
    connect(&link, &ServerLink::laterPagesStored, &watch,
            [&watch](int followNo, int, int) { watch.OnReaderAnswered(followNo); });
    connect(&link, &ServerLink::earlierPagesStored, &watch,
            [&watch](int followNo, int, int) { watch.OnReaderAnswered(followNo); });
    connect(&link, &ServerLink::chosenPageFetched, &watch,
            [&watch](int followNo, int, bool) { watch.OnReaderAnswered(followNo); });
    connect(&watch, &NewPostWatch::noticeDue, &notifier, &DesktopNotifier::Show);
    connect(&notifier, &DesktopNotifier::unavailable, this, &UpdateNotices::ShowInTray);
    connect(&notifier, &DesktopNotifier::activated, this, [this](int followNo, int page) {
        if (open_)
            open_(followNo, page);
    });
    if (tray_)
        connect(tray_, &ReaderTray::messageClicked, this, [this] {
            if (open_ && trayNotice_.followNo > 0)
                open_(trayNotice_.followNo, trayNotice_.first.pageNo);
        });
}

void UpdateNotices::ShowInTray(const NewPostNotice& notice) {
    if (!tray_ ||
        !tray_->ShowMessage(DesktopNotifier::Summary(notice), DesktopNotifier::Body(notice))) {
        Log(QStringLiteral("No notification service and no tray for a notice"), LogWarn);
        return;
    }
    trayNotice_ = notice;
}
