#include "common/ReplacingFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString RefusedTarget(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? QString() : path + QStringLiteral(": ") + ErrnoText(errno);
    if (S_ISLNK(info.st_mode))
        return path + QStringLiteral(" is a symbolic link; it is not written through");
    if (!S_ISREG(info.st_mode))
        return path + QStringLiteral(" is not a regular file");
    return {};
}

ReplacingFile::ReplacingFile(const QString& path) : path_(path) {}

ReplacingFile::~ReplacingFile() {
    Cancel();
}

bool ReplacingFile::Fail(const QString& what) {
    error_ = what;
    return false;
}

bool ReplacingFile::Open() {
    Cancel();
    error_.clear();
    const QString refused = RefusedTarget(path_);
    if (!refused.isEmpty())
        return Fail(refused);
    // A file replaced keeps its permissions (a settings file only its owner may read).
    struct stat existing {};
    const bool replacing = ::lstat(QFile::encodeName(path_).constData(), &existing) == 0;
    const QFileInfo target(path_);
    const QString folder = target.absolutePath();
    // A short name of its own: the final name may already use all the bytes a name may have.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder + QStringLiteral("/.quillmere-") +
                                  QString::number(QRandomGenerator::global()->generate64(), 36) +
                                  QStringLiteral(".tmp");
        // O_EXCL with O_NOFOLLOW: a name someone else made (a link too) is never opened.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return Fail(path_ + QStringLiteral(": ") + ErrnoText(errno));
        }
        if (replacing)
            ::fchmod(fd, existing.st_mode & 07777);
        if (!temp_.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(QFile::encodeName(candidate).constData());
            return Fail(path_ + QStringLiteral(": ") + temp_.errorString());
        }
        tempPath_ = candidate;
        return true;
    }
    return Fail(path_ + QStringLiteral(": no free temporary name"));
}

bool ReplacingFile::Write(const QByteArray& bytes) {
    if (!temp_.isOpen())
        return Fail(path_ + QStringLiteral(": not open"));
    if (temp_.write(bytes) != bytes.size())
        return Fail(path_ + QStringLiteral(": ") + temp_.errorString());
    return true;
}

bool ReplacingFile::Commit() {
    if (!temp_.isOpen())
        return Fail(path_ + QStringLiteral(": not open"));
    if (!temp_.flush() || ::fsync(temp_.handle()) != 0) {
        const QString why =
            temp_.error() != QFileDevice::NoError ? temp_.errorString() : ErrnoText(errno);
        Cancel();
        return Fail(path_ + QStringLiteral(": ") + why);
    }
    // Checked again: something may have been planted while the bytes were written. The rename
    // would replace a link rather than follow it, but a link there is not ours to remove.
    const QString refused = RefusedTarget(path_);
    if (!refused.isEmpty()) {
        Cancel();
        return Fail(refused);
    }
    temp_.close();
    if (::rename(QFile::encodeName(tempPath_).constData(), QFile::encodeName(path_).constData()) !=
        0) {
        const int error = errno;
        Cancel();
        return Fail(path_ + QStringLiteral(": ") + ErrnoText(error));
    }
    tempPath_.clear();
    return true;
}

void ReplacingFile::Cancel() {
    if (temp_.isOpen())
        temp_.close();
    if (!tempPath_.isEmpty()) {
        ::unlink(QFile::encodeName(tempPath_).constData());
        tempPath_.clear();
    }
}

bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error) {
    ReplacingFile file(path);
    const bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && error)
        *error = file.ErrorString();
    return ok;
}
