/*
 * Checks how files in a temporary home are rewritten. The settings writer, the log writer and
 * ReplaceFileContents are each expected to replace only a regular file, while ReplacingFile stages
 * its writes until Commit. Each case plants a symbolic link, a folder or an ordinary file under
 * the target name and runs a writer. It then inspects the outside link target, the kind of entry
 * left at the path, its contents and mode, and the folder for leftover temporary files.
 */
#include "common/ReplacingFile.h"
#include "common/IniFile.h"
#include "common/Log.h"
#include "tests/support/SharedFolderLink.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing or unreadable file compares
// unequal to any written content.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the programs write in the home: a link or a folder under the name is refused and left
// as it was, a regular file is replaced (keeping its permissions), and no temporary file stays.
TEST(ReplacingFileTest, FilesInTheHomeAreReplacedNeverWrittenThroughALink) {
    struct Writer {
        const char* name;
        const char* file;
        std::function<bool(const QString& path)> write;
    };
    const Writer writers[] = {
        {"settings", "Quillmere.ini",
         [](const QString& path) {
             return IniFile(path).WriteText(QStringLiteral("Base"), QStringLiteral("Key"),
                                            QStringLiteral("new"));
         }},
        {"log file", "SvrLog.txt",
         [](const QString&) {
             // This writer is given no path: it appends to the log and writes it under the bare
             // name, while the checks below look at `path` in the home.
             Log(QStringLiteral("new"));
             return WriteLogFile(QStringLiteral("SvrLog.txt"));
         }},
        {"any bytes", "data.bin",
         [](const QString& path) { return ReplaceFileContents(path, "new"); }},
    };
    enum class Planted { Link, Folder, OwnFile };
    for (const Writer& w : writers) {
        for (const Planted planted : {Planted::Link, Planted::Folder, Planted::OwnFile}) {
            SCOPED_TRACE(std::string(w.name) + " over " +
                         (planted == Planted::Link     ? "a link"
                          : planted == Planted::Folder ? "a folder"
                                                       : "its own file"));
            // A fresh home and outside target are created for each case, so one planted entry
            // cannot affect the next.
            TempHome home;
            SharedFolderLink outside;
            ASSERT_TRUE(outside.Ready());
            const QString path = home.File(QString::fromLatin1(w.file));
            const QByteArray name = QFile::encodeName(path);
            switch (planted) {
            case Planted::Link:
                // The link points at the outside target, and after the write that target must
                // still hold its original bytes.
                ASSERT_EQ(::symlink(QFile::encodeName(outside.Target()).constData(), name), 0);
                break;
            case Planted::Folder:
                ASSERT_TRUE(QDir().mkdir(path));
                break;
            case Planted::OwnFile:
                home.WriteFile(QString::fromLatin1(w.file), "old\n");
                // Mode 0600 is set here so the check below can tell that the replacement kept the
                // old file's permissions rather than taking defaults.
                ASSERT_EQ(::chmod(name.constData(), 0600), 0);
                break;
            }
            const bool written = w.write(path);
            // Only the ordinary-file case may report success; a link or a folder under the name
            // must be refused.
            EXPECT_EQ(written, planted == Planted::OwnFile);
            EXPECT_EQ(outside.TargetBytes(), SharedFolderLink::OriginalBytes());
            const QFileInfo info(path);
            EXPECT_EQ(info.isSymLink(), planted == Planted::Link);
            EXPECT_EQ(info.isDir(), planted == Planted::Folder);
            if (planted == Planted::OwnFile) {
                EXPECT_TRUE(ReadFile(path).contains("new"));
                struct stat st {};
                ASSERT_EQ(::stat(name.constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0600u);
            }
            // Regular, hidden and system entries named .quillmere-* are all listed, so a staged
            // temporary file left behind after either success or refusal fails the test.
            EXPECT_TRUE(QDir(home.Path())
                            .entryList({QStringLiteral(".quillmere-*")},
                                       QDir::Files | QDir::Hidden | QDir::System)
                            .isEmpty());
        }
    }
}

TEST(ReplacingFileTest, NothingAppearsUntilCommitAndACancelLeavesTheEarlierFile) {
    TempHome home;
    const QString path = home.File(QStringLiteral("a.txt"));
    home.WriteFile(QStringLiteral("a.txt"), "earlier");
    {
        ReplacingFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("later"));
        // Before Commit, the staged bytes are not visible at the path.
        EXPECT_EQ(ReadFile(path), QByteArray("earlier"));
    } // dropped without Commit
    EXPECT_EQ(ReadFile(path), QByteArray("earlier"));
    // Exactly one entry in the home shows the staged file was removed when the object was dropped.
    EXPECT_EQ(QDir(home.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    ReplacingFile file(path);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("later"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(path), QByteArray("later"));
    // After Commit the path holds the new bytes and there is still only one entry, so the staged
    // file took the target's place instead of sitting beside it.
    EXPECT_EQ(QDir(home.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
