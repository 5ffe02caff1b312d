/*
 * The help tab: a browser page that loads the help address on the maker's site. Above the browser
 * sit a description, the site address, the current version, and a newest-version label and upgrade
 * button that start hidden. resizeEvent lays these out in two rows, and BrowserRect places the
 * browser below them.
 */
#include "reader/tabs/CHelpDlg.h"

#include "common/Settings.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

CHelpDlg::CHelpDlg(QWidget* parent) : CBrowserPage(false, parent) {
    info_ = new QLabel(tr("Quillmere 天涯长帖阅读器：关注帖子，自动下载新页，离线阅读。"), this);
    site_ = new QLabel(this);
    site_->setText(tr("官方网站：http://") + Hosts().makerSite);
    site_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version_ = new QLabel(tr("当前版本：") + QString::fromLatin1(kVersion), this);
    newest_ = new QLabel(tr("最新版本："), this);
    newest_->hide();
    upgrade_ = new QPushButton(tr("升级"), this);
    upgrade_->hide();
}

QString CHelpDlg::Address() const {
    return QStringLiteral("http://") + Hosts().makerSite +
           QStringLiteral("/Quillmere/SoftHelp.html");
}

QRect CHelpDlg::BrowserRect() const {
    // The browser starts below the two label rows at y 10 and 38; max(0, …) keeps a narrow page
    // from giving a negative size.
    return QRect(10, 70, std::max(0, width() - 20), std::max(0, height() - 80));
}

void CHelpDlg::resizeEvent(QResizeEvent* event) {
    CBrowserPage::resizeEvent(event);
    // The site's address takes what its text needs (at most half), the description the rest.
    const int half = std::max(0, (width() - 20) / 2);
    const int site = std::min(half, site_->fontMetrics().horizontalAdvance(site_->text()) + 8);
    info_->setGeometry(10, 10, std::max(0, width() - 20 - site), 24);
    site_->setGeometry(width() - 10 - site, 10, site, 24);
    version_->setGeometry(10, 38, 160, 24);
    newest_->setGeometry(180, 38, 160, 24);
    upgrade_->setGeometry(350, 36, 80, 28);
}
