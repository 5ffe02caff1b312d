/*
 * Frames a message as a 4-byte big-endian length followed by a QDataStream body, and cuts received
 * bytes back into messages. The reader keeps unconsumed bytes in pending_; once a frame is too
 * long or fails to decode, it drops them and stays broken, ignoring further appends.
 */
#include "server/browser/BrowserMessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

// Encoder and reader set the same version, so the body's layout is the same on both sides.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
constexpr qsizetype kLengthBytes = 4;

bool KnownKind(quint8 kind) {
    switch (kind) {
    case BrowserMessage::Navigate:
    case BrowserMessage::Script:
    case BrowserMessage::Snapshot:
    case BrowserMessage::Loaded:
    case BrowserMessage::Answer:
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray EncodeBrowserMessage(const BrowserMessage& message) {
    // The prefix is reserved as four zero bytes, the body appended after it, and the prefix filled
    // in once the body's size is known.
    QByteArray frame(kLengthBytes, '\0');
    {
        QDataStream out(&frame, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(kStreamVersion);
        out << quint8(message.kind) << message.id << message.text << message.url << message.value;
    }
    // Example: a 37-byte body makes a 41-byte frame whose prefix holds 37.
    qToBigEndian(quint32(frame.size() - kLengthBytes), frame.data());
    return frame;
}

void BrowserMessageReader::Append(const QByteArray& bytes) {
    if (!broken_)
        pending_.append(bytes);
}

BrowserMessageReader::Result BrowserMessageReader::Next(BrowserMessage* message) {
    if (broken_)
        return Broken;
    if (pending_.size() < kLengthBytes)
        return NeedMore;
    // Read as unsigned and widened, so no length is negative.
    const qint64 length = qFromBigEndian<quint32>(pending_.constData());
    if (length > kMaxBrowserFrameBytes) {
        broken_ = true;
        pending_.clear();
        return Broken;
    }
    // A partial frame stays in pending_ untouched until its whole body has arrived.
    if (pending_.size() - kLengthBytes < length)
        return NeedMore;
    const QByteArray body = pending_.mid(kLengthBytes, length);
    pending_.remove(0, kLengthBytes + length);

    QDataStream in(body);
    in.setVersion(kStreamVersion);
    quint8 kind = 0;
    BrowserMessage decoded;
    in >> kind >> decoded.id >> decoded.text >> decoded.url >> decoded.value;
    // Leftover bytes after value count as broken too; an empty body fails on the first read.
    if (in.status() != QDataStream::Ok || !in.atEnd() || !KnownKind(kind)) {
        broken_ = true;
        pending_.clear();
        return Broken;
    }
    decoded.kind = BrowserMessage::Kind(kind);
    *message = std::move(decoded);
    return Ready;
}
