/*
 * Program entry: the startup clock starts first, then the allocator is tuned and the program
 * prepared, and on failure it exits with 1 before the reader runs.
 */
#include "common/AllocatorTuning.h"
#include "common/ProgramStart.h"
#include "reader/CQuillmereApp.h"
#include "reader/StartupClock.h"

int main(int argc, char** argv) {
    const StartupClock clock;
    KeepFreedMemoryForReuse();
    if (!BeginProgram(argc, argv))
        return 1;
    CQuillmereApp reader;
    return reader.Run(argc, argv, clock);
}
