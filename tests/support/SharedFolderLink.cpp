/*
 * Sets up, inside a temporary root, a folder with mode 1777 and a file beside it holding
 * OriginalBytes. Plant puts links to that file into the folder, and StillALink and TargetBytes let
 * a test tell whether a program replaced a link or wrote through it.
 */
#include "tests/support/SharedFolderLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

SharedFolderLink::SharedFolderLink() {
    if (!root_.isValid())
        return;
    shared_ = root_.filePath(QStringLiteral("shared"));
    target_ = root_.filePath(QStringLiteral("victim.txt"));
    QFile victim(target_);
    if (!QDir().mkpath(shared_) || !victim.open(QIODevice::WriteOnly) ||
        victim.write(OriginalBytes()) != OriginalBytes().size())
        return;
    victim.close();
    // Any earlier failure returns before this, so Ready() is true only when the folder, the file
    // and the mode were all set.
    ready_ = ::chmod(QFile::encodeName(shared_).constData(), 01777) == 0;
}

bool SharedFolderLink::Plant(const QString& name) {
    const QByteArray link = QFile::encodeName(shared_ + QLatin1Char('/') + name);
    if (::symlink(QFile::encodeName(target_).constData(), link.constData()) != 0)
        return false;
    // When run as root, the link is handed to "nobody"; if that user cannot be found or the owner
    // cannot be set, Plant fails.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::lchown(link.constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            return false;
    }
    return true;
}

bool SharedFolderLink::StillALink(const QString& name) const {
    return QFileInfo(shared_ + QLatin1Char('/') + name).isSymLink();
}

QByteArray SharedFolderLink::TargetBytes() const {
    QFile file(target_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
