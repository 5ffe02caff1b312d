#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

class QAction;
class QWidget;

// The reader's tray icon: the reader's icon, the unread posts in its tooltip, a click brings
// the main window back, its menu offers the main window and "退出". Shown only where the
// desktop has a tray; without one it stays hidden and takes no message.
class ReaderTray : public QObject {
    Q_OBJECT
public:
    // `available`: the desktop has a tray (`QSystemTrayIcon::isSystemTrayAvailable()`).
    ReaderTray(QWidget* window, bool available, QObject* parent = nullptr);

    bool Available() const { return available_; }
    void SetUnread(int total);
    QString ToolTip() const { return icon_.toolTip(); }
    QMenu* Menu() { return &menu_; }
    QAction* MainWindowAction() const { return showAction_; }
    QAction* QuitAction() const { return quitAction_; }
    // Shows, raises and activates the main window.
    void ShowMainWindow();
    // The tray's balloon message with plain text; false without a tray.
    bool ShowMessage(const QString& title, const QString& body);
    // Text that no label takes for markup, looking the same: each "<" is followed by a
    // zero-width space, so nothing in it reads as a tag.
    static QString Defanged(const QString& text);

signals:
    void messageClicked();
    void quitRequested();

private:
    QPointer<QWidget> window_;
    bool available_;
    QSystemTrayIcon icon_;
    QMenu menu_;
    QAction* showAction_ = nullptr;
    QAction* quitAction_ = nullptr;
};
