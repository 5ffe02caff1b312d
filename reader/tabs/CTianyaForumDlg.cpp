/*
 * The forum's board index tab. It is a browser page made silent, so page scripts show no dialogs,
 * and each new-window link is offered for following.
 */
#include "reader/tabs/CTianyaForumDlg.h"

#include "common/Settings.h"
#include "reader/tabs/FollowQuestion.h"

CTianyaForumDlg::CTianyaForumDlg(ServerLink* link, QWidget* parent)
    : CBrowserPage(true, parent), link_(link) {
    connect(this, &CBrowserPage::newWindowAddress, this, &CTianyaForumDlg::OnNewWindow);
}

QString CTianyaForumDlg::Address() const {
    return QStringLiteral("http://") + Hosts().forumWww + QStringLiteral("/bbs/index.shtml");
}

void CTianyaForumDlg::OnNewWindow(const QString& address) {
    // No title is known for a new-window link, so its address also serves as its name; empty
    // addresses are ignored.
    if (!address.isEmpty())
        AskToFollow(link_, this, address, address);
}
