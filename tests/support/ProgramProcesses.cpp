/*
 * Finds a program's processes by scanning /proc: each numeric entry that names a live process has
 * its cmdline split on NUL bytes. The first argument must be the program, and some later argument
 * must clean to the home folder. KillProgramProcesses sends SIGKILL to each pid found for each
 * listed program.
 */
#include "tests/support/ProgramProcesses.h"

#include "common/ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace {

bool IsProgram(const QString& program, qint64 pid, const QByteArray& firstArgument) {
    const QString started = QFile::decodeName(firstArgument);
    // A bare name is compared with the started path's file name, so "reader" matches both
    // "/a/reader" and "./reader".
    if (!program.contains(QLatin1Char('/')))
        return QFileInfo(started).fileName() == program;
    // The exe link gives the resolved file, so a process started through another spelling of the
    // path still matches.
    return QDir::cleanPath(started) == QDir::cleanPath(program) ||
           QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() ==
               QDir::cleanPath(program);
}

} // namespace

QList<qint64> ProgramProcesses(const QString& program, const QString& home) {
    const QString folder = QDir::cleanPath(home);
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || !ProcessExists(pid))
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (args.isEmpty() || !IsProgram(program, pid, args.first()))
            continue;
        for (qsizetype i = 1; i < args.size(); ++i) {
            QByteArray named = args[i];
            // "--home=/h" is compared as "/h"; 7 is the length of that prefix.
            if (named.startsWith("--home="))
                named.remove(0, 7);
            if (!named.isEmpty() && QDir::cleanPath(QFile::decodeName(named)) == folder) {
                pids.append(pid);
                // The loop stops at the first matching argument, so a pid is listed only once.
                break;
            }
        }
    }
    return pids;
}

void KillProgramProcesses(const QStringList& programs, const QString& home) {
    for (const QString& program : programs)
        for (qint64 pid : ProgramProcesses(program, home))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
}
