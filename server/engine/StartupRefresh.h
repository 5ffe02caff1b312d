#pragma once

#include "server/engine/EngineContext.h"

// The start-up thread (`BeginRenovateTianya`): waits for the version check, fetches the
// recommendations and discount pages, refreshes every follow and starts the refresh guard.
// `versionTries` and `guardIntervalMs` are shortened by tests.
bool StartBeginRenovateTianya(const EngineContext& engine, int versionTries = 30,
                              int guardIntervalMs = 300000);
