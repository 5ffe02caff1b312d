/*
 * Removes any old log before calling ask, so the file that appears afterwards is the new one.
 * Events are pumped until it exists; a timeout or an unreadable file returns an empty, incomplete
 * log.
 */
#include "tests/support/ServerLog.h"

#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>

ServerLog RequestServerLog(const QString& home, const std::function<void()>& ask, int timeoutMs) {
    const QString path = QDir(home).filePath(QStringLiteral("SvrLog.txt"));
    QFile::remove(path);
    ask();
    ServerLog log;
    if (!PumpUntil([&] { return QFile::exists(path); }, timeoutMs))
        return log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return log;
    log.text = QString::fromUtf8(file.readAll());
    log.complete = log.text.contains(QStringLiteral("OnCopyData = CDTWriteLog"));
    return log;
}
