/*
 * The discount tab: a browser page on the discount site's /zhe/ path. Its new-window links go to
 * the default browser through OpenInBrowser instead of opening a window in the reader.
 */
#include "reader/tabs/CHotRecommend.h"

#include "common/Settings.h"
#include "reader/ui/OpenInBrowser.h"

CHotRecommend::CHotRecommend(QWidget* parent) : CBrowserPage(false, parent) {
    connect(this, &CBrowserPage::newWindowAddress, this,
            [](const QString& address) { OpenInBrowser(address); });
}

QString CHotRecommend::Address() const {
    return QStringLiteral("http://") + Hosts().discountSite + QStringLiteral("/zhe/");
}
