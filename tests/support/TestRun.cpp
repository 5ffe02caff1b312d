/*
 * Runs every test, then turns a run that passed with skips into kSkippedExitCode, after naming
 * each skipped test.
 */
#include "tests/support/TestRun.h"

#include <gtest/gtest.h>

#include <cstdio>

int RunTests() {
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    // A failure, or a run without skips, returns RUN_ALL_TESTS's result unchanged.
    if (result != 0 || unit.skipped_test_count() == 0)
        return result;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            // should_run leaves out tests that were filtered away and never ran.
            if (test.should_run() && test.result()->Skipped())
                std::printf("skipped test: %s.%s\n", suite.name(), test.name());
        }
    }
    std::fflush(stdout);
    return kSkippedExitCode;
}
