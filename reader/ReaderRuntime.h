#pragma once

#include "common/CommandChannel.h"
#include "common/CrashHandler.h"
#include "common/ThreadRegistry.h"
#include "reader/RegistryReadingWindows.h"
#include "reader/model/FollowModels.h"
#include "reader/model/NewPostWatch.h"
#include "reader/model/ReadingModelRegistry.h"
#include "reader/model/ReadingWindowRegistry.h"
#include "reader/session/ReaderState.h"
#include "reader/session/ServerLink.h"

// The reader's owner of everything that lives as long as the program, and the order it is
// built in; it is destroyed in the reverse order. Made by the program once the application
// object exists, so every object here goes before the application does. Each window is given
// the parts it uses; nothing here is reached from anywhere else.
class ReaderRuntime {
public:
    ReaderRuntime() = default;
    ReaderRuntime(const ReaderRuntime&) = delete;
    ReaderRuntime& operator=(const ReaderRuntime&) = delete;

    ServerLink& Link() { return link_; }
    ReaderState& State() { return state_; }
    ReadingModelRegistry& Models() { return models_; }
    ReadingWindowRegistry& WindowRegistry() { return windowRegistry_; }
    FollowModels& Follows() { return follows_; }
    ReadingWindows& Windows() { return readingWindows_; }
    NewPostWatch& Watch() { return watch_; }

private:
    // Watches for a crash report to tell the user of, from the start to the very end.
    CrashHandlerWatch crashWatch_;
    // The registry the reading models' workers report their start and end to; it outlives them.
    ThreadRegistry threads_;
    // The channel's sender thread, and the link that reads and writes its records.
    CommandChannel channel_;
    ServerLink link_{channel_};
    // The login, the module switches, the recommendations and the help tips.
    ReaderState state_;
    // One reading model per followed thread, the reading windows over them, and the follow
    // list's view of the models; each goes before what it uses.
    ReadingModelRegistry models_{&threads_};
    ReadingWindowRegistry windowRegistry_{models_, {}};
    FollowModels follows_{models_};
    RegistryReadingWindows readingWindows_{models_, windowRegistry_, link_, state_};
    // What decides the desktop notices of new posts; the main window's run joins it to the
    // link and to the desktop.
    NewPostWatch watch_;
};
