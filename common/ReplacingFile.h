#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes a file that appears whole under its name or not at all, and never through a link:
// the bytes go to a new temporary file in the same folder, and Commit renames it over the
// name, which replaces the name itself and never what a link there points to. A symbolic link
// or anything but a regular file already under the name is refused, so a link planted in a
// shared folder cannot redirect the write. Until Commit any earlier file stays as it was; a
// writer dropped without Commit removes its temporary file.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Refuses a link or a non-regular file under the name, then creates the temporary file.
    bool Open();
    bool Write(const QByteArray& bytes);
    // The temporary file, open for reading and writing (for writers that seek).
    QFile& Device() { return temp_; }
    // Flushes the bytes to the disk and puts the file in place.
    bool Commit();
    // Drops what was written; the name stays as it was.
    void Cancel();

    QString FileName() const { return path_; }
    // Why the last call failed, with the path.
    QString ErrorString() const { return error_; }

private:
    bool Fail(const QString& what);

    QString path_;
    QString tempPath_;
    QFile temp_;
    QString error_;
};

// Why `path` may not be replaced by a written file (a symbolic link, a folder, a device...),
// or an empty text when nothing or a regular file is there.
QString RefusedTarget(const QString& path);

// Writes all of `bytes` to `path` through a ReplacingFile; the error text on failure.
bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error = nullptr);
