/*
 * A fixed-size dialog where the user types a thread address. Add checks the address with
 * AcceptedAddress, passes it to ServerLink::Follow, disables the input and starts a one-second
 * timer whose Tick animates the status text. ShowAddFollowResult, called when the server answers,
 * stops the timer and readies the dialog for another address. Waiting is true between those two
 * calls.
 */
#include "reader/follow/CAddFocusWebpageDlg.h"

#include "common/Settings.h"
#include "reader/session/ServerLink.h"
#include "reader/ui/ReaderLook.h"
#include "reader/ui/ShowMessage.h"
#include "skin/CSkinButton.h"
#include "skin/CTransparentStatic.h"

#include <QLineEdit>
#include <QPushButton>

CAddFocusWebpageDlg::CAddFocusWebpageDlg(ServerLink* link, QWidget* parent)
    : CSkinDialogEx(parent), link_(link) {
    SetSkinCaption(tr("添加关注网页"));
    SetSkinIcon();
    setFixedSize(480, 200);
    // Positions count from the window's top edge, the caption band included.
    auto* prompt = new CTransparentStatic(tr("请输入关注网页网址："), this);
    prompt->setGeometry(20, 46, 440, 22);
    address_ = new QLineEdit(this);
    address_->setMaxLength(1024);
    address_->setGeometry(20, 72, 440, 28);
    address_->setPlaceholderText(QStringLiteral("http://"));
    status_ = new CTransparentStatic(this);
    status_->setGeometry(20, 106, 440, 22);
    status_->SetTextColour(ReaderLook::AccentColour());
    add_ = new CSkinButton(tr("添加"), this);
    add_->setDefault(true);
    add_->setGeometry(260, 150, 96, 30);
    exit_ = new CSkinButton(tr("退出"), this);
    exit_->setGeometry(364, 150, 96, 30);
    connect(add_, &QPushButton::clicked, this, &CAddFocusWebpageDlg::Add);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &CAddFocusWebpageDlg::Tick);
    address_->setFocus();
}

QString CAddFocusWebpageDlg::AcceptedAddress(const QString& typed, const QString& forumBareHost) {
    // The whole address is lower-cased, path included, and the host may match anywhere in it as a
    // substring.
    QString address = typed.toLower();
    if (forumBareHost.isEmpty() || !address.contains(forumBareHost.toLower()))
        return {};
    // An address that already names its scheme keeps it; "http://" in front of "https://"
    // would make an address that leads nowhere.
    if (!address.contains(QStringLiteral("http://")) &&
        !address.contains(QStringLiteral("https://")))
        address.prepend(QStringLiteral("http://"));
    return address;
}

QString CAddFocusWebpageDlg::ProgressText(int counter) {
    // The dots cycle from 0 to 5: after 7 ticks the text ends in one dot.
    return tr("正在处理，可能需要十几秒钟，请耐心等候") + QString(counter % 6, QLatin1Char('.'));
}

void CAddFocusWebpageDlg::Add() {
    const QString address = AcceptedAddress(address_->text(), Hosts().forumBare);
    if (address.isEmpty()) {
        ShowMessage(MessageNotice, this, tr("输入网址不合法，请输入天涯论坛帖子的网址！"));
        return;
    }
    // The second argument is the same address wrapped in double quotes.
    link_->Follow(address, QLatin1Char('"') + address + QLatin1Char('"'));
    // The counter is reset before the timer starts, so the first tick shows one dot.
    counter_ = 0;
    timer_.start();
    // Both controls stay disabled until ShowAddFollowResult, so no second Follow can be sent while
    // one is waiting.
    address_->setEnabled(false);
    add_->setEnabled(false);
}

void CAddFocusWebpageDlg::Tick() {
    ++counter_;
    status_->setText(ProgressText(counter_));
}

void CAddFocusWebpageDlg::ShowAddFollowResult() {
    timer_.stop();
    status_->clear();
    address_->setEnabled(true);
    add_->setEnabled(true);
    // The accepted address is cleared, ready for another to be typed.
    address_->clear();
    address_->setFocus();
}
