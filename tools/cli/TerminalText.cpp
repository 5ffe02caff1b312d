#include "tools/cli/TerminalText.h"

namespace {

bool IsReordering(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString Escaped(const QString& text, bool keepLines) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (keepLines && (c == u'\n' || c == u'\t')) {
            out += ch;
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            // The hex is lower case and padded to two digits, so ESC (0x1B) becomes \x1b.
            out += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        } else if (IsReordering(c)) {
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

QString TerminalField(const QString& text) {
    return Escaped(text, false);
}

QString TerminalBlock(const QString& text) {
    return Escaped(text, true);
}
