/*
 * Launches the server binary with its home and kills it when the wrapper is destroyed.
 */
#include "tests/e2e/TestProcesses.h"

#include "tests/support/TestPaths.h"

ServerProcess::ServerProcess(const QString& home) : home_(home) {}

ServerProcess::~ServerProcess() {
    Kill();
}

bool ServerProcess::Start() {
    // Server output appears in the test's own output.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(BinaryPath(QStringLiteral("QuillmereServer")),
                   {QStringLiteral("--home"), home_});
    return process_.waitForStarted(5000);
}

void ServerProcess::Kill() {
    // Kill does nothing when the process is not running, and waits up to 3 seconds otherwise.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool ServerProcess::WaitForEnd(int timeoutMs) {
    return process_.waitForFinished(timeoutMs);
}
