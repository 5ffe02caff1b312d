/*
 * A login dialog: it lays out the account, password and verification-code fields at fixed
 * positions, sends the login through ServerLink and shows the server's answer. The code row and
 * its picture appear only after an answer carries a picture, and Arrange then resizes the dialog
 * and moves the buttons. An attempt disables input and writes the typed name and password into the
 * shared LoginState. An answer with result 1 accepts the dialog; any other answer re-enables
 * input.
 */
#include "reader/CLoginDlg.h"

#include "common/Settings.h"
#include "reader/session/ReaderState.h"
#include "reader/session/ServerLink.h"
#include "reader/session/ServerMessages.h"
#include "reader/ui/ReaderLook.h"
#include "reader/ui/ShowMessage.h"
#include "skin/CSkinButton.h"
#include "skin/CTransparentStatic.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

CLoginDlg::CLoginDlg(ServerLink* link, LoginState& login, QWidget* parent)
    : CSkinDialogEx(parent), link_(link), account_(login) {
    SetSkinCaption(tr("登录天涯账号"));
    SetSkinIcon();
    // Positions count from the window's top edge, the caption's 30 pixels included.
    auto* userLabel = new CTransparentStatic(tr("账 号："), this);
    auto* passwordLabel = new CTransparentStatic(tr("密  码："), this);
    codeLabel_ = new CTransparentStatic(tr("验证码："), this);
    // The account's labels widen for longer words, their fields keeping the right edge; the
    // code's field stays before the picture.
    int labelWidth = 60;
    // Example: if a label measures 70 pixels, labelWidth becomes 76, so the fields start at x 96
    // and are 214 wide, still ending at 310.
    for (const CTransparentStatic* label : {userLabel, passwordLabel})
        labelWidth =
            std::max(labelWidth, label->fontMetrics().horizontalAdvance(label->text()) + 6);
    const int fieldX = 20 + labelWidth;
    userLabel->setGeometry(20, 40, labelWidth, 26);
    user_ = new QLineEdit(this);
    user_->setMaxLength(32);
    user_->setGeometry(fieldX, 40, 310 - fieldX, 26);
    passwordLabel->setGeometry(20, 76, labelWidth, 26);
    password_ = new QLineEdit(this);
    password_->setMaxLength(32);
    password_->setEchoMode(QLineEdit::Password);
    password_->setGeometry(fieldX, 76, 310 - fieldX, 26);
    // The code row keeps the fixed 60-pixel label, so its field ends at x 130, just before the
    // picture drawn from x 134.
    codeLabel_->setGeometry(20, 117, 60, 26);
    code_ = new QLineEdit(this);
    code_->setMaxLength(8);
    code_->setGeometry(80, 117, 50, 26);
    change_ = new CSkinButton(tr("换一张"), this);
    change_->setGeometry(240, 117, 70, 26);
    login_ = new CSkinButton(tr("登录"), this);
    login_->setDefault(true);
    cancel_ = new CSkinButton(tr("取消"), this);
    connect(login_, &QPushButton::clicked, this, &CLoginDlg::LogIn);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(change_, &QPushButton::clicked, this, [this] { link_->ChangeVerifyCode(); });
    // The server's answer to this dialog's login; the main window keeps the login state.
    connect(link_, &ServerLink::loginAnswered, this, &CLoginDlg::ShowLoginResult);

    // When already logged in, both remembered fields are filled; otherwise only the name stored in
    // settings is filled.
    if (account_.loggedIn) {
        user_->setText(account_.userName);
        password_->setText(account_.password);
    } else {
        user_->setText(ReadSettingText(QStringLiteral("Base"), QStringLiteral("UserName")));
    }
    (user_->text().isEmpty() ? user_ : password_)->setFocus();
    // Hides the code row and sets the smaller height, since no picture has been shown yet.
    Arrange();
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::Arrange() {
    codeLabel_->setVisible(pictureShown_);
    code_->setVisible(pictureShown_);
    change_->setVisible(pictureShown_);
    // With the picture the dialog is 210 tall with buttons at y 170; without it, 165 tall with
    // buttons at y 130.
    const int height = pictureShown_ ? kHeightWithPicture : kHeightWithout;
    const int buttonsY = pictureShown_ ? 170 : 130;
    setFixedSize(330, height);
    login_->setGeometry(120, buttonsY, 90, 28);
    cancel_->setGeometry(220, buttonsY, 90, 28);
}

// Cancel and change stay enabled, so the user can leave or ask for a new picture while an answer
// is awaited.
void CLoginDlg::SetInputEnabled(bool enabled) {
    user_->setEnabled(enabled);
    password_->setEnabled(enabled);
    code_->setEnabled(enabled);
    login_->setEnabled(enabled);
}

void CLoginDlg::LogIn() {
    // Text left in the hidden code field is not sent.
    const QString code = pictureShown_ ? code_->text() : QString();
    link_->Login(user_->text(), password_->text(), code);
    SetInputEnabled(false);
    // These are stored before any answer arrives; on success the main window's OnLoginAnswered
    // saves this name to settings.
    account_.userName = user_->text();
    account_.password = password_->text();
}

void CLoginDlg::ShowLoginResult(const LoginAnswerInfo& answer) {
    ShowMessage(MessageNotice, this, ShownServerMessage(answer.message));
    // Any result other than 1 counts as a failure and keeps the dialog open.
    if (answer.result == 1) {
        accept();
        return;
    }
    SetInputEnabled(true);
    const bool wasShown = pictureShown_;
    picture_ = answer.picture;
    // An answer with a null picture hides the code row again.
    pictureShown_ = !picture_.isNull();
    // The layout is redone only when visibility changes, while update always repaints the new
    // picture.
    if (wasShown != pictureShown_)
        Arrange();
    update();
}

void CLoginDlg::OnSkinPaint(QPainter& painter) {
    if (!picture_.isNull())
        painter.drawImage(QPoint(134, 115), picture_);
}
