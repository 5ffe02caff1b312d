#include "tests/support/Wait.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

constexpr int kPollMs = 2;
constexpr int kSliceMs = 10;

// Runs a real event loop until the next batch of events has been served, or at most `ms`:
// deferred deletes and posted events are served as in the program, the thread sleeps while
// nothing happens, and the caller looks again as soon as something did.
void Slice(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop, &QEventLoop::quit);
    loop.exec();
}

// The sanitizer trees run every program several times slower; their test script sets this
// factor so that a wait bounded for the Release tree is bounded as fairly there.
int Scaled(int timeoutMs) {
    const int factor = qEnvironmentVariableIntValue("QUILLMERE_WAIT_FACTOR");
    return factor > 1 ? timeoutMs * factor : timeoutMs;
}

} // namespace

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(Scaled(timeoutMs));
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(Scaled(timeoutMs));
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        Slice(static_cast<int>(std::min<qint64>(kSliceMs, deadline.remainingTime() + 1)));
    }
    return true;
}

void PumpFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        Slice(static_cast<int>(std::min<qint64>(kSliceMs, deadline.remainingTime() + 1)));
}
