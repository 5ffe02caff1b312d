// Crashes on purpose after installing the crash hook, optionally after another handler has
// taken SIGSEGV over the way a library might.
#include "common/CrashHandler.h"
#include "common/ProgramStart.h"

#include <csignal>
#include <cstring>
#include <thread>

namespace {
void foreignHandler(int) {
    std::_Exit(42);
}

// A real fault. The pointer is read at run time, so no optimiser can drop the write as
// undefined, and the undefined-behaviour checks of a sanitizer build, which would turn it
// into an ordinary exit before it happens, are off here.
__attribute__((noinline, no_sanitize_undefined)) void WriteThroughNull() {
    int* volatile nowhere = nullptr;
    *static_cast<volatile int*>(nowhere) = 1;
}
} // namespace

int main(int argc, char** argv) {
    if (!BeginProgram(argc, argv))
        return 1;
    CrashHandlerWatch watch;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--replace-handler") == 0) {
            std::signal(SIGSEGV, foreignHandler);
            // Until the watch has put the crash handler back (at most half a minute).
            for (int waited = 0; waited < 30000; waited += 10) {
                struct sigaction now {};
                sigaction(SIGSEGV, nullptr, &now);
                if (now.sa_handler != foreignHandler)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    WriteThroughNull();
    return 0;
}
