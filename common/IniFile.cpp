/*
 * Reads and updates an INI-style text file, rereading it on every call with no cache. Section and
 * key names compare case-insensitively. Find drives ReadInt and ReadText, while WriteText edits
 * the line list in memory and rewrites the whole file through ReplaceFileContents.
 */
#include "common/IniFile.h"

#include "common/ReplacingFile.h"

#include <QFile>
#include <QStringList>

namespace {

// Removing '\r' lets CRLF files parse. The empty piece after a final newline is dropped, and an
// unreadable file yields no lines with *exists false.
QStringList readLines(const QString& path, bool* exists) {
    QFile file(path);
    *exists = file.open(QIODevice::ReadOnly);
    if (!*exists)
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section named by a "[name]" line, or a null string when the line is no header.
QString sectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

// Lines starting with ';' and lines without '=' hold no key. One pair of matching quotes is
// stripped from the value, so `name = "a b"` gives key "name" and value a b. A null value asks for
// the key only.
bool keyOf(const QString& line, QString* key, QString* value) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    *key = line.left(eq).trimmed();
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                              (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

// inSection resets at every header, so repeated sections with the same name are all searched. Keys
// above the first header never match. The first hit wins.
bool IniFile::Find(const QString& section, const QString& key, QString* value) const {
    bool exists = false;
    const QStringList lines = readLines(path_, &exists);
    bool inSection = false;
    for (const QString& line : lines) {
        const QString header = sectionOf(line);
        if (!header.isNull()) {
            inSection = same(header, section);
            continue;
        }
        QString k;
        if (inSection && keyOf(line, &k, value) && same(k, key))
            return true;
    }
    return false;
}

// Reads only the leading digits: "12abc" gives 12, while "abc" or "-" gives 0, not the default.
// Values clamp at 2147483647, so the lowest result is -2147483647.
int IniFile::ReadInt(const QString& section, const QString& key, int defaultValue) const {
    QString value;
    if (!Find(section, key, &value) || value.isEmpty())
        return defaultValue;
    qsizetype i = 0;
    bool negative = false;
    if (value[0] == QLatin1Char('-') || value[0] == QLatin1Char('+')) {
        negative = value[0] == QLatin1Char('-');
        ++i;
    }
    long long n = 0;
    for (; i < value.size() && value[i] >= QLatin1Char('0') && value[i] <= QLatin1Char('9'); ++i)
        n = std::min<long long>(n * 10 + (value[i].unicode() - '0'), 0x7fffffffLL);
    return static_cast<int>(negative ? -n : n);
}

QString IniFile::ReadText(const QString& section, const QString& key,
                          const QString& defaultValue) const {
    QString value;
    return Find(section, key, &value) ? value : defaultValue;
}

// Replaces the first matching key inside a matching section. Otherwise it inserts after the last
// non-blank line, comments included, of the last matching section. With "[a]", "x=1", "", "[b]",
// writing a/y=2 gives sectionEnd 2, so "y=2" goes before the blank line.
bool IniFile::WriteText(const QString& section, const QString& key, const QString& value) const {
    bool exists = false;
    QStringList lines = readLines(path_, &exists);
    const QString newLine = key + QLatin1Char('=') + value;
    qsizetype sectionEnd = -1; // index after the last line of the matching section
    bool inSection = false;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString header = sectionOf(lines[i]);
        if (!header.isNull()) {
            inSection = same(header, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        QString k;
        if (keyOf(lines[i], &k, nullptr) && same(k, key)) {
            lines[i] = newLine;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            sectionEnd = i + 1;
        }
    }
    if (!written) {
        // With no matching section, a new header and the key go at the end of the file.
        if (sectionEnd < 0) {
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(newLine);
        } else {
            lines.insert(sectionEnd, newLine);
        }
    }
    // The value is written unquoted, and the file always ends with a newline.
    return ReplaceFileContents(path_, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}
