#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// One message of the pipe between the fetch server and its browser helper. On the wire a
// message is a frame: its length as 4 bytes, most significant first, then that many bytes of
// a QDataStream holding kind, id, text, url and value in that order.
//
// Server to helper: Navigate (id: the navigation, text: the address), Script (id: the call,
// text: the script), Snapshot (id: the call). Helper to server: Loaded (id: the navigation
// the page belongs to, text: the serialised page, url: its address) after every load of the
// top frame, Answer (id: the call; value: the script's value, or [html, url] for a snapshot;
// invalid when the page gave none). The helper ends when its input ends.
struct BrowserMessage {
    enum Kind : quint8 {
        Navigate = 1,
        Script = 2,
        Snapshot = 3,
        Loaded = 10,
        Answer = 11,
    };
    Kind kind = Navigate;
    quint64 id = 0;
    QString text;
    QString url;
    QVariant value;
};

// A frame longer than this is a broken stream, not a page: the reader stops there.
inline constexpr qint64 kMaxBrowserFrameBytes = 64LL * 1024 * 1024;

// The frame of a message, ready to be written.
QByteArray EncodeBrowserMessage(const BrowserMessage& message);

// Cuts the bytes of a pipe into messages, however they arrive.
class BrowserMessageReader {
public:
    enum Result { NeedMore, Ready, Broken };

    void Append(const QByteArray& bytes);
    // The next whole message; Broken (for good) when a frame is too long or does not decode.
    Result Next(BrowserMessage* message);

private:
    QByteArray pending_;
    bool broken_ = false;
};
