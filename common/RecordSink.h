#pragma once

#include "common/Records.h"

// Where a program's outgoing records are queued: its CommandChannel, or a recorder in tests.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void QueueSmall(const SmallMessage& record, bool atFront = false) = 0;
    virtual void QueueLarge(const LargeMessage& record, bool atFront = false) = 0;
};
