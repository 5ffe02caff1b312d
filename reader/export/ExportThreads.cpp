/*
 * Exports the selected followed threads, one file per thread. ExportThreadFiles runs the loop
 * shared by the text and epub exports: it asks for a folder once, reads each follow, asks for its
 * range, refuses a target that is not a regular file, collects the authors, calls the writer and
 * reports the count. ExportThreadText and ExportThreadEpub differ only in the writer and the
 * extension. ExportThreadPictures shares the one-time folder choice but writes every image of each
 * thread.
 */
#include "reader/export/ExportThreads.h"

#include "common/ReplacingFile.h"
#include "common/Utilities.h"
#include "reader/export/ExportEpub.h"
#include "store/ThreadDatabase.h"

#include <QCoreApplication>

namespace {

// Writes one thread's file; the number of posts written.
using ThreadWriter =
    std::function<int(const QStringList& authors, int focusPageNo, int firstPage, int lastPage,
                      const QString& folder, const ExportProgress& progress)>;

void ExportThreadFiles(const ThreadWriter& write, const QString& extension,
                       const QList<FollowRecord>& selected, const ExportSeams& seams) {
    QString folder;
    for (const FollowRecord& row : selected) {
        const int focusPageNo = row.focusPageNo;
        // The folder is asked for at the first row, so an empty selection asks nothing. An empty
        // answer cancels every remaining row.
        if (folder.isEmpty()) {
            folder = seams.chooseFolder();
            if (folder.isEmpty())
                return;
        }
        FollowRecord follow;
        // A follow that cannot be read stops the whole export, whereas a cancelled range only
        // skips this row.
        if (!ReadFollowedThread(focusPageNo, follow)) {
            seams.notify(QCoreApplication::translate("ExportThreads", "读参数失败！"));
            return;
        }
        const std::optional<ExportRange> range = seams.chooseRange(follow);
        if (!range)
            continue;
        // A link or anything but a regular file under the name is never replaced (the writer
        // refuses it too); the user hears why rather than a count of nothing.
        const QString path =
            JoinPath(folder, ExportFileName(follow.webpageName, focusPageNo, extension));
        // The name is built with the same extension the writer uses, so the checked path is the
        // one that would be replaced.
        if (!RefusedTarget(path).isEmpty()) {
            seams.notify(
                QCoreApplication::translate(
                    "ExportThreads", "导出失败：%1 不是普通文件（可能是符号链接），没有覆盖。")
                    .arg(path));
            continue;
        }
        QStringList authors;
        // Starter-only exports keep just the thread author's posts. Otherwise the author list
        // comes from the thread file.
        if (range->starterOnly)
            authors.append(follow.webpageAuthor);
        else
            ReadSomeBodyList(follow.dbFileName, 2, authors);
        ExportProgress progress;
        // The lambda holds references to `seams` and to this row's follow. It is only used during
        // the write call below, while both are alive.
        if (seams.progress)
            progress = [&seams, &follow](int done, int total) {
                seams.progress(follow, done, total);
            };
        const int n =
            write(authors, focusPageNo, range->firstPage, range->lastPage, folder, progress);
        // `n` picks the plural form, and a count of 0 is still reported.
        seams.notify(QCoreApplication::translate("ExportThreads", "已导出%n个帖！", nullptr, n));
    }
}

} // namespace

void ExportThreadText(ExportKind kind, const QList<FollowRecord>& selected,
                      const ExportSeams& seams) {
    // The kind is captured so that ExportPosts fits the ThreadWriter signature. The extension
    // comes from the same ExportFormat call that ExportFileName uses for a kind.
    ExportThreadFiles(
        [kind](const QStringList& authors, int focusPageNo, int firstPage, int lastPage,
               const QString& folder, const ExportProgress& progress) {
            return ExportPosts(kind, authors, focusPageNo, firstPage, lastPage, folder, progress);
        },
        ExportFormat(kind, QString()).Extension(), selected, seams);
}

void ExportThreadEpub(const QList<FollowRecord>& selected, const ExportSeams& seams) {
    ExportThreadFiles(ExportEpub, QStringLiteral(".epub"), selected, seams);
}

void ExportThreadPictures(const QList<FollowRecord>& selected, const ExportSeams& seams) {
    QString folder;
    for (const FollowRecord& row : selected) {
        if (folder.isEmpty()) {
            folder = seams.chooseFolder();
            if (folder.isEmpty())
                return;
        }
        FollowRecord follow;
        int n = 0;
        // An unreadable follow leaves `n` at 0 and is reported as zero pictures. Only a negative
        // result from ExportAllImages gets the failure notice.
        if (ReadFollowedThread(row.focusPageNo, follow))
            n = ExportAllImages(follow.dbFileName, folder);
        // A full disk or an unreadable thread file is no count of pictures.
        if (n < 0)
            seams.notify(QCoreApplication::translate(
                "ExportThreads", "导出图片失败：磁盘可能已满，或帖子文件无法读取；没有留下图片。"));
        else
            seams.notify(
                QCoreApplication::translate("ExportThreads", "已导出%n张图片！", nullptr, n));
    }
}
