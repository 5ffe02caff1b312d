/*
 * Starts quillmere-cli, optionally under a file-size limit, and waits up to a minute. It returns
 * the tool's exit code and both output streams. If the tool crashes or times out, the code stays
 * -1.
 */
#include "tests/cli/CliRun.h"

#include "tests/support/TestPaths.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

CliRun RunCli(const QStringList& arguments, long fileSizeLimit) {
    QProcess cli;
    if (fileSizeLimit >= 0)
        cli.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    cli.start(BinaryPath(QStringLiteral("quillmere-cli")), arguments);
    CliRun run;
    if (!cli.waitForFinished(60000)) {
        cli.kill();
        cli.waitForFinished(3000);
        ADD_FAILURE() << "quillmere-cli did not end: " << arguments.join(' ').toStdString();
        return run;
    }
    run.code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.err = cli.readAllStandardError();
    return run;
}
