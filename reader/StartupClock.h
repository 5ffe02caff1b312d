#pragma once

#include <QElapsedTimer>

// Where the reader's start goes. With QUILLMERE_START_TIMES set in the environment, each
// `Mark` prints "start <stage> <ms>" to standard error. The milliseconds count from the
// launch when the launching program put its monotonic clock reading (`QElapsedTimer::
// msecsSinceReference`) in QUILLMERE_LAUNCH_MS, else from the clock's making in `main`.
class StartupClock {
public:
    StartupClock();

    // Milliseconds since the launch (see above).
    qint64 SinceLaunch() const;
    // Prints the stage's time when the timestamps were asked for.
    void Mark(const char* stage) const;

private:
    QElapsedTimer timer_;
    qint64 launchOffsetMs_ = 0;
    bool printing_ = false;
};
