#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A shared folder (mode 1777, like /tmp) in which another user planted symbolic links at the
// names a program is about to write, all pointing at one file outside the folder. Run as root,
// the links belong to "nobody", as they would when another user made them.
class SharedFolderLink {
public:
    SharedFolderLink();

    bool Ready() const { return ready_; }
    QString Folder() const { return shared_; }
    // The file outside the shared folder that every link points at.
    QString Target() const { return target_; }
    // Plants a link named `name` in the shared folder; false when it could not be made.
    bool Plant(const QString& name);
    // True while `name` in the shared folder is still the planted link.
    bool StillALink(const QString& name) const;
    // The target's bytes; a write through a link would have changed them.
    QByteArray TargetBytes() const;
    static QByteArray OriginalBytes() { return "not to be overwritten\n"; }

private:
    QTemporaryDir root_;
    QString shared_;
    QString target_;
    bool ready_ = false;
};
