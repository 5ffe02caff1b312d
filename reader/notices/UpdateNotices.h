#pragma once

#include "reader/model/NewPostWatch.h"

#include <QObject>

#include <functional>

class DesktopNotifier;
class ReaderTray;
class ServerLink;

// Joins the notice's parts: the server's stored pages and answers from the link go to the
// watch, the watch's notice to the desktop (or, without a notification service, to the tray's
// message), and a click on either opens the follow at its first new post.
class UpdateNotices : public QObject {
    Q_OBJECT
public:
    using OpenPage = std::function<void(int followNo, int page)>;

    // `tray` may be null (no tray at all); every part outlives this object.
    UpdateNotices(ServerLink& link, NewPostWatch& watch, DesktopNotifier& notifier,
                  ReaderTray* tray, OpenPage open, QObject* parent = nullptr);

private:
    void ShowInTray(const NewPostNotice& notice);

    ReaderTray* tray_;
    OpenPage open_;
    NewPostNotice trayNotice_; // the notice the tray's message shows, for its click
};
