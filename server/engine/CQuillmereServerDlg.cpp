/*
 * Runs the server's hidden main window, which the reader finds by its title and feeds with command
 * records. Construction only builds the window's controls. Initialise must come next: it sets the
 * title, starts listening under that title, opens the channel back to the reader's window and
 * starts the reader watch. Each received record goes straight to the dispatcher. Both the
 * channel's peer-missing callback and the watch timer close the window through RequestCloseOnce,
 * so a vanished reader ends the server only once.
 */
#include "server/engine/CQuillmereServerDlg.h"

#include "common/Log.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

inline constexpr auto kServerWindowTitle = "QuillmereServerMainDlg";
inline constexpr auto kReaderWindowTitle = "Quillmere";
// The watch interval in milliseconds: a reader that vanished is noticed at the next tick, so at
// most about two seconds later.
inline constexpr int kReaderWatchMs = 2000;

CQuillmereServerDlg::CQuillmereServerDlg(const CommandDispatcher& dispatcher,
                                         CommandChannel& channel, ReaderLink& reader,
                                         QWidget* parent)
    : QDialog(parent), dispatcher_(dispatcher), channel_(channel), reader_(reader) {
    // The controls exist and work although the window is never shown.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QPushButton(QStringLiteral("Test 1"), this));
    layout->addWidget(new QPushButton(QStringLiteral("Test 2"), this));
    auto* writeLog = new QPushButton(QStringLiteral("输出日志"), this);
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    layout->addWidget(writeLog);
    layout->addWidget(quit);
    connect(writeLog, &QPushButton::clicked, this, &CQuillmereServerDlg::WriteLogAndTell);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    setWindowFlag(Qt::Tool);
}

bool CQuillmereServerDlg::Initialise() {
    // The title has to be set first, because Listen registers under windowTitle() and the reader
    // looks for exactly this title.
    setWindowTitle(QString::fromLatin1(kServerWindowTitle));
    const bool listening =
        receiver_.Listen(windowTitle(), [this](const LargeMessage& record, int size) {
            dispatcher_.Dispatch(record, size);
        });
    channel_.StartChannel(QString::fromLatin1(kReaderWindowTitle));
    // The callback's int argument is not used: any missing-peer report closes the window.
    channel_.SetPeerMissingCallback([this](int) { RequestCloseOnce(); });
    reader_.ServerRunning();
    // The reader may vanish without a word (killed, crashed); a server with nothing to send
    // would not notice, so look for its window now and then.
    auto* readerWatch = new QTimer(this);
    connect(readerWatch, &QTimer::timeout, this, [this] {
        // Any result other than PeerFound counts as a gone reader.
        if (channel_.FindPeer() != CommandChannel::PeerFound)
            RequestCloseOnce();
    });
    readerWatch->start(kReaderWatchMs);
    return listening;
}

void CQuillmereServerDlg::RequestCloseOnce() {
    // exchange returns the previous value, so only the first caller gets past here; later calls
    // from any thread return at once.
    if (closeRequested_.exchange(true))
        return;
    // Queued, so reject() runs later from the window's event loop rather than inside the caller's
    // timer or channel callback.
    QMetaObject::invokeMethod(
        this, [this] { reject(); }, Qt::QueuedConnection);
}

void CQuillmereServerDlg::WriteLogAndTell() {
    // Writes the same file as the CDTWriteLog command, then shows a modal box that blocks until it
    // is dismissed.
    WriteLogFile(QStringLiteral("SvrLog.txt"));
    QMessageBox::information(this, windowTitle(), QStringLiteral("输入日志成功！"));
}
