#pragma once

// What a test program returns when every test it ran passed but some were skipped; CTest
// reports the program as skipped on it (SKIP_RETURN_CODE), so a skip never reads as a pass.
inline constexpr int kSkippedExitCode = 77;

// Runs every test (after InitGoogleTest). A failure returns non-zero as usual; a run with no
// failure but with skips prints one "skipped test: Suite.Name" line for each and returns
// kSkippedExitCode.
int RunTests();
