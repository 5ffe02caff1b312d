// quillmere-cli: the followed threads of a home for scripts and terminals (see CliArguments.h).
#include "common/ProgramDirectory.h"
#include "tools/cli/CliArguments.h"
#include "tools/cli/CliCommands.h"
#include "tools/cli/TerminalText.h"
#include "translations/UiTranslator.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // A file size limit makes an export fail instead of ending the tool without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    const UiTranslator translator(
        ProgramUiLanguage(HomeFromArguments(argc, argv) + QStringLiteral("/Quillmere.ini")));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    QTextStream out(stdout);
    QString error;
    CliArguments parsed;
    int code = CliFailed;
    if (ParseCliArguments(arguments, parsed, error))
        code = RunCliCommand(parsed, out, error);
    out.flush();
    if (code != CliDone && !error.isEmpty()) {
        // One line that cannot drive the terminal, whatever the names and words in it hold.
        std::fprintf(stderr, "quillmere-cli: %s\n", TerminalField(error).toLocal8Bit().constData());
    }
    return code;
}
