#include "reader/notices/ReaderTray.h"

#include <QAction>
#include <QWidget>

ReaderTray::ReaderTray(QWidget* window, bool available, QObject* parent)
    : QObject(parent), window_(window), available_(available) {
    icon_.setIcon(window->windowIcon());
    showAction_ = menu_.addAction(tr("显示主窗口"));
    menu_.addSeparator();
    quitAction_ = menu_.addAction(tr("退出"));
    connect(showAction_, &QAction::triggered, this, &ReaderTray::ShowMainWindow);
    connect(quitAction_, &QAction::triggered, this, &ReaderTray::quitRequested);
    icon_.setContextMenu(&menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    ShowMainWindow();
            });
    connect(&icon_, &QSystemTrayIcon::messageClicked, this, &ReaderTray::messageClicked);
    SetUnread(0);
    if (available_)
        icon_.show();
}

void ReaderTray::SetUnread(int total) {
    icon_.setToolTip(total > 0 ? tr("Quillmere - %n条未读", nullptr, total)
                               : QStringLiteral("Quillmere"));
}

void ReaderTray::ShowMainWindow() {
    if (!window_)
        return;
    if (window_->isMinimized())
        window_->showNormal();
    else
        window_->show();
    window_->raise();
    window_->activateWindow();
}

bool ReaderTray::ShowMessage(const QString& title, const QString& body) {
    if (!available_ || !QSystemTrayIcon::supportsMessages())
        return false;
    // The balloon's labels may guess rich text from what they are given; forum text is data.
    icon_.showMessage(Defanged(title), Defanged(body), window_ ? window_->windowIcon() : QIcon());
    return true;
}

QString ReaderTray::Defanged(const QString& text) {
    QString plain = text;
    plain.replace(QLatin1Char('<'), QStringLiteral("<\u200B"));
    return plain;
}
