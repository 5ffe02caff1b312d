#pragma once

#include "common/Log.h"
#include "common/ThreadRegistry.h"
#include "server/fetch/DirectFetcher.h"
#include "server/fetch/FetchQueues.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

// Long enough that no test waits it out: a consumer that ends a wait within a test's time
// was woken by a push or the stop, not by its own idle period.
inline constexpr int kNeverIdleMs = 10 * 60 * 1000;

// Each test gets its own thread registry and fetch queues (created before it, stopped and
// destroyed after it), an empty log and a home of its own. A stop releases the queues'
// waiters, as the server's owner has it.
class FetchMachineryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearLog();
        threads_.AddStopListener([this] { queues_.Stop(); });
    }
    void TearDown() override { threads_.StopAll(5000); }
    TempHome home_;
    FetchQueues queues_;
    // Last, so its threads are joined before the queues go.
    ThreadRegistry threads_;
};
