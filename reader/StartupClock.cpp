/*
 * Times the reader's start: the constructor fixes the offset from the launch once, and SinceLaunch
 * and Mark add the running timer to it.
 */
#include "reader/StartupClock.h"

#include <QString>

#include <cstdio>

StartupClock::StartupClock() {
    timer_.start();
    printing_ = qEnvironmentVariableIsSet("QUILLMERE_START_TIMES");
    bool ok = false;
    const qint64 launch = qEnvironmentVariable("QUILLMERE_LAUNCH_MS").toLongLong(&ok);
    // A reading from the future or from long ago is not this launch's.
    const qint64 sinceLaunch = timer_.msecsSinceReference() - launch;
    // A reading 1500 ms before the timer started gives an offset of 1500. An unparsable, negative
    // or 60000+ difference leaves the offset at 0.
    if (ok && sinceLaunch >= 0 && sinceLaunch < 60000)
        launchOffsetMs_ = sinceLaunch;
}

qint64 StartupClock::SinceLaunch() const {
    return launchOffsetMs_ + timer_.elapsed();
}

void StartupClock::Mark(const char* stage) const {
    if (!printing_)
        return;
    std::fprintf(stderr, "start %s %lld\n", stage, static_cast<long long>(SinceLaunch()));
    std::fflush(stderr);
}
