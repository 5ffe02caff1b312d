#pragma once

#include <QByteArray>
#include <QStringList>

// One run of quillmere-cli to its end: its exit code (-1 when it crashed or did not end), and
// what it wrote.
struct CliRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool (at most a minute); `fileSizeLimit` >= 0 gives it a nearly full disk (SIGXFSZ
// ignored, so a write past the limit fails with EFBIG instead of killing it).
CliRun RunCli(const QStringList& arguments, long fileSizeLimit = -1);
