/*
 * The shared base of the reader's browser tabs. ShowPage makes the CExplorer1 once and forwards
 * its newWindowAddress as the page's own signal. It also places the browser at BrowserRect and
 * loads Address(). resizeEvent keeps the browser in that rectangle, and OnSkinPaint draws a frame
 * just outside it.
 */
#include "reader/ui/CBrowserPage.h"

#include "reader/ui/CExplorer1.h"
#include "reader/ui/ReaderLook.h"

#include <QPainter>
#include <QUrl>

CBrowserPage::CBrowserPage(bool silent, QWidget* parent)
    : CSkinChildDialog(parent), silent_(silent) {
    SetBackgroundBitmap(kPanelBitmap);
}

void CBrowserPage::ShowPage() {
    // Later shows keep the one browser, so loadCount_ never goes above 1.
    if (loaded_)
        return;
    loaded_ = true;
    ++loadCount_;
    browser_ = new CExplorer1(silent_, this);
    connect(browser_, &CExplorer1::newWindowAddress, this, &CBrowserPage::newWindowAddress);
    browser_->setGeometry(BrowserRect());
    browser_->show();
    browser_->load(QUrl(Address()));
}

QRect CBrowserPage::BrowserRect() const {
    return rect().adjusted(10, 10, -10, -10);
}

void CBrowserPage::resizeEvent(QResizeEvent* event) {
    CSkinChildDialog::resizeEvent(event);
    if (browser_)
        browser_->setGeometry(BrowserRect());
}

void CBrowserPage::OnSkinPaint(QPainter& painter) {
    // A thin frame around the browser.
    painter.setPen(QColor(127, 157, 185));
    // drawRect with a 1-pixel pen covers one pixel past the right and bottom edges. Growing only
    // the top-left by one therefore puts the frame one pixel outside the browser on all four
    // sides.
    painter.drawRect(BrowserRect().adjusted(-1, -1, 0, 0));
}
