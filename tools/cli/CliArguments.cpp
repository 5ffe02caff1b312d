/*
 * Checks quillmere-cli's command line in two passes and fills a CliArguments. The first pass pulls
 * out the global options --json, --home and --wait wherever they stand and returns at once on
 * --help, keeping all other words in order. The second pass treats the first remaining word as the
 * command and reads options through an ArgumentReader, accepting each option only for the command
 * that owns it. After that it checks the positional words for each command. Every failure returns
 * false with a one-line reason in error.
 */
#include "tools/cli/CliArguments.h"

#include "reader/model/ReadingTypes.h"

#include <QCoreApplication>

namespace {

// Screens or pages beyond any thread's size; keeps a typo from running for hours.
constexpr int kMaxCount = 1000000;

// Base 10 only, so "0x10" is rejected; on failure value is left as it was, e.g. "3700" against
// 0..3600 fails and keeps the old number.
bool ParseNumber(const QString& text, int low, int high, int& value) {
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || n < low || n > high)
        return false;
    value = n;
    return true;
}

// Walks a word list from front to back; Take needs !AtEnd(), which TakeValue checks before calling
// it.
class ArgumentReader {
public:
    explicit ArgumentReader(const QStringList& arguments) : arguments_(arguments) {}

    bool AtEnd() const { return next_ >= arguments_.size(); }
    QString Take() { return arguments_[next_++]; }
    // The value of option `name`; false when it is missing.
    bool TakeValue(const QString& name, QString& value, QString& error) {
        if (AtEnd()) {
            error =
                QCoreApplication::translate("quillmere-cli", "option %1 needs a value").arg(name);
            return false;
        }
        value = Take();
        return true;
    }
    // Sets error both when the value is missing and when it is outside [low, high]; e.g. "--page
    // 0" gives "option --page needs a number from 1 to 1000000, not "0"".
    bool TakeNumber(const QString& name, int low, int high, int& value, QString& error) {
        QString text;
        if (!TakeValue(name, text, error))
            return false;
        if (!ParseNumber(text, low, high, value)) {
            error = QCoreApplication::translate(
                        "quillmere-cli", "option %1 needs a number from %2 to %3, not \"%4\"")
                        .arg(name)
                        .arg(low)
                        .arg(high)
                        .arg(text);
            return false;
        }
        return true;
    }

private:
    // Held by reference, so the list must outlive the reader, as rest does in ParseCliArguments.
    const QStringList& arguments_;
    qsizetype next_ = 0;
};

// Follow numbers start at 1; 0, negatives and non-numbers are rejected.
bool ParseFollow(const QString& text, int& follow, QString& error) {
    if (!ParseNumber(text, 1, std::numeric_limits<int>::max(), follow)) {
        error =
            QCoreApplication::translate("quillmere-cli", "not a follow number: \"%1\"").arg(text);
        return false;
    }
    return true;
}

} // namespace

QString CliUsage() {
    return QStringLiteral(
        "usage: quillmere-cli [--home DIR] [--json] [--wait SECONDS] COMMAND\n"
        "  list\n"
        "  unread\n"
        "  read N [--mode 0-5] [--first | --latest | --page P] [--next K | --previous K]\n"
        "  search WORDS... [--thread N] [--author NAME]\n"
        "  export txt|html|epub|pictures N [--first A] [--last B] [--people] --out DIR\n"
        "--wait: how long a file locked by another program is waited for (default 60)\n"
        "exit codes: 0 done, 1 nothing found, 2 bad arguments, unreadable home or damaged file,\n"
        "  3 a file could not be written (disk full, target a folder) or stayed locked\n");
}

bool ParseCliArguments(const QStringList& arguments, CliArguments& parsed, QString& error) {
    // Resets every field to its default first, so nothing from an earlier call survives a failed
    // or partial parse.
    parsed = CliArguments{};
    // Global options first, wherever they stand; the rest keeps its order.
    QStringList rest;
    // Example: ["read", "--json", "7", "--home", "H"] gives json true, home "H" and rest ["read",
    // "7"].
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--json")) {
            parsed.json = true;
        } else if (a == QLatin1String("--home")) {
            // An empty next word counts as missing; the index moves past the value only after this
            // check, so the folder is never also read as a command.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                error =
                    QCoreApplication::translate("quillmere-cli", "option --home needs a folder");
                return false;
            }
            parsed.home = arguments[++i];
        } else if (a.startsWith(QLatin1String("--home="))) {
            // 7 is the length of "--home=".
            parsed.home = a.mid(7);
            if (parsed.home.isEmpty()) {
                error =
                    QCoreApplication::translate("quillmere-cli", "option --home needs a folder");
                return false;
            }
        } else if (a == QLatin1String("--wait")) {
            if (i + 1 >= arguments.size() ||
                !ParseNumber(arguments[i + 1], 0, 3600, parsed.lockWaitSeconds)) {
                error = QCoreApplication::translate(
                    "quillmere-cli", "option --wait needs a number of seconds from 0 to 3600");
                return false;
            }
            // Skips the seconds value that was just consumed.
            ++i;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            // --help wins over any command or command option, before or after it, because it
            // returns here before the rest is examined.
            parsed.command = QStringLiteral("help");
            return true;
        } else {
            rest.append(a);
        }
    }
    if (rest.isEmpty()) {
        error = QCoreApplication::translate(
            "quillmere-cli", "no command given (list, unread, read, search or export)");
        return false;
    }
    ArgumentReader in(rest);
    // The first remaining word becomes the command whatever it looks like; an unknown command is
    // reported only at the end, or earlier if one of its words is an option.
    parsed.command = in.Take();
    const QString& command = parsed.command;
    QStringList positional;
    bool firstChosen = false;
    bool furtherChosen = false;
    bool outGiven = false;
    // Lets only one of --first, --latest and --page set firstOp; a second one fails, and name is
    // not used.
    auto chooseFirst = [&](int op, const QString& name) {
        if (firstChosen) {
            error = QCoreApplication::translate(
                "quillmere-cli", "only one of --first, --latest and --page may be given");
            return false;
        }
        firstChosen = true;
        parsed.firstOp = op;
        Q_UNUSED(name);
        return true;
    };
    while (!in.AtEnd()) {
        const QString a = in.Take();
        bool ok = true;
        // Words without "--", and a bare "--", are positional; a single-dash word such as "-5" is
        // positional too.
        if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("--")) {
            positional.append(a);
        } else if (command == QLatin1String("read") && a == QLatin1String("--mode")) {
            ok = in.TakeNumber(a, OnlyStarter, OnlyWords, parsed.mode, error);
        } else if (command == QLatin1String("read") && a == QLatin1String("--first")) {
            ok = chooseFirst(OpFirst, a);
        } else if (command == QLatin1String("read") && a == QLatin1String("--latest")) {
            ok = chooseFirst(OpLatest, a);
        } else if (command == QLatin1String("read") && a == QLatin1String("--page")) {
            // chooseFirst runs before the page number is read, so a second choice fails even when
            // its number is valid.
            ok = chooseFirst(OpGotoPage, a) && in.TakeNumber(a, 1, kMaxCount, parsed.page, error);
        } else if (command == QLatin1String("read") &&
                   (a == QLatin1String("--next") || a == QLatin1String("--previous"))) {
            if (furtherChosen) {
                error = QCoreApplication::translate(
                    "quillmere-cli", "only one of --next and --previous may be given");
                return false;
            }
            furtherChosen = true;
            parsed.furtherOp = a == QLatin1String("--next") ? OpNext : OpPrevious;
            // Zero screens is accepted for --next and --previous, while pages start at 1.
            ok = in.TakeNumber(a, 0, kMaxCount, parsed.furtherScreens, error);
        } else if (command == QLatin1String("search") && a == QLatin1String("--thread")) {
            QString text;
            // The thread number is read as text first so that it gets the same check as the follow
            // number.
            ok = in.TakeValue(a, text, error) && ParseFollow(text, parsed.thread, error);
        } else if (command == QLatin1String("search") && a == QLatin1String("--author")) {
            ok = in.TakeValue(a, parsed.author, error);
            if (ok && parsed.author.isEmpty()) {
                error =
                    QCoreApplication::translate("quillmere-cli", "option --author needs a name");
                return false;
            }
        } else if (command == QLatin1String("export") && a == QLatin1String("--first")) {
            // --first and --last for export are page bounds, unlike --first for read, which
            // chooses the opening.
            ok = in.TakeNumber(a, 1, kMaxCount, parsed.firstPage, error);
        } else if (command == QLatin1String("export") && a == QLatin1String("--last")) {
            ok = in.TakeNumber(a, 1, kMaxCount, parsed.lastPage, error);
        } else if (command == QLatin1String("export") && a == QLatin1String("--people")) {
            parsed.people = true;
        } else if (command == QLatin1String("export") && a == QLatin1String("--out")) {
            ok = in.TakeValue(a, parsed.out, error);
            outGiven = true;
        } else {
            error = QCoreApplication::translate("quillmere-cli", "unknown option %1 for %2")
                        .arg(a, command);
            return false;
        }
        if (!ok)
            return false;
    }

    if (command == QLatin1String("list") || command == QLatin1String("unread")) {
        if (!positional.isEmpty()) {
            error = QStringLiteral("%1 takes no arguments").arg(command);
            return false;
        }
        return true;
    }
    if (command == QLatin1String("read")) {
        if (positional.size() != 1) {
            error = QCoreApplication::translate("quillmere-cli", "read needs one follow number");
            return false;
        }
        return ParseFollow(positional.first(), parsed.follow, error);
    }
    if (command == QLatin1String("search")) {
        // Positional words are joined with single blanks; words that are all blanks trim to empty
        // and fail.
        parsed.words = positional.join(QLatin1Char(' ')).trimmed();
        if (parsed.words.isEmpty()) {
            error = QCoreApplication::translate("quillmere-cli", "search needs words to find");
            return false;
        }
        return true;
    }
    if (command == QLatin1String("export")) {
        if (positional.size() != 2) {
            error = QCoreApplication::translate(
                "quillmere-cli", "export needs a kind (txt, html, epub, pictures) and a follow "
                                 "number");
            return false;
        }
        parsed.exportKind = positional[0];
        // The kind is matched case-sensitively against the four allowed names.
        if (!QStringList{QStringLiteral("txt"), QStringLiteral("html"), QStringLiteral("epub"),
                         QStringLiteral("pictures")}
                 .contains(parsed.exportKind)) {
            error = QCoreApplication::translate(
                        "quillmere-cli", "unknown export kind \"%1\" (txt, html, epub, pictures)")
                        .arg(parsed.exportKind);
            return false;
        }
        if (!ParseFollow(positional[1], parsed.follow, error))
            return false;
        // An empty value after --out counts as not given.
        if (!outGiven || parsed.out.isEmpty()) {
            error = QCoreApplication::translate("quillmere-cli", "export needs --out DIR");
            return false;
        }
        // When one bound is omitted its default (1 or 10000) is compared, so --first 20000 alone
        // fails.
        if (parsed.firstPage > parsed.lastPage) {
            error =
                QCoreApplication::translate("quillmere-cli", "the first page comes after the last");
            return false;
        }
        return true;
    }
    // Reached by every other command, including "help" written without dashes.
    error = QCoreApplication::translate(
                "quillmere-cli", "unknown command \"%1\" (list, unread, read, search or export)")
                .arg(command);
    return false;
}
