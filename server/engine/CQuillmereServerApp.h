#pragma once

#include "server/engine/ServerRuntime.h"

// The server program: single instance, the hidden main window, and the orderly end (threads
// stopped, lock released). Its workers, its link to the reader and its dispatcher belong to
// the runtime that main holds.
class CQuillmereServerApp {
public:
    explicit CQuillmereServerApp(ServerRuntime& runtime) : runtime_(runtime) {}

    // Runs the server until its main window ends; the process exit code.
    int Run(int argc, char** argv);

private:
    ServerRuntime& runtime_;
};
