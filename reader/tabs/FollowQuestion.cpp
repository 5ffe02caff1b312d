/*
 * Asks the user whether to follow an address. A yes sends the follow request through the link; any
 * other answer opens the address in the browser.
 */
#include "reader/tabs/FollowQuestion.h"

#include "reader/session/ServerLink.h"
#include "reader/ui/OpenInBrowser.h"
#include "reader/ui/ShowMessage.h"

#include <QCoreApplication>

void AskToFollow(ServerLink* link, QWidget* parent, const QString& address, const QString& name) {
    // The quoted name becomes the follow's label, which the server's answer begins with;
    // ShownServerMessage translates only what follows it.
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    const QString question = QCoreApplication::translate("FollowQuestion", "是否将") + quoted +
                             QCoreApplication::translate("FollowQuestion", "添加为关注？");
    if (ShowMessage(MessageQuestion, parent, question) == ResultYes)
        link->Follow(address, quoted);
    else
        OpenInBrowser(address);
}
