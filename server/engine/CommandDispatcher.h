#pragma once

#include "common/Records.h"
#include "server/engine/ReaderRequests.h"

// Turns each record the reader sends into the typed call that serves it: the only code on
// the server that decodes incoming records. A code that has no call (4, 10, unknown ones) is
// ignored (the channel has already logged it), and so is a request whose layout is a large
// record but that came in the small one.
class CommandDispatcher {
public:
    explicit CommandDispatcher(ReaderRequests& requests) : requests_(requests) {}

    // `record` is zero-padded to the large size, `size` the bytes that came. True when a
    // call was made.
    bool Dispatch(const LargeMessage& record, int size) const;

    // The small record in the first bytes of a received block.
    static SmallMessage SmallOf(const LargeMessage& record) {
        SmallMessage small;
        std::memcpy(&small, record.bytes, sizeof small);
        return small;
    }

private:
    ReaderRequests& requests_;
};
