#include "reader/export/ExportPosts.h"

#include "common/Log.h"
#include "common/ReplacingFile.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "reader/export/PageSpans.h"
#include "store/Catalogue.h"
#include "store/ThreadDatabase.h"

#include <QSet>

#include <algorithm>

namespace {

// Longest file name (in bytes) the usual Linux file systems take.
constexpr qsizetype kMaxFileNameBytes = 255;
constexpr qsizetype kTemporarySuffixBytes = 7;
constexpr char32_t kReplacement = 0xFFFD;

// Characters that file managers and shells treat as separators or patterns.
bool IsForbiddenInName(char32_t cp) {
    switch (cp) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

// Characters that would hide or disguise a name where it is shown: controls (NUL too), line
// and paragraph separators, and the marks that reorder text (a reversed "txt.exe").
bool IsUnsafeInName(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return true;
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

qsizetype Utf8Length(char32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

bool WriteText(ReplacingFile& file, const QString& text) {
    return file.Write(text.toUtf8());
}

} // namespace

QString ExportFileName(const QString& title, int focusPageNo, ExportKind kind) {
    return ExportFileName(title, focusPageNo, ExportFormat(kind, QString()).Extension());
}

QString ExportFileName(const QString& title, int focusPageNo, const QString& extension) {
    // Room for a writer's temporary suffix (".XXXXXX") besides the extension, so that a name
    // cut to the limit can still be written again over an earlier export.
    const qsizetype room = kMaxFileNameBytes - kTemporarySuffixBytes - extension.toUtf8().size();
    QString base;
    qsizetype bytes = 0;
    const QChar* data = title.constData();
    const qsizetype size = title.size();
    for (qsizetype i = 0; i < size;) {
        char32_t cp = data[i].unicode();
        qsizetype units = 1;
        if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(data[i], data[i + 1]);
            units = 2;
        } else if (data[i].isSurrogate()) {
            cp = kReplacement; // a lone half of a pair has no bytes of its own in a name
        }
        i += units;
        if (IsForbiddenInName(cp))
            continue;
        if (base.isEmpty() && cp == '.')
            continue; // no hidden file, no "." or ".."
        if (IsUnsafeInName(cp))
            cp = '_';
        const qsizetype length = Utf8Length(cp);
        if (bytes + length > room)
            break;
        bytes += length;
        base += QString::fromUcs4(&cp, 1);
    }
    if (base.isEmpty())
        base = QString::number(focusPageNo);
    return base + extension;
}

int ExportPosts(ExportKind kind, const QStringList& authors, int focusPageNo, int firstPage,
                int lastPage, const QString& folder, const ExportProgress& progress) {
    ThreadExportPlan plan;
    if (!PlanThreadExport(focusPageNo, firstPage, lastPage, plan))
        return 0;
    const FollowRecord& follow = plan.follow;
    const QList<PageSpan>& spans = plan.spans;
    const int totalPages = plan.totalPages;

    const QString path = JoinPath(folder, ExportFileName(follow.webpageName, focusPageNo, kind));
    ReplacingFile file(path);
    if (!file.Open()) {
        Log(QStringLiteral("export file not created: ") + file.ErrorString(), LogError);
        return 0;
    }
    const ExportFormat format(kind, Hosts().makerSite);
    const QSet<QString> wanted(authors.begin(), authors.end());

    QString text;
    format.AppendHead(text, follow);
    int kept = 0;
    int pagesDone = 0;
    QList<ThreadPost> posts;
    for (const PageSpan& span : spans) {
        if (!ReadWebpageFromDB(follow.dbFileName, span.from, span.to, posts)) {
            return 0;
        }
        for (const ThreadPost& post : posts) {
            if (!wanted.contains(post.author))
                continue;
            format.AppendPost(text, post);
            ++kept;
        }
        if (!WriteText(file, text)) {
            Log(QStringLiteral("export file not written: ") + file.ErrorString(), LogError);
            return 0;
        }
        text.clear();
        pagesDone += span.storedPages;
        if (progress)
            progress(std::min(pagesDone, totalPages - 1), totalPages);
    }
    format.AppendTail(text);
    if (!WriteText(file, text) || !file.Commit()) {
        Log(QStringLiteral("export file not written: ") + file.ErrorString(), LogError);
        return 0;
    }
    if (progress)
        progress(totalPages, totalPages);
    return kept;
}
