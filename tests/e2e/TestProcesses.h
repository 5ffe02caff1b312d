#pragma once

#include "common/ProcessTree.h"
#include "tests/support/DemoForumProcess.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// The fetch server under test, with a home.
class ServerProcess {
public:
    explicit ServerProcess(const QString& home);
    ~ServerProcess();
    bool Start();
    void Kill();
    // True when the process ended within the time.
    bool WaitForEnd(int timeoutMs);
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    qint64 Pid() const { return process_.processId(); }

private:
    QString home_;
    QProcess process_;
};
