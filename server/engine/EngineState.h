#pragma once

#include "server/engine/FollowedThreads.h"
#include "server/engine/RefusalReports.h"
#include "server/engine/VersionCheck.h"
#include "server/engine/WalkTracker.h"
#include "server/fetch/forms/VerificationPictureStore.h"

#include <atomic>
#include <mutex>

// What the server's workflows share across threads: the follow list, the walks in flight,
// the version check's state, the login-cancel flag, the verification picture, the follow
// lock, the picture module switch and the refusals told. The server's owner holds one and hands it
// to the workflows in their EngineContext.
struct EngineState {
    EngineState() = default;
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    FollowedThreads follows;
    WalkTracker walks;
    std::atomic<int> versionState{VersionPending};
    // Set when the reader's login dialog closes without a login; read by the navigating loader.
    std::atomic<int> loginCancel{0};
    // The last verification picture of the login page, for the login answer.
    VerificationPictureStore verificationPicture;
    // Held by a follow from its "already followed" check to its catalogue insert.
    std::mutex followLock;
    // The picture module switch (ModuleValid/GetImg), handed in by the owner at start.
    std::atomic<bool> picturesOn{true};
    // The refusals of followed threads' sites the reader was told of.
    RefusalReports refusals;
};
