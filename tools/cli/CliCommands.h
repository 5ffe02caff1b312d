#pragma once

#include "tools/cli/CliArguments.h"

#include <QString>
#include <QTextStream>

// Exit codes of quillmere-cli: 2 for what the user or the home got wrong (arguments, a missing
// home, a damaged file), 3 for what may clear by itself (a full disk, a lock another program
// keeps) so that a script knows when a retry makes sense.
enum CliExit : int { CliDone = 0, CliNothingFound = 1, CliFailed = 2, CliNotWrittenOrLocked = 3 };

// Runs a checked command on its home: results go to `out`; when it fails or finds nothing,
// `error` receives one line for standard error. Returns the exit code. The home must exist
// and hold a catalogue; nothing is created in it, and `read` changes nothing in it. `read
// --json` writes each screen as it is made.
int RunCliCommand(const CliArguments& arguments, QTextStream& out, QString& error);
