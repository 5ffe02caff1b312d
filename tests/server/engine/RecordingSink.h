#pragma once

#include "common/RecordSink.h"

#include <memory>
#include <vector>

// Keeps every record queued to it, as the channel would have queued it.
class RecordingSink : public RecordSink {
public:
    struct Queued {
        bool small = false;
        bool atFront = false;
        std::unique_ptr<LargeMessage> record; // a small record fills its first 20 bytes
        SmallMessage Small() const {
            SmallMessage m;
            std::memcpy(&m, record->bytes, sizeof m);
            return m;
        }
    };

    void QueueSmall(const SmallMessage& record, bool atFront) override {
        auto bytes = std::make_unique<LargeMessage>();
        std::memset(bytes->bytes, 0, sizeof bytes->bytes);
        std::memcpy(bytes->bytes, &record, sizeof record);
        queued.push_back({true, atFront, std::move(bytes)});
    }
    void QueueLarge(const LargeMessage& record, bool atFront) override {
        queued.push_back({false, atFront, std::make_unique<LargeMessage>(record)});
    }

    std::vector<Queued> queued;
};
