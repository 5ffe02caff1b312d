#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Live processes (zombies left out) of `program` that were started for `home`: the program is
// matched by its file name, or by its whole path when it holds a slash (an installed copy
// beside a built one), and the home by an argument naming that folder.
QList<qint64> ProgramProcesses(const QString& program, const QString& home);

// Kills every process of these programs running for `home` (a test's leftovers).
void KillProgramProcesses(const QStringList& programs, const QString& home);
