/*
 * Records each record that arrives on the "Quillmere" window with its size and arrival time, and
 * queues commands to the server's window. WaitFor pumps events and scans this growing list.
 */
#include "tests/e2e/StandInReader.h"

#include "tests/support/Wait.h"

SmallMessage StandInReader::Received::Small() const {
    SmallMessage small;
    // Per the header, small records occupy the record's first bytes.
    std::memcpy(&small, record.bytes, sizeof small);
    return small;
}

StandInReader::StandInReader() {
    clock_.start();
    listening_ =
        receiver_.Listen(QStringLiteral("Quillmere"), [this](const LargeMessage& record, int size) {
            auto received = std::make_shared<Received>();
            received->record = record;
            received->size = size;
            received->atMs = clock_.elapsed();
            received_.append(received);
        });
    channel_.StartChannel(QStringLiteral("QuillmereServerMainDlg"));
}

void StandInReader::Follow(const QString& address, const QString& label) {
    auto request = MakeRecord<AddFocusRequest>(CDTAddFocusWebpage);
    request.address.Set(address);
    request.label.Set(label);
    Send(ToLarge(request));
}

const StandInReader::Received*
StandInReader::WaitFor(int code, int timeoutMs, const std::function<bool(const Received&)>& accept,
                       qsizetype from) {
    const Received* found = nullptr;
    PumpUntil(
        [&] {
            // Rescans from `from` on each pump and returns the first match; nullptr on timeout.
            // The pointer stays valid because each record is held by a shared_ptr in the list.
            for (qsizetype i = from; i < received_.size(); ++i)
                if (received_[i]->Code() == code && (!accept || accept(*received_[i]))) {
                    found = received_[i].get();
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

QList<const StandInReader::Received*> StandInReader::OfCode(int code) const {
    QList<const Received*> list;
    for (const auto& r : received_)
        if (r->Code() == code)
            list.append(r.get());
    return list;
}
